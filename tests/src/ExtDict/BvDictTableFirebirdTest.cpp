/*
 * Lets a Firebird test database judge the SQL that the dictionary builds for it. Tables are
 * described in memory through dataField, turned into a CREATE TABLE by createTable, and given one
 * row. One test then reads back what the column defaults produced; the other runs the expression
 * that joins the key fields into one string. That second test has to store its table first,
 * because the expression is asked for by table name.
 */
#include "ExtDictTestSupport.h"

#include "ClientDataSet.h"
#include "FbTestDatabase.h"
#include "StringList.h"

#include <QDate>

namespace {

using namespace BvFieldType;

class ExtDictTableFirebird : public ExtDictTest
{
protected:
    TBvDictField* dataField(TBvDictTable* table, const char* name, const char* type, const char* defaultValue)
    {
        TBvDictField* field = addField(table, QLatin1String(name), QLatin1String(type));
        // A string column needs a length for its SQL type; 10 is enough for each string value used
        // in these tests.
        if (field->FieldType() == ftString)
            field->SetFldLen(10);
        field->SetFldKind(kind(QStringLiteral("Data")).get());
        field->SetFirebirdDefault(true);
        field->SetFldDflVal(QLatin1String(defaultValue));
        return field;
    }
    // CREATE TABLE from the data-set definitions and defaults for Firebird.
    static QString createTable(const TBvDictTable& table)
    {
        // The data set is never opened: it only lends its field definitions for GetFields to fill.
        TClientDataSet cds;
        TStringList defaults;
        TStringList autoInc;
        table.GetFields(TDBType::TDbINTERBASE, cds.FieldDefs(), &defaults, &autoInc, false);
        QStringList columns;
        for (int i = 0; i < cds.FieldDefs().Count(); ++i) {
            const TFieldDef* def = cds.FieldDefs().Items(i);
            QString column = def->Name() + QLatin1Char(' ') +
                             GetSQLFieldType(int(def->DataType()), TDBType::TDbINTERBASE, def->Size(),
                                             def->Precision(), true, false, false);
            // Entry i of defaults belongs to field definition i, so GetFields has to leave one
            // entry for each field, empty where there is no default. An empty entry must add
            // nothing, since DEFAULT without a value is not valid SQL.
            if (!defaults[i].isEmpty())
                column += QStringLiteral(" DEFAULT ") + defaults[i];
            columns.append(column);
        }
        return QStringLiteral("CREATE TABLE ") + table.TabLgName() + QStringLiteral(" (") +
               columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
};

TEST_F(ExtDictTableFirebird, DefaultValuesGiveTheExpectedValuesInAnInsertedRow)
{
    TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("DEFAULTS")));
    dataField(table.get(), "ID", "Integer", "");
    // The apostrophe checks the quoting: unless it is escaped in the default, it ends the SQL
    // literal early and CREATE TABLE fails.
    dataField(table.get(), "NAME", "String", "it's");
    dataField(table.get(), "EXPR", "String", "=NULL");
    dataField(table.get(), "DAYONE", "Date", "2024/01/31");
    dataField(table.get(), "STAMP", "DateTime", "20240131");
    dataField(table.get(), "ZERO", "Date", "0");
    dataField(table.get(), "MIDNIGHT", "Time", "0");
    dataField(table.get(), "TODAYDAY", "Date", "TODAY");
    dataField(table.get(), "NOWSTAMP", "DateTime", "NOW");
    dataField(table.get(), "FLAG", "Boolean", "T");
    dataField(table.get(), "QTY", "Integer", "-3");
    dataField(table.get(), "RATE", "Float", "12.5");
    FbTestDatabase db;
    QString sql = createTable(*table);
    // "=" expressions are the caller's to unwrap; here the bare NULL.
    sql.replace(QStringLiteral("DEFAULT =NULL"), QStringLiteral("DEFAULT NULL"));
    // Everything below needs the table, so a failure stops the test here and prints the SQL that
    // was refused.
    ASSERT_NO_THROW(db.Execute(sql)) << sql.toStdString();
    // Only ID is given, so every other column has to take its default.
    db.Execute(QStringLiteral("INSERT INTO DEFAULTS (ID) VALUES (1)"));
    const QVector<QStringList> rows = db.Query(
        QStringLiteral("SELECT NAME, EXPR, DAYONE, STAMP, ZERO, MIDNIGHT, TODAYDAY, NOWSTAMP, FLAG, QTY, RATE, "
                       "CURRENT_DATE FROM DEFAULTS"));
    ASSERT_EQ(rows.size(), 1);
    const QStringList& row = rows[0];
    EXPECT_EQ(row[0], QStringLiteral("it's"));
    // isNull rather than isEmpty, because an SQL NULL must stay distinct from an empty string.
    EXPECT_TRUE(row[1].isNull());
    EXPECT_TRUE(row[2].startsWith(QStringLiteral("2024-01-31"))) << row[2].toStdString();
    EXPECT_TRUE(row[3].startsWith(QStringLiteral("2024-01-31 00:00:00"))) << row[3].toStdString();
    // A Firebird Date column of the external dictionary is a TIMESTAMP.
    EXPECT_TRUE(row[4].startsWith(QStringLiteral("1899-12-30"))) << row[4].toStdString();
    // Midnight may come back with the zero day 1899-12-30 in front or as a bare time, depending on
    // the column type; both are accepted.
    EXPECT_TRUE(row[5].startsWith(QStringLiteral("1899-12-30 00:00:00")) || row[5].startsWith(QStringLiteral("00:00:00")))
        << row[5].toStdString();
    // row[11] is CURRENT_DATE from the same SELECT, so the server's own clock supplies the
    // expected day.
    EXPECT_TRUE(row[6].startsWith(row[11])) << row[6].toStdString();
    // The moment of the insert can't be known beforehand, so only the presence of a value is
    // checked.
    EXPECT_FALSE(row[7].isEmpty());
    EXPECT_EQ(row[8], QStringLiteral("1"));
    EXPECT_EQ(row[9], QStringLiteral("-3"));
    EXPECT_EQ(row[10].toDouble(), 12.5);
}

TEST_F(ExtDictTableFirebird, TheKeyExpressionRunsInASelect)
{
    {
        TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("SPANS")));
        dataField(table.get(), "FIRSTDAY", "Date", "");
        dataField(table.get(), "STAMP", "DateTime", "");
        dataField(table.get(), "YR", "SmallInt", "");
        dataField(table.get(), "CODE", "String", "");
        dataField(table.get(), "ACTIVE", "Boolean", "");
        // Columns kept as Firebird's own TIME and DOUBLE PRECISION.
        TBvDictField* at = dataField(table.get(), "HOUR_AT", "Time", "");
        // Undoes what dataField switched on, so that the dialect type set next decides the column
        // type.
        at->SetFirebirdDefault(false);
        at->SetDialectType(TDBType::TDbINTERBASE, type(QStringLiteral("Time")).get());
        dataField(table.get(), "RATE", "Float", "");
        TPersaObjectPtr<TBvDictIndex> key(TPersaObject::Create<TBvDictIndex>(connector.get()));
        key->SetKeyLgName(QStringLiteral("PK_SPANS"));
        key->SetKeyFlds(QStringLiteral("FIRSTDAY;STAMP;YR;CODE;ACTIVE;HOUR_AT;RATE"));
        key->SetKeyPrimary(true);
        table->AddDictIndex(key.release());
        table->Store(TPersaConflictAction::caFail);
        FbTestDatabase db;
        db.Execute(createTable(*table));
        // There is no column list, so the values follow the order of the dataField calls above.
        db.Execute(QStringLiteral("INSERT INTO SPANS VALUES ('2024-01-31', '2024-02-01 10:30:00', 2024, 'AB', 1, '10:30:15.1234', -1.25e300)"));
        const QString expression = TBvDictTable::GetCampiChiaveAsString(
            TDBType::TDbINTERBASE, QStringLiteral("SPANS"), QStringLiteral("s."), QStringLiteral("||"), connector.get());
        const QString value = db.Scalar(QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM SPANS S"));
        // Both dates are cut to ten characters, so STAMP loses its 10:30:00. 2024, AB and 1 are
        // each padded with blanks to ten. The time keeps its four decimals, and the float is
        // written with twelve decimals and an exponent.
        EXPECT_EQ(value.toStdString(), "2024-01-312024-02-012024      AB        1         10:30:15.1234-1.250000000000e+300") << expression.toStdString();
    }
}

} // namespace
