/*
 * Implements a tree of named, typed values that are reached by paths such as "A/B". A node is
 * itself a tree with a name, a value and a parent, and every tree owns the nodes in its list.
 * Reads by path look the node up and fall back on a default; writes create what is missing. The
 * node's data type converts between the stored variant and the requested type, and typed setters
 * such as SetAsString end in SetValue, which consults the change hooks. A macro expander at the
 * end puts node texts into strings.
 */
#include "QelTree.h"

#include "QelJSON.h"
#include "QelLocalization.h"
#include "QelMacros.h"
#include "QelStrUtils.h"
#include "QelXML.h"
#include "QelYAML.h"

#include "ErrorHook.h"
#include "Fields.h"
#include "Params.h"
#include "Strings.h"

#include <algorithm>
#include <cmath>

namespace {

QString nodeNotFound(const QString& what)
{
    return Format(TranslateText(QStringLiteral("Node %s not found.")), {what});
}

} // namespace

QString QelTranslatedString(const QString& AText)
{
    // Only text marked by a leading "_(" goes to the translator; other text is returned as it
    // stands.
    return AText.startsWith(QLatin1String("_(")) ? TranslateText(AText) : AText;
}

// ---------------------------------------------------------------------------
// TQelTree
// ---------------------------------------------------------------------------

const TClassInfo& TQelTree::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TQelTree"), &TObject::ClassInfo(),
                                 [] { return new TQelTree; });
    return info;
}

TQelTree::TComparer::TComparer(TCompareFunc ACompareFunc) : FCompareFunc(std::move(ACompareFunc))
{
    Assert(static_cast<bool>(FCompareFunc), QStringLiteral("TQelTree.TComparer.Create: Assigned(ACompareFunc)"));
}

int TQelTree::TComparer::Compare(TQelNode* ALeft, TQelNode* ARight) const
{
    Assert(static_cast<bool>(FCompareFunc), QStringLiteral("TQelTree.TComparer.Compare: Assigned(FCompareFunc)"));
    return FCompareFunc(ALeft, ARight);
}

TQelTree::TQelTree() = default;

TQelTree::~TQelTree()
{
    // A node is a tree as well, so deleting the children deletes their children in turn, down to
    // the leaves.
    qDeleteAll(FNodes);
}

// Assign, Merge and AddChild by name ask here for the class of a new child. This implementation
// gives the same class for every name.
const TClassInfo& TQelTree::GetChildClass(const QString&)
{
    return TQelNode::ClassInfo();
}

void TQelTree::Lock()
{
    FCriticalSection.lock();
    // Owner and depth are written only once the lock is held, because the lock is what guards
    // them. The same thread may lock again, and each Lock needs its own Unlock.
    FLockOwner = std::this_thread::get_id();
    ++FLockDepth;
}

void TQelTree::Unlock()
{
    // The count is read under the lock: taking it once more is instant for
    // the thread that holds it and fails for any other, which is misuse.
    const bool held = FCriticalSection.try_lock();
    const bool owner = held && FLockDepth > 0 && FLockOwner == std::this_thread::get_id();
    // If the lock could be taken but this thread was not its owner, it was free. It is given back
    // before the assertion raises, or it would stay locked.
    if (held && !owner)
        FCriticalSection.unlock();
    Assert(owner, QStringLiteral("TQelTree.Unlock: the lock is held by this thread"));
    // After two calls of Lock the first Unlock leaves the depth at 1 and the owner in place; only
    // the last one clears the owner.
    if (--FLockDepth == 0)
        FLockOwner = std::thread::id();
    // Two releases: one for the try_lock above, one for the Lock that this call ends.
    FCriticalSection.unlock();
    FCriticalSection.unlock();
}

void TQelTree::BeforeSave()
{
    for (TQelNode* child : FNodes)
        child->BeforeSave();
}

TQelTree* TQelTree::GetRoot()
{
    return this;
}

void TQelTree::Clear()
{
    ClearChildren();
}

TQelNode* TQelTree::NewNode(const TClassInfo& AClass)
{
    // The caller owns the new node. Clone and AddChild keep it in a unique_ptr while they fill it,
    // so an exception on the way frees it.
    TObject* object = AClass.Create();
    Assert(object != nullptr, QStringLiteral("TQelTree: %1 cannot be created").arg(AClass.Name()));
    return As<TQelNode>(object);
}

void TQelTree::Assign(TQelTree* ASource, const TAssignNodeProc& AProc)
{
    // The target is emptied before the source is tested, so a null source leaves an empty tree.
    Clear();
    if (!ASource)
        return;
    if (ASource->AnnotationCount() > 0)
        AssignAnnotations(*ASource->FAnnotations);
    SetTrailingAnnotations(ASource->TrailingAnnotations());
    // Clone calls Assign on the new node, which comes back here for the next level. The copy is
    // therefore deep, and AProc reaches every copied node.
    for (TQelNode* child : ASource->FNodes)
        AddChild(TQelNode::Clone(GetChildClass(child->Name()), child, AProc));
}

// Merging stops at the first level. A child whose name is already present is overwritten as a
// whole: merging A with child X into A with child Y leaves A with X only. Children with new names
// are cloned and added at the end.
void TQelTree::Merge(TQelTree* ASource)
{
    if (!ASource)
        return;
    for (TQelNode* child : ASource->FNodes) {
        if (TQelNode* existing = FindNode(child->Name(), false))
            existing->Assign(child, {});
        else
            AddChild(TQelNode::Clone(GetChildClass(child->Name()), child, {}));
    }
}

TQelNode* TQelTree::FindNode(const QString& APath, bool ACreateMissingNodes)
{
    const QStringList segments = SplitText(APath, QStringLiteral("/"));
    if (segments.isEmpty())
        return nullptr;
    // Releases the lock on every way out, including an exception raised while a missing node is
    // being created.
    struct Guard
    {
        TQelTree* tree;
        // A destructor must not raise: a failed unlock (a descendant's, or
        // one the search's own callbacks made wrong) goes to the error hook.
        ~Guard()
        {
            try {
                tree->Unlock();
            } catch (const Exception& e) {
                ReportUnhandledError(e);
            } catch (...) {
                ReportUnhandledError(Exception(QStringLiteral("TQelTree.Unlock failed")));
            }
        }
    };
    Lock();
    Guard guard{this};
    // Each segment is looked up one level further down, ignoring case. With creation on, "A/B" on
    // an empty tree adds A and then B below it. With creation off, the first segment that is
    // missing makes the result null and ends the loop.
    TQelNode* node = FindChild(segments.first(), ACreateMissingNodes, false);
    for (qsizetype i = 1; node && i < segments.size(); ++i)
        node = node->FindChild(segments.at(i), ACreateMissingNodes, false);
    return node;
}

QString TQelTree::GetPath()
{
    return QString();
}

TQelNode* TQelTree::AddChild(TQelNode* ANode)
{
    Assert(ANode != nullptr, QStringLiteral("TQelTree.AddChild: Assigned(ANode)"));
    // A node has one owner: one that moves here leaves its old parent's
    // list, which would otherwise destroy it a second time.
    if (ANode->FParent)
        ANode->FParent->FNodes.removeOne(ANode);
    ANode->FParent = this;
    FNodes.append(ANode);
    return ANode;
}

TQelNode* TQelTree::AddChild(const QString& AName)
{
    return AddChild(AName, Variant::Null());
}

TQelNode* TQelTree::AddChild(const QString& AName, const Variant& AValue)
{
    Assert(!AName.isEmpty(), QStringLiteral("TQelTree.AddChild: AName <> ''"));
    // The node gets its name and value before it is attached, so the change hooks run while it has
    // no parent. If they raise, the unique_ptr frees it and this tree is unchanged.
    std::unique_ptr<TQelNode> node(NewNode(GetChildClass(AName)));
    node->FName = AName;
    node->SetValue(AValue);
    return AddChild(node.release());
}

void TQelTree::RemoveChild(TQelNode* ANode)
{
    const qsizetype i = FNodes.indexOf(ANode);
    // A node that is not a direct child is neither removed nor deleted. A child is deleted here,
    // so the caller's pointer to it ends with this call.
    if (i < 0)
        return;
    FNodes.removeAt(i);
    delete ANode;
}

void TQelTree::ClearChildren()
{
    QList<TQelNode*> nodes;
    // The list is emptied before the nodes are deleted, so code reached from their destructors
    // does not find half-destroyed children in it.
    nodes.swap(FNodes);
    qDeleteAll(nodes);
}

void TQelTree::DeleteNode(const QString& APath)
{
    if (TQelNode* node = FindNode(APath, false))
        node->Delete();
}

TQelNode* TQelTree::GetChild(int I) const
{
    if (I < 0 || I >= FNodes.size())
        throw EListError(QStringLiteral("Argument out of range"));
    return FNodes.at(I);
}

void TQelTree::Sort(const TCompareFunc& ACompareFunc)
{
    const TComparer comparer(ACompareFunc);
    // A merge sort stays within the list also when the comparison is not
    // consistent (values that do not compare, such as NaN).
    std::stable_sort(FNodes.begin(), FNodes.end(),
              [&comparer](TQelNode* a, TQelNode* b) { return comparer.Compare(a, b) < 0; });
}

void TQelTree::EnumChildren(const TPredicate& APredicate, const TNodeProc& AProc)
{
    Assert(static_cast<bool>(APredicate), QStringLiteral("TQelTree.EnumChildren: Assigned(APredicate)"));
    // Runs over a copy of the list, so AProc may add children or delete the one it is given. It
    // must not delete a child that is still to come, because the copy would keep a dangling
    // pointer.
    for (TQelNode* child : QList<TQelNode*>(FNodes))
        if (APredicate(child) && AProc)
            AProc(child);
}

TQelNode* TQelTree::FindChildByPredicate(const TPredicate& APredicate, bool ARecursively)
{
    Assert(static_cast<bool>(APredicate), QStringLiteral("TQelTree.FindChildByPredicate: Assigned(APredicate)"));
    for (TQelNode* child : FNodes) {
        // Depth first: a child is tested before its descendants, and those before its next
        // sibling. With C below A and B next to A, the order is A, C, B, and the first match wins.
        if (APredicate(child))
            return child;
        if (ARecursively && !child->FNodes.isEmpty())
            if (TQelNode* found = child->FindChildByPredicate(APredicate, true))
                return found;
    }
    return nullptr;
}

TQelNode* TQelTree::FindChild(const QString& AName, bool ACreateMissingNode, bool ARecursively)
{
    TQelNode* found = nullptr;
    if (!ARecursively) {
        for (TQelNode* child : FNodes)
            if (SameText(child->FName, AName)) {
                found = child;
                break;
            }
    } else {
        found = FindChildByPredicate([&AName](TQelNode* n) { return SameText(n->FName, AName); }, true);
    }
    // A missing node is added directly to this tree, also when the search went through all levels.
    if (!found && ACreateMissingNode)
        found = AddChild(AName);
    return found;
}

TQelNode* TQelTree::FindChildByNameAndValue(const QString& AName, const Variant& AValue, bool ARecursively)
{
    // Values are compared as text without regard to case, so the integer 1 and the string "1"
    // match, and a null matches an empty string.
    const QString text = VarToStr(AValue);
    return FindChildByPredicate(
        [&](TQelNode* n) { return SameText(n->FName, AName) && SameText(VarToStr(n->FValue), text); },
        ARecursively);
}

TQelNode* TQelTree::FindChildByValue(const Variant& AValue, bool ARecursively)
{
    const QString text = VarToStr(AValue);
    return FindChildByPredicate([&](TQelNode* n) { return SameText(VarToStr(n->FValue), text); },
                                ARecursively);
}

bool TQelTree::HasChild(const QString& AName, bool ARecursive)
{
    return FindChild(AName, false, ARecursive) != nullptr;
}

bool TQelTree::HasChild(TQelNode* AChild, bool ARecursively)
{
    // Compares addresses only and does not follow AChild, so a null or a pointer to a node
    // elsewhere simply gives false.
    return FindChildByPredicate([AChild](TQelNode* n) { return n == AChild; }, ARecursively) != nullptr;
}

TQelNode* TQelTree::ChildByName(const QString& AName)
{
    TQelNode* node = FindChild(AName, false, false);
    if (!node)
        throw EQelError(nodeNotFound(AName));
    return node;
}

TQelNode* TQelTree::FindNode(const QStringList& APaths)
{
    // The paths are tried in the order given, so the first one in the list that exists is
    // preferred.
    for (const QString& path : APaths)
        if (TQelNode* node = FindNode(path, false))
            return node;
    return nullptr;
}

TQelNode* TQelTree::GetNode(const QString& APath, bool ACreateMissingNodes)
{
    TQelNode* node = FindNode(APath, ACreateMissingNodes);
    if (!node)
        throw EQelError(nodeNotFound(APath));
    return node;
}

int TQelTree::AddAnnotation(const QString& AAnnotation)
{
    // The list is created with the first annotation, so a tree without any carries only an empty
    // pointer.
    if (!FAnnotations)
        FAnnotations = std::make_unique<QStringList>();
    FAnnotations->append(AAnnotation);
    return int(FAnnotations->size() - 1);
}

QString TQelTree::GetAnnotation(int AIndex) const
{
    if (AIndex < 0 || AIndex >= AnnotationCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return FAnnotations->at(AIndex);
}

void TQelTree::SetAnnotation(int AIndex, const QString& AValue)
{
    if (AIndex < 0 || AIndex >= AnnotationCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    (*FAnnotations)[AIndex] = AValue;
}

void TQelTree::AssignAnnotations(const TStrings* AStrings)
{
    Assert(AStrings != nullptr, QStringLiteral("TQelTree.AssignAnnotations: Assigned(AStrings)"));
    AssignAnnotations(AStrings->ToStringList());
}

void TQelTree::SetTrailingAnnotations(const QStringList& AStrings)
{
    if (AStrings.isEmpty())
        FTrailingAnnotations.reset();
    else
        FTrailingAnnotations = std::make_unique<QStringList>(AStrings);
}

void TQelTree::AssignAnnotations(const QStringList& AStrings)
{
    // Assigning nothing to a tree without annotations allocates nothing. A list that already
    // exists is kept and emptied, whereas the trailing annotations drop theirs.
    if (AStrings.isEmpty() && !FAnnotations)
        return;
    if (!FAnnotations)
        FAnnotations = std::make_unique<QStringList>();
    *FAnnotations = AStrings;
}

// Values by path --------------------------------------------------------------

Variant TQelTree::GetValue(const QString& APath)
{
    return GetValue(APath, Variant::Null());
}

Variant TQelTree::GetValue(const QString& APath, const Variant& ADefaultValue)
{
    // The default stands in only for a missing node. A node that exists and holds null gives that
    // null, and the typed getters that follow convert it by the node's data type.
    TQelNode* node = FindNode(APath, false);
    return node ? node->Value() : ADefaultValue;
}

QString TQelTree::GetString(const QString& APath, const QString& ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    // Only a text found in the tree is translated. The default is returned untouched, so a caller
    // who wants it translated has to do that first.
    return node ? QelTranslatedString(node->AsString()) : ADefaultValue;
}

QString TQelTree::GetExpandedString(const QString& APath, const QString& ADefaultValue)
{
    // Translation comes before expansion, so macros in a translated text are expanded too. The
    // default value also passes through the expansion.
    QString text = GetString(APath, ADefaultValue);
    DefaultMacroExpansionEngine()->Expand(text);
    return text;
}

bool TQelTree::GetBoolean(const QString& APath, bool ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->AsBoolean() : ADefaultValue;
}

int TQelTree::GetInteger(const QString& APath, int ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->AsInteger() : ADefaultValue;
}

double TQelTree::GetFloat(const QString& APath, double ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->AsFloat() : ADefaultValue;
}

QChar TQelTree::GetChar(const QString& APath, QChar ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->AsChar() : ADefaultValue;
}

TDateTime TQelTree::GetDate(const QString& APath, TDateTime ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->AsDate() : ADefaultValue;
}

TObject* TQelTree::GetObject(const QString& APath, TObject* ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->AsObject() : ADefaultValue;
}

QStringList TQelTree::GetStringArray(const QString& APath, const QStringList& ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->AsStringArray() : ADefaultValue;
}

TQelPairs TQelTree::GetPairs(const QString& APath, const TQelPairs& ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->AsPairs() : ADefaultValue;
}

QString TQelTree::GetChildrenAsStrings(const QString& APath, const QString& ASeparator,
                                       const QString& AConnector, const QString& ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->GetChildStrings(ASeparator, AConnector, ADefaultValue) : ADefaultValue;
}

QString TQelTree::GetChildrenAsExpandedStrings(const QString& APath, const QString& ASeparator,
                                               const QString& AConnector, const QString& ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->GetExpandedChildStrings(ASeparator, AConnector, ADefaultValue) : ADefaultValue;
}

TQelPairs TQelTree::GetChildrenAsPairs(const QString& APath, bool AExpandMacrosInValues,
                                       const TQelPairs& ADefaultValue)
{
    TQelNode* node = FindNode(APath, false);
    return node ? node->GetChildPairs(AExpandMacrosInValues) : ADefaultValue;
}

int TQelTree::GetChildrenAsStrings(const QString& APath, TStrings* AStrings)
{
    Assert(AStrings != nullptr, QStringLiteral("TQelTree.GetChildrenAsStrings: Assigned(AStrings)"));
    TQelNode* node = FindNode(APath, false);
    if (!node) {
        // A missing node leaves the list empty, so the caller does not find entries from an
        // earlier use in it.
        AStrings->Clear();
        return 0;
    }
    return node->GetChildStrings(AStrings);
}

TQelNode* TQelTree::SetValue(const QString& APath, const Variant& AValue)
{
    // Writing by path creates the missing nodes along it. On a plain tree an empty path names no
    // node, so GetNode raises an error there.
    TQelNode* node = GetNode(APath, true);
    node->SetValue(AValue);
    return node;
}

TQelNode* TQelTree::SetString(const QString& APath, const QString& AValue)
{
    TQelNode* node = GetNode(APath, true);
    node->SetAsString(AValue);
    return node;
}

TQelNode* TQelTree::SetFloat(const QString& APath, double AValue)
{
    TQelNode* node = GetNode(APath, true);
    node->SetAsFloat(AValue);
    return node;
}

void TQelTree::SetInteger(const QString& APath, int AValue)
{
    GetNode(APath, true)->SetAsInteger(AValue);
}

void TQelTree::SetBoolean(const QString& APath, bool AValue)
{
    GetNode(APath, true)->SetAsBoolean(AValue);
}

void TQelTree::SetObject(const QString& APath, TObject* AValue)
{
    GetNode(APath, true)->SetAsObject(AValue);
}

void TQelTree::SetChildrenAsStrings(const QString& APath, const TStrings* AStrings)
{
    GetNode(APath, true)->SetChildStrings(AStrings);
}

void TQelTree::AddFieldsAsChildren(TFields* AFields)
{
    Assert(AFields != nullptr, QStringLiteral("TQelTree.AddFieldsAsChildren: Assigned(AFields)"));
    // The field name is used as a path, so a name with "/" makes nested nodes. A name that occurs
    // twice leads to the same node, and the later field writes over the earlier one.
    for (TField* field : *AFields)
        GetNode(field->FieldName(), true)->AssignFieldValue(field);
}

// ---------------------------------------------------------------------------
// TQelNode
// ---------------------------------------------------------------------------

const TClassInfo& TQelNode::ClassInfo()
{
    // Asking for the parent's class info here makes sure that it is built before this one,
    // whichever class is used first.
    static const TClassInfo info(QStringLiteral("TQelNode"), &TQelTree::ClassInfo(),
                                 [] { return new TQelNode; });
    return info;
}

// Sets neither value nor type; GetDataType infers the type when it is first needed.
TQelNode::TQelNode() = default;

TQelNode::TQelNode(const QString& AName) : FName(AName)
{
    // During construction the hooks called by SetValue are those of TQelNode, not the overrides of
    // a descendant.
    SetValue(Variant::Null());
}

TQelNode::TQelNode(const QString& AName, const Variant& AValue) : FName(AName)
{
    SetValue(AValue);
}

TQelNode* TQelNode::Clone(const TClassInfo& AClass, TQelTree* ASource, const TAssignNodeProc& AProc)
{
    // A null source is accepted and gives an empty node of the class; a plain tree is refused, as
    // it has no name or value to copy.
    Assert(!ASource || dynamic_cast<TQelNode*>(ASource),
           QStringLiteral("TQelNode.Clone: ASource is a TQelNode"));
    std::unique_ptr<TQelNode> node(NewNode(AClass));
    node->Assign(ASource, AProc);
    return node.release();
}

TQelTree* TQelNode::GetRoot()
{
    // Climbs from parent to parent; a node without one is its own root.
    return FParent ? FParent->GetRoot() : this;
}

void TQelNode::Clear()
{
    TQelTree::Clear();
    FName.clear();
    const Variant old = FValue;
    FValue = Variant();
    // The hook runs after the children, the name and the value are gone, and only when the value
    // differs. ValueChanging is not asked, so clearing cannot be refused.
    if (!QelSameValue(old, FValue))
        ValueChanged(old, FValue);
}

void TQelNode::Assign(TQelTree* ASource, const TAssignNodeProc& AProc)
{
    TQelTree::Assign(ASource, AProc);
    // From a source that is a plain tree only the children and annotations are taken over.
    auto* source = dynamic_cast<TQelNode*>(ASource);
    if (!source)
        return;
    FName = source->FName;
    // The type is copied first and then locked, because SetValue would otherwise replace it by one
    // inferred from the value. A Decimal source, for example, would lose its type, since no value
    // is ever inferred as Decimal.
    SetDataType(source->DataType());
    LockDataType();
    try {
        AssignValue(source);
    } catch (...) {
        // The lock is a count, so a missed release would leave the type of this node fixed for
        // good.
        UnlockDataType();
        throw;
    }
    UnlockDataType();
    FValueAttributes = source->FValueAttributes;
    // Called last, when children, name, type, value and attributes are all in place. As children
    // are copied first, it runs for them before it runs for their parent.
    if (AProc)
        AProc(source, this);
}

TQelNode* TQelNode::FindNode(const QString& APath, bool ACreateMissingNodes)
{
    // An empty path means the node itself, while for a plain tree it means nothing is found.
    if (APath.isEmpty())
        return this;
    return TQelTree::FindNode(APath, ACreateMissingNodes);
}

QString TQelNode::GetPath()
{
    // The tree at the top has an empty path and adds no segment, so B below A in a tree gives
    // "A/B". If the top is itself a node, its name comes first.
    const QString parentPath = FParent ? FParent->GetPath() : QString();
    return parentPath.isEmpty() ? FName : parentPath + u'/' + FName;
}

int TQelNode::Index() const
{
    return FParent ? int(FParent->FNodes.indexOf(const_cast<TQelNode*>(this))) : -1;
}

void TQelNode::Delete()
{
    // The parent deletes this object, so nothing may touch it after the call. A node without a
    // parent is left alive for whoever owns it.
    if (FParent)
        FParent->RemoveChild(this);
}

namespace {

const QString& inferredTypeName(const Variant& v)
{
    // The cases below pick names by position, so the order of this array must not change.
    static const QString names[] = {QStringLiteral("String"),  QStringLiteral("Integer"),
                                    QStringLiteral("Date"),    QStringLiteral("Time"),
                                    QStringLiteral("DateTime"), QStringLiteral("Boolean"),
                                    QStringLiteral("Currency"), QStringLiteral("Float"),
                                    QStringLiteral("Object"),  QStringLiteral("Blob")};
    switch (QelValueKind(v)) {
    case TQelValueKind::Integer: return names[1];
    case TQelValueKind::DateTime: {
        // The whole part counts days and the fraction the time of day: 45000.0 is a Date, 0.5 a
        // Time and 45000.5 a DateTime. The fraction is tested first, so 0.0 is a Date.
        const double d = v.ToDouble();
        double whole = 0;
        const double fraction = std::modf(d, &whole);
        if (fraction == 0)
            return names[2];
        if (whole == 0)
            return names[3];
        return names[4];
    }
    case TQelValueKind::Boolean: return names[5];
    case TQelValueKind::Currency: return names[6];
    case TQelValueKind::Float: return names[7];
    case TQelValueKind::Bytes: return names[9];
    // A kind without a case of its own counts as String.
    default: return names[0];
    }
}

} // namespace

void TQelNode::SetValue(const Variant& AValue)
{
    // The hook works on a copy, so it can change the value to be stored without touching the
    // caller's. When it refuses, value and type stay as they were.
    Variant newValue = AValue;
    bool accept = true;
    ValueChanging(FValue, newValue, accept);
    if (!accept)
        return;
    const Variant oldValue = FValue;
    FValue = newValue;
    // Inferred from the old value, not read from FDataType. A node locked to Decimal that is given
    // the same float again therefore still reports a change, as Float and Decimal differ.
    TQelDataType* oldInferred = DataTypeFactory()->GetDataType(inferredTypeName(oldValue));
    if (!IsDataTypeLocked())
        FDataType = DataTypeFactory()->GetDataType(inferredTypeName(FValue));
    // Arrays are not compared: writing an array, or writing over one, always counts as a change.
    const bool same = !oldValue.IsArray() && !FValue.IsArray() && QelSameValue(oldValue, FValue);
    if (oldInferred != FDataType || !same)
        ValueChanged(oldValue, FValue);
}

TQelDataType* TQelNode::GetDataType()
{
    if (!FDataType)
        FDataType = DataTypeFactory()->GetDataType(inferredTypeName(FValue));
    return FDataType;
}

void TQelNode::SetDataType(TQelDataType* ADataType)
{
    // The old value is not converted but set to null, so a type has to be set before the value.
    // This works on a locked node too, since the lock only stops types chosen during writes.
    FDataType = ADataType;
    SetToNull(false);
}

bool TQelNode::GetEmptyAsNull()
{
    return DataType()->GetDefaultEmptyAsNull();
}

void TQelNode::SetToNull(bool AForceChangeNotification)
{
    // Leaves the type alone and does not ask ValueChanging. A node that is null already reports a
    // change only when the caller forces it.
    if (AForceChangeNotification || !FValue.IsNull()) {
        const Variant old = FValue;
        FValue = Variant::Null();
        ValueChanged(old, FValue);
    }
}

int TQelNode::LockDataType()
{
    // A count rather than a flag, so locks may be nested; each one needs its own UnlockDataType.
    return ++FDataTypeLockCount;
}

int TQelNode::UnlockDataType()
{
    return --FDataTypeLockCount;
}

bool TQelNode::IsMultiLineWithNLValue()
{
    // The "|" attribute is the YAML sign for block text that keeps its line breaks, and ">" the
    // one for folded text. A value with a CR LF pair counts as multi-line without either sign.
    return FValueAttributes.contains(u'|') || AsString().contains(QLatin1String("\r\n"));
}

bool TQelNode::IsMultiLineValue()
{
    return IsMultiLineWithNLValue() || FValueAttributes.contains(u'>');
}

void TQelNode::AssignValue(TQelNode* ASource)
{
    if (ASource)
        SetValue(ASource->FValue);
    else
        SetToNull(false);
}

bool TQelNode::EqualsNode(TQelNode* ANode) const
{
    // Names are compared with their case here, although searches ignore it. Children, data types
    // and attributes play no part in the result.
    if (!ANode || FName != ANode->FName)
        return false;
    // Two nulls are equal here, whatever QelEquals makes of them.
    if (FValue.IsNull() && ANode->FValue.IsNull())
        return true;
    return QelEquals(FValue, ANode->FValue);
}

bool TQelNode::EqualsValue(const Variant& AValue) const
{
    return (FValue.IsNull() && AValue.IsNull()) || QelEquals(FValue, AValue);
}

TQelDataType* TQelNode::TypedWriteType(const QString& ATypeName)
{
    // On an unlocked node the named type does the conversion, and SetValue then infers the type
    // afresh from the result. On a locked node the fixed type converts instead, so SetAsInteger on
    // a node locked to String stores what the String type makes of the number.
    if (!IsDataTypeLocked())
        FDataType = DataTypeFactory()->GetDataType(ATypeName);
    return DataType();
}

QString TQelNode::AsString() { return DataType()->ValueToString(FValue); }
void TQelNode::SetAsString(const QString& AValue)
{
    SetValue(TypedWriteType(QStringLiteral("String"))->StringToValue(AValue));
}
QChar TQelNode::AsChar() { return DataType()->ValueToChar(FValue); }
// Converts with the type the node has now, without choosing one by name as most of the other
// setters do.
void TQelNode::SetAsChar(QChar AValue) { SetValue(DataType()->CharToValue(AValue)); }
QStringList TQelNode::AsStringArray() { return DataType()->ValueToStringArray(FValue); }
void TQelNode::SetAsStringArray(const QStringList& AValue)
{
    SetValue(TypedWriteType(QStringLiteral("String"))->StringArrayToValue(AValue));
}
TQelPair TQelNode::AsPair() { return {FName, AsString()}; }
void TQelNode::SetAsPair(const TQelPair& AValue)
{
    // The name is set first, so the hooks run by the value already see the new one.
    FName = AValue.Key;
    SetAsString(AValue.Value);
}
TQelPair TQelNode::AsExpandedPair() { return {FName, AsExpandedString()}; }
TQelPairs TQelNode::AsPairs() { return DataType()->ValueToPairs(FValue); }
void TQelNode::SetAsPairs(const TQelPairs& AValue)
{
    SetValue(TypedWriteType(QStringLiteral("String"))->PairsToValue(AValue));
}
QString TQelNode::AsExpandedString()
{
    QString text = AsString();
    // Only the local copy is expanded; the stored value keeps its macros, and a later read expands
    // them anew.
    DefaultMacroExpansionEngine()->Expand(text);
    return text;
}
int TQelNode::AsInteger() { return DataType()->ValueToInteger(FValue); }
void TQelNode::SetAsInteger(int AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Integer"))->IntegerToValue(AValue));
}
TObject* TQelNode::AsObject() { return DataType()->ValueToObject(FValue); }
void TQelNode::SetAsObject(TObject* AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Object"))->ObjectToValue(AValue));
}
bool TQelNode::AsBoolean() { return DataType()->ValueToBoolean(FValue); }
void TQelNode::SetAsBoolean(bool AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Boolean"))->BooleanToValue(AValue));
}
TDateTime TQelNode::AsDate() { return DataType()->ValueToDate(FValue); }
void TQelNode::SetAsDate(TDateTime AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Date"))->DateToValue(AValue));
}
TDateTime TQelNode::AsTime() { return DataType()->ValueToTime(FValue); }
void TQelNode::SetAsTime(TDateTime AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Time"))->TimeToValue(AValue));
}
TDateTime TQelNode::AsDateTime() { return DataType()->ValueToDateTime(FValue); }
void TQelNode::SetAsDateTime(TDateTime AValue)
{
    SetValue(TypedWriteType(QStringLiteral("DateTime"))->DateTimeToValue(AValue));
}
Currency TQelNode::AsCurrency() { return DataType()->ValueToCurrency(FValue); }
void TQelNode::SetAsCurrency(Currency AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Currency"))->CurrencyToValue(AValue));
}
double TQelNode::AsFloat() { return DataType()->ValueToFloat(FValue); }
void TQelNode::SetAsFloat(double AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Float"))->FloatToValue(AValue));
}
double TQelNode::AsDecimal() { return DataType()->ValueToDecimal(FValue); }
void TQelNode::SetAsDecimal(double AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Decimal"))->DecimalToValue(AValue));
}
QByteArray TQelNode::AsBytes() { return DataType()->ValueToBytes(FValue); }
void TQelNode::SetAsBytes(const QByteArray& AValue)
{
    SetValue(TypedWriteType(QStringLiteral("Blob"))->BytesToValue(AValue));
}

TQelNode* TQelNode::SetAsYamlValue(const QString& AValue, const TFormatSettings& AFormatSettings)
{
    DataType()->YamlValueToNode(AValue, this, AFormatSettings);
    return this;
}

TQelNode* TQelNode::SetAsJSONValue(const QString& AValue, bool AUseJSDateFormat,
                                   const TFormatSettings& AFormatSettings)
{
    // The data type parses the text and writes into the node, so the same JSON text may end up as
    // different values in nodes of different types.
    DataType()->JSONValueToNode(this, AValue, AUseJSDateFormat, AFormatSettings);
    return this;
}

QString TQelNode::GetChildStrings(const QString& ASeparator, const QString& AConnector, const QString&)
{
    // Takes direct children only: a with 1 and b with 2, joined by ", " and "=", give "a=1, b=2".
    // The default is not used, so a node without children gives an empty text.
    QStringList items;
    for (TQelNode* child : NodeList())
        items.append(child->FName + AConnector + child->AsString());
    return items.join(ASeparator);
}

QString TQelNode::GetExpandedChildStrings(const QString& ASeparator, const QString& AConnector, const QString&)
{
    QStringList items;
    for (TQelNode* child : NodeList())
        items.append(child->FName + AConnector + child->AsExpandedString());
    return items.join(ASeparator);
}

int TQelNode::GetChildStrings(TStrings* AStrings)
{
    Assert(AStrings != nullptr, QStringLiteral("TQelNode.GetChildStrings: Assigned(AStrings)"));
    // The text is split into lines again by the list, so a child value with a line break fills
    // several entries and the count can exceed the number of children.
    AStrings->SetText(GetChildStrings(QStringLiteral("\r\n"), QStringLiteral("=")));
    return AStrings->Count();
}

int TQelNode::GetChildValues(TStrings* AStrings)
{
    Assert(AStrings != nullptr, QStringLiteral("TQelNode.GetChildValues: Assigned(AStrings)"));
    const int count = GetChildStrings(AStrings);
    for (int i = 0; i < AStrings->Count(); ++i) {
        const QString line = AStrings->Strings(i);
        // Cuts at the first "=", so "a=b=c" leaves "b=c". In a line without one indexOf gives -1
        // and the whole line stays, as for the later lines of a multi-line value.
        AStrings->SetStrings(i, line.mid(line.indexOf(u'=') + 1));
    }
    return count;
}

int TQelNode::GetChildNames(TStrings* AStrings)
{
    Assert(AStrings != nullptr, QStringLiteral("TQelNode.GetChildNames: Assigned(AStrings)"));
    AStrings->Clear();
    for (TQelNode* child : NodeList())
        AStrings->Add(child->FName);
    return AStrings->Count();
}

QStringList TQelNode::GetChildNames()
{
    QStringList names;
    for (TQelNode* child : NodeList())
        names.append(child->FName);
    return names;
}

void TQelNode::SetChildStrings(const TStrings* AStrings)
{
    Assert(AStrings != nullptr, QStringLiteral("TQelNode.SetChildStrings: Assigned(AStrings)"));
    // The old children go first, so the lines replace them and are not merged into them.
    ClearChildren();
    for (int i = 0; i < AStrings->Count(); ++i) {
        const QString line = AStrings->Strings(i);
        // The first "=" divides name and value: "a=b=c" makes a child "a" with the value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        AddChild(eq < 0 ? QString() : line.left(eq), Variant(eq < 0 ? QString() : line.mid(eq + 1)));
    }
}

TQelPairs TQelNode::GetChildPairs(bool AExpandMacrosInValues)
{
    TQelPairs pairs;
    for (TQelNode* child : NodeList())
        pairs.append({child->FName, AExpandMacrosInValues ? child->AsExpandedString() : child->AsString()});
    return pairs;
}

void TQelNode::AssignFieldValue(TField* AField)
{
    Assert(AField != nullptr, QStringLiteral("TQelNode.AssignFieldValue: Assigned(AField)"));
    DataType()->FieldValueToNode(AField, this);
}

void TQelNode::AssignValueToField(TField* AField)
{
    Assert(AField != nullptr, QStringLiteral("TQelNode.AssignValueToField: Assigned(AField)"));
    DataType()->NodeToField(this, AField);
}

void TQelNode::AssignValueToParam(TParam* AParam)
{
    Assert(AParam != nullptr, QStringLiteral("TQelNode.AssignValueToParam: Assigned(AParam)"));
    DataType()->NodeToParam(this, AParam);
}

void TQelNode::AssignToParam(TParam* AParam)
{
    // The value goes first, and this call also checks that AParam is assigned before the next line
    // uses it.
    AssignValueToParam(AParam);
    AParam->SetName(Name());
}

// ---------------------------------------------------------------------------
// TQelPersistentTree, TQelTreeFactory
// ---------------------------------------------------------------------------

const TClassInfo& TQelPersistentTree::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TQelPersistentTree"), &TQelTree::ClassInfo(),
                                 [] { return new TQelPersistentTree; });
    return info;
}

void TQelPersistentTree::Assign(TQelTree* ASource, const TAssignNodeProc& AProc)
{
    TQelTree::Assign(ASource, AProc);
    // Only another persistent tree has such a name to hand over; from other sources just the tree
    // contents are copied.
    if (auto* source = dynamic_cast<TQelPersistentTree*>(ASource))
        FPersistentName = source->FPersistentName;
}

void TQelTreeFactory::ReloadFromFile(TQelTree* ATree, const QString& AFileName)
{
    Assert(ATree != nullptr, QStringLiteral("TQelTreeFactory.ReloadFromFile: Assigned(ATree)"));
    TQelYAMLReader reader;
    // Loads into the existing object, so pointers to the tree itself stay valid, while pointers to
    // its nodes should be looked up again.
    reader.LoadTreeFromFile(ATree, AFileName);
}

// ---------------------------------------------------------------------------
// TQelTreeMacroExpander
// ---------------------------------------------------------------------------

const TClassInfo& TQelTreeMacroExpander::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TQelTreeMacroExpander"), &TQelMacroExpander::ClassInfo(),
                                 [] { return new TQelTreeMacroExpander; });
    return info;
}

TQelTreeMacroExpander::TQelTreeMacroExpander(TQelTree* ATree, const QString& ANameSpace) : FTree(ATree)
{
    // With the name space "cfg" macros read "%cfg:path%". A blank one leaves the prefix empty, and
    // any "%path%" is then tried on the tree.
    if (!Trim(ANameSpace).isEmpty())
        FPrefix = ANameSpace + u':';
}

void TQelTreeMacroExpander::InternalExpand(QString& AString)
{
    // The inherited expansion comes first, so the tree only sees macros that it left in the text.
    // It also runs when no tree is set.
    TQelMacroExpander::InternalExpand(AString);
    if (!FTree)
        return;
    const QString opening = u'%' + FPrefix;
    qsizetype from = 0;
    while (from < AString.size()) {
        const qsizetype open = AString.indexOf(opening, from);
        if (open < 0)
            return;
        const qsizetype close = AString.indexOf(u'%', open + 1);
        if (close < 0)
            return;
        // In "%cfg:Db/Name%" with the prefix "cfg:" the opening is 5 characters long and the
        // closing sign is at index 12, so the 7 characters from index 5 give the path "Db/Name".
        const qsizetype pathStart = open + opening.size();
        const QString path = close > pathStart
                                 ? StripPrefixAndSuffix(AString.mid(pathStart, close - pathStart),
                                                        QStringLiteral("%"), QStringLiteral("%"))
                                 : QString();
        // The node's text has its own macros expanded before it is inserted. A path that is not in
        // the tree leaves the macro as it stands.
        if (TQelNode* node = FTree->FindNode(path, false))
            AString.replace(open, close - open + 1, node->AsExpandedString());
        from = close + 1;
    }
}
