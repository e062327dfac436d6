/*
 * Runs a provider between two client data sets, one acting as the source and the other as the
 * client that fetches from it and sends changes back. FillSource prepares three records with an
 * empty change log, Open copies them across, and ApplyUpdates replays the client's log on the
 * source. The client reaches its provider either by name, through a common owner, or by a direct
 * pointer.
 */
#include "Provider.h"

#include "DbTestSupport.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

void FillSource(TClientDataSet& source)
{
    source.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    source.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    source.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo);
    source.CreateDataSet();
    for (int id = 1; id <= 3; ++id) {
        source.Append();
        source.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        source.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("n%1").arg(id));
        source.FieldByName(QStringLiteral("NOTES"))->SetAsString(QStringLiteral("memo %1 ✓").arg(id));
        source.Post();
    }
    // Marks ID as the key, so a record can still be identified after its NAME has changed.
    source.FieldByName(QStringLiteral("ID"))->SetProviderFlags({TProviderFlag::pfInKey, TProviderFlag::pfInWhere});
    // Without this the three appended rows would count as pending changes of the source itself.
    source.MergeChangeLog();
}

// Leaves the data set at its end, so a caller has to move again before using the current record.
QString Names(TDataSet& ds)
{
    QStringList names;
    ds.First();
    while (!ds.Eof()) {
        names << ds.FieldByName(QStringLiteral("NAME"))->AsString();
        ds.Next();
    }
    return names.join(u',');
}

} // namespace

TEST(Provider, OpenFetchesEveryRecordAndKeepsTheSourcePosition)
{
    TClientDataSet source;
    FillSource(source);
    // Puts the source on record 3, so the check of its ID further down shows whether the fetch
    // moved it.
    source.Last();
    TComponent owner;
    auto* provider = new TDataSetProvider(&owner);
    provider->SetName(QStringLiteral("Prov"));
    provider->SetDataSet(&source);
    auto* client = new TClientDataSet(&owner);
    // The name is resolved among the components of the shared owner, so the provider needs both
    // that owner and its name.
    client->SetProviderName(QStringLiteral("Prov"));
    client->Open();
    EXPECT_EQ(client->RecordCount(), 3);
    EXPECT_EQ(client->FieldDefs().Count(), 3);
    EXPECT_TRUE(client->FieldByName(QStringLiteral("ID"))->Required());
    EXPECT_EQ(Names(*client), QStringLiteral("n1,n2,n3"));
    client->Last();
    EXPECT_EQ(client->FieldByName(QStringLiteral("NOTES"))->AsString(), QStringLiteral("memo 3 ✓"));
    EXPECT_EQ(client->ChangeCount(), 0);
    EXPECT_EQ(source.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);

    client->Close();
    // A packet size of zero makes Open bring the three fields but no records.
    client->SetPacketRecords(0);
    client->Open();
    EXPECT_EQ(client->RecordCount(), 0);
    EXPECT_EQ(client->FieldCount(), 3);

    TClientDataSet orphan;
    orphan.SetProviderName(QStringLiteral("Missing"));
    EXPECT_THROW(orphan.Open(), EDatabaseError);
}

TEST(Provider, ApplyUpdatesWritesThePendingChangesBack)
{
    TClientDataSet source;
    FillSource(source);
    TDataSetProvider provider;
    provider.SetDataSet(&source);
    TClientDataSet client;
    client.SetProvider(&provider);
    client.Open();
    // One change of each kind: record 1 is edited, record 2 deleted and record 4 added, which
    // makes the count of 3.
    client.First();
    client.Edit();
    client.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("first"));
    client.Post();
    client.Next();
    client.Delete();
    client.Append();
    client.FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    client.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("n4"));
    client.Post();
    EXPECT_EQ(client.ChangeCount(), 3);
    // With -1 there is no limit on errors; the result is the number of changes that failed.
    EXPECT_EQ(client.ApplyUpdates(-1), 0);
    EXPECT_EQ(client.ChangeCount(), 0);
    EXPECT_EQ(Names(source), QStringLiteral("first,n3,n4"));

    // A change whose record went away in the source fails and stays logged.
    client.First();
    client.Edit();
    client.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("again"));
    client.Post();
    source.First();
    source.Delete();
    EXPECT_EQ(client.ApplyUpdates(-1), 1);
    EXPECT_EQ(client.ChangeCount(), 1);
}
