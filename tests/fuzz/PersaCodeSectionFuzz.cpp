// The sections of a unit read from arbitrary text. Whatever reads without a
// syntax error gives objects whose ranges lie inside the text, and every
// object that writes text of its own (uses clauses, procedure headers, type
// declarations) under a well-formed name writes a text that reads back to
// an object writing the same.
#include "PersaCode.h"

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

// Names that are no identifiers (a header "procedure ;") are garbage in;
// the round trip is asked of the others.
bool isIdentifier(const QString& name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (QChar ch : name)
        if (!(ch.isLetterOrNumber() || ch == u'_' || ch == u'.'))
            return false;
    return true;
}

// The object and everything below it have well-formed names, and no type
// name, index parameter list or default value holds a quote, bracket or
// brace (text left open that swallowed the rest of the input).
bool wellFormed(TPersaCodeObject* object)
{
    if (!dynamic_cast<TPersaCodeUsesClause*>(object) && !dynamic_cast<TPersaCodeParameters*>(object)
        && !isIdentifier(object->Name()))
        return false;
    if (auto* symbol = dynamic_cast<TPersaCodeSymbol*>(object))
        if (symbol->TypeName().contains(u'\'') || symbol->TypeName().contains(u'"'))
            return false;
    if (auto* aClass = dynamic_cast<TPersaCodeClass*>(object))
        if (!aClass->BaseClassName().isEmpty() && !isIdentifier(aClass->BaseClassName()))
            return false;
    if (auto* property = dynamic_cast<TPersaCodeProperty*>(object))
        for (const QString& part : {property->ArrayParams(), property->TypeName(), property->DefaultValue()})
            for (QChar ch : {u'\'', u'"', u'[', u']', u'{', u'}'})
                if (part.contains(ch))
                    return false;
    if (auto* header = dynamic_cast<TPersaCodePrototype*>(object))
        if (header->ResultTypeName().contains(u'\'') || header->ResultTypeName().contains(u'"'))
            return false;
    // Parts held outside the child list.
    if (auto* method = dynamic_cast<TPersaCodeMethod*>(object))
        if (!wellFormed(method->Prototype()))
            return false;
    if (auto* field = dynamic_cast<TPersaCodeField*>(object))
        if (!wellFormed(field->Variable()))
            return false;
    for (TPersaCodeObject* child : object->ObjectList())
        if (!wellFormed(child))
            return false;
    return true;
}

// Reads `written` into a fresh object of the same class and checks that it
// writes the same text again.
void checkRewrite(TPersaCodeObject* object, TPersaCodeObject* owner)
{
    if (!wellFormed(object))
        return;
    const QString written = object->AsString();
    if (written.isEmpty())
        return;
    TPersaCodeObject* again = TPersaCodeObject::Create(object->ClassType(), owner);
    std::unique_ptr<TPersaCodeObject> guard(again);
    again->SetAsString(written);
    if (again->AsString() != written) {
        fprintf(stderr, "%s written as [%s], read back as [%s]\n", qPrintable(object->ClassName()),
                qPrintable(written), qPrintable(again->AsString()));
        abort();
    }
}

void checkSection(TPersaCodeSection* section, TPersaCodeObject* scratch)
{
    for (TPersaCodeObject* paragraph : section->ObjectList()) {
        if (auto* uses = dynamic_cast<TPersaCodeUsesClause*>(paragraph))
            checkRewrite(uses, scratch);
        else if (auto* types = dynamic_cast<TPersaCodeTypes*>(paragraph))
            for (TPersaCodeObject* type : types->ObjectList())
                checkRewrite(type, nullptr);
    }
    for (int i = 0; i < section->ProcCount(); ++i)
        checkRewrite(section->Procs(i)->Header(), nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Class metadata comments read their attribute lines through the type processors.
    PersaCodeStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    auto project = std::unique_ptr<TPersaCodeProject>(TPersaCodeObject::Create<TPersaCodeProject>());
    auto* module = TPersaCodeObject::Create<TPersaCodeModule>(project.get());
    auto* scratch = TPersaCodeObject::Create<TPersaCodeObject>(module);
    TPersaCodeReader reader(text);
    try {
        module->InterfaceSection()->Read(reader);
        reader.SkipSpace();
        if (TPersaCodeObject::AtInstance<TPersaCodeImplementationSection>(reader))
            module->ImplementationSection()->Read(reader);
        reader.SkipSpace();
        if (TPersaCodeObject::AtInstance<TPersaCodeInitializationSection>(reader))
            module->InitializationSection()->Read(reader);
    } catch (const EPersaCodeError&) {
        return 0;
    }
    checkRanges(module, text.size());
    checkSection(module->InterfaceSection(), scratch);
    checkSection(module->ImplementationSection(), scratch);
    return 0;
}
