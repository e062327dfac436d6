#pragma once

// Object XML text: the producer that writes it, the processor that reads it,
// and the converters between it and the binary object stream. The text is a
// restricted XML (elements only, one processing instruction at the start),
// written as UTF-8 without a byte-order mark, lines ended by CR LF.
//
// Numbers never depend on the machine: floats and currency are written with
// "." and no thousands separator; on reading "." or a lone "," (the form of
// files written under comma settings) is taken as the decimal point.

#include "PersaReader.h"
#include "PersaWriter.h"
#include "Streams.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

class TClassInfo;
class TObject;
class TPersistent;

enum class TPersaXMLToken { xtNone, xtStartTag, xtEndTag, xtAnyTag, xtData };
TAVORIN_ENUM_NAMES(TPersaXMLToken, "xtNone", "xtStartTag", "xtEndTag", "xtAnyTag", "xtData");

// Indentation of the object XML text per open element; 0 writes the document
// after the prologue on one line.
extern int PersaXMLIndentationSize;

class TPersaXMLProducer
{
public:
    explicit TPersaXMLProducer(TStream& stream);
    ~TPersaXMLProducer();
    TPersaXMLProducer(const TPersaXMLProducer&) = delete;
    TPersaXMLProducer& operator=(const TPersaXMLProducer&) = delete;

    TStream& Stream() const { return FStream; }
    int IndentationSize() const { return FIndentationSize; }
    TPersaXMLToken LastToken() const { return FLastToken; }
    // The innermost open tag; empty when none is open.
    QString CurrentTag() const;
    int OpenTagCount() const { return int(FTags.size()); }
    // Flushes, then true when everything written has reached the stream's end.
    bool Eof();
    int64_t Position();
    void SetPosition(int64_t value);
    // Writes what is buffered to the stream.
    void Flush();

    void WritePrologue();
    void WriteStartTag(const QString& tag);
    void WriteEndTag();
    void WriteData(const QString& data);
    // EPersaError naming the field (the open element) and the object when
    // `data` holds a character that XML 1.0 does not allow (see
    // PersaXMLForbiddenCharacter).
    void WriteEscapedData(const QString& data);
    // The object whose body is being written ("TDictField('X')"), named by
    // the refusal of a character.
    const QString& ObjectName() const { return FObject; }
    void SetObjectName(const QString& name) { FObject = name; }

private:
    TAbstractWriter& Writer();
    void WriteText(const QString& text);
    // Markup of ASCII characters only.
    void WriteAscii(const char* text, qsizetype size);
    void WriteIndentation(int level);

    TStream& FStream;
    int FIndentationSize;
    TPersaXMLToken FLastToken = TPersaXMLToken::xtNone;
    QStringList FTags;
    QString FObject;
    std::unique_ptr<TAbstractWriter> FWriter;
};

// Reads the decoded text in memory, code unit by code unit. Positions are
// offsets in bytes of the text's UTF-16LE form (two per code unit), as a
// stream of that form has them. Names are looked at as views of the text:
// only what a caller keeps becomes a string.
class TPersaXMLProcessor
{
public:
    // Reads `text` in place: it must outlive the processor.
    explicit TPersaXMLProcessor(QStringView text);
    // Reads the UTF-16LE code units of `stream` from its position on (a lone
    // trailing byte is no code unit); the stream is left where the reading
    // stopped when the processor goes.
    explicit TPersaXMLProcessor(TStream& stream);
    ~TPersaXMLProcessor();
    TPersaXMLProcessor(const TPersaXMLProcessor&) = delete;
    TPersaXMLProcessor& operator=(const TPersaXMLProcessor&) = delete;

    bool Eof() const;
    int64_t Position() const { return FBase + 2 * int64_t(FAt); }
    void SetPosition(int64_t value);

    // Without consuming anything: xtAnyTag when the next code unit after
    // blanks is "<", xtData for anything else, xtNone at the end of the text.
    TPersaXMLToken Token();
    // The next tag with its brackets ("<Id>", "</Id>"); attributes of a start
    // tag are dropped. EPersaError "Token non valido '%s'" when no complete
    // tag follows.
    QString ReadTag();
    QString ReadTagName();
    QString PeekTag();
    QString PeekTagName();
    // The same names as views, valid until the next tag is read or looked
    // at (most are views of the text itself).
    QStringView ReadName();
    QStringView PeekName();
    // The text up to the next "<", blanks included, references decoded
    // (PersaXMLDecodeReference); EPersaError naming the reference for one it
    // does not know. An empty-element tag "<X/>" reads as "<X>" and "</X>"
    // with no data between. A comment, a CDATA section or a declaration is
    // refused where it starts (EPersaError).
    QString ReadData();
    // The same as a view, valid until the next data is read.
    QStringView ReadDataView();
    // The current element: its start tag, its content and its end tag.
    void Skip();
    void SkipProcessingInstruction();
    // A leading byte-order mark (U+FEFF) at the start of the text.
    void SkipByteOrderMark();
    // Where the last tag or data looked at begins (blanks before a tag
    // excluded): the place a reading failure names.
    int64_t TokenStart() const { return FTokenStart; }
    // The line (from 1) of the text that holds TokenStart.
    int TokenLine() const;

private:
    // A tag found in the text: where it starts (its "<") and ends (after
    // its ">"), its name and whether it is an empty-element tag.
    struct TTag
    {
        qsizetype Start = 0;
        qsizetype End = 0;
        QStringView Name;
        bool SelfClosing = false;
    };

    bool AtEnd() const { return FAt >= FText.size(); }
    void SkipBlanks();
    // The tag at the current place, scanned: `FAt` moves past it.
    void ScanTag(TTag& tag);
    const TTag& TakeTag();
    const TTag& LookAtTag();
    [[noreturn]] void RaiseInvalidToken(TPersaXMLToken found);
    [[noreturn]] void RaiseMarkup(QStringView head);
    bool PendingEndAt(qsizetype at) const { return FPendingEnd && FPendingEndAt == at; }
    void SetPendingEnd(const TTag& startTag);

    // The text of a stream, kept while it is read: its bytes in place, or
    // its code units copied.
    QByteArray FKept;
    QString FOwned;
    QStringView FText;
    TStream* FStream = nullptr;
    // The byte offset of the text's first code unit.
    int64_t FBase = 0;
    qsizetype FAt = 0;
    int64_t FTokenStart = 0;
    // The tag last looked at: a read from the same place takes it instead of
    // scanning the tag again.
    bool FPeekValid = false;
    qsizetype FPeekAt = 0;
    int64_t FPeekTokenStart = 0;
    TTag FPeek;
    // The tag last read.
    TTag FRead;
    // The name of a processing instruction, which is no run of the text
    // (its "?" are dropped).
    QString FInstructionName;
    // The end tag an empty-element tag stands for, read next at its place.
    bool FPendingEnd = false;
    qsizetype FPendingEndAt = 0;
    int64_t FPendingEndTokenStart = 0;
    QString FPendingEndName;
    TTag FPendingEndTag;
    // Data that held a reference, decoded.
    QString FData;
};

// Base of both converters: the stack of the classes being converted.
class TPersaConverter
{
public:
    TPersaConverter() = default;
    virtual ~TPersaConverter();
    TPersaConverter(const TPersaConverter&) = delete;
    TPersaConverter& operator=(const TPersaConverter&) = delete;

    // The innermost class being converted (nullptr when none).
    const TClassInfo* ObjectClass() const;
    QString ObjectClassName() const;

    void Convert() { InternalConvert(); }
    void ConvertProperties() { InternalConvertProperties(); }

protected:
    virtual TStream& GetInput() = 0;
    virtual TStream& GetOutput() = 0;
    virtual void InternalConvert() = 0;
    virtual void InternalConvertProperties() = 0;

    // Pushes `objectClass`; EPersaStreamError when the nesting is deeper than
    // any real document (a guard against a hostile file exhausting the stack).
    void PushClass(const TClassInfo& objectClass);
    void PopClass();
    bool ClassStackEmpty() const { return FClasses.isEmpty(); }

private:
    QList<const TClassInfo*> FClasses;
};

class TPersaBinaryToTextConverter : public TPersaConverter
{
public:
    TPersaBinaryToTextConverter(TStream& input, TStream& output);
    ~TPersaBinaryToTextConverter() override;

    TPersaReader& Reader() { return FReader; }
    TPersaXMLProducer& Producer() { return FProducer; }

    // One attribute value of a persistent object's body.
    void ConvertAttributeValue();
    // Writes the buffered text to the output.
    void Flush() { FProducer.Flush(); }

protected:
    TStream& GetInput() override { return FInput; }
    TStream& GetOutput() override { return FOutput; }
    void InternalConvert() override;
    void InternalConvertProperties() override;

private:
    void ConvertPropertyValue();
    void ConvertClassMetadata();

    TStream& FInput;
    TStream& FOutput;
    TPersaReader FReader;
    TPersaXMLProducer FProducer;
};

// The body of a persistent object (its Id, then its attributes by the member
// map of its class metadata) as text; the class-level ConvertToText of the
// persistent object class.
void PersaObjectConvertToText(const TClassInfo& objectClass, TPersaBinaryToTextConverter& converter);

// One object read from its text in one pass: each element read becomes the
// value that the object's own reading (TPersaReader's calls) takes next, the
// same values with the same checks as the binary stream that
// PersaObjectTextToBinary writes from the text. `object` and `arg` as in
// TPersaReader::ReadObject. A failure of the text names its line
// ("... (riga N)"); the text stream is left after the object's element.
TPersistent* PersaReadObjectFromText(TStream& text, TPersistent* object, TObject* arg);
// The same from the decoded text itself, read in place: see PersaStreamable.h.

// The values of one object's text, read once and kept: the object made from
// them again and again is made as from the text, without reading it (a
// measure of what the making of the objects costs alone).
class TPersaTextValues
{
public:
    explicit TPersaTextValues(TStream& text);
    explicit TPersaTextValues(QStringView text);
    ~TPersaTextValues();
    TPersaTextValues(const TPersaTextValues&) = delete;
    TPersaTextValues& operator=(const TPersaTextValues&) = delete;

    TPersistent* ReadObject(TPersistent* object, TObject* arg) const;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};

// The index of the first character of `text` that XML 1.0 does not allow
// (a C0 control other than tab, line feed and carriage return, a lone
// surrogate, U+FFFE, U+FFFF), or -1.
int PersaXMLForbiddenCharacter(const QString& text);
// Appends to `text` the character a reference "&name;" stands for: the five
// named ones ("quot", "amp", "apos", "lt", "gt", case-sensitive), "#" and
// decimal digits, "#x" and hexadecimal digits (any code point but 0 and the
// surrogates, beyond U+FFFF as a surrogate pair). False for any other name.
bool PersaXMLDecodeReference(const QString& name, QString& text);

// Float and currency texts of the object XML text.
QString PersaXMLFloatToStr(double value);
QString PersaXMLCurrToStr(Currency value);
// "." or a lone "," as the decimal point; EConvertError otherwise.
double PersaXMLStrToFloat(const QString& text);
Currency PersaXMLStrToCurr(const QString& text);
