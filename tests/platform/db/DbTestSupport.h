#pragma once

#include "ClientDataSet.h"
#include "DataSource.h"

#include <QStringList>
#include <memory>

// A client data set with one field of each common kind, and a recorder of
// its events in the order they fire.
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

inline void DefineTenFields(TClientDataSet& ds)
{
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("SMALL"), TFieldType::ftSmallint);
    ds.FieldDefs().Add(QStringLiteral("FLAG"), TFieldType::ftBoolean);
    ds.FieldDefs().Add(QStringLiteral("RATIO"), TFieldType::ftFloat);
    ds.FieldDefs().Add(QStringLiteral("PRICE"), TFieldType::ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftBCD, 4);
    ds.FieldDefs().Add(QStringLiteral("BORN"), TFieldType::ftDate);
    ds.FieldDefs().Add(QStringLiteral("STAMP"), TFieldType::ftDateTime);
    ds.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo);
    ds.FieldDefs().Add(QStringLiteral("BIG"), TFieldType::ftLargeint);
    ds.FieldDefs().Add(QStringLiteral("WIDE"), TFieldType::ftWideString, 10);
}

inline void AddRow(TClientDataSet& ds, int id, const QString& name)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    ds.Post();
}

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
