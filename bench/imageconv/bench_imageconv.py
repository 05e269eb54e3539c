#!/usr/bin/env python3
"""Times TileScenery's image converter against ImageMagick on the same bitmap, in the same run.

The two converter commands of the scenery build, each against the ImageMagick command that does
the same work:

  enlarge  i_view32.exe F /ini=D /resize=(200p,200p) /resample /convert=F
           convert F -filter Lanczos -resize 200% BMP3:OUT           (on the 2048 x 2048 block)
  adjust   i_view32.exe F /ini=D /bright=-5 /sharpen=10 /convert=F
           convert F -brightness-contrast -5x0 -sharpen 0x1 BMP3:OUT (on the block enlarged to 4096 x 4096,
                                                                      as the build adjusts it, and on the 2048 one)

Every run starts from a fresh copy of its input (the copy is not timed); the tools take turns so
that the load of the machine falls on both alike. It prints the median wall time, the peak resident
memory and the ratios. Goal: at least 10 times faster than ImageMagick, with less peak memory.
Figures only: nothing here fails on a missed goal.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time


def find_imagemagick():
    for name in ("convert-im6.q16", "magick", "convert"):
        path = shutil.which(name)
        if path:
            return os.path.realpath(path) if name != "convert" else path
    return None


def bmp_header(path):
    with open(path, "rb") as f:
        head = f.read(30)
    if len(head) < 30 or head[:2] != b"BM":
        return None
    width, height = struct.unpack("<ii", head[18:26])
    bits = struct.unpack("<H", head[28:30])[0]
    return width, abs(height), bits


def timed(command, cwd):
    """Wall time in ms and peak resident memory in MiB of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), process.stderr.read().decode(errors="replace")))
    process.stderr.close()
    return elapsed, usage.ru_maxrss / 1024.0  # ru_maxrss is in KiB on Linux


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--converter", required=True, help="the built Iview/i_view32.exe")
    parser.add_argument("--input", help="a 2048 x 2048 24-bit BMP (default: a plasma fractal made by ImageMagick)")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command (default 5)")
    args = parser.parse_args()

    magick = find_imagemagick()
    if not magick:
        sys.exit("ImageMagick's convert is not installed (Debian: apt-get install imagemagick)")
    version = subprocess.run([magick, "-version"], capture_output=True, text=True).stdout.splitlines()[0]
    converter = os.path.abspath(args.converter)

    work = tempfile.mkdtemp(prefix="bench-imageconv-")
    try:
        source = os.path.join(work, "block2048.bmp")
        if args.input:
            shutil.copyfile(args.input, source)
        else:
            subprocess.run([magick, "-size", "2048x2048", "-seed", "7", "plasma:fractal", "-type", "TrueColor",
                            "BMP3:" + source], check=True)
        if bmp_header(source) != (2048, 2048, 24):
            sys.exit("the input must be a 2048 x 2048 24-bit BMP, not %s" % (bmp_header(source),))
        enlarged = os.path.join(work, "block4096.bmp")
        shutil.copyfile(source, enlarged)
        subprocess.run([converter, enlarged, "/resize=(200p,200p)", "/resample", "/convert=" + enlarged], check=True)

        ours = os.path.join(work, "ours.bmp")
        theirs = os.path.join(work, "imagemagick.bmp")
        cases = [
            ("enlarge 2048 -> 4096", source,
             [converter, ours, "/ini=" + work, "/resize=(200p,200p)", "/resample", "/convert=" + ours],
             [magick, source, "-filter", "Lanczos", "-resize", "200%", "BMP3:" + theirs], (4096, 4096, 24)),
            ("adjust 4096 (the build's)", enlarged,
             [converter, ours, "/ini=" + work, "/bright=-5", "/sharpen=10", "/convert=" + ours],
             [magick, enlarged, "-brightness-contrast", "-5x0", "-sharpen", "0x1", "BMP3:" + theirs], (4096, 4096, 24)),
            ("adjust 2048", source,
             [converter, ours, "/ini=" + work, "/bright=-5", "/sharpen=10", "/convert=" + ours],
             [magick, source, "-brightness-contrast", "-5x0", "-sharpen", "0x1", "BMP3:" + theirs], (2048, 2048, 24)),
        ]

        print("TileScenery image converter against %s" % version.replace("Version: ", ""))
        print("%d timed runs of each command after one warm-up, taking turns; median wall time, peak memory\n"
              % args.runs)
        print("%-26s %10s %10s %9s %10s %10s %8s  %s" % ("command", "ours ms", "IM ms", "speed-up", "ours MiB",
                                                         "IM MiB", "memory", "goal (10x, less memory)"))
        for name, start, our_command, their_command, size in cases:
            results = {"ours": [], "theirs": []}
            peaks = {"ours": 0.0, "theirs": 0.0}
            for run in range(args.runs + 1):
                for who, command in (("ours", our_command), ("theirs", their_command)):
                    if who == "ours":
                        shutil.copyfile(start, ours)  # it converts in place, as the build runs it
                    elapsed, peak = timed(command, work)
                    if run > 0:
                        results[who].append(elapsed)
                    peaks[who] = max(peaks[who], peak)
            for path in (ours, theirs):
                if bmp_header(path) != size:
                    sys.exit("%s: %s is %s, not %s" % (name, path, bmp_header(path), size))
            mine, other = statistics.median(results["ours"]), statistics.median(results["theirs"])
            speedup, memory = other / mine, peaks["theirs"] / peaks["ours"]
            verdict = "met" if speedup >= 10 and peaks["ours"] < peaks["theirs"] else "MISSED"
            print("%-26s %10.0f %10.0f %8.1fx %10.0f %10.0f %7.1fx  %s" % (
                name, mine, other, speedup, peaks["ours"], peaks["theirs"], memory, verdict))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
