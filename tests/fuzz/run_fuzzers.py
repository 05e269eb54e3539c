#!/usr/bin/env python3
"""Runs every libFuzzer target of a build on its seed corpus and reports each one's executions per
second and findings.

  run_fuzzers.py --fuzz-dir BUILD/fuzz --seconds 60     all targets within about 60 s in all (CI)
  run_fuzzers.py --fuzz-dir BUILD/fuzz --runs 1000000   each target for that many executions

New inputs that the fuzzer finds go to a temporary corpus, never into the repository; a finding
(crash, undefined behaviour, leak, timeout) is saved under --artifacts (a new temporary directory
unless given) and makes the exit status 1. Only what this run finds counts: files already under
--artifacts, from an earlier run, are left alone.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def targets(fuzz_dir, only):
    names = sorted(d for d in os.listdir(CORPUS) if os.path.isdir(os.path.join(CORPUS, d)))
    if only:
        names = [n for n in names if n in only]
    missing = [n for n in names if not os.access(os.path.join(fuzz_dir, "fuzz-" + n), os.X_OK)]
    if missing:
        sys.exit("run_fuzzers.py: not built in %s: %s" % (fuzz_dir, ", ".join("fuzz-" + n for n in missing)))
    return names


def run(fuzz_dir, name, limit, artifacts):
    work = tempfile.mkdtemp(prefix="fuzz-" + name + "-")
    found = os.path.join(artifacts, name) + os.sep
    os.makedirs(found, exist_ok=True)
    earlier = set(os.listdir(found))
    command = [os.path.join(fuzz_dir, "fuzz-" + name), work, os.path.join(CORPUS, name),
               "-artifact_prefix=" + found, "-print_final_stats=1", "-timeout=10", "-rss_limit_mb=2048",
               "-max_len=65536"] + limit
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    start = time.monotonic()
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace")
    seconds = time.monotonic() - start
    shutil.rmtree(work, ignore_errors=True)
    stats = dict(re.findall(r"^stat::(\w+):\s*(\d+)", result.stdout, re.M))
    runs = int(stats.get("number_of_executed_units", 0))
    findings = sorted(set(os.listdir(found)) - earlier)
    if result.returncode != 0 and not findings:
        findings = ["exit status %d" % result.returncode]
    if findings:
        # The report starts at the sanitizer's or libFuzzer's first error line; the lines before it
        # only list the inputs that grew the corpus.
        report = re.search(r"^.*(ERROR|runtime error).*$", result.stdout, re.M)
        print(result.stdout[report.start():][:12000] if report else result.stdout[-6000:])
    if not findings and not earlier:
        os.rmdir(found)
    return runs, runs / seconds if seconds > 0 else 0.0, seconds, findings


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--fuzz-dir", required=True, help="the build's fuzz/ directory")
    limit = parser.add_mutually_exclusive_group(required=True)
    limit.add_argument("--seconds", type=float, help="time for all targets together")
    limit.add_argument("--runs", type=int, help="executions of each target")
    parser.add_argument("--artifacts", help="where findings are saved (default: a new temporary directory)")
    parser.add_argument("only", nargs="*", help="the targets to run (default: all)")
    args = parser.parse_args()

    names = targets(args.fuzz_dir, args.only)
    if args.artifacts is None:
        args.artifacts = tempfile.mkdtemp(prefix="tilescenery-fuzz-findings-")
    if args.seconds is not None:
        each = max(1, int(args.seconds / len(names)))
        limit = ["-max_total_time=%d" % each]
    else:
        limit = ["-runs=%d" % args.runs]

    print("%-20s %12s %12s %9s  %s" % ("target", "executions", "exec/s", "seconds", "findings"))
    failed = False
    for name in names:
        runs, rate, seconds, findings = run(args.fuzz_dir, name, limit, args.artifacts)
        failed |= bool(findings)
        shown = ", ".join(os.path.join(args.artifacts, name, f) if not f.startswith("exit") else f
                          for f in findings) or "none"
        print("%-20s %12d %12.0f %9.1f  %s" % (name, runs, rate, seconds, shown), flush=True)
    if not os.listdir(args.artifacts):
        os.rmdir(args.artifacts)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
