#!/usr/bin/env python3
"""Draws the application icon: the word "Kavro" in heavy, dark grey, slanted
letters on transparency, written as one .ico with eight images (16 and
256 colours as bitmaps, 32-bit with alpha as PNG). Standard library only, so that the picture
is the same wherever it is drawn.

    python3 make_icon.py kavro.ico
"""
import struct
import sys
import zlib

# Letters on a grid whose unit is about a stroke's half width; y grows upwards
# from the baseline. A letter is a list of (polygon, keep): a point is ink when
# it lies inside some kept polygon and inside no cut one.
def octagon(x0, y0, x1, y1, c):
    return [(x0 + c, y0), (x1 - c, y0), (x1, y0 + c), (x1, y1 - c),
            (x1 - c, y1), (x0 + c, y1), (x0, y1 - c), (x0, y0 + c)]

def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]

GLYPHS = [
    (7.8, [(rect(0, 0, 2.8, 10), True),
           ([(2.0, 3.4), (5.0, 10), (8.0, 10), (4.4, 3.4)], True),
           ([(2.4, 5.6), (5.0, 5.6), (7.8, 0), (4.8, 0)], True)]),
    (6.4, [(octagon(0, 0, 6.4, 7, 1.8), True),
           (octagon(2.5, 2.3, 3.7, 4.7, 0.4), False),
           (rect(3.7, 0, 6.4, 4.9), True)]),
    (7.4, [([(0, 7), (2.8, 7), (3.7, 2.9), (4.6, 7), (7.4, 7), (5.0, 0), (2.4, 0)], True)]),
    (5.6, [(rect(0, 0, 2.8, 7), True),
           ([(2.8, 4.3), (4.0, 7), (5.6, 7), (5.6, 4.6), (4.1, 4.6), (2.8, 3.0)], True)]),
    (6.4, [(octagon(0, 0, 6.4, 7, 1.8), True),
           (octagon(2.6, 2.3, 3.8, 4.7, 0.4), False)]),
]
GAP = 0.7
SLANT = 0.28  # horizontal shift per unit of height
INK = (0x50, 0x50, 0x50)

def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit

def word_shapes():
    shapes, x = [], 0.0
    for width, parts in GLYPHS:
        shapes.append([([(px + x, py) for px, py in poly], keep) for poly, keep in parts])
        x += width + GAP
    return shapes, x - GAP

def ink(shapes, x, y):
    for parts in shapes:
        if any(inside(p, x, y) for p, keep in parts if keep) and \
           not any(inside(p, x, y) for p, keep in parts if not keep):
            return True
    return False

def render(size):
    """Alpha coverage per pixel, rows top to bottom, 4x4 samples a pixel."""
    shapes, width = word_shapes()
    total = width + 10 * SLANT
    scale = size * 0.94 / total
    left = (size - total * scale) / 2
    base = size / 2 + 10 * scale / 2
    n = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    y = (base - (py + (sy + 0.5) / n)) / scale
                    x = (px + (sx + 0.5) / n - left) / scale - y * SLANT
                    if -0.5 < y < 10.5 and ink(shapes, x, y):
                        hits += 1
            row.append(hits * 255 // (n * n))
        rows.append(row)
    return rows

VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]

def and_mask(alpha, size):
    stride = (size + 31) // 32 * 4
    out = bytearray()
    for row in reversed(alpha):
        bits = bytearray(stride)
        for x, a in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)

def bmp_header(size, bits, colours):
    return struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bits, 0, 0, 0, 0, colours, 0)

def palette_image(alpha, size, palette, bits):
    """Opaque ink where coverage is at least half, in the palette's nearest colour."""
    def nearest(c):
        return min(range(len(palette)), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], c)))
    ink_index = nearest(INK)
    per_byte = 8 // bits
    stride = ((size * bits + 31) // 32) * 4
    pixels = bytearray()
    for row in reversed(alpha):
        line = bytearray(stride)
        for x, a in enumerate(row):
            if a >= 128:
                line[x // per_byte] |= ink_index << (8 - bits * (x % per_byte + 1))
        pixels += line
    table = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in palette)
    return bmp_header(size, bits, len(palette)) + table + bytes(pixels) + and_mask(alpha, size)

def rgba_rows(alpha):
    return [[(INK[0], INK[1], INK[2], a) for a in row] for row in alpha]

def png_image(alpha, size):
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in rgba_rows(alpha))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def main(path):
    # The 256-colour images use two colours, and their table lists just those
    # two (the bitmap header says how many): 2 KB less than a full table.
    ink_only = [(0, 0, 0), INK]
    alpha = {s: render(s) for s in (128, 64, 48, 32)}
    # (size, colours in the directory, bits, data). The 32-bit images go in as
    # PNG, which Windows reads at every size since Vista: a sixth of the bytes
    # of the same picture as a bitmap, and the exe stays small.
    images = [
        (48, 16, 4, palette_image(alpha[48], 48, VGA16, 4)),
        (32, 16, 4, palette_image(alpha[32], 32, VGA16, 4)),
        (48, 0, 8, palette_image(alpha[48], 48, ink_only, 8)),
        (32, 0, 8, palette_image(alpha[32], 32, ink_only, 8)),
        (128, 0, 32, png_image(alpha[128], 128)),
        (64, 0, 32, png_image(alpha[64], 64)),
        (48, 0, 32, png_image(alpha[48], 48)),
        (32, 0, 32, png_image(alpha[32], 32)),
    ]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, colours, bits, data in images:
        out += struct.pack('<BBBBHHII', size, size, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b''.join(data for *_, data in images)
    with open(path, 'wb') as f:
        f.write(out)

if __name__ == '__main__':
    main(sys.argv[1])
