#include "engine/BinaryFormat.h"

#include <cstdint>

#include "engine/BinaryFormatData.h"

// How a signature is made safe against text. Text in an 8-bit encoding (ASCII,
// Shift_JIS, EUC-JP, UTF-8, Latin-1) never holds the bytes 00-06, 10-19 or
// 1C-1F; BEL to CR, SO/SI, ESC and ^Z (the end of old DOS files) are left out of
// that set because text may hold them. So every signature checks a byte of that
// set at a fixed place, or follows the structure to where one must be. UTF-16LE
// text holds those bytes all the time (ASCII has 00 in every second byte,
// Japanese punctuation U+3000-U+303F has 00-3F in every first byte), but never a
// code unit below U+0020 other than tab to CR, nor a lone surrogate; most
// signatures check such a unit too. The others hold, read as UTF-16, code units
// no Japanese text has in that order (CJK extension A ideographs, which code
// page 932 lacks, next to Latin or Hangul letters, Yi syllables, Arabic
// presentation forms); each says which. A head too short to hold the places a
// signature checks is not recognised.

namespace binaryformat {
namespace {

using namespace detail;

// The table directory of a TrueType or OpenType font: a table count of 1 to 100,
// the three search fields derived from it, and the table records (tag, checksum,
// offset, length). The table whose data comes first in the file starts just past
// the directory, below 64 KiB, so among the records in the head one has an
// offset whose two high bytes are zero, at an even place: a NUL code unit. (The
// first record, in tag order, may point anywhere: a DSIG table listed first is
// often stored at the end.)
bool SfntDirectory(Bytes h, int n) {
  if (n < 28) return false;
  const unsigned tables = Be16(h + 4);
  if (tables < 1 || tables > 100) return false;
  unsigned range = 16, selector = 0;
  while (range * 2 <= tables * 16) range *= 2, ++selector;
  if (Be16(h + 6) != range || Be16(h + 8) != selector || Be16(h + 10) != tables * 16 - range)
    return false;
  const int directoryEnd = 12 + 16 * static_cast<int>(tables);
  for (int record = 12; record + 16 <= n && record < directoryEnd; record += 16) {
    const std::uint32_t offset = Be32(h + record + 8);
    if (offset < 65536 && offset >= static_cast<std::uint32_t>(directoryEnd)) return true;
  }
  return false;
}

// A zip local file header: "PK" 03 04 (control bytes), then version, flags and
// method, little-endian; one of them must read as a control code unit (method 0
// stored or 8 deflate, flags 0, version 20 do), so no UTF-16 text matches.
bool ZipLocalHeader(Bytes h, int n, int at) {
  if (!At(h, n, at, "PK\x03\x04") || n < at + 10) return false;
  return ControlUnit(Le16(h + at + 4)) || ControlUnit(Le16(h + at + 6)) ||
         ControlUnit(Le16(h + at + 8));
}

// A POSIX or GNU tar header: "ustar" and a NUL at 257 ("ustar\0" or
// "ustar  \0"), a name of fewer than 98 bytes (its padding ends in two zero
// bytes at an even place, a NUL unit), and the header checksum (the sum of its
// 512 bytes, the checksum field counted as spaces) matching the octal number at
// 148. Longer names come in a header of their own named "././@LongLink".
bool TarHeader(Bytes h, int n) {
  if (n < 512 || !(At(h, n, 257, "ustar\0") || At(h, n, 257, "ustar  \0")) || !Zero(h, n, 98, 100))
    return false;
  unsigned sum = 0;
  int signedSum = 0;
  for (int k = 0; k < 512; ++k) {
    const unsigned char c = (k >= 148 && k < 156) ? ' ' : h[k];
    sum += c;
    signedSum += static_cast<signed char>(c);
  }
  int k = 148;
  while (k < 156 && h[k] == ' ') ++k;
  unsigned stored = 0;
  int digits = 0;
  for (; k < 156 && h[k] >= '0' && h[k] <= '7'; ++k, ++digits) stored = stored * 8 + (h[k] - '0');
  if (digits == 0 || (k < 156 && h[k] != 0 && h[k] != ' ')) return false;
  return stored == sum || static_cast<int>(stored) == signedSum;
}

// A "newc" cpio header: "070701" or "070702", thirteen fields of eight hex
// digits, then the first name, whose length counts its closing NUL. As UTF-16
// the digits are units U+3030-U+6666, "07" an extension A ideograph.
bool CpioHeader(Bytes h, int n) {
  if (n < 110 || !At(h, n, 0, "07070") || (h[5] != '1' && h[5] != '2')) return false;
  unsigned nameSize = 0;
  for (int k = 6; k < 110; ++k) {
    const unsigned char c = h[k];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
    if (k >= 94 && k < 102) nameSize = nameSize * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return nameSize >= 1 && nameSize <= 4096 && 110 + static_cast<int>(nameSize) <= n &&
         h[110 + nameSize - 1] == 0;
}

// An ar archive (static libraries, Debian packages): "!<arch>\n" is all ASCII,
// so the first member's header must be well formed (ending in "`\n") and the
// members read must hold a byte no text holds (a symbol table's binary counts,
// object code, a package's compressed parts). An archive of text files is text.
const char* ArArchive(Bytes h, int n) {
  if (n < 68 || !At(h, n, 0, "!<arch>\n") || h[66] != '`' || h[67] != '\n') return nullptr;
  if (!AnyNonTextByte(h, 68, n)) return nullptr;
  return At(h, n, 8, "debian-binary") ? "deb" : "ar";
}

// Python bytecode, 3.7 and later: a two-byte magic number of 3000-3799 (0B B8 to
// 0E D7), CR LF, then a flag word of 0 to 3 whose zero bytes make both a NUL and a
// control code unit. Python 2.7: 03 F3 0D 0A, the 03 a control byte, and the
// marshalled code object 'c' after the four-byte time stamp.
const char* PythonBytecode(Bytes h, int n) {
  if (n < 16 || h[2] != 0x0D || h[3] != 0x0A) return nullptr;
  if (h[1] >= 0x0B && h[1] <= 0x0E && Le16(h) >= 3000 && Le16(h) < 3800 && h[4] <= 3 &&
      Zero(h, n, 5, 8))
    return "Python bytecode";
  if (h[0] == 0x03 && h[1] == 0xF3 && h[8] == 'c') return "Python bytecode";
  return nullptr;
}

// Terminfo compiled entries: magic 0432 (1A 01) or 01036 (1E 02, wide numbers),
// then the name size and the counts of booleans, numbers and strings, each
// within the terminfo limits, and the names ending in NUL. 01, 02 and 1E are
// control bytes; as UTF-16, U+011A or U+021E followed by units of ASCII symbols
// or controls (the counts), which no Japanese text begins with.
bool Terminfo(Bytes h, int n) {
  if (n < 12) return false;
  if (!((h[0] == 0x1A && h[1] == 0x01) || (h[0] == 0x1E && h[1] == 0x02))) return false;
  const unsigned names = Le16(h + 2), bools = Le16(h + 4), numbers = Le16(h + 6);
  const unsigned strings = Le16(h + 8);
  if (names < 2 || names > 4096 || bools > 64 || numbers > 64 || strings > 1024) return false;
  return 12 + static_cast<int>(names) <= n && h[12 + names - 1] == 0;
}

const char* Riff(Bytes h, int n) {
  // "RIFF", a little-endian size, the form type, then the first chunk: an id of
  // four printable bytes and a size below 16 MiB, whose top byte is a NUL. Read
  // as UTF-16, "RIFF" and the form types are CJK extension A ideographs, which no
  // Japanese text holds.
  if (n < 20) return nullptr;
  for (int k = 12; k < 16; ++k)
    if (h[k] < 0x20 || h[k] > 0x7E) return nullptr;
  if (h[19] != 0) return nullptr;
  if (At(h, n, 8, "WAVE")) return "WAV";
  if (At(h, n, 8, "AVI ")) return "AVI";
  if (At(h, n, 8, "WEBP")) return "WebP";
  if (At(h, n, 8, "RMID")) return "MIDI";
  if (At(h, n, 8, "ACON")) return "animated cursor";
  if (At(h, n, 8, "CDXA")) return "Video CD";
  return nullptr;
}

// Matroska and WebM: the EBML magic 1A 45 DF A3 (as UTF-16, an extension A
// ideograph and a Yi syllable), and a DocType element (42 82, a size byte 8x)
// naming "webm" or "matroska" within the header, after the version elements
// (42 86 81 01...) or a long size, which hold a control byte.
const char* Ebml(Bytes h, int n) {
  const int end = n < 64 ? n : 64;
  for (int k = 4; k + 2 < end; ++k) {
    if (h[k] != 0x42 || h[k + 1] != 0x82 || (h[k + 2] & 0xF0) != 0x80) continue;
    if (!AnyNonTextByte(h, 4, k)) return nullptr;
    if (At(h, n, k + 3, "webm")) return "WebM";
    if (At(h, n, k + 3, "matroska")) return "Matroska";
    return nullptr;
  }
  return nullptr;
}

// Zstandard: 28 B5 2F FD. B5 then "/" is neither Shift_JIS, EUC-JP nor UTF-8,
// and as UTF-16 it reads as a Hangul syllable then an Arabic presentation form,
// but in Latin-1 it is "(µ/ý". So the frame header is followed to the first
// block's header (its type not the reserved one, its size at most 128 KiB), and
// the bytes from the frame descriptor on must hold one no text holds.
bool Zstd(Bytes h, int n) {
  if (n < 8 || !At(h, n, 0, "\x28\xB5\x2F\xFD") || (h[4] & 0x08) != 0) return false;
  const unsigned descriptor = h[4], fcsFlag = descriptor >> 6, dictFlag = descriptor & 3;
  const bool singleSegment = (descriptor & 0x20) != 0;
  static constexpr int kDictSize[4] = {0, 1, 2, 4}, kFcsSize[4] = {0, 2, 4, 8};
  const int block = 5 + (singleSegment ? 0 : 1) + kDictSize[dictFlag] +
                    (fcsFlag == 0 && singleSegment ? 1 : kFcsSize[fcsFlag]);
  if (block + 3 > n || ((h[block] >> 1) & 3) == 3 || h[block + 2] > 0x10) return false;
  return AnyNonTextByte(h, 4, block + 3);
}

// The formats told by their first byte (the ones of BinaryFormatData.cpp aside).
const char* IdentifyByFirstByte(Bytes h, int n) {
  switch (h[0]) {
    case 0x00:
      // ISO base media (MP4, MOV, M4A, 3GP, HEIF, AVIF): a big-endian box size,
      // whose top two zero bytes are a NUL unit, then a box type.
      if (h[1] == 0 && n >= 8 &&
          (At(h, n, 4, "ftyp") || At(h, n, 4, "moov") || At(h, n, 4, "mdat") ||
           At(h, n, 4, "wide") || At(h, n, 4, "free") || At(h, n, 4, "skip") ||
           At(h, n, 4, "pnot")))
        return "ISO media";
      // MPEG program stream (pack header) and MPEG video (sequence header).
      if (At(h, n, 0, "\0\0\x01\xBA")) return "MPEG-PS";
      if (At(h, n, 0, "\0\0\x01\xB3")) return "MPEG video";
      if (At(h, n, 0, "\0\0\0\x0CjP  \r\n\x87\n")) return "JPEG 2000";
      if (At(h, n, 0, "\0asm\x01\0\0\0")) return "WebAssembly";
      // Windows icons and cursors: type 1 or 2, 1 to 255 images, the first
      // image's reserved byte zero and its data after the directory.
      if ((At(h, n, 0, "\0\0\x01\0") || At(h, n, 0, "\0\0\x02\0")) && n >= 22 && h[4] != 0 &&
          h[5] == 0 && h[9] == 0 && Le32(h + 14) != 0 && Le32(h + 18) >= 6u + 16u * h[4] &&
          Le32(h + 18) < (1u << 24))
        return h[2] == 1 ? "ICO" : "CUR";
      if (At(h, n, 0, "\0\x01\0\0") && SfntDirectory(h, n)) return "TrueType";
      return nullptr;
    case 0x01:
      // X11 PCF bitmap font: "\1fcp", then a small little-endian table count.
      if (At(h, n, 0, "\x01" "fcp") && n >= 8 && h[4] != 0 && Zero(h, n, 5, 8)) return "PCF";
      return nullptr;
    case 0x04:
      // LZ4 frame: 04 22 4D 18 (as UTF-16, a mathematical sign then a Mongolian
      // letter), then a frame descriptor of version 01.
      if (At(h, n, 0, "\x04\x22\x4D\x18") && n >= 5 && (h[4] & 0xC0) == 0x40) return "lz4";
      return nullptr;
    case 0x1A:
      if (At(h, n, 0, "\x1A\x45\xDF\xA3")) return Ebml(h, n);
      return Terminfo(h, n) ? "terminfo" : nullptr;
    case 0x1B:
      // Lua bytecode: ESC "Lua" (no ISO-2022 escape; as UTF-16, an extension A
      // ideograph first), a version byte 5.0-5.5 and a format byte of zero.
      if (At(h, n, 0, "\x1BLua") && n >= 6 && h[4] >= 0x50 && h[4] <= 0x55 && h[5] == 0)
        return "Lua bytecode";
      return nullptr;
    case 0x1E:
      return Terminfo(h, n) ? "terminfo" : nullptr;
    case 0x1F:
      // gzip: 1F 8B, method 8 (deflate), flags with the reserved bits clear,
      // and a known operating system byte. Read as UTF-16, 1F 8B 08 xx is a CJK
      // ideograph followed by U+0008 to U+1F08, which no Japanese text holds.
      if (h[1] == 0x8B && h[2] == 0x08 && n >= 10 && (h[3] & 0xE0) == 0 &&
          (h[9] <= 13 || h[9] == 255))
        return "gzip";
      return nullptr;
    case '!':
      return ArArchive(h, n);
    case '%':
      // PDF: "%PDF-1.x" is ASCII, so the head must also hold a byte no text holds
      // (compressed streams, binary fonts); a PDF of plain ASCII is left alone.
      // As UTF-16, "%PDF" is a CJK then an extension A ideograph.
      if (At(h, n, 0, "%PDF-") && n >= 8 && h[5] >= '1' && h[5] <= '9' && h[6] == '.' &&
          AnyNonTextByte(h, 8, n))
        return "PDF";
      return nullptr;
    case '(':
      return Zstd(h, n) ? "zstd" : nullptr;
    case '0':
      return CpioHeader(h, n) ? "cpio" : nullptr;
    case '7':
      if (At(h, n, 0, "7z\xBC\xAF\x27\x1C")) return "7z";
      return nullptr;
    case '8':
      // Photoshop: "8BPS", version 1 or 2 (big-endian), six reserved zero bytes.
      if (At(h, n, 0, "8BPS\0") && n >= 12 && (h[5] == 1 || h[5] == 2) && Zero(h, n, 6, 12))
        return "PSD";
      return nullptr;
    case '<':
      // Qt translations (.qm): a 16-byte magic with the control bytes 18 and 1C.
      if (At(h, n, 0, "\x3C\xB8\x64\x18\xCA\xEF\x9C\x95\xCD\x21\x1C\xBF\x60\xA1\xBD\xDD"))
        return "Qt translations";
      return nullptr;
    case 'B':
      // LLVM bitcode: "BC" C0 DE (as UTF-16, DEC0 is a low surrogate with no high
      // one before it), then the first block's header and 32-bit length, whose
      // high bytes are zero.
      if (At(h, n, 0, "BC\xC0\xDE") && n >= 12 && AnyNonTextByte(h, 4, 12) &&
          AnyControlUnit(h, 4, 12))
        return "LLVM bitcode";
      // BMP: "BM", the file size, four reserved zero bytes (two NUL units) and
      // a known info header size.
      if (h[1] == 'M' && n >= 18 && Zero(h, n, 6, 10) && Zero(h, n, 15, 18)) {
        const unsigned info = h[14];
        if (info == 12 || info == 16 || info == 40 || info == 52 || info == 56 || info == 64 ||
            info == 108 || info == 124)
          return "BMP";
      }
      // bzip2: "BZh1"-"BZh9" and the block magic "1AY&SY" are ASCII; after the
      // block's CRC, the first block's origin pointer (below 900000) leaves byte
      // 14 at 0-6, a control byte. An empty stream has the end magic, 17 72 ...
      // As UTF-16, "BZh" and a digit are a CJK and an extension A ideograph.
      if (h[1] == 'Z' && n >= 15 && h[2] == 'h' && h[3] >= '1' && h[3] <= '9') {
        if (At(h, n, 4, "1AY&SY") && h[14] <= 6) return "bzip2";
        if (At(h, n, 4, "\x17\x72\x45\x38\x50\x90")) return "bzip2";
      }
      return nullptr;
    case 'J':
      // Java module (.jmod): "JM", version 1.0 (01 00: a control unit), then a zip.
      if (At(h, n, 0, "JM\x01\0") && ZipLocalHeader(h, n, 4)) return "Java module";
      return nullptr;
    case 'F':
      // Flash video: "FLV", version 1, flags, header size 9 (big-endian).
      if (At(h, n, 0, "FLV\x01") && n >= 9 && (h[4] & 0xFA) == 0 && At(h, n, 5, "\0\0\0\x09"))
        return "FLV";
      return nullptr;
    case 'G':
      // GIF: "GIF87a"/"GIF89a" (ASCII), so the screen descriptor after it (the
      // width's and height's high bytes, the background index, the aspect byte,
      // usually 0) must hold a byte no text holds. As UTF-16, "GIF8" is two
      // extension A ideographs.
      if ((At(h, n, 0, "GIF87a") || At(h, n, 0, "GIF89a")) && n >= 13 && AnyNonTextByte(h, 6, 13))
        return "GIF";
      // GVariant data (GResource bundles, compiled GSettings schemas): "GVariant"
      // then eight zero bytes.
      if (At(h, n, 0, "GVariant") && Zero(h, n, 8, 16)) return "GVariant";
      // GObject introspection typelib: its magic ends in CR LF ^Z, then the
      // major version, 1 to 6 (a control byte).
      if (At(h, n, 0, "GOBJ\nMETADATA\r\n\x1A") && n >= 17 && h[16] >= 1 && h[16] <= 6)
        return "typelib";
      return nullptr;
    case 'I':
      // TIFF, little-endian: "II*" and a NUL, then the first directory's offset.
      // As UTF-16, an extension A ideograph then "*".
      if (At(h, n, 0, "II*\0") && n >= 8 && Le32(h + 4) >= 8) return "TIFF";
      // ID3v2 tag (MP3 and other audio): "ID3", major version 2-4 (a control
      // byte), revision 0, flags with the low bits clear, a size of four 7-bit
      // bytes. As UTF-16: an extension A ideograph, then U+0233-U+0433.
      if (At(h, n, 0, "ID3") && n >= 10 && h[3] >= 2 && h[3] <= 4 && h[4] == 0 &&
          (h[5] & 0x0F) == 0 && ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0)
        return "MP3";
      return nullptr;
    case 'M':
      // TIFF, big-endian: "MM", a NUL, "*", the first directory's offset. As
      // UTF-16, an extension A ideograph then a mathematical operator.
      if (At(h, n, 0, "MM\0*") && n >= 8 && Be32(h + 4) >= 8) return "TIFF";
      if (At(h, n, 0, "MThd\0\0\0\x06")) return "MIDI";
      if (At(h, n, 0, "MSCF\0\0\0\0")) return "cab";
      // Windows and EFI programs: "MZ", then e_lfanew at 3C, below 64 KiB (two
      // zero bytes at an even place), pointing inside the head to "PE\0\0".
      if (h[1] == 'Z' && n >= 0x40 && h[0x3E] == 0 && h[0x3F] == 0) {
        const int pe = static_cast<int>(Le16(h + 0x3C));
        if (pe >= 0x40 && At(h, n, pe, "PE\0\0")) return "PE";
      }
      return nullptr;
    case 'O':
      // Ogg: "OggS", version 0, the first page flagged as beginning a stream,
      // granule position 0 (eight zero bytes).
      if (At(h, n, 0, "OggS\0\x02") && Zero(h, n, 6, 14)) return "Ogg";
      if (At(h, n, 0, "OTTO\0") && SfntDirectory(h, n)) return "OpenType";
      return nullptr;
    case 'P':
      if (ZipLocalHeader(h, n, 0)) return "zip";
      // Free Pascal compiled unit: "PPU", three version digits, then the
      // compiler's version and flags, with both a control byte and a control
      // code unit among them.
      if (At(h, n, 0, "PPU") && n >= 16 && h[3] >= '0' && h[3] <= '9' && h[4] >= '0' &&
          h[4] <= '9' && h[5] >= '0' && h[5] <= '9' && AnyNonTextByte(h, 6, 16) &&
          AnyControlUnit(h, 6, 16))
        return "Free Pascal unit";
      // An empty zip (end of central directory, disk numbers zero) and a split
      // archive's marker before the first local header.
      if (At(h, n, 0, "PK\x05\x06\0\0\0\0")) return "zip";
      if (At(h, n, 0, "PK\x07\x08") && ZipLocalHeader(h, n, 4)) return "zip";
      return nullptr;
    case 'R':
      if (At(h, n, 0, "RIFF")) return Riff(h, n);
      // RAR 4 and RAR 5: "Rar!" ^Z BEL then a NUL (or 01 NUL). As UTF-16, a
      // CJK ideograph, a Roman numeral, then a Syriac letter.
      if (At(h, n, 0, "Rar!\x1A\x07\0") || At(h, n, 0, "Rar!\x1A\x07\x01\0")) return "rar";
      return nullptr;
    case 'T':
      // Compiled time zone data: "TZif", a version byte, fifteen zero bytes.
      if (At(h, n, 0, "TZif") && n >= 20 && (h[4] == 0 || (h[4] >= '2' && h[4] <= '4')) &&
          Zero(h, n, 5, 20))
        return "TZif";
      return nullptr;
    case ']':
      // Legacy LZMA (.lzma): properties byte 5D, the dictionary size (little-
      // endian, a multiple of 64 KiB, so its two low bytes are NULs), then the
      // uncompressed size, unknown (all FF; as UTF-16, U+FFFF is no character)
      // or below 2^40 (zero bytes at 10-12, a NUL unit).
      if (n >= 13 && h[1] == 0 && h[2] == 0 && Le32(h + 1) != 0 &&
          (Zero(h, n, 10, 13) || (Le32(h + 5) == 0xFFFFFFFFu && Le32(h + 9) == 0xFFFFFFFFu)))
        return "lzma";
      return nullptr;
    case 'f':
      // FLAC: "fLaC", then the STREAMINFO block: type 0 (maybe flagged last),
      // length 34 as 00 00 22.
      if (At(h, n, 0, "fLaC") && n >= 8 && (h[4] & 0x7F) == 0 && At(h, n, 5, "\0\0\x22"))
        return "FLAC";
      return nullptr;
    case 'g':
      // GIMP image: "gimp xcf " and "file" or a version, a NUL, then the width
      // (big-endian, below 64 KiB: a NUL unit).
      if (At(h, n, 0, "gimp xcf ") && n >= 16 && h[13] == 0 && h[14] == 0 && h[15] == 0)
        return "XCF";
      return nullptr;
    case 'h':
      // SquashFS: "hsqs", then the block size at 12, a power of two of 4 KiB to
      // 1 MiB (zero bytes), and its log2 at 22.
      if (At(h, n, 0, "hsqs") && n >= 24) {
        const std::uint32_t block = Le32(h + 12);
        if (block >= 4096 && block <= (1u << 20) && (block & (block - 1)) == 0 &&
            (1u << Le16(h + 22)) == block)
          return "squashfs";
      }
      return nullptr;
    case 't':
      // TrueType collection: "ttcf", version 1.0 or 2.0 (00 0x 00 00).
      if (At(h, n, 0, "ttcf\0") && n >= 12 && (h[5] == 1 || h[5] == 2) && Zero(h, n, 6, 8) &&
          Zero(h, n, 8, 10))
        return "TTC";
      if (At(h, n, 0, "true\0\x01\0\0") && SfntDirectory(h, n)) return "TrueType";
      return nullptr;
    case 'w':
      // WOFF and WOFF2: the signature, the wrapped font's flavour, then a
      // reserved 16-bit field of zero at 14 (a NUL unit).
      if ((At(h, n, 0, "wOFF") || At(h, n, 0, "wOF2")) && n >= 16 && Zero(h, n, 14, 16) &&
          (At(h, n, 4, "\0\x01\0\0") || At(h, n, 4, "OTTO") || At(h, n, 4, "true") ||
           At(h, n, 4, "ttcf")))
        return h[3] == 'F' ? "WOFF" : "WOFF2";
      return nullptr;
    case 'X':
      // X cursor theme file: "Xcur", header size 16 (10 00 00 00: NUL units).
      if (At(h, n, 0, "Xcur\x10\0\0\0")) return "X cursor";
      return nullptr;
    case 0x7F:
      // ELF: 7F "ELF", class and byte order 1 or 2, version 1, then padding of
      // zero bytes (NUL units).
      if (At(h, n, 0, "\x7F" "ELF") && n >= 16 && (h[4] == 1 || h[4] == 2) &&
          (h[5] == 1 || h[5] == 2) && h[6] == 1 && Zero(h, n, 9, 16))
        return "ELF";
      return nullptr;
    case 0x80:
      // PostScript Type 1 font, binary form (.pfb): segment marker 80 01, a
      // little-endian length below 16 MiB (zero top byte), then "%!".
      if (h[1] == 0x01 && n >= 8 && h[5] == 0 && h[6] == '%' && h[7] == '!')
        return "Type 1 font";
      return nullptr;
    case 0x89:
      // PNG: the 8-byte signature (89, CR LF, ^Z, LF), then the IHDR chunk's
      // length 13 (00 00 00 0D: a NUL unit).
      if (At(h, n, 0, "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR")) return "PNG";
      return nullptr;
    case 0x95:
      // gettext catalogue, big-endian: 95 04 12 DE (as UTF-16, DE12 is a low
      // surrogate with no high one before it), revision 0.0 to 1.1.
      if (At(h, n, 0, "\x95\x04\x12\xDE\0") && n >= 8 && h[5] <= 1 && h[6] == 0 && h[7] <= 1)
        return "gettext catalogue";
      return nullptr;
    case 0xCA:
      // CA FE BA BE (as UTF-16, an Arabic presentation form then a Hangul
      // syllable): a Java class (major version 45 and up, minor 0 to 3, or FFFF
      // for preview features) or a Mach-O universal binary (a small count of
      // architectures); both hold NULs.
      if (At(h, n, 0, "\xCA\xFE\xBA\xBE") && n >= 8) {
        if (h[6] == 0 && h[7] >= 45 && ((h[4] == 0 && h[5] <= 3) || Le16(h + 4) == 0xFFFF))
          return "Java class";
        if (Zero(h, n, 4, 7) && h[7] >= 1 && h[7] < 45) return "Mach-O";
      }
      return nullptr;
    case 0xCE:
    case 0xCF:
      // Mach-O, little-endian (32 or 64 bits): the CPU type's middle bytes and
      // the file type's top bytes are zero.
      if (h[1] == 0xFA && h[2] == 0xED && h[3] == 0xFE && n >= 16 && h[5] == 0 && h[6] == 0 &&
          Zero(h, n, 13, 16))
        return "Mach-O";
      return nullptr;
    case 0xDE:
      // LLVM bitcode in its wrapper: DE C0 17 0B (17 a control byte), version 0.
      if (At(h, n, 0, "\xDE\xC0\x17\x0B\0\0\0\0")) return "LLVM bitcode";
      // gettext catalogue, little-endian: DE 12 04 95 (12 a control byte), then
      // the revision 0.0 to 1.1: the minor part a code unit U+0000 or U+0001.
      if (At(h, n, 0, "\xDE\x12\x04\x95") && n >= 8 && h[4] <= 1 && h[5] == 0 && h[6] <= 1 &&
          h[7] == 0)
        return "gettext catalogue";
      return nullptr;
    case 0xED:
      // RPM package: ED AB EE DB, format 3.0.
      if (At(h, n, 0, "\xED\xAB\xEE\xDB\x03\0")) return "rpm";
      return nullptr;
    case 0xFD:
      if (At(h, n, 0, "\xFD" "7zXZ\0")) return "xz";
      return nullptr;
    case 0xFE:
      // Mach-O, big-endian: FE ED FA CE/CF (not the BOM FE FF), CPU type's top
      // bytes zero.
      if (h[1] == 0xED && h[2] == 0xFA && (h[3] == 0xCE || h[3] == 0xCF) && Zero(h, n, 4, 6))
        return "Mach-O";
      // Java key store: FE ED FE ED, version 1 or 2 (big-endian: NUL units).
      if (At(h, n, 0, "\xFE\xED\xFE\xED\0\0\0") && n >= 8 && (h[7] == 1 || h[7] == 2))
        return "Java key store";
      return nullptr;
    case 0xFF:
      // JPEG: FF D8 FF and a marker; as UTF-16, U+D8FF is a high surrogate not
      // followed by a low one. Its first segment (length, "JFIF\0", "Exif\0")
      // holds a NUL within 20 bytes.
      if (h[1] == 0xD8 && h[2] == 0xFF && h[3] >= 0xC0 && h[3] != 0xFF && n >= 24) {
        for (int k = 4; k < 24; ++k)
          if (h[k] == 0) return "JPEG";
      }
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

const char* IdentifyBinaryFormat(const unsigned char* h, int n) {
  if (h == nullptr || n < 4) return nullptr;
  if (const char* pyc = PythonBytecode(h, n)) return pyc;
  if (TarHeader(h, n)) return "tar";  // the magic is at 257; the name comes first
  if (const char* format = IdentifyByFirstByte(h, n)) return format;
  return detail::IdentifyDataFormat(h, n);
}

}  // namespace binaryformat
