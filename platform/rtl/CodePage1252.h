#pragma once

#include "Set.h"

#include <QByteArray>
#include <QString>

// Windows-1252, the code page every "ANSI" text of the system uses. The five
// codes that the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control of the same number, both ways, as Windows does.
QString DecodeCp1252(const QByteArray& bytes);
// A character without a code in the code page becomes '?'.
QByteArray EncodeCp1252(const QString& text);
// True when every character of `text` has a code in Windows-1252.
bool IsCp1252Encodable(const QString& text);

// The UTF-16 little-endian code units of `text`, and the text of such
// bytes (whole code units only: a trailing odd byte is left out).
QByteArray EncodeUtf16Le(const QString& text);
QString DecodeUtf16Le(const QByteArray& bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const QByteArray& bytes);

// Encodings of text files. teUtf8 writes no BOM, teUtf8Bom and the two UTF-16
// forms write theirs.
enum class TTextEncoding { teUtf8, teUtf8Bom, teUtf16LE, teUtf16BE, teCp1252 };
TAVORIN_ENUM_NAMES(TTextEncoding, "teUtf8", "teUtf8Bom", "teUtf16LE", "teUtf16BE", "teCp1252");

// The encoding of a text file's bytes: the BOM when there is one (UTF-8,
// UTF-16 LE or BE); without one, valid UTF-8 is UTF-8 and anything else is
// Windows-1252. `bomLength` receives the length of the BOM (0 without).
TTextEncoding DetectTextEncoding(const QByteArray& bytes, int* bomLength = nullptr);
// Decodes a text file's bytes by DetectTextEncoding; the BOM is not part of
// the text. `detected` receives the encoding found.
QString DecodeText(const QByteArray& bytes, TTextEncoding* detected = nullptr);
// Decodes bytes known to be in `encoding`; a leading BOM of that encoding is
// skipped.
QString DecodeText(const QByteArray& bytes, TTextEncoding encoding);
// The bytes of `text` in `encoding`, with the BOM where the encoding has one.
QByteArray EncodeText(const QString& text, TTextEncoding encoding);
