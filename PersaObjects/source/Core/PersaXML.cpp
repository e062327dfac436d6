#include "PersaXML.h"

#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaUtils.h"

#include "CodePage1252.h"
#include "Numbers.h"
#include "Reflection.h"
#include "Strings.h"

#include <algorithm>
#include <limits>

int PersaXMLIndentationSize = 2;

namespace {

TPersaXMLUnknownElementEvent& unknownElementEvent()
{
    static thread_local TPersaXMLUnknownElementEvent handler;
    return handler;
}

void unknownElement(const QString& className, const QString& elementName)
{
    if (const TPersaXMLUnknownElementEvent& handler = unknownElementEvent())
        handler(className, elementName);
}

} // namespace

TPersaXMLUnknownElementEvent SetPersaXMLUnknownElementEvent(TPersaXMLUnknownElementEvent handler)
{
    TPersaXMLUnknownElementEvent previous = std::move(unknownElementEvent());
    unknownElementEvent() = std::move(handler);
    return previous;
}

namespace {

constexpr int BufferSize = 4096;
// Far deeper than any dictionary object nests; keeps a hostile file from
// exhausting the stack through nested elements.
constexpr int MaxNesting = 200;

const TFormatSettings& xmlSettings()
{
    static const TFormatSettings settings = TFormatSettings::Invariant();
    return settings;
}

bool isBlank(char16_t unit)
{
    return unit <= 32;
}

QString endTagName(const QString& name)
{
    return QLatin1Char('/') + name;
}

bool isDateType(const TTypeInfo& type)
{
    const QString name = type.Name();
    return name == QLatin1String("TDateTime") || name == QLatin1String("TDate") || name == QLatin1String("TTime");
}

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray hexBytes(const QString& text)
{
    QByteArray result;
    result.reserve(text.size() / 2);
    auto digit = [&](QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return int(u - '0');
        if (u >= 'A' && u <= 'F')
            return int(u - 'A' + 10);
        if (u >= 'a' && u <= 'f')
            return int(u - 'a' + 10);
        throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal text").arg(text));
    };
    if (text.size() % 2 != 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal text").arg(text));
    for (int i = 0; i + 1 < text.size(); i += 2)
        result.append(char(digit(text[i]) * 16 + digit(text[i + 1])));
    return result;
}

// The stamp of a date value; a value whose stamp would not read back (not a
// number, or outside the years 1 to 9999) is refused, so that no file is
// written that cannot be read.
QString dateStamp(TDateTime value, const QString& element, const QString& className)
{
    const QString stamp = PersaDateTimeToStamp(value);
    bool readable = stamp.size() == 17;
    if (readable) {
        try {
            PersaStampToDateTime(stamp);
        } catch (const Exception&) {
            readable = false;
        }
    }
    if (!readable)
        throw EPersaConversionError(QStringLiteral("Date/time non valido: %s (<%s> in %s)"),
                                    {FloatToStr(double(value), xmlSettings()), element, className});
    return stamp;
}

// Runs `convert`; a conversion failure of a value gets the element and the
// class it belongs to added to its message.
template <class F>
void withElementContext(const QString& element, const QString& className, F&& convert)
{
    try {
        convert();
    } catch (const EPersaConversionError& e) {
        throw EPersaConversionError(QStringLiteral("%1 (<%2> in %3)").arg(e.Message(), element, className));
    } catch (const EConvertError& e) {
        throw EConvertError(QStringLiteral("%1 (<%2> in %3)").arg(e.Message(), element, className));
    }
}

void invokeClassConversion(const TClassInfo& cls, const char* name, auto& converter)
{
    const TMethodInfo* method = cls.FindClassMethod(QString::fromLatin1(name));
    if (method)
        method->InvokeClass<void, std::remove_reference_t<decltype(converter)>&>(cls, converter);
}

} // namespace

// ---- Numbers ------------------------------------------------------------------------

QString PersaXMLFloatToStr(double value)
{
    return FloatToStr(value, xmlSettings());
}

QString PersaXMLCurrToStr(Currency value)
{
    return CurrToStr(value, xmlSettings());
}

namespace {

QString normalisedNumber(const QString& text)
{
    if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.'))) {
        QString result = text;
        result.replace(QLatin1Char(','), QLatin1Char('.'));
        return result;
    }
    return text;
}

} // namespace

double PersaXMLStrToFloat(const QString& text)
{
    double value = 0;
    if (TryStrToFloat(normalisedNumber(text), value, xmlSettings()))
        return value;
    // The largest doubles round up past the range in 15 digits: their text
    // stands for the largest double, so that what was written reads back.
    static const QString largest = PersaXMLFloatToStr(std::numeric_limits<double>::max());
    const QString trimmed = Trim(normalisedNumber(text));
    if (SameText(trimmed, largest))
        return std::numeric_limits<double>::max();
    if (SameText(trimmed, QLatin1Char('-') + largest))
        return -std::numeric_limits<double>::max();
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

Currency PersaXMLStrToCurr(const QString& text)
{
    Currency value;
    if (!TryStrToCurr(normalisedNumber(text), value, xmlSettings()))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// ---- TPersaXMLProducer --------------------------------------------------------------

TPersaXMLProducer::TPersaXMLProducer(TStream& stream)
    : FStream(stream), FIndentationSize(PersaXMLIndentationSize)
{
}

TPersaXMLProducer::~TPersaXMLProducer() = default;

QString TPersaXMLProducer::CurrentTag() const
{
    return FTags.isEmpty() ? QString() : FTags.last();
}

TAbstractWriter& TPersaXMLProducer::Writer()
{
    if (!FWriter)
        FWriter = std::make_unique<TAbstractWriter>(FStream, BufferSize);
    return *FWriter;
}

bool TPersaXMLProducer::Eof()
{
    Flush();
    return Writer().Position() == FStream.Size();
}

int64_t TPersaXMLProducer::Position()
{
    return Writer().Position();
}

void TPersaXMLProducer::SetPosition(int64_t value)
{
    Writer().SetPosition(value);
}

void TPersaXMLProducer::Flush()
{
    if (FWriter)
        FWriter->FlushBuffer();
}

void TPersaXMLProducer::WriteText(const QString& text)
{
    // Most of a file is ASCII, whose UTF-8 is its own code units: short
    // pieces of it go out without a converted copy.
    char ascii[256];
    const qsizetype size = text.size();
    if (size <= qsizetype(sizeof ascii)) {
        const QChar* in = text.constData();
        qsizetype i = 0;
        while (i < size && in[i].unicode() < 0x80) {
            ascii[i] = char(in[i].unicode());
            ++i;
        }
        if (i == size) {
            WriteAscii(ascii, size);
            return;
        }
    }
    Writer().Write(text.toUtf8());
}

void TPersaXMLProducer::WriteAscii(const char* text, qsizetype size)
{
    if (size > 0)
        Writer().Write(text, size);
}

void TPersaXMLProducer::WriteIndentation(int level)
{
    static const char spaces[] = "                                                                ";
    constexpr qsizetype chunk = qsizetype(sizeof spaces) - 1;
    for (qsizetype left = qsizetype(level) * FIndentationSize; left > 0; left -= chunk)
        WriteAscii(spaces, std::min(left, chunk));
}

void TPersaXMLProducer::WritePrologue()
{
    WriteText(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

void TPersaXMLProducer::WriteStartTag(const QString& tag)
{
    if (FIndentationSize > 0) {
        if (FLastToken == TPersaXMLToken::xtStartTag)
            WriteAscii("\r\n", 2);
        WriteIndentation(int(FTags.size()));
    }
    WriteAscii("<", 1);
    WriteText(tag);
    WriteAscii(">", 1);
    FTags.append(tag);
    FLastToken = TPersaXMLToken::xtStartTag;
}

void TPersaXMLProducer::WriteEndTag()
{
    const QString tag = FTags.isEmpty() ? QString() : FTags.takeLast();
    if (FIndentationSize > 0) {
        if (FLastToken == TPersaXMLToken::xtStartTag)
            WriteAscii("\r\n", 2);
        if (FLastToken == TPersaXMLToken::xtStartTag || FLastToken == TPersaXMLToken::xtEndTag)
            WriteIndentation(int(FTags.size()));
    }
    WriteAscii("</", 2);
    WriteText(tag);
    WriteAscii(">", 1);
    if (FIndentationSize > 0)
        WriteAscii("\r\n", 2);
    FLastToken = TPersaXMLToken::xtEndTag;
}

void TPersaXMLProducer::WriteData(const QString& data)
{
    WriteText(data);
    FLastToken = TPersaXMLToken::xtData;
}

void TPersaXMLProducer::WriteEscapedData(const QString& data)
{
    // XML has no form for these characters, escaped or not: a file holding
    // one is not well-formed and other programs refuse it.
    const int forbidden = PersaXMLForbiddenCharacter(data);
    if (forbidden >= 0) {
        const QString code = QStringLiteral("U+%1").arg(uint(data.at(forbidden).unicode()), 4, 16, QLatin1Char('0')).toUpper();
        if (FObject.isEmpty())
            throw EPersaError(QStringLiteral("Il campo %s contiene un carattere che il testo XML non ammette (%s)"),
                              {CurrentTag(), code});
        throw EPersaError(QStringLiteral("Il campo %s di %s contiene un carattere che il testo XML non ammette (%s)"),
                          {CurrentTag(), FObject, code});
    }
    const auto special = [](const QChar c) {
        const char16_t unit = c.unicode();
        return unit == u'"' || unit == u'&' || unit == u'\'' || unit == u'<' || unit == u'>';
    };
    if (std::none_of(data.cbegin(), data.cend(), special)) {
        WriteData(data);
        return;
    }
    QString escaped;
    escaped.reserve(data.size());
    for (const QChar c : data) {
        switch (c.unicode()) {
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '\'':
            escaped += QStringLiteral("&apos;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        default:
            escaped += c;
        }
    }
    WriteData(escaped);
}

// ---- Characters and references ------------------------------------------------------

int PersaXMLForbiddenCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x20) {
            if (unit != u'\t' && unit != u'\n' && unit != u'\r')
                return int(i);
        } else if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
                ++i;
            else
                return int(i);
        } else if (QChar::isLowSurrogate(unit) || unit == 0xFFFE || unit == 0xFFFF) {
            return int(i);
        }
    }
    return -1;
}

bool PersaXMLDecodeReference(const QString& name, QString& text)
{
    if (name.size() > 1 && name.at(0) == u'#') {
        // "#" and decimal digits, or "#x" and hexadecimal digits.
        const bool hex = name.at(1) == u'x';
        const int base = hex ? 16 : 10;
        const qsizetype first = hex ? 2 : 1;
        if (first >= name.size())
            return false;
        char32_t code = 0;
        for (qsizetype i = first; i < name.size(); ++i) {
            const char16_t unit = name.at(i).unicode();
            int digit = -1;
            if (unit >= u'0' && unit <= u'9')
                digit = unit - u'0';
            else if (hex && unit >= u'a' && unit <= u'f')
                digit = unit - u'a' + 10;
            else if (hex && unit >= u'A' && unit <= u'F')
                digit = unit - u'A' + 10;
            if (digit < 0)
                return false;
            code = code * char32_t(base) + char32_t(digit);
            if (code > 0x10FFFF)
                return false;
        }
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        return true;
    }
    if (name == QLatin1String("quot"))
        text += QLatin1Char('"');
    else if (name == QLatin1String("amp"))
        text += QLatin1Char('&');
    else if (name == QLatin1String("apos"))
        text += QLatin1Char('\'');
    else if (name == QLatin1String("lt"))
        text += QLatin1Char('<');
    else if (name == QLatin1String("gt"))
        text += QLatin1Char('>');
    else
        return false;
    return true;
}

// ---- File text ------------------------------------------------------------------------

namespace {

// The encoding named by the declaration that starts the text
// ("<?xml version="1.0" encoding="UTF-8"?>"), or empty without one.
QString declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return QString();
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return QString();
    const QByteArray declaration = bytes.left(end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return QString();
    at += 8;
    while (at < declaration.size() && (declaration.at(at) == ' ' || declaration.at(at) == '=' ||
                                       declaration.at(at) == '\t' || declaration.at(at) == '\r' ||
                                       declaration.at(at) == '\n'))
        ++at;
    if (at >= declaration.size() || (declaration.at(at) != '"' && declaration.at(at) != '\''))
        return QString();
    const char quote = declaration.at(at);
    const qsizetype close = declaration.indexOf(quote, at + 1);
    if (close < 0)
        return QString();
    return QString::fromLatin1(declaration.mid(at + 1, close - at - 1)).trimmed();
}

bool namedOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
        if (name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString PersaXMLDecodeFileText(const QByteArray& bytes)
{
    int bom = 0;
    const TTextEncoding detected = DetectTextEncoding(bytes, &bom);
    if (bom > 0)
        return DecodeText(bytes, detected);
    const QString declared = declaredEncoding(bytes);
    // UTF-8, the program's own, and files without a declaration: UTF-8 when
    // the bytes are valid UTF-8, else Windows-1252 (a file written by hand,
    // or by an older program in its "ANSI" code page).
    if (declared.isEmpty() || namedOneOf(declared, {"UTF-8", "UTF8"}))
        return DecodeText(bytes, detected);
    // Windows-1252 and the encodings it contains.
    if (namedOneOf(declared, {"windows-1252", "cp1252", "ISO-8859-1", "ISO_8859-1", "latin1", "l1", "US-ASCII",
                              "ASCII"}))
        return DecodeCp1252(bytes);
    // Read in another code page, the characters would change at the next
    // store.
    throw EPersaError(QStringLiteral("Codifica \"%s\" non supportata: il testo XML si legge in UTF-8 o Windows-1252"),
                      {declared});
}

// ---- TPersaXMLProcessor ---------------------------------------------------------------

TPersaXMLProcessor::TPersaXMLProcessor(TStream& stream) : FStream(stream) {}

TPersaXMLProcessor::~TPersaXMLProcessor() = default;

bool TPersaXMLProcessor::Eof()
{
    return Reader().Position() >= FStream.Size() && !PendingEndAt(Reader().Position());
}

int64_t TPersaXMLProcessor::Position()
{
    return Reader().Position();
}

void TPersaXMLProcessor::SetPosition(int64_t value)
{
    Reader().SetPosition(value);
}

bool TPersaXMLProcessor::PeekUnit(char16_t& unit)
{
    TAbstractReader& reader = Reader();
    quint8 buffered[2];
    if (reader.PeekBuffered(buffered, 2)) {
        unit = char16_t(buffered[0] | (buffered[1] << 8));
        return true;
    }
    const int64_t position = reader.Position();
    // A lone trailing byte is no code unit: the text ends before it.
    if (position + 2 > FStream.Size())
        return false;
    quint8 bytes[2];
    reader.Read(bytes, 2);
    reader.SetPosition(position);
    unit = char16_t(bytes[0] | (bytes[1] << 8));
    return true;
}

char16_t TPersaXMLProcessor::ReadUnit()
{
    quint8 bytes[2];
    Reader().Read(bytes, 2);
    return char16_t(bytes[0] | (bytes[1] << 8));
}

void TPersaXMLProcessor::SkipBlanks()
{
    char16_t unit;
    while (PeekUnit(unit) && isBlank(unit))
        ReadUnit();
}

TPersaXMLToken TPersaXMLProcessor::Token()
{
    const int64_t position = Position();
    if (PendingEndAt(position))
        return TPersaXMLToken::xtAnyTag;
    SkipBlanks();
    char16_t unit;
    const bool any = PeekUnit(unit);
    SetPosition(position);
    if (!any)
        return TPersaXMLToken::xtNone;
    return unit == u'<' ? TPersaXMLToken::xtAnyTag : TPersaXMLToken::xtData;
}

void TPersaXMLProcessor::RaiseInvalidToken(TPersaXMLToken found)
{
    throw EPersaError(QStringLiteral("Token non valido '%s'"), {EnumName(found)});
}

QString TPersaXMLProcessor::ReadTag()
{
    const int64_t position = Position();
    if (PendingEndAt(position)) {
        FPendingEnd = false;
        FTokenStart = FPendingEndTokenStart;
        return FPendingEndTag;
    }
    if (FPeekValid && FPeekPosition == position) {
        FPeekValid = false;
        SetPosition(FPeekEnd);
        FTokenStart = FPeekTokenStart;
        if (FPeekSelfClosing)
            SetPendingEnd(FPeekTag);
        return FPeekTag;
    }
    SkipBlanks();
    FTokenStart = Position();
    const TPersaXMLToken token = Token();
    if (token != TPersaXMLToken::xtAnyTag) {
        SetPosition(position);
        RaiseInvalidToken(token);
    }
    QString tag;
    tag.reserve(32);
    char16_t unit;
    bool selfClosing = false;
    for (;;) {
        if (!PeekUnit(unit)) {
            // The text ends inside the tag.
            SetPosition(position);
            RaiseInvalidToken(TPersaXMLToken::xtNone);
        }
        ReadUnit();
        if (tag.size() == 1 && unit == u'!')
            RaiseMarkup(position);
        if (tag.size() == 1 && unit == u'?') {
            // A processing instruction ends at "?>", whatever it holds.
            tag += QChar(unit);
            bool named = true;
            char16_t last = 0;
            for (;;) {
                if (!PeekUnit(unit)) {
                    SetPosition(position);
                    RaiseInvalidToken(TPersaXMLToken::xtNone);
                }
                ReadUnit();
                if (unit == u'>' && last == u'?')
                    break;
                if (isBlank(unit))
                    named = false;
                if (named && unit != u'?')
                    tag += QChar(unit);
                last = unit;
            }
            tag += QLatin1Char('>');
            return tag;
        }
        if (isBlank(unit) && tag.size() > 1) {
            // The name ends here: attributes are dropped, quoted values
            // (which may hold ">") included.
            tag += QLatin1Char('>');
            char16_t quote = 0;
            char16_t last = 0;
            for (;;) {
                if (!PeekUnit(unit)) {
                    SetPosition(position);
                    RaiseInvalidToken(TPersaXMLToken::xtNone);
                }
                ReadUnit();
                if (quote) {
                    if (unit == quote)
                        quote = 0;
                    continue;
                }
                if (unit == u'"' || unit == u'\'') {
                    quote = unit;
                    continue;
                }
                if (unit == u'>')
                    break;
                if (!isBlank(unit))
                    last = unit;
            }
            selfClosing = last == u'/' && tag.at(1) != u'/';
            break;
        }
        tag += QChar(unit);
        if (unit == u'>')
            break;
        if (unit == u'<' && tag.size() > 1) {
            // A new tag starts before this one ended.
            SetPosition(position);
            RaiseInvalidToken(TPersaXMLToken::xtAnyTag);
        }
    }
    // An empty-element tag "<X/>" reads as "<X>" followed by "</X>".
    if (!selfClosing && tag.size() > 3 && tag.endsWith(QLatin1String("/>")) && tag.at(1) != u'/') {
        tag.chop(2);
        tag += QLatin1Char('>');
        selfClosing = true;
    }
    if (selfClosing)
        SetPendingEnd(tag);
    return tag;
}

bool TPersaXMLProcessor::PendingEndAt(int64_t position) const
{
    return FPendingEnd && FPendingEndPosition == position;
}

void TPersaXMLProcessor::SetPendingEnd(const QString& startTag)
{
    FPendingEnd = true;
    FPendingEndPosition = Position();
    FPendingEndTokenStart = FTokenStart;
    FPendingEndTag = QStringLiteral("</") + startTag.mid(1);
}

void TPersaXMLProcessor::RaiseMarkup(int64_t position)
{
    // "<!" starts a comment, a CDATA section or a declaration: none belongs
    // in the object text, and skipping one would lose it at the next store.
    QString head;
    char16_t unit;
    while (head.size() < 7 && PeekUnit(unit)) {
        ReadUnit();
        head += QChar(unit);
    }
    SetPosition(position);
    if (head.startsWith(QLatin1String("--")))
        throw EPersaError(QStringLiteral("Commento XML non ammesso nel testo dell'oggetto"));
    if (head.startsWith(QLatin1String("[CDATA[")))
        throw EPersaError(QStringLiteral("Sezione CDATA non ammessa nel testo dell'oggetto"));
    throw EPersaError(QStringLiteral("Dichiarazione XML non ammessa nel testo dell'oggetto"));
}

QString TPersaXMLProcessor::ReadTagName()
{
    const QString tag = ReadTag();
    return tag.mid(1, tag.size() - 2);
}

QString TPersaXMLProcessor::PeekTag()
{
    const int64_t position = Position();
    if (PendingEndAt(position)) {
        FTokenStart = FPendingEndTokenStart;
        return FPendingEndTag;
    }
    if (FPeekValid && FPeekPosition == position) {
        FTokenStart = FPeekTokenStart;
        return FPeekTag;
    }
    const QString tag = ReadTag();
    FPeekEnd = Position();
    FPeekTokenStart = FTokenStart;
    FPeekTag = tag;
    FPeekSelfClosing = PendingEndAt(FPeekEnd);
    FPeekPosition = position;
    FPeekValid = true;
    FPendingEnd = false;
    SetPosition(position);
    return tag;
}

QString TPersaXMLProcessor::PeekTagName()
{
    const QString tag = PeekTag();
    return tag.mid(1, tag.size() - 2);
}

QString TPersaXMLProcessor::ReadData()
{
    FTokenStart = Position();
    QString data;
    // The content of an empty-element tag.
    if (PendingEndAt(FTokenStart))
        return data;
    char16_t unit;
    while (PeekUnit(unit) && unit != u'<') {
        const int64_t referenceStart = Position();
        ReadUnit();
        if (unit != u'&') {
            data += QChar(unit);
            continue;
        }
        // A reference: its name up to ";", never past the next tag.
        QString name;
        bool closed = false;
        while (PeekUnit(unit) && unit != u'<') {
            ReadUnit();
            if (unit == u';') {
                closed = true;
                break;
            }
            name += QChar(unit);
        }
        if (!closed) {
            data += QLatin1Char('&') + name;
            continue;
        }
        if (!PersaXMLDecodeReference(name, data)) {
            // Taken for anything else, the text would change at the next
            // store: the reference is refused where it stands.
            FTokenStart = referenceStart;
            throw EPersaError(QStringLiteral("Riferimento a carattere sconosciuto o non valido '&%s;'"), {name});
        }
    }
    return data;
}

void TPersaXMLProcessor::ReadData(TStream& stream)
{
    const TPersaXMLToken token = Token();
    if (token != TPersaXMLToken::xtData)
        RaiseInvalidToken(token);
    stream.WriteBuffer(EncodeUtf16Le(ReadData()));
}

void TPersaXMLProcessor::Skip()
{
    const QString name = ReadTagName();
    const QString end = endTagName(name);
    int depth = 1;
    while (depth > 0) {
        if (Token() == TPersaXMLToken::xtData) {
            ReadData();
            continue;
        }
        const QString tag = ReadTagName();
        if (SameText(tag, name))
            ++depth;
        else if (SameText(tag, end))
            --depth;
    }
}

void TPersaXMLProcessor::SkipProcessingInstruction()
{
    if (Token() == TPersaXMLToken::xtAnyTag && PeekTagName().startsWith(QLatin1Char('?')))
        ReadTag();
}

void TPersaXMLProcessor::SkipByteOrderMark()
{
    char16_t unit;
    if (PeekUnit(unit) && unit == 0xFEFF)
        ReadUnit();
}

// ---- TPersaConverter ------------------------------------------------------------------

TPersaConverter::~TPersaConverter() = default;

const TClassInfo* TPersaConverter::ObjectClass() const
{
    return FClasses.isEmpty() ? nullptr : FClasses.last();
}

QString TPersaConverter::ObjectClassName() const
{
    const TClassInfo* cls = ObjectClass();
    return cls ? cls->Name() : QString();
}

void TPersaConverter::PushClass(const TClassInfo& objectClass)
{
    if (FClasses.size() >= MaxNesting)
        throw EPersaStreamError(QStringLiteral("Annidamento degli oggetti oltre %d livelli (%s)"),
                                {MaxNesting, objectClass.Name()});
    FClasses.append(&objectClass);
}

void TPersaConverter::PopClass()
{
    if (!FClasses.isEmpty())
        FClasses.removeLast();
}

namespace {

enum class ClassKind { Streamable, Collection, Item };

ClassKind kindOf(const TClassInfo& cls)
{
    if (cls.InheritsFrom(TPersaStreamable::ClassInfo()))
        return ClassKind::Streamable;
    if (cls.InheritsFrom(TPersaCollection::ClassInfo()))
        return ClassKind::Collection;
    if (cls.InheritsFrom(TPersaCollectionItem::ClassInfo()))
        return ClassKind::Item;
    throw EPersaStreamError(QStringLiteral("La classe %1 non è serializzabile: ").arg(cls.Name()));
}

} // namespace

// ---- TPersaBinaryToTextConverter --------------------------------------------------------

TPersaBinaryToTextConverter::TPersaBinaryToTextConverter(TStream& input, TStream& output)
    : FInput(input), FOutput(output), FReader(input, BufferSize), FProducer(output)
{
}

TPersaBinaryToTextConverter::~TPersaBinaryToTextConverter() = default;

void TPersaBinaryToTextConverter::InternalConvert()
{
    const QString className = FReader.ReadStr();
    const TClassInfo& cls = GetClass(className);
    const ClassKind kind = kindOf(cls);
    const bool outermost = ClassStackEmpty();
    PushClass(cls);
    if (outermost)
        FProducer.WritePrologue();
    FProducer.WriteStartTag(className);
    switch (kind) {
    case ClassKind::Streamable:
        invokeClassConversion(cls, "ConvertToText", *this);
        break;
    case ClassKind::Collection:
        while (!FReader.EndOfList())
            Convert();
        FReader.ReadListEnd();
        break;
    case ClassKind::Item:
        if (cls.InheritsFrom(TPersaClassMetadata::ClassInfo()))
            ConvertClassMetadata();
        else
            ConvertProperties();
        break;
    }
    FReader.ReadListEnd();
    FProducer.WriteEndTag();
    PopClass();
}

void TPersaBinaryToTextConverter::InternalConvertProperties()
{
    while (!FReader.EndOfList()) {
        FProducer.WriteStartTag(FReader.ReadStr());
        ConvertPropertyValue();
        FProducer.WriteEndTag();
    }
    FReader.ReadListEnd();
}

void TPersaBinaryToTextConverter::ConvertClassMetadata()
{
    const TClassInfo& cls = *ObjectClass();
    bool nested = false;
    while (!FReader.EndOfList()) {
        const int64_t position = FReader.Position();
        const QString name = FReader.ReadStr();
        if (!GetPropInfo(cls, name)) {
            const TClassInfo* nestedClass = FindClass(name);
            if (nestedClass && nestedClass->InheritsFrom(TPersaAttributeMetadatas::ClassInfo())) {
                FReader.SetPosition(position);
                nested = true;
                break;
            }
        }
        FProducer.WriteStartTag(name);
        ConvertPropertyValue();
        FProducer.WriteEndTag();
    }
    FProducer.WriteStartTag(QStringLiteral("AttributeMetadatas"));
    if (nested)
        Convert();
    FProducer.WriteEndTag();
    FReader.ReadListEnd();
}

void TPersaBinaryToTextConverter::ConvertPropertyValue()
{
    switch (FReader.NextValue()) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
        FProducer.WriteData(IntToStr(FReader.ReadInteger()));
        break;
    case TValueType::vaExtended:
        FProducer.WriteData(PersaXMLFloatToStr(FReader.ReadFloat()));
        break;
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
        FProducer.WriteEscapedData(FReader.ReadString());
        break;
    case TValueType::vaIdent:
        FProducer.WriteEscapedData(FReader.ReadIdent());
        break;
    case TValueType::vaFalse:
    case TValueType::vaTrue:
        FProducer.WriteData(FReader.ReadBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case TValueType::vaSet:
        FProducer.WriteEscapedData(FReader.ReadSet().join(QStringLiteral(", ")));
        break;
    case TValueType::vaCurrency:
        FProducer.WriteData(PersaXMLCurrToStr(FReader.ReadCurrency()));
        break;
    case TValueType::vaDate:
        FProducer.WriteData(dateStamp(FReader.ReadDate(), FProducer.CurrentTag(), ObjectClassName()));
        break;
    default:
        throw EPersaStreamError(QStringLiteral("Tipo di valore non valido: '%s'"), {EnumName(FReader.NextValue())});
    }
}

void TPersaBinaryToTextConverter::ConvertAttributeValue()
{
    switch (FReader.NextValue()) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
        FProducer.WriteData(IntToStr(FReader.ReadInteger()));
        break;
    case TValueType::vaExtended:
        FProducer.WriteData(PersaXMLFloatToStr(FReader.ReadFloat()));
        break;
    case TValueType::vaCurrency:
        FProducer.WriteEscapedData(PersaXMLCurrToStr(FReader.ReadCurrency()));
        break;
    case TValueType::vaFalse:
    case TValueType::vaTrue:
        FProducer.WriteData(FReader.ReadBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
        FProducer.WriteEscapedData(FReader.ReadString());
        break;
    case TValueType::vaDate:
        FProducer.WriteData(dateStamp(FReader.ReadDate(), FProducer.CurrentTag(), ObjectClassName()));
        break;
    case TValueType::vaIdent:
        FReader.ReadIdent();
        Convert();
        break;
    case TValueType::vaCollection:
        FReader.ReadValue();
        while (!FReader.EndOfList())
            Convert();
        FReader.ReadListEnd();
        break;
    case TValueType::vaBinary:
        FProducer.WriteData(hexText(FReader.ReadBinary()));
        break;
    default:
        throw EPersaStreamError(QStringLiteral("Tipo di valore non valido: '%s'"), {EnumName(FReader.NextValue())});
    }
}

void PersaObjectConvertToText(const TClassInfo& objectClass, TPersaBinaryToTextConverter& converter)
{
    TPersaReader& reader = converter.Reader();
    TPersaXMLProducer& producer = converter.Producer();
    const QString id = reader.ReadStr();
    // A value the text cannot hold names this object (the innermost one).
    const QString outer = producer.ObjectName();
    producer.SetObjectName(QStringLiteral("%1('%2')").arg(objectClass.Name(), id));
    struct TRestore
    {
        TPersaXMLProducer& Producer;
        QString Name;
        ~TRestore() { Producer.SetObjectName(Name); }
    } restore{producer, outer};
    if (!id.isEmpty()) {
        producer.WriteStartTag(QStringLiteral("Id"));
        producer.WriteEscapedData(id);
        producer.WriteEndTag();
    }
    while (!reader.EndOfList()) {
        producer.WriteStartTag(reader.ReadStr());
        converter.ConvertAttributeValue();
        producer.WriteEndTag();
    }
    reader.ReadListEnd();
}

// ---- TPersaTextToBinaryConverter --------------------------------------------------------

TPersaTextToBinaryConverter::TPersaTextToBinaryConverter(TStream& input, TStream& output)
    : FInput(input), FOutput(output), FProcessor(input), FWriter(output, BufferSize)
{
}

TPersaTextToBinaryConverter::~TPersaTextToBinaryConverter() = default;

bool TPersaTextToBinaryConverter::NextTagIs(const QString& tagName)
{
    return SameText(FProcessor.PeekTagName(), tagName);
}

void TPersaTextToBinaryConverter::ReadEndTag()
{
    const QString expected = endTagName(ObjectClassName());
    const QString found = FProcessor.ReadTagName();
    if (!SameText(found, expected))
        throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {found, expected});
}

void TPersaTextToBinaryConverter::InternalConvert()
{
    const QString className = FProcessor.ReadTagName();
    const TClassInfo& cls = GetClass(className);
    const ClassKind kind = kindOf(cls);
    PushClass(cls);
    FWriter.WriteStr(className);
    switch (kind) {
    case ClassKind::Streamable:
        invokeClassConversion(cls, "ConvertToBinary", *this);
        break;
    case ClassKind::Collection:
        while (!NextTagIs(endTagName(cls.Name())))
            Convert();
        FWriter.WriteListEnd();
        break;
    case ClassKind::Item:
        if (cls.InheritsFrom(TPersaClassMetadata::ClassInfo()))
            ConvertClassMetadata();
        else
            ConvertProperties();
        break;
    }
    ReadEndTag();
    FWriter.WriteListEnd();
    PopClass();
}

void TPersaTextToBinaryConverter::ConvertPropertyEntries(const QString& stopTag, bool writeEnd)
{
    const TClassInfo& cls = *ObjectClass();
    const QString stop = stopTag.isEmpty() ? endTagName(cls.Name()) : stopTag;
    for (;;) {
        const QString name = FProcessor.PeekTagName();
        if (SameText(name, stop))
            break;
        if (name.startsWith(QLatin1Char('/')))
            throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {name, stop});
        if (GetPropInfo(cls, name)) {
            ConvertProperty();
        } else {
            unknownElement(cls.Name(), name);
            FProcessor.Skip();
        }
    }
    if (writeEnd)
        FWriter.WriteListEnd();
}

void TPersaTextToBinaryConverter::ConvertProperty()
{
    const TClassInfo& cls = *ObjectClass();
    const QString name = FProcessor.ReadTagName();
    const QString data = FProcessor.ReadData();
    const TPropInfo& prop = *GetPropInfo(cls, name);
    FWriter.WriteStr(prop.Name());
    withElementContext(name, cls.Name(), [&] {
        switch (prop.Kind()) {
        case TTypeKind::tkInteger:
            FWriter.WriteInteger(StrToInt(data));
            break;
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkUString:
            FWriter.WriteString(data);
            break;
        case TTypeKind::tkEnumeration:
            FWriter.WriteIdent(data);
            break;
        case TTypeKind::tkFloat:
            if (prop.PropType().FloatType() == TFloatType::ftCurr)
                FWriter.WriteCurrency(PersaXMLStrToCurr(data));
            else if (isDateType(prop.PropType()))
                // The text form of a date is its stamp, never a day number.
                FWriter.WriteDate(PersaStampToDateTime(data));
            else
                FWriter.WriteFloat(PersaXMLStrToFloat(data));
            break;
        case TTypeKind::tkSet: {
            QStringList members;
            for (const QString& member : data.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString trimmed = Trim(member);
                if (!trimmed.isEmpty())
                    members.append(trimmed);
            }
            FWriter.WriteSet(members);
            break;
        }
        default:
            throw EPersaStreamError(QStringLiteral("Tipo della proprietà %s non convertibile: %s"),
                                    {prop.Name(), EnumName(prop.Kind())});
        }
    });
    const QString end = FProcessor.ReadTagName();
    if (!SameText(end, endTagName(name)))
        throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {end, endTagName(name)});
}

void TPersaTextToBinaryConverter::ConvertClassMetadata()
{
    const QString element = QStringLiteral("AttributeMetadatas");
    ConvertPropertyEntries(element, false);
    if (!SameText(FProcessor.ReadTagName(), element))
        throw EPersaStreamError(QStringLiteral("Atteso <%s> in %s"), {element, ObjectClassName()});
    if (!NextTagIs(endTagName(element)))
        Convert();
    const QString end = FProcessor.ReadTagName();
    if (!SameText(end, endTagName(element)))
        throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {end, endTagName(element)});
    FWriter.WriteListEnd();
}

void TPersaTextToBinaryConverter::ConvertAttribute(int attributeType)
{
    const QString name = FProcessor.ReadTagName();
    const QString className = ObjectClassName();
    FWriter.WriteStr(name);
    const auto type = TPersaAttributeType(attributeType);
    switch (type) {
    case TPersaAttributeType::atPart:
    case TPersaAttributeType::atReference:
        FWriter.WriteIdent(QString());
        Convert();
        break;
    case TPersaAttributeType::atParts:
    case TPersaAttributeType::atReferences:
        FWriter.WriteValue(TValueType::vaCollection);
        while (!NextTagIs(endTagName(name)))
            Convert();
        FWriter.WriteListEnd();
        break;
    default: {
        const QString data = FProcessor.ReadData();
        withElementContext(name, className, [&] {
            switch (type) {
            case TPersaAttributeType::atInteger:
            case TPersaAttributeType::atEnum:
                FWriter.WriteInteger(StrToInt(data));
                break;
            case TPersaAttributeType::atFloat:
                FWriter.WriteFloat(PersaXMLStrToFloat(data));
                break;
            case TPersaAttributeType::atCurrency:
                FWriter.WriteCurrency(PersaXMLStrToCurr(data));
                break;
            case TPersaAttributeType::atBoolean:
                FWriter.WriteBoolean(SameText(data, QStringLiteral("TRUE")));
                break;
            case TPersaAttributeType::atString:
            case TPersaAttributeType::atMemo:
                FWriter.WriteString(data);
                break;
            case TPersaAttributeType::atBlob:
            case TPersaAttributeType::atGraphic:
                FWriter.WriteBinary(hexBytes(data));
                break;
            case TPersaAttributeType::atDateTime:
            case TPersaAttributeType::atDate:
            case TPersaAttributeType::atTime:
                FWriter.WriteDate(PersaStampToDateTime(data));
                break;
            default:
                throw EPersaStreamError(QStringLiteral("Tipo di attributo non valido: '%s' (%s)"),
                                        {EnumName(type), name});
            }
        });
    }
    }
    const QString end = FProcessor.ReadTagName();
    if (!SameText(end, endTagName(name)))
        throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {end, endTagName(name)});
}

void PersaObjectConvertToBinary(const TClassInfo&, TPersaTextToBinaryConverter& converter)
{
    TPersaXMLProcessor& processor = converter.Processor();
    TPersaWriter& writer = converter.Writer();
    const TClassInfo& cls = *converter.ObjectClass();
    QString id;
    if (SameText(processor.PeekTagName(), QStringLiteral("Id"))) {
        processor.ReadTag();
        if (processor.Token() == TPersaXMLToken::xtData)
            id = processor.ReadData();
        const QString end = processor.ReadTagName();
        if (!SameText(end, QStringLiteral("/Id")))
            throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {end, QStringLiteral("/Id")});
    }
    writer.WriteStr(id);
    const QString end = endTagName(cls.Name());
    TPersaAttributeMap* members = nullptr;
    for (;;) {
        const QString name = processor.PeekTagName();
        if (SameText(name, end))
            break;
        if (!cls.InheritsFrom(TPersaObject::ClassInfo()))
            throw EPersaError(QStringLiteral("Classe %s non valida. Attesa %s"),
                              {cls.Name(), QStringLiteral("TPersaObject")});
        if (name.startsWith(QLatin1Char('/')))
            throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {name, end});
        if (!members)
            members = PersaGetClassMetadata(cls.Name())->MemberMap();
        TPersaAttributeMetadata* attribute = members->Find(name);
        // An attribute without a value rule is skipped: writing its name
        // without a value would leave the binary stream unreadable.
        if (attribute && attribute->AttributeType() != TPersaAttributeType::atUnknown) {
            converter.ConvertAttribute(int(attribute->AttributeType()));
        } else {
            if (!attribute)
                unknownElement(cls.Name(), name);
            processor.Skip();
        }
    }
    writer.WriteListEnd();
}

// ---- Routines ------------------------------------------------------------------------------

void PersaObjectBinaryToText(TStream& input, TStream& output)
{
    TPersaBinaryToTextConverter converter(input, output);
    converter.Convert();
    converter.Flush();
}

namespace {

// The line of the text (from 1) that holds the code unit at `position`.
int lineAt(TStream& text, int64_t position)
{
    text.SetPosition(0);
    const int64_t end = std::clamp<int64_t>(position - position % 2, 0, text.Size() - text.Size() % 2);
    QByteArray bytes(qsizetype(end), Qt::Uninitialized);
    if (end > 0)
        text.ReadBuffer(bytes.data(), end);
    int line = 1;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes.at(i) == '\n' && bytes.at(i + 1) == 0)
            ++line;
    return line;
}

} // namespace

void PersaObjectTextToBinary(TStream& input, TStream& output)
{
    TPersaTextToBinaryConverter converter(input, output);
    try {
        converter.Processor().SkipByteOrderMark();
        converter.Processor().SkipProcessingInstruction();
        converter.Convert();
    } catch (Exception& e) {
        if (dynamic_cast<EAbort*>(&e))
            throw;
        // The same failure, with the line of the text where it was found.
        e.SetMessage(QStringLiteral("%1 (riga %2)").arg(e.Message()).arg(lineAt(input, converter.Processor().TokenStart())));
        throw;
    }
    converter.Flush();
}
