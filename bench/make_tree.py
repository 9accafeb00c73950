#!/usr/bin/python3
"""Generates a deterministic folder tree for the scan benchmarks.

    make_tree.py --seed N --files COUNT [--min-size 1024] [--max-size 40960]
                 [--flat] [--classes sjis,iso2022jp,...] OUTDIR

Nested folders (a few levels, varying fan-out) hold COUNT files of random sizes
between --min-size and --max-size bytes. Each file holds one class of content:
Japanese prose in Shift_JIS (code page 932), ISO-2022-JP, UTF-16LE or UTF-8,
English prose in ASCII, or binary. Extensions are mixed (.txt .log .html .dat
.c, none, and a few .exe/.dll that the default extension filter skips).
--flat puts every file in OUTDIR itself; --classes keeps to the classes named
(sjis, iso2022jp, utf16le, utf8, ascii, binary). With either, a seed and count
give other files than without.

Everything comes from one random.Random seeded with N and from the built-in
word lists below, so the same seed and count give a byte-identical tree.
OUTDIR must be missing or empty. Standard library only.
"""

import argparse
import os
import random
import sys

# Japanese sentences. Every character must have a JIS X 0208 form, so that both
# the cp932 and the iso2022_jp codecs take them.
JAPANESE_SENTENCES = [
    "本日は晴天なり。",
    "吾輩は猫である。名前はまだ無い。",
    "どこで生れたかとんと見当がつかぬ。",
    "会議の資料を明日までに送ってください。",
    "この設定ファイルは自動的に生成されました。",
    "変更を保存しないで終了しますか？",
    "東京都千代田区丸の内一丁目。",
    "春はあけぼの。やうやう白くなりゆく山ぎは、少しあかりて、紫だちたる雲の細くたなびきたる。",
    "祇園精舎の鐘の声、諸行無常の響きあり。",
    "ファイルを開くことができませんでした。",
    "ネットワークに接続されていません。",
    "見積書と請求書を添付いたします。",
    "よろしくお願いいたします。",
    "次回の打ち合わせは来週の水曜日です。",
    "エラーが発生しました。管理者に連絡してください。",
    "この文書は社外秘です。",
    "山路を登りながら、こう考えた。",
    "智に働けば角が立つ。情に棹させば流される。",
    "国境の長いトンネルを抜けると雪国であった。",
    "夜の底が白くなった。信号所に汽車が止まった。",
    "ｶﾀｶﾅ",  # half-width katakana: cp932 only, replaced below for ISO-2022-JP
]

JAPANESE_WORDS = [
    "設定", "日本語", "文字化け", "表示", "印刷", "保存", "検索", "置換",
    "東京", "大阪", "名古屋", "福岡", "札幌", "社員", "売上", "報告書",
    "第一章", "目次", "索引", "備考", "合計", "税込", "一覧", "更新日",
    "ソフトウェア", "データベース", "サーバー", "プログラム", "テスト",
]

ENGLISH_SENTENCES = [
    "The quick brown fox jumps over the lazy dog.",
    "Please find the attached report for the third quarter.",
    "All work and no play makes Jack a dull boy.",
    "It was the best of times, it was the worst of times.",
    "The configuration file was generated automatically; do not edit it.",
    "Error: could not open the file for reading.",
    "Meeting notes: budget review, hiring plan, office move.",
    "Call me Ishmael. Some years ago, never mind how long precisely, I went to sea.",
    "In the beginning the Universe was created.",
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit.",
    "Build finished with 0 errors and 3 warnings.",
    "Thank you for your order. It will ship within two business days.",
]

ENGLISH_WORDS = [
    "alpha", "beta", "gamma", "delta", "server", "client", "timeout", "retry",
    "invoice", "total", "customer", "record", "index", "table", "value", "status",
]

FOLDER_WORDS = [
    "docs", "src", "data", "logs", "old", "backup", "projects", "work", "misc",
    "reports", "2019", "2020", "2021", "archive", "tmp", "shared", "tools",
    "資料", "議事録", "プロジェクト",
]

FILE_WORDS = [
    "readme", "notes", "report", "memo", "log", "output", "data", "config",
    "main", "util", "index", "draft", "list", "summary", "result",
    "メモ", "報告", "一覧",
]

CLASSES = ["sjis", "iso2022jp", "utf16le", "utf8", "ascii", "binary"]
CLASS_WEIGHTS = [20, 15, 15, 15, 20, 15]

EXTENSIONS = [".txt", ".log", ".html", ".dat", ".c", "", ".exe", ".dll"]
EXTENSION_WEIGHTS = [30, 15, 12, 12, 10, 13, 4, 4]

MAX_DEPTH = 4


def japanese_line(rng, for_jis):
    parts = []
    for _ in range(rng.randint(1, 4)):
        if rng.random() < 0.7:
            s = rng.choice(JAPANESE_SENTENCES)
        else:
            s = "".join(rng.choice(JAPANESE_WORDS) for _ in range(rng.randint(2, 6))) + "。"
        parts.append(s)
    # Mixed lines, as real documents have: ASCII words, numbers and markup.
    if rng.random() < 0.3:
        parts.insert(rng.randrange(len(parts) + 1),
                     " %s %d " % (rng.choice(ENGLISH_WORDS), rng.randint(0, 99999)))
    line = "".join(parts)
    if for_jis:
        # ISO-2022-JP has no half-width katakana.
        line = line.replace("ｶﾀｶﾅ", "カタカナ")
    return line


def english_line(rng):
    parts = []
    for _ in range(rng.randint(1, 4)):
        if rng.random() < 0.7:
            parts.append(rng.choice(ENGLISH_SENTENCES))
        else:
            parts.append(" ".join(rng.choice(ENGLISH_WORDS)
                                  for _ in range(rng.randint(3, 9))) + ".")
    return " ".join(parts)


def text_bytes(rng, size, make_line, codec, prefix=b""):
    """Lines of text encoded with `codec` until `size` bytes, cut to exactly `size`."""
    chunks = [prefix]
    total = len(prefix)
    newline = "\r\n" if rng.random() < 0.4 else "\n"
    while total < size:
        data = (make_line() + newline).encode(codec)
        chunks.append(data)
        total += len(data)
    return b"".join(chunks)[:size]


def binary_bytes(rng, size):
    """Executable-like bytes: a small header, stretches of zeros and random data."""
    out = bytearray(b"MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00")
    while len(out) < size:
        kind = rng.random()
        n = rng.randint(16, 2048)
        if kind < 0.25:
            out += bytes(n)
        elif kind < 0.35:
            out += english_line(rng).encode("ascii") + b"\x00"
        else:
            out += rng.randbytes(n)
    return bytes(out[:size])


def content(rng, cls, size):
    if cls == "sjis":
        return text_bytes(rng, size, lambda: japanese_line(rng, False), "cp932")
    if cls == "iso2022jp":
        return text_bytes(rng, size, lambda: japanese_line(rng, True), "iso2022_jp")
    if cls == "utf16le":
        bom = b"\xff\xfe" if rng.random() < 0.5 else b""
        return text_bytes(rng, size, lambda: japanese_line(rng, False), "utf-16-le", bom)
    if cls == "utf8":
        return text_bytes(rng, size, lambda: japanese_line(rng, False), "utf-8")
    if cls == "ascii":
        return text_bytes(rng, size, lambda: english_line(rng), "ascii")
    return binary_bytes(rng, size)


def make_folders(rng, count):
    """Relative folder paths (root is ""), each parent listed before its children."""
    folders = [""]
    depth = {"": 0}
    children = {"": set()}
    while len(folders) < count:
        # Favouring recent folders gives deep chains next to wide, flat ones.
        if rng.random() < 0.5:
            parent = folders[-rng.randint(1, min(len(folders), 8))]
        else:
            parent = rng.choice(folders)
        if depth[parent] >= MAX_DEPTH:
            continue
        name = rng.choice(FOLDER_WORDS)
        if name in children[parent]:
            name = "%s_%d" % (name, len(folders))
        children[parent].add(name)
        path = os.path.join(parent, name) if parent else name
        folders.append(path)
        depth[path] = depth[parent] + 1
        children[path] = set()
    return folders


def main():
    ap = argparse.ArgumentParser(description="Generate a deterministic benchmark tree.")
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--files", type=int, required=True)
    ap.add_argument("--min-size", type=int, default=1024)
    ap.add_argument("--max-size", type=int, default=40960)
    ap.add_argument("--flat", action="store_true", help="no subfolders: every file in OUTDIR")
    ap.add_argument("--classes", default=",".join(CLASSES),
                    help="comma-separated classes of content to use (default: all)")
    ap.add_argument("outdir")
    args = ap.parse_args()
    classes = args.classes.split(",")
    if not classes or any(c not in CLASSES for c in classes):
        ap.error("--classes takes a comma-separated list of: " + ",".join(CLASSES))
    weights = [CLASS_WEIGHTS[CLASSES.index(c)] for c in classes]
    if args.files < 0 or args.min_size < 0 or args.max_size < args.min_size:
        ap.error("need --files >= 0 and 0 <= --min-size <= --max-size")
    if os.path.exists(args.outdir):
        if not os.path.isdir(args.outdir) or os.listdir(args.outdir):
            ap.error("%s exists and is not an empty folder" % args.outdir)

    rng = random.Random(args.seed)
    folders = [""] if args.flat else make_folders(rng, max(1, args.files // 25))
    for f in folders:
        os.makedirs(os.path.join(args.outdir, f), exist_ok=True)

    counts = {c: 0 for c in CLASSES}
    skipped_ext = 0
    total = 0
    used = set()
    for i in range(args.files):
        folder = rng.choice(folders)
        cls = rng.choices(classes, weights)[0]
        ext = rng.choices(EXTENSIONS, EXTENSION_WEIGHTS)[0]
        size = rng.randint(args.min_size, args.max_size)
        name = "%s%05d%s" % (rng.choice(FILE_WORDS), i, ext)
        path = os.path.join(folder, name) if folder else name
        assert path not in used
        used.add(path)
        data = content(rng, cls, size)
        with open(os.path.join(args.outdir, path), "wb") as out:
            out.write(data)
        counts[cls] += 1
        skipped_ext += ext in (".exe", ".dll")
        total += len(data)

    by_class = " ".join("%s=%d" % (c, counts[c]) for c in CLASSES)
    print("make_tree: %d files (%d .exe/.dll) in %d folders, %d bytes; %s; seed %d -> %s"
          % (args.files, skipped_ext, len(folders), total, by_class, args.seed, args.outdir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
