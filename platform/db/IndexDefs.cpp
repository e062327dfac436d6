#include "IndexDefs.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Strings.h"

TIndexDef::TIndexDef(TIndexDefs* owner, const QString& name, const QString& fields, TIndexOptions options)
    : FOwner(owner), FName(name), FFields(fields), FOptions(options)
{
}

TIndexDefs::~TIndexDefs()
{
    Clear();
}

TIndexDef* TIndexDefs::Items(int index) const
{
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[index];
}

TIndexDef* TIndexDefs::AddIndexDef()
{
    auto* def = new TIndexDef(this, QString(), QString(), {});
    FItems.append(def);
    FUpdated = false;
    return def;
}

void TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate name '%1' in TIndexDefs").arg(name));
    FItems.append(new TIndexDef(this, name, fields, options));
    FUpdated = false;
}

void TIndexDefs::Clear()
{
    qDeleteAll(FItems);
    FItems.clear();
    FUpdated = false;
}

void TIndexDefs::Delete(int index)
{
    delete Items(index);
    FItems.removeAt(index);
    FUpdated = false;
}

int TIndexDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i]->Name(), name))
            return i;
    return -1;
}

TIndexDef* TIndexDefs::FindIndex(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : FItems[i];
}

TIndexDef* TIndexDefs::Find(const QString& name) const
{
    TIndexDef* def = FindIndex(name);
    if (!def)
        DatabaseError(QStringLiteral("Index '%1' not found").arg(name), FDataSet);
    return def;
}

void TIndexDefs::Assign(const TIndexDefs& source)
{
    if (&source == this)
        return;
    Clear();
    for (const TIndexDef* s : source.FItems) {
        auto* def = new TIndexDef(this, s->Name(), s->Fields(), s->Options());
        def->SetDescFields(s->DescFields());
        def->SetCaseInsFields(s->CaseInsFields());
        def->SetExpression(s->Expression());
        def->SetGroupingLevel(s->GroupingLevel());
        FItems.append(def);
    }
}
