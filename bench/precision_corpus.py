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
  UTF-8-line    ja-line-utf8/     one-line files: a single line of a
                                  translation in the Japanese message
                                  catalogues (msgunfmt on
                                  /usr/share/locale/ja/LC_MESSAGES/*.mo) with
                                  at least 4 kana or kanji; the group column
                                  says which kind: kanji (kanji only),
                                  katakana (katakana only), short (4 to 10
                                  characters) or general; ended by LF, CRLF
                                  or nothing
  Shift_JIS-line, ISO-2022-JP-line, UTF-16LE-line (no byte order mark),
  EUC-JP-line   ja-line-sjis/ ... the same lines converted by iconv to CP932,
                ja-line-jis/      ISO-2022-JP, UTF-16LE and EUC-JP
                ja-line-utf16le/
                ja-line-eucjp/
  English       english/          English manual pages and /usr/share/doc files
                                  (copyright, README, changelogs), decompressed,
                                  pure ASCII only
  Latin-1       latin1/           French and German manual pages (manpages-fr,
                                  manpages-de) converted to ISO-8859-1, each
                                  with accented letters
  legacy:CP:LANG                  other languages' text in a legacy code page
                legacy/cp-lang/   CP (iconv's name), whole files of 3 to 16 KB
                                  cut at a line end (so all of it lies within
                                  the first 20000 bytes), each with at least 40
                                  characters outside ASCII in its first 4000: a
                                  manual page of the language from its start,
                                  or the translations of one message catalogue
                                  one after another (from a random one on);
                                  some with CRLF line ends
  legacy-line:CP:LANG             one-line files: a single line of a
                legacy-line/cp-lang/ translation, 10 to 80 characters with at
                                  least 3 outside ASCII, ended by LF, CRLF or
                                  nothing
                                  The code pages and languages: CP1251 (ru,
                                  uk, bg), KOI8-R (ru), KOI8-U (uk),
                                  ISO-8859-7 (el), ISO-8859-8 (he), TIS-620
                                  (th), ISO-8859-9 (tr), CP1250 and ISO-8859-2
                                  (pl, cs, hu), EUC-KR and CP949 (ko), GB2312,
                                  GBK and GB18030 (zh_CN), BIG5 (zh_TW). Texts
                                  are converted strictly (no //TRANSLIT, no
                                  -c) and must come back unchanged; a text
                                  that does not is passed over (a catalogue's
                                  other translations are still taken).
  binary:KIND   binary/           ELF programs (elf-program) and libraries
                                  (elf-library), PNG pictures (png), gettext
                                  catalogues (mo), compiled Python (pyc), gzip
                                  files (gzip), TrueType/OpenType fonts
                                  (truetype), Type 1 fonts .pfb .pfm .t1
                                  (type1), OpenPGP keyrings (openpgp), GDBM
                                  and Berkeley DB files (dbm), SQLite
                                  databases (sqlite), glibc locale files
                                  (glibc-locale), vim spell files .spl .sug
                                  (vim-spell), TeX font metrics (tfm), virtual
                                  fonts (vf) and packed fonts (pk), zsh
                                  compiled functions (zwc), ICC profiles
                                  (icc), compiled magic (magic-mgc) and
                                  mime.cache (mime-cache); each at most 2 MB
                                  (magic.mgc 16 MB), found by name and told
                                  by libmagic (file) where it knows the
                                  format; a kind the machine has no file of is
                                  left out

A Japanese page is taken when at least 10 kana or kanji stand in its first
4000 characters (so its Japanese text lies within the first 20000 bytes in
every encoding, UTF-16LE included). Each conversion is checked by converting
back with iconv and comparing with the original; a page or line that does not
come back the same is left out of that encoding only. Files with the same
content are taken once per label. Names keep the originals' (a page's name is
`ls.1`, some get `.txt` or lose the extension; a catalogue's text is named
after it, `coreutils.txt`; binaries keep theirs: none, .so.6, .png, .mo,
.pyc, .gz, .ttf, .tfm ...); a name that repeats within a folder gets `_N`
added.

Writes OUTDIR/manifest.tsv (header, then path relative to OUTDIR, label, the
source it came from and the group, one file a line) and prints the count of
each label. OUTDIR must be missing or empty. Standard library, iconv,
msgunfmt and file only.
"""

import argparse
import collections
import glob
import gzip
import hashlib
import os
import random
import re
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
JA_LINES = {            # kind of Japanese line -> number of lines
    "kanji": 30,        # kanji only
    "katakana": 30,     # katakana only
    "short": 60,        # 4 to 10 characters
    "general": 130,     # any line with at least 4 kana or kanji
}
# Other languages' legacy code pages: iconv's name, Python's codec of the same
# name (only to pass over texts quickly that iconv would refuse), languages.
LEGACY = [
    ("CP1251", "cp1251", ["ru", "uk", "bg"]),
    ("KOI8-R", "koi8_r", ["ru"]),
    ("KOI8-U", "koi8_u", ["uk"]),
    ("ISO-8859-7", "iso8859_7", ["el"]),
    ("ISO-8859-8", "iso8859_8", ["he"]),
    ("TIS-620", "tis_620", ["th"]),
    ("ISO-8859-9", "iso8859_9", ["tr"]),
    ("CP1250", "cp1250", ["pl", "cs", "hu"]),
    ("ISO-8859-2", "iso8859_2", ["pl", "cs", "hu"]),
    ("EUC-KR", "euc_kr", ["ko"]),
    ("CP949", "cp949", ["ko"]),
    ("GB2312", "gb2312", ["zh_CN"]),
    ("GBK", "gbk", ["zh_CN"]),
    ("GB18030", "gb18030", ["zh_CN"]),
    ("BIG5", "big5", ["zh_TW"]),
]
LEGACY_WHOLE = 16       # whole files per code page and language
LEGACY_LINES = 30       # one-line files per code page and language
LEGACY_SIZE = (3000, 16000)   # a whole file's size in bytes, cut at a line end
BINARY_LIMIT = 2 * 1024 * 1024   # binaries larger than this are passed over
BINARY_LIMITS = {"magic-mgc": 16 * 1024 * 1024}   # kinds allowed to be larger
BINARIES = [  # kind, count; a kind the machine has no file of is left out
    ("elf-program", 120),
    ("elf-library", 120),
    ("png", 100),
    ("mo", 100),
    ("pyc", 80),
    ("gzip", 60),
    ("truetype", 30),
    ("type1", 40),
    ("openpgp", 20),
    ("dbm", 15),
    ("sqlite", 10),
    ("glibc-locale", 100),
    ("vim-spell", 10),
    ("tfm", 60),
    ("vf", 40),
    ("pk", 20),
    ("zwc", 15),
    ("icc", 20),
    ("magic-mgc", 2),
    ("mime-cache", 2),
]
# Folders walked once for the binary kinds that are found by name and libmagic.
BINARY_ROOTS = ["/usr/share", "/usr/lib", "/etc", "/var/lib", "/var/cache"]
BINARY_PASS_OVER = ("/usr/lib/google-cloud-sdk",)   # not from Debian's archive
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

    def add(self, folder, name, data, label, source, group=""):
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
        self.rows.append((rel, label, source, group))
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


C_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a",
             "b": "\b", "f": "\f", "v": "\v"}


def c_unescape(s):
    out, i = [], 0
    while i < len(s):
        ch = s[i]
        if ch != "\\" or i + 1 == len(s):
            out.append(ch)
            i += 1
            continue
        nxt = s[i + 1]
        if nxt in "01234567":
            j = i + 1
            while j < len(s) and j < i + 4 and s[j] in "01234567":
                j += 1
            out.append(chr(int(s[i + 1:j], 8)))
            i = j
        elif nxt == "x":
            j = i + 2
            while j < len(s) and s[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(chr(int(s[i + 2:j], 16)) if j > i + 2 else "x")
            i = j
        else:
            out.append(C_ESCAPES.get(nxt, nxt))
            i += 2
    return "".join(out)


def catalogue_texts(path):
    """The translations (msgstr, every plural form) of a gettext catalogue, as
    msgunfmt writes them out; [] when it is not in UTF-8 or msgunfmt fails."""
    r = subprocess.run(["msgunfmt", "--no-wrap", path], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL)
    if r.returncode != 0:
        return []
    try:
        po = r.stdout.decode("utf-8")
    except UnicodeDecodeError:
        return []
    fields = []   # [keyword, text] in order: msgctxt, msgid, msgid_plural, msgstr[N]
    for line in po.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith('"'):
            if fields:
                fields[-1][1] += c_unescape(line[1:-1])
            continue
        keyword, _, rest = line.partition(" ")
        fields.append([keyword, c_unescape(rest.strip()[1:-1])])
    texts, msgid = [], None
    for keyword, text in fields:
        if keyword == "msgid":
            msgid = text
        elif keyword.startswith("msgstr"):
            if msgid == "":   # the header
                charset = text.partition("charset=")[2].split("\n", 1)[0].strip()
                if charset and charset.upper() not in ("UTF-8", "UTF8"):
                    return []
            elif text.strip():
                texts.append(text)
    return texts


def catalogues(lang):
    """(path, texts) of each gettext catalogue of the language, sorted by path."""
    return [(p, catalogue_texts(p)) for p in regular_files(f"/usr/share/locale/{lang}/LC_MESSAGES/*.mo")]


def ideograph(ch):
    return "\u4e00" <= ch <= "\u9fff" or "\u3400" <= ch <= "\u4dbf" or ch == "\u3005"


def katakana(ch):
    return "\u30a0" <= ch <= "\u30ff"


def line_end(rng):
    """The end of a one-line file: mostly LF, some CRLF, some none."""
    roll = rng.random()
    return "\n" if roll < 0.6 else "\r\n" if roll < 0.8 else ""


def japanese_lines(c):
    """One-line files of Japanese: single lines of the Japanese message catalogues,
    in UTF-8 and in each Japanese encoding. The kinds: kanji only, katakana only,
    short (4 to 10 characters) and any line with at least 4 kana or kanji."""
    lines = {}
    for path, texts in catalogues("ja"):
        for text in texts:
            for line in text.split("\n"):
                line = line.strip()
                if 4 <= len(line) <= 120 and japanese_count(line) >= 4 and "\t" not in line:
                    lines.setdefault(line, path)
    by_kind = collections.defaultdict(list)
    for line, path in sorted(lines.items()):
        if all(ideograph(ch) for ch in line):
            by_kind["kanji"].append(line)
        elif all(katakana(ch) for ch in line):
            by_kind["katakana"].append(line)
        elif len(line) <= 10:
            by_kind["short"].append(line)
        else:
            by_kind["general"].append(line)
    n = 0
    for kind, count in JA_LINES.items():
        chosen = by_kind[kind]
        c.rng.shuffle(chosen)
        for line in chosen[:count]:
            text = (line + line_end(c.rng)).encode("utf-8")
            n += 1
            name = f"{kind}-{n:04d}.txt" if c.rng.random() < 0.7 else f"{kind}-{n:04d}"
            c.add("ja-line-utf8", name, text, "UTF-8-line", lines[line], kind)
            for folder, label, encoding in (
                    ("ja-line-sjis", "Shift_JIS-line", "CP932"),
                    ("ja-line-jis", "ISO-2022-JP-line", "ISO-2022-JP"),
                    ("ja-line-utf16le", "UTF-16LE-line", "UTF-16LE"),
                    ("ja-line-eucjp", "EUC-JP-line", "EUC-JP")):
                out = lossless(text, encoding)
                if out is not None:
                    c.add(folder, name, out, label, lines[line], kind)


def strict(texts, iconv_name, codec):
    """The texts that iconv converts to the code page without loss (strictly:
    no //TRANSLIT, no -c), as (text, bytes); one iconv run for all of them
    where it can, each alone where one of them is refused."""
    fits = []
    for t in texts:
        try:
            t.encode(codec)
        except UnicodeEncodeError:
            continue
        if "\0" not in t:
            fits.append(t)
    if not fits:
        return []
    joined = lossless("\0".join(fits).encode("utf-8"), iconv_name)
    if joined is not None and joined.count(b"\0") == len(fits) - 1:
        return list(zip(fits, joined.split(b"\0")))
    out = []
    for t in fits:
        b = lossless(t.encode("utf-8"), iconv_name)
        if b is not None:
            out.append((t, b))
    return out


def non_ascii(text):
    return sum(1 for ch in text if ord(ch) >= 0x80)


def cut(data, size):
    """data cut after the last line end within `size` bytes (whole if shorter)."""
    if len(data) <= size:
        return data
    end = data.rfind(b"\n", 0, size)
    return data[:end + 1] if end > 0 else b""


def other_legacy(c):
    """Text of other languages in their legacy code pages, converted strictly
    by iconv from the UTF-8 of the message catalogues and manual pages: whole
    files of several KB and one-line files."""
    sources = {}
    for _iconv, _codec, langs in LEGACY:
        for lang in langs:
            if lang not in sources:
                sources[lang] = (catalogues(lang),
                                 regular_files(f"/usr/share/man/{lang}/**/*.gz"))
    for iconv_name, codec, langs in LEGACY:
        for lang in langs:
            cats, pages = sources[lang]
            tag = f"{iconv_name}:{lang}"
            folder = f"legacy/{iconv_name.lower()}-{lang}"
            whole = 0
            # Whole files: a manual page (from its start) or one catalogue's
            # translations one after another (from a random one on); about
            # half each where the language has manual pages.
            order = [("page", p) for p in pages] + [("catalogue", p) for p, _ in cats]
            c.rng.shuffle(order)
            texts_of = dict(cats)
            pages_taken = 0
            for kind, path in order:
                if whole == LEGACY_WHOLE:
                    break
                if kind == "page":
                    if pages_taken >= LEGACY_WHOLE // 2 and len(cats) > LEGACY_WHOLE:
                        continue
                    data = read_plain(path)
                    try:
                        text = data.decode("utf-8") if data else ""
                    except UnicodeDecodeError:
                        continue
                    pieces = [text]
                    name = c.vary_name(plain_name(path))
                else:
                    texts = texts_of[path]
                    if not texts:
                        continue
                    start = c.rng.randrange(len(texts))
                    pieces = texts[start:] + texts[:start]
                    name = os.path.splitext(os.path.basename(path))[0] + ".txt"
                if c.rng.random() < 0.3:
                    pieces = [t.replace("\n", "\r\n") for t in pieces]
                size = c.rng.randint(*LEGACY_SIZE)
                converted = strict(pieces, iconv_name, codec)
                if not converted:
                    continue
                sep = b"\r\n" if "\r\n" in pieces[0] else b"\n"
                data = cut(sep.join(b for _t, b in converted) + sep, size)
                text = iconv(data, iconv_name, "UTF-8")
                text = text.decode("utf-8") if text else ""
                if len(data) < 2000 or non_ascii(text[:4000]) < 40:
                    continue
                if c.add(folder, name, data, f"legacy:{tag}", path, kind):
                    whole += 1
                    pages_taken += kind == "page"
            # One-line files: a single line of a translation, 10 to 80
            # characters with at least 3 outside ASCII.
            candidates = {}
            for path, texts in cats:
                for text in texts:
                    for line in text.split("\n"):
                        line = line.strip()
                        if 10 <= len(line) <= 80 and non_ascii(line) >= 3 and "\t" not in line:
                            candidates.setdefault(line, path)
            lines = sorted(candidates)
            c.rng.shuffle(lines)
            lines = lines[:LEGACY_LINES * 3]
            n = 0
            for line, data in strict(lines, iconv_name, codec):
                if n == LEGACY_LINES:
                    break
                end = line_end(c.rng).encode("ascii")
                name = f"line-{n + 1:03d}.txt" if c.rng.random() < 0.7 else f"line-{n + 1:03d}"
                if c.add(f"legacy-line/{iconv_name.lower()}-{lang}", name, data + end,
                         f"legacy-line:{tag}", candidates[line], "line"):
                    n += 1
            print(f"  {tag:18} {whole:3} whole, {n:3} lines", file=sys.stderr)


def magic(paths):
    """path -> libmagic's description of it (file -b -N), for many paths at once."""
    out = {}
    paths = list(paths)
    for i in range(0, len(paths), 400):
        chunk = paths[i:i + 400]
        r = subprocess.run(["file", "-b", "-N", "--"] + chunk, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
        lines = r.stdout.decode("utf-8", "replace").splitlines()
        if len(lines) == len(chunk):
            out.update(zip(chunk, lines))
    return out


def walk_files(roots, pass_over=()):
    """Sorted regular files (no links) under the roots."""
    found = []
    for root in roots:
        for folder, dirs, names in os.walk(root):
            if folder.startswith(pass_over):
                dirs[:] = []
                continue
            for name in names:
                p = os.path.join(folder, name)
                if os.path.isfile(p) and not os.path.islink(p):
                    found.append(p)
    return sorted(found)


def binaries(c):
    def head(path, n):
        try:
            with open(path, "rb") as f:
                return f.read(n)
        except OSError:
            return b""

    def size_fits(path, kind):
        try:
            return 0 < os.path.getsize(path) <= BINARY_LIMITS.get(kind, BINARY_LIMIT)
        except OSError:
            return False

    everything = walk_files(BINARY_ROOTS, BINARY_PASS_OVER)

    def named(*endings):
        return [p for p in everything if p.lower().endswith(endings)]

    def described(paths, pattern):
        """The paths whose libmagic description matches the pattern."""
        desc = magic(paths)
        return [p for p in paths if re.search(pattern, desc.get(p, ""))]

    dbs = named(".db", ".dir", ".pag", ".gdbm", ".sqlite", ".sqlite3", ".db3", ".dat")
    dbs_desc = magic(dbs)
    pk = [p for p in everything if re.search(r"\.[0-9]+pk$|\.pk$", p)]
    sources = {
        "elf-program": lambda: [p for p in regular_files("/usr/bin/*") if head(p, 4) == b"\x7fELF"],
        "elf-library": lambda: [p for p in regular_files("/usr/lib/x86_64-linux-gnu/*.so*")
                                if head(p, 4) == b"\x7fELF"],
        "png": lambda: [p for p in regular_files("/usr/share/**/*.png")
                        if head(p, 8) == b"\x89PNG\r\n\x1a\n"],
        "mo": lambda: regular_files("/usr/share/locale/**/*.mo"),
        "pyc": lambda: regular_files("/usr/lib/python3*/**/*.pyc"),
        "gzip": lambda: regular_files("/usr/share/doc/**/*.gz"),
        "truetype": lambda: [p for p in regular_files("/usr/share/fonts/**/*")
                             if p.endswith((".ttf", ".otf", ".ttc", ".woff", ".woff2"))],
        "type1": lambda: described(named(".pfb", ".pfm", ".t1"),
                                   r"PostScript Type 1|Printer Font Metrics|PC bitmap|font"),
        "openpgp": lambda: described(regular_files("/usr/share/keyrings/*.gpg")
                                     + regular_files("/etc/apt/trusted.gpg.d/*.gpg"),
                                     r"OpenPGP|PGP|GPG"),
        "dbm": lambda: [p for p in dbs if re.search(r"dbm|Berkeley DB", dbs_desc.get(p, ""))],
        "sqlite": lambda: [p for p in dbs if "SQLite" in dbs_desc.get(p, "")
                           and head(p, 16) == b"SQLite format 3\0"],
        "glibc-locale": lambda: described(
            [p for p in everything if p.startswith("/usr/lib/locale/")
             and re.search(r"/LC_[A-Z_]+$", p)], r"glibc locale"),
        "vim-spell": lambda: [p for p in named(".spl", ".sug") if "/vim" in p
                              and head(p, 8).startswith((b"VIMspell", b"VIMsug"))],
        "tfm": lambda: described(named(".tfm"), r"TeX font metric"),
        "vf": lambda: described(named(".vf"), r"TeX virtual font"),
        "pk": lambda: described(pk, r"TeX packed font"),
        "zwc": lambda: [p for p in named(".zwc")],
        "icc": lambda: described(named(".icc", ".icm"), r"color profile"),
        "magic-mgc": lambda: described(named(".mgc"), r"magic binary file"),
        "mime-cache": lambda: [p for p in everything if os.path.basename(p) == "mime.cache"],
    }

    for kind, count in BINARIES:
        def accept(path, kind=kind):
            if not size_fits(path, kind):
                return None
            with open(path, "rb") as f:
                data = f.read()
            return "binary", os.path.basename(path), data, f"binary:{kind}"

        found = sources[kind]()
        if found:
            take(c, found, count, accept)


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
    japanese_lines(c)
    other_legacy(c)
    binaries(c)

    with open(os.path.join(args.outdir, "manifest.tsv"), "w", encoding="utf-8") as f:
        f.write("path\tlabel\tsource\tgroup\n")
        for rel, label, source, group in c.rows:
            f.write(f"{rel}\t{label}\t{source}\t{group}\n")
    counts = collections.Counter(label for _, label, _, _ in c.rows)
    for label, n in sorted(counts.items()):
        print(f"  {label:24} {n:5}")
    print(f"  {'all':24} {len(c.rows):5}")


if __name__ == "__main__":
    main()
