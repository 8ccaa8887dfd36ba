#!/usr/bin/env python3
"""Writes a package whose install.ini names paths that leave their folders: a
source that climbs out of the package with ".." and a rooted destination. The
installer must refuse it at start, naming the section, the key and the value.

    make_confined_payload.py <confined.zip>
"""
import sys

from make_name_payloads import write_zip

CONFIG = (
    "[支持]\r\nX4=1\r\n"
    "[X4]\r\n"
    "文件1=..\\..\\evil.cpg;Draw\\Plugins\\Pelmo.cpg\r\n"
    "文件2=32\\1.cpg;\\Windows\\evil.dll"
)


def main():
    write_zip(sys.argv[1], [
        (b"install.ini", CONFIG.encode("gbk")),
        (b"CT.exe", b"companion tool stand-in"),
        (b"32/1.cpg", b"plug-in stand-in"),
    ], 0)


if __name__ == "__main__":
    main()
