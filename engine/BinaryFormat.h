#pragma once

// Recognises, from a file's first bytes, the common formats that store no plain
// text (programs, libraries, compressed data and archives, images, audio, video,
// fonts, compiled catalogues, PDF), and the data files system tools write
// (OpenPGP keyrings and GnuPG's keybox and trust database, GDBM and Berkeley DB
// databases, glibc's compiled locales and locale archive, Vim spell files, TeX
// font metrics, virtual and packed fonts, Type 1 fonts and their printer font
// metrics, zsh wordcode, ICC colour profiles, file's compiled magic, the MIME
// cache; BinaryFormatData.cpp): findings in them are noise. Every signature
// holds bytes that no text file has at that place (zero bytes, control bytes,
// code units that are not UTF-16 text), found at a fixed place or where the
// format's lengths lead, so no text of any encoding is taken for one of these
// formats. Formats that keep text as it was typed (SQLite, old Office compound
// documents, PostScript, XML...) are not recognised here.
namespace binaryformat {

// The name of the format the head identifies ("ELF", "PNG", "gzip", ...) when it is
// one that stores no plain text; nullptr otherwise. `head` holds the first n bytes of
// a file (n may be anything from 0 to 20000); reads nothing beyond them.
const char* IdentifyBinaryFormat(const unsigned char* head, int n);

}  // namespace binaryformat
