#!/usr/bin/env python3
"""Lays out the shipped package archive as it has always been: the entries in
the order given, "readme.txt" stored and the rest deflated, fixed times and
attributes, so that the same files give the same bytes. kavro-pack then lints
it and puts it into the installer as it is.

    python3 pack_payload.py out.zip NAME=FILE...
"""
import sys
import zipfile

STORED = {'readme.txt'}
TIME = (2018, 1, 1, 0, 0, 0)

def main(out, pairs):
    with zipfile.ZipFile(out, 'w') as archive:
        for pair in pairs:
            name, path = pair.split('=', 1)
            info = zipfile.ZipInfo(name, TIME)
            info.create_system = 0
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            info.compress_type = zipfile.ZIP_STORED if name in STORED else zipfile.ZIP_DEFLATED
            with open(path, 'rb') as f:
                archive.writestr(info, f.read(), compresslevel=9)

if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2:])
