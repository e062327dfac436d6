// A unit file of arbitrary bytes loaded as a module of a project. A text
// that fails to load leaves the project as it was; one that loads gives
// objects whose ranges lie inside the text, and its skeleton (a module under
// a well-formed name with well-formed uses items) loads again and writes
// itself the same. A modifier over it rewrites its uses clauses in place
// to a text that loads again with the same uses items.
#include "PersaCode.h"
#include "PersaStreamable.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void checkRanges(const TPersaCodeObject* object, int64_t size)
{
    if (object->IsFiled()) {
        const int64_t start = object->StartPos().Offset;
        const int64_t end = object->EndPos().Offset;
        if (start < 0 || start > end || end > size)
            abort();
    }
    for (const TPersaCodeObject* child : object->ObjectList())
        checkRanges(child, size);
}

bool isIdentifier(const QString& name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (QChar ch : name)
        if (!(ch.isLetterOrNumber() || ch == u'_'))
            return false;
    return true;
}

// The skeleton holds the module's name and the uses items of its sections.
bool wellFormed(TPersaCodeModule* module)
{
    if (!isIdentifier(module->Name()))
        return false;
    for (TPersaCodeObject* section : module->ObjectList())
        for (TPersaCodeObject* paragraph : section->ObjectList())
            if (auto* uses = dynamic_cast<TPersaCodeUsesClause*>(paragraph)) {
                for (TPersaCodeObject* item : uses->ObjectList())
                    if (!isIdentifier(item->Name()))
                        return false;
            } else if (dynamic_cast<TPersaCodeProcs*>(paragraph)) {
                // Routine headers are written as read; their text is the
                // section reader's concern.
                return false;
            }
    return true;
}

QString skeleton(TPersaCodeModule* module)
{
    TPersaStringStream stream;
    module->SaveToStream(&stream);
    return stream.DataString();
}

bool usesWellFormed(TPersaCodeUsesClause* uses)
{
    for (TPersaCodeObject* item : uses->ObjectList())
        if (!isIdentifier(item->Name()))
            return false;
    return uses->ObjectCount() > 0;
}

QStringList usesNames(TPersaCodeModule* module)
{
    QStringList names;
    for (TPersaCodeObject* section : module->ObjectList())
        for (TPersaCodeObject* paragraph : section->ObjectList())
            if (auto* uses = dynamic_cast<TPersaCodeUsesClause*>(paragraph))
                for (TPersaCodeObject* item : uses->ObjectList())
                    names << item->Name();
    return names;
}

// A modifier over a text that loads writes its well-formed uses clauses
// anew in place: the model stays inside the text, and the edited text loads
// again with the same uses items.
void checkRewrittenUses(const QString& text)
{
    QString code = text;
    TPersaCodeModifier modifier(code, nullptr);
    const QStringList before = usesNames(modifier.Module());
    bool edited = false;
    for (TPersaCodeObject* section : QList<TPersaCodeObject*>(modifier.Module()->ObjectList()))
        for (TPersaCodeObject* paragraph : QList<TPersaCodeObject*>(section->ObjectList()))
            if (auto* uses = dynamic_cast<TPersaCodeUsesClause*>(paragraph); uses && usesWellFormed(uses)) {
                modifier.ReplaceObjectText(uses);
                edited = true;
            }
    checkRanges(modifier.Module(), code.size());
    if (!edited || before.isEmpty())
        return;
    TPersaCodeProject project;
    try {
        TPersaCodeModule* again = project.LoadModule(code, QString(), TPersaCodeScope::scImplementation);
        if (usesNames(again) != before) {
            fprintf(stderr, "uses [%s] became [%s]\n", qPrintable(before.join(u',')),
                    qPrintable(usesNames(again).join(u',')));
            abort();
        }
    } catch (const EPersaCodeError& e) {
        fprintf(stderr, "edited text [%s] does not load: %s\n", qPrintable(code), qPrintable(e.Message()));
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    // Metadata comments read their attribute types through the processors.
    static const bool started = (PersaCodeStartup(), true);
    (void)started;
    const QString text = DecodeText(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    TPersaCodeProject project;
    TPersaCodeModule* module = nullptr;
    try {
        module = project.LoadModule(text, QStringLiteral("Fuzz.pas"), TPersaCodeScope::scImplementation);
    } catch (const EPersaCodeError& e) {
        if (project.ModuleCount() != 0 || project.TypeCount() != 0 || project.ClassCount() != 0
            || e.FileName() != QStringLiteral("Fuzz.pas"))
            abort();
        return 0;
    }
    checkRanges(module, text.size());
    checkRewrittenUses(text);
    if (!wellFormed(module))
        return 0;
    const QString written = skeleton(module);
    TPersaCodeProject other;
    TPersaCodeModule* again = nullptr;
    try {
        again = other.LoadModule(written, QString(), TPersaCodeScope::scImplementation);
    } catch (const EPersaCodeError& e) {
        fprintf(stderr, "skeleton [%s] does not load: %s\n", qPrintable(written), qPrintable(e.Message()));
        abort();
    }
    if (skeleton(again) != written) {
        fprintf(stderr, "skeleton [%s] written again as [%s]\n", qPrintable(written), qPrintable(skeleton(again)));
        abort();
    }
    return 0;
}
