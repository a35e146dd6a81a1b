#!/usr/bin/python3
"""Draws the sample terminal's shape picture from the rectangles of its device file.

    viewer/data/draw_shape.py [DEVICE.def [OUT.png]]

Defaults: k480_shape.def and k480_shape.png beside this script. The picture is 300 x 600 RGBA: a
dark body with rounded corners (transparent around them), the display area (black, framed) and one
labelled key per key section.
"""
import configparser
import os
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 300, 600
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# section -> (label, key colour)
KEYS = {
    "terminal_key_cancel": ("X", (200, 40, 40)),
    "terminal_key_back": ("<", (220, 190, 40)),
    "terminal_key_return": ("O", (40, 160, 60)),
}
for digit in range(10):
    KEYS["terminal_key_%d" % digit] = (str(digit), (230, 230, 230))
for number in range(1, 13):
    KEYS["terminal_key_F%02d" % number] = ("F%d" % number, (150, 150, 160))


def rect(section):
    return [int(section.get(k, "0")) for k in ("x_pos", "y_pos", "width", "height")]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    device = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "k480_shape.def")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "k480_shape.png")
    parser = configparser.ConfigParser(comment_prefixes=(";", "#"))
    parser.optionxform = str
    parser.read(device)

    picture = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    draw.rounded_rectangle((4, 4, WIDTH - 5, HEIGHT - 5), radius=28, fill=(52, 56, 64), outline=(20, 20, 24),
                           width=3)
    x, y, w, h = rect(parser["terminal_display"])
    draw.rounded_rectangle((x - 8, y - 8, x + w + 7, y + h + 7), radius=6, fill=(16, 16, 18))
    draw.rectangle((x, y, x + w - 1, y + h - 1), fill=(0, 0, 0))
    font = ImageFont.truetype(FONT, 15)
    for name, (label, colour) in KEYS.items():
        if name not in parser:
            continue
        x, y, w, h = rect(parser[name])
        draw.rounded_rectangle((x, y, x + w - 1, y + h - 1), radius=7, fill=colour, outline=(24, 24, 28), width=2)
        ink = (255, 255, 255) if name in ("terminal_key_cancel", "terminal_key_return") else (20, 20, 24)
        draw.text((x + w / 2, y + h / 2), label, fill=ink, font=font, anchor="mm")
    picture.save(out, "PNG", optimize=False)


if __name__ == "__main__":
    main()
