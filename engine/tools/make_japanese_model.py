#!/usr/bin/python3
"""Makes engine/JapaneseModel.inc: the numbers behind "this run reads as
Japanese text", measured on real text of this machine's Debian packages.

    make_japanese_model.py [--report] [OUT]

Text in other languages' legacy code pages (Cyrillic, Greek, Hebrew, Thai,
Turkish, Central European, Arabic; Korean, Chinese) fits the byte classes of
Shift_JIS and EUC-JP, and ASCII or UTF-8 data fits UTF-16. Read in the wrong
code page such text gives characters too, but not the ones Japanese text is
made of: kana, Japanese punctuation and the common kanji. So:

1. Every character of JIS X 0208 (94 x 94 cells) gets a frequency bucket from
   Japanese text (the Japanese manual pages of manpages-ja and the Japanese
   message catalogues under /usr/share/locale/ja): 3 for the characters that
   make up the first 75% of all characters, 2 up to 97%, 1 for the rest that
   occur, 0 for those that never do.
2. A character read from bytes falls in one of kClassCount classes: its row
   group (symbols, full-width letters, hiragana, katakana, Greek/Cyrillic/box
   drawing, rows 9-15, level-1 kanji, level-2 kanji, rows 85-94) with its
   bucket, or half-width katakana, an IBM extension kanji, a JIS X 0212
   character, an unassigned or user-defined code, a byte that starts no
   character.
3. For each of the three readings (Shift_JIS, EUC-JP, UTF-16LE) the weight of
   a class is the log of how much more often Japanese text in that encoding
   gives it than other text read in it does: other languages' message
   catalogues strictly converted into their legacy code pages (each code page
   weighs the same), and for UTF-16LE also ASCII, UTF-8 text and program
   files read as UTF-16LE. Weights are in eighths of a nat, clipped.

The detection adds the weights of a window of characters from where a run
starts and takes the run for Japanese text when the sum reaches kThreshold.
With --report the script also prints, for single lines and whole texts of
each kind, how often that holds, so the threshold can be checked.

Standard library only; /usr/share/locale/*/LC_MESSAGES/*.mo and
/usr/share/man/ja must be there (packages manpages-ja and the programs whose
catalogues are read: gettext, coreutils, and so on).
"""

import argparse
import collections
import glob
import gettext
import gzip
import math
import os
import random
import re
import sys

WINDOW = 48        # characters in a window, from the start of the run
SCALE = 8          # weights are in 1/SCALE nats
CLIP = (-48, 24)   # no one character decides more than this
THRESHOLD = 24     # three nats: the window must be e^3 times likelier Japanese
TEXT_SHARE = 0.85  # Japanese text's chances: the measured text's, the words'
DICT_SHARE = 0.10  # and the rest spread over each row group
HALF_KANA_SHARE = 0.001
NIBBLE_ZERO = 10   # cells' weights are stored as nibbles: (n - 10) * 5 eighths
NIBBLE_STEP = 5

# Row groups of JIS X 0208 (rows counted from 1).
def row_group(row):
    if row <= 2: return 0       # symbols and punctuation
    if row == 3: return 1       # full-width digits and letters
    if row == 4: return 2       # hiragana
    if row == 5: return 3       # katakana
    if row <= 8: return 4       # Greek, Cyrillic, box drawing
    if row <= 15: return 5      # NEC row 13 in code page 932, else empty
    if row <= 47: return 6      # level-1 kanji
    if row <= 84: return 7      # level-2 kanji
    return 8                    # NEC-selected IBM extensions in code page 932
GROUPS = 9
CELLS = 94 * 94                 # a JIS X 0208 character is its cell, 0 to CELLS - 1
HALF_KANA = CELLS               # then the characters outside JIS X 0208
IBM_EXT = CELLS + 1
JIS0212 = CELLS + 2
UNASSIGNED = CELLS + 3          # an unassigned or user-defined code
BAD_BYTE = CELLS + 4            # a byte that starts no character
SPECIALS = 5

OTHER = {  # code page -> languages whose catalogues it carries
    "cp1251": ["ru", "uk", "bg"], "koi8_r": ["ru"], "koi8_u": ["uk"],
    "iso8859_7": ["el"], "iso8859_8": ["he"], "tis_620": ["th"],
    "iso8859_9": ["tr"], "cp1250": ["pl", "cs", "hu", "sk", "sl", "hr"],
    "iso8859_2": ["pl", "cs", "hu"], "cp1256": ["ar", "fa"],
    "iso8859_1": ["fr", "de", "es"], "cp1258": ["vi"],
    "euc_kr": ["ko"], "cp949": ["ko"], "gb2312": ["zh_CN"], "gbk": ["zh_CN"],
    "gb18030": ["zh_CN"], "big5": ["zh_TW"], "cp866": ["ru"], "cp855": ["ru"],
    "mac_cyrillic": ["ru"], "cp1255": ["he"], "cp1253": ["el"], "cp874": ["th"],
    "johab": ["ko"], "cp1254": ["tr"],
}


CJK_CODE_PAGES = ("euc_kr", "cp949", "gb2312", "gbk", "gb18030", "big5")


def cell_of_sjis(lead, trail):
    """(row, cell) of JIS X 0208 for a Shift_JIS pair with lead <= 0xEF."""
    row = (lead - 0x81 if lead <= 0x9F else lead - 0xC1) * 2 + 1
    if trail >= 0x9F:
        return row + 1, trail - 0x9E
    return row, trail - 0x3F - (1 if trail >= 0x80 else 0)


def build_assigned():
    """Which codes each encoding assigns, asked of Python's codecs."""
    cp932 = [[False] * 95 for _ in range(95)]
    ibm = set()
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                ch = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            if 0xE000 <= ord(ch) <= 0xF8FF:
                continue  # user-defined
            if lead >= 0xFA:
                ibm.add((lead, trail))
            elif lead <= 0xEF:
                r, c = cell_of_sjis(lead, trail)
                cp932[r][c] = True
    euc = [[False] * 95 for _ in range(95)]
    x0212 = [[False] * 95 for _ in range(95)]
    for r in range(1, 95):
        for c in range(1, 95):
            for table, prefix in ((euc, b""), (x0212, b"\x8f")):
                try:
                    ch = (prefix + bytes([r + 0xA0, c + 0xA0])).decode("euc_jp")
                    table[r][c] = len(ch) == 1 and not 0xE000 <= ord(ch) <= 0xF8FF
                except UnicodeDecodeError:
                    pass
    return cp932, ibm, euc, x0212


class Reader:
    """Reads bytes as characters of one encoding, as the detection does."""

    def __init__(self, assigned):
        self.cp932, self.ibm, self.euc, self.x0212 = assigned
        self.unit_cache = {}

    def jis_class(self, r, c, table):
        if not table[r][c]:
            return UNASSIGNED
        return (r - 1) * 94 + (c - 1)

    def sjis(self, b):
        out, i, n = [], 0, len(b)
        while i < n:
            x = b[i]
            if x < 0x80:
                i += 1
                continue
            if 0xA1 <= x <= 0xDF:
                out.append((i, HALF_KANA)); i += 1; continue
            lead = 0x81 <= x <= 0x9F or 0xE0 <= x <= 0xFC
            if lead and i + 1 < n and (0x40 <= b[i + 1] <= 0x7E or 0x80 <= b[i + 1] <= 0xFC):
                t = b[i + 1]
                if x >= 0xFA:
                    k = IBM_EXT if (x, t) in self.ibm else UNASSIGNED
                elif x >= 0xF0:
                    k = UNASSIGNED
                else:
                    r, c = cell_of_sjis(x, t)
                    k = self.jis_class(r, c, self.cp932)
                out.append((i, k)); i += 2; continue
            out.append((i, BAD_BYTE)); i += 1
        return out

    def eucjp(self, b):
        out, i, n = [], 0, len(b)
        hi = lambda k: k < n and 0xA1 <= b[k] <= 0xFE
        while i < n:
            x = b[i]
            if x < 0x80:
                i += 1
                continue
            if hi(i) and hi(i + 1):
                out.append((i, self.jis_class(x - 0xA0, b[i + 1] - 0xA0, self.euc))); i += 2; continue
            if x == 0x8E and i + 1 < n and 0xA1 <= b[i + 1] <= 0xDF:
                out.append((i, HALF_KANA)); i += 2; continue
            if x == 0x8F and hi(i + 1) and hi(i + 2):
                ok = self.x0212[b[i + 1] - 0xA0][b[i + 2] - 0xA0]
                out.append((i, JIS0212 if ok else UNASSIGNED)); i += 3; continue
            out.append((i, BAD_BYTE)); i += 1
        return out

    def utf16(self, b, parity=0):
        out = []
        for i in range(parity, len(b) - 1, 2):
            u = b[i] | b[i + 1] << 8
            if u < 0x80:
                continue
            if 0xFF61 <= u <= 0xFF9F:
                out.append((i, HALF_KANA)); continue
            if 0xD800 <= u <= 0xDFFF or 0xE000 <= u <= 0xF8FF:
                out.append((i, UNASSIGNED)); continue
            s = self.unit_cache.get(u)
            if s is None:
                try:
                    s = chr(u).encode("cp932")
                except UnicodeEncodeError:
                    s = b""
                self.unit_cache[u] = s
            if len(s) != 2:
                out.append((i, BAD_BYTE)); continue
            if s[0] >= 0xFA:
                out.append((i, IBM_EXT)); continue
            r, c = cell_of_sjis(s[0], s[1])
            out.append((i, self.jis_class(r, c, self.cp932)))
        return out


def mo_texts(lang):
    texts = []
    for path in sorted(glob.glob(f"/usr/share/locale/{lang}/LC_MESSAGES/*.mo")):
        try:
            with open(path, "rb") as f:
                catalog = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        for key, value in sorted(catalog.items(), key=lambda kv: str(kv[0])):
            if key and isinstance(value, str) and value.strip():
                texts.append((os.path.basename(path), value))
    return texts


def man_texts():
    texts = []
    for path in sorted(glob.glob("/usr/share/man/ja/**/*.gz", recursive=True)):
        try:
            raw = gzip.open(path).read().decode("utf-8")
        except Exception:
            continue
        lines = [l for l in raw.splitlines() if l and not l.startswith((".", "'"))]
        texts.append((os.path.basename(path), re.sub(r"\\f[BIRP]|\\-|\\\(..", "", "\n".join(lines))))
    return texts


def japanese(text):
    return sum(1 for ch in text if "\u3040" <= ch <= "\u30ff" or "\u4e00" <= ch <= "\u9fff")


def held_out(name):
    """Catalogues and pages kept out of the measurement, to check it on."""
    return sum(name.encode()) % 5 == 0



def group_of(token):
    return row_group(token // 94 + 1) if token < CELLS else GROUPS + token - CELLS


def weights_for(pja, pdict, pfor):
    """Weight of every token: log of how much likelier Japanese text gives it.

    Japanese text's chance of a character mixes its frequency in the measured
    text (TEXT_SHARE), in the dictionaries' words (DICT_SHARE: a kanji the
    measured text happened not to use is still a word's kanji) and the average
    of its row group (the rest). The other side's chance is the measured
    frequency with a little of its group's average, for characters the
    measured text never gave."""
    sizes = collections.Counter(group_of(t) for t in range(CELLS + SPECIALS))
    def share(counter):
        total = sum(counter.values()) or 1
        groups = collections.Counter()
        for t, v in counter.items():
            groups[group_of(t)] += v
        return (lambda t: counter[t] / total), (lambda t: groups[group_of(t)] / total / sizes[group_of(t)])
    text, text_group = share(pja)
    words, _ = share(pdict)
    other, other_group = share(pfor)
    def a(t):
        p = TEXT_SHARE * text(t) + DICT_SHARE * words(t) + (1 - TEXT_SHARE - DICT_SHARE) * text_group(t)
        # Half-width katakana is Japanese text too (older systems, forms, receipts),
        # though the measured text hardly uses it.
        return max(p, HALF_KANA_SHARE) if t == HALF_KANA else p + 1e-9
    def f(t):
        return 0.95 * other(t) + 0.05 * other_group(t) + 1e-9
    return [max(CLIP[0], min(CLIP[1], round(SCALE * math.log(a(t) / f(t))))) for t in range(CELLS + SPECIALS)]


def dictionary_words():
    """The words of the EUC-JP dictionaries of skkdic and edict, one each."""
    words = []
    for path in ("/usr/share/skk/SKK-JISYO.L", "/usr/share/edict/edict"):
        try:
            raw = open(path, "rb").read().decode("euc_jp", "replace")
        except OSError:
            continue
        for line in raw.splitlines():
            if line.startswith(";"):
                continue
            words.extend(w for w in re.split(r"[\s/\[\];]+", line) if japanese(w))
    return words


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--report", action="store_true")
    ap.add_argument("out", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "JapaneseModel.inc"))
    args = ap.parse_args()

    ja = [(n, t) for n, t in mo_texts("ja") + man_texts() if japanese(t) >= 1]
    train_ja = [t for n, t in ja if not held_out(n)]
    reader = Reader(build_assigned())
    words = dictionary_words()
    encodings = {"sjis": ("cp932", reader.sjis), "eucjp": ("euc_jp", reader.eucjp),
                 "utf16": ("utf-16-le", reader.utf16)}

    def distribution(blobs, read):
        c = collections.Counter()
        for b in blobs:
            c.update(k for _, k in read(b))
        return c

    def encode_all(texts, codec):
        out = []
        for t in texts:
            try:
                out.append(t.encode(codec))
            except UnicodeEncodeError:
                pass
        return out

    other = {cp: [t for lang in langs for n, t in mo_texts(lang) if not held_out(n)]
             for cp, langs in OTHER.items()}
    other = {cp: ts for cp, ts in other.items() if ts}
    ascii_texts = [t for n, t in mo_texts("en@quot") + mo_texts("de") if not held_out(n)]
    programs = []
    for path in sorted(glob.glob("/usr/bin/*"))[:400:4] + sorted(glob.glob("/usr/lib/x86_64-linux-gnu/*.so*"))[:200:4]:
        try:
            programs.append(open(path, "rb").read(20000))
        except OSError:
            pass

    weights = {}
    for name, (codec, read) in encodings.items():
        pja = distribution(encode_all(train_ja, codec), read)
        pdict = distribution(encode_all(words, codec), read)
        # Each other source weighs the same: a nominal 100,000 characters.
        sources = []
        if name == "utf16":
            sources.append([t.encode("utf-8") for t in ascii_texts])
            for cp in ("gbk", "euc_kr", "cp1251", "iso8859_7"):
                sources.append([t.encode("utf-8") for t in other.get(cp, [])])
            sources.append(programs)
            readers = [lambda b: reader.utf16(b, 0), lambda b: reader.utf16(b, 1)]
        else:
            sources = [encode_all(ts, cp) for cp, ts in sorted(other.items())]
            readers = [read]
        pfor = collections.Counter()
        for blobs in sources:
            for rd in readers:
                d = distribution(blobs, rd)
                s = sum(d.values()) or 1
                for k, v in d.items():
                    pfor[k] += 100000 * v / s
        w = weights_for(pja, pdict, pfor)
        if name == "eucjp":
            # Rows 1 to 3 (punctuation, symbols, full-width digits and letters)
            # hold the same characters at the same codes in the Chinese and
            # Korean legacy sets, whose text alone reaches the EUC-JP search
            # in bulk: those rows are weighed against Chinese and Korean text.
            cjk = collections.Counter()
            for cp in CJK_CODE_PAGES:
                d = distribution(encode_all(other.get(cp, []), cp), read)
                total = sum(d.values()) or 1
                for k, v in d.items():
                    cjk[k] += 100000 * v / total
            w_cjk = weights_for(pja, pdict, cjk)
            for k in range(3 * 94):
                w[k] = w_cjk[k]
            # Full-width digits and letters (row 3) are as much Chinese news as
            # Japanese text, and the measured text has too few of either to
            # tell: they weigh for neither.
            for k in range(2 * 94, 3 * 94):
                w[k] = 0
        w[UNASSIGNED] = CLIP[0]
        for r in range(1, 95):
            for c in range(1, 95):
                table = reader.euc if name == "eucjp" else reader.cp932
                if not table[r][c]:
                    w[(r - 1) * 94 + c - 1] = CLIP[0]
        weights[name] = w

    if args.report:
        report(reader, weights, ja, other, encodings)

    write(args.out, reader, weights)


def window_score(tokens, start, w):
    return sum(w[k] for _, k in tokens[start:start + WINDOW])


def first_run_score(tokens, w):
    """Score at the first four characters in a row (no ASCII between), or None."""
    for s in range(len(tokens) - 3):
        if tokens[s + 3][0] - tokens[s][0] <= 9 and all(tokens[s + j][1] < CELLS or tokens[s + j][1] in (IBM_EXT, JIS0212) for j in range(4)):
            return window_score(tokens, s, w)
    return None


def report(reader, weights, ja, other, encodings):
    held_ja = [t for n, t in ja if held_out(n)]
    lines_ja = [l for t in held_ja for l in t.splitlines() if japanese(l) >= 4][:4000]
    for name, (codec, read) in encodings.items():
        w = weights[name]
        print(f"== {name}: specials {w[CELLS:]}; cells by weight {sorted(collections.Counter(w[:CELLS]).items())}")
        def rate(blobs, rd=read, show=0):
            scores = [(first_run_score(rd(b), w), b) for b in blobs]
            scores = [s for s in scores if s[0] is not None]
            for sc, b in [x for x in scores if x[0] < THRESHOLD][:show]:
                print("    fails", sc, b.decode(codec, "replace")[:50])
            return len(scores), sum(1 for s, _ in scores if s >= THRESHOLD)
        n, ok = rate([l.encode(codec, "ignore") for l in lines_ja], show=5)
        print(f"  Japanese lines: {ok}/{n} pass")
        n, ok = rate([t.encode(codec, "ignore")[:20000] for t in held_ja])
        print(f"  Japanese texts: {ok}/{n} pass")
        for probe in ["山田太郎", "東京都千代田区", "大阪府大阪市北区梅田", "鈴木一郎", "株式会社", "日本語入力", "漢字変換", "情報処理学会", "ファイル", "名前を付けて保存", "※注意事項", "警報 (仮想)"]:
            print("   ", probe, window_score(read(probe.encode(codec)), 0, w))
        if name == "utf16":
            continue
        for cp, langs in sorted(OTHER.items()):
            held = [t for lang in langs for nm, t in mo_texts(lang) if held_out(nm)]
            blobs = []
            for t in held:
                try:
                    blobs.append(t.encode(cp))
                except UnicodeEncodeError:
                    pass
            n, bad = rate(blobs)
            whole = b"\n".join(blobs)
            pieces = [whole[k:k + 8000] for k in range(0, min(len(whole), 400000), 8000)]
            m, badw = rate(pieces)
            print(f"  {cp:10} lines {bad}/{n} pass   texts {badw}/{m} pass")


def write(path, reader, weights):
    """Weights of cells as nibbles: weight = (nibble - kNibbleZero) * kNibbleStep
    eighths; nibble 0 is a cell the encoding does not assign."""
    def nibble(v, assigned):
        return max(1, min(15, round(v / NIBBLE_STEP) + NIBBLE_ZERO)) if assigned else 0
    def rows(values, per=24):
        return "\n".join("    " + ", ".join(f"0x{v:02x}" for v in values[k:k + per]) + ","
                         for k in range(0, len(values), per))
    def bits(flags):
        return [sum(flags[k + j] << j for j in range(8) if k + j < len(flags)) for k in range(0, len(flags), 8)]
    x0212 = bits([1 if reader.x0212[r][c] else 0 for r in range(1, 95) for c in range(1, 95)])
    ibm = bits([1 if (lead, t) in reader.ibm else 0 for lead in (0xFA, 0xFB, 0xFC) for t in range(0x100)])
    with open(path, "w") as f:
        f.write("// Made by engine/tools/make_japanese_model.py from the text of this\n"
                "// machine's Debian packages; make it again with that script, do not edit.\n\n")
        f.write(f"inline constexpr int kWindow = {WINDOW};\n")
        f.write(f"inline constexpr int kThreshold = {THRESHOLD};\n")
        f.write(f"inline constexpr int kNibbleZero = {NIBBLE_ZERO};\n")
        f.write(f"inline constexpr int kNibbleStep = {NIBBLE_STEP};\n\n")
        f.write("// JIS X 0212 cells EUC-JP assigns, a bit each, row by row from row 1 cell 1.\n")
        f.write(f"inline constexpr unsigned char kJis0212Assigned[{len(x0212)}] = {{\n{rows(x0212)}\n}};\n\n")
        f.write("// IBM extension codes of code page 932 (leads FA-FC, trails 00-FF), a bit each.\n")
        f.write(f"inline constexpr unsigned char kIbmExtensionAssigned[{len(ibm)}] = {{\n{rows(ibm)}\n}};\n\n")
        for name in ("sjis", "eucjp", "utf16"):
            w = weights[name]
            table = reader.euc if name == "eucjp" else reader.cp932
            cells = [nibble(w[k], table[k // 94 + 1][k % 94 + 1]) for k in range(CELLS)]
            packed = [cells[k] | cells[k + 1] << 4 for k in range(0, CELLS, 2)]
            f.write(f"// {name}: the weight of each JIS X 0208 cell (two a byte, the first in the\n"
                    f"// low nibble, row by row; 0 for a cell the encoding does not assign), then\n"
                    f"// of half-width katakana, IBM extension, JIS X 0212, unassigned, bad byte.\n")
            f.write(f"inline constexpr unsigned char kCells_{name}[{len(packed)}] = {{\n{rows(packed)}\n}};\n")
            f.write(f"inline constexpr signed char kSpecials_{name}[{SPECIALS}] = {{{', '.join(str(v) for v in w[CELLS:])}}};\n\n")


if __name__ == "__main__":
    main()
