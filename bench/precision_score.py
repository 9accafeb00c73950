#!/usr/bin/python3
"""Scores the detectors' answers over the collection of bench/precision.sh.

    precision_score.py COLLECTION WORKDIR
    precision_score.py --chardet TESTS SCAN.jsonl [BEFORE.jsonl]

COLLECTION holds manifest.tsv (path, label, source and group; written by
precision_corpus.py). WORKDIR holds what precision.sh saved, each file
optional:

  scan.jsonl, before.jsonl   sokuro-scan -r --defaults --format jsonl COLLECTION
                             (the --scan build and the --baseline build)
  nkf.out, uchardet.out,     "PATH: ANSWER" lines, one a file, in the order of
  file.out, enca.out         the manifest, PATH relative to COLLECTION
  times.tsv                  NAME, wall nanoseconds of the whole run, files

A file is flagged as encoding E by sokuro-scan when it reports at least one
finding of E for it (several encodings may be flagged); a guesser flags the one
encoding its answer maps to, or none. The classes: UTF-16LE (labels UTF-16LE,
UTF-16LE-BOM, UTF-16LE-line), EUC-JP (EUC-JP, EUC-JP-native, EUC-JP-line),
Shift_JIS and ISO-2022-JP (each with its -line), UTF-8 (with UTF-8-line),
binary (binary:KIND), other-legacy (legacy:CODEPAGE:LANG whole files and
legacy-line:CODEPAGE:LANG one-line files), English and Latin-1.

Prints, for each detector, precision and recall per encoding class (the
one-line files also by their group: kanji only, katakana only, short,
general); which other files were flagged as each Japanese encoding; for the
other languages' legacy text, per code page, the files flagged as each
Japanese encoding, and the share of them flagged at all; binaries flagged by
format; sokuro-scan's figures against their targets; the other-language
legacy files, binaries and Japanese files --scan gets wrong, by path; the
times; and the Shift_JIS, ISO-2022-JP and UTF-16LE files that the baseline
finds and the scan build does not.

With --chardet: sokuro-scan's findings (SCAN.jsonl, and BEFORE.jsonl if
given) over the test files of Python's chardet, one folder per encoding
(TESTS): per folder the files flagged as each Japanese encoding; every
Japanese file should be found as its own encoding and no file of another
language's legacy encoding flagged as Shift_JIS or EUC-JP; the files that miss
this are listed by path. Never fails on the figures.
"""

import base64
import collections
import json
import os
import sys

CLASS_OF = {"UTF-16LE-BOM": "UTF-16LE", "EUC-JP-native": "EUC-JP"}
SUBLABELS = {
    "Shift_JIS": ["Shift_JIS", "Shift_JIS-line"],
    "ISO-2022-JP": ["ISO-2022-JP", "ISO-2022-JP-line"],
    "UTF-16LE": ["UTF-16LE", "UTF-16LE-BOM", "UTF-16LE-line"],
    "EUC-JP": ["EUC-JP", "EUC-JP-native", "EUC-JP-line"],
    "UTF-8": ["UTF-8", "UTF-8-line"],
}
LINE_GROUPS = ["kanji", "katakana", "short", "general"]
SOKURO_ROWS = ["Shift_JIS", "ISO-2022-JP", "UTF-16LE", "EUC-JP"]
SHORT = {"Shift_JIS": "SJIS", "EUC-JP": "EUC-JP", "UTF-16LE": "UTF-16LE", "ISO-2022-JP": "JIS"}
GUESSER_ROWS = SOKURO_ROWS + ["UTF-8"]
CONFUSION_SOURCES = ["UTF-8", "Shift_JIS", "EUC-JP", "UTF-16LE", "binary", "English",
                     "Latin-1", "other-legacy"]
# sokuro-scan's targets: precision and recall per class, and the largest
# shares of other-language legacy files and of binaries flagged at all.
PRECISION_TARGET = 0.99
RECALL_TARGETS = {"Shift_JIS": 0.93, "EUC-JP": 0.99, "UTF-16LE": 0.99, "ISO-2022-JP": 1.0}
OTHER_LEGACY_TARGET = 0.01
BINARY_TARGET = 0.005
# name, output file, title, kind
DETECTORS = [
    ("before", "before.jsonl", "sokuro-scan --baseline (before)", "sokuro"),
    ("scan", "scan.jsonl", "sokuro-scan --scan", "sokuro"),
    ("nkf", "nkf.out", "nkf --guess", "guess"),
    ("uchardet", "uchardet.out", "uchardet", "guess"),
    ("file", "file.out", "file --mime-encoding", "guess"),
    ("enca", "enca.out", "enca -L none -e", "guess"),
]


def class_of_label(label):
    if label.startswith("binary"):
        return "binary"
    if label.startswith(("legacy:", "legacy-line:")):
        return "other-legacy"
    if label.endswith("-line"):
        label = label[:-len("-line")]
    return CLASS_OF.get(label, label)


def code_page(label):
    """legacy:CP1251:ru -> CP1251; other labels -> None."""
    parts = label.split(":")
    return parts[1] if parts[0] in ("legacy", "legacy-line") else None


def read_manifest(collection):
    """[(path, label, group)]; the group column may be missing or empty."""
    rows = []
    with open(os.path.join(collection, "manifest.tsv"), encoding="utf-8") as f:
        next(f)
        for line in f:
            cols = line.rstrip("\n").split("\t")
            rows.append((cols[0], cols[1], cols[3] if len(cols) > 3 else ""))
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


def share(n, d):
    return f"{n}/{d} ({pct(n, d).strip()})"


def japanese_flags(flags):
    return flags & set(SOKURO_ROWS)


def score_collection(collection, work):
    manifest = read_manifest(collection)
    files = [p for p, _, _ in manifest]
    label_of = {p: l for p, l, _ in manifest}
    group_of = {p: g for p, _, g in manifest}
    class_of = {p: class_of_label(l) for p, l, _ in manifest}
    by_label = collections.Counter(label_of.values())
    by_class = collections.Counter(class_of.values())

    print(f"Collection: {collection}, {len(files)} files")
    print("  " + ", ".join(f"{c} {n}" for c, n in sorted(by_class.items())))
    plain = {l: n for l, n in by_label.items() if not l.startswith(("binary", "legacy"))}
    print("  " + ", ".join(f"{l} {n}" for l, n in sorted(plain.items())))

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

    def prec_recall(flagged, enc):
        tp = sum(1 for p in files if enc in flagged[p] and class_of[p] == enc)
        fp = sum(1 for p in files if enc in flagged[p] and class_of[p] != enc)
        return tp, fp

    for name, (title, kind, flagged, answers, missing) in results.items():
        print()
        print(f"{title}")
        print(f"  {'class':16} {'labelled':>8} {'TP':>6} {'FP':>6} {'precision':>10} {'recall':>8}")
        for enc in SOKURO_ROWS if kind == "sokuro" else GUESSER_ROWS:
            tp, fp = prec_recall(flagged, enc)
            prec = pct(tp, tp + fp) if tp + fp else "     -"
            print(f"  {enc:16} {by_class[enc]:8} {tp:6} {fp:6} {prec:>10} {pct(tp, by_class[enc]):>8}")
            for sub in SUBLABELS.get(enc, []):
                group = [p for p in files if label_of[p] == sub]
                tp_sub = sum(1 for p in group if enc in flagged[p])
                print(f"    {sub:16} {len(group):6} {tp_sub:6} {'':6} {'':>10} {pct(tp_sub, len(group)):>8}")
                if sub.endswith("-line"):
                    for g in LINE_GROUPS:
                        members = [p for p in group if group_of[p] == g]
                        if members:
                            n = sum(1 for p in members if enc in flagged[p])
                            print(f"      {g:14} {len(members):6} {n:6} {'':6} {'':>10} "
                                  f"{pct(n, len(members)):>8}")
        if answers is not None:
            common = ", ".join(f"{a} {n}" for a, n in answers.most_common(12))
            print(f"  answers: {common}" + (f"; {missing} files without an answer" if missing else ""))

    for enc in SOKURO_ROWS:
        sources = [src for src in CONFUSION_SOURCES if src != enc]
        print()
        print(f"Other files flagged as {enc} (count, share of the class)")
        print(f"  {'':10}" + "".join(f"{s:>15}" for s in sources))
        for name, (title, kind, flagged, _, _) in results.items():
            cells = []
            for src in sources:
                group = [p for p in files if class_of[p] == src]
                n = sum(1 for p in group if enc in flagged[p])
                cells.append(f"{n:4} ({pct(n, len(group)).strip():>6})")
            print(f"  {name:10}" + "".join(f"{c:>15}" for c in cells))

    print()
    print("EUC-JP files that sokuro-scan flags as Shift_JIS")
    for name, (title, kind, flagged, _, _) in results.items():
        if kind != "sokuro":
            continue
        parts = []
        for labels in (["EUC-JP", "EUC-JP-native", "EUC-JP-line"], ["EUC-JP"], ["EUC-JP-native"],
                       ["EUC-JP-line"]):
            group = [p for p in files if label_of[p] in labels]
            n = sum(1 for p in group if "Shift_JIS" in flagged[p])
            parts.append(f"{'+'.join(labels)} {n}/{len(group)} ({pct(n, len(group)).strip()})")
        print(f"  {name:10} " + "; ".join(parts))

    # Other languages' legacy text, per code page.
    legacy = [p for p in files if class_of[p] == "other-legacy"]
    pages = sorted({code_page(label_of[p]) for p in legacy})
    if legacy:
        langs = collections.defaultdict(set)
        for p in legacy:
            langs[code_page(label_of[p])].add(label_of[p].split(":")[2])
        for name, (title, kind, flagged, _, _) in results.items():
            if kind != "sokuro":
                continue
            print()
            print(f"Other languages' legacy text flagged as Japanese: {title}")
            print(f"  {'':11} {'':12} {'files':>17}   {'flagged as':^28}   {'flagged at all':>20}")
            print(f"  {'code page':11} {'languages':12} {'all':>5} {'whole':>5} {'lines':>5}   "
                  f"{'SJIS':>5} {'EUC-JP':>6} {'UTF-16LE':>8} {'JIS':>4}   {'all':>5} {'whole':>5} {'lines':>5}")
            for cp in pages + [None]:
                group = [p for p in legacy if cp is None or code_page(label_of[p]) == cp]
                whole = [p for p in group if label_of[p].startswith("legacy:")]
                counts = [sum(1 for p in group if enc in flagged[p]) for enc in SOKURO_ROWS]
                any_n = sum(1 for p in group if japanese_flags(flagged[p]))
                any_whole = sum(1 for p in whole if japanese_flags(flagged[p]))
                title_cp = cp or "all"
                lang_list = ",".join(sorted(langs[cp])) if cp else ""
                print(f"  {title_cp:11} {lang_list:12} {len(group):5} {len(whole):5} "
                      f"{len(group) - len(whole):5}   {counts[0]:5} {counts[3]:6} {counts[2]:8} "
                      f"{counts[1]:4}   {any_n:5} {any_whole:5} {any_n - any_whole:5}")
        print()
        print("Other languages' legacy files flagged as any Japanese encoding, per detector")
        names = list(results)
        print(f"  {'code page':11} {'files':>5}" + "".join(f"{n:>10}" for n in names))
        for cp in pages + [None]:
            group = [p for p in legacy if cp is None or code_page(label_of[p]) == cp]
            cells = [sum(1 for p in group if japanese_flags(results[n][2][p])) for n in names]
            print(f"  {cp or 'all':11} {len(group):5}" + "".join(f"{c:10}" for c in cells))
        print(f"  {'share':11} {'':5}" + "".join(
            f"{pct(sum(1 for p in legacy if japanese_flags(results[n][2][p])), len(legacy)):>10}"
            for n in names))

    # Binaries, per format.
    binary = [p for p in files if class_of[p] == "binary"]
    if binary:
        kinds = sorted({label_of[p].partition(":")[2] or "binary" for p in binary})
        names = list(results)
        print()
        print("Binaries flagged as any Japanese encoding, per format and detector")
        print(f"  {'format':14} {'files':>5}" + "".join(f"{n:>10}" for n in names))
        for k in kinds + [None]:
            group = [p for p in binary if k is None or (label_of[p].partition(":")[2] or "binary") == k]
            cells = [sum(1 for p in group if japanese_flags(results[n][2][p])) for n in names]
            print(f"  {k or 'all':14} {len(group):5}" + "".join(f"{c:10}" for c in cells))
        print(f"  {'share':14} {'':5}" + "".join(
            f"{pct(sum(1 for p in binary if japanese_flags(results[n][2][p])), len(binary)):>10}"
            for n in names))

    # sokuro-scan against its targets.
    for name, (title, kind, flagged, _, _) in results.items():
        if kind != "sokuro":
            continue
        print()
        print(f"Targets: {title}")
        for enc in SOKURO_ROWS:
            tp, fp = prec_recall(flagged, enc)
            prec = tp / (tp + fp) if tp + fp else 1.0
            rec = tp / by_class[enc] if by_class[enc] else 1.0
            ok_p = "ok" if prec >= PRECISION_TARGET else "MISSED"
            ok_r = "ok" if rec >= RECALL_TARGETS[enc] else "MISSED"
            print(f"  {enc:12} precision {prec:6.4f} (>= {PRECISION_TARGET:.2f} {ok_p:6})  "
                  f"recall {rec:6.4f} (>= {RECALL_TARGETS[enc]:.2f} {ok_r})")
        for what, group, target in (("other-language legacy files flagged", legacy, OTHER_LEGACY_TARGET),
                                    ("binaries flagged", binary, BINARY_TARGET)):
            n = sum(1 for p in group if japanese_flags(flagged[p]))
            ok = "ok" if group and n / len(group) <= target else "MISSED" if group else "-"
            print(f"  {what:36} {share(n, len(group)):18} (<= {100 * target:.1f}% {ok})")

    if "scan" in results:
        flagged = results["scan"][2]
        wrong = [p for p in legacy + binary if japanese_flags(flagged[p])]
        if wrong:
            print()
            print(f"Other-language legacy files and binaries --scan flags as Japanese: {len(wrong)}")
            for p in wrong[:80]:
                found = ",".join(sorted(japanese_flags(flagged[p])))
                print(f"  {found:20} {label_of[p]:26} {os.path.join(collection, p)}")
            if len(wrong) > 80:
                print(f"  ... and {len(wrong) - 80} more")

    if "scan" in results:
        flagged = results["scan"][2]
        missed = [p for p in files if class_of[p] in SOKURO_ROWS and class_of[p] not in flagged[p]]
        if missed:
            print()
            print(f"Japanese files --scan does not find as their own encoding: {len(missed)}")
            for p in missed[:80]:
                print(f"  {label_of[p]:18} {group_of[p]:9} {os.path.join(collection, p)}")
            if len(missed) > 80:
                print(f"  ... and {len(missed) - 80} more")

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


# chardet's test folders: folder name (lower case) -> the Japanese encoding its
# Japanese files are in, and the codec that tells whether a file is Japanese.
CHARDET_JAPANESE = {
    "shift_jis": ("Shift_JIS", "cp932"),
    "cp932": ("Shift_JIS", "cp932"),
    "euc-jp": ("EUC-JP", "euc_jp"),
    "iso-2022-jp": ("ISO-2022-JP", "iso2022_jp_ext"),
    "utf-16le": ("UTF-16LE", "utf-16-le"),
    "utf-16": ("UTF-16LE", "utf-16"),
}
CHARDET_UNICODE = ("utf-8", "utf-8-sig", "utf-16", "utf-16le", "utf-16be", "utf-32",
                   "utf-32le", "utf-32be", "ascii")


def japanese_text(data, codec):
    """Whether the bytes, decoded so, hold kana or kanji."""
    if codec == "utf-16" and not data.startswith(b"\xff\xfe"):
        return False   # big-endian: not a kind sokuro-scan reports
    text = data.decode(codec, "replace")
    return any("\u3040" <= ch <= "\u30ff" or "\u4e00" <= ch <= "\u9fff" for ch in text)


def score_chardet(tests, runs):
    tests = os.path.realpath(tests)
    folders = sorted(d for d in os.listdir(tests) if os.path.isdir(os.path.join(tests, d)))
    files = {d: sorted(f for f in os.listdir(os.path.join(tests, d))
                       if os.path.isfile(os.path.join(tests, d, f))) for d in folders}
    total = sum(len(v) for v in files.values())
    print(f"chardet's test files: {tests}, {len(folders)} folders, {total} files")
    for title, jsonl in runs:
        flagged = read_sokuro(jsonl, tests)
        print()
        print(f"{title}")
        print(f"  {'folder':24} {'files':>5} {'ja':>3} {'own':>4} {'SJIS':>5} {'EUC-JP':>6} "
              f"{'UTF-16LE':>8} {'JIS':>4}")
        misses, others = [], []
        ja_all = ja_found = legacy_all = legacy_wrong = 0
        for d in folders:
            own, codec = CHARDET_JAPANESE.get(d.lower(), (None, None))
            legacy = own is None and d.lower() not in CHARDET_UNICODE
            ja = found = 0
            counts = collections.Counter()
            for f in files[d]:
                rel = os.path.join(d, f)
                flags = flagged.get(rel, set())
                counts.update(flags & set(SOKURO_ROWS))
                if own:
                    with open(os.path.join(tests, rel), "rb") as fh:
                        is_ja = japanese_text(fh.read(), codec)
                    if is_ja:
                        ja += 1
                        if own in flags:
                            found += 1
                        else:
                            got = ",".join(sorted(flags & set(SOKURO_ROWS))) or "nothing"
                            misses.append(f"  not found as {own:11} (found: {got}) {os.path.join(tests, rel)}")
                    extra = flags & set(SOKURO_ROWS) - {own}
                    if extra:
                        others.append(f"  {','.join(sorted(extra)):13} {os.path.join(tests, rel)}")
                elif legacy:
                    legacy_all += 1
                    wrong = flags & {"Shift_JIS", "EUC-JP"}
                    if wrong:
                        legacy_wrong += 1
                        misses.append(f"  flagged as {','.join(sorted(wrong)):13} {os.path.join(tests, rel)}")
            ja_all += ja
            ja_found += found
            own_cell = f"{found}" if own else "-"
            print(f"  {d:24} {len(files[d]):5} {ja if own else '-':>3} {own_cell:>4} "
                  f"{counts['Shift_JIS']:5} {counts['EUC-JP']:6} {counts['UTF-16LE']:8} "
                  f"{counts['ISO-2022-JP']:4}")
        print(f"  Japanese files found as their own encoding: {share(ja_found, ja_all)} (target all)")
        print(f"  other languages' legacy files flagged as Shift_JIS or EUC-JP: "
              f"{share(legacy_wrong, legacy_all)} (target none)")
        print(f"  files that miss these: {len(misses)}")
        for m in misses:
            print(m)
        if others:
            print(f"  files of the Japanese folders flagged also as another Japanese encoding: {len(others)}")
            for m in others:
                print(m)


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--chardet":
        runs = [("sokuro-scan --scan", sys.argv[3])]
        if len(sys.argv) > 4:
            runs.insert(0, ("sokuro-scan --baseline (before)", sys.argv[4]))
        score_chardet(sys.argv[2], runs)
    elif len(sys.argv) == 3:
        score_collection(sys.argv[1], sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
