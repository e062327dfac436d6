/*
 * Checks how the setters of a dictionary field change, refuse or derive values, and what the field
 * reports afterwards. The tests share a fixture that makes a new ARTICOLI table; fields are added
 * to it, changed through their setters and read back. Refused values are matched by exact message,
 * and several tests then read the old value again to prove that the failure changed nothing. The
 * dialect tests follow a generic type through the derived column and its field definition to the
 * SQL text.
 */
#include "ExtDictTestSupport.h"

#include "BvDictField.h"
#include "FieldDefs.h"

#include <QFile>

namespace {

using namespace BvFieldType;
using namespace DictGlobal;

class ExtDictField : public ExtDictTest
{
protected:
    // The base class goes first because newTable needs the store it opens.
    void SetUp() override
    {
        ExtDictTest::SetUp();
        table = newTable(QStringLiteral("ARTICOLI"));
    }
    void TearDown() override
    {
        // Given back while the connector is still there.
        table.reset();
        ExtDictTest::TearDown();
    }
    TPersaObjectPtr<TBvDictTable> table;
};

TEST_F(ExtDictField, NamesAreUpperCaseAndUniqueWithinTheTable)
{
    // The lower-case name comes back as CDART, so the comparisons below work on upper-case names.
    TBvDictField* code = addField(table.get(), QStringLiteral("cdart"));
    EXPECT_EQ(code->FldLgName(), QStringLiteral("CDART"));
    TBvDictField* other = addField(table.get(), QStringLiteral("DESART"));
    // CdArt is upper-cased before the search, so it collides with CDART and the message shows the
    // converted form.
    ExpectRaises<EBvPersaError>([&] { other->SetFldLgName(QStringLiteral("CdArt")); },
                                QStringLiteral("Il nome CDART è già utilizzato da un altro campo della medesima tabella."));
    EXPECT_EQ(other->FldLgName(), QStringLiteral("DESART"));
    // A field may be given the name it already has: the duplicate search must not count the field
    // itself.
    EXPECT_NO_THROW(code->SetFldLgName(QStringLiteral("CDART")));
    ExpectRaises<EBvPersaError>([&] { other->SetFldLgName(QString()); }, CAMPO_OBBLIGATORIO());
    ExpectRaises<EBvPersaError>([&] { other->SetFldLgName(QStringLiteral("articoli")); },
                                QStringLiteral("Il nome di ARTICOLI della tabella ARTICOLI è uguale al nome della "
                                               "tabella a cui appartiene."));
    ExpectRaises<EBvPersaError>([&] { other->SetFldLgName(QStringLiteral("DES-ART")); },
                                QStringLiteral("Il nome di DES-ART della tabella ARTICOLI non è accettato."));
}

TEST_F(ExtDictField, NumbersArePositiveUniqueAndGivenOnAdd)
{
    TBvDictField* first = addField(table.get(), QStringLiteral("A"));
    EXPECT_EQ(first->FldNumFld(), 1);
    first->SetFldNumFld(10);
    TBvDictField* second = addField(table.get(), QStringLiteral("B"));
    // A new field gets the highest number plus one, not the count plus one: after 10 comes 11 for
    // the second field, and after 20 comes 21 for the third.
    EXPECT_EQ(second->FldNumFld(), 11);
    second->SetFldNumFld(20);
    EXPECT_EQ(addField(table.get(), QStringLiteral("C"))->FldNumFld(), 21);
    ExpectRaises<EBvPersaError>([&] { first->SetFldNumFld(0); }, NUMERO_CAMPO_MINORE_UGUALE_ZERO());
    ExpectRaises<EBvPersaError>([&] { first->SetFldNumFld(20); },
                                QStringLiteral("Il numero 20 è già utilizzato da un altro campo della medesima tabella."));
    // Neither the zero nor the taken number 20 replaced the 10 set before.
    EXPECT_EQ(first->FldNumFld(), 10);
    EXPECT_EQ(table->GetLastFieldNumber(), 21);
}

TEST_F(ExtDictField, TypeChangesClearWhatTheNewTypeDoesNotTake)
{
    TBvDictField* f = addField(table.get(), QStringLiteral("PREZZO"));
    f->SetFldLen(40);
    EXPECT_EQ(f->FldLen(), 40);
    // Changing to BCD brings in a default precision of 28 and drops the length of 40, which the
    // new type does not use.
    f->SetFldType(type(QStringLiteral("BCD")).get());
    EXPECT_EQ(f->FldPrcsn(), 28);
    EXPECT_EQ(f->FldLen(), 0);
    f->SetFldPrcsn(10);
    f->SetFldDec(2);
    f->SetFldMinVal(1);
    f->SetFldMaxVal(99);
    // Setting the type the field already has is no change: the precision stays at 10 and does not
    // go back to 28.
    f->SetFldType(type(QStringLiteral("BCD")).get());
    EXPECT_EQ(f->FldPrcsn(), 10);
    // Integer loses decimals and precision but keeps the bounds, so 99 survives here and is
    // cleared only by the later change to Memo.
    f->SetFldType(type(QStringLiteral("Integer")).get());
    EXPECT_EQ(f->FldDec(), 0);
    EXPECT_EQ(f->FldPrcsn(), 0);
    EXPECT_EQ(f->FldMaxVal(), 99);
    f->SetFldType(type(QStringLiteral("Float")).get());
    EXPECT_EQ(f->FldPrcsn(), 15);
    f->SetFldType(type(QStringLiteral("Memo")).get());
    EXPECT_EQ(f->FldMinVal(), 0);
    EXPECT_EQ(f->FldMaxVal(), 0);
    // A type outside the allowed set leaves the reference as it was.
    ExpectRaises<EBvPersaError>([&] { f->SetFldType(type(QStringLiteral("Word")).get()); },
                                QStringLiteral("Il tipo di campo Word non è ammesso."));
    EXPECT_EQ(f->FieldType(), ftMemo);
    // An unknown dialect reads the same column as MSSQL.
    EXPECT_EQ(f->FieldType(TDBType::TDbUNKNOW), f->FieldType(TDBType::TDbMSSQL));
    ExpectRaises<EBvPersaError>([&] { f->SetFldLen(-1); }, LEN_CAMPO_MINORE_DI_ZERO());
}

TEST_F(ExtDictField, ADialectTypeLeavesTheGenericBounds)
{
    TBvDictField* f = addField(table.get(), QStringLiteral("QTA"), QStringLiteral("Integer"));
    f->SetFldMinVal(1);
    f->SetFldMaxVal(9);
    // Only the Oracle column becomes a date. The bounds belong to the generic type, so 1 and 9
    // must outlive a dialect type that differs from it.
    f->SetFldTypeORACLE(type(QStringLiteral("Date")).get());
    EXPECT_EQ(f->FldMinVal(), 1);
    EXPECT_EQ(f->FldMaxVal(), 9);
    EXPECT_EQ(f->FieldType(TDBType::TDbOracle), ftDate);
}

TEST_F(ExtDictField, DerivedDialectColumnsByGenericType)
{
    // The first three members are the generic input. After the dialect come the expected derived
    // type, precision and decimals, then the SQL made from them. BCD shows the limits: on
    // InterBase 15,2 stays DECIMAL(15,2), while 20,2 becomes DOUBLE PRECISION.
    struct Case
    {
        const char* generic;
        int precision, decimals;
        TDBType dialect;
        int type, dialectPrecision, dialectDecimals;
        const char* sql;
    } cases[] = {
        {"Integer", 0, 0, TDBType::TDbOracle, ftBCD, 9, 0, "NUMBER(9,0)"},
        {"Currency", 0, 0, TDBType::TDbOracle, ftBCD, 18, 4, "NUMBER(18,4)"},
        {"Date", 0, 0, TDBType::TDbOracle, ftDateTime, 0, 0, "DATE"},
        {"Boolean", 0, 0, TDBType::TDbOracle, ftBCD, 1, 0, "NUMBER(1,0)"},
        {"Currency", 0, 0, TDBType::TDbINTERBASE, ftBCD, 18, 4, "DECIMAL(18,4)"},
        {"Boolean", 0, 0, TDBType::TDbINTERBASE, ftSmallint, 0, 0, "SMALLINT"},
        {"BCD", 15, 2, TDBType::TDbINTERBASE, ftBCD, 15, 2, "DECIMAL(15,2)"},
        {"BCD", 20, 2, TDBType::TDbINTERBASE, ftFloat, 0, 0, "DOUBLE PRECISION"},
        {"BCD", 10, 6, TDBType::TDbDB2, ftFloat, 0, 0, "FLOAT"},
        {"Currency", 0, 0, TDBType::TDbDB2, ftBCD, 18, 4, "NUMERIC(18,4)"},
        {"Time", 0, 0, TDBType::TDbDB2, ftDateTime, 0, 0, "TIMESTAMP"},
        {"String", 0, 0, TDBType::TDbDB2, ftString, 0, 0, "VARCHAR(30)"},
    };
    // All cases share one table, where names must be unique, so the counter makes F1 to F12.
    int n = 0;
    for (const Case& c : cases) {
        TBvDictField* f = addField(table.get(), QStringLiteral("F%1").arg(++n), QLatin1String(c.generic));
        // The length shows up only in the String row, as VARCHAR(30).
        f->SetFldLen(30);
        // Precision and decimals are set before the default flag is raised, because the derivation
        // works from the generic values present at that moment.
        f->SetFldPrcsn(c.precision);
        f->SetFldDec(c.decimals);
        if (c.dialect == TDBType::TDbOracle)
            f->SetOracleDefault(true);
        else if (c.dialect == TDBType::TDbDB2)
            f->SetDB2Default(true);
        else
            f->SetFirebirdDefault(true);
        const std::string label = std::string(c.generic) + " " + std::to_string(int(c.dialect));
        EXPECT_EQ(f->FieldType(c.dialect), c.type) << label;
        EXPECT_EQ(f->GetFldPrecision(c.dialect), c.dialectPrecision) << label;
        EXPECT_EQ(f->GetFldDecimals(c.dialect), c.dialectDecimals) << label;
        // The definition has no member for decimals in this call: Size carries them for numeric
        // types and the length for strings. NUMBER(18,4) therefore comes from Precision 18 and
        // Size 4.
        TBvDictFieldDef def;
        f->FillFieldDef(c.dialect, def);
        EXPECT_EQ(GetSQLFieldType(def.DataType, c.dialect, def.Size, def.Precision, true, false, false).toStdString(),
                  c.sql)
            << label;
        // The generic column is not touched by the derivation.
        EXPECT_EQ(f->FieldType(), StrToFieldType(QLatin1String(c.generic))) << label;
    }
}

TEST_F(ExtDictField, AMissingTypeObjectForADerivedColumnIsAnError)
{
    // Takes the Float type out of the folder, so that a derivation that needs it finds nothing.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("DICTFIELDTYPE/TDictFieldType.Float.1.xml")));
    // The table is given back before the store is reopened, since it was created on the old
    // connector.
    table.reset();
    reopenStore();
    table = newTable(QStringLiteral("ARTICOLI"));
    TBvDictField* f = addField(table.get(), QStringLiteral("PESO"), QStringLiteral("BCD"));
    // A BCD of precision 30 is too wide for the Oracle decimal column and falls back to Float,
    // whose object is gone. The flag setter must raise an error and not leave a column without a
    // type.
    f->SetFldPrcsn(30);
    EXPECT_THROW(f->SetOracleDefault(true), EBvPersaError);
}

TEST_F(ExtDictField, RequiredFlagsDefinitionsAndCaption)
{
    TBvDictField* flag = addField(table.get(), QStringLiteral("ATTIVO"), QStringLiteral("Boolean"));
    // CheckBooleanFieldAsRequired copies this value into the field's default, so it has to be set
    // before the call.
    BooleanDefaultValue = QStringLiteral("0");
    flag->CheckBooleanFieldAsRequired();
    EXPECT_TRUE(flag->FldRqd());
    EXPECT_EQ(flag->FldDflVal(), QStringLiteral("0"));
    TBvDictField* code = addField(table.get(), QStringLiteral("CDART"));
    code->SetFldDesc(QStringLiteral("Articolo"));
    EXPECT_EQ(code->GetCaption(), QStringLiteral("CDART|Articolo"));
    // The key gets its name, fields and primary flag while it has no owner. The table takes it
    // over with release(), and from then on the field can find itself in the primary key.
    TPersaObjectPtr<TBvDictIndex> key(TPersaObject::Create<TBvDictIndex>(connector.get()));
    key->SetKeyLgName(QStringLiteral("PK_ARTICOLI"));
    key->SetKeyFlds(QStringLiteral("CDART"));
    key->SetKeyPrimary(true);
    table->AddDictIndex(key.release());
    EXPECT_TRUE(code->IsCampoChiave());
    table->CheckPKFieldsAsRequired();
    EXPECT_TRUE(code->FldRqd());

    // Size means decimals for BCD (15,2 gives size 2, precision 15), length for String (40) and
    // nothing for Date (0).
    struct Case
    {
        const char* type;
        int length, precision, decimals;
        int size, defPrecision;
    } cases[] = {{"BCD", 0, 15, 2, 2, 15}, {"String", 40, 0, 0, 40, 0}, {"Date", 0, 0, 0, 0, 0}};
    int n = 0;
    for (const Case& c : cases) {
        TBvDictField* f = addField(table.get(), QStringLiteral("D%1").arg(++n), QLatin1String(c.type));
        f->SetFldLen(c.length);
        f->SetFldPrcsn(c.precision);
        f->SetFldDec(c.decimals);
        f->SetFldRdOnly(true);
        TBvDictFieldDef def;
        f->FillFieldDef(TDBType::TDbMSSQL, def);
        EXPECT_EQ(def.Size, c.size) << c.type;
        EXPECT_EQ(def.Precision, c.defPrecision) << c.type;
        TFieldDef fieldDef;
        // UpdateFieldDef must give the same size as FillFieldDef and also turn the read-only flag
        // into an attribute.
        f->UpdateFieldDef(TDBType::TDbMSSQL, &fieldDef);
        EXPECT_EQ(fieldDef.Size(), c.size) << c.type;
        EXPECT_TRUE(fieldDef.Attributes().Contains(TFieldAttribute::faReadonly)) << c.type;
    }
}

TEST_F(ExtDictField, KindsMustBeAllowed)
{
    TBvDictField* f = addField(table.get(), QStringLiteral("K"));
    EXPECT_EQ(f->FieldKind(), 3);
    // The kind moves from 3, which a newly added field has, to 2 for Lookup. The two refused calls
    // below must leave that 2 in place.
    f->SetFldKind(kind(QStringLiteral("Lookup")).get());
    EXPECT_EQ(f->FieldKind(), 2);
    ExpectRaises<EBvPersaError>([&] { f->SetFldKind(kind(QStringLiteral("InternalCalc")).get()); },
                                QStringLiteral("La tipologia di campo InternalCalc non è ammessa."));
    ExpectRaises<EBvPersaError>([&] { f->SetFldKind(nullptr); }, CAMPO_OBBLIGATORIO());
    EXPECT_EQ(f->FieldKind(), 2);
}

} // namespace
