#pragma once

// Source-code model of Object Pascal units: the reader and writer every code
// object reads itself from and writes itself to. Both keep a TPersaTextPos
// for every position, so that objects know where their text lies and the
// modifier can edit the unit in place.

#include "CodePage1252.h"
#include "Exceptions.h"
#include "Format.h"
#include "PersaTextFiler.h"
#include "Set.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class TPersaCodeReader;

enum class TPersaCodeErrorSeverity { esWarning, esFatal };
TAVORIN_ENUM_NAMES(TPersaCodeErrorSeverity, "esWarning", "esFatal");

// A syntax error of a unit: the message as given, where the reader stood,
// and the severity the reader had. The project fills in the file name when a
// module fails to load.
class EPersaCodeError : public Exception
{
public:
    EPersaCodeError(const QString& msg, TPersaCodeReader* reader);

    QString ClassName() const override { return QStringLiteral("EPersaCodeError"); }

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    const TPersaTextPos& Position() const { return FPosition; }
    TPersaCodeReader* Reader() const { return FReader; }
    TPersaCodeErrorSeverity Severity() const { return FSeverity; }

private:
    QString FFileName;
    TPersaTextPos FPosition;
    TPersaCodeReader* FReader = nullptr;
    TPersaCodeErrorSeverity FSeverity = TPersaCodeErrorSeverity::esWarning;
};

// Asked by every Finished test when assigned (the Boolean starts true);
// reading stops as soon as it answers false. Nothing here assigns it.
using TPersaCodeReaderContinueProc = void (*)(TPersaCodeReader* reader, bool& doContinue);
extern TPersaCodeReaderContinueProc PersaCodeReaderContinue;

class TPersaCodeReader : public TPersaTextReader
{
public:
    explicit TPersaCodeReader(TStream* stream, bool freeStream = false);
    explicit TPersaCodeReader(const QString& text);

    TPersaCodeErrorSeverity ErrorSeverity() const { return FErrorSeverity; }
    void SetErrorSeverity(TPersaCodeErrorSeverity value) { FErrorSeverity = value; }
    // While true, comments ((* *), { }, // to the line end) are left out of
    // the characters read; positions still count them.
    bool IgnoreComments() const { return FIgnoreComments; }
    void SetIgnoreComments(bool value) { FIgnoreComments = value; }

    // At the end of the text, or told to stop by PersaCodeReaderContinue.
    bool Finished();

    // Consumes a "{" that follows and then spaces, with comments ignored again.
    bool EnterComment();

    [[noreturn]] void ErrorExpected(const QString& expected, bool str);
    [[noreturn]] void ErrorMessage(const QString& msg);

    // Stands at the next occurrence of `text` (ignoring case, literals
    // skipped); false, position unchanged, when there is none.
    bool Find(const QString& text);

    QChar ReadChar() override;
    bool ReadEndOfStatement(bool required);
    // Reads lines "name;" while `prefix` + name is one of the enumeration's
    // names; true when at least one was read. Flags already set stay.
    template <NamedEnum E>
    bool ReadFlags(TSet<E>& flags, const QString& prefix)
    {
        QStringList names;
        for (const char* name : EnumNames(E{}))
            names << QString::fromLatin1(name);
        return ReadFlagNames(names, prefix, [&flags](int index) { flags.Include(E(index)); });
    }
    int ReadInteger();
    // `macros` holds pairs of name and replacement.
    QString ReadMacro(const QStringList& macros);
    QString ReadRestOfStatement();
    QString ReadStatement();
    QString ReadString() override;
    // A string literal without its quotes, doubled quotes made single.
    QString ReadStringValue();
    QChar ReadTextChar();
    QString ReadTokenIgnoring(const QString& ignore);
    void ReadTokenMatching(const QString& match);
    void SkipBlanks();

protected:
    void Initialize() override;

private:
    bool ReadFlagNames(const QStringList& names, const QString& prefix, const std::function<void(int)>& include);
    // Consumes the comment that starts with `first` (already read); false,
    // with nothing consumed beyond `first`, when none starts there.
    bool SkipComment(QChar first);

    TPersaCodeErrorSeverity FErrorSeverity = TPersaCodeErrorSeverity::esWarning;
    bool FIgnoreComments = true;
};

class TPersaCodeWriter : public TPersaTextWriter
{
public:
    explicit TPersaCodeWriter(TStream* stream, bool freeStream = false);
    explicit TPersaCodeWriter(const QString& text);

    int Margin() const { return FMargin; }
    void Indent() { FMargin += 2; }
    void Unindent() { FMargin -= 2; }

    void Write(const QString& str);
    // Every character but a line feed lands right of the margin.
    void WriteChar(QChar ch) override;
    void WriteLn(const QString& str = QString());
    void WriteFmt(const QString& fmt, std::initializer_list<TVarRec> args);
    void WriteLnFmt(const QString& fmt, std::initializer_list<TVarRec> args);
    void WriteMargin();
    // " name;" for every flag set, the name without the prefix's length.
    template <NamedEnum E>
    void WriteFlags(const TSet<E>& flags, const QString& prefix)
    {
        int index = 0;
        for (const char* name : EnumNames(E{})) {
            if (flags.Contains(E(index)))
                Write(u' ' + QString::fromLatin1(name).mid(prefix.size()) + u';');
            ++index;
        }
    }

    // Positions are reported as if the stream started at the origin.
    const TPersaTextPos& Origin() const { return FOrigin; }
    void SetOrigin(const TPersaTextPos& value);

protected:
    int64_t GetStreamPos() override;
    void SetStreamPos(int64_t value) override;

private:
    int FMargin = 0;
    TPersaTextPos FOrigin;
};

// Unit files. The text of a unit file: UTF-8 or UTF-16 by its byte-order
// mark, else valid UTF-8 as UTF-8, else code page 1252; `encoding` receives
// the encoding found (teUtf8Bom for UTF-8 with a mark). Line breaks stay as
// they are. A missing file raises the platform's file-open error; bytes that
// would not be written back the same (a stray byte of UTF-16) raise
// EPersaCodeError naming the file.
QString PersaCodeLoadUnitText(const QString& fileName, TTextEncoding* encoding = nullptr);
// Writes `text` in `encoding` (with its mark where it has one) as a whole:
// a failed write leaves the old file. Text that code page 1252 cannot hold
// raises EPersaCodeError naming the file instead of being written with
// characters lost.
void PersaCodeSaveUnitText(const QString& fileName, const QString& text, TTextEncoding encoding);
#include "PersaCodeAttribute.h"
