// Descriptor values from the input, separated by 0x1F: attribute name,
// storage name, edit mask, valid characters, default value, foreign keys,
// description. The generator either refuses them with EComponentError or
// writes units whose metadata comment and captions read back as the values.
#include "CodePage1252.h"
#include "Exceptions.h"
#include "PzUnitMaker.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

// The two registration functions are declared by hand, with no header of their own here, so a
// change to their names or parameters shows up at link time and not at this line.
void RegisterPlatformRtlClasses();
void RegisterPzLibClasses();

namespace {

// The lambda runs on the first call only, so the classes are registered once and before any maker
// exists. All inputs then share one folder, and each accepted input overwrites the units of the
// one before.
QTemporaryDir* Folder()
{
    static QTemporaryDir* dir = [] {
        RegisterPlatformRtlClasses();
        RegisterPzLibClasses();
        RegisterUnitgenClasses();
        return new QTemporaryDir();
    }();
    return dir;
}

// Opens without text mode, so CR LF pairs arrive unchanged; the final check on the metadata
// comment looks for that CR. A file that cannot be opened ends the run, because this is called
// only after the generator reported success.
QString ReadFile(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return DecodeCp1252(f.readAll());
}

// Reads a literal starting at `pos` (which holds the quote) with doubled
// quotes inside; moves `pos` past it.
QString ReadQuoted(const QString& text, int& pos, QChar quote)
{
    if (pos >= text.size() || text[pos] != quote)
        std::abort();
    QString value;
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == quote) {
            // The pair has to be tested before a quote counts as the end. With a single quote,
            // 'it''s' yields it's and leaves pos just behind the last quote.
            if (pos + 1 < text.size() && text[pos + 1] == quote) {
                value += quote;
                ++pos;
                continue;
            }
            ++pos;
            return value;
        }
        value += text[pos];
    }
    // The text ran out before a closing quote, so the literal was never finished.
    std::abort();
}

// Checks one optional clause and moves pos behind it, so calls must come in the order in which the
// clauses are written. An empty value expects no clause and leaves pos alone; a clause written for
// it anyway makes the next comparison fail.
void ExpectClause(const QString& text, int& pos, const QString& keyword, const QString& value, QChar quote)
{
    if (value.isEmpty())
        return;
    if (text.mid(pos, keyword.size()) != keyword)
        std::abort();
    pos += int(keyword.size());
    if (ReadQuoted(text, pos, quote) != value)
        std::abort();
}

// The Pascal literal of a caption: quoted pieces joined by #13#10.
QString ReadPascalLiteral(const QString& text, int pos)
{
    QString value;
    for (;;) {
        value += ReadQuoted(text, pos, u'\'');
        // A piece not followed by #13#10 is the last one. For example 'a'#13#10'b' gives a, CR LF,
        // b; the 6 is the length of the joining text.
        if (text.mid(pos, 6) != QStringLiteral("#13#10"))
            return value;
        value += QStringLiteral("\r\n");
        pos += 6;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QTemporaryDir* dir = Folder();
    // Bytes that are not valid UTF-8 become replacement characters, so any input yields strings.
    // Fields missing at the end read as empty, and those after the seventh are ignored.
    const QStringList fields =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QChar(0x1F));
    auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };

    // The attribute is read again after the units are written, so the maker has to live until the
    // last check.
    std::unique_ptr<TPzUnitMaker> maker(TPzUnitMaker::CreateMaker(nullptr, false));
    maker->SetOutUnitName(QStringLiteral("Fuzzed"));
    maker->SetPathName(dir->path() + u'/');
    maker->SetChildPrefix(QStringLiteral("Fz"));
    TPzPOClass* c = maker->Classes()->Add();
    c->SetPOClassName(QStringLiteral("TThing"));
    c->SetBaseClass(QStringLiteral("TPzPersaObject"));
    TPzPOAttribute* a = c->AttributeList()->Add();
    a->SetAttributeName(field(0));
    a->SetAttributeType(TPOAttributeType::atString);
    a->SetStorageName(field(1));
    a->SetAttributeEditMask(field(2));
    a->SetAttributeValidChars(field(3));
    a->SetAttributeDefValue(field(4));
    a->SetAttributeForeignKeys(field(5));
    a->SetAttributeDesc(field(6));
    try {
        // Only EComponentError counts as a refusal; any other exception escapes and is reported. A
        // refusal returns before the folder is read, so units left by an earlier input are not
        // mistaken for this one's.
        maker->CreateUnit(true, false);
    } catch (const EComponentError&) {
        return 0;
    }

    const QString model = ReadFile(dir->path() + QStringLiteral("/Fuzzed.pas"));
    const QString line = a->AttributeName() + QStringLiteral(": String");
    int pos = int(model.indexOf(QStringLiteral("{POMETADATA ") + line));
    if (pos < 0)
        std::abort();
    pos += int(QStringLiteral("{POMETADATA ").size() + line.size());
    // The expected values come from the attribute and not from the raw input, so the check is
    // against what the attribute holds. The default value is the one clause in double quotes.
    ExpectClause(model, pos, QStringLiteral(" stored "), a->StorageName(), u'\'');
    ExpectClause(model, pos, QStringLiteral(" mask "), a->AttributeEditMask(), u'\'');
    ExpectClause(model, pos, QStringLiteral(" valid "), a->AttributeValidChars(), u'\'');
    ExpectClause(model, pos, QStringLiteral(" default "), a->AttributeDefValue(), u'"');
    ExpectClause(model, pos, QStringLiteral(" foreignkeyfields "), a->AttributeForeignKeys(), u'\'');
    // The comment ends right after the attribute, and nowhere before.
    if (model.mid(pos, 4) != QStringLiteral("; }\r"))
        std::abort();

    if (!a->AttributeDesc().isEmpty()) {
        const QString consts = ReadFile(dir->path() + QStringLiteral("/FuzzedConsts.pas"));
        // The class name without its T and the attribute name in upper case form the constant:
        // Price gives THING_PRICE.
        const QString key = QStringLiteral("  THING_") + a->AttributeName().toUpper() + QStringLiteral(" = ");
        const int at = int(consts.indexOf(key));
        if (at < 0)
            std::abort();
        QString expected = a->AttributeDesc();
        // The order matters: CR LF shrinks to LF first, or the next step would make two breaks of
        // it. So a, CR LF, b, CR, c ends as three lines joined by CR LF.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        if (ReadPascalLiteral(consts, at + int(key.size())) != expected)
            std::abort();
    }
    return 0;
}
