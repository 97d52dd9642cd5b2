#!/usr/bin/env python3
"""Draws the two tray icons of Kalvex!: a small clock face, in colour while
events are processed (KVX_ICON_ENABLED) and greyed with a red bar across it
while they are disabled (KVX_ICON_DISABLED).

Each icon is 16 by 16 pixels in at most 16 colours of the standard VGA
palette, written as XPM so that the images stay readable text in the
repository and Qt loads them without any plug-in.

It also draws the program's icon for the icon theme, named org.kalvex.Kalvex,
and its disabled state, org.kalvex.Kalvex-disabled, which the tray takes by
name: at 16 by 16 pixels the tray icons themselves, at the larger sizes of
the hicolor theme the same faces drawn again at their size with smoothed
edges, and an SVG for the scalable size, all in hicolor/. The program keeps
the PNG files too, for a desktop whose icon theme lacks the names.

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


def draw_rows(name, look):
    rows = []
    for y in range(SIZE):
        row = ""
        for x in range(SIZE):
            key = face_pixel(x, y, look)
            if name == "KVX_ICON_DISABLED" and on_bar(x, y):
                key = "r" if abs(x - y) == 0 else "m"
            row += key if key else " "
        rows.append(row)
    return rows


def draw(name, look):
    rows = draw_rows(name, look)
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
APP_BAR = 0.38           # half the bar's length along each axis
APP_BAR_WIDTH = 0.14     # the dark red bar, across its length
APP_BAR_LINE = 0.04      # the bright red line down its middle
THEME_NAME = "org.kalvex.Kalvex"

# The theme names and the tray icon each is drawn after.
APP_LOOKS = {THEME_NAME: "KVX_ICON_ENABLED", THEME_NAME + "-disabled": "KVX_ICON_DISABLED"}


def rgb(key):
    value = PALETTE[key]
    return tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))


def app_shapes(look_name):
    """The icon as rectangles, circles and bands over a unit square, painted
    in order: (kind, colour, geometry). The disabled face is crossed by the
    red bar as the tray icon is."""
    c, h = 0.5, APP_HAND / 2
    marks = [(c + APP_MARK_AT, c), (c - APP_MARK_AT, c), (c, c + APP_MARK_AT)]
    shapes = [("circle", "rim", (c, c, APP_RADIUS)),
              ("circle", "face", (c, c, APP_RADIUS - APP_RIM))]
    shapes += [("rect", "mark", (x - APP_MARK / 2, y - APP_MARK / 2, APP_MARK, APP_MARK)) for x, y in marks]
    shapes += [("rect", "hand", (c - h, c - APP_MINUTE, APP_HAND, APP_MINUTE + h)),
               ("rect", "hand", (c - h, c - h, APP_HOUR + h, APP_HAND))]
    look = LOOKS[look_name]
    shapes = [(kind, rgb(look[key]), geometry) for kind, key, geometry in shapes]
    if look_name == "KVX_ICON_DISABLED":
        length = APP_BAR * math.sqrt(2)
        shapes += [("band", rgb("m"), (c, c, length, APP_BAR_WIDTH / 2)),
                   ("band", rgb("r"), (c, c, length - (APP_BAR_WIDTH - APP_BAR_LINE) / 2, APP_BAR_LINE / 2))]
    return shapes


def inside(kind, geometry, x, y):
    if kind == "circle":
        cx, cy, r = geometry
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "band":  # from top left to bottom right: half length, half width
        cx, cy, along, across = geometry
        u = ((x - cx) + (y - cy)) / math.sqrt(2)
        v = ((x - cx) - (y - cy)) / math.sqrt(2)
        return abs(u) <= along and abs(v) <= across
    left, top, width, height = geometry
    return left <= x <= left + width and top <= y <= top + height


def app_png(look_name, size, samples=4):
    """The icon at size by size pixels, each pixel the average of a grid of
    samples, as PNG bytes (8-bit RGBA)."""
    shapes = app_shapes(look_name)
    pixels = []
    for py in range(size):
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    colour = None
                    for kind, fill, geometry in shapes:
                        if inside(kind, geometry, x, y):
                            colour = fill
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            n = samples * samples
            pixels.append((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
    return png(size, pixels)


def tray_png(look_name):
    """The tray icon as it is, pixel for pixel, as PNG bytes."""
    rows = draw_rows(look_name, LOOKS[look_name])
    return png(SIZE, [rgb(key) + (255,) if key != " " else (0, 0, 0, 0) for row in rows for key in row])


def png(size, pixels):
    """PNG bytes (8-bit RGBA) of size by size pixels given row by row."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # no PNG filter on this row
        for pixel in pixels[y * size:(y + 1) * size]:
            rows += bytes(pixel)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def app_svg(look_name):
    units = 256
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (units, units, units, units)]
    for kind, colour, geometry in app_shapes(look_name):
        fill = "#%02X%02X%02X" % colour
        g = [round(v * units, 2) for v in geometry]
        if kind == "circle":
            parts.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (g[0], g[1], g[2], fill))
        elif kind == "band":
            parts.append('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s" transform="rotate(45 %g %g)"/>'
                         % (g[0] - g[2], g[1] - g[3], 2 * g[2], 2 * g[3], fill, g[0], g[1]))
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
    for theme_name, look_name in APP_LOOKS.items():
        for size in APP_SIZES:
            # At 16 pixels the face drawn on the pixel grid reads better than
            # a smoothed one.
            image = tray_png(look_name) if size == SIZE else app_png(look_name, size)
            write(os.path.join(theme, "%dx%d" % (size, size), "apps", theme_name + ".png"), image)
        write(os.path.join(theme, "scalable", "apps", theme_name + ".svg"), app_svg(look_name))


if __name__ == "__main__":
    main()
