#pragma once

// The event-order and navigation tables that every data set of the system
// runs: the client data set and the object data sets. A data set that
// behaves otherwise in a row names the row, what it does there and why.

#include "DataSet.h"
#include "DataSource.h"
#include "Fields.h"
#include "Variant.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A recorder of a data set's events in the order they fire.
struct TEventLog
{
    QStringList events;
    void Attach(TDataSet& ds)
    {
        auto add = [this](const char* name) {
            return [this, name](TDataSet*) { events << QString::fromLatin1(name); };
        };
        ds.BeforeOpen = add("BeforeOpen");
        ds.AfterOpen = add("AfterOpen");
        ds.BeforeClose = add("BeforeClose");
        ds.AfterClose = add("AfterClose");
        ds.BeforeInsert = add("BeforeInsert");
        ds.AfterInsert = add("AfterInsert");
        ds.BeforeEdit = add("BeforeEdit");
        ds.AfterEdit = add("AfterEdit");
        ds.BeforePost = add("BeforePost");
        ds.AfterPost = add("AfterPost");
        ds.BeforeCancel = add("BeforeCancel");
        ds.AfterCancel = add("AfterCancel");
        ds.BeforeDelete = add("BeforeDelete");
        ds.AfterDelete = add("AfterDelete");
        ds.BeforeRefresh = add("BeforeRefresh");
        ds.AfterRefresh = add("AfterRefresh");
        ds.BeforeScroll = add("BeforeScroll");
        ds.AfterScroll = add("AfterScroll");
        ds.OnNewRecord = add("OnNewRecord");
    }
    QString Take()
    {
        const QString s = events.join(u' ');
        events.clear();
        return s;
    }
};

// A data link that shows `count` records, as a grid would.
class TGridLink : public TDataLink
{
public:
    explicit TGridLink(TDataSource* source, int count)
    {
        SetBufferCount(count);
        SetDataSource(source);
    }
    int changes = 0;
    int scrolls = 0;

protected:
    void DataSetChanged() override { ++changes; }
    void DataSetScrolled(int) override { ++scrolls; }
};

// Appends one record with the fields ID and NAME.
inline void AddRow(TDataSet& ds, int id, const QString& name)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    ds.Post();
}

// The NAME of every record, first to last; the cursor stays where it was.
inline QString RecordNames(TDataSet& ds)
{
    QStringList names;
    const TBookmark bm = ds.Bookmark();
    ds.DisableControls();
    ds.First();
    while (!ds.Eof()) {
        names << ds.FieldByName(QStringLiteral("NAME"))->AsString();
        ds.Next();
    }
    if (!bm.isEmpty())
        ds.GotoBookmark(bm);
    ds.EnableControls();
    return names.join(u',');
}

// A row where a data set behaves otherwise than the table: its events and
// the NAME of its current record there, and why.
struct TEventRowDifference
{
    const char* what;
    const char* events;
    const char* current;
    const char* why;
};

// Each operation fires its events in the original order and leaves the data
// set in its state and on its record. The data set holds Rossi (1), Bianchi
// (2) and Verdi (3) in this order, stands on the first record, and `log` is
// attached to it.
inline void RunEventOrderTable(TDataSet& ds, TEventLog& log, std::vector<TEventRowDifference> differences = {})
{
    struct Step {
        const char* what;
        std::function<void()> op;
        const char* events;
        const char* current;
        TDataSetState state = TDataSetState::dsBrowse;
    };
    TBookmark mark;
    auto field = [&ds](const char* name) { return ds.FieldByName(QString::fromLatin1(name)); };
    const Step steps[] = {
        {"append", [&] { ds.Append(); }, "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll", "", TDataSetState::dsInsert},
        {"post insert", [&] {
             field("ID")->SetAsInteger(4);
             field("NAME")->SetAsString(QStringLiteral("Neri"));
             ds.Post();
         }, "BeforePost AfterPost", "Neri"},
        {"edit", [&] { ds.Edit(); }, "BeforeEdit AfterEdit", "Neri", TDataSetState::dsEdit},
        {"post edit", [&] {
             field("NAME")->SetAsString(QStringLiteral("Neri2"));
             ds.Post();
         }, "BeforePost AfterPost", "Neri2"},
        {"edit and cancel", [&] {
             ds.Edit();
             field("NAME")->SetAsString(QStringLiteral("lost"));
             ds.Cancel();
         }, "BeforeEdit AfterEdit BeforeCancel AfterCancel", "Neri2"},
        {"insert and cancel", [&] { ds.Insert(); ds.Cancel(); },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforeCancel BeforeScroll AfterCancel AfterScroll",
         "Neri2"},
        {"first", [&] { ds.First(); }, "BeforeScroll AfterScroll", "Rossi"},
        {"next", [&] { ds.Next(); }, "BeforeScroll AfterScroll", "Bianchi"},
        {"bookmark", [&] { mark = ds.Bookmark(); ds.Last(); }, "BeforeScroll AfterScroll", "Neri2"},
        {"goto bookmark", [&] { ds.GotoBookmark(mark); }, "BeforeScroll AfterScroll", "Bianchi"},
        {"delete", [&] { ds.Delete(); }, "BeforeDelete BeforeScroll AfterDelete AfterScroll", "Verdi"},
        {"locate", [&] { EXPECT_TRUE(ds.Locate(QStringLiteral("NAME"), Variant("neri2"), {TLocateOption::loCaseInsensitive})); },
         "BeforeScroll AfterScroll", "Neri2"},
        {"locate missing", [&] { EXPECT_FALSE(ds.Locate(QStringLiteral("NAME"), Variant("Gialli"), {})); }, "", "Neri2"},
        {"lookup", [&] {
             EXPECT_EQ(VarToStr(ds.Lookup(QStringLiteral("NAME"), Variant("Rossi"), QStringLiteral("ID"))), QStringLiteral("1"));
         }, "", "Neri2"},
        {"filter", [&] {
             ds.SetFilterText(QStringLiteral("NAME = 'Rossi' or ID > 3"));
             ds.SetFiltered(true);
         }, "BeforeScroll AfterScroll", "Rossi"},
        {"unfilter", [&] { ds.SetFiltered(false); }, "BeforeScroll AfterScroll", "Rossi"},
        {"refresh", [&] { ds.Refresh(); }, "BeforeRefresh AfterRefresh", "Rossi"},
        {"edit then move posts", [&] {
             ds.Edit();
             field("NAME")->SetAsString(QStringLiteral("Rossa"));
             ds.Next();
         }, "BeforeEdit AfterEdit BeforePost AfterPost BeforeScroll AfterScroll", "Verdi"},
        {"close", [&] { ds.Close(); }, "BeforeClose AfterClose", nullptr},
    };
    for (const Step& step : steps) {
        const char* events = step.events;
        const char* current = step.current;
        for (const TEventRowDifference& d : differences)
            if (QString::fromLatin1(d.what) == QString::fromLatin1(step.what)) {
                events = d.events;
                current = d.current;
            }
        step.op();
        EXPECT_EQ(log.Take(), QString::fromLatin1(events)) << step.what;
        if (current) {
            ASSERT_TRUE(ds.Active()) << step.what;
            EXPECT_EQ(ds.State(), step.state) << step.what;
            EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QString::fromLatin1(current)) << step.what;
        }
    }
}

// Moves through five records with a ring of two buffers, as a grid of two
// rows shows them. The data set holds Rossi (1), Bianchi (2) and Verdi (3).
inline void RunNavigationTable(TDataSet& ds)
{
    TDataSource source;
    source.SetDataSet(&ds);
    TGridLink grid(&source, 2);
    AddRow(ds, 4, QStringLiteral("Neri"));
    AddRow(ds, 5, QStringLiteral("Gialli"));
    auto name = [&ds] { return ds.FieldByName(QStringLiteral("NAME"))->AsString(); };

    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.MoveBy(3), 3);
    EXPECT_EQ(name(), QStringLiteral("Neri"));
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_LE(grid.ActiveRecord(), 1);
    EXPECT_EQ(ds.MoveBy(10), 1);
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.MoveBy(-10), -4);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(name(), QStringLiteral("Rossi"));
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(name(), QStringLiteral("Gialli"));
    ds.Prior();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    ds.SetRecNo(2);
    EXPECT_EQ(name(), QStringLiteral("Bianchi"));
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(grid.RecordCount(), 2);
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Rossi,Bianchi,Verdi,Neri,Gialli"));
    source.SetDataSet(nullptr);
}
