#!/usr/bin/env python3
"""Writes two packages whose entry names are not ASCII, for the end-to-end test:
one whose names are code page 437 (no entry carries the UTF-8 flag) and one
whose names are UTF-8 (every entry carries it). Each installs its odd-named
file into X4 beside the usual plug-in.

    make_name_payloads.py <cp437.zip> <utf8.zip>
"""
import struct
import sys
import zlib

UTF8_FLAG = 0x0800


def config(odd_name):
    # GBK text, as the shipped configuration is.
    text = (
        "[支持]\r\nX4=1\r\n"
        "[X4]\r\n"
        "文件1=32\\1.cpg;Draw\\Plugins\\Pelmo.cpg\r\n"
        f"文件2=32\\{odd_name};Draw\\Plugins\\{odd_name}"
    )
    return text.encode("gbk")


def write_zip(path, entries, flags):
    """entries: (name bytes, data); deflated, no data descriptors."""
    local, central = bytearray(), bytearray()
    for name, data in entries:
        packer = zlib.compressobj(6, zlib.DEFLATED, -15)
        packed = packer.compress(data) + packer.flush()
        crc = zlib.crc32(data)
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 8, 0, 0x21, crc, len(packed), len(data),
                             len(name), 0) + name + packed
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, 8, 0, 0x21, crc, len(packed),
                               len(data), len(name), 0, 0, 0, 0, 0, offset) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(local), 0)
    with open(path, "wb") as out:
        out.write(bytes(local) + bytes(central) + end)


def entries(odd_name, encoding):
    return [
        (b"install.ini", config(odd_name)),
        (b"CT.exe", b"companion tool stand-in"),
        (b"32/1.cpg", b"plug-in stand-in"),
        (("32/" + odd_name).encode(encoding), odd_name.encode("utf-8")),
    ]


def main():
    cp437_zip, utf8_zip = sys.argv[1:3]
    # "é" is 0x82 in code page 437 and also a GBK character, so the configuration can name it.
    write_zip(cp437_zip, entries("Café.cpg", "cp437"), 0)
    write_zip(utf8_zip, entries("插件说明.cpg", "utf-8"), UTF8_FLAG)


if __name__ == "__main__":
    main()
