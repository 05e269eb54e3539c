#!/usr/bin/env python3
"""A fake of the four tile services, for tests and benchmarks. Python standard library only.

It listens on 127.0.0.1 and is reached as the HTTP proxy (http_proxy=http://127.0.0.1:PORT), so the
full tile address arrives in the request line. It understands the address forms of Google
(khmN.google.com/kh?VERSION&x=..&y=..&z=..), Virtual Earth (aN.ortho.tiles.virtualearth.net/tiles/a
KEY VERSION), Herold (maps.herold.at/UrlTranslator/?key=VERSION&LL=lat,lon&ZOOM=z) and GoYellow
(imgN.gy-tiles.de/aerial_bg/VERSION/z/x_-y.jpg), parses each back to zoom, column and row, records
the request, and answers with a generated JPEG tile, or with whatever it has been told to answer
for that tile.

Answers: jpeg (the default), png, gif, short (a 2-byte body), notfound (a "not found" text),
page (a 200 HTML page that is no picture, as a captive portal's), sizedjpeg:N (the tile's JPEG whose
header declares N x N pixels), cutjpeg (the tile's JPEG cut in its scan, an end marker appended),
pngsize:N (the tile's PNG at N x N pixels), cutpng (the first half of the tile's PNG, with its length),
virus (a refusal page that asks for a human check), both (a text with "not found" and "virus"),
html[:RETRY] (an HTML error page of a gateway, with a Retry-After header as for status), picture (a 256 x 256 BMP: a picture of no kind the fetch knows),
badjpeg (JPEG magic, then no picture), nothing (the connection closes without an answer),
broken (half the body, then the connection closes), slow:MS (the tile after MS milliseconds),
stall:S (half the body, then silence for S seconds, then the connection closes), big:N (N bytes
after the JPEG magic, with their length), unsized:N (the same without a length: the connection
closes after it).
Answers of a service that misbehaves: trickle:S (one byte of the tile every S seconds, the length
announced), silent (the request is read and never answered), status:CODE[:RETRY] (the status with a
short text; RETRY becomes a Retry-After header: seconds, or "date" followed by seconds for an HTTP
date that far ahead), errjpeg:CODE (the status with the tile's JPEG as its body), truncclose (half
the tile without a length, then the connection closes: a cut that only the content can tell),
redirect (to the same address, for good), downgrade (a redirect of the tile to plain http).

Behaviour of a real service, each off until switched on (by /_fake/behave or the start options):
  delay     every tile answer waits this many milliseconds
  rate      more tile requests than this within one second are answered with the refusal page
  guard     after this many tile requests, every tile request without the exemption cookie is
            refused with a check page: the refusal text and a form that asks for the word "tiles";
            submitting it (GET /sorry/check on the service's host) sets the exemption cookie for
            the service's domain and sends the client back to the tile. The exemption holds only
            with the session cookie it was given for, which the service sets on the first answer
            to a client that has none. From the first request on, the guard refuses any client
            whose User-Agent is not a browser's ("Mozilla/5.0 ...").

Control, on any host, by paths below /_fake/:
  /_fake/answers?tile=Z/X/Y&answers=a,b,c  answers for one tile ("*": every tile without its own),
                                           used in order, the last one for good; tile=each gives
                                           every tile without its own a copy of its own (so
                                           "status:429,jpeg" faults each tile's first request)
  /_fake/behave?delay=MS&rate=N&guard=K     switch the behaviour (-1 or 0: off; a missing key: unchanged)
  /_fake/reset                             forget the answers, the log and the behaviour's counts
  /_fake/log                               the requests so far, as JSON
  /_fake/tile?z=Z&x=X&y=Y                  the JPEG that the tile's jpeg answer carries

Imagery providers: any host ending in ".provider.test" (tN.provider.test gives server N) answers
  /xyz/Z/X/Y.jpg or .png        rows from the north
  /tms/Z/X/Y.png                rows from the south (TMS)
  /q/KEY.jpeg                   a quadtree key
  /wms?...&BBOX=minx,miny,maxx,maxy&...  a Web-Mercator box of one tile, in metres
An address ending in .png is answered with the tile as a PNG (tilepng: its top left 16 x 16 pixels
transparent) unless the tile has answers of its own. The answer notile is the tile's JPEG with the
header "X-Tile-Info: no-tile". With --tls-cert and --tls-key the fake also
answers CONNECT (an https_proxy) and speaks TLS with that certificate inside the tunnel.

Start: fake_tile_service.py [--port N] [--same-tile] [--delay MS] [--rate N] [--guard K]
[--answer Z/X/Y=a,b,c ...] [--tls-cert PEM --tls-key PEM]; it prints "PORT <n>" once it listens. Each --answer sets a tile's answers
from the start, as /_fake/answers does.
Virtual Earth keys are read as the run of digits 0 to 3 after "/tiles/a", so a Virtual Earth
version used with this fake must not start with such a digit.
"""

import argparse
import collections
import http.cookies
import json
import math
import re
import socket
import ssl
import struct
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

# --- JPEG tiles ---------------------------------------------------------------------------------
# A tile is 32 x 32 flat blocks of 8 x 8 pixels, baseline JFIF, 4:4:4, quantisation 1. A flat block
# has only a DC coefficient, so no DCT is needed. Brightness grows to the right and blue-yellow
# changes downwards, the same in every tile; red-green is one value per tile that tells the tiles
# apart. DC values are coded as differences from block to block, so after the first block the
# coded data is the same for every tile and is made once.

_DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]  # the standard luminance DC table
_DC_VALUES = list(range(12))


def _canonical_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = format(code, "0%db" % length)
            code += 1
            k += 1
        code <<= 1
    return codes


_DC_CODES = _canonical_codes(_DC_BITS, _DC_VALUES)
_EOB = "0"  # the one code of the AC table: end of block


def _block_bits(diff):
    """A flat block: the DC difference, then end of block."""
    size = abs(diff).bit_length()
    extra = "" if size == 0 else format(diff if diff > 0 else diff + (1 << size) - 1, "0%db" % size)
    return _DC_CODES[size] + extra + _EOB


def _dc(value):
    return 8 * (value - 128)


def _segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def _headers(width, height):
    app0 = _segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    dqt = _segment(0xDB, b"\x00" + b"\x01" * 64)
    sof = _segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00")
    dht_dc = _segment(0xC4, b"\x00" + bytes(_DC_BITS) + bytes(_DC_VALUES))
    dht_ac = _segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    sos = _segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00")
    return b"\xff\xd8" + app0 + dqt + sof + dht_dc + dht_ac + sos


# Y and Cb of every block, row by row; Cr is the tile's own value.
_PATTERN = [(30 + 6 * bx, 68 + 4 * by) for by in range(32) for bx in range(32)]
_HEADERS = _headers(256, 256)


def _rest_bits():
    parts = []
    for (y0, cb0), (y1, cb1) in zip(_PATTERN, _PATTERN[1:]):
        parts += [_block_bits(_dc(y1) - _dc(y0)), _block_bits(_dc(cb1) - _dc(cb0)), _block_bits(0)]
    return "".join(parts)


_REST = _rest_bits()


def tile_jpeg(z, x, y):
    """The 256 x 256 JPEG of a tile."""
    cr = (z * 7919 + x * 104729 + y * 1299709) % 120 + 68
    y0, cb0 = _PATTERN[0]
    bits = _block_bits(_dc(y0)) + _block_bits(_dc(cb0)) + _block_bits(_dc(cr)) + _REST
    bits += "1" * (-len(bits) % 8)
    data = int(bits, 2).to_bytes(len(bits) // 8, "big").replace(b"\xff", b"\xff\x00")
    return _HEADERS + data + b"\xff\xd9"


def _png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b"\x00\x80\x80\x80")
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


def tile_png(z, x, y, size=256):
    """The 256 x 256 RGBA PNG of a tile (or of another size): a colour of its own, the top left 16 x 16
    pixels transparent."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    colour = bytes([(x * 37) % 200 + 20, (y * 53) % 200 + 20, (z * 29) % 200 + 20, 255])
    clear = b"\x00\x00\x00\x00"
    rows = []
    for row in range(size):
        rows.append(b"\x00" + (clear * 16 + colour * (size - 16) if row < 16 else colour * size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")


def _bmp(size=8):
    row = bytes([40, 120, 200]) * size  # 24 bits, rows of a multiple of 4 bytes
    pixels = row * size
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


GIF = (
    b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
    b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;"
)
PNG = _png()
BMP = _bmp(256)
PORTAL = b"<!DOCTYPE html><html><head><title>Welcome</title></head><body>Please log in to use the network.</body></html>"
BAD_JPEG = b"\xff\xd8\xff\xe0" + b"this is no picture at all " * 8
REFUSAL = (
    b"<html><head><title>Sorry...</title></head><body><h1>We're sorry...</h1><p>... but your computer "
    b"or network may be sending automated queries. To protect our users, we can't process your request "
    b"right now. A virus or spyware application may be sending them.</p></body></html>"
)
NOT_FOUND = b"Tile not found"
CHECK_FORM = (
    '<form id="check" method="get" action="/sorry/check"><p>Type the word <b>tiles</b> to show that you are a '
    'person:</p><input name="answer" autofocus><input type="hidden" name="continue" value="%s">'
    '<button type="submit">Continue</button></form></body></html>'
)
SESSION_COOKIE = "FAKE_SESSION"
EXEMPTION_COOKIE = "FAKE_EXEMPTION"
BOTH = b"<html><body>Sorry, this tile was not found. No Virus here.</body></html>"
GATEWAY = (
    b"<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1>"
    b"<p>The proxy server received an invalid response from an upstream server.</p></body></html>"
)

# --- The services' address forms -----------------------------------------------------------------

SERVICES = [
    (
        "google.com",
        re.compile(r"^khm(\d+)\.google\.com$"),
        re.compile(r"^/kh\?(?P<version>.*)&x=(?P<x>-?\d+)&y=(?P<y>-?\d+)&z=(?P<z>\d+)$"),
    ),
    (
        "virtualearth.net",
        re.compile(r"^a(\d+)\.ortho\.tiles\.virtualearth\.net$"),
        re.compile(r"^/tiles/a(?P<key>[0-3]*)(?P<version>.*)$"),
    ),
    (
        "herold.at",
        re.compile(r"^maps\.herold\.at$"),
        re.compile(r"^/UrlTranslator/\?key=(?P<version>.*)&LL=(?P<lat>[^,&]+),(?P<lon>[^&]+)&ZOOM=(?P<z>\d+)$"),
    ),
    (
        "goyellow.de",
        re.compile(r"^img(\d+)\.gy-tiles\.de$"),
        re.compile(r"^/aerial_bg/(?P<version>.*)/(?P<z>\d+)/(?P<x>-?\d+)_-(?P<y>\d+)\.jpg$"),
    ),
]


def _from_key(key):
    x = y = 0
    for digit in key:
        d = int(digit)
        x, y = 2 * x + (d & 1), 2 * y + (d >> 1)
    return len(key), x, y


def _from_corner(lat, lon, z):
    # The address holds the tile's north-west corner; rounding finds the tile whose corner it is.
    n = 2**z
    x = round((lon + 180) / 360 * n)
    s = math.sin(math.radians(lat))
    y = round((1 - math.log((1 + s) / (1 - s)) / 2 / math.pi) / 2 * n)
    return x, y


_MERCATOR_HALF = 20037508.342789244
_PROVIDER_HOST = re.compile(r"^(?:t(\d+)\.)?(?:[a-z0-9-]+\.)*provider\.test$")
_PROVIDER_PATHS = [
    ("xyz", re.compile(r"^/xyz/(?P<z>\d+)/(?P<x>\d+)/(?P<y>\d+)\.(?P<ext>jpg|png)(?:\?.*)?$")),
    ("tms", re.compile(r"^/tms/(?P<z>\d+)/(?P<x>\d+)/(?P<y>\d+)\.(?P<ext>png|jpg)(?:\?.*)?$")),
    ("q", re.compile(r"^/q/(?P<key>[0-3]+)\.jpeg(?:\?.*)?$")),
    ("wms", re.compile(r"^/wms\?(?P<query>.*)$")),
]


def _from_box(box):
    minx, miny, maxx, maxy = (float(v) for v in box.split(","))
    z = round(math.log2(2 * _MERCATOR_HALF / (maxx - minx)))
    size = 2 * _MERCATOR_HALF / 2**z
    return z, round((minx + _MERCATOR_HALF) / size), round((_MERCATOR_HALF - maxy) / size)


def parse_provider(host, rest):
    h = _PROVIDER_HOST.match(host)
    if not h:
        return None
    for form, pattern in _PROVIDER_PATHS:
        m = pattern.match(rest)
        if not m:
            continue
        tile = {"service": "provider.test", "server": int(h.group(1)) if h.group(1) else None, "version": form}
        if form == "q":
            tile["key"] = m.group("key")
            tile["z"], tile["x"], tile["y"] = _from_key(tile["key"])
        elif form == "wms":
            query = {k.upper(): v[0] for k, v in parse_qs(m.group("query")).items()}
            if "BBOX" not in query:
                return None
            tile["z"], tile["x"], tile["y"] = _from_box(query["BBOX"])
            tile["bbox"] = query["BBOX"]
        else:
            z, x, y = int(m.group("z")), int(m.group("x")), int(m.group("y"))
            tile["z"], tile["x"], tile["y"] = z, x, (2**z - 1 - y if form == "tms" else y)
            tile["png"] = m.group("ext") == "png"
        return tile
    return None


def parse_tile(host, rest):
    """The request as {service, server, z, x, y, version, key, lat, lon}; service "" when unknown."""
    provider = parse_provider(host, rest)
    if provider:
        return provider
    for name, host_form, path_form in SERVICES:
        h = host_form.match(host)
        m = path_form.match(rest)
        if not h or not m:
            continue
        tile = {"service": name, "server": int(h.group(1)) if h.groups() else None, "version": m.group("version")}
        if name == "virtualearth.net":
            tile["key"] = m.group("key")
            tile["z"], tile["x"], tile["y"] = _from_key(tile["key"])
        elif name == "herold.at":
            tile["lat"], tile["lon"] = m.group("lat"), m.group("lon")
            tile["z"] = int(m.group("z"))
            tile["x"], tile["y"] = _from_corner(float(tile["lat"]), float(tile["lon"]), tile["z"])
        else:
            tile["z"], tile["x"], tile["y"] = int(m.group("z")), int(m.group("x")), int(m.group("y"))
        return tile
    return {"service": "", "server": None, "version": None}


# --- The server ---------------------------------------------------------------------------------


def check_page(url):
    return REFUSAL.replace(b"</body></html>", b"") + (CHECK_FORM % url.replace('"', "&quot;")).encode()


def service_domain(host):
    """The domain a service's cookies are set for: its last two labels."""
    return "." + ".".join(host.split(".")[-2:])


class State:
    def __init__(self, same_tile, delay=0, rate=0, guard=-1):
        self.lock = threading.Lock()
        self.answers = {}
        self.log = []
        self.same_tile = tile_jpeg(0, 0, 0) if same_tile else None
        self.delay, self.rate, self.guard = delay, rate, guard
        self.recent = collections.deque()  # times of the tile requests of the last second
        self.sessions = 0

    def reset(self):
        self.answers.clear()
        self.log.clear()
        self.recent.clear()

    def new_session(self):
        with self.lock:
            self.sessions += 1
            return "s%d" % self.sessions

    def refusal(self, tile, agent, cookies):
        """Why the service refuses a tile request, or None. Counts the request."""
        with self.lock:
            now = time.monotonic()
            self.recent.append(now)
            while self.recent and self.recent[0] <= now - 1:
                self.recent.popleft()
            if self.rate > 0 and len(self.recent) > self.rate:
                return "rate"
            if self.guard < 0:
                return None
            if not agent.startswith("Mozilla/5.0 "):
                return "agent"
            requests = sum(1 for entry in self.log if entry["service"])  # this one included
            if requests > self.guard and not exempt(cookies):
                return "guard"
            return None

    def next_answer(self, key):
        with self.lock:
            if key not in self.answers and "each" in self.answers:
                self.answers[key] = list(self.answers["each"])
            queue = self.answers.get(key) or self.answers.get("*")
            if not queue:
                return "jpeg"
            return queue.pop(0) if len(queue) > 1 else queue[0]

    def jpeg(self, z, x, y):
        return self.same_tile if self.same_tile is not None else tile_jpeg(z, x, y)


def exemption_for(session):
    return "ok-" + session


def exempt(cookies):
    session = cookies.get(SESSION_COOKIE)
    exemption = cookies.get(EXEMPTION_COOKIE)
    return session is not None and exemption is not None and exemption.value == exemption_for(session.value)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as a real service offers
    disable_nagle_algorithm = True  # else every small answer waits 40 ms for its ACK

    def log_message(self, *args):
        pass

    def do_CONNECT(self):
        """A tunnel for HTTPS: the fake itself answers inside it, with its certificate."""
        context = self.server.tls
        if context is None:
            return self.answer(405, b"no HTTPS here", "text/plain")
        self.tunnel_host = self.path.rsplit(":", 1)[0]
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        try:
            self.connection = context.wrap_socket(self.connection, server_side=True)
        except (ssl.SSLError, OSError):
            self.close_connection = True  # the client refused the certificate
            return
        self.rfile = self.connection.makefile("rb", self.rbufsize)
        self.wfile = self.connection.makefile("wb", 0)
        self.close_connection = False

    def do_GET(self):
        self.set_cookies = []  # one handler serves every request of a kept-alive connection
        if getattr(self, "tunnel_host", None) and self.path.startswith("/"):
            self.path = "https://" + self.tunnel_host + self.path
        parts = urlsplit(self.path)
        host = parts.hostname or ""
        rest = self.path
        if parts.scheme:
            rest = self.path[len(parts.scheme) + 3 + len(parts.netloc) :] or "/"
        if parts.path.startswith("/_fake/"):
            return self.control(parts.path, parse_qs(parts.query))
        state = self.server.state
        self.cookies = http.cookies.SimpleCookie()
        try:
            self.cookies.load(self.headers.get("Cookie", ""))
        except http.cookies.CookieError:
            pass
        self.domain = service_domain(host)
        if parts.path == "/sorry/check":
            return self.check(parse_qs(parts.query))

        tile = parse_tile(host, rest)
        agent = self.headers.get("User-Agent", "")
        tile.update({"url": self.path, "connection": "%s:%d" % self.client_address[:2], "time": time.time()})
        tile.update({"agent": agent, "cookies": self.headers.get("Cookie", ""), "refused": None})
        with state.lock:
            state.log.append(tile)
        if not tile["service"]:
            return self.answer(404, b"No tile service answers at this address", "text/plain")
        if state.delay > 0:
            time.sleep(state.delay / 1000)
        refused = state.refusal(tile, agent, self.cookies)
        if state.guard >= 0 and SESSION_COOKIE not in self.cookies:
            self.give_cookie(SESSION_COOKIE, state.new_session())
        if refused:
            tile["refused"] = refused
            return self.answer(429 if refused == "rate" else 403, check_page(self.path), "text/html")
        answer = state.next_answer("%d/%d/%d" % (tile["z"], tile["x"], tile["y"]))
        if answer == "jpeg" and tile.get("png"):
            answer = "tilepng"
        self.send(answer, tile)

    def give_cookie(self, name, value):
        self.set_cookies.append("%s=%s; Domain=%s; Path=/" % (name, value, self.domain))

    def check(self, query):
        """The check page's form: the right word with a session cookie earns the exemption."""
        back = query.get("continue", ["/"])[0]
        session = self.cookies.get(SESSION_COOKIE)
        if query.get("answer", [""])[0].strip().lower() != "tiles" or session is None:
            return self.answer(403, check_page(back), "text/html")
        self.give_cookie(EXEMPTION_COOKIE, exemption_for(session.value))
        self.send_response(302)
        self.send_header("Location", back)
        self.send_header("Content-Length", "0")
        for cookie in self.set_cookies:
            self.send_header("Set-Cookie", cookie)
        self.end_headers()

    def send(self, answer, tile):
        kind, _, argument = answer.partition(":")
        fixed = {
            "png": (200, PNG, "image/png"),
            "gif": (200, GIF, "image/gif"),
            "short": (200, b"ok", "text/plain"),
            "notfound": (404, NOT_FOUND, "text/plain"),
            "virus": (403, REFUSAL, "text/html"),
            "both": (404, BOTH, "text/html"),
            "picture": (200, BMP, "image/bmp"),
            "badjpeg": (200, BAD_JPEG, "image/jpeg"),
        }
        if kind in fixed:
            return self.answer(*fixed[kind])
        if kind == "html":
            return self.answer(502, GATEWAY, "text/html", {"Retry-After": argument} if argument else {})
        if kind == "notile":
            # A placeholder picture with the header that says it is none, as Bing's "no-tile" answers.
            return self.answer(200, self.server.state.jpeg(tile["z"], tile["x"], tile["y"]), "image/jpeg",
                               {"X-Tile-Info": "no-tile"})
        if kind == "tilepng":
            return self.answer(200, tile_png(tile["z"], tile["x"], tile["y"]), "image/png")
        if kind == "pngsize":
            return self.answer(200, tile_png(tile["z"], tile["x"], tile["y"], int(argument)), "image/png")
        if kind == "cutpng":
            whole = tile_png(tile["z"], tile["x"], tile["y"])
            return self.answer(200, whole[: len(whole) // 2], "image/png")
        if kind == "page":
            return self.answer(200, PORTAL, "text/html")
        body = self.server.state.jpeg(tile["z"], tile["x"], tile["y"])
        if kind == "sizedjpeg":
            # The tile's JPEG whose header declares another size: 512 for a service of bigger
            # tiles, 30000 for a header that would have a decoder allocate gigabytes.
            size = int(argument)
            at = body.index(b"\xff\xc0") + 5
            return self.answer(200, body[:at] + struct.pack(">HH", size, size) + body[at + 4 :], "image/jpeg")
        if kind == "cutjpeg":
            # Cut in the middle of its scan, then an end marker, as a patched-up download would be.
            return self.answer(200, body[: len(body) // 2] + b"\xff\xd9", "image/jpeg")
        if kind == "downgrade":
            # Sent on to the same tile over plain http (an address through the tunnel is a path).
            self.send_response(302)
            self.send_header("Location", "http://%s%s" % (self.headers.get("Host", "127.0.0.1"), urlsplit(self.path).path))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if kind in ("trickle", "silent", "status", "errjpeg", "truncclose", "redirect"):
            return self.misbehave(kind, argument, body)
        if kind == "slow":
            time.sleep(int(argument or "500") / 1000)
        elif kind in ("big", "unsized"):
            return self.big(int(argument), kind == "big")
        elif kind == "nothing":
            return self.hang_up()
        elif kind in ("broken", "stall"):
            self.send_response(200)
            self.send_header("Content-Type", "image/jpeg")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            if kind == "stall":
                time.sleep(float(argument or "5"))
            return self.hang_up()
        elif kind != "jpeg":
            return self.answer(500, b"the fake knows no answer " + kind.encode(), "text/plain")
        self.answer(200, body, "image/jpeg")

    def misbehave(self, kind, argument, body):
        if kind == "silent":
            time.sleep(3600)
            return self.hang_up()
        if kind == "status":
            code, _, retry = argument.partition(":")
            headers = {}
            if retry.startswith("date"):
                when = time.time() + int(retry[4:] or "0")
                headers["Retry-After"] = time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(when))
            elif retry:
                headers["Retry-After"] = retry
            return self.answer(int(code), b"the service is busy", "text/plain", headers)
        if kind == "errjpeg":
            return self.answer(int(argument or "404"), body, "image/jpeg")
        if kind == "redirect":
            self.send_response(302)
            self.send_header("Location", self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", "image/jpeg")
        if kind == "truncclose":
            self.close_connection = True
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            return self.hang_up()
        self.send_header("Content-Length", str(len(body)))  # trickle
        self.end_headers()
        try:
            for i in range(len(body)):
                self.wfile.write(body[i : i + 1])
                self.wfile.flush()
                time.sleep(float(argument or "0.5"))
        except OSError:
            pass  # the client gave up, as it should
        return self.hang_up()

    def big(self, size, sized):
        self.send_response(200)
        self.send_header("Content-Type", "image/jpeg")
        if sized:
            self.send_header("Content-Length", str(size + 2))
        else:
            self.close_connection = True
            self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(b"\xff\xd8")
            chunk = b"\0" * 65536
            for start in range(0, size, len(chunk)):
                self.wfile.write(chunk[: min(len(chunk), size - start)])
        except OSError:
            pass  # the client gave up, as it should
        if not sized:
            self.hang_up()

    def answer(self, status, body, content_type, headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        for cookie in self.set_cookies:
            self.send_header("Set-Cookie", cookie)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def hang_up(self):
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def control(self, path, query):
        state = self.server.state
        if path == "/_fake/answers":
            answers = [a for a in query.get("answers", [""])[0].split(",") if a]
            with state.lock:
                state.answers[query.get("tile", ["*"])[0]] = answers
            return self.answer(200, b"ok", "text/plain")
        if path == "/_fake/reset":
            with state.lock:
                state.reset()
            return self.answer(200, b"ok", "text/plain")
        if path == "/_fake/behave":
            with state.lock:
                for key in ("delay", "rate", "guard"):
                    if key in query:
                        setattr(state, key, int(query[key][0]))
            return self.answer(200, b"ok", "text/plain")
        if path == "/_fake/log":
            with state.lock:
                body = json.dumps(state.log).encode()
            return self.answer(200, body, "application/json")
        if path == "/_fake/tile":
            z, x, y = (int(query[k][0]) for k in ("z", "x", "y"))
            return self.answer(200, state.jpeg(z, x, y), "image/jpeg")
        self.answer(404, b"unknown control", "text/plain")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64
    delay = 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: a free one)")
    parser.add_argument("--same-tile", action="store_true", help="one JPEG for every tile (benchmarks)")
    parser.add_argument("--delay", type=int, default=0, help="milliseconds before every tile answer")
    parser.add_argument("--rate", type=int, default=0, help="tile requests answered per second (0: no limit)")
    parser.add_argument("--guard", type=int, default=-1, help="tile requests before the check guards (-1: never)")
    parser.add_argument("--answer", action="append", default=[], metavar="Z/X/Y=a,b",
                        help="answers for one tile from the start (\"*\" for every tile), e.g. 15/17426/11363=notfound")
    parser.add_argument("--tls-cert", help="the server certificate (PEM) for HTTPS through CONNECT")
    parser.add_argument("--tls-key", help="its private key (PEM)")
    options = parser.parse_args()
    server = Server(("127.0.0.1", options.port), Handler)
    server.tls = None
    if options.tls_cert:
        server.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        server.tls.load_cert_chain(options.tls_cert, options.tls_key)
    server.state = State(options.same_tile, options.delay, options.rate, options.guard)
    for answer in options.answer:
        tile, _, answers = answer.partition("=")
        server.state.answers[tile] = [a for a in answers.split(",") if a]
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
