// Fields, field types and field kinds.

#include "DictModelTestSupport.h"

#include "FileUtils.h"

#include <QMap>

#include "DateUtils.h"
#include "Format.h"
#include "PersaStreamable.h"
#include "Streams.h"
#include "PzDbLib.h"
#include "PzPersaMessages.h"
#include "StringList.h"

using namespace GryGlobal;

namespace {

// Each test starts with the module MSales and the table TOrder in it, and adds its own fields to
// that table.
class DictField : public DictStoreTest
{
protected:
    void SetUp() override
    {
        DictStoreTest::SetUp();
        makeModule(QStringLiteral("MSales"));
        table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"));
    }
    void TearDown() override
    {
        // The table was made on the connector of the base fixture, so it is let go before the base
        // tears down.
        table.reset();
        DictStoreTest::TearDown();
    }
    // A type object of any ordinal, seeded or not.
    TPersaObjectPtr<TDictFieldType> typeObject(int ordinal)
    {
        // The object is created in memory instead of being retrieved, so ordinals without a stored
        // type work too. A type's ordinal is its Id written as text, for example "28".
        TPersaObjectPtr<TDictFieldType> type(TPersaObject::Create<TDictFieldType>(connector.get()));
        type->SetId(QString::number(ordinal));
        type->SetDescription(QStringLiteral("x"));
        return type;
    }
    TPersaObjectPtr<TDictTable> table;
};

TEST_F(DictField, ANewFieldIsAStringOfTheReadWriteKind)
{
    TDictField* field = addField(table.get(), QStringLiteral("Code"));
    EXPECT_EQ(field->FieldType(), DictFieldTypes::String);
    EXPECT_EQ(field->FieldKind(), 0);
    EXPECT_EQ(field->DesType(), GetFieldTypeDescription(TFieldType::ftString));
    EXPECT_EQ(field->DesKind(), GetFieldAccessDescription(0));
    EXPECT_EQ(field->OwnerTable(), table.get());
    EXPECT_EQ(field->FldLgTab(), QStringLiteral("TOrder"));
    EXPECT_EQ(field->Caption(), QStringLiteral("Code|Code"));
}

// Turning the hook off leaves the store without field types and kinds, so a new field finds no
// defaults to start with.
class DictFieldUnseeded : public DictStoreTest
{
protected:
    bool SeedLookups() const override { return false; }
};

TEST_F(DictFieldUnseeded, BeforeTheLookupsAreSeededAFieldHasNoTypeAndKind)
{
    TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(connector.get()));
    // A missing type reads as 0, but a missing kind reads as 3. That keeps it apart from the
    // read-write kind, whose ordinal is 0.
    EXPECT_EQ(field->FieldType(), 0);
    EXPECT_EQ(field->FieldKind(), 3);
    EXPECT_EQ(field->FldType(), nullptr);
    EXPECT_EQ(field->FldNumFld(), 1);
    EXPECT_TRUE(field->FldLgTab().isEmpty());
    EXPECT_EQ(field->OwnerTable(), nullptr);
}

// Reading a table of many fields reads the default type and kind that each
// new field starts with once, not once per field; the fields read keep the
// types and kinds of their file.
TEST_F(DictField, ATableReadFetchesTheDefaultTypeAndKindOnce)
{
    // Odd columns get type 3 and even ones type 1, the default. A read that left the default on a
    // field would therefore show up at every odd column.
    for (int i = 0; i < 40; ++i) {
        TDictField* field = addField(table.get(), QStringLiteral("Column%1").arg(i), i % 2 ? 3 : 1);
        field->SetFldLen(10);
    }
    table->Store();
    // The table is released and the store reopened so that the reads counted below come from the
    // files and not from objects still in memory.
    table.reset();
    reopenStore();
    QMap<QString, int> reads;
    // The handler counts by bare file name and returns false, which lets the normal load go on.
    accessor->OnCustomLoadXMLFile = [&](TPersaObject*, const QString&, const QString& fileName) {
        ++reads[ExtractFileName(fileName)];
        return false;
    };
    TPersaObjectPtr<TDictTable> read(TDictTable::Retrieve(QStringLiteral("TOrder"), false, false, connector.get()));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->DictFieldCount(), 40);
    // At most one read is accepted, so taking the default from an object already in memory passes
    // too. Reading it once per field would give 40.
    EXPECT_LE(reads.value(QStringLiteral("TDictFieldType.1.1.xml")), 1) << reads.size();
    EXPECT_LE(reads.value(QStringLiteral("TDictFieldKind.0.1.xml")), 1);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(read->GetDictFields(i)->FieldType(), i % 2 ? 3 : DictFieldTypes::String) << i;
    // The handler refers to the local map, so it is removed before the map goes out of scope.
    accessor->OnCustomLoadXMLFile = nullptr;
    // A field made outside a read still starts as a string of the read-write kind.
    TDictField* made = addField(read.get(), QStringLiteral("Extra"));
    EXPECT_EQ(made->FieldType(), DictFieldTypes::String);
    EXPECT_EQ(made->FieldKind(), 0);
}

TEST_F(DictField, TheTypeWriterClearsWhatTheTypeDoesNotTakeAndSetsItsDefaults)
{
    // Holds what is left after the type change. PictureLink, for example, raises the length from
    // 50 to 100 and stays multi-language but loses the container name, while Memo drops the length
    // to 0 and keeps a display width of 50.
    struct Case {
        int Type;
        int Length;
        int DisplayWidth;
        int Decimals;
        bool Localized;
        const char* Container;
    };
    // From a String of length 50, multi-language, with a container name and
    // 3 decimals that a string does not keep.
    for (const Case& c : {Case{DictFieldTypes::SmallInt, 3, 4, 0, false, ""},
                          Case{DictFieldTypes::Integer, 10, 8, 0, false, ""},
                          Case{DictFieldTypes::Colour, 10, 8, 0, false, ""},
                          Case{DictFieldTypes::PictureLink, 100, 100, 0, true, ""},
                          Case{DictFieldTypes::Currency, 0, 0, 2, false, ""},
                          Case{DictFieldTypes::Float, 0, 50, 4, false, ""},
                          Case{DictFieldTypes::Date, 0, 0, 0, false, ""},
                          Case{DictFieldTypes::Memo, 0, 50, 0, true, ""},
                          Case{DictFieldTypes::Reference, 0, 0, 0, false, "Lines"}}) {
        SCOPED_TRACE(c.Type);
        TDictField* field = addField(table.get(), QStringLiteral("F%1").arg(c.Type));
        field->SetFldLen(50);
        field->SetFldLocalized(true);
        field->SetFldContainer(QStringLiteral("Lines"));
        field->SetFldMinVal(1);
        field->SetFldMaxVal(9);
        // Decimals stay only on a type that takes them, so the field is made Float before they are
        // set. The second setType then has to leave the 4 decimals and the width of 50 alone,
        // where Currency brings its own 2.
        if (c.Type == DictFieldTypes::Float) {
            setType(field, DictFieldTypes::Float);
            field->SetFldDec(4);
            field->SetFldLen(0);
            field->SetFldDispWidth(50);
            setType(field, DictFieldTypes::Float);
        } else
            setType(field, c.Type);
        EXPECT_EQ(field->FieldType(), c.Type);
        EXPECT_EQ(field->FldLen(), c.Length);
        EXPECT_EQ(field->FldDispWidth(), c.DisplayWidth);
        EXPECT_EQ(field->FldDec(), c.Decimals);
        // Precision ends at 0 in each row, because the one ordinal that takes it, 8, is not an
        // allowed type.
        EXPECT_EQ(field->FldPrcsn(), 0);
        EXPECT_EQ(field->FldLocalized(), c.Localized);
        EXPECT_EQ(field->FldContainer(), QString::fromUtf8(c.Container));
        // The limits 1 and 9 survive on the numeric types alone; Colour takes the same sizes as
        // Integer but loses them.
        const bool limits = c.Type == DictFieldTypes::SmallInt || c.Type == DictFieldTypes::Integer ||
                            c.Type == DictFieldTypes::Currency || c.Type == DictFieldTypes::Float;
        EXPECT_EQ(field->FldMinVal(), limits ? 1 : 0);
        EXPECT_EQ(field->FldMaxVal(), limits ? 9 : 0);
    }
}

TEST_F(DictField, AReferencedClassStaysOnlyWhereTheTypeOrTheModuleAllowsALookup)
{
    // The class has to be in the dictionary first, since the reference writer refuses a name it
    // cannot find. The table name is then taken from it: TCustomer gives CUSTOMER.
    auto customer = makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
    TDictField* field = addField(table.get(), QStringLiteral("Customer"), DictFieldTypes::Reference);
    field->SetFldLkClass(QStringLiteral("TCustomer"));
    EXPECT_EQ(field->FldLkTable(), QStringLiteral("CUSTOMER"));
    setType(field, DictFieldTypes::Date);
    EXPECT_TRUE(field->FldLkClass().isEmpty());
    EXPECT_TRUE(field->FldLkTable().isEmpty());

    // A module that keys by its own fields lets any other field refer too.
    TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(QStringLiteral("MSALES"), false, false, connector.get()));
    module->SetUsePrimaryKey(true);
    module->Store();
    // The change to Date above emptied the reference, so the field goes back to Reference and gets
    // its class again before the same change is repeated under the new module setting.
    setType(field, DictFieldTypes::Reference);
    field->SetFldLkClass(QStringLiteral("TCustomer"));
    setType(field, DictFieldTypes::Date);
    EXPECT_EQ(field->FldLkClass(), QStringLiteral("TCustomer"));
    // A field that is itself part of the primary key may not refer to another class, even in a
    // module that keys by its own fields.
    field->SetIsPrimaryKey(true);
    EXPECT_FALSE(field->AllowsLookup());
}

TEST_F(DictField, TypesAndKindsThatAreNotAllowedAreRefusedByName)
{
    TDictField* field = addField(table.get(), QStringLiteral("Code"));
    // None of these ordinals is in the fcAllowed set, though 4, 8 and 24 appear in other
    // capability sets. Having a capability does not make a type allowed.
    for (int ordinal : {19, 0, 4, 8, 24, 51}) {
        auto type = typeObject(ordinal);
        ExpectRaises<EPersaError>([&] { field->SetFldType(type.get()); },
                                  Format(ERR_TIPO_CAMPO_NON_AMMESSO(), {GetFieldTypeDescription(TFieldType(ordinal))}));
        EXPECT_EQ(field->FieldType(), DictFieldTypes::String) << ordinal;
    }
    // Kinds 0 and 1 are the allowed ones. A refused kind must leave the field on 0, and the
    // message names the kind and not its number.
    for (int ordinal : {2, 3, 4}) {
        TPersaObjectPtr<TDictFieldKind> kind(TPersaObject::Create<TDictFieldKind>(connector.get()));
        kind->SetId(QString::number(ordinal));
        ExpectRaises<EPersaError>([&] { field->SetFldKind(kind.get()); },
                                  Format(ERR_TIPOLOGIA_CAMPO_NON_AMMESSA(), {PzDbLib::FieldKindToStr(TFieldKind(ordinal))}));
        EXPECT_EQ(field->FieldKind(), 0);
    }
}

TEST_F(DictField, NegativeSizesAreRefusedAndLeaveTheField)
{
    TDictField* field = addField(table.get(), QStringLiteral("Amount"), DictFieldTypes::Float);
    // Nonzero values are set first, so a writer that changed the field before raising would be
    // noticed.
    field->SetFldLen(12);
    field->SetFldDec(3);
    ExpectRaises<EPersaError>([&] { field->SetFldLen(-1); }, ERR_LEN_CAMPO_MINORE_DI_ZERO());
    ExpectRaises<EPersaError>([&] { field->SetFldDec(-1); }, ERR_DEC_CAMPO_MINORE_DI_ZERO());
    ExpectRaises<EPersaError>([&] { field->SetFldPrcsn(-1); }, ERR_PREC_CAMPO_MINORE_DI_ZERO());
    EXPECT_EQ(field->FldLen(), 12);
    EXPECT_EQ(field->FldDec(), 3);
    // Precision is kept only by a type that takes it.
    field->SetFldPrcsn(5);
    // A valid precision on a type that does not take it is dropped without an exception, unlike
    // the negative one above.
    EXPECT_EQ(field->FldPrcsn(), 0);
}

TEST_F(DictField, TheLogicalNameGivesPhysicalNameDescriptionAndCaptions)
{
    struct Case {
        bool UpperCase;
        bool Underscores;
        bool Spaced;
        const char* Physical;
        const char* Description;
    };
    for (const Case& c : {Case{true, true, false, "CUSTOMER_CODE", "CustomerCode"},
                          Case{true, false, true, "CUSTOMERCODE", "Customer Code"},
                          Case{false, true, false, "CustomerCode", "CustomerCode"}}) {
        // The name writer reads these globals when a logical name is set, so they must be in place
        // before the field is made.
        StorageUpperCase = c.UpperCase;
        StorageWithUnderscores = c.Underscores;
        SpacedFieldDescription = c.Spaced;
        // The count makes the temporary name unique, since two fields of a table may not share a
        // logical name.
        TDictField* field = addField(table.get(), QStringLiteral("CustomerCode%1").arg(table->DictFieldCount()));
        // Adding the field has already filled these from the temporary name. They are emptied so
        // that the next name fills them afresh.
        field->SetFldPhName(QString());
        field->SetDescription(QString());
        field->SetFldColTit(QString());
        field->SetFldEditCap(QString());
        field->SetFldLgName(QStringLiteral("CustomerCode"));
        // With upper case and underscores, CustomerCode becomes CUSTOMER_CODE. With upper case off
        // the underscore setting has no effect, and the name stays CustomerCode.
        EXPECT_EQ(field->FldPhName(), QString::fromUtf8(c.Physical));
        EXPECT_EQ(field->Description(), QString::fromUtf8(c.Description));
        EXPECT_EQ(field->FldColTit(), QString::fromUtf8(c.Description));
        EXPECT_EQ(field->FldEditCap(), QString::fromUtf8(c.Description));
        // The field is removed because the next row uses the name CustomerCode again, which the
        // uniqueness check would refuse.
        table->_DictFields->Delete(table->DictFieldCount() - 1);
    }
    // Underscores become blanks in the description; a name that gives no
    // valid physical name leaves it for the user.
    TDictField* odd = addField(table.get(), QStringLiteral("Line_No"));
    EXPECT_EQ(odd->Description(), QStringLiteral("Line No"));
    TDictField* blank = addField(table.get(), QStringLiteral("Net Amount"));
    // The blank in "Net Amount" would make an invalid physical name. Deriving it leaves the name
    // empty, whereas writing such a name directly raises.
    EXPECT_TRUE(blank->FldPhName().isEmpty());
}

TEST_F(DictField, LogicalNamesAreUniqueInTheTableWithCase)
{
    TDictField* code = addField(table.get(), QStringLiteral("Code"));
    TDictField* other = addField(table.get(), QStringLiteral("Other"));
    ExpectRaises<EPersaError>([&] { other->SetFldLgName(QStringLiteral("Code")); },
                              Format(ERR_NOME_CAMPO_RIUTILIZZATO(), {QStringLiteral("Code")}));
    EXPECT_EQ(other->FldLgName(), QStringLiteral("Other"));
    // The comparison heeds case, so "code" may stand beside "Code". Below, a field given its own
    // name again does not clash with itself.
    EXPECT_NO_THROW(other->SetFldLgName(QStringLiteral("code")));
    EXPECT_NO_THROW(code->SetFldLgName(QStringLiteral("Code")));
}

TEST_F(DictField, CaptionsFollowTheDescriptionUntilEdited)
{
    TDictField* field = addField(table.get(), QStringLiteral("Name"));
    // Editing one caption detaches that caption alone; the column title goes on following the
    // description.
    field->SetFldEditCap(QStringLiteral("Edited"));
    // The leading blanks are trimmed before the title is filled.
    field->SetDescription(QStringLiteral("  Customer name"));
    EXPECT_EQ(field->Description(), QStringLiteral("Customer name"));
    EXPECT_EQ(field->FldColTit(), QStringLiteral("Customer name"));
    EXPECT_EQ(field->FldEditCap(), QStringLiteral("Edited"));
    field->SetDescription(QStringLiteral("A description longer than thirty characters"));
    // The title is cut at 30 characters, which here falls inside the word "thirty". The
    // description itself may be longer.
    EXPECT_EQ(field->FldColTit(), QStringLiteral("A description longer than thir"));

    // The second description keeps its trailing blank, and its title copies it as it is.
    field->SetDescription2(QStringLiteral("Name "));
    EXPECT_EQ(field->Description2(), QStringLiteral("Name "));
    EXPECT_EQ(field->FldColTit2(), QStringLiteral("Name "));
    field->SetFldColTit2(QStringLiteral("Own"));
    // The second pair obeys the same rule: the title was edited and stays "Own", while the
    // untouched edit caption takes the new text.
    field->SetDescription2(QStringLiteral("Customer"));
    EXPECT_EQ(field->FldColTit2(), QStringLiteral("Own"));
    EXPECT_EQ(field->FldEditCap2(), QStringLiteral("Customer"));
}

TEST_F(DictField, FlagsAndReferenceWriters)
{
    TDictField* field = addField(table.get(), QStringLiteral("Code"));
    // Making a field a primary key also makes it required. Taking the key away does not undo that,
    // so the flag has to be cleared separately if it is no longer wanted.
    field->SetIsPrimaryKey(true);
    EXPECT_TRUE(field->FldRqd());
    field->SetIsPrimaryKey(false);
    EXPECT_TRUE(field->FldRqd());

    ExpectRaises<EDictionaryError>([&] { field->SetFldLkClass(QStringLiteral("TMissing")); },
                                   Format(ERR_CLASSE_NON_TROVATA(), {QStringLiteral("TMissing")}));
    EXPECT_TRUE(field->FldLkClass().isEmpty());
    // The writer accepts a known class even on a String field. Changing the content type to 2 then
    // empties the class and its table together, so the two do not disagree.
    field->SetFldLkClass(QStringLiteral("TOrder"));
    EXPECT_EQ(field->FldLkTable(), QStringLiteral("ORDER"));
    field->SetFldContentType(2);
    EXPECT_TRUE(field->FldLkClass().isEmpty());
    EXPECT_TRUE(field->FldLkTable().isEmpty());

    ExpectRaises<EPersaError>([&] { field->SetFldPhName(QStringLiteral("CO DE")); },
                              Format(ERR_NOME_NON_VALIDO(), {QStringLiteral("CO DE")}));
    // The refused name leaves the earlier one, CODE, which was derived from the logical name.
    EXPECT_EQ(field->FldPhName(), QStringLiteral("CODE"));
}

TEST_F(DictField, AMultiValueFieldNeedsItsReferencedTableBeforeItIsStored)
{
    TDictField* field = addField(table.get(), QStringLiteral("Tags"), DictFieldTypes::MultiValue);
    // The missing class is accepted while the field is being built and refused when it is stored,
    // so the type can be chosen before the reference.
    ExpectRaises<EDictionaryError>([&] { field->Store(); }, ERR_REFERENCE_REQUIRED());
    field->SetFldLkClass(QStringLiteral("TOrder"));
    EXPECT_NO_THROW(field->Store());
    // Values of another kind need no table: the reference goes.
    field->SetFldContentType(0);
    field->SetFldLkClass(QStringLiteral("TOrder"));
    // The value goes straight into the property, past the writer that could empty the class
    // itself. The clearing seen below is therefore the work of Store.
    field->_FldContentType->SetValue(1);
    field->Store();
    EXPECT_TRUE(field->FldLkClass().isEmpty());
}

TEST_F(DictField, StoringFillsTheDisplayWidthFromTheLength)
{
    TDictField* code = addField(table.get(), QStringLiteral("Code"));
    TDictField* id = addField(table.get(), QStringLiteral("ID"));
    for (TDictField* field : {code, id}) {
        field->SetFldLen(12);
        field->SetFldDispWidth(0);
        field->Store();
    }
    // Store copies the length into a width of 0. The field named ID is the exception and keeps 0.
    EXPECT_EQ(code->FldDispWidth(), 12);
    EXPECT_EQ(id->FldDispWidth(), 0);
    // Storing a single field sets no time stamp on it.
    EXPECT_EQ(code->UpdateTimeStamp(), 0);
}

TEST_F(DictField, ReferencesToStoredAndEmbeddedClasses)
{
    // The last argument makes TAddress a class without stored objects of its own, so a reference
    // to it does not count as stored even with TabCache on.
    auto embedded = makeTable(QStringLiteral("TAddress"), QStringLiteral("MSales"), false);
    embedded->SetTabCache(true);
    embedded->Store();
    makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
    // An automatic container needs both a stored reference and a container name. The first two
    // rows differ only in the name "Orders" and answer false and true; TAddress has the name but
    // is not stored.
    struct Case {
        int Type;
        const char* LkClass;
        const char* Container;
        bool Stored;
        bool AutoContainer;
    };
    for (const Case& c : {Case{DictFieldTypes::Reference, "TCustomer", "", true, false},
                          Case{DictFieldTypes::Reference, "TCustomer", "Orders", true, true},
                          Case{DictFieldTypes::Reference, "TAddress", "Orders", false, false},
                          // No referenced class, or one the dictionary lacks: stored.
                          Case{DictFieldTypes::Reference, "", "Orders", true, true},
                          Case{DictFieldTypes::Container, "TCustomer", "Orders", false, false},
                          Case{DictFieldTypes::String, "", "", false, false}}) {
        SCOPED_TRACE(std::string(c.LkClass) + "/" + c.Container + "/" + std::to_string(c.Type));
        TDictField* field = addField(table.get(), QStringLiteral("F%1").arg(table->DictFieldCount()), c.Type);
        // The class is written when the row names one, which leaves the field of the fourth row
        // without a reference.
        if (*c.LkClass)
            field->SetFldLkClass(QString::fromUtf8(c.LkClass));
        field->SetFldContainer(QString::fromUtf8(c.Container));
        EXPECT_EQ(field->IsReferenceToStoredClass(), c.Stored);
        EXPECT_EQ(field->IsAutoContainerReference(), c.AutoContainer);
    }
    // A reference whose class left the dictionary still counts as stored.
    TDictField* gone = addField(table.get(), QStringLiteral("Gone"), DictFieldTypes::Reference);
    // The value is put into the property directly because SetFldLkClass raises for a class the
    // dictionary does not hold.
    gone->_FldLkClass->SetValue(QStringLiteral("TGone"));
    EXPECT_TRUE(gone->IsReferenceToStoredClass());

    TDictField* container = addField(table.get(), QStringLiteral("Lines"), DictFieldTypes::Container);
    EXPECT_TRUE(container->IsContainerField());
    EXPECT_FALSE(container->IsVirtualContainer());
    TPersaObjectPtr<TDictFieldKind> readOnly(TDictFieldKind::Retrieve(QStringLiteral("1"), false, false, connector.get()));
    // The kind with Id 1 is what turns a container into a virtual one; its type stays the same.
    container->SetFldKind(readOnly.get());
    EXPECT_TRUE(container->IsVirtualContainer());
}

TEST(DictFieldTypeSets, TheCapabilitySetsHoldTheirOrdinals)
{
    using C = TDictFieldCapability;
    // Members is the complete set for the capability, so an ordinal added to the code must be
    // added here as well.
    struct Case {
        C Capability;
        std::vector<int> Members;
    };
    const Case cases[] = {
        {C::fcAllowed, {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 16, 17, 18, 25, 27, 28, 29, 30, 31, 39}},
        {C::fcLength, {1, 12, 13, 17, 27, 30, 31}},
        {C::fcMinMax, {2, 3, 6, 7, 8}},
        {C::fcDecimals, {6, 7, 8}},
        {C::fcPrecision, {8}},
        {C::fcLocalizable, {1, 16, 17, 18, 23, 24, 27, 30, 31, 39}},
        {C::fcDisplayWidth, {1, 2, 3, 4, 6, 13, 15, 16, 17, 18, 23, 25, 27, 30, 31, 39}},
        {C::fcLookup, {13, 28, 29}},
        {C::fcContainer, {28, 29}},
        {C::fcCharCase, {1, 16, 18, 23, 27, 39}},
        {C::fcEditMask, {1, 9, 10, 11, 36}},
        {C::fcValidChars, {1, 16, 23, 27, 39}},
    };
    // Each ordinal from -1 to 70 is tested, members and others alike, so one too many fails just
    // like one missing. The range also covers a negative ordinal and gaps between the types, which
    // must answer false.
    for (const Case& c : cases)
        for (int ordinal = -1; ordinal <= 70; ++ordinal) {
            const bool member = std::find(c.Members.begin(), c.Members.end(), ordinal) != c.Members.end();
            EXPECT_EQ(DictFieldTypeHas(ordinal, c.Capability), member)
                << EnumName(c.Capability).toStdString() << " " << ordinal;
        }
    EXPECT_TRUE(IsAllowedFieldKind(0));
    EXPECT_TRUE(IsAllowedFieldKind(1));
    EXPECT_FALSE(IsAllowedFieldKind(2));
}

// The worked example of the object streams, with the real field-type class.
TEST_F(DictField, AFieldTypeIsWrittenAsTheWorkedExampleAndReadBack)
{
    TPersaObjectPtr<TDictFieldType> type(TPersaObject::Create<TDictFieldType>(connector.get()));
    type->SetId(QStringLiteral("7F3A0C5E9B2D4E61A8C4D2F0B1E3A597"));
    // The quotes, the ampersand and the angle brackets have to be escaped in XML and come back
    // unchanged.
    type->SetDescription(QStringLiteral("Tipo \"A\" & <B>"));
    // A fixed moment keeps the written bytes the same on each run, which the comparison with the
    // files needs.
    type->SetUpdateTimeStamp(EncodeDateTime(2024, 1, 15, 10, 30, 0, 0));
    struct Case {
        TPersaStreamFormat Format;
        const char* Expected;
    };
    for (const Case& c : {Case{TPersaStreamFormat::sfBinary, "TDictFieldType.worked.bin"},
                          Case{TPersaStreamFormat::sfXML, "TDictFieldType.worked.xml"}}) {
        SCOPED_TRACE(c.Expected);
        TBytesStream written;
        PersaWriteObject(&written, c.Format, type.get());
        const QByteArray expected = bytesOf(QStringLiteral(TAVORIN_TEST_DATA "/dict/") + QString::fromUtf8(c.Expected));
        // Stops here if the expected file gives no bytes, as there would be nothing to compare or
        // read back.
        ASSERT_FALSE(expected.isEmpty());
        // Both sides are compared as spaced hex, so a failure shows which bytes differ, in the
        // binary format too.
        EXPECT_EQ(written.Bytes().toHex(' ').toStdString(), expected.toHex(' ').toStdString());

        // The object is read from the bytes of the file, not from those just written, so reading
        // is tested on its own.
        TBytesStream source(expected);
        TPersaObjectPtr<TDictFieldType> back(TPersaObject::Create<TDictFieldType>(connector.get()));
        PersaReadObject(&source, c.Format, back.get());
        EXPECT_EQ(back->Id(), type->Id());
        EXPECT_EQ(back->Description(), type->Description());
        EXPECT_EQ(back->UpdateTimeStamp(), type->UpdateTimeStamp());
        // The Id of this type is not an ordinal, so the field type answers 0.
        EXPECT_EQ(back->FieldType(), 0);
    }
}

} // namespace

namespace {

TEST_F(DictField, ValidationListsTheMissingValuesInTheClassOrder)
{
    // Builds the message expected for a missing value, which carries the property's name.
    auto required = [](const char* name) { return Format(ERR_FIELD_REQUIRED(), {QString::fromUtf8(name)}); };
    TPersaObjectPtr<TDictTable> empty(TPersaObject::Create<TDictTable>(connector.get()));
    TStringList errors;
    // CheckValues collects its messages in the list, so several missing values are reported
    // together.
    empty->CheckValues(&errors);
    // The base class's Id and Description come first, then the table's own.
    ASSERT_EQ(errors.Count(), 4) << errors.Text().toStdString();
    EXPECT_EQ(errors.Strings(2), required("TabLgName"));
    EXPECT_EQ(errors.Strings(3), required("TabPhName"));

    // Length, decimals and precision are required as far as the type takes them.
    TDictField* field = addField(table.get(), QStringLiteral("Amount"), DictFieldTypes::Float);
    errors.Clear();
    field->CheckValues(&errors);
    // What is required follows the type: Float takes decimals but neither length nor precision. A
    // value of 0 counts as missing, which gives the one message about FldDec; after the change to
    // String the message is about FldLen instead.
    EXPECT_FALSE(field->_FldLen->Required());
    EXPECT_TRUE(field->_FldDec->Required());
    EXPECT_FALSE(field->_FldPrcsn->Required());
    ASSERT_EQ(errors.Count(), 1) << errors.Text().toStdString();
    EXPECT_EQ(errors.Strings(0), required("FldDec"));
    setType(field, DictFieldTypes::String);
    errors.Clear();
    field->CheckValues(&errors);
    ASSERT_EQ(errors.Count(), 1) << errors.Text().toStdString();
    EXPECT_EQ(errors.Strings(0), required("FldLen"));
}

// The model synchroniser makes fields on a connector that reaches no store.
TEST(DictFieldWithoutStore, AFieldOnAConnectorWithoutStoreAnswersItsTests)
{
    // There is no fixture here, so the test starts persistence, registers the base class and then
    // the dictionary classes, and shuts persistence down itself.
    PersaPersistenceStartup();
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    {
        // The inner block makes sure that the connector and the objects made on it are gone before
        // persistence is shut down.
        TPersaXMLConnector connector;
        TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(&connector));
        TPersaObjectPtr<TDictField> made(TPersaObject::Create<TDictField>(&connector));
        table->_DictFields->Add(made.get());
        // The table's list holds the field from here on, so the smart pointer gives it up;
        // otherwise both would free it.
        TDictField* field = made.release();
        // With no store to fetch the default type from, the field starts without one.
        EXPECT_EQ(field->FieldType(), 0);
        TPersaObjectPtr<TDictFieldType> reference(TPersaObject::Create<TDictFieldType>(&connector));
        reference->SetId(QStringLiteral("28"));
        field->SetFldType(reference.get());
        EXPECT_EQ(field->FieldType(), DictFieldTypes::Reference);
        // The field names no class, and a reference without a known class counts as stored. The
        // answer must come without reaching for a store.
        EXPECT_TRUE(field->IsReferenceToStoredClass());
        EXPECT_FALSE(field->IsContainerField());
        EXPECT_EQ(field->OwnerTable(), table.get());
        TPersaObjectPtr<TDictFieldType> date(TPersaObject::Create<TDictFieldType>(&connector));
        date->SetId(QStringLiteral("9"));
        field->SetFldType(date.get());
        // A Date field would need its module's setting to allow a lookup. Here no module can be
        // read, and the answer is a plain false.
        EXPECT_FALSE(field->AllowsLookup());
    }
    PersaPersistenceShutdown();
}

} // namespace

// A default goes into the database's statements: posting one they would
// refuse names the field, while a dictionary that already stores one opens.
class NoSilentLossDefaults : public DictField
{
};

TEST_F(NoSilentLossDefaults, PostingADefaultTheStatementsRefuseNamesTheField)
{
    // The verdict depends on type and text together: the same kind of text with NOT NULL is
    // refused for an Integer and accepted for a String. A Boolean takes the word True but not T,
    // and an Integer takes "-3" and "=0" but not True.
    const struct
    {
        int type;
        const char* value;
        bool refused;
    } cases[] = {
        {DictFieldTypes::Integer, "0 NOT NULL, INJECTED INTEGER", true},
        {DictFieldTypes::Integer, "0); DROP TABLE CUSTOMER; CREATE TABLE JUNK (A INTEGER", true},
        {DictFieldTypes::Integer, "True", true},
        {DictFieldTypes::Integer, "-3", false},
        {DictFieldTypes::Integer, "=0", false},
        {DictFieldTypes::Boolean, "True", false},
        {DictFieldTypes::Boolean, "T", true},
        {DictFieldTypes::DateTime, "'NOW'", false},
        {DictFieldTypes::DateTime, "CURRENT_TIMESTAMP", false},
        {DictFieldTypes::String, "0 NOT NULL, X INTEGER", false}, // a text, quoted when written
    };
    for (const auto& c : cases) {
        // The address of the row minus the start of the array is its index, giving Qty0 to Qty9.
        // This works because c is a reference into the array; with a copy the subtraction would be
        // meaningless.
        TDictField* field = addField(table.get(), QStringLiteral("Qty%1").arg(&c - cases), c.type);
        const QString value = QString::fromUtf8(c.value);
        // The writer takes any text without raising. The refusal comes from CheckValues, which is
        // what lets a stored default of this sort be read.
        field->SetFldDflVal(value);
        TStringList errors;
        field->CheckValues(&errors);
        const QString expected = Format(PzDbLibMessages::ERR_DEFAULT_CAMPO_NON_AMMESSO(), {value, field->FldLgName()});
        // The list may hold other messages, such as one about a missing length, so the test looks
        // for the one expected and ignores the count.
        EXPECT_EQ(errors.IndexOf(expected) >= 0, c.refused) << c.value << "\n" << errors.Text().toStdString();
    }
}

TEST_F(NoSilentLossDefaults, AStoredDefaultTheStatementsRefuseStillOpens)
{
    TDictField* field = addField(table.get(), QStringLiteral("Qty"), DictFieldTypes::Integer);
    field->SetFldPhName(QStringLiteral("QTY"));
    // The table is stored with an acceptable default, and the refused text is then put into its
    // file by hand.
    field->SetFldDflVal(QStringLiteral("7"));
    table->Store();
    const QString file = fileOf(QStringLiteral("XMLClasses"), QStringLiteral("TDictTable"), QStringLiteral("TORDER"));
    QByteArray bytes = bytesOf(file);
    // If the file did not hold this exact text, the replacement below would change nothing and the
    // test would run on the default 7.
    ASSERT_TRUE(bytes.contains("<FldDflVal>7</FldDflVal>")) << bytes.constData();
    const QByteArray hostile = "0 NOT NULL, INJECTED INTEGER";
    bytes.replace("<FldDflVal>7</FldDflVal>", "<FldDflVal>" + hostile + "</FldDflVal>");
    {
        // The block closes the file at its end, so the new bytes are written out before the store
        // is reopened.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    // The old table is dropped and the store reopened, so the next read takes the edited file.
    table.reset();
    reopenStore();
    TPersaObjectPtr<TDictTable> read(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, connector.get()));
    ASSERT_TRUE(read);
    TDictField* readField = read->GetFieldByPhName(QStringLiteral("QTY"));
    ASSERT_TRUE(readField);
    // The default comes back exactly as the file holds it, neither refused nor altered by the
    // read.
    EXPECT_EQ(readField->FldDflVal(), QString::fromLatin1(hostile));
    TStringList errors;
    // The same field is still reported when its values are checked, so posting it again needs a
    // corrected default.
    readField->CheckValues(&errors);
    EXPECT_GE(errors.IndexOf(Format(PzDbLibMessages::ERR_DEFAULT_CAMPO_NON_AMMESSO(),
                                    {QString::fromLatin1(hostile), QStringLiteral("Qty")})),
              0);
}
