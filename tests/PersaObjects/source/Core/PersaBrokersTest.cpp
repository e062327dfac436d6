/*
 * Checks how object queries become SQL and how brokers, statement caches and connectors behave
 * around them. The translation tests register classes in the shared model, pass a command through
 * a query and its translator, and compare the exact text; some also run that text on a Firebird
 * test database. The broker tests replace the resolver with one that records each map operation
 * and returns a chosen answer, so the order of calls and the handling of failure show without
 * storage. The last tests cover the statement cache and a connector that follows an external
 * connection. Class metadata must be registered before a command is translated.
 */
#include "PersaBrokers.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaScheme.h"

#include "ClientDataSet.h"
#include "CustomConnection.h"
#include "FbTestDatabase.h"
#include "PersaObject.h"
#include "Reflection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The classes of the worked statements: TContact (table Contact) with a
// Name and an optional reference Category to TCategory (table Category);
// TPhone (table Phone) with a reference Contact to TContact.
class PersaRelationalTranslation : public ::testing::Test
{
protected:
    // Each test gets freshly built metadata, so a test may alter it freely. A reference attribute
    // appears in the expected SQL as two columns, its name followed by Class and by Id: Category
    // becomes CategoryClass and CategoryId.
    void SetUp() override
    {
        TPersaClassMetadatas* classes = PersaModel()->ClassMetadatas();
        TPersaClassMetadata* category = addClass(classes, "TBrkCategory", "Category");
        addAttribute(category, "Name", TPersaAttributeType::atString);
        // Not required, though the contact's Owner of the same field name is.
        addAttribute(category, "Owner", TPersaAttributeType::atReference, "TBrkCategory");
        TPersaClassMetadata* contact = addClass(classes, "TBrkContact", "Contact");
        addAttribute(contact, "Name", TPersaAttributeType::atString);
        addAttribute(contact, "Category", TPersaAttributeType::atReference, "TBrkCategory");
        // The required flag decides the join: paths through Owner use a plain JOIN, those through
        // the optional Category a LEFT OUTER JOIN that keeps contacts without a category.
        addAttribute(contact, "Owner", TPersaAttributeType::atReference, "TBrkCategory")->SetIsRequired(true);
        TPersaClassMetadata* phone = addClass(classes, "TBrkPhone", "Phone");
        addAttribute(phone, "Number", TPersaAttributeType::atString);
        addAttribute(phone, "Contact", TPersaAttributeType::atReference, "TBrkContact");
        // Descendants stored in tables of their own, the inherited
        // attributes staying in the ancestor's table.
        addClass(classes, "TBrkVip", "Vip")->SetParentName(QStringLiteral("TBrkContact"));
        addClass(classes, "TBrkMobile", "Mobile")->SetParentName(QStringLiteral("TBrkPhone"));
        // Names that hold the closing delimiter.
        addAttribute(addClass(classes, "TBrkOdd", "Odd\"Table"), "Name", TPersaAttributeType::atString)
            ->SetFieldName(QStringLiteral("Na\"me"));
    }
    // Destroys the metadata that SetUp added to the shared model; the next SetUp adds the same
    // names again.
    void TearDown() override { FClasses.clear(); }

    TPersaClassMetadata* addClass(TPersaClassMetadatas* classes, const char* name, const char* table)
    {
        TPersaClassMetadata* cls = classes->Add();
        // Ownership is taken before any setter runs, so the metadata is released even if one of
        // them throws.
        FClasses.emplace_back(cls);
        cls->SetName(QString::fromLatin1(name));
        cls->SetStorageName(QString::fromLatin1(table));
        cls->SetPersistence(TPersaPersistence::peStored);
        return cls;
    }
    static TPersaAttributeMetadata* addAttribute(TPersaClassMetadata* cls, const char* name, TPersaAttributeType type,
                                                 const char* objectClass = nullptr)
    {
        TPersaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
        attribute->SetName(QString::fromLatin1(name));
        attribute->SetAttributeType(type);
        if (objectClass)
            attribute->SetObjectClassName(QString::fromLatin1(objectClass));
        return attribute;
    }

    // The tables of the relational connector's scheme (one primary key
    // each) and a few rows: categories K1 Alpha and K2 Beta; contacts C1
    // (category K1, owner K2), C2 (no category, owner K1) and the VIP V1;
    // phones P1 of C2 and P2 of V1.
    static void createTables(FbTestDatabase& db);

    // Owns the class metadata although the model's collection created it; clearing the vector ends
    // its life.
    std::vector<std::unique_ptr<TPersaClassMetadata>> FClasses;
};

// A broker of the worked example: the apostrophe quotes strings.
class TTestBroker : public TPersaCustomRelationalBroker
{
public:
    using TPersaCustomRelationalBroker::TPersaCustomRelationalBroker;
    QString Wildcard = QStringLiteral("%");
    // Empty leaves names bare. One character serves as both opening and closing delimiter, and two
    // characters, such as "[]", give one for each side.
    QString Delimiters;
    // Must be set before the broker needs a resolver, since calling an empty function object
    // throws. The translation tests leave it empty because they never store or retrieve an object.
    std::function<TPersaCustomResolver*(TPersaAttributeMap*)> Resolver;
    TPersaCustomResolver* EnsureResolver(TPersaAttributeMap* map) override { return Resolver(map); }
    QString GetSQLQuote() const override { return QStringLiteral("'"); }
    QString GetSQLWildcard() const override { return Wildcard; }
    QString GetSQLDelimiters() const override { return Delimiters; }
};

class TTestConnector : public TPersaRelationalConnector
{
public:
    // The cast holds because CreateBroker below makes nothing but a TTestBroker.
    TTestBroker* TestBroker() { return static_cast<TTestBroker*>(Broker()); }

protected:
    TPersaBroker* CreateBroker() override { return new TTestBroker(this); }
    // Connecting does nothing: translation needs the connector's settings and its broker, not a
    // live database.
    void InternalConnect() override {}
    void InternalDisconnect() override {}
};

class TTestQuery : public TPersaCustomRelationalQuery
{
public:
    using TPersaCustomRelationalQuery::TPersaCustomRelationalQuery;
    // Stands in for a real query component: the translated text is simply kept here, where
    // GetStatement reads it back.
    QString Text;

protected:
    QString GetStatement() const override { return Text; }
    void SetStatementValue(const QString& value) override { Text = value; }
};

// Without a connector a local one with default settings is used. The locals are declared in order
// of dependence, so the translator goes before its query and the query before its connector.
// Assigning the command text performs the translation, and its exceptions reach the caller.
QString translate(const QString& pql, TTestConnector* connector = nullptr)
{
    TTestConnector own;
    TTestQuery query(connector ? connector : &own);
    TPersaRelationalTranslator translator(&query);
    translator.SetCommandText(pql);
    return translator.StatementText();
}

// A command and its expected result. The error test reuses the pair and puts the expected message
// in Sql.
struct Worked
{
    const char* Pql;
    const char* Sql;
};

// The order matters, as the Firebird test pairs these entries by index with its expected rows. In
// the last entry the Id of the selected reference must differ from the empty string, so contacts
// without a category add no row to the result.
const Worked WorkedStatements[] = {
    {"SELECT * FROM TBrkContact WHERE Category.Name = :N ORDER BY Name",
     "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 LEFT OUTER JOIN Category t2 ON (t1.CategoryClass = "
     "t2.Class AND t1.CategoryId = t2.Id) WHERE (t1.Class = 'TBrkContact') AND (t2.Name = :N) ORDER BY t1.Name"},
    {"SELECT * FROM TBrkContact WHERE EXISTS(SELECT * FROM TBrkPhone USING Contact)",
     "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Class = 'TBrkContact') AND (EXISTS(SELECT "
     "l1s1t1.Class AS Class, l1s1t1.Id AS Id FROM Phone l1s1t1 WHERE (l1s1t1.Class = 'TBrkPhone') AND "
     "((l1s1t1.ContactClass = 'TBrkContact') AND (l1s1t1.ContactId = t1.Id))))"},
    {"SELECT * FROM ANY TBrkContact", "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1"},
    {"SELECT Category FROM TBrkContact",
     "SELECT t1.CategoryClass AS Class, t1.CategoryId AS Id FROM Contact t1 WHERE (t1.Class = 'TBrkContact' AND "
     "t1.CategoryId <> '')"},
};

TEST_F(PersaRelationalTranslation, WorkedStatements)
{
    for (const Worked& w : WorkedStatements)
        EXPECT_EQ(translate(QString::fromLatin1(w.Pql)).toStdString(), w.Sql) << w.Pql;
}

// The columns come from the connector's own scheme, so the tables carry the names the translator
// writes into its statements. If they were typed by hand, the two could drift apart.
void PersaRelationalTranslation::createTables(FbTestDatabase& db)
{
    TTestConnector connector;
    std::unique_ptr<TPersaScheme> scheme(connector.CreateScheme(PersaModel()));
    for (const char* name : {"Contact", "Category", "Phone"}) {
        TPersaTableMetadata* table = scheme->FindTableMetadata(QString::fromLatin1(name));
        // A fatal assertion leaves only this function; the calling test goes on with the tables
        // created so far.
        ASSERT_TRUE(table) << name;
        QStringList columns, keys;
        for (int i = 0; i < table->FieldMetadataCount(); ++i) {
            TPersaFieldMetadata* field = table->FieldMetadatas()->Items(i);
            // Only integers get a type of their own; every other data type becomes text, 64
            // characters wide when the field states no size.
            const QString type = field->DataType() == TPersaDataType::dtInteger
                                     ? QStringLiteral("INTEGER")
                                     : QStringLiteral("VARCHAR(%1)").arg(field->Size() > 0 ? field->Size() : 64);
            columns.append(field->Name() + QLatin1Char(' ') + type);
        }
        // The fields of the primary index are separated by semicolons, and several of them make a
        // composite key.
        for (int i = 0; i < table->IndexMetadataCount(); ++i)
            if (table->IndexMetadatas()->Items(i)->Options().Contains(TIndexOption::ixPrimary))
                keys = table->IndexMetadatas()->Items(i)->Fields().split(QLatin1Char(';'));
        // A table of the scheme without a primary index is keyed by its Id.
        if (keys.isEmpty())
            keys.append(QStringLiteral("Id"));
        // Firebird accepts only NOT NULL columns in a primary key. Each entry is a name, a blank
        // and a type, so section 0 of "Id VARCHAR(64)" is "Id", which is looked up among the keys.
        for (QString& column : columns)
            if (keys.contains(column.section(QLatin1Char(' '), 0, 0)))
                column += QStringLiteral(" NOT NULL");
        db.Execute(QStringLiteral("CREATE TABLE %1 (%2, PRIMARY KEY (%3))")
                       .arg(table->Name(), columns.join(QStringLiteral(", ")), keys.join(QStringLiteral(", "))));
    }
    db.Execute("INSERT INTO Category (Class, Id, Name) VALUES ('TBrkCategory', 'K1', 'Alpha')");
    db.Execute("INSERT INTO Category (Class, Id, Name) VALUES ('TBrkCategory', 'K2', 'Beta')");
    db.Execute("INSERT INTO Contact (Class, Id, Name, CategoryClass, CategoryId, OwnerClass, OwnerId) VALUES "
               "('TBrkContact', 'C1', 'Rossi', 'TBrkCategory', 'K1', 'TBrkCategory', 'K2')");
    // The missing category is stored as a NULL class and an empty Id. The condition CategoryId <>
    // '' drops this row, and the outer join finds no partner for it.
    db.Execute("INSERT INTO Contact (Class, Id, Name, CategoryClass, CategoryId, OwnerClass, OwnerId) VALUES "
               "('TBrkContact', 'C2', 'Bianchi', NULL, '', 'TBrkCategory', 'K1')");
    // The reference columns stay NULL here, and a NULL compared with '' is not true either. The
    // row lies in the Contact table under its own class name, so only a query with ANY returns it.
    db.Execute("INSERT INTO Contact (Class, Id, Name) VALUES ('TBrkVip', 'V1', 'Verdi')");
    db.Execute("INSERT INTO Phone (Class, Id, Number, ContactClass, ContactId) VALUES "
               "('TBrkPhone', 'P1', '123', 'TBrkContact', 'C2')");
    // The reference names the class TBrkVip. A correlation fixed to 'TBrkContact' therefore misses
    // this phone, while one that compares with t1.Class finds it.
    db.Execute("INSERT INTO Phone (Class, Id, Number, ContactClass, ContactId) VALUES "
               "('TBrkPhone', 'P2', '456', 'TBrkVip', 'V1')");
}

// The rows of a statement as "Class|Id", sorted and joined by blanks.
std::string rowsOf(FbTestDatabase& db, const QString& sql, const QStringList& params = {})
{
    QStringList rows;
    for (const QStringList& row : db.Query(sql, params))
        rows.append(row.join(QLatin1Char('|')));
    rows.sort();
    return rows.join(QLatin1Char(' ')).toStdString();
}

TEST_F(PersaRelationalTranslation, WorkedStatementsRunOnFirebird)
{
    FbTestDatabase db;
    createTables(db);
    // Entry i belongs to WorkedStatements[i]. Only C1 has category Alpha; only C2 is a plain
    // contact with a phone; ANY adds V1; and the last statement returns the category of C1, since
    // C2 has none.
    const QStringList expected[] = {{"TBrkContact|C1"},
                                    {"TBrkContact|C2"},
                                    {"TBrkContact|C1", "TBrkContact|C2", "TBrkVip|V1"},
                                    {"TBrkCategory|K1"}};
    for (int i = 0; i < 4; ++i) {
        // The engine's own parameter marker is "?", where a data-access layer
        // puts it for a named parameter; its value is bound, never written
        // into the text.
        QString sql = translate(QString::fromLatin1(WorkedStatements[i].Pql));
        // Must be found out before the replacement below, which removes the marker it looks for.
        const bool named = sql.contains(QStringLiteral(":N"));
        sql.replace(QStringLiteral(":N"), QStringLiteral("?"));
        const QStringList params = named ? QStringList{QStringLiteral("Alpha")} : QStringList{};
        EXPECT_EQ(rowsOf(db, sql, params), expected[i].join(u' ').toStdString()) << sql.toStdString();
        if (named) {
            // As a bound value this text equals no Name and selects nothing. Pasted into the
            // statement it would make the condition true for every row, so an empty result proves
            // that it stayed a value.
            EXPECT_EQ(rowsOf(db, sql, {QStringLiteral("x' OR '1'='1")}), "") << sql.toStdString();
        }
    }
}

// Statements whose joins or correlations must select exactly the rows the
// command asks for: the expected text, and the rows on Firebird.
TEST_F(PersaRelationalTranslation, JoinsAndCorrelationsSelectTheRightRows)
{
    struct Case
    {
        const char* Pql;
        const char* Sql;
        QStringList Rows;
    };
    // Aliases are numbered in the order the paths first appear. In the second case Owner comes
    // first and takes t2, Category takes t3, and ORDER BY Owner.Name reuses t2 instead of joining
    // again. C1 qualifies through its category K1 and C2 through its owner K1. In the third case
    // no category has an owner, so only the name Bianchi matches. The last case is empty because
    // no phone of class TBrkMobile is inserted.
    const Case cases[] = {
        // Two references to one class: a join of its own for each.
        {"SELECT * FROM TBrkContact WHERE Category.Name = 'Alpha' AND Owner.Name = 'Beta'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 LEFT OUTER JOIN Category t2 ON (t1.CategoryClass = "
         "t2.Class AND t1.CategoryId = t2.Id) JOIN Category t3 ON (t1.OwnerClass = t3.Class AND t1.OwnerId = t3.Id) "
         "WHERE (t1.Class = 'TBrkContact') AND (t2.Name = 'Alpha' AND t3.Name = 'Beta')",
         {"TBrkContact|C1"}},
        {"SELECT * FROM TBrkContact WHERE Owner.Name = 'Alpha' OR Category.Name = 'Alpha' ORDER BY Owner.Name",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 JOIN Category t2 ON (t1.OwnerClass = t2.Class AND "
         "t1.OwnerId = t2.Id) LEFT OUTER JOIN Category t3 ON (t1.CategoryClass = t3.Class AND t1.CategoryId = t3.Id) "
         "WHERE (t1.Class = 'TBrkContact') AND (t2.Name = 'Alpha' OR t3.Name = 'Alpha') ORDER BY t2.Name",
         {"TBrkContact|C1", "TBrkContact|C2"}},
        // Past an outer join every join is outer: the contact without a
        // category stays, and the contact's required Owner does not make
        // the category's Owner required.
        {"SELECT * FROM TBrkContact WHERE Category.Owner.Name = 'Alpha' OR Name = 'Bianchi'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 LEFT OUTER JOIN Category t2 ON (t1.CategoryClass = "
         "t2.Class AND t1.CategoryId = t2.Id) LEFT OUTER JOIN Category t3 ON (t2.OwnerClass = t3.Class AND "
         "t2.OwnerId = t3.Id) WHERE (t1.Class = 'TBrkContact') AND (t3.Name = 'Alpha' OR t1.Name = 'Bianchi')",
         {"TBrkContact|C2"}},
        // Under ANY the outer row's own class is matched, descendants included.
        {"SELECT * FROM ANY TBrkContact WHERE EXISTS(SELECT * FROM TBrkPhone USING Contact)",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (EXISTS(SELECT l1s1t1.Class AS Class, "
         "l1s1t1.Id AS Id FROM Phone l1s1t1 WHERE (l1s1t1.Class = 'TBrkPhone') AND ((l1s1t1.ContactClass = "
         "t1.Class) AND (l1s1t1.ContactId = t1.Id))))",
         {"TBrkContact|C2", "TBrkVip|V1"}},
        // An inherited USING reference lives in the ancestor's table.
        {"SELECT * FROM TBrkContact WHERE EXISTS(SELECT * FROM TBrkMobile USING Contact)",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Class = 'TBrkContact') AND (EXISTS(SELECT "
         "l1s1t1.Class AS Class, l1s1t1.Id AS Id FROM Phone l1s1t1 WHERE (l1s1t1.Class = 'TBrkMobile') AND "
         "((l1s1t1.ContactClass = 'TBrkContact') AND (l1s1t1.ContactId = t1.Id))))",
         {}},
    };
    FbTestDatabase db;
    createTables(db);
    for (const Case& c : cases) {
        const QString sql = translate(QString::fromLatin1(c.Pql));
        EXPECT_EQ(sql.toStdString(), c.Sql) << c.Pql;
        // The text comparison alone would accept a wrong expectation; the rows confirm that the
        // expected SQL means what the command asks.
        EXPECT_EQ(rowsOf(db, sql), c.Rows.join(u' ').toStdString()) << c.Pql;
    }
}

TEST_F(PersaRelationalTranslation, DelimitedNamesKeepTheirClosingDelimiter)
{
    TTestConnector connector;
    // A delimiter inside a name is doubled, so Odd"Table is written as "Odd""Table" and read back
    // by the engine as one name. The result aliases Class and Id stay bare.
    connector.TestBroker()->Delimiters = QStringLiteral("\"");
    const QString sql = translate(QStringLiteral("SELECT * FROM TBrkOdd WHERE Name = 'x'"), &connector);
    EXPECT_EQ(sql, QStringLiteral("SELECT t1.\"Class\" AS Class, t1.\"Id\" AS Id FROM \"Odd\"\"Table\" t1 WHERE "
                                  "(t1.\"Class\" = 'TBrkOdd') AND (t1.\"Na\"\"me\" = 'x')"));
    FbTestDatabase db;
    // Delimited names are case-sensitive in Firebird, so the table and its columns must be spelled
    // here exactly as the translator writes them.
    db.Execute("CREATE TABLE \"Odd\"\"Table\" (\"Class\" VARCHAR(64), \"Id\" VARCHAR(64) NOT NULL, "
               "\"Na\"\"me\" VARCHAR(64), PRIMARY KEY (\"Id\"))");
    db.Execute("INSERT INTO \"Odd\"\"Table\" VALUES ('TBrkOdd', 'O1', 'x')");
    db.Execute("INSERT INTO \"Odd\"\"Table\" VALUES ('TBrkOdd', 'O2', 'y')");
    EXPECT_EQ(rowsOf(db, sql), "TBrkOdd|O1");

    // With brackets the closing delimiter is "]". The quote inside the table name is then an
    // ordinary character and is not doubled.
    connector.TestBroker()->Delimiters = QStringLiteral("[]");
    EXPECT_EQ(translate(QStringLiteral("SELECT * FROM TBrkOdd"), &connector),
              QStringLiteral("SELECT t1.[Class] AS Class, t1.[Id] AS Id FROM [Odd\"Table] t1 WHERE (t1.[Class] = "
                             "'TBrkOdd')"));
}

// Text of the command that would reach the statement as anything but a
// value or a parameter is refused; the sound forms pass unchanged.
TEST_F(PersaRelationalTranslation, ConstantsAndParametersStayValues)
{
    // Each pair is a command and its message, which quotes the rejected token. In the third entry
    // the doubled quote after a stands for one quote inside the constant, so the constant is never
    // closed and the token runs to the end of the text.
    const char* const refused[][2] = {
        {"SELECT * FROM TBrkContact WHERE Name = 'open", "Token non valido ''open'"},
        {"SELECT * FROM TBrkContact WHERE Name = \"open", "Token non valido '\"open'"},
        {"SELECT * FROM TBrkContact WHERE Name = \"a\"\"", "Token non valido '\"a\"\"'"},
        {"SELECT * FROM TBrkContact WHERE Name = [ ']' ] OR Name = '; DELETE FROM Contact; --'",
         "Token non valido '[ ']' ]'"},
        {"SELECT * FROM TBrkContact WHERE Name = :'x'", "Token non valido ':'x''"},
        {"SELECT * FROM TBrkContact WHERE Name = :[ OR Name = ']'", "Token non valido ':['"},
        {"SELECT * FROM TBrkContact WHERE Name = :#", "Token non valido ':#'"},
    };
    for (const auto& r : refused) {
        // New objects for each command make sure that the empty statement checked below is the
        // result of this refusal and not left from another command.
        TTestConnector connector;
        TTestQuery query(&connector);
        TPersaRelationalTranslator translator(&query);
        try {
            translator.SetCommandText(QString::fromLatin1(r[0]));
            ADD_FAILURE() << "no exception for " << r[0];
        } catch (const EPersaPQLError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(r[1])) << r[0];
        }
        EXPECT_TRUE(translator.StatementText().isEmpty()) << r[0];
    }
    // Constants are rewritten with the broker's quote. In the second constant the doubled quotes
    // shrink to single ones, giving say "it's", and its apostrophe is then doubled for the
    // apostrophe-quoted SQL text. Bracketed text is put together again from its tokens, so [a>=b]
    // gains blanks.
    const Worked accepted[] = {
        {"SELECT * FROM ANY TBrkContact WHERE Name = 'it''s' OR Name = \"say \"\"it's\"\"\"",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Name = 'it''s' OR t1.Name = 'say "
         "\"it''s\"')"},
        {"SELECT * FROM ANY TBrkContact WHERE Name = :p_1 OR Name = :2 OR Name = [a>=b]",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Name = :p_1 OR t1.Name = :2 OR t1.Name = "
         "[ a >= b ])"},
    };
    for (const Worked& w : accepted)
        EXPECT_EQ(translate(QString::fromLatin1(w.Pql)).toStdString(), w.Sql) << w.Pql;
}

TEST_F(PersaRelationalTranslation, PathsConstantsAndJoins)
{
    // Category and Category.Id both resolve to the CategoryId column of the contact itself, so
    // neither needs a join; only a path to another attribute of the target brings in its table.
    // NIL becomes NULL. The second subquery at the same depth gets s2 in its alias, which keeps it
    // apart from the first.
    const Worked cases[] = {
        {"SELECT * FROM TBrkContact WHERE Id = :I",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Class = 'TBrkContact') AND (t1.Id = :I)"},
        {"SELECT * FROM TBrkContact WHERE Category.Id = :I OR Category = :I",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Class = 'TBrkContact') AND (t1.CategoryId "
         "= :I OR t1.CategoryId = :I)"},
        {"SELECT * FROM TBrkContact WHERE Owner.Name = 'x'",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 JOIN Category t2 ON (t1.OwnerClass = t2.Class AND "
         "t1.OwnerId = t2.Id) WHERE (t1.Class = 'TBrkContact') AND (t2.Name = 'x')"},
        {"SELECT * FROM TBrkContact WHERE Name LIKE \"a%b%%c\" AND Category = NIL",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Class = 'TBrkContact') AND (t1.Name LIKE "
         "'a%b%%c' AND t1.CategoryId = NULL)"},
        {"SELECT * FROM TBrkContact WHERE EXISTS(SELECT * FROM TBrkPhone USING Contact) AND "
         "EXISTS(SELECT * FROM ANY TBrkPhone USING Contact)",
         "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Class = 'TBrkContact') AND (EXISTS(SELECT "
         "l1s1t1.Class AS Class, l1s1t1.Id AS Id FROM Phone l1s1t1 WHERE (l1s1t1.Class = 'TBrkPhone') AND "
         "((l1s1t1.ContactClass = 'TBrkContact') AND (l1s1t1.ContactId = t1.Id))) AND EXISTS(SELECT l1s2t1.Class AS "
         "Class, l1s2t1.Id AS Id FROM Phone l1s2t1 WHERE ((l1s2t1.ContactClass = 'TBrkContact') AND "
         "(l1s2t1.ContactId = t1.Id))))"},
    };
    for (const Worked& w : cases)
        EXPECT_EQ(translate(QString::fromLatin1(w.Pql)).toStdString(), w.Sql) << w.Pql;

    TTestConnector star;
    // A single % in the command is the wildcard and a doubled one is a literal percent sign. With
    // * as the broker's wildcard, a%b%%c becomes a*b%c; with % itself the text is left as it
    // stands.
    star.TestBroker()->Wildcard = QStringLiteral("*");
    EXPECT_EQ(translate(QStringLiteral("SELECT * FROM ANY TBrkContact WHERE Name LIKE \"a%b%%c\""), &star),
              QStringLiteral("SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Name LIKE 'a*b%c')"));
    TTestConnector noLock;
    // The hint follows the alias of every table, the joined one included, and comes before the ON
    // condition.
    noLock.SetReadObjectListWithNoLock(true);
    noLock.SetSQLEngine(TPersaSQLEngine::seMSSQL);
    EXPECT_EQ(translate(QStringLiteral("SELECT * FROM ANY TBrkContact WHERE Category.Name = 'x'"), &noLock),
              QStringLiteral("SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WITH(NOLOCK) LEFT OUTER JOIN "
                             "Category t2 WITH(NOLOCK) ON (t1.CategoryClass = t2.Class AND t1.CategoryId = t2.Id) "
                             "WHERE (t2.Name = 'x')"));
}

TEST_F(PersaRelationalTranslation, OrderOperandsJoinTheSelectListAsTranslated)
{
    // Differs from the ordinary translator only in asking for the ORDER BY operands in the select
    // list.
    class TOrderFieldsTranslator : public TPersaRelationalTranslator
    {
    public:
        using TPersaRelationalTranslator::TPersaRelationalTranslator;
        bool IncludeOrderFields() const override { return true; }
    };
    // Operands enter the list in their translated form and without DESC, which stays in the ORDER
    // BY clause. In the first case SELF means t1.Id, which is already selected and is not
    // repeated; in the second, t1.CategoryId is present as the selected Id.
    const Worked cases[] = {
        {"SELECT * FROM TBrkContact ORDER BY Category, \"x\", NIL, SELF, Name DESC",
         "SELECT t1.Class AS Class, t1.Id AS Id, t1.CategoryId, 'x', NULL, t1.Name FROM Contact t1 WHERE (t1.Class = "
         "'TBrkContact') ORDER BY t1.CategoryId, 'x', NULL, t1.Id, t1.Name DESC"},
        {"SELECT Category FROM TBrkContact ORDER BY Category, Category.Name, \"x\"",
         "SELECT t1.CategoryClass AS Class, t1.CategoryId AS Id, t2.Name FROM Contact t1 LEFT OUTER JOIN Category t2 "
         "ON (t1.CategoryClass = t2.Class AND t1.CategoryId = t2.Id) WHERE (t1.Class = 'TBrkContact' AND "
         "t1.CategoryId <> '') ORDER BY t1.CategoryId, t2.Name, 'x'"},
    };
    for (const Worked& w : cases) {
        TTestConnector connector;
        TTestQuery query(&connector);
        TOrderFieldsTranslator translator(&query);
        translator.SetCommandText(QString::fromLatin1(w.Pql));
        EXPECT_EQ(translator.StatementText().toStdString(), w.Sql) << w.Pql;
    }
}

TEST_F(PersaRelationalTranslation, WithoutStandardFieldsOnlyForeignKeysJoin)
{
    TPersaClassMetadata* contact = PersaModel()->ClassMetadatas()->Find(QStringLiteral("TBrkContact"));
    TPersaClassMetadata* category = PersaModel()->ClassMetadatas()->Find(QStringLiteral("TBrkCategory"));
    // Changing the model here is harmless to other tests, because the fixture builds the metadata
    // anew for each one.
    contact->AttributeMetadatas()->Find(QStringLiteral("Name"))->SetIsPrimaryKey(true);
    category->AttributeMetadatas()->Find(QStringLiteral("Name"))->SetIsPrimaryKey(true);
    TPersaAttributeMetadata* reference = contact->AttributeMetadatas()->Find(QStringLiteral("Category"));
    reference->SetStorageKind(TPersaStorageKind::skForeignKeys);
    // The foreign key fields pair with the primary key of the target class: CategoryName on the
    // contact matches Name on the category, giving t1.CategoryName = t2.Name.
    reference->SetForeignKeyFields(QStringLiteral("CategoryName"));
    TTestConnector connector;
    // Without the Class and Id columns the statement selects the primary key instead and carries
    // no class condition. The two blanks after SELECT are part of the expected text.
    connector.TestBroker()->SetAutoGenerateStdFields(false);
    EXPECT_EQ(translate(QStringLiteral("SELECT * FROM TBrkContact WHERE Category.Name = 'x'"), &connector)
                  .toStdString(),
              "SELECT  t1.Name FROM Contact t1 LEFT OUTER JOIN Category t2 ON (t1.CategoryName = t2.Name) WHERE "
              "(t2.Name = 'x')");

    // A reference stored otherwise, or with keys that do not pair with the
    // target's primary key, has nothing to join on.
    const char* const refused[][2] = {
        {"SELECT * FROM TBrkContact WHERE Owner.Name = 'x'", "Owner"},
        {"SELECT * FROM TBrkContact WHERE Category.Name = 'x'", "Category"},
    };
    for (const auto& r : refused) {
        if (r[1] == std::string("Category"))
            reference->SetForeignKeyFields(QStringLiteral("CategoryName;CategoryCode"));
        try {
            translate(QString::fromLatin1(r[0]), &connector);
            ADD_FAILURE() << "no exception for " << r[0];
        } catch (const EPersaError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("L'attributo TPersaAttributeMetadata('%1') nella classe TBrkContact "
                                                  "non è ricercabile")
                                       .arg(QString::fromLatin1(r[1])));
        }
    }
}

TEST_F(PersaRelationalTranslation, NestedSubqueriesGetTheirLevelInTheAlias)
{
    // The alias gives the nesting depth after l, the subquery's number after s and the table's
    // number after t, so l2s1t1 cannot clash with the enclosing l1s1t1. USING refers to the
    // directly enclosing query: the inner phone is compared with l1s1t1.Id and the class
    // TBrkPhone, the outer one with t1.Id and TBrkContact.
    EXPECT_EQ(translate(QStringLiteral("SELECT * FROM TBrkContact WHERE EXISTS(SELECT * FROM TBrkPhone WHERE "
                                       "EXISTS(SELECT * FROM TBrkPhone USING Contact) USING Contact)"))
                  .toStdString(),
              "SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1 WHERE (t1.Class = 'TBrkContact') AND "
              "(EXISTS(SELECT l1s1t1.Class AS Class, l1s1t1.Id AS Id FROM Phone l1s1t1 WHERE ((l1s1t1.Class = "
              "'TBrkPhone') AND (EXISTS(SELECT l2s1t1.Class AS Class, l2s1t1.Id AS Id FROM Phone l2s1t1 WHERE "
              "(l2s1t1.Class = 'TBrkPhone') AND ((l2s1t1.ContactClass = 'TBrkPhone') AND (l2s1t1.ContactId = "
              "l1s1t1.Id))))) AND ((l1s1t1.ContactClass = 'TBrkContact') AND (l1s1t1.ContactId = t1.Id))))");
}

TEST_F(PersaRelationalTranslation, BurstModeSelectsEveryStoredColumn)
{
    TTestConnector connector;
    TTestQuery query(&connector);
    TPersaRelationalTranslator translator(&query);
    // The mode has to be requested first, because assigning the command text translates at once.
    // The actual mode is read afterwards and can differ from the request, as the second command
    // shows.
    translator.SetRequestedLoadMode(TPersaLoadMode::lmFullBurst);
    translator.SetCommandText(QStringLiteral("SELECT * FROM TBrkContact"));
    EXPECT_EQ(translator.StatementText().toStdString(),
              "SELECT t1.Class AS Class, t1.Id AS Id, t1.UpdateCount, t1.Name, t1.CategoryClass, t1.CategoryId, "
              "t1.OwnerClass, t1.OwnerId FROM Contact t1 WHERE (t1.Class = 'TBrkContact')");
    EXPECT_EQ(translator.ActualLoadMode(), TPersaLoadMode::lmFullBurst);
    // ANY always reads keys first.
    translator.SetCommandText(QStringLiteral("SELECT * FROM ANY TBrkContact"));
    EXPECT_EQ(translator.ActualLoadMode(), TPersaLoadMode::lmKeysFirst);
}

TEST_F(PersaRelationalTranslation, ErrorsNameTheAttribute)
{
    // The second member holds the expected message here, not SQL.
    const Worked cases[] = {
        {"SELECT * FROM TBrkContact WHERE Code = 1", "Attributo 'Code' non trovato per la classe TBrkContact "},
        {"SELECT * FROM TBrkContact WHERE Name.Id = 1",
         "Impossibile effettuare una ricerca sull'attributo TBrkContact.Name"},
        {"SELECT * FROM TBrkNone", "Classe TBrkNone non registrata"},
        {"SELECT * FROM TBrkContact WHERE EXISTS(SELECT * FROM TBrkPhone USING Number)",
         "L'attributo ('Number') non è un reference: l'attributo USING deve essere un reference."},
    };
    for (const Worked& w : cases) {
        TTestConnector connector;
        TTestQuery query(&connector);
        TPersaRelationalTranslator translator(&query);
        try {
            translator.SetCommandText(QString::fromLatin1(w.Pql));
            ADD_FAILURE() << "no exception for " << w.Pql;
        } catch (const EPersaError& e) {
            // The messages are decoded as UTF-8 because one of them holds an accented letter; the
            // commands are plain ASCII.
            EXPECT_EQ(e.Message(), QString::fromUtf8(w.Sql)) << w.Pql;
        }
        EXPECT_TRUE(translator.StatementText().isEmpty());
    }
}

TEST_F(PersaRelationalTranslation, TheQueryKeepsItsStatementWhenTranslationFails)
{
    TTestConnector connector;
    TTestQuery query(&connector);
    query.SetCommand(QStringLiteral("SELECT * FROM ANY TBrkContact"));
    EXPECT_EQ(query.Statement(), QStringLiteral("SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1"));
    // The command fails during translation, before a new statement is assigned, so the query still
    // holds the last valid text.
    EXPECT_THROW(query.SetCommand(QStringLiteral("SELECT * FROM TBrkContact WHERE Code = 1")), EPersaError);
    EXPECT_EQ(query.Statement(), QStringLiteral("SELECT t1.Class AS Class, t1.Id AS Id FROM Contact t1"));

    // Translation needs a query, and that query needs a connector. Both gaps end in an exception
    // when the command is assigned; constructing the objects is still allowed.
    TPersaRelationalTranslator alone;
    EXPECT_THROW(alone.SetCommandText(QStringLiteral("SELECT * FROM ANY TBrkContact")), EPersaError);
    TTestQuery orphan(nullptr);
    TPersaRelationalTranslator withoutConnector(&orphan);
    try {
        withoutConnector.SetCommandText(QStringLiteral("SELECT * FROM ANY TBrkContact"));
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connettore non assegnato"));
    }
}

TEST(TPersaTablePathList, PathsAndClauses)
{
    TPersaTablePathList list;
    // Adding a name twice returns the index of the existing entry instead of making another. Names
    // are case-sensitive, so "contact" is not found.
    EXPECT_EQ(list.Add(QStringLiteral("Contact")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("Contact")), 0);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("contact")), -1);
    // The first clause creates its path at index 1. The second differs only in case and counts as
    // the same clause, so one remains; its false flag nevertheless turns the outer join into an
    // inner one.
    list.AddJoinClause(QStringLiteral("Contact.Category"), QStringLiteral("a = b"), true);
    list.AddJoinClause(QStringLiteral("Contact.Category"), QStringLiteral("A = B"), false);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetPath(1)->Count(), 1);
    EXPECT_FALSE(list.GetPath(1)->IsOuterJoin());
}


// ---- Broker: one operation per attribute map ---------------------------------------------------

class TBrkDerived : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    // The default argument also allows an object without a connector; the broker tests pass the
    // fixture's.
    explicit TBrkDerived(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
};

} // namespace

const TClassInfo& TBrkDerived::ClassInfo()
{
    // Built on the first call and shared afterwards. The name must equal the one registered in the
    // model, since it ties the objects to their metadata, and the factory signature matches the
    // constructor above.
    static const TClassInfo info(TClassInfoBuilder<TBrkDerived>("TBrkDerived").Parent<TPersaObject>().Factory<TPersaConnector*>());
    return info;
}

namespace {

// Records every map it is given and answers as `answer` says.
class TRecordingResolver : public TPersaCustomResolver
{
public:
    using TPersaCustomResolver::TPersaCustomResolver;
    // One entry per resolver call, in order, as the operation and the map's name: "store Derived".
    QStringList Calls;
    // Decides the outcome of each map operation through the info it is given. A test replaces it
    // to report a conflict, to fail one map, to report nothing or to throw.
    std::function<void(const QString& map, TPersaOperationInfo&)> Answer = [](const QString&, TPersaOperationInfo& info) {
        info.Success = true;
    };

protected:
    void record(const char* op, TPersaAttributeMap* map, TPersaOperationInfo& info)
    {
        // Recorded before the answer is given, so a call whose answer throws is listed too.
        Calls.append(QString::fromLatin1(op) + QLatin1Char(' ') + map->Name());
        Answer(map->Name(), info);
    }
    void InternalStoreMap(TPersaObject*, TPersaAttributeMap* map, TPersaConflictAction, TPersaOperationInfo& info) override
    {
        record("store", map, info);
    }
    void InternalRetrieveMap(TPersaObject*, const QString&, TPersaAttributeMap* map, TPersaConflictAction,
                             TPersaOperationInfo& info, TPersaAbstractObjectData* data) override
    {
        // While a retrieve runs, the broker must expose the same data object that it hands to the
        // resolver.
        EXPECT_EQ(data, Broker()->ObjectData());
        record("retrieve", map, info);
    }
    void InternalDisposeMap(TPersaObject*, TPersaAttributeMap* map, TPersaConflictAction, TPersaOperationInfo& info) override
    {
        record("dispose", map, info);
    }
};

class PersaRelationalBroker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TPersaClassMetadatas* classes = PersaModel()->ClassMetadatas();
        // The names are cut after the four letters "TBrk", giving the storage names Base and
        // Derived. The fifth letter chooses the attribute: B for TBrkBase gives A, while D for
        // TBrkDerived gives B.
        for (const char* name : {"TBrkBase", "TBrkDerived"}) {
            TPersaClassMetadata* cls = classes->Add();
            FClasses.emplace_back(cls);
            cls->SetName(QString::fromLatin1(name));
            cls->SetStorageName(QString::fromLatin1(name + 4));
            cls->SetPersistence(TPersaPersistence::peStored);
            TPersaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
            attribute->SetName(QString::fromLatin1(name[4] == 'B' ? "A" : "B"));
            attribute->SetAttributeType(TPersaAttributeType::atString);
        }
        // Index 1 is TBrkDerived, the second name of the loop. Its objects therefore have two
        // maps, Derived and the inherited Base.
        FClasses[1]->SetParentName(QStringLiteral("TBrkBase"));
        Broker = FConnector.TestBroker();
        Resolver = std::make_unique<TRecordingResolver>(Broker);
        // The broker receives a plain pointer and the fixture remains the owner, so one recorder
        // serves every map and collects all calls in a single list.
        Broker->Resolver = [this](TPersaAttributeMap*) { return Resolver.get(); };
    }
    void TearDown() override { FClasses.clear(); }

    std::vector<std::unique_ptr<TPersaClassMetadata>> FClasses;
    TTestConnector FConnector;
    TTestBroker* Broker = nullptr;
    // Declared after the connector and so destroyed before it, while the broker the resolver was
    // built on still exists.
    std::unique_ptr<TRecordingResolver> Resolver;
};

TEST_F(PersaRelationalBroker, EveryMapOfANewObjectTheRootFirst)
{
    TBrkDerived object(&FConnector);
    EXPECT_TRUE(Broker->StoreObject(&object, TPersaConflictAction::caFail));
    // The map of the object's own class comes first and that of its ancestor second; here the root
    // is Derived, not Base.
    EXPECT_EQ(Resolver->Calls, QStringList({"store Derived", "store Base"}));
}

TEST_F(PersaRelationalBroker, PersistentObjectWithoutChangesTouchesOnlyTheRootUnlessAConflictWasSeen)
{
    TBrkDerived object(&FConnector);
    // A persistent id makes the object count as already stored. As nothing has changed, the Base
    // map has nothing to write and is skipped.
    object.SetPersistentId(QStringLiteral("1"));
    EXPECT_TRUE(Broker->StoreObject(&object, TPersaConflictAction::caFail));
    EXPECT_EQ(Resolver->Calls, QStringList({"store Derived"}));
    Resolver->Calls.clear();
    Resolver->Answer = [](const QString&, TPersaOperationInfo& info) {
        info.Success = true;
        // The root still succeeds but reports a conflict, which makes the broker store the
        // remaining maps as well, although the object has no changes.
        info.Conflict = true;
    };
    EXPECT_TRUE(Broker->StoreObject(&object, TPersaConflictAction::caFail));
    EXPECT_EQ(Resolver->Calls, QStringList({"store Derived", "store Base"}));
}

TEST_F(PersaRelationalBroker, RetrieveStopsAtAMissingRootAndForgetsItsData)
{
    TBrkDerived object(&FConnector);
    TPersaAbstractObjectData data;
    // Success is left unset, so the root counts as not found and Base is never asked.
    Resolver->Answer = [](const QString&, TPersaOperationInfo& info) { info.Conflict = true; };
    EXPECT_FALSE(Broker->RetrieveObject(&object, QStringLiteral("1"), TPersaConflictAction::caFail, &data));
    EXPECT_EQ(Resolver->Calls, QStringList({"retrieve Derived"}));
    EXPECT_EQ(Broker->ObjectData(), nullptr);

    // Another map that is not found does not change the answer of a retrieve.
    Resolver->Calls.clear();
    Resolver->Answer = [](const QString& map, TPersaOperationInfo& info) { info.Success = map == "Derived"; };
    EXPECT_TRUE(Broker->RetrieveObject(&object, QStringLiteral("1"), TPersaConflictAction::caFail, &data));
    EXPECT_EQ(Resolver->Calls, QStringList({"retrieve Derived", "retrieve Base"}));

    // The broker must let go of the caller's data even when the resolver throws; otherwise it
    // would keep a pointer to an object that may soon be gone.
    Resolver->Answer = [](const QString&, TPersaOperationInfo&) { throw EPersaError(QStringLiteral("boom")); };
    EXPECT_THROW(Broker->RetrieveObject(&object, QStringLiteral("1"), TPersaConflictAction::caFail, &data), EPersaError);
    EXPECT_EQ(Broker->ObjectData(), nullptr);
}

TEST_F(PersaRelationalBroker, AFailedMapFailsTheWholeStoreOrDispose)
{
    TBrkDerived object(&FConnector);
    object.SetId(QStringLiteral("X1"));
    // The root succeeds and Base fails. For a store this raises an exception that names the failed
    // map, unlike the retrieve above, which tolerates it.
    Resolver->Answer = [](const QString& map, TPersaOperationInfo& info) { info.Success = map == "Derived"; };
    try {
        Broker->StoreObject(&object, TPersaConflictAction::caFail);
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Base"))) << e.Message().toStdString();
    }
    EXPECT_THROW(Broker->DisposeObject(&object, TPersaConflictAction::caFail), EPersaError);

    // A map whose resolver reports nothing has not succeeded: the root
    // map's success is not passed on to it.
    Resolver->Answer = [](const QString& map, TPersaOperationInfo& info) {
        if (map == "Derived")
            info.Success = true;
    };
    EXPECT_THROW(Broker->StoreObject(&object, TPersaConflictAction::caFail), EPersaError);
    EXPECT_THROW(Broker->DisposeObject(&object, TPersaConflictAction::caFail), EPersaError);
    TPersaAbstractObjectData data;
    // The same resolver answers still make a retrieve succeed, because there only the root map
    // decides.
    EXPECT_TRUE(Broker->RetrieveObject(&object, QStringLiteral("X1"), TPersaConflictAction::caFail, &data));
}

TEST_F(PersaRelationalBroker, TheResolverLearnsWhenANestedStoreFails)
{
    TBrkDerived object(&FConnector);
    object.SetId(QStringLiteral("R1"));
    // Starts as true so that the false expected after the first store must have been written by
    // the call.
    bool conflict = true;
    Resolver->StoreObject(&object, conflict);
    EXPECT_FALSE(conflict);
    // Reporting no success makes the nested store fail. The resolver's StoreObject turns that into
    // the conflict flag, where the broker's own StoreObject would throw.
    Resolver->Answer = [](const QString&, TPersaOperationInfo&) {};
    TBrkDerived refused(&FConnector);
    refused.SetId(QStringLiteral("R2"));
    Resolver->StoreObject(&refused, conflict);
    EXPECT_TRUE(conflict);
}

TEST_F(PersaRelationalBroker, StatementCacheCapacity)
{
    TTestConnector connector;
    // Set before the broker is constructed, because the broker takes its initial capacity from the
    // connector.
    connector.SetDefaultStatementCacheCapacity(8);
    TTestBroker broker(&connector);
    EXPECT_EQ(broker.StatementCacheCapacity(), 8);
    EXPECT_TRUE(broker.AutoGenerateStdFields());
    // A capacity of zero leaves the broker without a cache object, so callers have to expect a
    // null StatementCache().
    broker.SetStatementCacheCapacity(0);
    EXPECT_EQ(broker.StatementCache(), nullptr);
    EXPECT_THROW(TRecordingResolver(nullptr), EPersaError);
}

TEST(TPersaStatementCache, KeepsStatementsUntilTheirDataSetGoes)
{
    TPersaStatementCache cache;
    // The capacity of one does not force out statements whose data sets still exist: three entries
    // are held further down.
    cache.SetCapacity(1);
    EXPECT_EQ(cache.AddStatement(QStringLiteral("b"), nullptr), -1);
    auto* first = new TClientDataSet;
    auto* second = new TClientDataSet;
    auto* third = new TClientDataSet;
    // The index returned is the place in sorted order. "SELECT a" goes in front of "SELECT b" and
    // pushes it to 1, and "SELECT c" follows at 2.
    EXPECT_EQ(cache.AddStatement(QStringLiteral("SELECT b"), first), 0);
    EXPECT_EQ(cache.AddStatement(QStringLiteral("SELECT a"), second), 0);
    EXPECT_EQ(cache.AddStatement(QStringLiteral("SELECT c"), third), 2);
    EXPECT_EQ(cache.Count(), 3);
    // A text already present is refused with an exception, so the cache does not take this data
    // set and the test keeps ownership of it.
    auto duplicate = std::make_unique<TClientDataSet>();
    EXPECT_THROW(cache.AddStatement(QStringLiteral("SELECT a"), duplicate.get()), EListError);
    // Texts that differ only in case are other statements: a literal or a
    // delimited name of another case selects other rows.
    EXPECT_EQ(cache.GetStatement(QStringLiteral("select b")), nullptr);
    EXPECT_EQ(cache.GetStatement(QStringLiteral("SELECT B")), nullptr);
    auto* other = new TClientDataSet;
    // Sorting is case-sensitive too: the capital B comes before the small a, hence index 0.
    EXPECT_EQ(cache.AddStatement(QStringLiteral("SELECT B"), other), 0);
    EXPECT_EQ(cache.GetStatement(QStringLiteral("SELECT B"))->StatementDataSet(), other);
    EXPECT_TRUE(cache.RemoveStatement(QStringLiteral("SELECT B")));
    TPersaStatement* statement = cache.GetStatement(QStringLiteral("SELECT b"));
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->StatementDataSet(), first);
    EXPECT_EQ(statement->ReleaseDataSetRef(), 1);
    EXPECT_EQ(cache.GetStatement(QStringLiteral("none")), nullptr);
    EXPECT_EQ(cache.IndexOfStatementDataSet(third), 2);
    // Its entry "SELECT a" stands at index 0, so the third data set moves from 2 to 1 once it is
    // gone.
    delete second; // the cache learns it and drops the entry
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.IndexOfStatementDataSet(third), 1);
    EXPECT_FALSE(cache.RemoveStatement(QStringLiteral("select b")));
    EXPECT_TRUE(cache.RemoveStatement(QStringLiteral("SELECT b")));
    // Removing a text that is no longer there only returns false. After this, "SELECT c" is the
    // one entry left.
    EXPECT_FALSE(cache.RemoveStatement(QStringLiteral("SELECT b")));
    EXPECT_EQ(cache.Count(), 1);
}


// ---- Connection-based connector ---------------------------------------------------------------

class TTestConnectionConnector : public TPersaConnectionBasedConnector
{
public:
    // Counts the calls of the hook below, so the test can tell a real change of connection from a
    // repeated assignment.
    int Changes = 0;

protected:
    TPersaBroker* CreateBroker() override { return new TTestBroker(this); }
    void AfterConnectionChange() override { ++Changes; }
};

TEST(TPersaConnectionBasedConnector, FollowsItsConnection)
{
    TTestConnectionConnector connector;
    try {
        // Asking for a missing connection throws instead of returning null; HasConnection is the
        // question that can be asked at any time. Connect fails in the same way and leaves the
        // connector disconnected.
        connector.Connection();
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connessione non assegnata"));
    }
    EXPECT_THROW(connector.Connect(), EPersaError);
    EXPECT_FALSE(connector.Connected());

    // Held by a plain pointer because the test deletes it itself further down, while the connector
    // still refers to it.
    auto* connection = new TCustomConnection;
    connector.SetConnection(connection);
    EXPECT_TRUE(connection->LoginPrompt());
    connector.Connect();
    EXPECT_TRUE(connection->Connected());
    // Treating this as a change would drop the open connection and call the hook a second time;
    // the count of 1 rules that out.
    connector.SetConnection(connection); // the same one: stays connected
    EXPECT_TRUE(connector.Connected());
    EXPECT_EQ(connector.Changes, 1);
    // The connector's login prompt follows the setting of its connection, so a change made on the
    // connection is visible at once.
    connection->SetLoginPrompt(false);
    EXPECT_FALSE(connector.LoginPrompt());

    delete connection; // the connector forgets it
    EXPECT_FALSE(connector.HasConnection());
    EXPECT_FALSE(connector.Connected());
}

} // namespace
