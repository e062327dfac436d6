#include "ClientDataSet.h"
#include "Fields.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList Names(const TDataSet& data)
{
    QStringList names;
    data.Fields().GetFieldNames(names);
    return names;
}

std::unique_ptr<TClientDataSet> OpenTable()
{
    auto data = std::make_unique<TClientDataSet>();
    data->FieldDefs().Add(QStringLiteral("A"), TFieldType::ftString, 10);
    data->FieldDefs().Add(QStringLiteral("B"), TFieldType::ftInteger);
    data->FieldDefs().Add(QStringLiteral("C"), TFieldType::ftMemo);
    data->CreateDataSet();
    data->Append();
    data->FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("a1"));
    data->FieldByName(QStringLiteral("B"))->SetAsInteger(1);
    data->FieldByName(QStringLiteral("C"))->SetAsString(QStringLiteral("c1"));
    data->Post();
    return data;
}

// Taking a field out of an open data set's list: the others keep their
// values and the record still posts; the field is freed with the data set
// (or earlier by whoever frees it), never twice.
TEST(FieldsRemoveTest, ARemovedFieldStaysReadableAndIsFreedOnce)
{
    auto data = OpenTable();
    TField* b = data->FieldByName(QStringLiteral("B"));
    data->FieldByName(QStringLiteral("C"))->SetIndex(0);
    data->Fields().Remove(b);
    data->Fields().Remove(b); // a second time changes nothing
    EXPECT_EQ(Names(*data), QStringList({"C", "A"}));
    EXPECT_EQ(b->Index(), -1);
    EXPECT_EQ(b->AsInteger(), 1);

    data->Edit();
    data->FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("changed"));
    data->Post();
    EXPECT_EQ(data->FieldByName(QStringLiteral("A"))->AsString(), QStringLiteral("changed"));
    EXPECT_EQ(data->FieldByName(QStringLiteral("C"))->AsString(), QStringLiteral("c1"));
    EXPECT_EQ(b->AsInteger(), 1);

    // A field of another data set is left alone.
    auto other = OpenTable();
    data->Fields().Remove(other->FieldByName(QStringLiteral("A")));
    EXPECT_EQ(Names(*other), QStringList({"A", "B", "C"}));

    // Freed by its user: the data set forgets it.
    TField* a = data->FieldByName(QStringLiteral("A"));
    data->Fields().Remove(a);
    delete a;
    EXPECT_EQ(Names(*data), QStringList({"C"}));
    data.reset(); // frees B; the sanitizer build sees any double free or leak
}

} // namespace
