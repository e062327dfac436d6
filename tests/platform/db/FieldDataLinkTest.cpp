/*
 * Checks what a field data link tells its owner while the data set behind it moves, is edited,
 * posted and closed. The fixture builds an open table of two records and a link whose handlers
 * write each call into Events. A test attaches the source, acts on the data set or the link and
 * compares the recorded calls, so their order counts as well as their number. Further tests cover
 * read-only links and fields, replaced handlers and an unknown field name.
 */
#include "ClientDataSet.h"
#include "DataSource.h"
#include "FieldDataLink.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// A data set of two text fields, a source and a link on NAME that writes
// down every handler it runs.
class FieldDataLinkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Owner = std::make_unique<TComponent>(nullptr);
        Data = new TClientDataSet(Owner.get());
        Data->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Data->FieldDefs().Add(QStringLiteral("CITY"), TFieldType::ftString, 20);
        Data->CreateDataSet();
        Data->AppendRecord({Variant(QStringLiteral("Anna")), Variant(QStringLiteral("Roma"))});
        Data->AppendRecord({Variant(QStringLiteral("Bruno")), Variant(QStringLiteral("Pisa"))});
        Data->First();
        Source = new TDataSource(Owner.get());
        Source->SetDataSet(Data);
        Link = std::make_unique<TFieldDataLink>();
        Link->OnDataChange = [this](TObject*) {
            // Closing the data set also runs this handler, at a time when the link has no field,
            // hence the null test and the "-".
            Events << QStringLiteral("data ") + (Link->Field() ? Link->Field()->AsString() : QStringLiteral("-"));
        };
        Link->OnEditingChange = [this](TObject*) {
            Events << (Link->Editing() ? QStringLiteral("editing") : QStringLiteral("browsing"));
        };
        Link->OnUpdateData = [this](TObject*) {
            Events << QStringLiteral("update");
            // Plays the part of a control that hands over its edited text. The field changes here,
            // yet the steps below expect no data event between "update" and "browsing": the new
            // value is reported once, after the post.
            Link->Field()->SetAsString(QStringLiteral("Carla"));
        };
        Link->OnActiveChange = [this](TObject*) {
            Events << (Link->Active() ? QStringLiteral("active") : QStringLiteral("inactive"));
        };
        // The name is set while no source is attached, so nothing is recorded yet. The first step
        // then sees both the data and the active event.
        Link->SetFieldName(QStringLiteral("NAME"));
    }
    QStringList Take()
    {
        // Reading also empties the list, so each step is compared with its own events only.
        QStringList e = Events;
        Events.clear();
        return e;
    }
    std::unique_ptr<TComponent> Owner;
    // The data set and the source belong to Owner, which frees them; tests do not delete them.
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    std::unique_ptr<TFieldDataLink> Link;
    QStringList Events;
};

TEST_F(FieldDataLinkFixture, SeesItsOwnFieldWholeRecordsAndScrollsOnly)
{
    struct TStep
    {
        const char* Name;
        std::function<void()> Do;
        QStringList Expected;
    };
    // The steps run in order on the same data set, and each starts from the state the one before
    // it left behind. Moving or removing one changes what the later ones should expect.
    const TStep steps[] = {
        {"attached", [&] { Link->SetDataSource(Source); }, {"data Anna", "active"}},
        {"scrolled", [&] { Data->Next(); }, {"data Bruno"}},
        {"edit through the link", [&] { EXPECT_TRUE(Link->Edit()); }, {"editing", "data Bruno"}},
        {"another field changes", [&] { Data->FieldByName(QStringLiteral("CITY"))->SetAsString(QStringLiteral("Lucca")); },
         {}},
        {"its own field changes", [&] { Data->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bea")); },
         {"data Bea"}},
        {"the control's change is written on post",
         [&] {
             // Modified marks the link as holding a change, and this is what makes the post ask
             // for it through OnUpdateData. The next step posts without the mark and gets no
             // "update".
             Link->Modified();
             Data->Post();
         },
         {"update", "browsing", "data Carla"}},
        {"an unmodified post writes nothing",
         [&] {
             Data->Edit();
             Data->Post();
         },
         {"editing", "data Carla", "browsing", "data Carla"}},
        {"reset shows the value again", [&] { Link->Reset(); }, {"data Carla"}},
        {"closed", [&] { Data->Close(); }, {"data -", "inactive"}},
    };
    for (const TStep& s : steps) {
        s.Do();
        QStringList expected;
        for (const QString& e : s.Expected)
            expected << e;
        EXPECT_EQ(Take(), expected) << s.Name;
    }
    EXPECT_EQ(Link->Field(), nullptr);
    // Closing drops the fields but keeps both definitions.
    EXPECT_EQ(Data->FieldDefs().Count(), 2);
}

TEST_F(FieldDataLinkFixture, AReadOnlyLinkOrFieldCannotEdit)
{
    Link->SetDataSource(Source);
    Take();
    struct TCase
    {
        const char* Name;
        bool LinkReadOnly;
        bool FieldReadOnly;
        bool CanModify;
    };
    for (const TCase& c : {TCase{"writable", false, false, true}, TCase{"link read-only", true, false, false},
                           TCase{"field read-only", false, true, false}}) {
        // Both flags are set in each round, so a flag from the case before does not leak into this
        // one.
        Link->SetReadOnly(c.LinkReadOnly);
        Link->Field()->SetReadOnly(c.FieldReadOnly);
        EXPECT_EQ(Link->CanModify(), c.CanModify) << c.Name;
        EXPECT_EQ(Link->Edit(), c.CanModify) << c.Name;
        EXPECT_EQ(Data->State() == TDataSetState::dsEdit, c.CanModify) << c.Name;
        // Brings a writable case back to browsing; otherwise the next case would find the data set
        // still in dsEdit although its own Edit was refused.
        Data->Cancel();
    }
}

TEST_F(FieldDataLinkFixture, HandlersCanBeReplacedAndAnUnknownFieldFails)
{
    Link->SetDataSource(Source);
    QStringList other;
    Link->OnDataChange = [&](TObject* sender) {
        EXPECT_EQ(sender, Link.get());
        other << QStringLiteral("replaced");
    };
    Data->Next();
    // One scroll gives exactly one call, and the fixture's first handler no longer runs.
    EXPECT_EQ(other, QStringList{QStringLiteral("replaced")});
    // With an open data set attached the name is looked up at once, so the error comes from the
    // setter itself.
    EXPECT_THROW(Link->SetFieldName(QStringLiteral("MISSING")), EDatabaseError);
}

} // namespace
