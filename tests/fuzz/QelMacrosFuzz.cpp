// Macro expansion of arbitrary text with deterministic expanders: a tree of
// values that expand other values (some of them themselves), parameterized
// calls of one and of two names, the entity, date-time and translation
// forms. Expansion either ends with a text that expands to itself or is
// refused with EQelError; it never exhausts the stack.
#include "QelMacros.h"
#include "QelRegistration.h"
#include "QelTree.h"
#include "QelTypes.h"

#include "DateUtils.h"
#include "Exceptions.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

class TCallExpander : public TQelParameterizedMacroExpanderBase
{
public:
    explicit TCallExpander(QStringList names) : FNames(std::move(names)) {}

protected:
    QStringList GetMacroNames() override { return FNames; }
    QString ExpandParameterizedMacro(const QString& AName, const QStringList& AParams) override
    {
        return u'[' + AName + u':' + AParams.join(u'|') + u']';
    }

private:
    QStringList FNames;
};

struct TFixture
{
    TQelTree tree;
    TQelMacroExpansionEngine engine;
    TFixture()
    {
        RegisterZoppoSourceQelClasses();
        // Files and the environment stay out of a fuzz run.
        DefaultMacroExpansionEngine()->RemoveExpanders(&TQelFileMacroExpander::ClassInfo());
        DefaultMacroExpansionEngine()->RemoveExpanders(&TQelEnvironmentVariableMacroExpander::ClassInfo());
        tree.SetString(QStringLiteral("a"), QStringLiteral("A%Config:b%"));
        tree.SetString(QStringLiteral("b"), QStringLiteral("B"));
        tree.SetString(QStringLiteral("self"), QStringLiteral("x%Config:self%"));
        tree.SetString(QStringLiteral("call"), QStringLiteral("%ONE(%Config:a%)%"));
        engine.SetOnGetDateTime([] { return EncodeDate(2024, 1, 16) + 0.5; });
        engine.AddExpander(new TQelTreeMacroExpander(&tree, QStringLiteral("Config")));
        engine.AddExpander(new TCallExpander({QStringLiteral("ONE")}));
        engine.AddExpander(new TCallExpander({QStringLiteral("TWO"), QStringLiteral("ONE2")}));
        engine.AddExpander(new TQelEntityMacroExpander);
        engine.AddExpander(new TQelDateTimeStrMacroExpander);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TFixture fixture;
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        fixture.engine.Expand(text);
    } catch (const EQelError&) {
        return 0; // an expansion without end
    }
    QString again = text;
    try {
        fixture.engine.Expand(again);
    } catch (const EQelError&) {
        std::abort();
    }
    if (again != text)
        std::abort();
    return 0;
}
