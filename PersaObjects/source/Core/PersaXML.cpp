#include "PersaXML.h"

#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaUtils.h"

#include "CodePage1252.h"
#include "Numbers.h"
#include "Reflection.h"
#include "Strings.h"
#include "ThreadCache.h"

#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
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

namespace {

// SameText of two views: equal but for the case of ASCII letters.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const QChar* x = a.data();
    const QChar* y = b.data();
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t u = x[i].unicode();
        char16_t v = y[i].unicode();
        if (u == v)
            continue;
        if (u >= u'a' && u <= u'z')
            u = char16_t(u - 32);
        if (v >= u'a' && v <= u'z')
            v = char16_t(v - 32);
        if (u != v)
            return false;
    }
    return true;
}

// True when `tag` is the end tag of `name` ("/" and the name).
bool isEndTagOf(QStringView tag, QStringView name)
{
    return tag.size() == name.size() + 1 && tag.front() == u'/' && sameName(tag.mid(1), name);
}

// A string over the view's code units, without copying them: for a call
// that only looks at its argument and keeps none of it.
QString lookAt(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}

} // namespace

TPersaXMLProcessor::TPersaXMLProcessor(QStringView text) : FText(text) {}

TPersaXMLProcessor::TPersaXMLProcessor(TStream& stream) : FStream(&stream)
{
    const int64_t position = stream.Position();
    // The bytes of a memory stream are the text: read in place where they
    // are code units of this machine's order.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream);
        memory && QSysInfo::ByteOrder == QSysInfo::LittleEndian && position % 2 == 0 &&
        reinterpret_cast<quintptr>(memory->Data().constData()) % alignof(char16_t) == 0) {
        FKept = memory->Data();
        FText = QStringView(reinterpret_cast<const QChar*>(FKept.constData()), FKept.size() / 2);
        FAt = std::min<qsizetype>(qsizetype(position / 2), FText.size());
        return;
    }
    // Else the stream's code units are copied, from its start when the
    // place is a code unit's (lines are counted from there).
    const int64_t from = position % 2 == 0 ? 0 : position;
    const int64_t size = stream.Size();
    const qsizetype units = size > from ? qsizetype((size - from) / 2) : 0;
    QByteArray bytes(units * 2, Qt::Uninitialized);
    stream.SetPosition(from);
    if (units > 0)
        stream.ReadBuffer(bytes.data(), units * 2);
    stream.SetPosition(position);
    FOwned.resize(units);
    qFromLittleEndian<char16_t>(bytes.constData(), units, FOwned.data());
    FText = FOwned;
    FBase = from;
    FAt = std::min<qsizetype>(qsizetype((position - from) / 2), FText.size());
}

TPersaXMLProcessor::~TPersaXMLProcessor()
{
    if (!FStream)
        return;
    try {
        FStream->SetPosition(Position());
    } catch (...) {
        // The stream stays where it was; nothing else can be done here.
    }
}

bool TPersaXMLProcessor::Eof() const
{
    return AtEnd() && !PendingEndAt(FAt);
}

void TPersaXMLProcessor::SetPosition(int64_t value)
{
    FAt = qsizetype(std::clamp<int64_t>((value - FBase) / 2, 0, FText.size()));
}

int TPersaXMLProcessor::TokenLine() const
{
    const qsizetype end = qsizetype(std::clamp<int64_t>((FTokenStart - FBase) / 2, 0, FText.size()));
    return 1 + int(std::count(FText.begin(), FText.begin() + end, QChar(u'\n')));
}

void TPersaXMLProcessor::SkipBlanks()
{
    while (!AtEnd() && isBlank(FText[FAt].unicode()))
        ++FAt;
}

TPersaXMLToken TPersaXMLProcessor::Token()
{
    if (PendingEndAt(FAt))
        return TPersaXMLToken::xtAnyTag;
    qsizetype at = FAt;
    while (at < FText.size() && isBlank(FText[at].unicode()))
        ++at;
    if (at >= FText.size())
        return TPersaXMLToken::xtNone;
    return FText[at] == u'<' ? TPersaXMLToken::xtAnyTag : TPersaXMLToken::xtData;
}

void TPersaXMLProcessor::RaiseInvalidToken(TPersaXMLToken found)
{
    throw EPersaError(QStringLiteral("Token non valido '%s'"), {EnumName(found)});
}

void TPersaXMLProcessor::ScanTag(TTag& tag)
{
    // The peek is looked up by place only; a new scan ends it.
    FPeekValid = false;
    const qsizetype entry = FAt;
    const auto fail = [&](TPersaXMLToken found) {
        FAt = entry;
        RaiseInvalidToken(found);
    };
    SkipBlanks();
    FTokenStart = Position();
    const TPersaXMLToken token = Token();
    if (token != TPersaXMLToken::xtAnyTag)
        fail(token);
    const QChar* units = FText.data();
    const qsizetype size = FText.size();
    // FAt is at the "<"; the name starts after it.
    tag.Start = FAt;
    tag.SelfClosing = false;
    qsizetype at = FAt + 1;
    if (at < size && units[at] == u'!') {
        // "<!" starts a comment, a CDATA section or a declaration.
        const QStringView head = FText.mid(at + 1, std::min<qsizetype>(7, size - at - 1));
        FAt = entry;
        RaiseMarkup(head);
    }
    if (at < size && units[at] == u'?') {
        // A processing instruction ends at "?>", whatever it holds; its name
        // is what precedes the first blank, its "?" dropped.
        FInstructionName = QStringLiteral("?");
        bool named = true;
        char16_t last = 0;
        for (++at;; ++at) {
            if (at >= size)
                fail(TPersaXMLToken::xtNone);
            const char16_t unit = units[at].unicode();
            if (unit == u'>' && last == u'?')
                break;
            if (isBlank(unit))
                named = false;
            if (named && unit != u'?')
                FInstructionName += QChar(unit);
            last = unit;
        }
        FAt = at + 1;
        tag.End = FAt;
        tag.Name = FInstructionName;
        return;
    }
    const qsizetype nameStart = at;
    bool attributes = false;
    for (;; ++at) {
        if (at >= size)
            fail(TPersaXMLToken::xtNone);
        const char16_t unit = units[at].unicode();
        if (unit == u'>')
            break;
        if (unit == u'<')
            // A new tag starts before this one ended.
            fail(TPersaXMLToken::xtAnyTag);
        if (isBlank(unit) && at > nameStart) {
            attributes = true;
            break;
        }
    }
    tag.Name = FText.mid(nameStart, at - nameStart);
    if (attributes) {
        // The name ends at the blank: attributes are dropped, quoted values
        // (which may hold ">") included.
        char16_t quote = 0;
        char16_t last = 0;
        for (++at;; ++at) {
            if (at >= size)
                fail(TPersaXMLToken::xtNone);
            const char16_t unit = units[at].unicode();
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
        tag.SelfClosing = last == u'/' && !tag.Name.startsWith(u'/');
    }
    FAt = at + 1;
    tag.End = FAt;
    // An empty-element tag "<X/>" reads as "<X>" followed by "</X>".
    if (!tag.SelfClosing && tag.Name.size() > 1 && tag.Name.back() == u'/' && !tag.Name.startsWith(u'/')) {
        tag.Name.chop(1);
        tag.SelfClosing = true;
    }
}

void TPersaXMLProcessor::SetPendingEnd(const TTag& startTag)
{
    FPendingEnd = true;
    FPendingEndAt = FAt;
    FPendingEndTokenStart = FTokenStart;
    FPendingEndName = QLatin1Char('/') + startTag.Name.toString();
    FPendingEndTag.Start = FAt;
    FPendingEndTag.End = FAt;
    FPendingEndTag.Name = FPendingEndName;
    FPendingEndTag.SelfClosing = false;
}

const TPersaXMLProcessor::TTag& TPersaXMLProcessor::TakeTag()
{
    if (PendingEndAt(FAt)) {
        FPendingEnd = false;
        FTokenStart = FPendingEndTokenStart;
        return FPendingEndTag;
    }
    if (FPeekValid && FPeekAt == FAt) {
        FPeekValid = false;
        FRead = FPeek;
        FAt = FRead.End;
        FTokenStart = FPeekTokenStart;
    } else {
        ScanTag(FRead);
    }
    if (FRead.SelfClosing)
        SetPendingEnd(FRead);
    return FRead;
}

const TPersaXMLProcessor::TTag& TPersaXMLProcessor::LookAtTag()
{
    if (PendingEndAt(FAt)) {
        FTokenStart = FPendingEndTokenStart;
        return FPendingEndTag;
    }
    if (FPeekValid && FPeekAt == FAt) {
        FTokenStart = FPeekTokenStart;
        return FPeek;
    }
    const qsizetype at = FAt;
    ScanTag(FPeek);
    FPeekTokenStart = FTokenStart;
    FPeekAt = at;
    FPeekValid = true;
    FPendingEnd = false;
    FAt = at;
    return FPeek;
}

void TPersaXMLProcessor::RaiseMarkup(QStringView head)
{
    // None belongs in the object text, and skipping one would lose it at
    // the next store.
    if (head.startsWith(u"--"))
        throw EPersaError(QStringLiteral("Commento XML non ammesso nel testo dell'oggetto"));
    if (head.startsWith(u"[CDATA["))
        throw EPersaError(QStringLiteral("Sezione CDATA non ammessa nel testo dell'oggetto"));
    throw EPersaError(QStringLiteral("Dichiarazione XML non ammessa nel testo dell'oggetto"));
}

QString TPersaXMLProcessor::ReadTag()
{
    return QLatin1Char('<') + TakeTag().Name.toString() + QLatin1Char('>');
}

QString TPersaXMLProcessor::ReadTagName()
{
    return TakeTag().Name.toString();
}

QString TPersaXMLProcessor::PeekTag()
{
    return QLatin1Char('<') + LookAtTag().Name.toString() + QLatin1Char('>');
}

QString TPersaXMLProcessor::PeekTagName()
{
    return LookAtTag().Name.toString();
}

QStringView TPersaXMLProcessor::ReadName()
{
    return TakeTag().Name;
}

QStringView TPersaXMLProcessor::PeekName()
{
    return LookAtTag().Name;
}

QStringView TPersaXMLProcessor::ReadDataView()
{
    FTokenStart = Position();
    // The content of an empty-element tag.
    if (PendingEndAt(FAt))
        return QStringView();
    const QChar* units = FText.data();
    const qsizetype size = FText.size();
    const qsizetype start = FAt;
    qsizetype at = start;
    while (at < size && units[at] != u'<' && units[at] != u'&')
        ++at;
    if (at >= size || units[at] == u'<') {
        // Most data holds no reference: the text itself.
        FAt = at;
        return FText.mid(start, at - start);
    }
    FData.resize(0);
    FData.append(units + start, at - start);
    while (at < size && units[at] != u'<') {
        if (units[at] != u'&') {
            const qsizetype run = at;
            while (at < size && units[at] != u'<' && units[at] != u'&')
                ++at;
            FData.append(units + run, at - run);
            continue;
        }
        // A reference: its name up to ";", never past the next tag.
        const qsizetype referenceStart = at;
        const qsizetype nameStart = ++at;
        while (at < size && units[at] != u'<' && units[at] != u';')
            ++at;
        const QStringView name = FText.mid(nameStart, at - nameStart);
        if (at >= size || units[at] != u';') {
            FData += QLatin1Char('&');
            FData += name;
            continue;
        }
        ++at;
        if (!PersaXMLDecodeReference(lookAt(name), FData)) {
            // Taken for anything else, the text would change at the next
            // store: the reference is refused where it stands.
            FAt = at;
            FTokenStart = FBase + 2 * int64_t(referenceStart);
            throw EPersaError(QStringLiteral("Riferimento a carattere sconosciuto o non valido '&%s;'"),
                              {name.toString()});
        }
    }
    FAt = at;
    return FData;
}

QString TPersaXMLProcessor::ReadData()
{
    return ReadDataView().toString();
}

void TPersaXMLProcessor::Skip()
{
    const QString name = ReadName().toString();
    int depth = 1;
    while (depth > 0) {
        if (Token() == TPersaXMLToken::xtData) {
            ReadDataView();
            continue;
        }
        const QStringView tag = ReadName();
        if (sameName(tag, name))
            ++depth;
        else if (isEndTagOf(tag, name))
            --depth;
    }
}

void TPersaXMLProcessor::SkipProcessingInstruction()
{
    if (Token() == TPersaXMLToken::xtAnyTag && LookAtTag().Name.startsWith(u'?'))
        TakeTag();
}

void TPersaXMLProcessor::SkipByteOrderMark()
{
    if (!AtEnd() && FText[FAt].unicode() == 0xFEFF)
        ++FAt;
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

// ---- Reading the text -------------------------------------------------------------------------
//
// The text is read element by element into the values of the object stream:
// the same values, in the same order and with the same checks, as the
// binary form that PersaObjectTextToBinary writes. The objects take them
// through their own reading (TPersaReader's calls), as they take the binary
// form; nothing is converted ahead of what they ask for.

namespace {

// One value of the object stream.
struct TTextItem
{
    enum class TKind : quint8 { Name, Value, End };
    TKind Kind = TKind::End;
    // Of a value: the kind of its encoding (any integer is vaInt32, any
    // string vaString).
    TValueType Type = TValueType::vaNull;
    QString Text;
    int64_t Integer = 0;
    double Real = 0;
    QStringList Set;
    QByteArray Bytes;
    // Where the value starts and ends in the binary stream of the same values.
    int64_t Offset = 0;
    int64_t Next = 0;

    // The forms that the binary stream writes as one 0 byte: the end
    // marker, an empty name and the value type vaNull.
    bool IsZero() const
    {
        return Kind == TKind::End || (Kind == TKind::Name && Text.isEmpty()) ||
               (Kind == TKind::Value && Type == TValueType::vaNull);
    }
};

// A name as the binary stream keeps it: at most 255 bytes of UTF-8, a lone
// surrogate turned into what UTF-8 holds in its place.
QString streamName(const QString& value)
{
    const qsizetype size = value.size();
    if (size <= 255) {
        const QChar* units = value.constData();
        qsizetype i = 0;
        while (i < size && units[i].unicode() < 0x80)
            ++i;
        if (i == size)
            return value;
    }
    const QByteArray utf8 = value.toUtf8();
    if (utf8.size() > 255)
        throw EPersaStreamError(QStringLiteral("Nome troppo lungo per lo stream (%1 byte): %2")
                                    .arg(utf8.size())
                                    .arg(value.left(40)));
    for (const QChar c : value)
        if (c.isSurrogate())
            return QString::fromUtf8(utf8);
    return value;
}

// The bytes of the UTF-8 form of `text`.
int64_t utf8Size(const QString& text)
{
    int64_t size = 0;
    const qsizetype count = text.size();
    const QChar* units = text.constData();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit < 0x80) {
            ++size;
        } else if (unit < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(units[i + 1].unicode())) {
            size += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            return text.toUtf8().size();
        } else {
            size += 3;
        }
    }
    return size;
}

// The bytes of a string value in the binary stream (TPersaWriter::WriteString).
int64_t stringSize(const QString& text)
{
    const int64_t utf8 = utf8Size(text);
    bool lone = false;
    for (const QChar c : text)
        if (c.isSurrogate()) {
            lone = QString::fromUtf8(text.toUtf8()) != text;
            break;
        }
    if (utf8 < 2 * int64_t(text.size()) && !lone) {
        if (utf8 != int64_t(text.size()))
            return 1 + 4 + utf8;
        return utf8 <= 255 ? 1 + 1 + utf8 : 1 + 4 + utf8;
    }
    return 1 + 4 + 2 * int64_t(text.size());
}

// The string of `text` in a table of the spellings met last: the one
// already there when it is equal, else a new one put in its slot (by a
// plain multiplicative hash, enough to spread the few hundred spellings a
// dictionary uses).
template <size_t Slots>
QString sharedSpelling(std::array<QString, Slots>& table, QStringView text)
{
    static_assert(Slots > 0 && (Slots & (Slots - 1)) == 0, "a power of two");
    size_t hash = size_t(text.size());
    for (const QChar c : text)
        hash = hash * 31 + c.unicode();
    hash ^= hash >> 15;
    QString& entry = table[size_t(hash * 0x9E3779B97F4A7C15ull >> 20) % Slots];
    if (entry != text)
        entry = text.toString();
    return entry;
}

// Element and class names recur in every file: each spelling is made into
// a string once and shared after.
QString internedName(QStringView name)
{
    if (name.size() > 64)
        return name.toString();
    static thread_local std::array<QString, 1024> spellings;
    return sharedSpelling(spellings, name);
}

// Text values recur too (a table's name in each of its fields, a type's
// description, a caption repeated as column title): a short one equal to one
// met lately shares its string.
QString sharedValue(QStringView value)
{
    if (value.isEmpty() || value.size() > 32)
        return value.toString();
    static thread_local TThreadCache<std::array<QString, 4096>> values;
    return sharedSpelling(*values, value);
}

// StrToInt of the text, its message included.
int32_t integerOf(QStringView text)
{
    int value = 0;
    if (TryStrToInt(lookAt(text), value))
        return value;
    return StrToInt(text.toString());
}

void writeItem(TPersaWriter& writer, const TTextItem& item);

// The stream the reader's base is made on: the text reader reads none of it.
struct TNoBytes
{
    TMemoryStream NoBytes;
};

class TPersaXMLObjectReader final : private TNoBytes, public TPersaReader
{
public:
    explicit TPersaXMLObjectReader(TStream& text) : TPersaReader(NoBytes, 1), FProcessor(text) { TakeSpareItems(); }
    explicit TPersaXMLObjectReader(QStringView text) : TPersaReader(NoBytes, 1), FProcessor(text) { TakeSpareItems(); }
    ~TPersaXMLObjectReader() override;
    // The values of `values`, read before from a text.
    explicit TPersaXMLObjectReader(const std::vector<TTextItem>& values)
        : TPersaReader(NoBytes, 1), FProcessor(QStringView()), FStarted(true), FValues(&values)
    {
    }
    // Every value of the object, kept.
    std::vector<TTextItem> TakeAll()
    {
        FetchAll();
        return std::move(FItems);
    }

    // The next value of the object, read from the text when none is waiting;
    // nullptr after the object's last value.
    const TTextItem* Fetch();
    // Moves past the value Fetch gave.
    void Consume() { ++FHead; }

    // Every value of the object read from the text, to be taken from the
    // first: a fault of the text is found before any object is made.
    void FetchAll();

    int64_t Position() override;
    void SetPosition(int64_t position) override;
    // The bytes of the values from here on as the binary stream has them.
    void Read(void* buffer, int64_t count) override;

    TValueType ReadValue() override;
    TValueType NextValue() override;
    bool EndOfList() override;
    void ReadListEnd() override { CheckValue(TValueType::vaNull); }
    void CheckValue(TValueType value) override;
    int32_t ReadInteger() override;
    int64_t ReadInt64() override { return ReadInteger(); }
    double ReadFloat() override;
    Currency ReadCurrency() override;
    TDateTime ReadDate() override;
    bool ReadBoolean() override;
    QString ReadString() override;
    QString ReadIdent() override;
    QString ReadStr() override;
    QByteArray ReadBinary() override;
    QStringList ReadSet() override;
    void SkipValue() override;

private:
    enum class TFrameKind : quint8 { Element, ObjectBody, Attribute, Collection, Properties, ClassMetadata };
    struct TFrame
    {
        explicit TFrame(TFrameKind kind, QString name = QString(),
                        TPersaAttributeType type = TPersaAttributeType::atUnknown, bool writeEnd = true)
            : Kind(kind), Name(std::move(name)), Type(type), WriteEnd(writeEnd)
        {
        }
        TFrameKind Kind;
        int Phase = 0;
        // Attribute: the element's name; Properties: the tag that ends them.
        QString Name;
        TPersaAttributeType Type = TPersaAttributeType::atUnknown;
        bool WriteEnd = true;
    };

    // The value to read now (read from the text when none is waiting).
    const TTextItem& Next();
    [[noreturn]] void Invalid() { RaiseReadError(QStringLiteral("Invalid property value")); }
    bool IsInteger(const TTextItem& item) const
    {
        return item.Kind == TTextItem::TKind::Value && item.Type == TValueType::vaInt32;
    }

    // One step of the innermost element being read: it adds the values it
    // finds, none when it only moves on.
    void Step();
    void StepElement(TFrame& frame);
    void StepObjectBody(TFrame& frame);
    void StepAttribute(TFrame& frame);
    void StepCollection();
    void StepProperties(TFrame& frame);
    void StepClassMetadata(TFrame& frame);
    void ReadProperty();
    void ReadAttributeValue(const QString& name, TPersaAttributeType type);
    // The end tag of `name` next, read; else EPersaError naming both.
    void ExpectEnd(const QString& name);
    bool NextTagEnds(QStringView name) { return isEndTagOf(FProcessor.PeekName(), name); }
    const TClassInfo& ObjectClass() const { return *FClasses.last(); }
    void PushClass(const TClassInfo& cls);

    TTextItem& Add(TTextItem::TKind kind, TValueType type = TValueType::vaNull);
    void AddName(const QString& name) { Add(TTextItem::TKind::Name).Text = streamName(name); }
    void AddEnd() { Add(TTextItem::TKind::End); }
    void AddIdent(QStringView ident);

    TPersaXMLProcessor FProcessor;
    std::vector<TFrame> FFrames;
    QList<const TClassInfo*> FClasses;
    bool FStarted = false;
    // The values read from the text: those from FHead on are still to be
    // taken; FEnd is the offset after the last one read.
    std::vector<TTextItem> FItems;
    size_t FHead = 0;
    int64_t FEnd = 0;
    // The values read again, in place of the text.
    const std::vector<TTextItem>* FValues = nullptr;
    bool FKeepAll = false;

    // What the names of the text stand for, looked up once per reading (one
    // file repeats the same few names for each of its parts): a class by its
    // element, a class's member map, an attribute by its element.
    struct TClassFound
    {
        QString Name;
        const TClassInfo* Class;
    };
    struct TMembersFound
    {
        const TClassInfo* Class;
        TPersaAttributeMap* Members;
    };
    struct TAttributeFound
    {
        const TPersaAttributeMap* Members;
        QString Name;
        TPersaAttributeMetadata* Attribute;
    };
    const TClassInfo& ClassNamed(const QString& name);
    TPersaAttributeMap* MembersOf(const TClassInfo& cls);
    TPersaAttributeMetadata* AttributeNamed(TPersaAttributeMap* members, QStringView name);
    // The value list of an earlier reading of this thread, its room kept.
    void TakeSpareItems();
    std::vector<TClassFound> FClassesFound;
    std::vector<TMembersFound> FMembersFound;
    std::vector<TAttributeFound> FAttributesFound;
    // The parts of a class come one after another with the same elements in
    // the same order: the search starts after the last one found.
    size_t FNextAttribute = 0;
};

// The room of the value list outlives a reading: a list that grows anew for
// every file costs fresh memory (and its page faults) each time.
std::vector<TTextItem>& spareItems()
{
    static thread_local TThreadCache<std::vector<TTextItem>> spare;
    return *spare;
}

void TPersaXMLObjectReader::TakeSpareItems()
{
    FItems.swap(spareItems());
    FItems.clear();
}

TPersaXMLObjectReader::~TPersaXMLObjectReader()
{
    // A list far larger than any object's is let go.
    constexpr size_t KeptRoom = 1 << 16;
    if (FValues || FItems.capacity() > KeptRoom)
        return;
    FItems.clear();
    FItems.swap(spareItems());
}

const TClassInfo& TPersaXMLObjectReader::ClassNamed(const QString& name)
{
    for (const TClassFound& found : FClassesFound)
        if (found.Name == name)
            return *found.Class;
    const TClassInfo& cls = GetClass(name);
    FClassesFound.push_back({name, &cls});
    return cls;
}

TPersaAttributeMap* TPersaXMLObjectReader::MembersOf(const TClassInfo& cls)
{
    for (const TMembersFound& found : FMembersFound)
        if (found.Class == &cls)
            return found.Members;
    TPersaAttributeMap* members = PersaGetClassMetadata(cls.Name())->MemberMap();
    FMembersFound.push_back({&cls, members});
    return members;
}

TPersaAttributeMetadata* TPersaXMLObjectReader::AttributeNamed(TPersaAttributeMap* members, QStringView name)
{
    const size_t count = FAttributesFound.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t i = (FNextAttribute + k) % count;
        const TAttributeFound& found = FAttributesFound[i];
        if (found.Members == members && found.Name == name) {
            FNextAttribute = i + 1;
            return found.Attribute;
        }
    }
    TPersaAttributeMetadata* attribute = members->Find(lookAt(name));
    FAttributesFound.push_back({members, name.toString(), attribute});
    FNextAttribute = FAttributesFound.size();
    return attribute;
}

TTextItem& TPersaXMLObjectReader::Add(TTextItem::TKind kind, TValueType type)
{
    TTextItem& item = FItems.emplace_back();
    item.Kind = kind;
    item.Type = type;
    return item;
}

namespace {

// The bytes of the value in the binary stream (see writeItem).
int64_t encodedSize(const TTextItem& item)
{
    switch (item.Kind) {
    case TTextItem::TKind::Name:
        return 1 + utf8Size(item.Text);
    case TTextItem::TKind::End:
        return 1;
    case TTextItem::TKind::Value:
        break;
    }
    switch (item.Type) {
    case TValueType::vaInt32:
        if (item.Integer >= -128 && item.Integer <= 127)
            return 2;
        return item.Integer >= -32768 && item.Integer <= 32767 ? 3 : 5;
    case TValueType::vaExtended:
        return 11;
    case TValueType::vaCurrency:
    case TValueType::vaDate:
        return 9;
    case TValueType::vaString:
        return stringSize(item.Text);
    case TValueType::vaIdent:
        return 2 + utf8Size(item.Text);
    case TValueType::vaSet: {
        int64_t size = 2;
        for (const QString& name : item.Set)
            size += 1 + utf8Size(name);
        return size;
    }
    case TValueType::vaBinary:
        return 5 + item.Bytes.size();
    default:
        return 1;
    }
}

} // namespace

void TPersaXMLObjectReader::AddIdent(QStringView ident)
{
    if (sameName(ident, u"False"))
        Add(TTextItem::TKind::Value, TValueType::vaFalse);
    else if (sameName(ident, u"True"))
        Add(TTextItem::TKind::Value, TValueType::vaTrue);
    else if (sameName(ident, u"Null"))
        Add(TTextItem::TKind::Value, TValueType::vaNull);
    else if (sameName(ident, u"nil"))
        Add(TTextItem::TKind::Value, TValueType::vaNil);
    else
        Add(TTextItem::TKind::Value, TValueType::vaIdent).Text = streamName(ident.toString());
}

const TTextItem* TPersaXMLObjectReader::Fetch()
{
    if (FValues)
        return FHead < FValues->size() ? &(*FValues)[FHead] : nullptr;
    if (FHead == FItems.size() && FHead >= 64 && !FKeepAll) {
        // Everything read was taken: the values go, their offsets stay.
        FItems.clear();
        FHead = 0;
    }
    while (FHead == FItems.size()) {
        const size_t first = FItems.size();
        if (FStarted && FFrames.empty())
            return nullptr;
        try {
            if (!FStarted) {
                FStarted = true;
                FProcessor.SkipByteOrderMark();
                FProcessor.SkipProcessingInstruction();
                FFrames.emplace_back(TFrameKind::Element);
            }
            Step();
        } catch (Exception& e) {
            if (dynamic_cast<EAbort*>(&e))
                throw;
            // The failure with the line of the text where it was found.
            e.SetMessage(QStringLiteral("%1 (riga %2)").arg(e.Message()).arg(FProcessor.TokenLine()));
            throw;
        }
        for (size_t i = first; i < FItems.size(); ++i) {
            FItems[i].Offset = FEnd;
            FEnd += encodedSize(FItems[i]);
            FItems[i].Next = FEnd;
        }
    }
    return &FItems[FHead];
}

void TPersaXMLObjectReader::FetchAll()
{
    FKeepAll = true;
    while (Fetch())
        Consume();
    FHead = 0;
}

int64_t TPersaXMLObjectReader::Position()
{
    const std::vector<TTextItem>& items = FValues ? *FValues : FItems;
    if (FHead < items.size())
        return items[FHead].Offset;
    return FValues ? (items.empty() ? 0 : items.back().Next) : FEnd;
}

void TPersaXMLObjectReader::Read(void* buffer, int64_t count)
{
    // The values from here on, written as the binary stream writes them,
    // up to the end of the last one the bytes reach.
    TMemoryStream bytes;
    {
        TPersaWriter writer(bytes, BufferSize);
        int64_t written = 0;
        while (written < count) {
            const TTextItem* item = Fetch();
            if (!item)
                RaiseReadError(QStringLiteral("Stream read error"));
            writeItem(writer, *item);
            written += item->Next - item->Offset;
            Consume();
        }
        writer.FlushBuffer();
        if (written != count || bytes.Size() != count)
            // Inside a value: not a place this reader can be at.
            RaiseReadError(QStringLiteral("Stream read error"));
    }
    std::memcpy(buffer, bytes.Memory(), size_t(count));
}

const TTextItem& TPersaXMLObjectReader::Next()
{
    const TTextItem* item = Fetch();
    if (!item)
        // Past the object's end, where the binary stream ends.
        RaiseReadError(QStringLiteral("Stream read error"));
    return *item;
}

void TPersaXMLObjectReader::SetPosition(int64_t position)
{
    // Only the start of a value read and not yet dropped, or the end.
    const std::vector<TTextItem>& items = FValues ? *FValues : FItems;
    const auto found = std::lower_bound(items.begin(), items.end(), position,
                                        [](const TTextItem& item, int64_t at) { return item.Offset < at; });
    if (found != items.end() && found->Offset == position) {
        FHead = size_t(found - items.begin());
        return;
    }
    const int64_t end = FValues ? (items.empty() ? 0 : items.back().Next) : FEnd;
    if (position != end)
        RaiseReadError(QStringLiteral("Stream read error"));
    FHead = items.size();
}

void TPersaXMLObjectReader::PushClass(const TClassInfo& cls)
{
    if (FClasses.size() >= MaxNesting)
        throw EPersaStreamError(QStringLiteral("Annidamento degli oggetti oltre %d livelli (%s)"),
                                {MaxNesting, cls.Name()});
    FClasses.append(&cls);
}

void TPersaXMLObjectReader::ExpectEnd(const QString& name)
{
    const QStringView end = FProcessor.ReadName();
    if (!isEndTagOf(end, name))
        throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {end.toString(), endTagName(name)});
}

void TPersaXMLObjectReader::Step()
{
    TFrame& frame = FFrames.back();
    switch (frame.Kind) {
    case TFrameKind::Element:
        StepElement(frame);
        break;
    case TFrameKind::ObjectBody:
        StepObjectBody(frame);
        break;
    case TFrameKind::Attribute:
        StepAttribute(frame);
        break;
    case TFrameKind::Collection:
        StepCollection();
        break;
    case TFrameKind::Properties:
        StepProperties(frame);
        break;
    case TFrameKind::ClassMetadata:
        StepClassMetadata(frame);
        break;
    }
}

// An object: its class element, the body by the kind of the class, the end
// tag; the class name first and the end marker last.
void TPersaXMLObjectReader::StepElement(TFrame& frame)
{
    if (frame.Phase == 0) {
        frame.Phase = 1;
        const QString className = internedName(FProcessor.ReadName());
        const TClassInfo& cls = ClassNamed(className);
        const ClassKind kind = kindOf(cls);
        PushClass(cls);
        AddName(className);
        switch (kind) {
        case ClassKind::Streamable:
            // A persistent object has its Id and attributes; any other
            // streamable class has no body in the text.
            if (cls.InheritsFrom(TPersaObject::ClassInfo()))
                FFrames.emplace_back(TFrameKind::ObjectBody);
            break;
        case ClassKind::Collection:
            FFrames.emplace_back(TFrameKind::Collection);
            break;
        case ClassKind::Item:
            if (cls.InheritsFrom(TPersaClassMetadata::ClassInfo()))
                FFrames.emplace_back(TFrameKind::ClassMetadata);
            else
                FFrames.emplace_back(TFrameKind::Properties, endTagName(cls.Name()));
            break;
        }
        return;
    }
    ExpectEnd(ObjectClass().Name());
    AddEnd();
    FClasses.removeLast();
    FFrames.pop_back();
}

// The body of a persistent object: its Id, then its attributes by the member
// map of its class metadata.
void TPersaXMLObjectReader::StepObjectBody(TFrame& frame)
{
    const TClassInfo& cls = ObjectClass();
    if (frame.Phase == 0) {
        frame.Phase = 1;
        QString id;
        if (sameName(FProcessor.PeekName(), u"Id")) {
            FProcessor.ReadName();
            if (FProcessor.Token() == TPersaXMLToken::xtData)
                id = FProcessor.ReadData();
            ExpectEnd(QStringLiteral("Id"));
        }
        AddName(id);
        return;
    }
    TPersaAttributeMap* members = nullptr;
    for (;;) {
        const QStringView name = FProcessor.PeekName();
        if (isEndTagOf(name, cls.Name())) {
            AddEnd();
            FFrames.pop_back();
            return;
        }
        if (name.startsWith(u'/'))
            throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {name.toString(), endTagName(cls.Name())});
        if (!members)
            members = MembersOf(cls);
        TPersaAttributeMetadata* attribute = AttributeNamed(members, name);
        // An attribute without a value rule is skipped: its name without a
        // value would leave the values unreadable.
        if (attribute && attribute->AttributeType() != TPersaAttributeType::atUnknown) {
            FFrames.emplace_back(TFrameKind::Attribute, QString(), attribute->AttributeType());
            return;
        }
        if (!attribute)
            unknownElement(cls.Name(), name.toString());
        FProcessor.Skip();
    }
}

// One attribute element: its name, then its value by the attribute's type.
void TPersaXMLObjectReader::StepAttribute(TFrame& frame)
{
    switch (frame.Phase) {
    case 0: {
        frame.Name = internedName(FProcessor.ReadName());
        const QString name = frame.Name;
        const TPersaAttributeType type = frame.Type;
        switch (type) {
        case TPersaAttributeType::atPart:
        case TPersaAttributeType::atReference:
            AddName(name);
            Add(TTextItem::TKind::Value, TValueType::vaIdent);
            frame.Phase = 2;
            FFrames.emplace_back(TFrameKind::Element);
            return;
        case TPersaAttributeType::atParts:
        case TPersaAttributeType::atReferences:
            AddName(name);
            Add(TTextItem::TKind::Value, TValueType::vaCollection);
            frame.Phase = 1;
            return;
        default:
            ReadAttributeValue(name, type);
            ExpectEnd(name);
            FFrames.pop_back();
            return;
        }
    }
    case 1:
        if (NextTagEnds(frame.Name)) {
            AddEnd();
            frame.Phase = 2;
        } else {
            FFrames.emplace_back(TFrameKind::Element);
        }
        return;
    default: {
        const QString name = frame.Name;
        FFrames.pop_back();
        ExpectEnd(name);
        return;
    }
    }
}

void TPersaXMLObjectReader::ReadAttributeValue(const QString& name, TPersaAttributeType type)
{
    AddName(name);
    const QStringView data = FProcessor.ReadDataView();
    withElementContext(name, ObjectClass().Name(), [&] {
        switch (type) {
        case TPersaAttributeType::atInteger:
        case TPersaAttributeType::atEnum: {
            const int32_t value = integerOf(data);
            Add(TTextItem::TKind::Value, TValueType::vaInt32).Integer = value;
            break;
        }
        case TPersaAttributeType::atFloat: {
            const double value = PersaXMLStrToFloat(data.toString());
            Add(TTextItem::TKind::Value, TValueType::vaExtended).Real = value;
            break;
        }
        case TPersaAttributeType::atCurrency: {
            const Currency value = PersaXMLStrToCurr(data.toString());
            Add(TTextItem::TKind::Value, TValueType::vaCurrency).Integer = value.Raw();
            break;
        }
        case TPersaAttributeType::atBoolean:
            Add(TTextItem::TKind::Value, sameName(data, u"TRUE") ? TValueType::vaTrue : TValueType::vaFalse);
            break;
        case TPersaAttributeType::atString:
        case TPersaAttributeType::atMemo:
            Add(TTextItem::TKind::Value, TValueType::vaString).Text = sharedValue(data);
            break;
        case TPersaAttributeType::atBlob:
        case TPersaAttributeType::atGraphic: {
            QByteArray bytes = hexBytes(data.toString());
            Add(TTextItem::TKind::Value, TValueType::vaBinary).Bytes = std::move(bytes);
            break;
        }
        case TPersaAttributeType::atDateTime:
        case TPersaAttributeType::atDate:
        case TPersaAttributeType::atTime: {
            const double value = double(PersaStampToDateTime(data.toString()));
            Add(TTextItem::TKind::Value, TValueType::vaDate).Real = value;
            break;
        }
        default:
            throw EPersaStreamError(QStringLiteral("Tipo di attributo non valido: '%s' (%s)"), {EnumName(type), name});
        }
    });
}

void TPersaXMLObjectReader::StepCollection()
{
    if (NextTagEnds(ObjectClass().Name())) {
        AddEnd();
        FFrames.pop_back();
        return;
    }
    FFrames.emplace_back(TFrameKind::Element);
}

// Published properties up to the tag in the frame's name.
void TPersaXMLObjectReader::StepProperties(TFrame& frame)
{
    const TClassInfo& cls = ObjectClass();
    for (;;) {
        const QStringView name = FProcessor.PeekName();
        if (sameName(name, frame.Name)) {
            const bool writeEnd = frame.WriteEnd;
            FFrames.pop_back();
            if (writeEnd)
                AddEnd();
            return;
        }
        if (name.startsWith(u'/'))
            throw EPersaError(QStringLiteral("Tag <%s> inatteso: atteso <%s>"), {name.toString(), frame.Name});
        if (GetPropInfo(cls, internedName(name))) {
            ReadProperty();
            return;
        }
        unknownElement(cls.Name(), name.toString());
        FProcessor.Skip();
    }
}

void TPersaXMLObjectReader::ReadProperty()
{
    const TClassInfo& cls = ObjectClass();
    const QString name = internedName(FProcessor.ReadName());
    const QStringView data = FProcessor.ReadDataView();
    const TPropInfo& prop = *GetPropInfo(cls, name);
    AddName(prop.Name());
    withElementContext(name, cls.Name(), [&] {
        switch (prop.Kind()) {
        case TTypeKind::tkInteger: {
            const int32_t value = integerOf(data);
            Add(TTextItem::TKind::Value, TValueType::vaInt32).Integer = value;
            break;
        }
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkUString:
            Add(TTextItem::TKind::Value, TValueType::vaString).Text = sharedValue(data);
            break;
        case TTypeKind::tkEnumeration:
            AddIdent(data);
            break;
        case TTypeKind::tkFloat:
            if (prop.PropType().FloatType() == TFloatType::ftCurr) {
                const Currency value = PersaXMLStrToCurr(data.toString());
                Add(TTextItem::TKind::Value, TValueType::vaCurrency).Integer = value.Raw();
            } else if (isDateType(prop.PropType())) {
                // The text form of a date is its stamp, never a day number.
                const double value = double(PersaStampToDateTime(data.toString()));
                Add(TTextItem::TKind::Value, TValueType::vaDate).Real = value;
            } else {
                const double value = PersaXMLStrToFloat(data.toString());
                Add(TTextItem::TKind::Value, TValueType::vaExtended).Real = value;
            }
            break;
        case TTypeKind::tkSet: {
            QStringList members;
            for (const QString& member : data.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString trimmed = Trim(member);
                if (!trimmed.isEmpty())
                    members.append(streamName(trimmed));
            }
            Add(TTextItem::TKind::Value, TValueType::vaSet).Set = std::move(members);
            break;
        }
        default:
            throw EPersaStreamError(QStringLiteral("Tipo della proprietà %s non convertibile: %s"),
                                    {prop.Name(), EnumName(prop.Kind())});
        }
    });
    ExpectEnd(name);
}

// The properties of a class metadata, then its attribute metadata collection
// inside <AttributeMetadatas>.
void TPersaXMLObjectReader::StepClassMetadata(TFrame& frame)
{
    const QString element = QStringLiteral("AttributeMetadatas");
    switch (frame.Phase) {
    case 0:
        frame.Phase = 1;
        FFrames.emplace_back(TFrameKind::Properties, element, TPersaAttributeType::atUnknown, false);
        return;
    case 1:
        frame.Phase = 2;
        if (!sameName(FProcessor.ReadName(), element))
            throw EPersaStreamError(QStringLiteral("Atteso <%s> in %s"), {element, ObjectClass().Name()});
        if (!NextTagEnds(element))
            FFrames.emplace_back(TFrameKind::Element);
        return;
    default: {
        ExpectEnd(element);
        AddEnd();
        FFrames.pop_back();
        return;
    }
    }
}

// ---- The reads: each takes what the binary stream's read of the same
// values takes, and refuses what it refuses.

TValueType TPersaXMLObjectReader::ReadValue()
{
    const TValueType type = NextValue();
    Consume();
    return type;
}

TValueType TPersaXMLObjectReader::NextValue()
{
    const TTextItem& item = Next();
    if (item.IsZero())
        return TValueType::vaNull;
    if (item.Kind != TTextItem::TKind::Value)
        Invalid();
    return item.Type;
}

bool TPersaXMLObjectReader::EndOfList()
{
    return Next().IsZero();
}

void TPersaXMLObjectReader::CheckValue(TValueType value)
{
    if (NextValue() != value)
        Invalid();
    Consume();
}

int32_t TPersaXMLObjectReader::ReadInteger()
{
    const TTextItem& item = Next();
    if (!IsInteger(item))
        Invalid();
    Consume();
    return int32_t(item.Integer);
}

double TPersaXMLObjectReader::ReadFloat()
{
    const TTextItem& item = Next();
    if (item.Kind == TTextItem::TKind::Value && item.Type == TValueType::vaExtended) {
        Consume();
        return item.Real;
    }
    return double(ReadInteger());
}

Currency TPersaXMLObjectReader::ReadCurrency()
{
    const TTextItem& item = Next();
    if (item.Kind == TTextItem::TKind::Value && item.Type == TValueType::vaCurrency) {
        Consume();
        return Currency::FromRaw(item.Integer);
    }
    return Currency::FromInt64(ReadInteger());
}

TDateTime TPersaXMLObjectReader::ReadDate()
{
    const TTextItem& item = Next();
    if (item.Kind == TTextItem::TKind::Value && item.Type == TValueType::vaDate) {
        Consume();
        return item.Real;
    }
    return double(ReadInteger());
}

bool TPersaXMLObjectReader::ReadBoolean()
{
    const TValueType type = NextValue();
    if (type != TValueType::vaFalse && type != TValueType::vaTrue)
        Invalid();
    Consume();
    return type == TValueType::vaTrue;
}

QString TPersaXMLObjectReader::ReadString()
{
    const TTextItem& item = Next();
    if (item.Kind != TTextItem::TKind::Value || item.Type != TValueType::vaString)
        Invalid();
    Consume();
    return item.Text;
}

QString TPersaXMLObjectReader::ReadIdent()
{
    const TTextItem& item = Next();
    QString ident;
    switch (NextValue()) {
    case TValueType::vaIdent:
        ident = item.Text;
        break;
    case TValueType::vaFalse:
        ident = QStringLiteral("False");
        break;
    case TValueType::vaTrue:
        ident = QStringLiteral("True");
        break;
    case TValueType::vaNil:
        ident = QStringLiteral("nil");
        break;
    case TValueType::vaNull:
        ident = QStringLiteral("Null");
        break;
    default:
        Invalid();
    }
    Consume();
    return ident;
}

QString TPersaXMLObjectReader::ReadStr()
{
    const TTextItem& item = Next();
    if (item.IsZero()) {
        Consume();
        return QString();
    }
    if (item.Kind != TTextItem::TKind::Name)
        Invalid();
    Consume();
    return item.Text;
}

QByteArray TPersaXMLObjectReader::ReadBinary()
{
    const int64_t position = Position();
    const TTextItem& item = Next();
    if (item.Kind != TTextItem::TKind::Value || item.Type != TValueType::vaBinary) {
        SkipValue();
        throw EPersaStreamError(QStringLiteral("Valore della proprietà non valido (offset %1)").arg(position));
    }
    Consume();
    return item.Bytes;
}

QStringList TPersaXMLObjectReader::ReadSet()
{
    const TTextItem& item = Next();
    if (item.Kind != TTextItem::TKind::Value || item.Type != TValueType::vaSet)
        Invalid();
    Consume();
    return item.Set;
}

void TPersaXMLObjectReader::SkipValue()
{
    // The walk of the binary stream's SkipValue over the same values.
    enum class Frame { Collection, Entries, ObjectEnd };
    std::vector<Frame> stack;
    auto skipName = [&] {
        const TTextItem& item = Next();
        if (!item.IsZero() && item.Kind != TTextItem::TKind::Name)
            Invalid();
        Consume();
    };
    auto beginObject = [&] {
        skipName();
        skipName();
        stack.push_back(Frame::Entries);
    };
    auto beginValue = [&] {
        const TTextItem& item = Next();
        const TValueType type = NextValue();
        const bool emptyIdent = type == TValueType::vaIdent && item.Text.isEmpty();
        Consume();
        if (type == TValueType::vaCollection)
            stack.push_back(Frame::Collection);
        else if (emptyIdent)
            beginObject();
    };

    beginValue();
    while (!stack.empty()) {
        switch (stack.back()) {
        case Frame::Collection:
            if (EndOfList()) {
                Consume();
                stack.pop_back();
            } else {
                beginObject();
            }
            break;
        case Frame::Entries:
            if (EndOfList()) {
                Consume();
                stack.back() = Frame::ObjectEnd;
            } else {
                skipName();
                beginValue();
            }
            break;
        case Frame::ObjectEnd:
            ReadListEnd();
            stack.pop_back();
            break;
        }
    }
}

void writeItem(TPersaWriter& writer, const TTextItem& item)
{
    switch (item.Kind) {
    case TTextItem::TKind::Name:
        writer.WriteStr(item.Text);
        return;
    case TTextItem::TKind::End:
        writer.WriteListEnd();
        return;
    case TTextItem::TKind::Value:
        break;
    }
    switch (item.Type) {
    case TValueType::vaInt32:
        writer.WriteInteger(int32_t(item.Integer));
        break;
    case TValueType::vaExtended:
        writer.WriteFloat(item.Real);
        break;
    case TValueType::vaCurrency:
        writer.WriteCurrency(Currency::FromRaw(item.Integer));
        break;
    case TValueType::vaDate:
        writer.WriteDate(item.Real);
        break;
    case TValueType::vaString:
        writer.WriteString(item.Text);
        break;
    case TValueType::vaIdent:
        writer.WriteValue(TValueType::vaIdent);
        writer.WriteStr(item.Text);
        break;
    case TValueType::vaSet:
        writer.WriteSet(item.Set);
        break;
    case TValueType::vaBinary:
        writer.WriteBinary(item.Bytes);
        break;
    default:
        // vaFalse, vaTrue, vaNull, vaNil, vaCollection: the type alone.
        writer.WriteValue(item.Type);
        break;
    }
}

} // namespace

TPersistent* PersaReadObjectFromText(TStream& text, TPersistent* object, TObject* arg)
{
    TPersaXMLObjectReader reader(text);
    reader.FetchAll();
    return reader.ReadObject(object, arg);
}

TPersistent* PersaReadObjectFromText(QStringView text, TPersistent* object, TObject* arg)
{
    TPersaXMLObjectReader reader(text);
    reader.FetchAll();
    return reader.ReadObject(object, arg);
}

struct TPersaTextValues::TData
{
    std::vector<TTextItem> Values;
};

TPersaTextValues::TPersaTextValues(TStream& text) : FData(std::make_unique<TData>())
{
    TPersaXMLObjectReader reader(text);
    FData->Values = reader.TakeAll();
}

TPersaTextValues::TPersaTextValues(QStringView text) : FData(std::make_unique<TData>())
{
    TPersaXMLObjectReader reader(text);
    FData->Values = reader.TakeAll();
}

TPersaTextValues::~TPersaTextValues() = default;

TPersistent* TPersaTextValues::ReadObject(TPersistent* object, TObject* arg) const
{
    TPersaXMLObjectReader reader(FData->Values);
    return reader.ReadObject(object, arg);
}

void PersaObjectTextToBinary(TStream& input, TStream& output)
{
    TPersaXMLObjectReader reader(input);
    TPersaWriter writer(output, BufferSize);
    while (const TTextItem* item = reader.Fetch()) {
        writeItem(writer, *item);
        reader.Consume();
    }
    writer.FlushBuffer();
}

// ---- Routines ------------------------------------------------------------------------------

void PersaObjectBinaryToText(TStream& input, TStream& output)
{
    TPersaBinaryToTextConverter converter(input, output);
    converter.Convert();
    converter.Flush();
}
