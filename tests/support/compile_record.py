#!/usr/bin/env python3
"""Checks what the recording compiler (recording_compiler.cpp) noted of a batch file's compiler runs.

usage: compile_record.py RECORD_DIR RUNS JOBS

Passes (exit status 0) when RUNS control files were compiled, each once and with status 0, the
most runs at once were exactly JOBS (the runs meant to go on together meet, so a batch file that
compiles in JOBS jobs shows JOBS), and the scenery folder was empty at the end of every run (the
copies come after the last compile). Otherwise says what differs (exit status 1).
"""

import os
import sys


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    record, runs, jobs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    names = sorted(os.listdir(record)) if os.path.isdir(record) else []

    def fields(name):
        with open(os.path.join(record, name), encoding="ascii") as file:
            return file.read().split()

    started = [name for name in names if name.endswith(".start")]
    together = max((int(fields(name)[0]) for name in started), default=0)
    problems = []
    if len(started) != runs:
        problems.append(f"{len(started)} control files compiled, not {runs}")
    problems += [f"{name[:-6]} compiled twice" for name in names if name.endswith(".again")]
    if together != jobs:
        problems.append(f"{together} compiler runs at once, not {jobs}")
    for name in (name for name in names if name.endswith(".end")):
        status, watched = fields(name)
        if status != "0":
            problems.append(f"{name[:-4]} ended with status {status}")
        if watched != "0":
            problems.append(f"{name[:-4]}: {watched} files in the scenery folder while compiling")
    for problem in problems:
        print(f"compile record: {problem}", file=sys.stderr)
    if not problems:
        print(f"compile record: {runs} control files compiled once each, {together} at most at once")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
