/*
 * Declares the two parts a table owns, each a set of attribute objects behind getters and setters.
 * Setters written inline store the value as given, while those defined in the source file check it
 * first and may change other attributes, indexes or tables. Both classes find their table through
 * the owner, and their field lists are single texts with ";" between the names. The name methods
 * and help number methods rely on that owner and leave things unchanged without it.
 */
#pragma once

// Indexes and relations of the external dictionary's tables: parts stored
// inside their table's file.

#include "BvPersaObject.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"

#include <QStringList>

// Pointers to the table are all this header needs; a unit that uses what OwnerTable() returns must
// include the table's own header.
class TBvDictTable;

// An index of a table. It keeps two rules: a primary index is also unique, and of the indexes in a
// table at most one becomes primary through SetKeyPrimary.
class TBvDictIndex : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictIndex(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictIndex* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                            TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);

    // The attributes start as null and the accessors use them without a test, so they must be in
    // place before the first get or set. A new attribute also needs its entry in ClassInfo() to be
    // known by name. This one is written by SetKeyLgTab but not read by KeyLgTab().
    TPersaString* _KeyLgTab = nullptr;
    // Upper case when set through SetKeyLgName. Writing the attribute directly skips the duplicate
    // check and the link to the primary flag.
    TPersaString* _KeyLgName = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaString* _KeyDesc = nullptr;
    // Upper-case field names with ";" between them; their order is the order of the fields in the
    // index.
    TPersaString* _KeyFlds = nullptr;
    // Change it through SetKeyPrimary, which also sets unique, marks the fields as required,
    // renames the index and clears the flag on the others.
    TPersaBoolean* _KeyPrimary = nullptr;
    TPersaBoolean* _KeyUnique = nullptr;
    TPersaBoolean* _KeyDscndg = nullptr;
    TPersaBoolean* _KeyCaseSen = nullptr;
    TPersaMemo* _Note = nullptr;
    TPersaBoolean* _isClustered = nullptr;
    TPersaInteger* _Compress = nullptr;

    // The owning table's name (empty without owner).
    QString KeyLgTab() const;
    // Stores the text in the attribute and does not move the index to another table; the getter
    // keeps answering with the owner's name.
    void SetKeyLgTab(const QString& value) { _KeyLgTab->SetValue(value); }
    QString KeyLgName() const { return _KeyLgName->GetValue(); }
    void SetKeyLgName(const QString& value);
    int Id_Help() const { return _Id_Help->GetValue(); }
    void SetId_Help(int value) { _Id_Help->SetValue(value); }
    QString KeyDesc() const { return _KeyDesc->GetValue(); }
    void SetKeyDesc(const QString& value) { _KeyDesc->SetValue(value); }
    QString KeyFlds() const { return _KeyFlds->GetValue(); }
    void SetKeyFlds(const QString& value);
    bool KeyPrimary() const { return _KeyPrimary->GetValue(); }
    // Does far more than set a flag: with an owner it can rename this index and others and alter
    // the table's fields.
    void SetKeyPrimary(bool value);
    bool KeyUnique() const { return _KeyUnique->GetValue(); }
    void SetKeyUnique(bool value);
    bool KeyDscndg() const { return _KeyDscndg->GetValue(); }
    void SetKeyDscndg(bool value) { _KeyDscndg->SetValue(value); }
    bool KeyCaseSen() const { return _KeyCaseSen->GetValue(); }
    void SetKeyCaseSen(bool value) { _KeyCaseSen->SetValue(value); }
    QString Note() const { return _Note->GetValue(); }
    void SetNote(const QString& value) { _Note->SetValue(value); }
    bool isClustered() const { return _isClustered->GetValue(); }
    void SetisClustered(bool value) { _isClustered->SetValue(value); }
    int Compress() const { return _Compress->GetValue(); }
    void SetCompress(int value) { _Compress->SetValue(value); }

    TBvDictTable* OwnerTable() const;
    // KeyFlds split at ";", each item trimmed.
    QStringList GetIndexFieldNames() const;
    // Writes the fields through formatMask, in index order, with separator between them. With
    // useNulls, NULL takes the place of the names, one for each field, so the result lines up with
    // a list built without it.
    QString BuildIndexFieldNames(const QString& formatMask, const QString& separator, bool useNulls,
                                 bool excludeCdCmpany) const;
    // May replace a name set by hand: if a lower numbered name is free, the index takes it.
    void CalcName();
    void CalcIdHelp(int indexNum);
    QString GetCaption() const override;
};

// A relation from the owning table's fields to those of a lookup table, which is known by name
// only and fetched when a check needs it.
class TBvDictRelation : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictRelation(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictRelation* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                            TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _RelLgTab = nullptr;
    TPersaString* _RelName = nullptr;
    // Name of the lookup table in upper case. Changing it does not check RelLkTFlds again;
    // VerificaRelazione does that for an active relation.
    TPersaString* _RelLookTab = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaString* _RelDesc = nullptr;
    // Fields on the owner's side, checked against the owning table; the list below holds those on
    // the lookup side.
    TPersaString* _RelLgTFlds = nullptr;
    TPersaString* _RelLkTFlds = nullptr;
    // Holds "C" or "B" when written through the setter, as does _RelDelMode.
    TPersaString* _RelUpdMode = nullptr;
    TPersaString* _RelDelMode = nullptr;
    TPersaBoolean* _RelActive = nullptr;
    TPersaMemo* _Note = nullptr;
    TPersaBoolean* _RelCheck = nullptr;
    TPersaBoolean* _RelDeferred = nullptr;
    TPersaBoolean* _RelDeferrable = nullptr;

    // The owning table's name (empty without owner).
    QString RelLgTab() const;
    void SetRelLgTab(const QString& value) { _RelLgTab->SetValue(value); }
    QString RelName() const { return _RelName->GetValue(); }
    void SetRelName(const QString& value);
    QString RelLookTab() const { return _RelLookTab->GetValue(); }
    void SetRelLookTab(const QString& value);
    int Id_Help() const { return _Id_Help->GetValue(); }
    void SetId_Help(int value) { _Id_Help->SetValue(value); }
    QString RelDesc() const { return _RelDesc->GetValue(); }
    void SetRelDesc(const QString& value) { _RelDesc->SetValue(value); }
    QString RelLgTFlds() const { return _RelLgTFlds->GetValue(); }
    void SetRelLgTFlds(const QString& value);
    QString RelLkTFlds() const { return _RelLkTFlds->GetValue(); }
    // Also marks the named fields of the lookup table as required, unless the checks are skipped
    // or no lookup table is set.
    void SetRelLkTFlds(const QString& value);
    QString RelUpdMode() const { return _RelUpdMode->GetValue(); }
    void SetRelUpdMode(const QString& value);
    QString RelDelMode() const { return _RelDelMode->GetValue(); }
    void SetRelDelMode(const QString& value);
    bool RelActive() const { return _RelActive->GetValue(); }
    void SetRelActive(bool value) { _RelActive->SetValue(value); }
    QString Note() const { return _Note->GetValue(); }
    void SetNote(const QString& value) { _Note->SetValue(value); }
    bool RelCheck() const { return _RelCheck->GetValue(); }
    void SetRelCheck(bool value) { _RelCheck->SetValue(value); }
    bool RelDeferred() const { return _RelDeferred->GetValue(); }
    void SetRelDeferred(bool value) { _RelDeferred->SetValue(value); }
    bool RelDeferrable() const { return _RelDeferrable->GetValue(); }
    void SetRelDeferrable(bool value) { _RelDeferrable->SetValue(value); }

    TBvDictTable* OwnerTable() const;
    QStringList GetRelationKeyFieldNames() const;
    QStringList GetRelationLookupFieldNames() const;
    bool isRelationActive() const { return RelActive(); }
    void CalcName();
    void CalcIdHelp(int relNum);
    // Raises at the first problem found and changes nothing, so it can be called again after a
    // correction.
    void VerificaRelazione();
    QString GetCaption() const override;
};
