#!/usr/bin/python3
"""Builds the labelled collection of real files that bench/precision.sh scores.

    precision_corpus.py [--seed N] OUTDIR

Every file comes from this machine's own Debian packages; the selection is
sorted and then drawn with one random.Random(seed), so the same machine (the
same packages) gives the same collection. The labels, with the folder each
goes to:

  UTF-8         ja-utf8/          Japanese manual pages (manpages-ja,
                                  manpages-ja-dev), decompressed, as shipped
  Shift_JIS     ja-sjis/          the same pages converted by iconv to CP932
  ISO-2022-JP   ja-jis/           ... to ISO-2022-JP (ESC $ B)
  UTF-16LE      ja-utf16le/       ... to UTF-16LE without a byte order mark
  UTF-16LE-BOM  ja-utf16le-bom/   ... to UTF-16LE with FF FE in front
  EUC-JP        ja-eucjp/         ... to EUC-JP
  EUC-JP-native eucjp-dict/       pieces of 2 to 8 KB, cut at line ends, of the
                                  EUC-JP dictionaries SKK-JISYO.L (skkdic),
                                  edict and compdic (edict), and kakasi-dic's
                                  itaijidict whole
  English       english/          English manual pages and /usr/share/doc files
                                  (copyright, README, changelogs), decompressed,
                                  pure ASCII only
  Latin-1       latin1/           French and German manual pages (manpages-fr,
                                  manpages-de) converted to ISO-8859-1, each
                                  with accented letters
  binary        binary/           ELF programs and libraries, PNG pictures,
                                  gettext catalogues (.mo), compiled Python
                                  (.pyc), gzip files, fonts (each at most 2 MB)

A Japanese page is taken when at least 10 kana or kanji stand in its first
4000 characters (so its Japanese text lies within the first 20000 bytes in
every encoding, UTF-16LE included). Each conversion is checked by converting
back with iconv and comparing with the original; a page that does not come
back the same is left out of that encoding only. Files with the same content
are taken once. Names keep the originals' (a page's name is `ls.1`, some get
`.txt` or lose the extension; binaries keep theirs: none, .so.6, .png, .mo,
.pyc, .gz, .ttf ...); a name that repeats within a folder gets `_N` added.

Writes OUTDIR/manifest.tsv (header, then path relative to OUTDIR, label and the
source it came from, one file a line) and prints the count of each label.
OUTDIR must be missing or empty. Standard library and iconv only.
"""

import argparse
import collections
import glob
import gzip
import hashlib
import os
import random
import subprocess
import sys

JA_PAGES = 300          # Japanese pages, each converted to every encoding
DICT_PIECES = {         # EUC-JP dictionary -> number of pieces
    "/usr/share/skk/SKK-JISYO.L": 160,
    "/usr/share/edict/edict": 160,
    "/usr/share/edict/compdic": 20,
}
DICT_WHOLE = ["/usr/share/kakasi/itaijidict"]
ENGLISH_MAN = 150
ENGLISH_DOC = 150
LATIN1 = {"fr": 50, "de": 50}
BINARY_LIMIT = 2 * 1024 * 1024   # binaries larger than this are passed over
BINARIES = [  # kind, count
    ("elf-program", 120),
    ("elf-library", 120),
    ("png", 100),
    ("mo", 100),
    ("pyc", 80),
    ("gzip", 60),
    ("font", 20),
]
# Extensions the default extension filter skips: no file may end so.
FILTERED = (".exe", ".dll", ".bmp", ".avi")


def iconv(data, src, dst):
    """The bytes converted by iconv, or None when iconv refuses them."""
    r = subprocess.run(["iconv", "-f", src, "-t", dst], input=data,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.stdout if r.returncode == 0 else None


def lossless(text_utf8, encoding):
    """text_utf8 in `encoding` if it converts back unchanged, else None."""
    out = iconv(text_utf8, "UTF-8", encoding)
    if out is None or iconv(out, encoding, "UTF-8") != text_utf8:
        return None
    return out


def read_plain(path):
    """The file's bytes, decompressed when it is a .gz; None if unreadable."""
    try:
        if path.endswith(".gz"):
            with gzip.open(path, "rb") as f:
                return f.read()
        with open(path, "rb") as f:
            return f.read()
    except (OSError, EOFError, gzip.BadGzipFile):
        return None


def regular_files(pattern):
    """Sorted regular files (no links) matching the glob pattern."""
    return sorted(p for p in glob.glob(pattern, recursive=True)
                  if os.path.isfile(p) and not os.path.islink(p))


def japanese_count(text):
    return sum(1 for c in text if "\u3040" <= c <= "\u30ff" or "\u4e00" <= c <= "\u9fff")


def plain_name(path):
    """A man page's or document's name without its .gz."""
    name = os.path.basename(path)
    return name[:-3] if name.endswith(".gz") else name


class Collection:
    def __init__(self, root, rng):
        self.root = root
        self.rng = rng
        self.rows = []
        self.names = collections.defaultdict(set)
        self.seen = set()   # (label, digest) of the contents written

    def vary_name(self, name):
        """Keeps most names; some get .txt in place of their extension, some lose it."""
        stem, ext = os.path.splitext(name)
        roll = self.rng.random()
        if ext and roll < 0.15:
            return stem
        if roll < 0.30:
            return stem + ".txt"
        return name

    def add(self, folder, name, data, label, source):
        digest = hashlib.sha256(data).digest()
        if (label, digest) in self.seen:
            return False
        self.seen.add((label, digest))
        if name.lower().endswith(FILTERED) or name.startswith("."):
            name = name.lstrip(".") + "_"
        taken = self.names[folder]
        stem, ext = os.path.splitext(name)
        unique, n = name, 1
        while unique in taken:
            n += 1
            unique = f"{stem}_{n}{ext}"
        taken.add(unique)
        os.makedirs(os.path.join(self.root, folder), exist_ok=True)
        rel = os.path.join(folder, unique)
        with open(os.path.join(self.root, rel), "wb") as f:
            f.write(data)
        self.rows.append((rel, label, source))
        return True


def japanese_pages(c):
    """Japanese man pages, as shipped and in each of the other encodings."""
    pages = regular_files("/usr/share/man/ja/**/*")
    c.rng.shuffle(pages)
    kept, skipped = 0, collections.Counter()
    for path in pages:
        if kept == JA_PAGES:
            break
        data = read_plain(path)
        if data is None:
            continue
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        if japanese_count(text[:4000]) < 10:
            continue
        name = c.vary_name(plain_name(path))
        if not c.add("ja-utf8", name, data, "UTF-8", path):
            continue
        kept += 1
        for folder, label, encoding, prefix in (
                ("ja-sjis", "Shift_JIS", "CP932", b""),
                ("ja-jis", "ISO-2022-JP", "ISO-2022-JP", b""),
                ("ja-utf16le", "UTF-16LE", "UTF-16LE", b""),
                ("ja-utf16le-bom", "UTF-16LE-BOM", "UTF-16LE", b"\xff\xfe"),
                ("ja-eucjp", "EUC-JP", "EUC-JP", b"")):
            out = lossless(data, encoding)
            if out is None:
                skipped[label] += 1
                continue
            c.add(folder, name, prefix + out, label, path)
    for label, n in sorted(skipped.items()):
        print(f"  {label}: {n} pages left out (no lossless conversion)", file=sys.stderr)


def dictionary_pieces(c):
    """Pieces of the EUC-JP dictionaries, from evenly spread places, at line ends."""
    for path, count in DICT_PIECES.items():
        with open(path, "rb") as f:
            data = f.read()
        base = os.path.basename(path)
        step = len(data) // count
        for i in range(count):
            start = i * step
            if start:
                start = data.index(b"\n", start) + 1
            size = c.rng.randint(2048, 8192)
            end = data.find(b"\n", start + size)
            end = len(data) if end < 0 else end + 1
            piece = data[start:end]
            if iconv(piece, "EUC-JP", "UTF-8") is None or not any(b >= 0xa1 for b in piece):
                continue
            c.add("eucjp-dict", f"{base}.{i:03d}", piece, "EUC-JP-native", f"{path}@{start}")
    for path in DICT_WHOLE:
        with open(path, "rb") as f:
            data = f.read()
        if iconv(data, "EUC-JP", "UTF-8") is not None:
            c.add("eucjp-dict", os.path.basename(path), data, "EUC-JP-native", path)


def take(c, candidates, count, accept):
    """Walks the shuffled candidates and adds up to `count` that `accept` turns into
    (folder, name, data, label)."""
    candidates = list(candidates)
    c.rng.shuffle(candidates)
    n = 0
    for path in candidates:
        if n == count:
            break
        made = accept(path)
        if made and c.add(*made, path):
            n += 1
    return n


def english(c):
    def ascii_text(vary):
        def accept(path):
            data = read_plain(path)
            if not data or len(data) < 200 or any(b >= 0x80 for b in data) or b"\0" in data:
                return None
            name = plain_name(path)
            return "english", c.vary_name(name) if vary else name, data, "English"
        return accept

    man = regular_files("/usr/share/man/man[1-8]/*.gz")
    take(c, man, ENGLISH_MAN, ascii_text(True))
    doc = [p for p in regular_files("/usr/share/doc/**/*")
           if os.path.basename(p).startswith(("copyright", "README", "changelog", "NEWS", "AUTHORS", "TODO"))
           or p.endswith((".txt", ".txt.gz"))]
    take(c, doc, ENGLISH_DOC, ascii_text(False))


def latin1(c):
    for lang, count in LATIN1.items():
        def accept(path):
            data = read_plain(path)
            if not data:
                return None
            out = lossless(data, "ISO-8859-1")
            if out is None or not any(b >= 0x80 for b in out):
                return None
            return "latin1", c.vary_name(plain_name(path)), out, "Latin-1"
        take(c, regular_files(f"/usr/share/man/{lang}/**/*.gz"), count, accept)


def binaries(c):
    def head(path, n):
        try:
            with open(path, "rb") as f:
                return f.read(n)
        except OSError:
            return b""

    def small(path):
        try:
            return 0 < os.path.getsize(path) <= BINARY_LIMIT
        except OSError:
            return False

    sources = {
        "elf-program": [p for p in regular_files("/usr/bin/*") if head(p, 4) == b"\x7fELF"],
        "elf-library": [p for p in regular_files("/usr/lib/x86_64-linux-gnu/*.so*")
                        if head(p, 4) == b"\x7fELF"],
        "png": [p for p in regular_files("/usr/share/**/*.png") if head(p, 8) == b"\x89PNG\r\n\x1a\n"],
        "mo": regular_files("/usr/share/locale/**/*.mo"),
        "pyc": regular_files("/usr/lib/python3*/**/*.pyc"),
        "gzip": regular_files("/usr/share/doc/**/*.gz"),
        "font": [p for p in regular_files("/usr/share/fonts/**/*")
                 if p.endswith((".ttf", ".otf", ".ttc", ".pfb", ".woff", ".woff2"))],
    }

    def accept(path):
        if not small(path):
            return None
        with open(path, "rb") as f:
            data = f.read()
        return "binary", os.path.basename(path), data, "binary"

    for kind, count in BINARIES:
        take(c, sources[kind], count, accept)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("outdir")
    args = ap.parse_args()
    if os.path.exists(args.outdir) and os.listdir(args.outdir):
        sys.exit(f"precision_corpus.py: {args.outdir} is not empty")
    os.makedirs(args.outdir, exist_ok=True)

    c = Collection(args.outdir, random.Random(args.seed))
    japanese_pages(c)
    dictionary_pieces(c)
    english(c)
    latin1(c)
    binaries(c)

    with open(os.path.join(args.outdir, "manifest.tsv"), "w", encoding="utf-8") as f:
        f.write("path\tlabel\tsource\n")
        for rel, label, source in c.rows:
            f.write(f"{rel}\t{label}\t{source}\n")
    counts = collections.Counter(label for _, label, _ in c.rows)
    for label, n in sorted(counts.items()):
        print(f"  {label:14} {n:5}")
    print(f"  {'all':14} {len(c.rows):5}")


if __name__ == "__main__":
    main()
