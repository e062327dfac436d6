/*
 * Replaces macros in a text by running a chain of expanders over it until a whole pass changes
 * nothing. Each expander first lets the base class translate "_(...)" forms and then replaces its
 * own macros, so a value that itself contains macros is picked up by a later expander or the next
 * pass. Macros with parameters expand their items, and included file texts, through the shared
 * default engine, which makes expansion re-entrant. Per-thread counters bound that nesting and let
 * a thread switch expansion off. An engine owns the expanders added to it and supplies their clock
 * and format settings.
 */
#include "QelMacros.h"

#include "QelLocalization.h"
#include "QelStrUtils.h"
#include "QelSysUtils.h"
#include "QelTypes.h"
#include "QelValue.h"

#include "FileUtils.h"
#include "DateUtils.h"
#include "Numbers.h"
#include "StringList.h"
#include "Strings.h"

#include <QCoreApplication>
#include <QMutex>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <unistd.h>
#include <vector>

// RemoveExpanders selects by InheritsFrom, so the parent named in each entry has to agree with the
// C++ base class.
TAVORIN_DEFINE_CLASS_INFO(TQelMacroExpander, TObject)
TAVORIN_DEFINE_CLASS_INFO(TQelParameterizedMacroExpanderBase, TQelMacroExpander)
TAVORIN_DEFINE_CLASS_INFO(TQelPathMacroExpander, TQelMacroExpander)
TAVORIN_DEFINE_CLASS_INFO(TQelSysMacroExpander, TQelMacroExpander)
TAVORIN_DEFINE_CLASS_INFO(TQelEnvironmentVariableMacroExpander, TQelMacroExpander)
TAVORIN_DEFINE_CLASS_INFO(TQelCmdLineParamMacroExpander, TQelMacroExpander)
TAVORIN_DEFINE_CLASS_INFO(TQelDateTimeStrMacroExpander, TQelMacroExpander)
TAVORIN_DEFINE_CLASS_INFO(TQelGUIDMacroExpander, TQelMacroExpander)
TAVORIN_DEFINE_CLASS_INFO(TQelEntityMacroExpander, TQelMacroExpander)
TAVORIN_DEFINE_CLASS_INFO(TQelFileMacroExpander, TQelParameterizedMacroExpanderBase)
TAVORIN_DEFINE_CLASS_INFO(TQelFileNameToUrlMacroExpander, TQelParameterizedMacroExpanderBase)

namespace {

// A count and not a flag, so disabled sections can nest. It is shared by all engines but seen only
// by its own thread.
thread_local int disableCount = 0;
// Counts the Expand calls now active on this thread, whichever engine they belong to, because a
// file macro can move from one engine into the default one.
thread_local int nestingDepth = 0;

std::unique_ptr<TQelMacroExpansionEngine>& defaultEngine()
{
    static std::unique_ptr<TQelMacroExpansionEngine> engine;
    return engine;
}

// Doubles inner quotes before adding the outer ones: O'Neil becomes 'O''Neil'.
QString quotedValue(const QString& value)
{
    QString result = value;
    result.replace(u'\'', QLatin1String("''"));
    return u'\'' + result + u'\'';
}

// Replaces the quoted form "%Q%NAME%" first, since it holds the plain one.
void replaceMacro(QString& text, const QString& name, const QString& value)
{
    // "%Q%DATE%" ends in "%DATE%", so replacing the plain form first would leave "%Q" in front of
    // an unquoted value.
    ReplaceEvery(text, QStringLiteral("%Q%") + name + u'%', quotedValue(value));
    ReplaceEvery(text, u'%' + name + u'%', value);
}

// Also true for the quoted form, since "%Q%NAME%" contains "%NAME%". One test therefore guards
// both replacements, and callers can skip computing a value that the text does not use.
bool has(const QString& text, const QString& name)
{
    return text.contains(u'%' + name + u'%');
}

} // namespace

// ---------------------------------------------------------------------------

TFormatSettings TQelMacroExpander::GetFormatSettings() const
{
    // An expander without an engine falls back to the global settings.
    return FOwner ? FOwner->GetFormatSettings() : FormatSettings;
}

TDateTime TQelMacroExpander::CurrentDateTime() const
{
    return FOwner ? FOwner->CurrentDateTime() : Now();
}

void TQelMacroExpander::InternalExpand(QString& AString)
{
    // A text that starts with the form is translated as a whole when it is
    // read (TranslateText), so nothing in it is touched here.
    qsizetype from = 0;
    while (true) {
        const qsizetype open = AString.indexOf(QLatin1String("_("), from);
        // Covers both "not found" (-1) and a form at index 0. In "a _(Hi) b" open is 2 and close
        // is 6, so mid(4, 2) passes "Hi" on and five characters are replaced.
        if (open < 1)
            return;
        // The first closing parenthesis ends the form, so the text to translate cannot contain one
        // itself.
        const qsizetype close = AString.indexOf(u')', open + 2);
        // No call: leave the text and end the search, which would otherwise
        // find the same "_(" again.
        if (close <= open + 2)
            return;
        const QString translated = TranslateText(AString.mid(open + 2, close - open - 2));
        AString.replace(open, close - open + 1, translated);
        // The translation itself is not searched again.
        from = open + translated.size();
        if (from < 1)
            from = 1;
    }
}

// ---------------------------------------------------------------------------

TQelMacroExpansionEngine::TQelMacroExpansionEngine(TQelMacroExpansionEngine* APrevious) : FPrevious(APrevious)
{
}

TQelMacroExpansionEngine::~TQelMacroExpansionEngine()
{
    ClearExpanders();
}

void TQelMacroExpansionEngine::Expand(QString& AString)
{
    // The text is left exactly as it came, and the previous engine is not run either.
    if (disableCount > 0)
        return;
    // With 32 expansions already active, the next one raises. A file that includes itself ends
    // here instead of exhausting the stack.
    if (nestingDepth >= MaxNesting)
        throw EQelError(Format(
            TranslateText(QStringLiteral("Macro expansion nested too deeply (a macro that includes itself?): %s")),
            {AString.left(200)}));
    // Counts in the destructor so that the depth is restored when an expander or the pass limit
    // throws. Otherwise one failed expansion would lower the limit for the rest of the thread's
    // life.
    struct Depth
    {
        Depth() { ++nestingDepth; }
        ~Depth() { --nestingDepth; }
    } depth;

    QString previous;
    int passes = 0;
    do {
        // The last pass only confirms that nothing changed, so a text altered once takes two
        // passes. A text still changing after pass 100 raises at the start of the next.
        if (++passes > MaxPasses)
            throw EQelError(Format(
                TranslateText(QStringLiteral("Macro expansion does not end (a value that contains its own macro?): %s")),
                {AString.left(200)}));
        previous = AString;
        // The previous engine finishes its own loop first, so its expanders take precedence over
        // those of this engine. Its call also counts as one nesting level.
        if (FPrevious)
            FPrevious->Expand(AString);
        // Walks a copy of the list, so an expander added or removed during the pass does not
        // disturb the iteration.
        for (TQelMacroExpander* expander : QList<TQelMacroExpander*>(FExpanders))
            expander->InternalExpand(AString);
    } while (AString != previous);
}

// Takes ownership: the engine deletes the expander in ClearExpanders, RemoveExpanders or its
// destructor. Expanders run in the order they were added.
void TQelMacroExpansionEngine::AddExpander(TQelMacroExpander* AExpander)
{
    Assert(AExpander != nullptr, QStringLiteral("TQelMacroExpansionEngine.AddExpander: Assigned(AExpander)"));
    // An expander belongs to one engine only, since two owners would both delete it and its clock
    // would be ambiguous.
    Assert(AExpander->FOwner == nullptr,
           QStringLiteral("TQelMacroExpansionEngine.AddExpander: not Assigned(AExpander.FOwner)"));
    AExpander->FOwner = this;
    FExpanders.append(AExpander);
}

// Takes the expander out of the chain without deleting it, so the caller has to free it. Returns
// false for null or for an expander that is not in the list.
bool TQelMacroExpansionEngine::RemoveExpander(TQelMacroExpander* AExpander)
{
    if (!AExpander)
        return false;
    return FExpanders.removeOne(AExpander);
}

// Gives the position in the running order, or -1 when the expander is not in this engine.
int TQelMacroExpansionEngine::IndexOfExpander(TQelMacroExpander* AExpander) const
{
    Assert(AExpander != nullptr, QStringLiteral("TQelMacroExpansionEngine.IndexOfExpander: Assigned(AExpander)"));
    return int(FExpanders.indexOf(AExpander));
}

void TQelMacroExpansionEngine::RemoveExpanders(TQelMacroExpanderClass AExpanderClass)
{
    Assert(AExpanderClass != nullptr,
           QStringLiteral("TQelMacroExpansionEngine.RemoveExpanders: Assigned(AExpanderClass)"));
    // Runs backwards because removeAt shifts the later entries down; going forwards would skip the
    // one after each removal. Classes derived from AExpanderClass go as well.
    for (qsizetype i = FExpanders.size() - 1; i >= 0; --i) {
        if (FExpanders.at(i)->InheritsFrom(*AExpanderClass)) {
            delete FExpanders.at(i);
            FExpanders.removeAt(i);
        }
    }
}

void TQelMacroExpansionEngine::ClearExpanders()
{
    QList<TQelMacroExpander*> expanders;
    // The member list is emptied before anything is deleted, so it never holds a dangling pointer.
    expanders.swap(FExpanders);
    qDeleteAll(expanders);
}

// Every call needs a matching EnableForCurrentThread on the same thread. Expansion resumes when
// the count is back at zero.
void TQelMacroExpansionEngine::DisableForCurrentThread()
{
    ++disableCount;
}

void TQelMacroExpansionEngine::EnableForCurrentThread()
{
    --disableCount;
}

TFormatSettings TQelMacroExpansionEngine::GetFormatSettings() const
{
    return FOnGetFormatSettings ? FOnGetFormatSettings() : FormatSettings;
}

TDateTime TQelMacroExpansionEngine::CurrentDateTime() const
{
    // Replacing this one function fixes the time for every date and time macro of the engine's
    // expanders. The previous engine keeps its own clock.
    return FOnGetDateTime ? FOnGetDateTime() : Now();
}

// ---------------------------------------------------------------------------

void TQelPathMacroExpander::InternalExpand(QString& AString)
{
    TQelMacroExpander::InternalExpand(AString);
    // Most of the work is skipped for texts without a percent sign, as every macro below needs
    // one.
    if (!AString.contains(u'%'))
        return;
    const QString exeName = QCoreApplication::applicationFilePath();
    if (has(AString, QStringLiteral("APP_PATH")))
        replaceMacro(AString, QStringLiteral("APP_PATH"), ExtractFilePath(exeName));
    if (has(AString, QStringLiteral("APP_NAME")))
        replaceMacro(AString, QStringLiteral("APP_NAME"), exeName);
    if (has(AString, QStringLiteral("APP_FILENAME")))
        replaceMacro(AString, QStringLiteral("APP_FILENAME"), ExtractFileName(exeName));
    // completeBaseName cuts only the last suffix: "tool.v2.exe" gives "tool.v2".
    if (has(AString, QStringLiteral("APP_BASENAME")))
        replaceMacro(AString, QStringLiteral("APP_BASENAME"), QFileInfo(exeName).completeBaseName());
    if (has(AString, QStringLiteral("WIN_DIR")))
        replaceMacro(AString, QStringLiteral("WIN_DIR"), IncludeTrailingPathDelimiter(SafeGetWindowsDirectory()));
    if (has(AString, QStringLiteral("SYS_DIR")))
        replaceMacro(AString, QStringLiteral("SYS_DIR"), IncludeTrailingPathDelimiter(SafeGetSystemDirectory()));
    // Tested without the closing percent sign to cover both version macros with one reading of the
    // file. The plain replacement cannot damage "%APP_VERSION_FULL%", because it looks for a
    // percent sign right after "VERSION". Version 3.2.1 gives "3.2" and "3.2.1".
    if (AString.contains(QLatin1String("%APP_VERSION"))) {
        int major = 0, minor = 0, release = 0, build = 0;
        GetFileVersionNumbers(exeName, major, minor, release, build);
        replaceMacro(AString, QStringLiteral("APP_VERSION"), QStringLiteral("%1.%2").arg(major).arg(minor));
        replaceMacro(AString, QStringLiteral("APP_VERSION_FULL"),
                     QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release));
    }
}

void TQelSysMacroExpander::InternalExpand(QString& AString)
{
    TQelMacroExpander::InternalExpand(AString);
    if (!AString.contains(u'%'))
        return;
    const TFormatSettings fs = GetFormatSettings();
    // floor drops the time of day before whole days are added: 45000.75 becomes 45000, and with
    // offset -1 it becomes 44999. The lambdas read the clock only when a macro is present.
    auto date = [&](double offset) {
        return FormatDateTime(fs.ShortDateFormat, std::floor(CurrentDateTime()) + offset, FormatSettings);
    };
    auto time = [&] { return FormatDateTime(fs.ShortTimeFormat, CurrentDateTime(), FormatSettings); };
    if (has(AString, QStringLiteral("DATE")))
        replaceMacro(AString, QStringLiteral("DATE"), date(0));
    if (has(AString, QStringLiteral("YESTERDAY")))
        replaceMacro(AString, QStringLiteral("YESTERDAY"), date(-1));
    if (has(AString, QStringLiteral("TOMORROW")))
        replaceMacro(AString, QStringLiteral("TOMORROW"), date(1));
    if (has(AString, QStringLiteral("TIME")))
        replaceMacro(AString, QStringLiteral("TIME"), time());
    if (has(AString, QStringLiteral("DATETIME"))) {
        // One reading serves both halves, so the date and the time cannot fall on different sides
        // of midnight.
        const TDateTime now = CurrentDateTime();
        replaceMacro(AString, QStringLiteral("DATETIME"),
                     FormatDateTime(fs.ShortDateFormat, now, FormatSettings) + u' '
                         + FormatDateTime(fs.ShortTimeFormat, now, FormatSettings));
    }
    if (has(AString, QStringLiteral("PROCESS_ID")))
        replaceMacro(AString, QStringLiteral("PROCESS_ID"), QString::number(QCoreApplication::applicationPid()));
    // This is the kernel's thread id, which for the main thread equals the process id on Linux.
    if (has(AString, QStringLiteral("THREAD_ID")))
        replaceMacro(AString, QStringLiteral("THREAD_ID"), QString::number(qint64(gettid())));
}

void TQelEnvironmentVariableMacroExpander::InternalExpand(QString& AString)
{
    TQelMacroExpander::InternalExpand(AString);
    ExpandEnvironmentVariables(AString);
}

// Reads the arguments from QCoreApplication, so the application object has to exist by then.
TQelCmdLineParamMacroExpander::TQelCmdLineParamMacroExpander()
    : TQelCmdLineParamMacroExpander(QCoreApplication::arguments())
{
}

TQelCmdLineParamMacroExpander::TQelCmdLineParamMacroExpander(const QStringList& AArguments)
{
    // Starts at 1 to pass over the program name and stops before the last argument, which has no
    // value after it. From "app -user ann -v" only -user is stored, with "ann" as its value.
    for (qsizetype i = 1; i + 1 < AArguments.size(); ++i) {
        const QString& arg = AArguments.at(i);
        if (!arg.isEmpty() && IsCmdLineSwitch(arg))
            FParams.append(CmdLineSwitchName(arg) + u'=' + AArguments.at(i + 1));
    }
}

void TQelCmdLineParamMacroExpander::InternalExpand(QString& AString)
{
    TQelMacroExpander::InternalExpand(AString);
    if (!AString.contains(QLatin1String("%Cmd:")))
        return;
    for (const QString& entry : FParams) {
        // Splits at the first equals sign, so a value may contain more of them: "user=a=b" gives
        // "user" and "a=b". When a switch is repeated its first value wins, as that replacement
        // leaves no macro for later entries.
        const qsizetype eq = entry.indexOf(u'=');
        replaceMacro(AString, QStringLiteral("Cmd:") + entry.left(eq), entry.mid(eq + 1));
    }
}

void TQelDateTimeStrMacroExpander::InternalExpand(QString& AString)
{
    TQelMacroExpander::InternalExpand(AString);
    if (!AString.contains(u'%'))
        return;
    struct Macro
    {
        const char* name;
        const char* pattern;
        int dayOffset;
        bool usesTime;
    };
    // Minutes are written "nn" because "mm" is the month. dayOffset counts only for rows with
    // usesTime false.
    static const Macro macros[] = {
        {"YYYYMMDD_DATE", "yyyymmdd", 0, false},  {"YYYYMMDD_YESTERDAY", "yyyymmdd", -1, false},
        {"YYYYMMDD_TOMORROW", "yyyymmdd", 1, false}, {"YYMMDD_DATE", "yymmdd", 0, false},
        {"YYMMDD_YESTERDAY", "yymmdd", -1, false}, {"YYMMDD_TOMORROW", "yymmdd", 1, false},
        {"MMDD_DATE", "mmdd", 0, false},          {"DD_DATE", "dd", 0, false},
        {"MM_DATE", "mm", 0, false},              {"YYYY_DATE", "yyyy", 0, false},
        {"WEEKDAYNAME_SHORT", "ddd", 0, false},   {"WEEKDAYNAME_LONG", "dddd", 0, false},
        {"HHMMSS_TIME", "hhnnss", 0, true},       {"HHMM_TIME", "hhnn", 0, true},
        {"HH_TIME", "hh", 0, true},               {"MM_TIME", "nn", 0, true},
        {"SS_TIME", "ss", 0, true},
    };
    for (const Macro& m : macros) {
        const QString name = QLatin1String(m.name);
        if (!has(AString, name))
            continue;
        const TDateTime now = CurrentDateTime();
        // Date rows use whole days, so the offset moves the calendar day; time rows keep the
        // fraction of the day.
        const TDateTime moment = m.usesTime ? now : std::floor(now) + m.dayOffset;
        replaceMacro(AString, name, FormatDateTime(QLatin1String(m.pattern), moment, FormatSettings));
    }
    if (has(AString, QStringLiteral("WEEKDAYNR")) || has(AString, QStringLiteral("ISOWEEKDAYNR"))) {
        const int iso = DateOf(CurrentDateTime()).dayOfWeek(); // 1 Monday .. 7 Sunday
        replaceMacro(AString, QStringLiteral("ISOWEEKDAYNR"), QString::number(iso));
        // Turns Monday-first numbering into Sunday-first: Sunday 7 % 7 + 1 is 1, Monday 1 + 1 is 2
        // and Saturday 6 + 1 is 7.
        replaceMacro(AString, QStringLiteral("WEEKDAYNR"), QString::number(iso % 7 + 1));
    }
}

void TQelGUIDMacroExpander::InternalExpand(QString& AString)
{
    TQelMacroExpander::InternalExpand(AString);
    // "GUID%" is the ending that both macros share, so this one test covers them.
    if (!AString.contains(QLatin1String("GUID%")))
        return;
    // The value is created once per call, so every "%GUID%" in the text receives the same one.
    // "%COMPACT_GUID%" gets a separate identifier.
    if (has(AString, QStringLiteral("GUID")))
        replaceMacro(AString, QStringLiteral("GUID"), CreateGuidStr());
    if (has(AString, QStringLiteral("COMPACT_GUID")))
        replaceMacro(AString, QStringLiteral("COMPACT_GUID"), CreateCompactGuidStr());
}

void TQelEntityMacroExpander::InternalExpand(QString& AString)
{
    TQelMacroExpander::InternalExpand(AString);
    if (!AString.contains(u'%'))
        return;
    replaceMacro(AString, QStringLiteral("TAB"), QStringLiteral("\t"));
    // The quoted form must go first. It contains "%SPACE", so the other order would leave "%Q"
    // followed by a space.
    ReplaceEvery(AString, QStringLiteral("%Q%SPACE"), QStringLiteral("' '"));
    ReplaceEvery(AString, QStringLiteral("%SPACE"), QStringLiteral(" "));
}

// ---------------------------------------------------------------------------

namespace {

// One call found in the text: the text before it (since the previous call)
// and its expanded items.
struct TParameterizedCall
{
    QString before;
    QStringList params;
};

// Splits the parameter list first and expands each item afterwards, so a comma produced by a macro
// at this point does not create another item. The default engine is used whichever engine owns the
// expander.
QStringList expandedItems(const QString& AText)
{
    TStringList items;
    items.SetCommaText(AText);
    QStringList params;
    for (int i = 0; i < items.Count(); ++i) {
        QString item = items[i];
        DefaultMacroExpansionEngine()->Expand(item);
        params.append(item);
    }
    return params;
}

} // namespace

// Each name's calls are taken from left to right; the text after a call is
// expanded by this expander before the call's own result is computed, so
// the results come from the last call to the first. This is done in a loop,
// not by expanding the rest recursively: a text of many calls would
// otherwise need as many nested calls on the stack.
void TQelParameterizedMacroExpanderBase::InternalExpand(QString& AString)
{
    TQelMacroExpander::InternalExpand(AString);
    const QStringList names = GetMacroNames();
    // A single name can be handled in one scan. With several, a result may hold a call of a later
    // name, which needs the other method.
    if (names.size() > 1) {
        ExpandSeveralNames(AString, names);
        return;
    }
    if (names.isEmpty())
        return;
    const QString& name = names.first();
    const QString opening = u'%' + name + u'(';
    std::vector<TParameterizedCall> calls;
    qsizetype pos = 0;
    // The first translation form after the start of the rest: the rest is
    // translated again (as the text of a nested expansion is) only when it
    // holds one.
    qsizetype nextForm = AString.indexOf(QLatin1String("_("), 1);
    while (true) {
        const qsizetype start = AString.indexOf(opening, pos);
        if (start < 0)
            break;
        // The first ")%" closes the call, so parameters cannot contain that pair. An opening
        // without it stays in the text as written.
        const qsizetype close = AString.indexOf(QLatin1String(")%"), start + opening.size());
        if (close < 0)
            break;
        calls.push_back({AString.mid(pos, start - pos),
                         expandedItems(AString.mid(start + opening.size(), close - start - opening.size()))});
        pos = close + 2;
        // The remembered form lay before or inside the call just taken, or right at the start of
        // the rest, where the base method does not translate. Search again beyond that point.
        if (nextForm >= 0 && nextForm < pos + 1)
            nextForm = AString.indexOf(QLatin1String("_("), pos + 1);
        if (nextForm >= 0) {
            QString rest = AString.mid(pos);
            TQelMacroExpander::InternalExpand(rest);
            AString.replace(pos, AString.size() - pos, rest);
            // The translation may have changed the length of the rest, so the old position no
            // longer holds.
            nextForm = AString.indexOf(QLatin1String("_("), pos + 1);
        }
    }
    if (calls.empty())
        return;
    std::vector<QString> results(calls.size());
    // The test comes before the decrement, so the unsigned index visits 2, 1, 0 for three calls
    // and stops without wrapping.
    for (std::size_t i = calls.size(); i-- > 0;)
        results[i] = ExpandParameterizedMacro(name, calls[i].params);
    QString text;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        text += calls[i].before;
        text += results[i];
    }
    // Adds what follows the last call. For "a%FILE(x)%b%FILE(y)%c" the stored pieces are "a" and
    // "b", and "c" comes from here. Macros inside the results wait for the engine's next pass.
    text += QStringView(AString).mid(pos);
    AString = text;
}

// With several names each call's rest is expanded for all of them before
// the next name is searched in the whole text; the rests wait on a list of
// our own instead of the stack.
void TQelParameterizedMacroExpanderBase::ExpandSeveralNames(QString& AString, const QStringList& names)
{
    // One suspended call: the text in front of it, the name that matched, and its items, kept
    // until the text behind it is finished.
    struct TFrame
    {
        QString before;
        int nameIndex;
        QStringList params;
    };
    std::vector<TFrame> frames;
    QString text = AString;
    int nameIndex = 0;
    while (true) {
        bool descended = false;
        for (; nameIndex < names.size(); ++nameIndex) {
            const QString opening = u'%' + names.at(nameIndex) + u'(';
            const qsizetype start = text.indexOf(opening);
            if (start < 0)
                continue;
            const qsizetype close = text.indexOf(QLatin1String(")%"), start + opening.size());
            if (close < 0)
                continue;
            frames.push_back({text.left(start), nameIndex,
                              expandedItems(text.mid(start + opening.size(), close - start - opening.size()))});
            text = text.mid(close + 2);
            TQelMacroExpander::InternalExpand(text);
            // The rest is a fresh text, so the search begins again with the first name.
            nameIndex = 0;
            descended = true;
            break;
        }
        if (descended)
            continue;
        if (frames.empty())
            break;
        // No remaining name has a call in the current text, so the most recent suspended call can
        // be completed and joined with its finished rest.
        TFrame frame = std::move(frames.back());
        frames.pop_back();
        text = frame.before + ExpandParameterizedMacro(names.at(frame.nameIndex), frame.params) + text;
        // Goes on with the following names over the joined text, result included. With names ONE
        // and TWO, "%TWO(b)%-%ONE(a)%" first resolves ONE, and then TWO is found in the joined
        // text.
        nameIndex = frame.nameIndex + 1;
    }
    AString = text;
}

// Works in a single pass, so placeholders inside an inserted argument are not replaced. "Dear
// %%P0%%!" with "Ann" gives "Dear Ann!".
QString TQelFileMacroExpander::ReplaceFileParameters(const QString& AText, const QStringList& AParams)
{
    QString result;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = AText.indexOf(QLatin1String("%%P"), from);
        if (open < 0)
            break;
        const qsizetype close = AText.indexOf(QLatin1String("%%"), open + 3);
        // A placeholder without its end mark stays in the text, along with everything after it.
        if (close < 0)
            break;
        result += QStringView(AText).mid(from, open - from);
        int index = -1;
        // A placeholder whose number is invalid or beyond the arguments is dropped and leaves
        // nothing behind.
        if (TryStrToInt(AText.mid(open + 3, close - open - 3), index) && index >= 0 && index < AParams.size())
            result += AParams.at(index);
        from = close + 2;
    }
    result += QStringView(AText).mid(from);
    return result;
}

QString TQelFileMacroExpander::ExpandParameterizedMacro(const QString& AName, const QStringList& AParams)
{
    if (!SameText(AName, QStringLiteral("FILE")))
        return TQelParameterizedMacroExpanderBase::ExpandParameterizedMacro(AName, AParams);
    if (AParams.isEmpty())
        return QString();
    QString fileName = AParams.first();
    // Relative names are resolved against the default path, or against the process's current
    // directory when that is empty.
    if (!IsAbsolutePath(fileName))
        fileName = IncludeTrailingPathDelimiter(FDefaultPath.isEmpty() ? QDir::currentPath() : FDefaultPath)
                   + fileName;
    // A missing file or a directory makes the macro vanish instead of raising an error.
    if (!QFileInfo(fileName).isFile())
        return QString();
    QString text = TextFileToString(fileName);
    // Expands macros in the file before the arguments go in. This is a nested expansion, so files
    // that include each other in a circle end at the nesting limit with EQelError.
    DefaultMacroExpansionEngine()->Expand(text);
    // The first item is the file name, so "%%P0%%" stands for the second item of the call. With a
    // file name alone, this step is skipped and placeholders remain.
    if (AParams.size() > 1)
        text = ReplaceFileParameters(text, AParams.mid(1));
    return text;
}

QString TQelFileNameToUrlMacroExpander::ExpandParameterizedMacro(const QString& AName, const QStringList& AParams)
{
    if (!SameText(AName, QStringLiteral("FILENAME_TO_URL")) || AParams.isEmpty())
        return QString();
    Assert(!AParams.first().isEmpty(),
           QStringLiteral("TQelFileNameToUrlMacroExpander.ExpandParameterizedMacro: AParams[0] <> ''"));
    QString path = AParams.first();
    path.replace(u'\\', u'/');
    return QStringLiteral("file:///") + path;
}

// ---------------------------------------------------------------------------

TQelMacroExpansionEngine* DefaultMacroExpansionEngine()
{
    // Tree values are read expanded from any thread; the engine is made once.
    static QMutex creation;
    // The mutex is not recursive, so nothing called while the engine is being filled may ask for
    // the default engine. The lock covers creation, not later use of the returned pointer.
    QMutexLocker locker(&creation);
    auto& engine = defaultEngine();
    if (!engine) {
        engine = std::make_unique<TQelMacroExpansionEngine>();
        AddStandardMacroExpanders(engine.get());
    }
    return engine.get();
}

// Pointers obtained earlier are invalid after this call. A later DefaultMacroExpansionEngine call
// would build a new engine.
void FreeDefaultMacroExpansionEngine()
{
    defaultEngine().reset();
}

// The order is the running order. Expanders with parameters come last, so plain macros inside a
// call, as in "%FILE(%APP_PATH%a.txt)%", are already replaced when the call is split into items.
void AddStandardMacroExpanders(TQelMacroExpansionEngine* AEngine)
{
    Assert(AEngine != nullptr, QStringLiteral("AddStandardMacroExpanders: Assigned(AEngine)"));
    AEngine->AddExpander(new TQelPathMacroExpander);
    AEngine->AddExpander(new TQelSysMacroExpander);
    AEngine->AddExpander(new TQelEnvironmentVariableMacroExpander);
    AEngine->AddExpander(new TQelCmdLineParamMacroExpander);
    AEngine->AddExpander(new TQelDateTimeStrMacroExpander);
    AEngine->AddExpander(new TQelGUIDMacroExpander);
    AEngine->AddExpander(new TQelEntityMacroExpander);
    AEngine->AddExpander(new TQelFileMacroExpander);
    AEngine->AddExpander(new TQelFileNameToUrlMacroExpander);
}
