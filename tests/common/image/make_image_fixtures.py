#!/usr/bin/python3
"""Writes image fixtures into a folder, with the pixels Pillow reads from each.

Usage: make_image_fixtures.py OUTDIR

For every fixture it writes NAME.bmp / .png / .jpg, NAME.rgba (the RGBA bytes
Pillow decodes, row 0 at the top) and one line in OUTDIR/manifest.txt:

    KIND NAME FILE WIDTH HEIGHT TOLERANCE

KIND is bmp, png or jpeg; TOLERANCE the largest per-channel difference allowed.
Files Pillow writes itself are taken as they are; BMP and PNG forms Pillow
cannot write are assembled here byte by byte and then read back with Pillow.
Header forms Pillow does not read (BMP headers of 16, 52 and 56 bytes) carry
the pixels Pillow reads from the same image in the 40-byte form.
"""

import io
import os
import struct
import sys
import zlib

from PIL import Image

OUT = sys.argv[1]
manifest = []


def save(kind, name, ext, data, expected, width, height, tolerance=0):
    with open(os.path.join(OUT, name + ext), "wb") as f:
        f.write(data)
    with open(os.path.join(OUT, name + ".rgba"), "wb") as f:
        f.write(expected)
    manifest.append(f"{kind} {name} {name + ext} {width} {height} {tolerance}")


def pillow_rgba(data):
    im = Image.open(io.BytesIO(data))
    im.load()
    return im.size, im.convert("RGBA").tobytes()


def add(kind, name, ext, data, tolerance=0):
    (w, h), rgba = pillow_rgba(data)
    save(kind, name, ext, data, rgba, w, h, tolerance)
    return rgba


# ---------------------------------------------------------------- BMP

W, H = 13, 7  # odd sizes: rows need padding and bits do not fill bytes


def index_at(x, y, colours):
    return (x * 3 + y * 5 + x * y) % colours


def palette_entries(n):
    return [((37 * i) % 256, (91 * i + 17) % 256, (53 * i + 200) % 256) for i in range(n)]


def pack_indices(indices, bits):
    out = bytearray()
    acc = 0
    used = 0
    for v in indices:
        acc = (acc << bits) | v
        used += bits
        if used == 8:
            out.append(acc)
            acc = used = 0
    if used:
        out.append(acc << (8 - used))
    return bytes(out)


def pad4(row):
    return row + b"\0" * (-len(row) % 4)


def bmp(header_size, bits, rows_bottom_up, width, height, palette=None, compression=0,
        masks=None, masks_after_header=None, colours_used=0, core_palette=False):
    """A BMP file: rows_bottom_up are the pixel rows as stored."""
    pal = b""
    if palette is not None:
        for r, g, b in palette:
            pal += bytes([b, g, r]) if core_palette else bytes([b, g, r, 0])
    extra = b"".join(struct.pack("<I", m) for m in (masks_after_header or []))
    pixels = b"".join(rows_bottom_up)
    if header_size == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHH", header_size, width, height, 1, bits)
        if header_size >= 40:
            info += struct.pack("<IIiiII", compression, len(pixels), 2835, 2835, colours_used, 0)
        if header_size >= 52:
            m = list(masks or [0, 0, 0, 0]) + [0]
            info += struct.pack("<III", m[0], m[1], m[2])
        if header_size >= 56:
            info += struct.pack("<I", (list(masks or [0, 0, 0, 0]) + [0])[3])
        info += b"\0" * (header_size - len(info))
    offset = 14 + len(info) + len(extra) + len(pal)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + extra + pal + pixels


def palette_rows(bits, colours, width=W, height=H):
    rows = []
    for y in range(height):
        idx = [index_at(x, y, colours) for x in range(width)]
        rows.append(pad4(pack_indices(idx, bits) if bits < 8 else bytes(idx)))
    return rows


def rgb_at(x, y):
    return ((x * 19 + y * 7) % 256, (x * 5 + y * 41 + 3) % 256, (x * y * 11 + 90) % 256)


def direct_rows(bits, encode, width=W, height=H):
    rows = []
    for y in range(height):
        row = b"".join(encode(*rgb_at(x, y), x, y) for x in range(width))
        rows.append(pad4(row))
    return rows


for bits in (1, 4, 8):
    n = 1 << bits
    pal = palette_entries(n)
    rows = palette_rows(bits, n)
    add("bmp", f"bmp_core_{bits}", ".bmp", bmp(12, bits, rows, W, H, pal, core_palette=True))
    for size in (40, 108, 124):
        add("bmp", f"bmp_v{size}_{bits}", ".bmp", bmp(size, bits, rows, W, H, pal))
# fewer palette entries than the depth allows
add("bmp", "bmp_v40_8_colours20", ".bmp",
    bmp(40, 8, palette_rows(8, 20), W, H, palette_entries(20), colours_used=20))

bgr = lambda r, g, b, x, y: bytes([b, g, r])
add("bmp", "bmp_core_24", ".bmp", bmp(12, 24, direct_rows(24, bgr), W, H))
for size in (40, 108, 124):
    add("bmp", f"bmp_v{size}_24", ".bmp", bmp(size, 24, direct_rows(24, bgr), W, H))
# top-down: a negative height, rows stored top first
top_down = bmp(40, 24, direct_rows(24, bgr), W, -H)
add("bmp", "bmp_v40_24_topdown", ".bmp", top_down)

bgrx = lambda r, g, b, x, y: bytes([b, g, r, (x * 31) % 256])
add("bmp", "bmp_v40_32", ".bmp", bmp(40, 32, direct_rows(32, bgrx), W, H))
add("bmp", "bmp_v40_32_fields", ".bmp",
    bmp(40, 32, direct_rows(32, bgrx), W, H, compression=3, masks_after_header=[0xFF0000, 0xFF00, 0xFF]))
bgra = lambda r, g, b, x, y: bytes([b, g, r, (x * 20 + y * 3) % 256])
for size in (108, 124):
    add("bmp", f"bmp_v{size}_32_alpha", ".bmp",
        bmp(size, 32, direct_rows(32, bgra), W, H, compression=3, masks=[0xFF0000, 0xFF00, 0xFF, 0xFF000000]))


def p555(r, g, b, x, y):
    return struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))


def p565(r, g, b, x, y):
    return struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))


# Pillow widens 5- and 6-bit fields by scaling, the decoder by repeating the top
# bits: the two differ by at most one step.
add("bmp", "bmp_v40_16", ".bmp", bmp(40, 16, direct_rows(16, p555), W, H), 1)
add("bmp", "bmp_v40_16_565", ".bmp",
    bmp(40, 16, direct_rows(16, p565), W, H, compression=3, masks_after_header=[0xF800, 0x07E0, 0x1F]), 1)
add("bmp", "bmp_v108_16_565", ".bmp",
    bmp(108, 16, direct_rows(16, p565), W, H, compression=3, masks=[0xF800, 0x07E0, 0x1F, 0]), 1)

# Header forms Pillow does not read: the same pixels as the 40-byte form.
for size in (16, 52, 56):
    for bits in (1, 4, 8):
        n = 1 << bits
        twin = bmp(40, bits, palette_rows(bits, n), W, H, palette_entries(n))
        (w, h), rgba = pillow_rgba(twin)
        save("bmp", f"bmp_v{size}_{bits}", ".bmp",
             bmp(size, bits, palette_rows(bits, n), W, H, palette_entries(n)), rgba, w, h)
    (w, h), rgba = pillow_rgba(bmp(40, 24, direct_rows(24, bgr), W, H))
    save("bmp", f"bmp_v{size}_24", ".bmp", bmp(size, 24, direct_rows(24, bgr), W, H), rgba, w, h)
(w, h), rgba = pillow_rgba(bmp(108, 32, direct_rows(32, bgra), W, H, compression=3,
                               masks=[0xFF0000, 0xFF00, 0xFF, 0xFF000000]))
save("bmp", "bmp_v56_32_alpha", ".bmp",
     bmp(56, 32, direct_rows(32, bgra), W, H, compression=3, masks=[0xFF0000, 0xFF00, 0xFF, 0xFF000000]),
     rgba, w, h)


def rle_rows(rle4, width=W, height=H, colours=16):
    """An RLE stream that writes every pixel: encoded runs and absolute runs of even
    length (Pillow reads absolute runs of odd length in RLE4 differently)."""
    out = bytearray()
    for y in range(height):  # bottom-up: the file's first row is the image's last
        idx = [index_at(x, y, colours) for x in range(width)]
        x = 0
        while x < width:
            left = width - x
            if (x + y) % 3 == 0 and left >= 4:
                n = 4 if rle4 else min(left, 6) & ~1
                run = idx[x:x + n]
                out += bytes([0, n])
                data = pack_indices(run, 4) if rle4 else bytes(run)
                out += data + b"\0" * (len(data) % 2)
            else:
                n = min(left, 3)
                if rle4:
                    out += bytes([n, idx[x] << 4 | (idx[x + 1] if n > 1 else 0)])
                    run = [idx[x] if i % 2 == 0 else (idx[x + 1] if n > 1 else 0) for i in range(n)]
                    idx[x:x + n] = run
                else:
                    out += bytes([n, idx[x]])
                    idx[x:x + n] = [idx[x]] * n
            x += n
        out += b"\0\0"
    out += b"\0\1"
    return [bytes(out)]


add("bmp", "bmp_v40_rle8", ".bmp",
    bmp(40, 8, rle_rows(False, colours=256), W, H, palette_entries(256), compression=1))
add("bmp", "bmp_v40_rle4", ".bmp", bmp(40, 4, rle_rows(True), W, H, palette_entries(16), compression=2))
add("bmp", "bmp_v108_rle8", ".bmp",
    bmp(108, 8, rle_rows(False, colours=256), W, H, palette_entries(256), compression=1))

# Pillow's own BMP writer.
def pillow_file(im, fmt, **kw):
    b = io.BytesIO()
    im.save(b, fmt, **kw)
    return b.getvalue()


sample = Image.new("RGB", (W, H))
sample.putdata([rgb_at(x, y) for y in range(H) for x in range(W)])
for mode in ("1", "L", "P", "RGB"):
    im = sample.convert(mode) if mode != "P" else sample.quantize(37)
    add("bmp", f"bmp_pillow_{mode}", ".bmp", pillow_file(im, "BMP"))

# ---------------------------------------------------------------- PNG

PW, PH = 11, 9


def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    return pack_indices(samples, depth)


def png(width, height, colour_type, depth, pixel, palette=None, trns=None, interlace=False):
    """pixel(x, y) gives the list of samples of one pixel."""
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        for y in range(y0, height, dy):
            if not xs:
                continue
            samples = [s for x in xs for s in pixel(x, y)]
            raw += b"\0" + pack_row(samples, depth)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlace else 0))
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(p) for p in palette))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    out += chunk(b"tEXt", b"Comment\0made for the reader tests")
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def sample_value(x, y, c, depth):
    top = (1 << depth) - 1
    return (x * 7 + y * 13 + c * 29 + x * y) % (top + 1) if depth <= 8 else (x * 4099 + y * 257 * 13 + c * 9001) % 65536


def png_oracle(data, gray16=False):
    """Pillow's pixels; for 16-bit grey Pillow keeps the 16-bit value (mode I;16) and
    its conversion clips instead of scaling, so the high byte is taken here."""
    im = Image.open(io.BytesIO(data))
    im.load()
    if gray16:
        vals = list(im.getdata())
        return im.size, b"".join(bytes([v >> 8, v >> 8, v >> 8, 255]) for v in vals)
    return im.size, im.convert("RGBA").tobytes()


def add_png(name, data, gray16=False, low_grey_trns=None):
    (w, h), rgba = png_oracle(data, gray16)
    if low_grey_trns is not None:
        # Pillow widens 1-, 2- and 4-bit grey to 8 bits but keeps the transparent
        # grey of the tRNS chunk unwidened, so it marks no pixel: the chunk's value
        # is widened here the same way and the matching pixels made transparent.
        value, depth = low_grey_trns
        grey = value * 255 // ((1 << depth) - 1)
        px = bytearray(rgba)
        for i in range(0, len(px), 4):
            if px[i] == grey:
                px[i + 3] = 0
        rgba = bytes(px)
    save("png", name, ".png", data, rgba, w, h)


for interlace in (False, True):
    tag = "_adam7" if interlace else ""
    for colour_type, depths in ((0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))):
        for depth in depths:
            n = CHANNELS[colour_type]
            palette = None
            if colour_type == 3:
                entries = 1 << depth
                palette = [((i * 67) % 256, (i * 151 + 5) % 256, (255 - i * 3) % 256) for i in range(entries)]
            pixel = lambda x, y, n=n, depth=depth: [sample_value(x, y, c, depth) for c in range(n)]
            base = f"png_c{colour_type}_d{depth}{tag}"
            add_png(base, png(PW, PH, colour_type, depth, pixel, palette, interlace=interlace),
                    gray16=(colour_type == 0 and depth == 16))
            # transparency chunks
            trns = None
            if colour_type == 0 and depth <= 8:
                trns = struct.pack(">H", sample_value(1, 1, 0, depth))
            elif colour_type == 2 and depth == 8:
                trns = struct.pack(">HHH", *pixel(2, 3))
            elif colour_type == 3:
                trns = bytes((i * 50) % 256 for i in range(min(1 << depth, 6)))
            if trns is not None:
                low = (sample_value(1, 1, 0, depth), depth) if colour_type == 0 and depth < 8 else None
                add_png(base + "_trns", png(PW, PH, colour_type, depth, pixel, palette, trns, interlace),
                        low_grey_trns=low)

# Pillow's own PNG writer.
add("png", "png_pillow_rgba", ".png", pillow_file(sample.convert("RGBA"), "PNG"))
add("png", "png_pillow_p", ".png", pillow_file(sample.quantize(5), "PNG", bits=4))
add("png", "png_pillow_1", ".png", pillow_file(sample.convert("1"), "PNG"))
add("png", "png_pillow_la", ".png", pillow_file(sample.convert("LA"), "PNG"))

# ---------------------------------------------------------------- JPEG

JW, JH = 37, 29
photo = Image.new("RGB", (JW, JH))
photo.putdata([((x * 7) % 256, (y * 9) % 256, ((x + y) * 4) % 256) for y in range(JH) for x in range(JW)])
for mode in ("RGB", "L"):
    for progressive in (False, True):
        for sub in (0, 2):
            name = f"jpeg_{mode}_{'progressive' if progressive else 'baseline'}_sub{sub}"
            kw = {"quality": 90, "progressive": progressive}
            if mode == "RGB":
                kw["subsampling"] = sub
            elif sub:
                continue
            add("jpeg", name, ".jpg", pillow_file(photo.convert(mode), "JPEG", **kw), 3)

with open(os.path.join(OUT, "manifest.txt"), "w") as f:
    f.write("\n".join(manifest) + "\n")

# Files every reader must refuse: a CMYK JPEG does not convert to RGB.
with open(os.path.join(OUT, "refuse.txt"), "w") as f:
    cmyk = pillow_file(photo.convert("CMYK"), "JPEG", quality=90)
    with open(os.path.join(OUT, "jpeg_cmyk.jpg"), "wb") as g:
        g.write(cmyk)
    f.write("jpeg jpeg_cmyk.jpg\n")
