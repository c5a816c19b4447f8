#!/usr/bin/env python3
"""Draws the suite's artwork and writes it beside this script.

Everything is drawn here from shapes: no fonts, no outside images, only the standard
library, so the same files come out on every machine.

  logo_180.gif          the logo shown by the monitor's pages (GIF89a, 270 x 56, one image,
                        a 256-colour global colour table, a transparent colour)
  tray_weak_164.ico     tray icons, 16 x 16
  tray_ok_165.ico
  tray_notok_166.ico
  skyglass_128.ico      program icon of the monitor, 32 x 32 and 16 x 16
  flashwise_128.ico     program icon of the firmware utility, 32 x 32 and 16 x 16
  setup_103.ico         program icon of the launcher, 32 x 32 and 16 x 16

Run: python3 resources/make_artwork.py [output folder]

With --hicolor FOLDER it writes instead the program icons for the desktop's icon theme,
drawn at each size from the same shapes:

  FOLDER/<n>x<n>/apps/skyglass.png and flashwise.png, n = 16, 22, 24, 32, 48, 64, 128, 256

Run: python3 resources/make_artwork.py --hicolor build/hicolor
"""

import math
import os
import struct
import sys
import zlib

# --------------------------------------------------------------------------- canvas


class Canvas:
    """Straight-alpha RGBA floats, 0..1."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, color, coverage):
        r, g, b, a = color
        a *= coverage
        if a <= 0:
            return
        dr, dg, db, da = self.px[y][x]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        self.px[y][x] = (
            (r * a + dr * da * (1 - a)) / oa,
            (g * a + dg * da * (1 - a)) / oa,
            (b * a + db * da * (1 - a)) / oa,
            oa,
        )

    def draw(self, sdf, bbox, paint):
        """Fills where the signed distance `sdf(x, y)` (pixels, negative inside) is below 0,
        with a one-pixel soft edge; `paint(x, y)` gives the colour."""
        x0, y0, x1, y1 = bbox
        for y in range(max(0, int(y0) - 1), min(self.height, int(math.ceil(y1)) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.width, int(math.ceil(x1)) + 2)):
                cx, cy = x + 0.5, y + 0.5
                coverage = min(1.0, max(0.0, 0.5 - sdf(cx, cy)))
                if coverage > 0:
                    self.blend(x, y, paint(cx, cy), coverage)


def solid(color):
    return lambda x, y: color


def rgb(r, g, b, a=1.0):
    return (r / 255.0, g / 255.0, b / 255.0, a)


def mix(c1, c2, t):
    t = min(1.0, max(0.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


# --------------------------------------------------------------------------- shapes


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


def stroke(points, width):
    """A polyline with round joins and caps: (sdf, bbox)."""
    half = width / 2.0
    segs = list(zip(points, points[1:])) or [(points[0], points[0])]

    def sdf(x, y):
        return min(seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - half

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return sdf, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half)


def circle(cx, cy, r):
    def sdf(x, y):
        return math.hypot(x - cx, y - cy) - r

    return sdf, (cx - r, cy - r, cx + r, cy + r)


def arc_points(cx, cy, r, a0, a1, steps=None):
    """Points on a circle; angles in degrees, counter-clockwise as seen on screen."""
    steps = steps or max(6, int(abs(a1 - a0) / 6))
    out = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        out.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return out


def union(*shapes):
    def sdf(x, y):
        return min(s[0](x, y) for s in shapes)

    boxes = [s[1] for s in shapes]
    return sdf, (
        min(b[0] for b in boxes),
        min(b[1] for b in boxes),
        max(b[2] for b in boxes),
        max(b[3] for b in boxes),
    )


def round_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return sdf, (x0, y0, x1, y1)


def polygon(points):
    """A convex or concave simple polygon."""
    n = len(points)

    def sdf(x, y):
        d = min(
            seg_dist(x, y, *points[i], *points[(i + 1) % n]) for i in range(n)
        )
        inside = False
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -d if inside else d

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return sdf, (min(xs), min(ys), max(xs), max(ys))


# --------------------------------------------------------------------------- wordmark

# Glyphs as strokes in a box: x from 0 to the advance, y down, baseline 0, x-height -1,
# cap and ascender height -1.45, descender +0.5 (units of the x-height).


def glyph_s(h, w):
    r = h / 4.0
    top = arc_points(w / 2, -3 * r, r * 1.0, 25, 270)
    bottom = arc_points(w / 2, -r, r * 1.0, 90, -155)
    scale_x = (w / 2) / r
    pts = [(w / 2 + (x - w / 2) * scale_x, y) for x, y in top + bottom[1:]]
    return [pts]


GLYPHS = {
    "S": lambda u: (glyph_s(1.45 * u, 0.95 * u), 1.05 * u),
    "k": lambda u: (
        [[(0, -1.45 * u), (0, 0)], [(0.75 * u, -u), (0.02 * u, -0.38 * u)],
         [(0.25 * u, -0.55 * u), (0.78 * u, 0)]],
        0.95 * u,
    ),
    "y": lambda u: (
        [[(0, -u), (0.42 * u, -0.02 * u)], [(0.84 * u, -u), (0.3 * u, 0.5 * u), (0.05 * u, 0.52 * u)]],
        0.95 * u,
    ),
    "g": lambda u: (
        [arc_points(0.42 * u, -0.5 * u, 0.5 * u, 0, 360),
         [(0.92 * u, -u), (0.92 * u, 0.18 * u)] + arc_points(0.42 * u, 0.18 * u, 0.5 * u, 0, -150)[1:]],
        1.1 * u,
    ),
    "l": lambda u: ([[(0, -1.45 * u), (0, 0)]], 0.38 * u),
    "a": lambda u: (
        [arc_points(0.42 * u, -0.5 * u, 0.5 * u, 0, 360), [(0.92 * u, -u), (0.92 * u, 0)]],
        1.1 * u,
    ),
    "s": lambda u: (glyph_s(u, 0.72 * u), 0.86 * u),
}


def wordmark(text, x, baseline, unit, width, slant=0.18):
    """Shapes of each letter, in order."""
    shapes = []
    pen = x
    for ch in text:
        strokes, advance = GLYPHS[ch](unit)
        letter = []
        for pts in strokes:
            moved = [(pen + px - py * slant, baseline + py) for px, py in pts]
            letter.append(stroke(moved, width))
        shapes.append(union(*letter))
        pen += advance + width
    return shapes, pen


# --------------------------------------------------------------------------- quantiser


def median_cut(colors, limit):
    """A palette of at most `limit` colours for the (r, g, b) list `colors`."""
    boxes = [list(set(colors))]
    while len(boxes) < limit:
        boxes.sort(key=lambda b: -len(b))
        best = None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[k] for c in box) - min(c[k] for c in box) for k in range(3)]
            span = max(spans)
            if best is None or span > best[0]:
                best = (span, i, spans.index(span))
        if best is None or best[0] == 0:
            break
        _, i, k = best
        box = sorted(boxes.pop(i), key=lambda c: c[k])
        mid = len(box) // 2
        boxes += [box[:mid], box[mid:]]
    palette = []
    for box in boxes:
        n = len(box)
        palette.append(tuple(int(round(sum(c[k] for c in box) / n)) for k in range(3)))
    return palette


def nearest_index(palette, color, cache):
    hit = cache.get(color)
    if hit is None:
        hit = min(
            range(len(palette)),
            key=lambda i: sum((palette[i][k] - color[k]) ** 2 for k in range(3)),
        )
        cache[color] = hit
    return hit


# --------------------------------------------------------------------------- GIF writer


def lzw_encode(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0
    code_size = min_code_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += code_size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {}
    next_code = end + 1
    emit(clear)
    prefix = None
    for value in indices:
        if prefix is None:
            prefix = value
            continue
        key = (prefix, value)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear)
            table = {}
            next_code = end + 1
            code_size = min_code_size + 1
        prefix = value
    if prefix is not None:
        emit(prefix)
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def write_gif(canvas, background, path):
    """One image, 256-colour global table, index 255 transparent. Partly covered pixels are
    blended over `background`, the face the logo is shown on."""
    w, h = canvas.width, canvas.height
    flat = []
    for row in canvas.px:
        for r, g, b, a in row:
            if a < 0.04:
                flat.append(None)
            else:
                c = mix(background, (r, g, b, 1.0), a)
                flat.append(tuple(int(round(v * 255)) for v in c[:3]))
    palette = median_cut([c for c in flat if c is not None], 255)
    cache = {}
    indices = [255 if c is None else nearest_index(palette, c, cache) for c in flat]
    table = bytearray()
    for i in range(256):
        color = palette[i] if i < len(palette) else (255, 0, 255) if i == 255 else (0, 0, 0)
        table += bytes(color)
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", w, h, 0xF7, 255, 0)  # global table of 256, bg = 255
    data += table
    data += b"\x21\xF9\x04" + struct.pack("<BHB", 0x01, 0, 255) + b"\x00"  # transparent 255
    data += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    data.append(8)
    data += sub_blocks(lzw_encode(indices, 8))
    data.append(0x3B)
    with open(path, "wb") as f:
        f.write(data)


# --------------------------------------------------------------------------- ICO writer


def dib_image(canvas):
    """32-bit bottom-up DIB with its AND mask, as icon files hold them."""
    w, h = canvas.width, canvas.height
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row_mask = bytearray(mask_stride)
        for x in range(w):
            r, g, b, a = canvas.px[y][x]
            xor += bytes((int(round(b * 255)), int(round(g * 255)), int(round(r * 255)),
                          int(round(a * 255))))
            if a < 0.5:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    return header + bytes(xor) + bytes(mask)


def write_ico(canvases, path):
    images = [dib_image(c) for c in canvases]
    data = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for c, img in zip(canvases, images):
        data += struct.pack("<BBBBHHII", c.width % 256, c.height % 256, 0, 0, 1, 32, len(img),
                            offset)
        offset += len(img)
    for img in images:
        data += img
    with open(path, "wb") as f:
        f.write(data)


# --------------------------------------------------------------------------- PNG writer


def write_png(canvas, path):
    """8-bit RGBA, straight alpha, no filtering."""
    w, h = canvas.width, canvas.height
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b, a = canvas.px[y][x]
            raw += bytes((int(round(r * 255)), int(round(g * 255)), int(round(b * 255)),
                          int(round(a * 255))))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# --------------------------------------------------------------------------- artwork

NAVY = rgb(18, 46, 104)
SKY_TOP = rgb(28, 96, 196)
SKY_LOW = rgb(150, 212, 250)
SKY_BLUE = rgb(36, 132, 206)
WHITE = rgb(255, 255, 255)
GREEN = rgb(34, 160, 60)
AMBER = rgb(232, 150, 20)
RED = rgb(208, 36, 36)
GREY = rgb(150, 150, 150)
BUTTON_FACE = rgb(212, 208, 200)


def draw_lens(c, cx, cy, r, arcs=True, small=False):
    """The sky seen through a round pane of glass, with signal arcs rising in it; the
    small form leaves out the cloud and one arc, which would only blur at 16 pixels."""
    def sky(x, y):
        return mix(SKY_TOP, SKY_LOW, (y - (cy - r)) / (2 * r))

    c.draw(*circle(cx, cy, r), sky)
    # A cloud low in the pane.
    cloud = union(circle(cx - r * 0.35, cy + r * 0.45, r * 0.22), circle(cx - r * 0.1, cy + r * 0.35, r * 0.28),
                  circle(cx + r * 0.2, cy + r * 0.47, r * 0.2))
    inside = circle(cx, cy, r - 0.5)
    if not small:
        c.draw(lambda x, y: max(cloud[0](x, y), inside[0](x, y)), cloud[1], solid(rgb(255, 255, 255, 0.85)))
    if arcs:
        ox, oy = cx, cy + r * (0.45 if small else 0.3)
        c.draw(*circle(ox, oy, max(1.2, r * 0.12)), solid(WHITE))
        for k in ((0.5, 0.95) if small else (0.38, 0.62, 0.86)):
            c.draw(*stroke(arc_points(ox, oy, r * k, 50, 130), max(1.3, r * 0.11)), solid(WHITE))
    # The glint on the glass and its rim.
    if not small:
        glint = stroke(arc_points(cx, cy, r * 0.78, 115, 165), max(1.0, r * 0.09))
        c.draw(*glint, solid(rgb(255, 255, 255, 0.7)))
    ring_outer, ring_inner = circle(cx, cy, r), circle(cx, cy, r - max(1.0, r * 0.08))
    c.draw(lambda x, y: max(ring_outer[0](x, y), -ring_inner[0](x, y)), ring_outer[1], solid(NAVY))


def logo():
    c = Canvas(270, 56)
    draw_lens(c, 30, 28, 24)
    letters, _ = wordmark("Skyglass", 72, 39, 19.0, 4.6)
    for i, shape in enumerate(letters):
        c.draw(*shape, solid(NAVY if i < 3 else SKY_BLUE))
    # An underline that fades out to the right, like a horizon.
    horizon = round_rect(72, 47, 262, 49.5, 1.2)
    c.draw(*horizon, lambda x, y: (SKY_BLUE[0], SKY_BLUE[1], SKY_BLUE[2], max(0.0, 1 - (x - 72) / 200)))
    return c


def tray_icon(level):
    """Signal arcs over a dot: ok all green, weak one of three amber, not ok grey and a
    red cross."""
    c = Canvas(16, 16)
    ox, oy = 8.0, 13.0
    colors = {
        "ok": [GREEN, GREEN, GREEN],
        "weak": [AMBER, rgb(190, 190, 190), rgb(190, 190, 190)],
        "notok": [GREY, GREY, GREY],
    }[level]
    dot = {"ok": GREEN, "weak": AMBER, "notok": GREY}[level]
    # A dark halo keeps the arcs readable on light and dark panels alike.
    halo = rgb(30, 30, 30, 0.55)
    for radius in (4.0, 7.5, 11.0):
        c.draw(*stroke(arc_points(ox, oy, radius, 42, 138), 3.6), solid(halo))
    c.draw(*circle(ox, oy, 2.6), solid(halo))
    for radius, color in zip((4.0, 7.5, 11.0), colors):
        c.draw(*stroke(arc_points(ox, oy, radius, 42, 138), 1.9), solid(color))
    c.draw(*circle(ox, oy, 1.7), solid(dot))
    if level == "notok":
        cross = union(stroke([(8.5, 1.5), (14.5, 7.5)], 2.4), stroke([(14.5, 1.5), (8.5, 7.5)], 2.4))
        white = union(stroke([(8.5, 1.5), (14.5, 7.5)], 4.2), stroke([(14.5, 1.5), (8.5, 7.5)], 4.2))
        c.draw(*white, solid(WHITE))
        c.draw(*cross, solid(RED))
    return c


def monitor_icon(size):
    c = Canvas(size, size)
    s = size / 32.0
    draw_lens(c, 16 * s, 16 * s, 15 * s, arcs=True, small=size < 24)
    return c


def flashwise_icon(size):
    """A chip taking new firmware: a package with pins and an arrow coming down into it."""
    c = Canvas(size, size)
    s = size / 32.0
    for i in range(4):
        x = (9 + i * 5) * s
        c.draw(*round_rect(x - 1.1 * s, 11 * s, x + 1.1 * s, 31 * s, 0.4 * s), solid(rgb(170, 170, 170)))
    c.draw(*round_rect(4 * s, 14 * s, 28 * s, 28 * s, 2.5 * s), solid(rgb(44, 48, 56)))
    c.draw(*round_rect(6 * s, 16 * s, 26 * s, 26 * s, 1.5 * s),
           lambda x, y: mix(rgb(70, 76, 88), rgb(40, 44, 52), (y - 16 * s) / (10 * s)))
    c.draw(*circle(9 * s, 23 * s, 1.2 * s), solid(rgb(120, 126, 140)))
    arrow = polygon([(12 * s, 1 * s), (20 * s, 1 * s), (20 * s, 9 * s), (25 * s, 9 * s),
                     (16 * s, 19 * s), (7 * s, 9 * s), (12 * s, 9 * s)])
    outline = polygon([(10.8 * s, -0.2 * s), (21.2 * s, -0.2 * s), (21.2 * s, 7.8 * s), (27.6 * s, 7.8 * s),
                       (16 * s, 20.8 * s), (4.4 * s, 7.8 * s), (10.8 * s, 7.8 * s)])
    c.draw(*outline, solid(WHITE))
    c.draw(*arrow, lambda x, y: mix(rgb(60, 190, 90), rgb(20, 130, 50), y / (19 * s)))
    return c


def setup_icon(size):
    """A box being unpacked: a carton with its lid open and a green arrow rising out."""
    c = Canvas(size, size)
    s = size / 32.0
    c.draw(*round_rect(5 * s, 14 * s, 27 * s, 30 * s, 1.5 * s), solid(rgb(150, 104, 52)))
    c.draw(*round_rect(7 * s, 16 * s, 25 * s, 28 * s, 1.0 * s),
           lambda x, y: mix(rgb(214, 164, 96), rgb(180, 130, 70), (y - 16 * s) / (12 * s)))
    c.draw(*polygon([(5 * s, 14 * s), (1 * s, 9 * s), (10 * s, 9 * s), (13 * s, 14 * s)]),
           solid(rgb(194, 146, 84)))
    c.draw(*polygon([(27 * s, 14 * s), (31 * s, 9 * s), (22 * s, 9 * s), (19 * s, 14 * s)]),
           solid(rgb(194, 146, 84)))
    arrow = polygon([(13 * s, 22 * s), (19 * s, 22 * s), (19 * s, 11 * s), (24 * s, 11 * s),
                     (16 * s, 2 * s), (8 * s, 11 * s), (13 * s, 11 * s)])
    c.draw(*arrow, lambda x, y: mix(rgb(60, 190, 90), rgb(20, 130, 50), y / (22 * s)))
    return c


HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def write_hicolor(folder):
    for size in HICOLOR_SIZES:
        apps = os.path.join(folder, f"{size}x{size}", "apps")
        os.makedirs(apps, exist_ok=True)
        write_png(monitor_icon(size), os.path.join(apps, "skyglass.png"))
        write_png(flashwise_icon(size), os.path.join(apps, "flashwise.png"))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--hicolor":
        write_hicolor(sys.argv[2])
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_gif(logo(), BUTTON_FACE, os.path.join(out, "logo_180.gif"))
    write_ico([tray_icon("weak")], os.path.join(out, "tray_weak_164.ico"))
    write_ico([tray_icon("ok")], os.path.join(out, "tray_ok_165.ico"))
    write_ico([tray_icon("notok")], os.path.join(out, "tray_notok_166.ico"))
    write_ico([monitor_icon(32), monitor_icon(16)], os.path.join(out, "skyglass_128.ico"))
    write_ico([flashwise_icon(32), flashwise_icon(16)], os.path.join(out, "flashwise_128.ico"))
    write_ico([setup_icon(32), setup_icon(16)], os.path.join(out, "setup_103.ico"))


if __name__ == "__main__":
    main()
