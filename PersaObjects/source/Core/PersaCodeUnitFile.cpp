/*
 * Loads the text of a unit file together with its encoding and saves text in a given encoding.
 * Both directions refuse with an EPersaCodeError what the encoding could not carry unchanged.
 */
#include "PersaCode.h"

#include "FileUtils.h"

#include <QIODevice>

namespace {

// Puts the file name into the message and also into the error object, where a handler can read it
// separately.
[[noreturn]] void UnitFileError(const QString& fileName, const QString& reason)
{
    EPersaCodeError error(QStringLiteral("Unit file %1: %2").arg(fileName, reason), nullptr);
    error.SetFileName(fileName);
    throw error;
}

} // namespace

QString PersaCodeLoadUnitText(const QString& fileName, TTextEncoding* encoding)
{
    const QByteArray bytes = LoadBytesFromFile(fileName);
    TTextEncoding detected = TTextEncoding::teUtf8;
    const QString text = DecodeText(bytes, &detected);
    // Saving must give the same bytes back, or an edit would change parts
    // of the file nobody touched.
    if (EncodeText(text, detected) != bytes)
        UnitFileError(fileName, QStringLiteral("its bytes are no whole text in %1").arg(EnumName(detected)));
    // The caller may pass nullptr; otherwise it gets the encoding to hand to PersaCodeSaveUnitText
    // later.
    if (encoding)
        *encoding = detected;
    return text;
}

void PersaCodeSaveUnitText(const QString& fileName, const QString& text, TTextEncoding encoding)
{
    // Tested before the file is opened for writing, so a refusal leaves it untouched.
    if (encoding == TTextEncoding::teCp1252 && !IsCp1252Encodable(text))
        UnitFileError(fileName, QStringLiteral("the text holds characters that code page 1252 cannot hold"));
    const QByteArray bytes = EncodeText(text, encoding);
    SaveFileAtomically(fileName, [&bytes](QIODevice& device) {
        // A short write becomes an exception, so it cannot pass for a completed save.
        if (device.write(bytes) != bytes.size())
            throw EInOutError(device.errorString());
    });
}
