#include "engine/BinaryFormatData.h"

#include <initializer_list>

// Data files of system tools. As everywhere (see the top of BinaryFormat.cpp),
// each signature checks a byte no 8-bit text holds, and a code unit no UTF-16
// text holds or units no Japanese text has in that order. Where a format's magic
// alone is not enough (TeX's fonts begin with small numbers; an OpenPGP key with
// two bytes), the structure is followed until lengths must add up or zero bytes
// must stand at a place only the structure gives.

namespace binaryformat::detail {
namespace {

// ---- OpenPGP keys and GnuPG's own files ----------------------------------

// The elliptic curves a version 4 key names, by the object identifier after its
// length byte.
struct Curve {
  int len;
  const char* oid;
};
constexpr Curve kCurves[] = {
    {9, "\x2B\x06\x01\x04\x01\xDA\x47\x0F\x01"},       // Ed25519
    {10, "\x2B\x06\x01\x04\x01\x97\x55\x01\x05\x01"},  // Curve25519
    {8, "\x2A\x86\x48\xCE\x3D\x03\x01\x07"},           // NIST P-256
    {5, "\x2B\x81\x04\x00\x22"},                       // NIST P-384
    {5, "\x2B\x81\x04\x00\x23"},                       // NIST P-521
    {5, "\x2B\x81\x04\x00\x0A"},                       // secp256k1
    {9, "\x2B\x24\x03\x03\x02\x08\x01\x01\x07"},       // brainpoolP256r1
    {9, "\x2B\x24\x03\x03\x02\x08\x01\x01\x0B"},       // brainpoolP384r1
    {9, "\x2B\x24\x03\x03\x02\x08\x01\x01\x0D"},       // brainpoolP512r1
    {3, "\x2B\x65\x71"},                               // Ed448
    {3, "\x2B\x65\x6F"},                               // X448
};

// A multiprecision integer at h[p] within h[..end): a bit count of 1 to 16384,
// then that many bits, the first byte's highest set bit where the count says.
// Moves p past it.
bool Mpi(Bytes h, int n, int& p, int end) {
  if (p + 3 > end || p + 3 > n) return false;
  const unsigned bits = Be16(h + p);
  if (bits == 0 || bits > 16384 || h[p + 2] >> ((bits - 1) % 8) != 1) return false;
  p += 2 + static_cast<int>((bits + 7) / 8);
  return p <= end;
}

// A curve's object identifier at h[p], one of kCurves. Moves p past it.
bool CurveOid(Bytes h, int n, int& p) {
  if (p >= n) return false;
  const int len = h[p];
  for (const Curve& c : kCurves)
    if (c.len == len && p + 1 + len <= n && std::memcmp(h + p + 1, c.oid, len) == 0) {
      p += 1 + len;
      return true;
    }
  return false;
}

// An OpenPGP key, as keyrings (pubring.gpg, /usr/share/keyrings) and exported
// keys hold it: a packet of tag 6, a public key (old format 98/99, new format
// C6), or tag 5, a secret key (94/95, C5); version 4, a time stamp, the
// algorithm, then the key's public fields, which must end exactly where the
// packet's length says: RSA, DSA and Elgamal keys are two to four integers whose
// bit counts match their first bytes; elliptic-curve keys a known curve's
// identifier and a point (and for ECDH its key derivation fields); the newer
// native keys a fixed number of bytes. A secret key's protection byte (0 or
// 253-255) follows them, its secret fields fill the rest. The next packet must
// follow, one that follows a key in a keyring (a signature, trust, user ID or
// user attribute). The version 04 is a control byte. As UTF-16 these are lengths
// that must add up, which no text's characters do: the packet's length and each
// bit count fix where the next field starts, and there a field must match again.
bool OpenPgpKey(Bytes h, int n) {
  int b = 0;
  unsigned len = 0;
  const bool secret = h[0] == 0x94 || h[0] == 0x95 || h[0] == 0xC5;
  if (h[0] == 0x98 || h[0] == 0x94) {
    len = h[1], b = 2;
  } else if (h[0] == 0x99 || h[0] == 0x95) {
    len = Be16(h + 1), b = 3;
  } else if ((h[0] == 0xC6 || h[0] == 0xC5) && h[1] < 192) {
    len = h[1], b = 2;
  } else if ((h[0] == 0xC6 || h[0] == 0xC5) && h[1] < 224) {
    len = ((h[1] - 192u) << 8) + h[2] + 192, b = 3;
  } else {
    return false;
  }
  const int end = b + static_cast<int>(len);
  if (len < 12 || end >= n || h[b] != 4) return false;
  const unsigned algorithm = h[b + 5];
  int p = b + 6;
  int integers = 0;
  switch (algorithm) {
    case 1: case 2: case 3: integers = 2; break;  // RSA: n, e
    case 16: integers = 3; break;                 // Elgamal: p, g, y
    case 17: integers = 4; break;                 // DSA: p, q, g, y
    case 19: case 22:                             // ECDSA, EdDSA: a point
      if (!CurveOid(h, n, p)) return false;
      integers = 1;
      break;
    case 18:  // ECDH: a point, then 03 01, a hash and a cipher
      if (!CurveOid(h, n, p) || !Mpi(h, n, p, end) || p + 4 > end || h[p] != 3 || h[p + 1] != 1)
        return false;
      p += 4;
      break;
    case 25: p += 32; break;  // X25519
    case 26: p += 56; break;  // X448
    case 27: p += 32; break;  // Ed25519
    case 28: p += 57; break;  // Ed448
    default: return false;
  }
  for (int k = 0; k < integers; ++k)
    if (!Mpi(h, n, p, end)) return false;
  if (secret ? p >= end || (h[p] != 0 && h[p] < 253) : p != end) return false;
  const unsigned next = h[end];
  if ((next & 0x80) == 0) return false;
  const unsigned tag = (next & 0x40) ? next & 0x3F : (next >> 2) & 0x0F;
  return tag == 2 || tag == 12 || tag == 13 || tag == 17;
}

// ---- databases ---------------------------------------------------------------

// GDBM: the magic 13579ACD to 13579AD1 in the machine's byte order (13 a control
// byte), then the block size, a power of two from 512 to 64 KiB: little-endian
// its high half is 00 00 or 01 00, big-endian 00 00, a NUL or U+0001 unit.
bool Gdbm(Bytes h, int n) {
  if (n < 8) return false;
  std::uint32_t block = 0;
  if (h[1] == 0x9A && h[2] == 0x57 && h[3] == 0x13 && h[0] >= 0xCD && h[0] <= 0xD1)
    block = Le32(h + 4);
  else if (h[0] == 0x13 && h[1] == 0x57 && h[2] == 0x9A && h[3] >= 0xCD && h[3] <= 0xD1)
    block = Be32(h + 4);
  return block >= 512 && block <= 65536 && (block & (block - 1)) == 0;
}

// Berkeley DB 2 and later: the access method's magic at 12, in the machine's
// byte order, then its version and the page size (a power of two, 512 to 64 KiB).
// Little-endian, the magic's top bytes 0x 00 are a control byte and a control
// unit (U+0004 to U+0007); big-endian, the version's top bytes 00 00 a NUL unit.
// Berkeley DB 1.85 puts the magic at 0, then the version (2 hash, 3 btree).
const char* BerkeleyDb(Bytes h, int n) {
  if (n < 24) return nullptr;
  struct Method {
    std::uint32_t magic;
    std::uint32_t minVersion, maxVersion;
  };
  static constexpr Method kMethods[] = {
      {0x061561, 4, 10},  // hash
      {0x053162, 6, 10},  // btree and recno
      {0x042253, 1, 4},   // queue
      {0x074582, 1, 1},   // heap
  };
  const bool little = Le32(h + 12) < (1u << 24);
  const std::uint32_t magic = little ? Le32(h + 12) : Be32(h + 12);
  const std::uint32_t version = little ? Le32(h + 16) : Be32(h + 16);
  const std::uint32_t page = little ? Le32(h + 20) : Be32(h + 20);
  for (const Method& m : kMethods)
    if (magic == m.magic && version >= m.minVersion && version <= m.maxVersion && page >= 512 &&
        page <= 65536 && (page & (page - 1)) == 0)
      return "Berkeley DB";
  // 1.85: hash version 2, its byte order 1234 or 4321; btree version 3.
  for (const bool le : {true, false}) {
    const std::uint32_t m = le ? Le32(h) : Be32(h), v = le ? Le32(h + 4) : Be32(h + 4);
    const std::uint32_t order = le ? Le32(h + 8) : Be32(h + 8);
    if ((m == 0x061561 && v == 2 && (order == 1234 || order == 4321)) || (m == 0x053162 && v == 3))
      return "Berkeley DB";
  }
  return nullptr;
}

// ---- glibc locales -------------------------------------------------------------

// A compiled locale category (/usr/lib/locale/*/LC_*): a little-endian magic
// per category (0x20031115 or, for LC_COLLATE and LC_CTYPE, 0x20051014 and
// 0x20090720, each XOR the category's number), the number of strings (1 to
// 1000: its high half two zero bytes, a NUL unit), and the first string's offset
// just past the table of offsets.
bool LocaleCategory(Bytes h, int n) {
  if (n < 12 || h[3] != 0x20) return false;
  const std::uint32_t magic = Le32(h);
  static constexpr int kCategories[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
  bool known = false;
  for (int c : kCategories) {
    const std::uint32_t base = c == 0 ? 0x20090720u : c == 3 ? 0x20051014u : 0x20031115u;
    known = known || magic == (base ^ static_cast<std::uint32_t>(c));
  }
  const std::uint32_t strings = Le32(h + 4);
  return known && strings >= 1 && strings <= 1000 && Le32(h + 8) == 8 + 4 * strings;
}

// ---- spell files, compiled shell functions, compiled magic, MIME cache -------

// Vim spell files: "VIMspell", a version digit, then the first section: its
// number (0 to 16), flags 0 or 1 and a big-endian length below 16 MiB, whose top
// byte 00 with the flags reads as U+0000 or U+0001. Suggestion files: "VIMsug",
// version 1, then a big-endian 64-bit time stamp whose top bytes are zero (a
// U+0001 unit with the version).
const char* VimSpell(Bytes h, int n) {
  if (At(h, n, 0, "VIMspell") && n >= 12 && h[8] >= '0' && h[8] <= '9' && h[9] <= 16 &&
      h[10] <= 1 && h[11] == 0)
    return "Vim spell file";
  if (At(h, n, 0, "VIMsug\x01") && Zero(h, n, 7, 11)) return "Vim spell file";
  return nullptr;
}

// zsh compiled functions (.zwc): the magic 04 05 06 07 in either byte order
// (as UTF-16, U+0504 U+0706 or U+0607 U+0405: controls' neighbours no text has,
// and the bytes are control bytes), flags below 4, then zsh's version (a digit
// first) ending in a NUL before 48, with zero bytes to 48 (NUL units).
bool ZshWordcode(Bytes h, int n) {
  if (n < 48 || !(At(h, n, 0, "\x07\x06\x05\x04") || At(h, n, 0, "\x04\x05\x06\x07")) ||
      h[4] > 3 || h[8] < '0' || h[8] > '9')
    return false;
  int end = 9;
  while (end < 44 && h[end] >= 0x20 && h[end] < 0x7F) ++end;
  return Zero(h, n, end, 48);
}

// file's compiled magic (magic.mgc): 1C 04 1E F1, little-endian, and a version
// below 256 (zero bytes 5 to 7: a NUL unit), or the same big-endian.
bool CompiledMagic(Bytes h, int n) {
  return (At(h, n, 0, "\x1C\x04\x1E\xF1") && n >= 8 && h[4] != 0 && Zero(h, n, 5, 8)) ||
         (At(h, n, 0, "\xF1\x1E\x04\x1C\0\0\0") && n >= 8 && h[7] != 0);
}

// shared-mime-info's mime.cache: version 1.1 or 1.2 (00 01 00 01/02, big-endian),
// then the offsets of its lists; the first (the alias list) lies after the header,
// four-byte aligned and below 64 KiB, past the strings: its top bytes 00 00 make a
// NUL unit.
bool MimeCache(Bytes h, int n) {
  if (!At(h, n, 0, "\0\x01\0") || n < 8 || (h[3] != 1 && h[3] != 2)) return false;
  const std::uint32_t aliases = Be32(h + 4);
  return aliases >= 40 && aliases < 65536 && aliases % 4 == 0;
}

// ---- fonts and colour profiles -------------------------------------------------

// TeX font metrics (.tfm): twelve big-endian counts (file length, header length,
// first and last character, then the lengths of the width, height, depth, italic,
// lig/kern, kern, extensible and parameter tables), within TeX's limits, adding
// up to the file length; and the first entry of each of the width, height,
// depth and italic tables, which must be zero: four words of zero bytes (NUL
// units) at places only the counts give. pTeX's Japanese font metrics (JFM)
// begin with an id of 9 or 11 and the number of character types, and hold the
// same tables after those.
const char* TexFontMetrics(Bytes h, int n) {
  if (n < 28) return nullptr;
  const bool jfm = (Be16(h) == 9 || Be16(h) == 11) && Be16(h + 2) != 0;
  const int at = jfm ? 4 : 0;  // where the twelve counts (lf, lh, ...) start
  const auto count = [&](int k) { return Be16(h + at + 2 * k); };
  const unsigned types = jfm ? Be16(h + 2) : 0;
  const unsigned lf = count(0), lh = count(1), bc = count(2), ec = count(3), nw = count(4);
  const unsigned nh = count(5), nd = count(6), ni = count(7), nl = count(8), nk = count(9);
  const unsigned ne = count(10), np = count(11);  // in a JFM, ne counts glue words
  if (lh < 2 || ec > 255 || bc > ec + 1 || nw < 1 || nw > 256 || nh < 1 || nh > 16 || nd < 1 ||
      nd > 16 || ni < 1 || ni > 64 || (!jfm && ne > 256))
    return nullptr;
  const unsigned sum =
      (jfm ? 7 : 6) + types + lh + (ec - bc + 1) + nw + nh + nd + ni + nl + nk + ne + np;
  if (lf != sum) return nullptr;
  const int widths = at + 24 + 4 * static_cast<int>(lh + types + ec - bc + 1);
  const int heights = widths + 4 * static_cast<int>(nw);
  const int depths = heights + 4 * static_cast<int>(nh);
  const int italics = depths + 4 * static_cast<int>(nd);
  if (!Zero(h, n, widths, widths + 4) || !Zero(h, n, heights, heights + 4) ||
      !Zero(h, n, depths, depths + 4) || !Zero(h, n, italics, italics + 4))
    return nullptr;
  return jfm ? "Japanese font metrics" : "TeX font metrics";
}

// TeX virtual fonts (.vf, F7 CA) and packed fonts (.pk, F7 59): the preamble's
// command and id (as UTF-16, a Hangul syllable or a CJK ideograph that code
// page 932 lacks, U+CAF7 or U+59F7, first), a comment of k bytes, then four-
// byte fields. A design size below 112 points has a top byte of 0 to 6 (a
// control byte). A packed font's pixels per point (horizontal and vertical, below
// 256 per point) have zero top bytes too; a virtual font's first font definition
// (F3 to F6) follows, whose scaled and design sizes have control top bytes.
const char* TexFont(Bytes h, int n) {
  if (n < 3 || h[0] != 0xF7) return nullptr;
  const int k = h[2];
  const int fields = 3 + k;
  if (h[1] == 0x59) {  // packed: design size, checksum, hppp, vppp
    if (fields + 16 > n || h[fields] > 6 || h[fields + 8] != 0 || h[fields + 12] != 0 ||
        Be32(h + fields + 8) == 0 || Be32(h + fields + 12) == 0)
      return nullptr;
    return "TeX packed font";
  }
  if (h[1] == 0xCA) {  // virtual: checksum, design size, then fnt_def1-4
    const int def = fields + 8;
    if (def >= n || h[fields + 4] > 6 || h[def] < 0xF3 || h[def] > 0xF6) return nullptr;
    const int sizes = def + 1 + (h[def] - 0xF2) + 4;  // after the font number and checksum
    if (sizes + 8 > n || h[sizes] > 6 || h[sizes + 4] > 6) return nullptr;
    return "TeX virtual font";
  }
  return nullptr;
}

// Printer font metrics (.pfm, for Type 1 fonts): version 1.0 (00 01), the file
// size (little-endian, 117 bytes to 64 KiB: zero bytes 4 and 5, a NUL unit), a
// 60-byte copyright, then the font type (high byte zero), the point size and the
// resolutions, all small numbers.
bool PrinterFontMetrics(Bytes h, int n) {
  if (!At(h, n, 0, "\0\x01") || n < 76 || !Zero(h, n, 4, 6) || Le16(h + 2) < 117 || h[67] != 0)
    return false;
  const unsigned points = Le16(h + 68), vertical = Le16(h + 70), horizontal = Le16(h + 72);
  return points >= 1 && points <= 1000 && vertical >= 1 && vertical <= 10000 &&
         horizontal >= 1 && horizontal <= 10000;
}

// A Type 1 font in its text form (.t1, .pfa): "%!PS-AdobeFont-1." or
// "%!FontType1-1." (as UTF-16, U+2125 then CJK ideographs code page 932 lacks,
// next to an extension A ideograph U+412D or a Tifinagh letter U+2D31), then
// "eexec" and the encrypted rest of the font. Where that is binary (as fonts in
// .t1 files keep it) a byte no text holds follows within 64 bytes; the hex form
// of .pfa files is text and stays in.
bool Type1Text(Bytes h, int n) {
  if (!At(h, n, 0, "%!PS-AdobeFont-1.") && !At(h, n, 0, "%!FontType1-1.")) return false;
  for (int k = 16; k + 5 <= n; ++k) {
    if (h[k] != 'e' || std::memcmp(h + k, "eexec", 5) != 0) continue;
    int from = k + 5;
    while (from < n && (h[from] == '\r' || h[from] == '\n' || h[from] == ' ' || h[from] == '\t'))
      ++from;
    const int to = from + 64 < n ? from + 64 : n;
    return to - from >= 16 && AnyNonTextByte(h, from, to);
  }
  return false;
}

// ICC colour profiles (.icc, .icm): the size, a CMM, the version (major 2, 4 or
// 5: a control byte), the signature "acsp" at 36, and the rendering intent at
// 64, big-endian 0 to 3: three zero bytes, a NUL unit.
bool IccProfile(Bytes h, int n) {
  return At(h, n, 36, "acsp") && (h[8] == 2 || h[8] == 4 || h[8] == 5) && n >= 68 &&
         Be32(h + 64) <= 3 && Be32(h) >= 128;
}

}  // namespace

const char* IdentifyDataFormat(Bytes h, int n) {
  if (h == nullptr || n < 4) return nullptr;
  if (IccProfile(h, n)) return "ICC profile";
  if (const char* db = BerkeleyDb(h, n)) return db;
  if (const char* tfm = TexFontMetrics(h, n)) return tfm;
  if (LocaleCategory(h, n)) return "locale data";
  switch (h[0]) {
    case 0x00:
      // GnuPG keybox (pubring.kbx): the first blob, 32 bytes long (big-endian:
      // zero bytes, a NUL unit), of type 1 version 1, with "KBXf" at 8.
      if (At(h, n, 0, "\0\0\0\x20\x01\x01") && At(h, n, 8, "KBXf")) return "GnuPG keybox";
      if (MimeCache(h, n)) return "MIME cache";
      if (PrinterFontMetrics(h, n)) return "printer font metrics";
      return nullptr;
    case 0x01:
      // GnuPG's trust database (trustdb.gpg): 01 "gpg", version 3, the trust
      // settings, then two reserved zero bytes at 10 (a NUL unit).
      if (At(h, n, 0, "\x01gpg\x03") && Zero(h, n, 10, 12)) return "GnuPG trust database";
      return nullptr;
    case 0x04:
    case 0x07:
      return ZshWordcode(h, n) ? "zsh wordcode" : nullptr;
    case 0x09:
      // glibc's locale archive: magic DE020109, little-endian (01 02 control
      // bytes; as UTF-16, U+DE02 is a low surrogate with no high one before it),
      // then a serial number and the name table's offset, 56 (its header's size).
      if (At(h, n, 0, "\x09\x01\x02\xDE") && n >= 12 && Le32(h + 8) == 56) return "locale archive";
      return nullptr;
    case 0x13:
      return Gdbm(h, n) ? "GDBM" : nullptr;
    case 0x1C:
    case 0xF1:
      return CompiledMagic(h, n) ? "compiled magic" : nullptr;
    case '%':
      return Type1Text(h, n) ? "Type 1 font" : nullptr;
    case 'V':
      return VimSpell(h, n);
    case 0x94:
    case 0x95:
    case 0x98:
    case 0x99:
    case 0xC5:
    case 0xC6:
      return OpenPgpKey(h, n) ? "OpenPGP key" : nullptr;
    case 0xCD:
    case 0xCE:
    case 0xCF:
    case 0xD0:
    case 0xD1:
      return Gdbm(h, n) ? "GDBM" : nullptr;
    case 0xF7:
      return TexFont(h, n);
    default:
      return nullptr;
  }
}

}  // namespace binaryformat::detail
