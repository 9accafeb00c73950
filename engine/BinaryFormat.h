#pragma once

// Recognises, from a file's first bytes, the common formats that store no plain
// text (programs, libraries, compressed data and archives, images, audio, video,
// fonts, compiled catalogues, PDF): findings in them are noise. Every signature
// holds bytes that no text file has at that place (zero bytes, control bytes,
// code units that are not UTF-16 text), so no text of any encoding is taken for
// one of these formats. Formats that keep text as it was typed (SQLite, old
// Office compound documents, PostScript, XML...) are not recognised here.
namespace binaryformat {

// The name of the format the head identifies ("ELF", "PNG", "gzip", ...) when it is
// one that stores no plain text; nullptr otherwise. `head` holds the first n bytes of
// a file (n may be anything from 0 to 20000); reads nothing beyond them.
const char* IdentifyBinaryFormat(const unsigned char* head, int n);

}  // namespace binaryformat
