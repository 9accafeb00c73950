#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Each class of input the scanner meets gets a seed: Shift-JIS text, JIS text
with escapes, UTF-16LE Japanese and English, binary with zero bytes, and double-
byte text cut off at the end. Inputs that once crashed a target are kept in the
same folders under names beginning with "crash-" and are never rewritten here.
"""
import os
import sys

JA = "日本語のテキストです。漢字とかなを含みます。"
EN = "Plain English text without any Japanese at all.\n"


def seeds():
    sjis = JA.encode("cp932")
    jis = ("abc " + JA + " def").encode("iso2022_jp")
    u16ja = (JA + "\n").encode("utf-16-le")
    u16en = EN.encode("utf-16-le")
    binary = bytes((i * 37 + 11) % 256 for i in range(512))
    return {
        "shift_jis.txt": b"abc" + sjis + b"\r\n",
        "shift_jis_cut_pair.txt": b"x" + sjis[:7],
        "iso2022jp.txt": jis,
        "iso2022jp_escape_at_end.txt": b"abc\x1b$B",
        "iso2022jp_cut_pair.txt": b"\x1b$BF|K",
        "iso2022jp_two_byte_start.txt": b"F|K\\$\"\x1b(Bok",
        "iso2022jp_other_escapes.txt": b"\x1b$@F|\x1b(Jx\x1b$B\n!",
        "utf16le_japanese.bin": u16ja,
        "utf16le_english.bin": u16en,
        "utf16le_cut_unit.bin": u16ja[:-3],
        "utf16le_no_form.bin": ("한국어 😀 " + JA).encode("utf-16-le"),
        "binary_with_zeros.bin": binary,
        "halfwidth_kana.txt": "ｱｲｳｴｵ ｶｷｸｹｺ".encode("cp932"),
        "ascii.txt": EN.encode("ascii"),
        "long_shift_jis.txt": (JA * 40).encode("cp932"),
    }


def hit_text_seeds():
    """Windows of the hit viewer. The search takes the first byte as its
    control: word length in the low 3 bits, start position + 4 in the rest."""
    sjis = JA.encode("cp932")
    word = "漢字".encode("cp932")
    return {
        "search_double_byte_word.bin": bytes([len(word) | 4 << 3]) + word + b"ab" + sjis,
        "search_on_trail_byte.bin": bytes([2 | 4 << 3]) + b"\\a" + "ソ".encode("cp932") + b"abc",
        "search_negative_start.bin": bytes([1]) + b"xx\r\nx",
        "cr_as_trail_byte.txt": b"\x93\r\r\n" + sjis + b"\r",
        "utf16le_crlf.bin": (JA + "\r\n" + EN + "\r").encode("utf-16-le") + b"z",
        "jis_inside_pair.txt": ("abc " + JA).encode("iso2022_jp")[8:] + b"ok",
        "jis_escape_near_limit.txt": b"x" * 3519 + b"\x1b$B" + b"F|K\\",
        "eucjp_inside_pair.txt": ("ab" + JA + "ｶﾀｶﾅ\r\n").encode("euc_jp")[3:],
        "eucjp_inside_katakana.txt": "ｶﾀｶﾅ丂".encode("euc_jp")[1:],
    }


def exec_line_seeds():
    """Exec lines of desktop entries, as the file-type database holds them."""
    return {
        "plain.txt": b"gedit %U",
        "options.txt": b"/usr/bin/gedit --new-window %U",
        "quoted.txt": b'"/opt/My Ed/ed" %F',
        "escapes.txt": b'sh -c "echo \\"x\\" \\$HOME" %f',
        "env.txt": b"env X=1 prog %f",
        "codes.txt": b"app %i %c %k %% %u",
        "unclosed.txt": b'"/opt/ed %f',
        "no_code.txt": b"mousepad",
    }


def settings_reader_seeds():
    """Settings files: the program's own, QSettings' escapes and typed values,
    names in other encodings, and lines cut off or run together."""
    own = ("[CView]\nCVh=320\nCVw=500\nSpW=200\nstDir=/home/u/\u65e5\u672c/\n\n"
           "[Recent%20File%20List]\nFile1=/a.txt\n\n"
           "[Settings]\nEdType=1019\nHowSh=1026\neName=\"/opt/My Ed/ed\"\n"
           "nList0=EXE\nyList0=[NULL]\n").encode("utf-8")
    return {
        "own.ini": own,
        "own_crlf_bom.ini": b"\xef\xbb\xbf" + own.replace(b"\n", b"\r\n"),
        "legacy_bytes.ini": b"[CView]\nstDir=/home/u/\x93\xfa\x96\x7b/\n[Settings]\neName=/opt/\xe9diteur\n",
        "escapes.ini": (b'[General]\na="x, y"\nb=\\x3042\\0\\x31\\101\\r\\n\nc=@@at\n'
                        b'[%General]\nk%U65E5\\x=1, 2 ,3\nd = " sp " \n'),
        "typed.ini": (b"[Settings]\nv=@Variant(\\0\\0\\0\\v\\0\\xff\\xff\\xff\\xff)\n"
                      b"r=@Rect(0 0 1 1)\ni=@Invalid()\ns=@String(x)\nb=@ByteArray(\xff)\n"),
        "comments.ini": b"; top\n[S]\na=1;c\n  ;x=2\nb=\"q;=\"\n[T\nc=3",
        "continued.ini": b"[S]\na=x\\\r\ny\nb=\"open\n[T]\nc=1\nd=\\",
    }


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for target in ("detect_fuzzer", "jis_to_sjis_fuzzer", "cp932_decode_fuzzer", "hit_text_fuzzer",
                   "exec_line_fuzzer", "settings_reader_fuzzer"):
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        if target == "exec_line_fuzzer":
            corpus = exec_line_seeds()
        elif target == "settings_reader_fuzzer":
            corpus = settings_reader_seeds()
        else:
            corpus = {**seeds(), **(hit_text_seeds() if target == "hit_text_fuzzer" else {})}
        for name, data in corpus.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
