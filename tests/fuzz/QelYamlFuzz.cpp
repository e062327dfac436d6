// Feeds arbitrary bytes to the YAML reader; a tree that loads is written and
// read back, which must succeed and give the same text again.
#include "QelRegistration.h"
#include "QelYAML.h"

#include "Exceptions.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterZoppoSourceQelClasses();
        return true;
    }();
    (void)registered;

    TBytesStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TQelTree tree;
    try {
        TQelYAMLReader().LoadTreeFromStream(&tree, &stream);
    } catch (const Exception&) {
        return 0; // a syntax error, a conversion error or an empty name
    }
    QString first;
    try {
        first = TQelYAMLWriter::TreeAsString(&tree);
    } catch (const EQelError&) {
        return 0; // a multi-line value beside children cannot be written
    }
    std::unique_ptr<TQelTree> back(TQelYAMLReader::LoadTreeFromStringNew(first));
    if (TQelYAMLWriter::TreeAsString(back.get()) != first)
        std::abort();
    return 0;
}
