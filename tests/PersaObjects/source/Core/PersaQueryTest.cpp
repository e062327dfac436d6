/*
 * These tests drive TPersaQuery through a subclass that serves a fixed list and counts the calls
 * reaching its protected overrides, so what is checked is the base class's own work. That covers
 * capping the count, deciding when a command is translated and turning a missing object into an
 * error. The counters add up over the life of one query, so the order of the calls matters. The
 * plain base class serves for the empty case and for collecting parameters from the command text.
 */
#include "PersaQuery.h"

#include "PersaObject.h"
#include "Params.h"
#include "PersaStoreFakes.h"

#include <gtest/gtest.h>

namespace {

// A query over a fixed list, counting translations.
class TListQuery : public TPersaQuery
{
public:
    using TPersaQuery::TPersaQuery;

    QList<TObject*> Results;
    int Translations = 0;
    int Opens = 0;

protected:
    int InternalGetObjectCount() override { return Results.size(); }
    // QList::value gives nullptr for an index outside the list, so a bad index cannot crash the
    // fake.
    TObject* InternalGetObjects(int index) override { return Results.value(index); }
    void TranslateCommand() override { ++Translations; }
    void InternalOpen() override { ++Opens; }
};

} // namespace

TEST(PersaQuery, CountsCommandsAndResults)
{
    TListQuery query;
    for (int i = 0; i < 8; ++i)
        query.Results << nullptr;
    EXPECT_EQ(query.ObjectCount(), 8);
    // The maximum is a cap, not a target: of 8 results a cap of 5 leaves 5, a cap of 10 still 8.
    query.SetMaxCount(5);
    EXPECT_EQ(query.ObjectCount(), 5);
    query.SetMaxCount(10);
    EXPECT_EQ(query.ObjectCount(), 8);

    query.Open();
    // With no command set there is nothing to translate, yet InternalOpen runs.
    EXPECT_EQ(query.Translations, 0);
    EXPECT_EQ(query.Opens, 1);
    query.SetCommand(QStringLiteral("SELECT * FROM TFakeStoredObject"));
    // Repeating the same text adds no translation, so two calls leave the counter at 1; the next
    // Open brings it to 2.
    query.SetCommand(QStringLiteral("SELECT * FROM TFakeStoredObject"));
    EXPECT_EQ(query.Translations, 1);
    query.Open();
    EXPECT_EQ(query.Translations, 2);
    EXPECT_EQ(query.ObjectClassName(), QStringLiteral("TFakeStoredObject"));
    EXPECT_EQ(query.ObjectReferenceId(3), QStringLiteral("Query.Object[3]"));
    try {
        // Entry 3 lies inside the count but holds nullptr, which Objects reports as an error
        // carrying the class name and the reference id.
        query.Objects(3);
        FAIL() << "no exception";
    } catch (const EPersaAccessError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Errore nel recupero dell'oggetto TFakeStoredObject('Query.Object[3]'): "
                                              "\"Oggetto non disponibile!\""));
    }
    // The command is accepted as it is; the missing name after FROM shows only when the class name
    // is asked for.
    query.SetCommand(QStringLiteral("SELECT FROM"));
    EXPECT_THROW(query.ObjectClassName(), EPersaError);
}

TEST(PersaQuery, ChangedObjectsAndLists)
{
    TListQuery query;
    TFakeStoredObject a;
    TFakeStoredObject b;
    query.Results = {&a, &b};
    EXPECT_FALSE(query.HasChangedObject());
    EXPECT_TRUE(query.HasObject(&b));
    QList<TPersaObject*> list;
    query.GetObjectList(list);
    EXPECT_EQ(list, (QList<TPersaObject*>{&a, &b}));
    TPersaQuery plain;
    EXPECT_FALSE(plain.Active());
    EXPECT_EQ(plain.ObjectCount(), 0);
}

TEST(PersaQuery, FetchParamsAddsEachNewNameOnce)
{
    TPersaQuery query;
    // Names match without regard to case, so :P repeats :p. With r already in the list, the scan
    // appends p and then q, in order of first appearance.
    query.SetCommand(QStringLiteral("SELECT * FROM C WHERE a = :p AND f(:q, :P) = :r OR (b = :q)"));
    TParams params;
    params.CreateParam(TFieldType::ftString, QStringLiteral("r"), TParamType::ptOutput);
    query.FetchParams(QStringLiteral("ignored"), &params);
    QStringList names;
    for (int i = 0; i < params.Count(); ++i)
        names << params.Params(i)->Name();
    EXPECT_EQ(names, (QStringList{"r", "p", "q"}));
    EXPECT_EQ(params.Params(1)->DataType(), TFieldType::ftUnknown);
    EXPECT_EQ(params.Params(1)->ParamType(), TParamType::ptInput);
    // A null target list is accepted and leaves the query's own Params unset.
    query.FetchParams(QString(), nullptr);
    EXPECT_EQ(query.Params(), nullptr);
}
