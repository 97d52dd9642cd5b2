#!/usr/bin/env python3
"""Draws the two tray icons of Kalvex!: a small clock face, in colour while
events are processed (KVX_ICON_ENABLED) and greyed with a red bar across it
while they are disabled (KVX_ICON_DISABLED).

Each icon is 16 by 16 pixels in at most 16 colours of the standard VGA
palette, written as XPM so that the images stay readable text in the
repository and Qt loads them without any plug-in.

It also draws the program's icon for menus and software centres, the same
clock face without the pixel grid: an SVG for the scalable size and smoothed
PNG files at the sizes of the hicolor icon theme, in hicolor/.

    python3 resources/icons/draw_icons.py     # rewrites every icon
"""
import math
import os
import struct
import zlib

SIZE = 16
CENTRE = 7.0    # the centre is a pixel, so that the hands run along the grid
RADIUS = 7.4


def face_pixel(x, y, look):
    """The colour key of pixel (x, y) of the clock face, or None for
    transparent. The hands show three o'clock."""
    dx, dy = x - CENTRE, y - CENTRE
    r = math.hypot(dx, dy)
    if r > RADIUS:
        return None
    if r > RADIUS - 1.2:
        return look["rim"]
    if dx == 0 and -5 <= dy <= 0:      # minute hand, up to twelve
        return look["hand"]
    if dy == 0 and 0 <= dx <= 4:       # hour hand, across to three
        return look["hand"]
    if (abs(dx), abs(dy)) in ((5, 0), (0, 5)) and not (dx == 0 and dy < 0):
        return look["mark"]
    return look["face"]


def on_bar(x, y):
    """The red bar of the disabled icon, from top left to bottom right."""
    return abs(x - y) <= 1 and 1 <= x <= 13 and 1 <= y <= 13


PALETTE = {
    "k": "#000000", "n": "#000080", "g": "#808080", "s": "#C0C0C0",
    "w": "#FFFFFF", "r": "#FF0000", "m": "#800000",
}

LOOKS = {
    "KVX_ICON_ENABLED": {"rim": "n", "face": "w", "hand": "k", "mark": "n"},
    "KVX_ICON_DISABLED": {"rim": "g", "face": "s", "hand": "g", "mark": "g"},
}


def draw(name, look):
    rows = []
    for y in range(SIZE):
        row = ""
        for x in range(SIZE):
            key = face_pixel(x, y, look)
            if name == "KVX_ICON_DISABLED" and on_bar(x, y):
                key = "r" if abs(x - y) == 0 else "m"
            row += key if key else " "
        rows.append(row)
    used = sorted({c for row in rows for c in row if c != " "})
    assert len(used) + 1 <= 16, "an icon has 16 colours at most"
    lines = ['/* XPM */', 'static const char *%s[] = {' % name.lower(),
             '"%d %d %d 1",' % (SIZE, SIZE, len(used) + 1),
             '"  c None",']
    lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
    lines += ['"%s",' % row for row in rows[:-1]]
    lines.append('"%s"};' % rows[-1])
    return "\n".join(lines) + "\n"


# The program's icon, in units of its width: the tray icon's face scaled up,
# with the same colours and the hands at three o'clock.
APP_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
APP_RADIUS = 0.47
APP_RIM = 0.07
APP_HAND = 0.07          # width of both hands
APP_MINUTE = 0.31        # length of the minute hand, up to twelve
APP_HOUR = 0.24          # length of the hour hand, across to three
APP_MARK_AT = 0.33       # distance of the marks at three, six and nine
APP_MARK = 0.07          # side of a mark
APP_COLOURS = {"rim": (0, 0, 128), "face": (255, 255, 255), "hand": (0, 0, 0), "mark": (0, 0, 128)}


def app_shapes():
    """The icon as rectangles and circles over a unit square, painted in
    order: (kind, colour, geometry)."""
    c, h = 0.5, APP_HAND / 2
    marks = [(c + APP_MARK_AT, c), (c - APP_MARK_AT, c), (c, c + APP_MARK_AT)]
    shapes = [("circle", "rim", (c, c, APP_RADIUS)),
              ("circle", "face", (c, c, APP_RADIUS - APP_RIM))]
    shapes += [("rect", "mark", (x - APP_MARK / 2, y - APP_MARK / 2, APP_MARK, APP_MARK)) for x, y in marks]
    shapes += [("rect", "hand", (c - h, c - APP_MINUTE, APP_HAND, APP_MINUTE + h)),
               ("rect", "hand", (c - h, c - h, APP_HOUR + h, APP_HAND))]
    return shapes


def inside(kind, geometry, x, y):
    if kind == "circle":
        cx, cy, r = geometry
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    left, top, width, height = geometry
    return left <= x <= left + width and top <= y <= top + height


def app_png(size, samples=4):
    """The icon at size by size pixels, each pixel the average of a grid of
    samples, as PNG bytes (8-bit RGBA)."""
    shapes = app_shapes()
    rows = bytearray()
    for py in range(size):
        rows.append(0)  # no PNG filter on this row
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    colour = None
                    for kind, key, geometry in shapes:
                        if inside(kind, geometry, x, y):
                            colour = APP_COLOURS[key]
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            n = samples * samples
            rows += bytes((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def app_svg():
    units = 256
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (units, units, units, units)]
    for kind, key, geometry in app_shapes():
        fill = "#%02X%02X%02X" % APP_COLOURS[key]
        g = [round(v * units, 2) for v in geometry]
        if kind == "circle":
            parts.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (g[0], g[1], g[2], fill))
        else:
            parts.append('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>' % (g[0], g[1], g[2], g[3], fill))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, look in LOOKS.items():
        write(os.path.join(here, name + ".xpm"), draw(name, look))
    theme = os.path.join(here, "hicolor")
    for size in APP_SIZES:
        write(os.path.join(theme, "%dx%d" % (size, size), "apps", "kalvex.png"), app_png(size))
    write(os.path.join(theme, "scalable", "apps", "kalvex.svg"), app_svg())


if __name__ == "__main__":
    main()
