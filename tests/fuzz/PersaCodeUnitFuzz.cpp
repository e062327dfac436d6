// A unit file of arbitrary bytes loaded as a module of a project. A text
// that fails to load leaves the project as it was; one that loads gives
// objects whose ranges lie inside the text, and its skeleton (a module under
// a well-formed name with well-formed uses items) loads again and writes
// itself the same.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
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
