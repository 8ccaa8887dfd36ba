#!/usr/bin/env bash
# Writes the same small package with every ZIP writer a vendor is likely to
# use (Info-ZIP zip, bsdtar, Python's zipfile, 7-Zip), each at several
# levels and, where the writer makes them, with data descriptors. The test
# build runs this; the archives are never committed.
#
# Usage: make_other_writers.sh OUTPUT_FOLDER
# OUTPUT_FOLDER/source holds the files as packed, OUTPUT_FOLDER/*.zip the archives.
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out/source/sub"
cd "$out/source"

# Sizes that cross the reader's 256 KiB buffers; the zeros are the size at
# which a full output buffer and the end of the input used to coincide.
python3 - <<'EOF'
import random
generator = random.Random(7)
open("empty.txt", "wb").close()
open("zeros.bin", "wb").write(bytes(262165))
open("random.bin", "wb").write(bytes(generator.getrandbits(8) for _ in range(300000)))
open("sub/text.txt", "w").write("".join("line %d of the plug-in\r\n" % (i % 977) for i in range(30000)))
EOF
# The folder entry, then the file in it; zip and bsdtar are told not to recurse.
files=(empty.txt zeros.bin random.bin sub sub/text.txt)

for level in 0 1 6 9; do
  zip -q -X "-$level" "../zip-$level.zip" "${files[@]}"
done
# zip writes data descriptors when its output cannot seek.
zip -q -X -6 - "${files[@]}" | cat >../zip-stream.zip

# bsdtar always writes data descriptors; to standard output it also pads the
# archive with zeros to a whole block.
bsdtar --format zip -n --options zip:compression=store -cf ../bsdtar-store.zip "${files[@]}"
for level in 1 6 9; do
  bsdtar --format zip -n --options "zip:compression=deflate,zip:compression-level=$level" \
    -cf "../bsdtar-$level.zip" "${files[@]}"
done
bsdtar --format zip -n -cf - "${files[@]}" >../bsdtar-stream.zip

python3 - "${files[@]}" <<'EOF'
import io
import sys
import zipfile


class Unseekable(io.RawIOBase):
    # zipfile writes data descriptors to a stream that cannot seek.
    def __init__(self, sink):
        self.sink = sink

    def writable(self):
        return True

    def write(self, data):
        return self.sink.write(data)

    def seekable(self):
        return False


def pack(name, method, level=None, stream=False):
    with open("../" + name, "wb") as f:
        with zipfile.ZipFile(Unseekable(f) if stream else f, "w", method, compresslevel=level) as archive:
            for path in sys.argv[1:]:
                archive.write(path)


pack("python-stored.zip", zipfile.ZIP_STORED)
for level in (1, 6, 9):
    pack("python-%d.zip" % level, zipfile.ZIP_DEFLATED, level)
pack("python-default.zip", zipfile.ZIP_DEFLATED)
pack("python-stream.zip", zipfile.ZIP_DEFLATED, stream=True)
EOF

# 7-Zip recurses into "sub" by itself.
for level in 0 1 5 9; do
  7z a -bd -bso0 -tzip "-mx=$level" "../7z-$level.zip" empty.txt zeros.bin random.bin sub
done
