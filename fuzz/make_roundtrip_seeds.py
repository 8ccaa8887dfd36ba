#!/usr/bin/env python3
# Writes the zip_roundtrip fuzz target's seeds in its input format (see the
# head of zip_roundtrip_fuzzer.cpp): runs that end on the reader's buffer
# boundaries, flushes and retuning mid-stream, every strategy, stored entries
# with data descriptors, extra fields, a comment and padding.
# Run from the repository's top folder; the seeds are committed.
import os
import struct

out = "fuzz/corpus/zip_roundtrip"
os.makedirs(out, exist_ok=True)

DEFLATE, DESCRIPTOR, SIGNATURE, SIZES, FOLDER, UTF8, EXTRA = 1, 2, 4, 8, 16, 32, 64
STRATEGY = {"default": 0, "filtered": 1, "huffman": 2, "rle": 3, "fixed": 4}
NONE, PARTIAL, SYNC, FULL, BLOCK = 0, 1, 2, 3, 4
RETUNE = 0x80


def literal(data, flush=NONE, retune=None):
    assert len(data) < 256
    piece = bytes([0, len(data)]) + data + bytes([flush | (RETUNE if retune is not None else 0)])
    return piece + (bytes([retune]) if retune is not None else b"")


def run(pattern, length, flush=NONE, retune=None):
    if length < 65536:
        piece = bytes([1, len(pattern) - 1]) + pattern + struct.pack("<H", length)
    else:
        blocks, offset = divmod(length, 32768)
        if offset >= 16384:
            blocks, offset = blocks + 1, offset - 32768
        piece = bytes([3, len(pattern) - 1]) + pattern + bytes([blocks]) + struct.pack("<h", offset)
    piece += bytes([flush | (RETUNE if retune is not None else 0)])
    return piece + (bytes([retune]) if retune is not None else b"")


def entry(options, pieces, level=6, strategy="default", window=15, mem=8):
    head = bytes([options, level, STRATEGY[strategy], window - 9, mem - 1, len(pieces)])
    return head + b"".join(pieces)


def seed(name, entries, comment=b"", padding=0):
    data = bytes([len(entries) - 1]) + b"".join(entries) + bytes([len(comment)]) + comment + bytes([padding])
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


K = 256 * 1024
text = b"line of the plug-in\r\n"
seed("zeros_filling_the_output_buffer", [entry(DEFLATE, [run(b"\0", K + 21)])])
seed("text_across_two_buffers", [entry(DEFLATE, [
    literal(b"[support]\r\nX4=1\r\n", SYNC),
    run(text, 2 * K - 7, FULL, retune=1 + 10 * STRATEGY["filtered"]),
    literal(b"tail", BLOCK)], level=9)])
seed("stored_described_with_extras", [
    entry(DESCRIPTOR | SIGNATURE | FOLDER | EXTRA, [run(b"\x90\x00\xff", K), literal(b"MZ")]),
    entry(DEFLATE | DESCRIPTOR | SIZES | UTF8, [run(b"ab", 5000, PARTIAL)], strategy="huffman")],
    comment=b"made by a seed", padding=1)
seed("small_window_fixed_and_rle", [
    entry(DEFLATE, [literal(bytes(range(200)), BLOCK), run(bytes(range(7, 40)), 70000, SYNC,
                                                           retune=0 + 10 * STRATEGY["rle"])],
          level=1, strategy="fixed", window=9, mem=1),
    entry(DEFLATE | EXTRA, [literal(b"x" * 100, PARTIAL)], level=0)])
seed("empty_entries", [entry(DEFLATE, []), entry(0, []), entry(DEFLATE | DESCRIPTOR, [])])
