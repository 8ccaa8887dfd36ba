#!/usr/bin/env python3
"""Makes the benchmark's package archives from the sample package archive.

    make_payloads.py SAMPLE.zip OUT_DIR

OUT_DIR/large.zip: the sample package plus 190 MiB of text that deflates to
about half (19 files of 10 MiB) and 40 MiB of random data (10 files of 4 MiB).
OUT_DIR/many.zip: the sample package plus 3,000 tiny files in 30 folders.
The same seeds always give the same archives, so an existing one is kept.
"""
import os
import random
import sys
import zipfile

MIB = 1024 * 1024


def copy_sample(sample, out):
    with zipfile.ZipFile(sample) as source:
        for info in source.infolist():
            out.writestr(info, source.read(info))


def hex_text(rnd, size):
    # Hexadecimal digits in lines: about four bits of information per byte.
    line = 63
    digits = rnd.randbytes((size // (line + 1)) * line // 2 + 1).hex()
    lines = [digits[i:i + line] for i in range(0, len(digits), line)]
    return ("\n".join(lines) + "\n").encode()[:size]


def make(path, sample, fill):
    if os.path.exists(path):
        return
    part = path + ".part"
    with zipfile.ZipFile(part, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as out:
        copy_sample(sample, out)
        fill(out)
    os.replace(part, path)


def large(out):
    rnd = random.Random(190)
    for i in range(19):
        out.writestr(f"data/text/text{i:02}.txt", hex_text(rnd, 10 * MIB))
    for i in range(10):
        out.writestr(f"data/media/noise{i:02}.bin", rnd.randbytes(4 * MIB))


def many(out):
    rnd = random.Random(3000)
    for i in range(3000):
        out.writestr(f"small/d{i // 100:02}/f{i:04}.txt", hex_text(rnd, rnd.randint(100, 900)))


def main():
    sample, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    make(os.path.join(folder, "large.zip"), sample, large)
    make(os.path.join(folder, "many.zip"), sample, many)


if __name__ == "__main__":
    main()
