#!/usr/bin/env python3
"""Prints bench/wine.sh's figures: wine_report.py RESULTS DATA_DIR

RESULTS holds "<round> <program> <ms> <peak private KiB> <peak working set KiB>"
lines; round 0 warmed the caches and is left out. Every figure is a median
over the rounds; an extra time is the difference of two medians.
"""
import os
import statistics
import sys
import zipfile
from collections import defaultdict


def main():
    results, data = sys.argv[1], sys.argv[2]
    runs = defaultdict(list)
    rounds = set()
    for line in open(results):
        round_, name, ms, private, working = line.split()
        if round_ != "0":
            rounds.add(round_)
            runs[name].append((float(ms), int(private), int(working)))

    def ms(name):
        return statistics.median(run[0] for run in runs[name])

    def peak(name, column):
        return max(run[column] for run in runs[name])

    with zipfile.ZipFile(os.path.join(data, "large.zip")) as large:
        mib = sum(i.file_size for i in large.infolist()) / 2**20
    zipped = os.path.getsize(os.path.join(data, "large.zip")) / 2**20
    with zipfile.ZipFile(os.path.join(data, "many.zip")) as many:
        files = sum(1 for name in many.namelist() if name.startswith("small/"))

    print(f"{len(rounds)} rounds; medians of {len(runs['bare'])} starts of each window, {len(runs['yard-many'])} of the rest")
    setup, bare = ms("setup-sample"), ms("bare")
    print(f"start-to-window: installer {setup:.0f} ms, bare window {bare:.0f} ms: ratio {setup / bare:.2f} (goal <= 1.15)")

    ours, yard = ms("setup-large") - setup, ms("yard-large") - ms("yard-sample")
    print(f"unpacking {mib:.0f} MiB ({zipped:.0f} MiB zipped): installer +{ours:.0f} ms ({mib / ours * 1000:.0f} MiB/s), "
          f"required work +{yard:.0f} ms ({mib / yard * 1000:.0f} MiB/s): ratio {ours / yard:.2f} (goal <= 1.10)")

    ours, yard = (ms("setup-many") - setup) / files, (ms("yard-many") - ms("yard-sample")) / files
    print(f"{files} small files: installer {ours * 1000:.0f} us per file, required work {yard * 1000:.0f} us per file: "
          f"ratio {ours / yard:.2f} (goal <= 1.50)")

    print(f"peak private memory, installer: {peak('setup-sample', 1)} KiB with the sample package, "
          f"{peak('setup-large', 1)} KiB with {zipped:.0f} MiB zipped; required work: {peak('yard-sample', 1)} KiB "
          f"and {peak('yard-large', 1)} KiB")
    print(f"  the installer's own, beyond the required work's: {peak('setup-sample', 1) - peak('yard-sample', 1)} KiB "
          f"and {peak('setup-large', 1) - peak('yard-large', 1)} KiB (goal: flat; Wine reads the whole executable, "
          f"package included, into private memory)")
    print(f"peak working set, installer: {peak('setup-sample', 2)} KiB and {peak('setup-large', 2)} KiB")


if __name__ == "__main__":
    main()
