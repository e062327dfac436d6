// A unit of arbitrary text edited through the source modifier. Every edit
// either completes, leaving a text that loads again, or raises and leaves
// the text exactly as it was. A unit named into an existing uses clause and
// removed again gives the text back unchanged, and removing a unit of the
// clause leaves the others as they were; the forwards and the class
// registration, once brought up to date, stay as they are on a second pass.
#include "PersaCode.h"
#include "PersaCodeAttribute.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

bool loads(const QString& text)
{
    TPersaCodeProject project;
    try {
        project.LoadModule(text, QString(), TPersaCodeScope::scImplementation);
        return true;
    } catch (const EPersaCodeError&) {
        return false;
    }
}

// Runs an edit; a failure must leave the text as it was, a success a text
// that loads.
bool edit(QString& code, const std::function<void()>& run, const char* what)
{
    const QString before = code;
    try {
        run();
    } catch (const EPersaCodeError&) {
        if (code != before) {
            fprintf(stderr, "%s failed half-way on [%s]\n", what, qPrintable(before));
            abort();
        }
        return false;
    }
    if (code != before && !loads(code)) {
        fprintf(stderr, "%s left [%s] unreadable\n", what, qPrintable(code));
        abort();
    }
    return true;
}

// The unit names of the interface's uses clause, in text order.
QStringList interfaceUnits(const QString& text)
{
    TPersaCodeProject project;
    QStringList names;
    TPersaCodeModule* module = project.LoadModule(text, QString(), TPersaCodeScope::scImplementation);
    if (TPersaCodeUsesClause* clause = module->InterfaceSection()->FindUsesClause())
        for (int i = 0; i < clause->Count(); ++i)
            names << clause->Items(i)->Name();
    return names;
}

// Each of the first units of the interface's clause removed on its own:
// the others stay, in their order. (The only unit takes the clause with it;
// a text with a second interface section would then show that one's.)
void removeEachUnit(const QString& code)
{
    const QStringList units = interfaceUnits(code);
    if (units.size() < 2)
        return;
    for (int i = 0; i < units.size() && i < 4; ++i) {
        QString copy = code;
        std::unique_ptr<TPersaCodeModifier> modifier = std::make_unique<TPersaCodeModifier>(copy, nullptr);
        if (!edit(copy, [&] { modifier->RemoveUses({units[i]}, TPersaCodeScope::scInterface); }, "RemoveUses of a unit"))
            continue;
        QStringList expected = units;
        expected.removeAt(expected.indexOf(units[i]));
        // A unit named twice goes once; a name matches ignoring case.
        QStringList left = interfaceUnits(copy);
        if (left.size() != expected.size() || !std::equal(left.begin(), left.end(), expected.begin(), [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) == 0;
            })) {
            fprintf(stderr, "removing %s from [%s] gave [%s]\n", qPrintable(units[i]), qPrintable(code), qPrintable(copy));
            abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    static const bool started = (PersaCodeStartup(), true);
    (void)started;
    QString code = DecodeText(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    std::unique_ptr<TPersaCodeModifier> modifier;
    try {
        modifier = std::make_unique<TPersaCodeModifier>(code, nullptr);
    } catch (const EPersaCodeError&) {
        return 0;
    }

    removeEachUnit(code);

    // A fresh unit into the interface's clause and out again.
    const QString fresh = QStringLiteral("FuzzAddedUnit");
    TPersaCodeUsesClause* clause = modifier->Module()->InterfaceSection()->FindUsesClause();
    if (clause && clause->IsFiled() && !clause->Find(fresh)) {
        const QString before = code;
        if (edit(code, [&] { modifier->AddUses({fresh}, TPersaCodeScope::scInterface); }, "AddUses")
            && edit(code, [&] { modifier->RemoveUses({fresh}, TPersaCodeScope::scInterface); }, "RemoveUses")
            && code != before) {
            fprintf(stderr, "adding and removing a unit changed [%s] into [%s]\n", qPrintable(before), qPrintable(code));
            abort();
        }
    }

    if (!edit(code, [&] { modifier->UpdateUnit(); }, "UpdateUnit"))
        return 0;
    const QString updated = code;
    std::unique_ptr<TPersaCodeModifier> second;
    try {
        second = std::make_unique<TPersaCodeModifier>(code, nullptr);
    } catch (const EPersaCodeError& e) {
        fprintf(stderr, "updated unit [%s] does not load: %s\n", qPrintable(updated), qPrintable(e.Message()));
        abort();
    }
    if (edit(code, [&] { second->UpdateUnit(); }, "UpdateUnit again") && code != updated) {
        fprintf(stderr, "second update changed [%s] into [%s]\n", qPrintable(updated), qPrintable(code));
        abort();
    }
    return 0;
}
