#!/usr/bin/env python3
# Writes the zip_reader fuzz target's seeds: small valid archives with stored
# and deflated entries, a folder entry, data descriptors and UTF-8 names.
# Run from the repository's top folder; the seeds are committed.
import io
import os
import zipfile

out = "fuzz/corpus/zip_reader"
os.makedirs(out, exist_ok=True)


def write(name, entries, stream=False):
    buffer = io.BytesIO()
    # A stream that cannot seek makes zipfile write data descriptors.
    target = buffer if not stream else Unseekable(buffer)
    with zipfile.ZipFile(target, "w") as archive:
        for entry, data, method in entries:
            info = zipfile.ZipInfo(entry, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            archive.writestr(info, data)
    with open(os.path.join(out, name), "wb") as f:
        f.write(buffer.getvalue())


class Unseekable(io.RawIOBase):
    def __init__(self, sink):
        self.sink = sink

    def writable(self):
        return True

    def write(self, data):
        return self.sink.write(data)

    def tell(self):
        return self.sink.tell()

    def seekable(self):
        return False


S, D = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
write("package", [("install.ini", b"[X4]\r\na=32\\1.cpg;Draw\\Plugins\\Pelmo.cpg", D),
                  ("32/", b"", S), ("32/1.cpg", b"plug-in 32" * 8, D), ("64/1.cpg", b"", S)])
write("stored", [("readme.txt", b"read me", S), ("CT.exe", b"MZ", S)])
write("data_descriptor", [("32/1.cpg", b"abc" * 30, D), ("x.txt", b"x", S)], stream=True)
write("utf8_names", [("插件/", b"", S), ("插件/说明.txt", "说明".encode("utf-8"), D)])
# Unpacking replaces the first "CT.exe" with the second.
write("same_name", [("CT.exe", b"old tool", S), ("CT.exe", b"new tool" * 4, D)])
