// Feeds arbitrary bytes to the YAML reader; a tree that loads is no deeper
// than the reader's limit, is written and read back, which must succeed,
// give the same names, values and shape, and give the same text again; a
// copy of it has the same shape and text, and every tree is freed.
#include "QelRegistration.h"
#include "QelYAML.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool sameTree(TQelTree* a, TQelTree* b)
{
    if (a->ChildCount() != b->ChildCount())
        return false;
    for (int i = 0; i < a->ChildCount(); ++i) {
        TQelNode* x = a->Children(i);
        TQelNode* y = b->Children(i);
        if (x->Name() != y->Name() || x->AsString() != y->AsString() || !sameTree(x, y))
            return false;
    }
    return true;
}

int depthOf(TQelTree* tree)
{
    int deepest = 0;
    for (int i = 0; i < tree->ChildCount(); ++i)
        deepest = std::max(deepest, depthOf(tree->Children(i)));
    return deepest + (dynamic_cast<TQelNode*>(tree) ? 1 : 0);
}

} // namespace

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
    if (depthOf(&tree) > MaxYAMLDepth)
        std::abort();
    QString first;
    try {
        first = TQelYAMLWriter::TreeAsString(&tree);
    } catch (const EQelError&) {
        return 0; // a multi-line value beside children cannot be written
    }
    std::unique_ptr<TQelTree> back(TQelYAMLReader::LoadTreeFromStringNew(first));
    if (!sameTree(&tree, back.get()) || TQelYAMLWriter::TreeAsString(back.get()) != first)
        std::abort();
    TQelTree copy;
    copy.Assign(&tree);
    if (!sameTree(&tree, &copy) || TQelYAMLWriter::TreeAsString(&copy) != first)
        std::abort();
    return 0;
}
