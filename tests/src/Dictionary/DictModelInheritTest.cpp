// Inheritance of fields and layouts from the parent's table on every store,
// and the help numbers of a table's parts.

#include "DictModelTestSupport.h"

#include "Exceptions.h"
#include "Format.h"

#include <limits>

using namespace GryGlobal;

namespace {

// A field reduced to the values inheritance decides. The expected rows are written as plain lists,
// so the member order is part of their meaning: {"Code", "CODE", 10, false, true} is a Code of
// length 10, optional and inherited.
struct FieldRow
{
    QString lgName;
    QString phName;
    int len;
    bool required;
    bool inherited;
};

// Runs with framework support on and a root table in the store. Inheritance happens inside Store,
// so the tests build a parent, store a child and compare the child's rows. Parents are stored
// first, because a child takes what its parent holds at that moment.
class DictInherit : public DictStoreTest
{
protected:
    void SetUp() override
    {
        DictStoreTest::SetUp();
        // Support must be on before the root table is made, since that table receives its Id and
        // Description while being stored.
        PersaObjectSupport = true;
        root_ = makeTable(QStringLiteral("TPzPersaObject"));
    }
    void TearDown() override
    {
        root_.reset();
        // The switch is a global, so it is turned off again to keep it from reaching tests of
        // other fixtures.
        PersaObjectSupport = false;
        DictStoreTest::TearDown();
    }
    TPersaObjectPtr<TDictTable> retrieve(const QString& id)
    {
        return TPersaObjectPtr<TDictTable>(TDictTable::Retrieve(id, false, false, connector.get()));
    }
    // Rows are read by index, so comparing them checks the order of the fields as well as their
    // values.
    static std::vector<FieldRow> rowsOf(const TDictTable* table)
    {
        std::vector<FieldRow> rows;
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            const TDictField* f = table->GetDictFields(i);
            rows.push_back({f->FldLgName(), f->FldPhName(), f->FldLen(), f->FldRqd(), f->FldInherited()});
        }
        return rows;
    }
    static void expectRows(const TDictTable* table, const std::vector<FieldRow>& expected)
    {
        const std::vector<FieldRow> rows = rowsOf(table);
        // Stops the helper before the loop could read past the shorter list. An ASSERT in a helper
        // leaves only the helper, so the calling test still goes on.
        ASSERT_EQ(rows.size(), expected.size()) << table->TabLgName().toStdString();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(expected[i].lgName.toStdString());
            EXPECT_EQ(rows[i].lgName, expected[i].lgName);
            EXPECT_EQ(rows[i].phName, expected[i].phName);
            EXPECT_EQ(rows[i].len, expected[i].len);
            EXPECT_EQ(rows[i].required, expected[i].required);
            EXPECT_EQ(rows[i].inherited, expected[i].inherited);
        }
    }
    // TParty: Id, Description and Code (string 10), stored.
    TPersaObjectPtr<TDictTable> makeParty()
    {
        TPersaObjectPtr<TDictTable> party = makeTable(QStringLiteral("TParty"), QString(), false);
        // This first store brings in Id and Description, although no parent class is named. Code
        // is added afterwards and so takes index 2, which other tests rely on.
        party->Store();
        TDictField* code = addField(party.get(), QStringLiteral("Code"));
        code->SetFldLen(10);
        code->SetDescription(QStringLiteral("Party code"));
        party->Store();
        return party;
    }
    TPersaObjectPtr<TDictTable> root_;
};

TEST_F(DictInherit, TheRootTableGetsIdAndDescriptionOnce)
{
    // Id is marked as inherited even in the root table, while Description counts as the root's own
    // field. In the tables below the root both are inherited.
    const std::vector<FieldRow> expected = {{"Id", "ID", 32, true, true}, {"Description", "DX", 200, true, false}};
    expectRows(root_.get(), expected);
    EXPECT_EQ(root_->GetDictFields(0)->Description(), STR_CODICE());
    EXPECT_EQ(root_->GetDictFields(1)->Description(), QStringLiteral("Description"));
    EXPECT_EQ(root_->GetDictFields(0)->FieldType(), DictFieldTypes::String);

    // Stored and read back, and stored again: still the two fields.
    root_.reset();
    // The table was released first, so what is retrieved next comes from the stored data and not
    // from the object built in SetUp.
    reopenStore();
    TPersaObjectPtr<TDictTable> again = retrieve(QStringLiteral("TPzPersaObject"));
    ASSERT_TRUE(again);
    expectRows(again.get(), expected);
    again->SetNote(QStringLiteral("changed"));
    // Inheritance runs again on this store and has to recognise the two fields already there
    // instead of adding them a second time.
    again->Store();
    expectRows(again.get(), expected);
}

TEST_F(DictInherit, AChildTakesThePartsOfEveryAncestorInTheirOrder)
{
    TPersaObjectPtr<TDictTable> party = makeParty();
    expectRows(party.get(),
               {{"Id", "ID", 32, true, true}, {"Description", "DX", 200, true, true}, {"Code", "CODE", 10, false, false}});

    TPersaObjectPtr<TDictTable> customer = makeTable(QStringLiteral("TCustomer"), QString(), false);
    customer->SetParentClassName(QStringLiteral("TParty"));
    customer->Store();
    TPersaObjectPtr<TDictTable> vip = makeTable(QStringLiteral("TVip"), QString(), false);
    // TVip names TCustomer, which has no fields of its own. Code therefore has to travel two
    // steps, from TParty through TCustomer.
    vip->SetParentClassName(QStringLiteral("TCustomer"));
    vip->Store();
    party.reset();
    customer.reset();
    vip.reset();
    root_.reset();

    reopenStore();
    // The same three rows as in TParty, except that Code is now marked as inherited.
    const std::vector<FieldRow> inherited = {
        {"Id", "ID", 32, true, true}, {"Description", "DX", 200, true, true}, {"Code", "CODE", 10, false, true}};
    for (const char* id : {"TCUSTOMER", "TVIP"}) {
        TPersaObjectPtr<TDictTable> table = retrieve(QString::fromLatin1(id));
        ASSERT_TRUE(table) << id;
        expectRows(table.get(), inherited);
        EXPECT_EQ(table->GetDictFields(2)->Description(), QStringLiteral("Party code"));
    }
}

TEST_F(DictInherit, AnExistingFieldIsMergedKeepingItsOwnTextsAndFlags)
{
    TPersaObjectPtr<TDictTable> party = makeParty();
    TPersaObjectPtr<TDictTable> child = makeTable(QStringLiteral("TChild"), QString(), false);
    child->SetParentClassName(QStringLiteral("TParty"));
    // The name differs from the parent's Code only in case, and the type is deliberately another
    // one. Both are replaced on store: the field ends up as Code, a string of length 10.
    TDictField* code = addField(child.get(), QStringLiteral("code"), DictFieldTypes::Memo);
    code->SetDescription(QStringLiteral("Own text"));
    code->SetFldHidden(true);
    TDictField* extra = addField(child.get(), QStringLiteral("Extra"));
    extra->SetFldLen(7);
    // No ancestor has a field Extra, so the store must clear this flag again while keeping the
    // field and its length 7.
    extra->SetFldInherited(true);
    child->Store();

    // The child's fields were added before Id and Description existed in it, yet they come after
    // them: the parent's fields lead in the parent's order, and the child's own follow.
    expectRows(child.get(), {{"Id", "ID", 32, true, true},
                             {"Description", "DX", 200, true, true},
                             {"Code", "CODE", 10, false, true},
                             {"Extra", "EXTRA", 7, false, false}});
    const TDictField* merged = child->GetDictFields(2);
    // Description and hidden flag belong to the child and survive the merge, while the type Memo
    // gives way to the parent's String.
    EXPECT_EQ(merged->Description(), QStringLiteral("Own text"));
    EXPECT_TRUE(merged->FldHidden());
    EXPECT_EQ(merged->FieldType(), DictFieldTypes::String);

    // A parent change reaches the child at its next store.
    party->GetFieldByLgName(QStringLiteral("Code"))->SetFldLen(12);
    party->Store();
    // Storing the parent does not touch its children, so the length is still 10 here and becomes
    // 12 only when the child itself is stored.
    EXPECT_EQ(child->GetDictFields(2)->FldLen(), 10);
    child->SetNote(QStringLiteral("again"));
    child->Store();
    EXPECT_EQ(child->GetDictFields(2)->FldLen(), 12);
}

TEST_F(DictInherit, WithoutFrameworkSupportNothingIsInherited)
{
    TPersaObjectPtr<TDictTable> party = makeParty();
    // Switched off only after TParty has been made, so the parent does have fields to pass on and
    // an empty child proves that the switch stopped the copy.
    PersaObjectSupport = false;
    TPersaObjectPtr<TDictTable> child = makeTable(QStringLiteral("TChild"), QString(), false);
    child->SetParentClassName(QStringLiteral("TParty"));
    child->Store();
    EXPECT_EQ(child->DictFieldCount(), 0);
}

TEST_F(DictInherit, AParentFieldWithoutTypeOrKindIsCopiedWithoutThem)
{
    TPersaObjectPtr<TDictTable> party = makeParty();
    TDictField* code = party->GetFieldByLgName(QStringLiteral("Code"));
    // The parent is stored with neither type nor kind. The copy to the child has to cope with the
    // null values instead of failing on them or passing them on.
    code->SetFldType(nullptr);
    code->SetFldKind(nullptr);
    party->Store();

    TPersaObjectPtr<TDictTable> child = makeTable(QStringLiteral("TChild"), QString(), false);
    child->SetParentClassName(QStringLiteral("TParty"));
    ASSERT_NO_THROW(child->Store());
    const TDictField* copied = child->GetFieldByLgName(QStringLiteral("Code"));
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->FldInherited());
    // The new field keeps the type and kind it was made with.
    EXPECT_EQ(copied->FieldType(), DictFieldTypes::String);
    EXPECT_EQ(copied->FieldKind(), 0);
}

// A writer's refusal met while copying abandons the store: the message names
// the field and the class, and the file stays as it was.
TEST_F(DictInherit, AWritersErrorAbandonsTheStoreNamingFieldAndClass)
{
    TPersaObjectPtr<TDictTable> party = makeParty();
    TPersaObjectPtr<TDictTable> gone = makeTable(QStringLiteral("TGone"));
    TDictField* ref = addField(party.get(), QStringLiteral("Partner"), DictFieldTypes::Reference);
    ref->SetFldLkClass(QStringLiteral("TGone"));
    party->Store();
    // TGone has to exist while the reference to it is set and TParty is stored. Removing it
    // afterwards leaves a stored reference to a missing class, which is met only when a child
    // copies Partner.
    gone->Dispose();
    gone.reset();

    {
        SCOPED_TRACE("two fields differing in case");
        TPersaObjectPtr<TDictTable> child = makeTable(QStringLiteral("TChild"), QString(), false);
        child->SetParentClassName(QStringLiteral("TParty"));
        // The parent's Code matches CODE without regard to case, but giving that field the
        // parent's spelling clashes with the second field, already called Code. The copy fails
        // there, before it gets to Partner.
        addField(child.get(), QStringLiteral("CODE"));
        addField(child.get(), QStringLiteral("Code"));
        const QString file = fileOf(QStringLiteral("XMLClasses"), QStringLiteral("TDictTable"), QStringLiteral("TCHILD"));
        ExpectRaises<EPersaError>([&] { child->Store(); },
                                  Format(ERR_NOME_CAMPO_RIUTILIZZATO(), {QStringLiteral("Code")}) +
                                      QStringLiteral(" [TChild.Code]"));
        // This child was never stored before, so a refused store must leave no file at all.
        EXPECT_FALSE(QFile::exists(file));
    }
    {
        SCOPED_TRACE("a referenced class no longer there");
        TPersaObjectPtr<TDictTable> other = makeTable(QStringLiteral("TOther"), QString(), false);
        other->SetParentClassName(QStringLiteral("TParty"));
        // Without a Code of its own this table gets past that field and fails at Partner. The
        // error keeps the class and text it was raised with, and only the place in brackets is
        // added.
        ExpectRaises<EDictionaryError>([&] { other->Store(); },
                                       Format(ERR_CLASSE_NON_TROVATA(), {QStringLiteral("TGone")}) +
                                           QStringLiteral(" [TOther.Partner]"));
        EXPECT_FALSE(
            QFile::exists(fileOf(QStringLiteral("XMLClasses"), QStringLiteral("TDictTable"), QStringLiteral("TOTHER"))));
    }
}

TEST_F(DictInherit, AStoredChildIsNotRewrittenWhenInheritanceFails)
{
    TPersaObjectPtr<TDictTable> party = makeParty();
    TPersaObjectPtr<TDictTable> child = makeTable(QStringLiteral("TChild"), QString(), false);
    child->SetParentClassName(QStringLiteral("TParty"));
    child->Store();
    const QString file = fileOf(QStringLiteral("XMLClasses"), QStringLiteral("TDictTable"), QStringLiteral("TCHILD"));
    const QByteArray before = bytesOf(file);
    // Makes sure there was something to read, since two empty results would compare equal at the
    // end of the test.
    ASSERT_FALSE(before.isEmpty());

    // The child's Code is renamed CODE and a new field takes "Code".
    child->GetFieldByLgName(QStringLiteral("Code"))->SetFldLgName(QStringLiteral("CODE"));
    addField(child.get(), QStringLiteral("Code"));
    // The child's file already exists in this case, so the failing store has to leave its bytes
    // exactly as they were. This holds only if inheritance is finished before anything is written.
    EXPECT_THROW(child->Store(), EPersaError);
    EXPECT_EQ(bytesOf(file), before);
}

TEST_F(DictInherit, LayoutsAreCopiedWithTheStandardNameOfTheChild)
{
    TPersaObjectPtr<TDictTable> party = makeParty();
    for (const char* object : {"M", "E"}) {
        TPersaObjectPtr<TDictLayout> layout(TPersaObject::Create<TDictLayout>(connector.get()));
        party->_DictLayouts->Add(layout.get());
        // The object is set once the layout belongs to the table. The standard name is made of
        // class name and object, so M in TParty becomes TParty_M.
        layout.release()->SetLayObject(QString::fromLatin1(object));
    }
    // Gives the second layout a name that does not follow the pattern, to tell a rebuilt name from
    // a copied one.
    party->GetDictLayouts(1)->SetLayLgName(QStringLiteral("Special"));
    party->Store();
    ASSERT_EQ(party->GetDictLayouts(0)->LayLgName(), QStringLiteral("TParty_M"));

    TPersaObjectPtr<TDictTable> child = makeTable(QStringLiteral("TChild"), QString(), false);
    child->SetParentClassName(QStringLiteral("TParty"));
    child->Store();
    ASSERT_EQ(child->DictLayoutCount(), 2);
    // A standard name is rebuilt for the child, TParty_M becoming TChild_M, while Special is taken
    // over unchanged. The parent's layouts keep their names, so the child works on copies.
    EXPECT_EQ(child->GetDictLayouts(0)->LayLgName(), QStringLiteral("TChild_M"));
    EXPECT_EQ(child->GetDictLayouts(1)->LayLgName(), QStringLiteral("Special"));
    EXPECT_EQ(party->GetDictLayouts(0)->LayLgName(), QStringLiteral("TParty_M"));

    // A child with layouts of its own keeps them.
    child->GetDictLayouts(1)->SetLayLgName(QStringLiteral("Mine"));
    child->Store();
    EXPECT_EQ(child->GetDictLayouts(1)->LayLgName(), QStringLiteral("Mine"));
}

// Framework support is not switched on here and the tables are not stored, so they hold just the
// parts a test adds, and positions can be counted from the first one.
class DictHelpNumbers : public DictStoreTest
{
protected:
    template <class T>
    T* addPart(TPersaParts* container)
    {
        TPersaObjectPtr<T> part(TPersaObject::Create<T>(connector.get()));
        container->Add(part.get());
        return part.release();
    }
};

TEST_F(DictHelpNumbers, PartsAreNumberedFromTheTablesHelpNumber)
{
    // A value none of the expected numbers takes, so a part that CalcIdHelp leaves alone can be
    // told from one it has numbered.
    constexpr int unset = -1;
    struct Case
    {
        int tableHelp;
        std::vector<int> fields, indexes, relations, triggers;
    };
    // The base is the table's number times 10000. Fields add 1, 2, 3, indexes 900 and 901, the
    // relation 950 and the trigger 9900, so 12 gives 120001 and 129900. Zero numbers nothing. For
    // 214748 the base is 2147480000: adding 950 stays below the limit of 2147483647, adding 9900
    // does not. Negative numbers follow the same sum, -2147480000 + 1 being -2147479999.
    const Case cases[] = {
        {12, {120001, 120002, 120003}, {120900, 120901}, {120950}, {129900}},
        {0, {unset, unset, unset}, {unset, unset}, {unset}, {unset}},
        // The largest number whose field numbers fit: the trigger's does not.
        {214748, {2147480001, 2147480002, 2147480003}, {2147480900, 2147480901}, {2147480950}, {unset}},
        // Nothing fits in 32 bits: every number is left as it was.
        {300000, {unset, unset, unset}, {unset, unset}, {unset}, {unset}},
        {-214748, {-2147479999, -2147479998, -2147479997}, {-2147479100, -2147479099}, {-2147479050}, {-2147470100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tableHelp);
        TPersaObjectPtr<TDictTable> table = makeTable(QStringLiteral("TOrder"), QString(), false);
        table->SetId_help(c.tableHelp);
        for (const char* name : {"Id", "Code", "Total"})
            addField(table.get(), QString::fromLatin1(name))->SetId_help(unset);
        for (int i = 0; i < 2; ++i)
            addPart<TDictIndex>(table->_DictIndexes)->SetId_Help(unset);
        addPart<TDictRelation>(table->_DictRelations)->SetId_Help(unset);
        addPart<TDictTrigger>(table->_DictTriggers)->SetId_Help(unset);
        // Plants a description that does not fit the type, so that any refresh of it would show.
        table->GetDictFields(0)->SetDesType(QStringLiteral("stale"));

        table->CalcIdHelp();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(table->GetDictFields(i)->Id_help(), c.fields[i]) << "field " << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(table->GetDictIndexes(i)->Id_Help(), c.indexes[i]) << "index " << i;
        EXPECT_EQ(table->GetDictRelations(0)->Id_Help(), c.relations[0]);
        EXPECT_EQ(table->GetDictTriggers(0)->Id_Help(), c.triggers[0]);
        // Numbering must not add or drop fields.
        EXPECT_EQ(table->_DictFields->Count(), 3);
        // The stored type description follows the type, not every reading:
        // it stays while the type does, and names a new type once read.
        EXPECT_EQ(table->GetDictFields(0)->_DesType->GetValue(), QStringLiteral("stale"));
        TPersaObjectPtr<TDictFieldType> integer(
            TDictFieldType::Retrieve(QStringLiteral("3"), false, false, table->Connector()));
        ASSERT_TRUE(integer);
        table->GetDictFields(0)->SetFldType(integer.get());
        table->CalcIdHelp();
        EXPECT_EQ(table->GetDictFields(0)->_DesType->GetValue(), integer->Description());
    }
}

TEST_F(DictHelpNumbers, AFieldWithoutTableKeepsItsNumber)
{
    TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(connector.get()));
    field->SetId_help(7);
    // There is no table to take a number from, so the call has to get by without one and leave the
    // 7 in place.
    field->RefreshHelpAndDescriptions();
    EXPECT_EQ(field->Id_help(), 7);
}

} // namespace
