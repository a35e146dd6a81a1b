#!/usr/bin/python3
"""Builds the font folders the printer font tests scan, from the installed DejaVu files, with
fontTools; then prints one line per face of every font file written or named on the command line:
"path<TAB>index<TAB>style", the style word as the OS/2 (or head) table reads in fontTools.

usage: make_font_fixtures.py OUT_DIR [FONT_FILE...]
"""
import os
import shutil
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

DEJAVU = "/usr/share/fonts/truetype/dejavu/"


def dejavu(name):
    return TTFont(DEJAVU + name, lazy=True)


def rename(font, family):
    """Every family name record (legacy, typographic, WWS) becomes `family`."""
    for record in font["name"].names:
        if record.nameID in (1, 16, 21):
            record.string = family
    return font


def style_word(font):
    """The style word from the tables as fontTools reads them: italic from fsSelection (italic or
    oblique bit) or, without OS/2, from the head table's macStyle; weight and width classes from
    OS/2, normal ones left out; weight 7 for a bold macStyle when there is no OS/2 table."""
    if "OS/2" in font:
        os2 = font["OS/2"]
        style = 1 if os2.fsSelection & 0x201 else 0
        w = os2.usWeightClass // 100
        if 1 <= w <= 9 and w != 4:
            style |= w << 8
        s = os2.usWidthClass
        if 1 <= s <= 9 and s != 5:
            style |= s << 4
        return style
    mac = font["head"].macStyle
    style = 1 if mac & 2 else 0
    if mac & 1:
        style += 0x700
    return style


def build(out):
    scan = os.path.join(out, "scan")
    os.makedirs(os.path.join(scan, "renamed"))
    os.makedirs(os.path.join(scan, "sub", "deeper"))
    os.makedirs(os.path.join(scan, "folder.fon"))
    os.makedirs(os.path.join(out, "empty"))

    collection = TTCollection()
    collection.fonts = [dejavu("DejaVuSans.ttf"), dejavu("DejaVuSans-Bold.ttf"), dejavu("DejaVuSerif.ttf")]
    collection.save(os.path.join(scan, "collection.ttc"))

    rename(dejavu("DejaVuSerif.ttf"), "Times New Roman").save(os.path.join(scan, "renamed", "times.ttf"))

    no_os2 = rename(dejavu("DejaVuSans-Bold.ttf"), "Plain Bold")
    del no_os2["OS/2"]
    no_os2.save(os.path.join(scan, "renamed", "NOOS2.TTF"))

    shutil.copy(DEJAVU + "DejaVuSansMono.ttf", os.path.join(scan, "sub", "deeper", "mono.ttf"))
    # Windows bitmap font names are skipped even when the file is a usable font, folders too
    shutil.copy(DEJAVU + "DejaVuSansMono.ttf", os.path.join(scan, "legacy.fon"))
    shutil.copy(DEJAVU + "DejaVuSansMono.ttf", os.path.join(scan, "LEGACY2.FON"))
    shutil.copy(DEJAVU + "DejaVuSansMono.ttf", os.path.join(scan, "folder.fon", "inside.ttf"))
    # not a font although its name says so; not a font file name at all
    with open(os.path.join(scan, "metrics.afm"), "w") as f:
        f.write("StartFontMetrics 2.0\nEndFontMetrics\n")
    shutil.copy(DEJAVU + "DejaVuSans.ttf", os.path.join(scan, "readme.txt"))
    # links back up the tree, and a link to a folder scanned anyway
    os.symlink(".", os.path.join(scan, "self"))
    os.symlink("../..", os.path.join(scan, "sub", "deeper", "up"))
    os.symlink("sub", os.path.join(scan, "again"))
    os.symlink("missing.ttf", os.path.join(scan, "dangling.ttf"))
    os.mkfifo(os.path.join(scan, "pipe.ttf"))

    # families that are not DejaVu, for the aliases
    others = os.path.join(out, "others")
    os.makedirs(others)
    rename(dejavu("DejaVuSans.ttf"), "Qor Sans").save(os.path.join(others, "sans.ttf"))
    rename(dejavu("DejaVuSerif.ttf"), "Qor Serif").save(os.path.join(others, "serif.ttf"))
    rename(dejavu("DejaVuSansMono.ttf"), "Qor Mono").save(os.path.join(others, "mono.ttf"))
    return scan


def faces(path):
    if path.lower().endswith(".ttc"):
        return list(enumerate(TTCollection(path, lazy=True).fonts))
    return [(0, TTFont(path, lazy=True))]


def main():
    build(sys.argv[1])
    for root in [sys.argv[1]] + sys.argv[2:]:
        paths = [root] if os.path.isfile(root) else [
            os.path.join(d, n) for d, _, names in os.walk(root) if not d.lower().endswith(".fon") for n in names]
        for path in paths:
            if path.lower().endswith((".ttf", ".ttc")) and os.path.isfile(path):
                for index, font in faces(path):
                    print(f"{path}\t{index}\t{style_word(font)}")


main()
