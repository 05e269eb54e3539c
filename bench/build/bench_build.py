#!/usr/bin/env python3
"""Times the scenery build per block against ImageMagick doing the same work, in the same run.

TileScenery: `tilescenery-cli --base DIR AREA.kml build` over an area of W x H blocks whose tiles
all lie in the tile cache, in normal mode (8 x 8 zoom-15 tiles stitched to 2048 x 2048, enlarged
to 4096 x 4096 and adjusted by the real converter processes) and in high quality mode (16 x 16
zoom-16 tiles stitched to 4096 x 4096 and adjusted). The time covers the whole run: painting, the
bitmaps, the converter processes, the control files, the batch file and the exclusion file.

ImageMagick, one block of each mode, the same steps on the same tiles with BMP3 files:
  montage TILES -tile 8x8 -geometry +0+0 BMP3:B        (16x16 in high quality mode)
  convert B -filter Lanczos -resize 200% BMP3:B        (normal mode only)
  convert B -brightness-contrast -5x0 -sharpen 0x1 BMP3:B

It prints the median time per block, the peak resident memory of the whole process tree and the
ratios. A polygon run follows: an L over the same blocks (the north-east quarter left out), feather
128, built with --polygon; its time per built block includes the blend masks, which it also
counts. Goal: at least 10 times faster per block, peak memory under 300 MB in high quality mode.
Figures only: nothing here fails on a missed goal.
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PI = 3.14159265358979  # the tile arithmetic's own pi
TOP_LEFT = (17872, 11360)  # a zoom-15 block corner (Vienna)


def find_tool(names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


def timed(command, cwd=None):
    """Wall time in ms and peak resident memory in MiB of a command and the processes it waited for."""
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    errors = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), errors))
    return elapsed, usage.ru_maxrss / 1024.0  # ru_maxrss: KiB on Linux, the largest of the tree


def tile_corner(x, y, zoom):
    n = 2.0 ** zoom
    lon = x * (360 / n) - 180
    lat = (2 * math.atan(math.exp(PI * (1 + y * (-2 / n)))) - PI / 2) * (180 / PI)
    return lon, lat


def tile_centre(x, y):
    (lon0, lat0), (lon1, lat1) = tile_corner(x, y, 15), tile_corner(x + 1, y + 1, 15)
    return (lon0 + lon1) / 2, (lat0 + lat1) / 2


def write_area(path, across, down):
    """A KML file whose area snaps to `across` x `down` blocks from TOP_LEFT."""
    x0, y0 = TOP_LEFT
    west, north = tile_centre(x0, y0)
    east, south = tile_centre(x0 + 8 * (across - 1) + 2, y0 + 8 * (down - 1) + 2)
    ring = " ".join("%.6f,%.6f,0" % p for p in ((west, north), (east, north), (east, south), (west, south),
                                                (west, north)))
    with open(path, "w") as kml:
        kml.write('<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="http://www.opengis.net/kml/2.2">\n'
                  "<Document><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>\n%s\n"
                  "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document>\n</kml>\n"
                  % ring)


def write_l_area(path, across, down):
    """An L-shaped polygon over the blocks of write_area, a tile inside their edges (beyond the feather)."""
    x0, y0 = TOP_LEFT
    w, h = 8 * across, 8 * down
    corners = ((1, 1), (w / 2, 1), (w / 2, h / 2), (w - 1, h / 2), (w - 1, h - 1), (1, h - 1), (1, 1))
    ring = " ".join("%.9f,%.9f,0" % tile_corner(x0 + x, y0 + y, 15) for x, y in corners)
    with open(path, "w") as kml:
        kml.write('<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="http://www.opengis.net/kml/2.2">\n'
                  "<Document><Placemark><name>L</name><Polygon><outerBoundaryIs><LinearRing><coordinates>\n%s\n"
                  "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document>\n</kml>\n"
                  % ring)


def make_tiles(convert, work):
    """One block's worth of tiles of a plasma picture: 16 x 16 at zoom 16 and 8 x 8 at zoom 15."""
    picture = os.path.join(work, "plasma.png")
    subprocess.run([convert, "-size", "4096x4096", "-seed", "11", "plasma:fractal", picture], check=True)
    tiles = {}
    for zoom, edge in ((16, 4096), (15, 2048)):
        folder = os.path.join(work, "z%d" % zoom)
        os.makedirs(folder)
        subprocess.run([convert, picture, "-resize", "%dx%d" % (edge, edge), "-crop", "256x256", "+repage",
                        "-quality", "85", os.path.join(folder, "t_%03d.jpg")], check=True)
        count = edge // 256
        tiles[zoom] = [[os.path.join(folder, "t_%03d.jpg" % (row * count + column)) for column in range(count)]
                       for row in range(count)]
    return tiles


def fill_cache(base, tiles, across, down):
    """Every tile of the area at zooms 15 and 16, each block with the same pictures."""
    cache = os.path.join(base, "TilesCache")
    os.makedirs(cache, exist_ok=True)
    for zoom in (15, 16):
        count = len(tiles[zoom])
        scale = 1 if zoom == 15 else 2
        for block_row in range(down):
            for block_column in range(across):
                for row in range(count):
                    for column in range(count):
                        x = scale * TOP_LEFT[0] + block_column * count + column
                        y = scale * TOP_LEFT[1] + block_row * count + row
                        shutil.copyfile(tiles[zoom][row][column], os.path.join(cache, "%d_%d_%d.jpg" % (zoom, x, y)))


def clear_temp(base):
    temp = os.path.join(base, "temp")
    for name in os.listdir(temp):
        os.remove(os.path.join(temp, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True, help="the built tilescenery-cli")
    parser.add_argument("--dist", required=True, help="the built program directory (source/, Iview/, maps.ini)")
    parser.add_argument("--across", type=int, default=2, help="blocks across (default 2)")
    parser.add_argument("--down", type=int, default=2, help="blocks down (default 2)")
    parser.add_argument("--runs", type=int, default=3, help="timed builds of each mode (default 3)")
    parser.add_argument("--imagemagick-runs", type=int, default=1, help="timed ImageMagick blocks (default 1)")
    args = parser.parse_args()

    convert = find_tool(["convert-im6.q16", "magick", "convert"])
    montage = find_tool(["montage-im6.q16", "montage"])
    if not convert or not montage:
        sys.exit("ImageMagick is not installed (Debian: apt-get install imagemagick)")
    version = subprocess.run([convert, "-version"], capture_output=True, text=True).stdout.splitlines()[0]
    cli = os.path.abspath(args.cli)
    blocks = args.across * args.down

    work = tempfile.mkdtemp(prefix="bench-build-")
    try:
        base = os.path.join(work, "program")
        for folder in ("source", "Iview"):
            shutil.copytree(os.path.join(args.dist, folder), os.path.join(base, folder))
        shutil.copyfile(os.path.join(args.dist, "maps.ini"), os.path.join(base, "maps.ini"))
        os.makedirs(os.path.join(base, "temp"))
        area = os.path.join(work, "Bench.kml")
        write_area(area, args.across, args.down)
        tiles = make_tiles(convert, work)
        fill_cache(base, tiles, args.across, args.down)

        print("TileScenery build against %s" % version.replace("Version: ", ""))
        print("TileScenery: %d x %d blocks from cached tiles, %d timed builds after one warm-up, median;"
              % (args.across, args.down, args.runs))
        print("ImageMagick: one block, %d timed run(s); peak memory of the whole process tree\n"
              % args.imagemagick_runs)
        print("%-8s %14s %10s %14s %10s %9s  %s" % ("mode", "ours ms/block", "ours MiB", "IM ms/block", "IM MiB",
                                                  "speed-up", "goal"))
        for mode, quality, zoom, grid in (("normal", "--normal-quality", 15, 8), ("high", "--high-quality", 16, 16)):
            ours, our_peak = [], 0.0
            command = [cli, "--base", base, quality, "--no-mask", "--border", "0", area, "build"]
            for run in range(args.runs + 1):
                clear_temp(base)
                elapsed, peak = timed(command)
                if run > 0:
                    ours.append(elapsed / blocks)
                our_peak = max(our_peak, peak)
            built = sorted(name for name in os.listdir(os.path.join(base, "temp")) if name.endswith(".bmp"))
            if len(built) != blocks:
                sys.exit("%s mode built %d bitmaps, not %d" % (mode, len(built), blocks))

            theirs, their_peak = [], 0.0
            bitmap = os.path.join(work, "imagemagick.bmp")
            steps = [[montage] + [t for row in tiles[zoom] for t in row] +
                     ["-tile", "%dx%d" % (grid, grid), "-geometry", "+0+0", "BMP3:" + bitmap]]
            if zoom == 15:
                steps.append([convert, bitmap, "-filter", "Lanczos", "-resize", "200%", "BMP3:" + bitmap])
            steps.append([convert, bitmap, "-brightness-contrast", "-5x0", "-sharpen", "0x1", "BMP3:" + bitmap])
            for _ in range(args.imagemagick_runs):
                total = 0.0
                for step in steps:
                    elapsed, peak = timed(step, work)
                    total += elapsed
                    their_peak = max(their_peak, peak)
                theirs.append(total)

            mine, other = statistics.median(ours), statistics.median(theirs)
            if mode == "normal":
                normal_ms = mine
            goal = mine * 10 <= other and (mode != "high" or our_peak < 300)
            print("%-8s %14.0f %10.0f %14.0f %10.0f %8.1fx  %s" % (
                mode, mine, our_peak, other, their_peak, other / mine, "met" if goal else "MISSED"))
        print("\nGoal: at least 10 x faster per block; peak memory under 300 MB in high quality mode.")

        # The polygon run, against the normal mode's time per block above.
        l_area = os.path.join(work, "L.kml")
        write_l_area(l_area, args.across, args.down)
        command = [cli, "--base", base, "--polygon", "--feather", "128", "--normal-quality", "--no-mask", l_area,
                   "build"]
        times, peak = [], 0.0
        for run in range(args.runs + 1):
            clear_temp(base)
            elapsed, used = timed(command)
            if run > 0:
                times.append(elapsed)
            peak = max(peak, used)
        names = os.listdir(os.path.join(base, "temp"))
        built = len([n for n in names if n.endswith(".bmp")])
        masks = len([n for n in names if n.endswith("_blend.tif")])
        print("\npolygon (L, feather 128): %d of %d blocks built, %d with a blend mask; %.0f ms per built block "
              "(normal mode: %.0f), %.0f MiB" % (built, blocks, masks, statistics.median(times) / max(built, 1),
                                                 normal_ms, peak))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
