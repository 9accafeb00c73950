#!/usr/bin/python3
"""Scores the detectors' answers over the collection of bench/precision.sh.

    precision_score.py COLLECTION WORKDIR

COLLECTION holds manifest.tsv (path, label, source; written by
precision_corpus.py). WORKDIR holds what precision.sh saved, each file
optional:

  scan.jsonl, before.jsonl   sokuro-scan -r --defaults --format jsonl COLLECTION
                             (the --scan build and the --baseline build)
  nkf.out, uchardet.out,     "PATH: ANSWER" lines, one a file, in the order of
  file.out, enca.out         the manifest, PATH relative to COLLECTION
  times.tsv                  NAME, wall nanoseconds of the whole run, files

A file is flagged as encoding E by sokuro-scan when it reports at least one
finding of E for it (several encodings may be flagged); a guesser flags the one
encoding its answer maps to, or none. Labels UTF-16LE and UTF-16LE-BOM make
the class UTF-16LE; EUC-JP (converted) and EUC-JP-native the class EUC-JP.

Prints, for each detector, precision and recall per encoding class; which
other files were flagged as Shift_JIS and as UTF-16LE; the times; and the
Shift_JIS, ISO-2022-JP and UTF-16LE files that the baseline finds and the scan
build does not. Never fails on the figures.
"""

import base64
import collections
import json
import os
import sys

CLASS_OF = {"UTF-16LE-BOM": "UTF-16LE", "EUC-JP-native": "EUC-JP"}
SUBLABELS = {"UTF-16LE": ["UTF-16LE", "UTF-16LE-BOM"], "EUC-JP": ["EUC-JP", "EUC-JP-native"]}
SOKURO_ROWS = ["Shift_JIS", "ISO-2022-JP", "UTF-16LE", "EUC-JP"]
GUESSER_ROWS = SOKURO_ROWS + ["UTF-8"]
CONFUSION_SOURCES = ["UTF-8", "EUC-JP", "binary", "English", "Latin-1"]
# name, output file, title, kind
DETECTORS = [
    ("before", "before.jsonl", "sokuro-scan --baseline (before)", "sokuro"),
    ("scan", "scan.jsonl", "sokuro-scan --scan", "sokuro"),
    ("nkf", "nkf.out", "nkf --guess", "guess"),
    ("uchardet", "uchardet.out", "uchardet", "guess"),
    ("file", "file.out", "file --mime-encoding", "guess"),
    ("enca", "enca.out", "enca -L none -e", "guess"),
]


def read_manifest(collection):
    rows = []
    with open(os.path.join(collection, "manifest.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            path, label, _source = line.rstrip("\n").split("\t")
            rows.append((path, label))
    return rows


def read_sokuro(path, collection):
    """File (relative to the collection) -> set of encodings reported for it."""
    flagged = collections.defaultdict(set)
    root = os.path.realpath(collection)
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip():
                continue
            finding = json.loads(line)
            name = finding["file"]
            if "file_bytes" in finding:
                name = os.fsdecode(base64.b64decode(finding["file_bytes"]))
            rel = os.path.relpath(os.path.realpath(name), root)
            flagged[rel].add(finding["encoding"])
    return flagged


def map_answer(answer):
    """A guesser's answer as one of the classes, or None."""
    a = answer.upper().replace(" ", "")
    for tail in ("(LF)", "(CRLF)", "(CR)", "(MIXEDNL)"):
        if a.endswith(tail):
            a = a[: -len(tail)]
    a = a.replace("(BOM)", "")
    if a.startswith("UCS-2"):  # enca: surface 21 is byte order reversed, little-endian
        return "UTF-16LE" if "/21" in a else None
    if a in ("SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"):
        return "Shift_JIS"
    if a.startswith(("EUC-JP", "EUCJP")) or a == "CP51932":
        return "EUC-JP"
    if a.startswith("ISO-2022-JP"):
        return "ISO-2022-JP"
    if a.startswith("UTF-16") and "BE" not in a[6:]:
        return "UTF-16LE"  # uchardet's plain UTF-16 (a BOM) counts: the collection has no UTF-16BE
    if a.startswith("UTF-8"):
        return "UTF-8"
    return None


def read_guesses(path, files):
    """File -> {class} from "PATH: ANSWER" lines in manifest order; lines that
    do not start with the next expected path are passed over."""
    flagged, answers = {}, collections.Counter()
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    i = 0
    for line in lines:
        if i < len(files) and line.startswith(files[i] + ":"):
            answer = line[len(files[i]) + 1:].strip()
            mapped = map_answer(answer)
            flagged[files[i]] = {mapped} if mapped else set()
            answers[answer] += 1
            i += 1
    return flagged, answers, len(files) - i


def pct(n, d):
    return f"{100.0 * n / d:5.1f}%" if d else "    -"


def main():
    collection, work = sys.argv[1], sys.argv[2]
    manifest = read_manifest(collection)
    files = [p for p, _ in manifest]
    label_of = dict(manifest)
    class_of = {p: CLASS_OF.get(l, l) for p, l in manifest}
    by_label = collections.Counter(label_of.values())
    by_class = collections.Counter(class_of.values())

    print(f"Collection: {collection}, {len(files)} files")
    print("  " + ", ".join(f"{l} {n}" for l, n in sorted(by_label.items())))

    results = {}
    for name, out, title, kind in DETECTORS:
        path = os.path.join(work, out)
        if not os.path.exists(path):
            continue
        if kind == "sokuro":
            flagged = read_sokuro(path, collection)
            results[name] = (title, kind, {p: flagged.get(p, set()) for p in files}, None, 0)
        else:
            flagged, answers, missing = read_guesses(path, files)
            results[name] = (title, kind, {p: flagged.get(p, set()) for p in files}, answers, missing)

    for name, (title, kind, flagged, answers, missing) in results.items():
        print()
        print(f"{title}")
        print(f"  {'class':14} {'labelled':>8} {'TP':>6} {'FP':>6} {'precision':>10} {'recall':>8}")
        for enc in SOKURO_ROWS if kind == "sokuro" else GUESSER_ROWS:
            tp = sum(1 for p in files if enc in flagged[p] and class_of[p] == enc)
            fp = sum(1 for p in files if enc in flagged[p] and class_of[p] != enc)
            prec = pct(tp, tp + fp) if tp + fp else "     -"
            print(f"  {enc:14} {by_class[enc]:8} {tp:6} {fp:6} {prec:>10} {pct(tp, by_class[enc]):>8}")
            for sub in SUBLABELS.get(enc, []):
                n = sum(1 for p in files if label_of[p] == sub)
                tp_sub = sum(1 for p in files if label_of[p] == sub and enc in flagged[p])
                print(f"    {sub:12} {n:8} {tp_sub:6} {'':6} {'':>10} {pct(tp_sub, n):>8}")
        if answers is not None:
            common = ", ".join(f"{a} {n}" for a, n in answers.most_common(12))
            print(f"  answers: {common}" + (f"; {missing} files without an answer" if missing else ""))

    for enc in ("Shift_JIS", "UTF-16LE"):
        print()
        print(f"Other files flagged as {enc} (count, share of the label)")
        print(f"  {'':10}" + "".join(f"{s:>16}" for s in CONFUSION_SOURCES))
        for name, (title, kind, flagged, _, _) in results.items():
            cells = []
            for src in CONFUSION_SOURCES:
                group = [p for p in files if class_of[p] == src]
                n = sum(1 for p in group if enc in flagged[p])
                cells.append(f"{n:5} ({pct(n, len(group)).strip():>6})")
            print(f"  {name:10}" + "".join(f"{c:>16}" for c in cells))

    print()
    print("EUC-JP files that sokuro-scan flags as Shift_JIS")
    for name, (title, kind, flagged, _, _) in results.items():
        if kind != "sokuro":
            continue
        parts = []
        for labels in (["EUC-JP", "EUC-JP-native"], ["EUC-JP"], ["EUC-JP-native"]):
            group = [p for p in files if label_of[p] in labels]
            n = sum(1 for p in group if "Shift_JIS" in flagged[p])
            parts.append(f"{'+'.join(labels)} {n}/{len(group)} ({pct(n, len(group)).strip()})")
        print(f"  {name:10} " + "; ".join(parts))

    times = os.path.join(work, "times.tsv")
    if os.path.exists(times):
        print()
        print("Time over the collection (one run each, page cache warm)")
        with open(times) as f:
            for line in f:
                name, ns, count = line.split("\t")
                ns, count = int(ns), int(count)
                print(f"  {name:34} {ns / 1e6:9.1f} ms {ns / 1e3 / count:9.1f} us a file")

    if "before" in results and "scan" in results:
        before, scan = results["before"][2], results["scan"][2]
        lost = [p for p in files if class_of[p] in ("Shift_JIS", "ISO-2022-JP", "UTF-16LE")
                and class_of[p] in before[p] and class_of[p] not in scan[p]]
        gained = [p for p in files if class_of[p] in SOKURO_ROWS
                  and class_of[p] in scan[p] and class_of[p] not in before[p]]
        print()
        print(f"True files the baseline finds and --scan does not (lost): {len(lost)}")
        for p in lost:
            print(f"  {class_of[p]:12} {os.path.join(collection, p)}")
        print(f"True files --scan finds and the baseline does not (gained): {len(gained)}")
        for enc in SOKURO_ROWS:
            n = sum(1 for p in gained if class_of[p] == enc)
            if n:
                print(f"  {enc:12} {n}")


if __name__ == "__main__":
    main()
