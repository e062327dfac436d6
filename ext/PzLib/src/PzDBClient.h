#pragma once

#include "ClientDataSet.h"
#include "StringList.h"

#include <memory>

// Which value of a field GetIndexFieldValues gives.
enum class TFieldValueType { fvCurrent, fvOld, fvNew };
TAVORIN_ENUM_NAMES(TFieldValueType, "fvCurrent", "fvOld", "fvNew");

// The library's client data set: default records for an in-memory table,
// the library's field classes, a field-change event, and saved XML packets
// sorted by the current index and indented.
class TPzClientDataSet : public TClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzClientDataSet(TComponent* owner = nullptr);
    ~TPzClientDataSet() override;

    TStringList* DefaultRecords() const { return FDefaultRecords.get(); }
    // Memory-table mode follows: on when `value` holds a line, off otherwise.
    void SetDefaultRecords(const TStrings* value);
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& value) { FTableName = value; }
    bool AsMemTable() const { return FAsMemTable; }
    void SetAsMemTable(bool value) { FAsMemTable = value; }
    TDataPacketFormat DataPacketFormat() const { return FDataPacketFormat; }
    void SetDataPacketFormat(TDataPacketFormat value) { FDataPacketFormat = value; }
    // ObjectClassName (of a derived class), else TableName, else Name.
    QString PzClassName() const;

    void SetActive(bool value) override;
    int ApplyUpdates(int maxErrors) override;
    void DataEvent(TDataEvent event, intptr_t info) override;
    TFieldClass GetFieldClass(TFieldType type) const override;

    void ResetFieldsAndIndexes();
    bool IndexExists(const QString& indexName) const;
    Variant GetIndexFieldValues(TFieldValueType valueType) const;

    TDataSetNotifyEvent AfterCreateFields;
    TDataSetNotifyEvent BeforeDefaultsRecords;
    TFieldNotifyEvent OnFieldChange;
    TDataSetNotifyEvent BeforeSaveReformatXML;

protected:
    virtual void LoadDefaultRecords();
    virtual void DoFieldChange(TField* field);
    void CloseCursor() override;
    void CreateFields() override;

private:
    void FillDefaultRecords();

    bool FOpening = false;
    QString FTableName;
    std::unique_ptr<TStringList> FDefaultRecords;
    bool FAsMemTable = false;
    TDataPacketFormat FDataPacketFormat = TDataPacketFormat::dfXMLUTF8;
};

// Saves to the data set's FileName in `format`, then rewrites the file.
void SaveToFileReformatted(TClientDataSet* clientDataSet, TDataPacketFormat format);
// Copies every record of `source` into `clientDataSet` through a provider.
void LoadFromDataSet(TClientDataSet* clientDataSet, TDataSet* source);
// Rewrites a saved XML packet: rows sorted by IndexFieldNames (UTF-8 packets
// without a change log), indented. The file keeps its encoding; an error
// raises before the file is touched.
void ReformatDataPacketFile(TClientDataSet* clientDataSet, const QString& fileName, TDataPacketFormat format);
