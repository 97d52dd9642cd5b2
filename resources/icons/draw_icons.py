#!/usr/bin/env python3
"""Draws the two tray icons of Kalvex!: a small clock face, in colour while
events are processed (KVX_ICON_ENABLED) and greyed with a red bar across it
while they are disabled (KVX_ICON_DISABLED).

Each icon is 16 by 16 pixels in at most 16 colours of the standard VGA
palette, written as XPM so that the images stay readable text in the
repository and Qt loads them without any plug-in.

    python3 resources/icons/draw_icons.py     # rewrites both .xpm files
"""
import math
import os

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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, look in LOOKS.items():
        with open(os.path.join(here, name + ".xpm"), "w") as f:
            f.write(draw(name, look))


if __name__ == "__main__":
    main()
