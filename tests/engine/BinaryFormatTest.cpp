/*
 * Checks which format name, if any, the identifier gives for the first bytes of a file. Small
 * builder functions and literals make the heads, and three tables feed three parameterized suites:
 * binary heads that must be named, text that must not be, and files found on the machine. Each
 * check goes through Identify, which turns "no format" into an empty string. The binary heads are
 * also tried at each shorter length, where silence is allowed but a wrong name is not. A new case
 * is a new table row; its name becomes part of the test's name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/BinaryFormat.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// The format named for `bytes`, or "" for none. The bytes are copied into a
// buffer of exactly their length, so a read past n shows under the sanitizers.
std::string Identify(const std::string& bytes) {
  std::vector<unsigned char> head(bytes.begin(), bytes.end());
  const char* name = binaryformat::IdentifyBinaryFormat(head.data(), static_cast<int>(head.size()));
  // A null result means no format. It has to be caught here, because building a std::string from a
  // null pointer is undefined.
  return name ? name : "";
}

// The count goes to the string constructor, so the zeros are real characters of the string and not
// an end mark. A negative n would turn into a huge size.
std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }

// A 60-byte ar member header.
std::string ArMember(const std::string& name, int size) {
  // The fields have fixed widths: 16 for the name, 32 for date, owner, group and mode, 10 for the
  // size and 2 for the end mark, 60 in all. resize fills up with blanks, so size 200 becomes "200"
  // and seven blanks, but it would also cut a longer name or number without a word.
  std::string h = name;
  h.resize(16, ' ');
  h += "0           0     0     100644  ";
  std::string sz = std::to_string(size);
  sz.resize(10, ' ');
  return h + sz + "`\n";
}

// A 512-byte POSIX tar header for a small file, with its checksum.
std::string TarHeader(const std::string& name) {
  // Each replace puts in as many bytes as it takes out, which keeps the header at 512 bytes and
  // the later fields at their offsets. The name field ends at 100, where the mode begins, so a
  // longer name would be partly overwritten.
  std::string h(512, '\0');
  h.replace(0, name.size(), name);
  h.replace(100, 8, "0000644"s + '\0');
  h.replace(108, 8, "0001750"s + '\0');
  h.replace(116, 8, "0001750"s + '\0');
  h.replace(124, 12, "00000000014"s + '\0');
  h.replace(136, 12, "14717341560"s + '\0');
  // The checksum is taken with its own field counted as eight blanks, so the blanks must be in
  // place before the sum and the digits written after it.
  h.replace(148, 8, "        ");
  h[156] = '0';
  // The "00" stands in a literal of its own because \000 within one literal would be read as a
  // single octal escape. The field is then "ustar", a zero and "00", eight bytes.
  h.replace(257, 8, "ustar\0"s "00");
  unsigned sum = 0;
  // Bytes are added as unsigned, so one above 0x7F does not lower the sum. The largest possible
  // sum, 512 times 255, is 377000 in octal and still fits the six digits.
  for (unsigned char c : h) sum += c;
  char field[8];
  std::snprintf(field, sizeof field, "%06o", sum);
  // Six digits and a zero fill seven of the field's eight bytes; the last keeps its blank from
  // above.
  h.replace(148, 7, std::string(field, 6) + '\0');
  return h;
}

// A "newc" cpio header and name.
std::string CpioEntry(const std::string& name) {
  // The six-character mark and thirteen fields of eight hex digits make 110 bytes, all ASCII. The
  // name's length counts its closing zero: "hello.txt" gives 10, written 0000000A. The asciiCpio
  // case keeps these 110 bytes but ends the name with a newline, and must come out as text.
  std::string h = "070701";
  const unsigned fields[13] = {1, 0100644, 0, 0, 1, 0x6580A1B0, 12, 8, 1, 0, 0,
                               static_cast<unsigned>(name.size() + 1), 0};
  for (unsigned f : fields) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", f);
    h += hex;
  }
  return h + name + '\0';
}

// A big-endian 16-bit number.
std::string Be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// An OpenPGP version 4 public key packet (old format, two-byte length) of the
// given algorithm and fields, followed by a user ID packet.
std::string PgpKey(char algorithm, const std::string& fields) {
  // The body is the version, four bytes of creation time, the algorithm and its fields. Its length
  // is computed, so the packet stays consistent whatever fields are passed: the 71 bytes of
  // kRsaFields make a body of 77, written 00 4D. The user ID's length is fixed at 0x0B, the 11
  // characters of "Test <t@ex>", and must change with that text.
  const std::string body = "\x04\x63\xCE\xB9\x53"s + algorithm + fields;
  return "\x99" + Be16(static_cast<unsigned>(body.size())) + body + "\xB4\x0BTest <t@ex>";
}

// A 512-bit RSA key's two integers: n (its top bit set) and e = 65537.
const std::string kRsaFields = "\x02\x00\xC3"s + std::string(63, '\x5A') + "\x00\x11\x01\x00\x01"s;

// A small TeX font metric file with one character (or, for pTeX, a JFM with two
// character types): the counts, two header words, the character's info, then
// the width, height, depth and italic tables (each starting with a zero word)
// and seven parameters.
std::string TexMetrics(bool jfm) {
  // The counts are in four-byte words, and lf is the length of the whole file. Without jfm it is
  // 6+0+2+1+2+2+1+1+7 = 22 words, or 88 bytes; with it, one more word of counts and two of
  // character types make 25, or 100 bytes. The strings added below have to match these counts, or
  // the file contradicts its own header.
  const unsigned lh = 2, chars = 1, nw = 2, nh = 2, nd = 1, ni = 1, np = 7, types = jfm ? 2 : 0;
  const unsigned lf = (jfm ? 7 : 6) + types + lh + chars + nw + nh + nd + ni + np;
  std::string t = jfm ? Be16(11) + Be16(types) : "";
  // The order is that of the file. The three zeros before np are the counts of tables this font
  // does without, which is why they are missing from the sum in lf.
  for (unsigned v : {lf, lh, jfm ? 0u : 0x41u, jfm ? 0u : 0x41u, nw, nh, nd, ni, 0u, 0u, 0u, np})
    t += Be16(v);
  t += "\x2B\x3C\x11\x09\x00\xA0\x00\x00"s;           // checksum, design size 10pt
  t += std::string(4 * types, '\0');                     // character types
  t += "\x01\x10\x00\x00"s;                              // width 1, height 1, depth 0
  t += Zeros(4) + "\x00\x0A\xAA\xAB"s;                   // widths
  t += Zeros(4) + "\x00\x06\xD5\x55"s;                   // heights
  t += Zeros(4) + Zeros(4);                               // depth, italic
  for (unsigned k = 0; k < np; ++k) t += "\x00\x05\x55\x55"s;  // parameters
  return t;
}

// A table directory of two tables whose first record, a DSIG table, points past
// 64 KiB (it is stored at the end); the second table's data follows the directory.
const std::string kSfntDsigFirst =
    "\0\x02\0\x20\0\x01\0\0DSIG\x5D\x2A\x71\x0E\0\x01\x38\xA0\0\0\x1A\x24"
    "OS/2\x8a\x1b\x5c\x33\0\0\0\x2C\0\0\0\x60"s;

// The first 68 bytes of an ICC profile's header (a version 2.2 display profile).
const std::string kIccHeader =
    "\0\0\x0C\xC4" "argl\x02\x20\0\0" "mntrRGB XYZ \x07\xE0\0\x09\0\x09\0\x07\0\x11\0\x1B"
    "acspMSFT\0\0\0\0IEC sRGB"s + Zeros(8) + "\0\0\0\0"s;

// The bytes are a std::string because most heads contain zeros, which would end a plain C string;
// for the same reason the literals carry the s suffix. A literal is split where a letter after an
// escape is also a hex digit, as in "\x7F" "ELF", or the escape would swallow it.
struct BinaryCase {
  const char* name;
  std::string bytes;
  const char* format;
};

// One 16-byte table record: tag, checksum, offset 0x128 and length 0x60. The offset lies past the
// directory even for the ten tables of the trueType case, which ends at 12 + 10 * 16 = 172. This
// string must stay above kBinaryCases, since globals in one file are built in order and the table
// copies it.
const std::string kSfntTail = "OS/2\x8a\x1b\x5c\x33\0\0\x01\x28\0\0\0\x60"s;

// The first bytes of real files of each kind (header fields as their tools write them).
const BinaryCase kBinaryCases[] = {
    {"elf64", "\x7F" "ELF\x02\x01\x01\0"s + Zeros(8) + "\x03\0\x3E\0\x01\0\0\0"s, "ELF"},
    {"elf32BigEndian", "\x7F" "ELF\x01\x02\x01\x03"s + Zeros(8) + "\0\x02\0\x08"s, "ELF"},
    {"pe", "MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0"s + Zeros(44) + "\x80\0\0\0"s + Zeros(64) +
               "PE\0\0\x64\x86"s,
     "PE"},
    {"machO64", "\xCF\xFA\xED\xFE\x07\0\0\x01\x03\0\0\0\x02\0\0\0"s, "Mach-O"},
    {"staticLibrary", "!<arch>\n"s + ArMember("/", 8) + "\0\0\0\x01\0\0\0\x4c"s, "ar"},
    {"debianPackage",
     "!<arch>\n"s + ArMember("debian-binary", 4) + "2.0\n" + ArMember("control.tar.xz", 200) +
         "\xFD" "7zXZ\0\0\x04\xE6\xD6\xB4\x46"s,
     "deb"},
    {"javaModule", "JM\x01\0PK\x03\x04\x14\0\x08\x08\x08\0"s, "Java module"},
    {"javaClass", "\xCA\xFE\xBA\xBE\0\0\0\x3D\0\x1D"s, "Java class"},
    {"javaClassJdk11", "\xCA\xFE\xBA\xBE\0\x03\0\x2D\0\x21"s, "Java class"},
    {"webAssembly", "\0asm\x01\0\0\0\x01\x06"s, "WebAssembly"},
    {"python311", "\xA7\x0D\x0D\x0A\0\0\0\0\x8B\x2A\x55\x64\x10\x03\0\0\xE3\0\0\0"s,
     "Python bytecode"},
    {"python27", "\x03\xF3\x0D\x0A\x8B\x2A\x55\x64\x63\0\0\0\0\0\0\0\0\x02\0\0"s,
     "Python bytecode"},
    {"llvmBitcode", "BC\xC0\xDE\x35\x14\0\0\x05\0\0\0\x62\x0C"s, "LLVM bitcode"},
    {"llvmBitcodeWrapper", "\xDE\xC0\x17\x0B\0\0\0\0\x14\0\0\0"s, "LLVM bitcode"},
    {"freePascalUnit", "PPU207\x02\xC1\x08\0\x1A\0\x80\x30\x02\0"s, "Free Pascal unit"},
    {"lua54", "\x1BLua\x54\0\x19\x93\r\n\x1A\n\x04\x08\x08"s, "Lua bytecode"},
    {"gzip", "\x1F\x8B\x08\x08\x6B\x2E\x55\x64\0\x03" "README\0"s, "gzip"},
    {"bzip2", "BZh91AY&SY\x5E\x7C\x1D\x2A\0\x01\x23\x80"s, "bzip2"},
    {"xz", "\xFD" "7zXZ\0\0\x04\xE6\xD6\xB4\x46"s, "xz"},
    {"lzma", "\x5D\0\0\x80\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\x3C"s, "lzma"},
    {"zstd", "\x28\xB5\x2F\xFD\x24\x0C\x61\0\0"s, "zstd"},
    {"lz4", "\x04\x22\x4D\x18\x64\x40\xA7"s, "lz4"},
    {"zipDeflate", "PK\x03\x04\x14\0\0\0\x08\0\x1B\x6E\x4F\x57"s, "zip"},
    {"zipStoredMimetype", "PK\x03\x04\x0A\0\0\0\0\0\x1B\x6E\x4F\x57" "mimetype"s, "zip"},
    {"zipEmpty", "PK\x05\x06"s + Zeros(18), "zip"},
    {"sevenZip", "7z\xBC\xAF\x27\x1C\0\x04"s, "7z"},
    {"rar5", "Rar!\x1A\x07\x01\0\x33\x92"s, "rar"},
    {"tar", TarHeader("notes/hello.txt") + "hello, world\n", "tar"},
    {"cpio", CpioEntry("hello.txt") + "hello", "cpio"},
    {"cab", "MSCF\0\0\0\0\x2C\x01\0\0"s, "cab"},
    {"rpm", "\xED\xAB\xEE\xDB\x03\0\0\x01\0\x01"s, "rpm"},
    {"squashfs", "hsqs\x10\0\0\0\x7B\x2E\x55\x64\0\0\x02\0\x01\0\0\0\x04\0\x11\0\xC0\0"s,
     "squashfs"},
    {"png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10"s, "PNG"},
    {"jpegJfif", "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xDB\0\x43"s, "JPEG"},
    {"jpegExif", "\xFF\xD8\xFF\xE1\x2A\x1E" "Exif\0\0MM\0*\0\0\0\x08\0\x0B\x01\x0F"s, "JPEG"},
    {"gif", "GIF89a\x10\0\x10\0\xF0\0\0"s, "GIF"},
    {"bmp", "BM\x36\x03\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x10\0\0\0"s, "BMP"},
    {"tiffLittle", "II*\0\x08\0\0\0\x0F\0"s, "TIFF"},
    {"tiffBig", "MM\0*\0\0\0\x08\0\x0F"s, "TIFF"},
    {"ico", "\0\0\x01\0\x01\0\x10\x10\0\0\x01\0\x20\0\x68\x04\0\0\x16\0\0\0"s, "ICO"},
    {"cur", "\0\0\x02\0\x01\0\x20\x20\0\0\x05\0\x05\0\xA8\x0C\0\0\x16\0\0\0"s, "CUR"},
    {"webp", "RIFF\x24\x12\0\0WEBPVP8 \x18\x12\0\0"s, "WebP"},
    {"psd", "8BPS\0\x01\0\0\0\0\0\0\0\x03"s, "PSD"},
    {"xcf", "gimp xcf v011\0\0\0\x01\0"s, "XCF"},
    {"wav", "RIFF\x24\x08\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0"s, "WAV"},
    {"flac", "fLaC\x80\0\0\x22\x10\0\x10\0"s, "FLAC"},
    {"ogg", "OggS\0\x02\0\0\0\0\0\0\0\0\x6B\x1D\0\0"s, "Ogg"},
    {"mp3Id3", "ID3\x03\0\0\0\0\x0F\x76TIT2"s, "MP3"},
    {"midi", "MThd\0\0\0\x06\0\x01\0\x02\x01\xE0"s, "MIDI"},
    {"mp4", "\0\0\0\x20" "ftypisom\0\0\x02\0"s, "ISO media"},
    {"webm",
     "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01\x42\xF2\x81\x04\x42\xF3\x81\x08"
     "\x42\x82\x84webm\x42\x87\x81\x04"s,
     "WebM"},
    {"avi", "RIFF\x2C\x80\x06\0AVI LIST\x7E\x11\0\0hdrl"s, "AVI"},
    {"flv", "FLV\x01\x05\0\0\0\x09\0\0\0\0"s, "FLV"},
    {"mpegPs", "\0\0\x01\xBA\x44\0\x04\0\x04\x01"s, "MPEG-PS"},
    {"trueType", "\0\x01\0\0\0\x0A\0\x80\0\x03\0\x20"s + kSfntTail, "TrueType"},
    {"openType", "OTTO\0\x09\0\x80\0\x03\0\x10"s + kSfntTail, "OpenType"},
    {"trueTypeCollection", "ttcf\0\x02\0\0\0\0\0\x04\0\0\0\x20"s, "TTC"},
    {"woff", "wOFF\0\x01\0\0\0\0\x4E\x10\0\x0F\0\0"s, "WOFF"},
    {"woff2", "wOF2OTTO\0\0\x3A\x28\0\x0B\0\0"s, "WOFF2"},
    {"trueTypeDsigFirst", "\0\x01\0\0"s + kSfntDsigFirst, "TrueType"},
    {"openTypeDsigFirst", "OTTO"s + kSfntDsigFirst, "OpenType"},
    {"openPgpRsaKey", PgpKey('\x01', kRsaFields), "OpenPGP key"},
    {"openPgpEd25519Key",
     "\x98\x33\x04\x63\xCE\xB9\x53\x16\x09\x2B\x06\x01\x04\x01\xDA\x47\x0F\x01\x01\x07\x40"s +
         std::string(32, '\x77') + "\xB4\x0BTest <t@ex>",
     "OpenPGP key"},
    {"openPgpSecretKey",
     "\x94\x58\x04\x6B\x25\x2A\xEB\x16\x09\x2B\x06\x01\x04\x01\xDA\x47\x0F\x01\x01\x07\x40"s +
         std::string(32, '\x77') + "\0\0\xFF"s + std::string(32, '\x3C') + "\x12\x34"s +
         "\xB4\x0BTest <t@ex>",
     "OpenPGP key"},
    {"gnupgKeybox", "\0\0\0\x20\x01\x01\0\x02KBXf\0\0\0\0\x62\x1C\x4A\x4E"s, "GnuPG keybox"},
    {"gnupgTrustDb", "\x01gpg\x03\x03\x01\x05\x01\x02\0\0\x62\x1C\x4A\x4E"s + Zeros(8),
     "GnuPG trust database"},
    {"gdbm64", "\xCF\x9A\x57\x13\0\x10\0\0\0\x10\0\0\0\0\0\0"s, "GDBM"},
    {"gdbmBigEndian", "\x13\x57\x9A\xCE\0\0\x02\0\0\0\x02\0"s, "GDBM"},
    {"berkeleyDbHash", Zeros(12) + "\x61\x15\x06\0\x09\0\0\0\0\x10\0\0\0\0\0\0"s, "Berkeley DB"},
    {"berkeleyDbBtreeBigEndian", Zeros(12) + "\0\x05\x31\x62\0\0\0\x09\0\0\x10\0"s,
     "Berkeley DB"},
    {"berkeleyDb185", "\0\x06\x15\x61\0\0\0\x02\0\0\x10\xE1\0\0\x10\0\0\0\0\x0C\0\0\x01\0"s,
     "Berkeley DB"},
    {"localeCtype", "\x20\x07\x09\x20\x59\0\0\0\x6C\x01\0\0\x6C\x04\0\0"s, "locale data"},
    {"localeNumeric", "\x14\x11\x03\x20\x06\0\0\0\x20\0\0\0\x22\0\0\0"s, "locale data"},
    {"localeArchive", "\x09\x01\x02\xDE\x07\0\0\0\x38\0\0\0\x2A\x03\0\0"s, "locale archive"},
    {"vimSpell", "VIMspell2\0\x01\0\0\0\x0Ausaucagbnz\x01\x01"s, "Vim spell file"},
    {"vimSuggestions", "VIMsug\x01\0\0\0\0\x56\x90\xFA\x81\0\0"s, "Vim spell file"},
    {"zshWordcode", "\x07\x06\x05\x04\x01\xE0\xB3\0" "5.9"s + Zeros(37) + "\x38\0\0\0"s,
     "zsh wordcode"},
    {"compiledMagic", "\x1C\x04\x1E\xF1\x12\0\0\0\xAA\x3D\0\0"s, "compiled magic"},
    {"mimeCache", "\0\x01\0\x02\0\0\x6A\x94\0\0\x74\x10\0\0\x8F\x2C"s, "MIME cache"},
    {"texFontMetrics", TexMetrics(false), "TeX font metrics"},
    {"japaneseFontMetrics", TexMetrics(true), "Japanese font metrics"},
    {"texVirtualFont",
     "\xF7\xCA\0\x86\x33\x8F\x94\0\xA0\0\0\xF3\0\0\0\0\0\0\x10\0\0\0\xA0\0\0\0\x06" "fplmri"s,
     "TeX virtual font"},
    {"texPackedFont",
     "\xF7\x59\x1FMETAFONT output 2002.02.27:1307\0\xA0\0\0\x4B\xF1\x60\x79\0\x08\x4D\x5D"
     "\0\x08\x4D\x5D\xA0"s,
     "TeX packed font"},
    {"printerFontMetrics",
     "\0\x01\xE4\x02\0\0"s + std::string("Copyright (c) 1998.").append(41, '\0') +
         "\x81\0\x0A\0\x2C\x01\x2C\x01\xDB\x02\x25\0"s,
     "printer font metrics"},
    {"type1BinaryEexec",
     "%!PS-AdobeFont-1.0: P052-Roman 1.00\n/FontName /P052-Roman def\ncurrentfile eexec\r"
     "\xD9\xD6\x6F\x63\x3B\x84\x6A\x98\xB9\x16\x44\xA0\x03\x2C\xC1\x5E"s,
     "Type 1 font"},
    {"iccProfile", kIccHeader, "ICC profile"},
    {"pcf", "\x01" "fcp\x09\0\0\0\x01\0\0\0"s, "PCF"},
    {"pfb", "\x80\x01\x1A\x17\0\0%!PS-AdobeFont-1.0"s, "Type 1 font"},
    {"moLittle", "\xDE\x12\x04\x95\0\0\0\0\x2A\0\0\0\x1C\0\0\0"s, "gettext catalogue"},
    {"moLittleRevision11", "\xDE\x12\x04\x95\x01\0\x01\0\x36\x03\0\0"s, "gettext catalogue"},
    {"moBig", "\x95\x04\x12\xDE\0\0\0\0\0\0\0\x2A"s, "gettext catalogue"},
    {"terminfo", "\x1A\x01\x0C\0\x26\0\x0F\0\x9B\x01\x4E\x05xterm|xterm\0\x01"s, "terminfo"},
    {"terminfoWide", "\x1E\x02\x0C\0\x26\0\x0F\0\x9B\x01\x4E\x05xterm|xterm\0\x01"s, "terminfo"},
    {"xCursor", "Xcur\x10\0\0\0\0\0\x01\0\x2C\x01\0\0"s, "X cursor"},
    {"gvariant", "GVariant"s + Zeros(8) + "\x18\0\0\0"s, "GVariant"},
    {"tzif", "TZif2"s + Zeros(15) + "\0\0\0\x04"s, "TZif"},
    {"typelib", "GOBJ\nMETADATA\r\n\x1A\x04\0\0\0"s, "typelib"},
    {"qtTranslations", "\x3C\xB8\x64\x18\xCA\xEF\x9C\x95\xCD\x21\x1C\xBF\x60\xA1\xBD\xDD\xA7\0"s,
     "Qt translations"},
    {"pdf",
     "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Length 9 /Filter /FlateDecode >>\nstream\n"
     "\x78\x9C\x03\0\0\0\0\x01\nendstream\n"s,
     "PDF"},
};

// Holds no state; it only ties the rows of kBinaryCases to the two tests below, so each row runs
// through both.
class BinaryFormatBinary : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryFormatBinary, Identified) {
  EXPECT_EQ(Identify(GetParam().bytes), GetParam().format);
}

// Cut anywhere, a head is its own format or none, never another one, and nothing
// past the cut is read (the buffer ends there).
TEST_P(BinaryFormatBinary, CutHeadIsItsFormatOrNone) {
  const std::string& bytes = GetParam().bytes;
  // The whole head is left to the test above. Cut 0 passes a length of zero with a pointer that
  // may be null. Heads that start alike matter most here: a debianPackage cut after "!<arch>\n"
  // must not come out as "ar".
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string got = Identify(bytes.substr(0, cut));
    if (!got.empty()) {
      EXPECT_EQ(got, GetParam().format) << "cut at " << cut;
    }
  }
  // Stricter than the loop: three bytes must not be enough to name anything, even where the
  // format's mark is as short as "MZ" or "BM".
  EXPECT_EQ(Identify(bytes.substr(0, 3)), "");
}

// The last argument names each test after its row instead of its index, as in
// BinaryFormat/BinaryFormatBinary.Identified/elf64. GoogleTest needs these names to be unique
// within the suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BinaryFormat, BinaryFormatBinary, testing::ValuesIn(kBinaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// UTF-16LE text without a byte order mark.
std::string Utf16(const std::u16string& s) {
  // The low byte goes first, so U+3042 becomes 42 30, and ASCII letters get a zero after them.
  // That makes such text look binary, which is the point of these cases. A literal with a zero
  // character inside needs the s suffix, or it ends there.
  std::string out;
  for (char16_t c : s) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return out;
}

// This and the next two strings are spelled as escapes, so their bytes do not depend on the
// encoding the compiler assumes for this file.
const std::string kSjis = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7";
const std::string kEuc = "\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xca\xb8\xbe\xcf\xa4\xc7\xa4\xb9";
const std::string kUtf8 = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87";
// Being plain ASCII, it can follow text in any of the encodings above without making it invalid.
// It adds 132 bytes.
const std::string kPad =
    " and a line long enough for every header a format reads, so length is not what keeps it "
    "out: 0123456789 abcdefghijklmnopqrstuvwxyz.\n";

// No format field, since the expected answer is the same for all rows. Many rows put a signature
// just where its format has it: "acsp" in iccSignatureInText starts at byte 36, as in kIccHeader.
// The signature alone must therefore not decide.
struct TextCase {
  const char* name;
  std::string bytes;
};

// Text, and formats that keep text as it was typed: none of them is binary.
const TextCase kTextCases[] = {
    {"empty", ""},
    {"oneByte", "M"},
    {"oneZeroByte", "\0"s},
    {"utf16Hiragana", Utf16(u"あいうえお、かきくけこ。日本語の文章です。\r\n")},
    {"utf16Mz", Utf16(u"MZ is where a DOS program starts, and PE\0\0 follows.\r\n"s)},
    {"utf16Pk", Utf16(u"PK\x03\x04 is a zip header, written out as text.\r\n")},
    {"utf16KanjiAndPunctuation", Utf16(u"「日本」、『東京』。〜〒　漢字仮名交じり文\r\n")},
    {"asciiMz", "MZ is the mark of a DOS program." + kPad + "PE\n"},
    {"asciiBm", "BM is where a bitmap starts." + kPad},
    {"asciiPk", "PK is where a zip file starts." + kPad},
    {"asciiId3", "ID3 tags hold the title of a song." + kPad},
    {"asciiId3Version", "ID3\x03 tags" + kPad},
    {"asciiGif", "GIF89a is the newer version of GIF." + kPad},
    {"asciiTiff", "II* and MM* start TIFF files." + kPad},
    {"asciiBzip2", "BZh91AY&SY is how bzip2 data starts." + kPad},
    {"asciiPdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n" + kPad + "%%EOF\n"},
    {"asciiRiff", "RIFF1234WAVEfmt starts a wave file." + kPad},
    {"asciiOgg", "OggS is the capture pattern." + kPad},
    {"asciiGvariant", "GVariant is GLib's serialisation." + kPad},
    {"asciiTzif", "TZif2 files hold time zones." + kPad},
    {"asciiCpio", CpioEntry("notes.txt").substr(0, 110) + "notes.txt\n" + kPad},
    {"arOfTextFiles", "!<arch>\n" + ArMember("notes.txt/", 12) + "hello world\n"},
    {"latin1Zstd", "(\xB5/\xFD is not text anyone types, and is not Japanese either." + kPad},
    {"cp1252Trademark", "\x99 Sokuro\x99 is a name, not a key." + kPad},
    {"asciiVimSpell", "VIMspell2 is how a Vim spell file starts." + kPad},
    {"latin1Division", "\xF7Y is a division sign then Y." + kPad},
    {"utf16RepeatedKanji", Utf16(u"一一一一一一一一一一一一一一一一一一一一")},
    {"type1HexEexec",
     "%!PS-AdobeFont-1.0: Hand 1.0\ncurrentfile eexec\n"
     "D9D66F633B846A989B9974B0179FC6CC445BC2C03103C68570A7B354A4A280AE\n" + kPad},
    {"iccSignatureInText", "An ICC colour profile has signature acsp at 36." + kPad},
    {"shiftJis", kSjis + kSjis + "\r\n" + kPad},
    {"eucJp", kEuc + kEuc + "\n" + kPad},
    {"utf8", kUtf8 + "\n" + kPad},
    {"iso2022jp", "\x1B$BF|K\\8l\x1B(B text" + kPad},
    {"utf16Bom", "\xFF\xFE"s + Utf16(u"日本語のテキスト\r\n")},
    {"utf16BigEndianBom", "\xFE\xFF\x65\xE5\x67\x2C\x8A\x9E"s},
    {"utf8Bom", "\xEF\xBB\xBF" + kUtf8 + kPad},
    {"ole2Document", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + Zeros(16) + "\x3E\0\x03\0\xFE\xFF"s},
    {"sqlite", "SQLite format 3\0\x10\0\x01\x01\0\x40\x20\x20"s + Zeros(16)},
    {"postScript", "%!PS-Adobe-3.0\n%%Creator: hand\n" + kPad},
    {"shellScript", "#!/bin/sh\nexec \"$@\"\n" + kPad},
    {"manPage", "N\bNA\bAM\bME\bE\n    ls - list directory contents\n" + kPad},
    {"pngCutBeforeIhdr", "\x89PNG\r\n\x1A\n\0\0"s},
    {"elfCutInPadding", "\x7F" "ELF\x02\x01\x01\0\0\0"s},
    {"gzipCutAfterMethod", "\x1F\x8B\x08"s},
    {"mzCutBeforeLfanew", "MZ\x90\0"s + Zeros(40)},
};

class BinaryFormatText : public testing::TestWithParam<TextCase> {};

// An empty answer is also expected for heads cut too short to be sure of, such as
// pngCutBeforeIhdr, and for a few binary files that are not to be named, such as sqlite and
// ole2Document.
TEST_P(BinaryFormatText, NotBinary) { EXPECT_EQ(Identify(GetParam().bytes), ""); }

INSTANTIATE_TEST_SUITE_P(BinaryFormat, BinaryFormatText, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Real files from Debian packages on this machine: the first one found under
// `folder` whose name ends in `suffix` (or the file itself).
struct SystemCase {
  const char* name;
  // A directory to search, or the full path of one file; for a file the suffix is not looked at.
  const char* folder;
  // For a directory this must not be empty, since an empty suffix matches any file name.
  const char* suffix;
  const char* format;
};

// Directory order is unspecified, so a row's format has to hold for any file under the folder with
// that suffix, not just for one known file.
const SystemCase kSystemCases[] = {
    {"lsProgram", "/usr/bin/ls", "", "ELF"},
    {"sharedLibrary", "/usr/lib/x86_64-linux-gnu", ".so.6", "ELF"},
    {"gzippedChangelog", "/usr/share/doc", ".gz", "gzip"},
    {"gettextCatalogue", "/usr/share/locale", ".mo", "gettext catalogue"},
    {"pythonBytecode", "/usr/lib/python3/dist-packages", ".pyc", "Python bytecode"},
    {"pngIcon", "/usr/share/icons", ".png", "PNG"},
    {"timeZone", "/usr/share/zoneinfo/Asia/Tokyo", "", "TZif"},
    {"terminfoEntry", "/usr/lib/terminfo", "xterm", "terminfo"},
    {"fontCollection", "/usr/share/fonts", ".ttc", "TTC"},
    {"qtTranslations", "/usr/share/qt6/translations", ".qm", "Qt translations"},
    {"typelib", "/usr/lib/x86_64-linux-gnu/girepository-1.0", ".typelib", "typelib"},
    {"keyring", "/usr/share/keyrings/debian-archive-keyring.gpg", "", "OpenPGP key"},
    {"localeCtype", "/usr/lib/locale/C.utf8/LC_CTYPE", "", "locale data"},
    {"localeCollate", "/usr/lib/locale/C.utf8/LC_COLLATE", "", "locale data"},
    {"compiledMagic", "/usr/lib/file/magic.mgc", "", "compiled magic"},
    {"mimeCache", "/usr/share/mime/mime.cache", "", "MIME cache"},
    {"zshWordcode", "/usr/share/zsh/functions", ".zwc", "zsh wordcode"},
    {"vimSpell", "/usr/share/vim", ".spl", "Vim spell file"},
    {"texFontMetrics", "/usr/share/texlive/texmf-dist/fonts/tfm/public/cm/cmr10.tfm", "",
     "TeX font metrics"},
};

fs::path FindFile(const SystemCase& c) {
  // The error code overloads keep a missing folder from throwing. The iterator then starts at its
  // end, and the result is an empty path.
  std::error_code ec;
  if (fs::is_regular_file(c.folder, ec)) return c.folder;
  // Bounds the walk in large trees to 49,999 entries, as the count is lowered before it is tested.
  // A match beyond that is treated as not found.
  int budget = 50000;
  for (fs::recursive_directory_iterator it(c.folder, fs::directory_options::skip_permission_denied,
                                           ec),
       end;
       !ec && it != end && --budget > 0; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length is compared first because the subtraction is unsigned: a name shorter than the
    // suffix would wrap to a huge position, and compare would throw. For "libc.so.6" and ".so.6"
    // the comparison starts at 9 - 5 = 4.
    if (it->is_regular_file(ec) && name.size() >= std::strlen(c.suffix) &&
        name.compare(name.size() - std::strlen(c.suffix), std::string::npos, c.suffix) == 0)
      return it->path();
  }
  return {};
}

class BinaryFormatSystem : public testing::TestWithParam<SystemCase> {};

TEST_P(BinaryFormatSystem, RealFileIdentified) {
  const fs::path path = FindFile(GetParam());
  // A file that is not installed skips the test and does not fail it, so the suite can run on
  // machines with other packages.
  if (path.empty()) GTEST_SKIP() << "no such file under " << GetParam().folder;
  std::ifstream in(path, std::ios::binary);
  std::string head(20000, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer ends the read early, and gcount tells how much arrived. Without
  // the cut, the zeros left in the buffer would be judged as part of the file. A file that cannot
  // be opened leaves an empty head, so the check below fails.
  head.resize(static_cast<std::size_t>(in.gcount()));
  EXPECT_EQ(Identify(head), GetParam().format) << path;
}

// Some row names, such as typelib, also occur in kBinaryCases; the suite's name keeps the full
// test names apart.
INSTANTIATE_TEST_SUITE_P(BinaryFormat, BinaryFormatSystem, testing::ValuesIn(kSystemCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
