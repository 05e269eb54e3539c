#!/usr/bin/env python3
"""A download run against curl, one connection and several.

Starts the fake tile service (one JPEG for every tile) and runs `tilescenery-cli ... download`
over an area whose tiles are not in the cache, then has one `curl` process fetch the very addresses
the run asked for through the same proxy. Without a delay it compares one after the other (the
per-tile cost); with --delay-ms (each answer held back, as a distant service would) it compares
the run with --connections 1, 4, 8 and 16 against curl with --parallel --parallel-max 4, 8 and 16.
With --scale it compares a 1,024-tile run in an empty cache against the same run in a cache that
holds 10^5 other tiles and a record of 20,000 filled tiles elsewhere (a run's cost must follow its
area, never the cache). With --paced RATE (and --delay-ms) it runs the polite default instead of no
pace: RATE requests a second with 8 connections against a service that answers in --delay-ms, and
prints the tiles a second it reached (the goal: RATE, the pace spread over the connections). With --cookies N it compares the run with N cookies of the services' sites in the session (cookies.txt,
none of them sent with the tile requests) against the run with none. Each side runs several times
on an empty cache; the best time of each is compared. It prints figures and never fails on them.
"""

import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request


def corners_for(blocks):
    """Corners of an area of blocks x blocks zoom-15 blocks, at the foot of the Alps."""
    n = 2**15
    xmin, ymin = 17424, 11360
    last_x, last_y = xmin + 8 * (blocks - 1) + 1, ymin + 8 * (blocks - 1) + 1

    def lon(x):
        return (x + 0.5) * 360 / n - 180

    def lat(y):
        return math.degrees(math.atan(math.sinh(math.pi * (1 - 2 * (y + 0.5) / n))))

    return "%.6f,%.6f,%.6f,%.6f" % (lon(xmin + 1), lat(ymin + 1), lon(last_x), lat(last_y))


def start_fake(script, delay_ms):
    command = [sys.executable, script, "--same-tile", "--delay", str(delay_ms)]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    port = int(process.stdout.readline().split()[1])
    return process, port


def control(port, path):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open("http://127.0.0.1:%d/_fake/%s" % (port, path)) as answer:
        return answer.read()


def timed(command, env, **kwargs):
    started = time.perf_counter()
    result = subprocess.run(command, env=env, **kwargs)
    elapsed = time.perf_counter() - started
    if result.returncode != 0:
        sys.exit("%s failed with exit status %d" % (command[0], result.returncode))
    return elapsed


def concurrent(options, port, env, base, work):
    """--connections 1, 4 and 8 against curl --parallel-max 4 and 8, high quality mode."""
    cli = [options.cli, "--base", base, "--corners", corners_for(options.blocks), "--high-quality"]
    config = os.path.join(work, "curl.config")
    curl_dir = os.path.join(work, "curl")
    addresses, ours, theirs = [], {}, {}
    for connections in (1, 4, 8, 16):
        times = []
        for _ in range(options.runs if connections > 1 else 1):
            shutil.rmtree(os.path.join(base, "TilesCache"), ignore_errors=True)
            control(port, "reset")
            times.append(timed(cli + ["--connections", str(connections), "download"], env, stdout=subprocess.DEVNULL))
            if not addresses:
                addresses = [entry["url"] for entry in json.loads(control(port, "log"))]
                with open(config, "w") as lines:
                    for i, url in enumerate(addresses):
                        lines.write('url = "%s"\noutput = "%s"\n' % (url, os.path.join(curl_dir, "%d.jpg" % i)))
        ours[connections] = min(times)
    for parallel in (4, 8, 16):
        times = []
        for _ in range(options.runs):
            shutil.rmtree(curl_dir, ignore_errors=True)
            os.makedirs(curl_dir)
            command = [options.curl, "--silent", "--no-progress-meter", "--fail", "--parallel", "--parallel-max", str(parallel), "--config", config]
            times.append(timed(command, env))
        theirs[parallel] = min(times)
    print("tiles per run:                 %d, %d ms per answer" % (len(addresses), options.delay_ms))
    print("tilescenery-cli, 1 connection: %7.2f s" % ours[1])
    for n, goal in ((4, 1.25), (8, 1.25), (16, 1.05)):
        print("tilescenery-cli, %2d connections:%7.2f s   curl --parallel-max %2d: %7.2f s   ratio %5.2f x curl (goal: at most %.2f)"
              % (n, ours[n], n, theirs[n], ours[n] / theirs[n], goal))
    print("speed-up of 4 connections over 1: %5.2f x (goal: at least 3)" % (ours[1] / ours[4]))


def write_cookies(base, count):
    """count cookies of hosts below the four services' domains, as a browser's export holds them."""
    sites = ["google.com", "virtualearth.net", "herold.at", "gy-tiles.de"]
    with open(os.path.join(base, "cookies.txt"), "w", newline="\r\n") as out:
        out.write("# Netscape HTTP Cookie File\n")
        for i in range(count):
            out.write("h%d.%s\tFALSE\t/\tFALSE\t2000000000\tsid\tv%032d\n" % (i, sites[i % len(sites)], i))


def with_cookies(options, env, base):
    """Tiles a second with options.cookies cookies in the session against none."""
    cli = [options.cli, "--base", base, "--corners", corners_for(options.blocks), "download"]
    # The two sides take turns, so that other work on the machine weighs on both alike.
    times = {0: [], options.cookies: []}
    for _ in range(options.runs):
        for count in times:
            shutil.rmtree(os.path.join(base, "TilesCache"), ignore_errors=True)
            write_cookies(base, count)
            times[count].append(timed(cli, env, stdout=subprocess.DEVNULL))
    best = {count: min(taken) for count, taken in times.items()}
    tiles = 64 * options.blocks * options.blocks
    rate = {count: tiles / seconds for count, seconds in best.items()}
    print("tiles fetched per run:        %d (cache empty at every run)" % tiles)
    print("no cookies in the session:    %8.1f tiles/s (best of %d)" % (rate[0], options.runs))
    print("%6d cookies in the session: %8.1f tiles/s (best of %d)" % (options.cookies, rate[options.cookies], options.runs))
    print("ratio:                        %8.2f (goal: at least 0.90)" % (rate[options.cookies] / rate[0]))


def paced(options, port, env, base):
    """RATE requests a second with 8 connections against a slow service: the pace, not the service's
    latency, must set the tiles a second."""
    with open(os.path.join(base, "maps.ini"), "w", newline="\r\n") as ini:
        ini.write("SERVICE=google.com VERSION=v=55\nBORDER=0\nRATE=%g\n" % options.paced)
    cli = [options.cli, "--base", base, "--corners", corners_for(options.blocks), "--connections", "8", "download"]
    walls, steady = [], []
    for _ in range(options.runs):
        shutil.rmtree(os.path.join(base, "TilesCache"), ignore_errors=True)
        control(port, "reset")
        walls.append(timed(cli, env, stdout=subprocess.DEVNULL))
        times = sorted(entry["time"] for entry in json.loads(control(port, "log")))
        steady.append((len(times) - 1) / (times[-1] - times[0]))
    tiles = 64 * options.blocks * options.blocks
    print("tiles fetched per run:          %d, answers held back %d ms, RATE %g, 8 connections"
          % (tiles, options.delay_ms, options.paced))
    print("requests a second (first to last): %6.2f (best of %d; goal: %g)" % (max(steady), options.runs, options.paced))
    print("tiles a second, whole run:      %6.2f (best of %d: %.2f s, start-up and the last answer included)"
          % (tiles / min(walls), options.runs, min(walls)))


def fill_cache(tiles_dir, jpeg, tiles, records):
    """tiles hard links to a few copies of one JPEG, and a record of `records` filled tiles, all far from the area."""
    os.makedirs(tiles_dir, exist_ok=True)
    first = None
    for i in range(tiles):
        name = os.path.join(tiles_dir, "15_%d_%d.jpg" % (i % 1000, i // 1000))
        if i % 50000 == 0:  # a file system allows so many links to one file
            first = name
            with open(first, "wb") as out:
                out.write(jpeg)
        else:
            os.link(first, name)
    with open(os.path.join(tiles_dir, "filled_tiles.txt"), "wb") as record:
        record.write(b"".join(b"15_%d_%d\r\n" % (2000 + i % 1000, 200 + i // 1000) for i in range(records)))


def area_tiles(tiles_dir):
    """The files of the benchmark's area (columns from 17424): removed before each run."""
    return [name for name in os.listdir(tiles_dir) if name.startswith("15_174")]


def scale(options, env, base):
    """A 1,024-tile run with an empty cache against one with 10^5 tiles and a 20,000-line record,
    interleaved (the order turns at every repetition), so that the machine's load hits both alike."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(options.fake)))
    import fake_tile_service  # the service's own tile, as the cache's other tiles

    bases = {"empty": base, "full": base + "-full"}
    shutil.copytree(base, bases["full"])
    fill_cache(os.path.join(bases["full"], "TilesCache"), fake_tile_service.tile_jpeg(15, 0, 0), options.scale_tiles,
               options.scale_records)
    times = {"empty": [], "full": []}
    for run in range(options.runs):
        for label in (("empty", "full") if run % 2 == 0 else ("full", "empty")):
            tiles_dir = os.path.join(bases[label], "TilesCache")
            if os.path.isdir(tiles_dir):
                for name in area_tiles(tiles_dir):
                    os.remove(os.path.join(tiles_dir, name))
            cli = [options.cli, "--base", bases[label], "--corners", corners_for(4), "download"]
            times[label].append(timed(cli, env, stdout=subprocess.DEVNULL))
    fetched = len(area_tiles(os.path.join(bases["full"], "TilesCache")))
    ratios = sorted(full / empty for empty, full in zip(times["empty"], times["full"]))
    print("tiles fetched per run:           %d" % fetched)
    print("empty cache:                     %7.3f s (best of %d), median %.3f s"
          % (min(times["empty"]), options.runs, sorted(times["empty"])[options.runs // 2]))
    print("%d tiles, %d-line record: %7.3f s (best of %d), median %.3f s"
          % (options.scale_tiles, options.scale_records, min(times["full"]), options.runs, sorted(times["full"])[options.runs // 2]))
    print("ratio of the best:               %7.2f (goal: at most 1.10)" % (min(times["full"]) / min(times["empty"])))
    # The filled cache is laid out as an earlier version left it, without the side folder: its
    # first run reads the tiles' names once, to sweep what that version may have left beside them.
    print("first run in the full cache:     %7.3f s (reads the tiles' names once, as a cache of an earlier version)"
          % times["full"][0])
    print("median of the pair ratios:       %7.2f" % ratios[len(ratios) // 2])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the built tilescenery-cli")
    parser.add_argument("--fake", default=os.path.join(here, "..", "..", "tests", "support", "fake_tile_service.py"))
    parser.add_argument("--curl", default=shutil.which("curl") or "curl")
    parser.add_argument("--blocks", type=int, default=7, help="area of N x N blocks of 64 tiles (default 7: 3136)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--delay-ms", type=int, default=0, help="hold every answer back; compares connections")
    parser.add_argument("--cookies", type=int, default=0, help="compares N cookies in the session against none")
    parser.add_argument("--paced", type=float, default=0, help="RATE with 8 connections against --delay-ms answers")
    parser.add_argument("--scale", action="store_true", help="compares a run in an empty cache against a full one")
    parser.add_argument("--scale-tiles", type=int, default=100000)
    parser.add_argument("--scale-records", type=int, default=20000)
    options = parser.parse_args()

    fake, port = start_fake(options.fake, options.delay_ms)
    work = tempfile.mkdtemp(prefix="tilescenery-bench-")
    env = dict(os.environ, http_proxy="http://127.0.0.1:%d" % port)
    env.pop("no_proxy", None)
    env.pop("NO_PROXY", None)
    try:
        base = os.path.join(work, "program")
        os.makedirs(base)
        with open(os.path.join(base, "maps.ini"), "w", newline="\r\n") as ini:
            # No pace (RATE=0): the figures are the client's own cost, not the polite default's.
            ini.write("SERVICE=google.com VERSION=v=55\nBORDER=0\nRATE=0\n")
        if options.paced:
            return paced(options, port, env, base)
        if options.delay_ms:
            return concurrent(options, port, env, base, work)
        if options.cookies:
            return with_cookies(options, env, base)
        if options.scale:
            return scale(options, env, base)
        cli = [options.cli, "--base", base, "--corners", corners_for(options.blocks), "download"]
        curl_dir = os.path.join(work, "curl")
        config = os.path.join(work, "curl.config")

        cli_times, curl_times, addresses = [], [], []
        for run in range(options.runs):
            shutil.rmtree(os.path.join(base, "TilesCache"), ignore_errors=True)
            control(port, "reset")
            cli_times.append(timed(cli, env, stdout=subprocess.DEVNULL))
            if not addresses:
                addresses = [entry["url"] for entry in json.loads(control(port, "log"))]
                with open(config, "w") as lines:
                    for i, url in enumerate(addresses):
                        lines.write('url = "%s"\noutput = "%s"\n' % (url, os.path.join(curl_dir, "%d.jpg" % i)))
            shutil.rmtree(curl_dir, ignore_errors=True)
            os.makedirs(curl_dir)
            curl_times.append(timed([options.curl, "--silent", "--fail", "--config", config], env))

        tiles = len(addresses)
        best_cli, best_curl = min(cli_times), min(curl_times)
        print("tiles fetched per run:        %d (cache empty at every run)" % tiles)
        print("tilescenery-cli download:     %7.3f ms per tile (best of %d: %.2f s)" % (1000 * best_cli / tiles, options.runs, best_cli))
        print("curl, same addresses, 1 proc: %7.3f ms per tile (best of %d: %.2f s)" % (1000 * best_curl / tiles, options.runs, best_curl))
        print("ratio:                        %7.2f x curl (goal: at most 1.2)" % (best_cli / best_curl))
    finally:
        fake.terminate()
        fake.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
