// The committed sample dictionary applied to an empty database: every
// physical table is created and verifies clean.

#include "DbManagerDictSupport.h"

#include "DCVDbManagerFireDACMessages.h"

using namespace DCVDbManagerFireDACMessages;

class DbManagerOrders : public DbManagerDictFixture
{
protected:
    void SetUp() override
    {
        DbManagerDictFixture::SetUp();
        CopySample(QStringLiteral("Orders"));
        OpenDictionary();
        Open();
    }
    // The error lines of the log.
    QStringList Errors() const
    {
        QStringList out;
        const TStringList& log = FManager->LogResult();
        for (int i = 0; i < log.Count(); ++i)
            if (log[i].startsWith(ERROR_PREFIX() + QStringLiteral(": ")))
                out << log[i];
        return out;
    }
};

TEST_F(DbManagerOrders, CreatedFromTheSampleTheDatabaseVerifiesClean)
{
    EXPECT_TRUE(Create());
    const QString log = Log();
    EXPECT_FALSE(log.contains(Format(CREA_AGGIORNA_TABELLA_FALLITA(), {QString()}).section(u'"', 0, 0)))
        << log.toStdString();
    EXPECT_EQ(Verify().toStdString(), "");
    // The physical tables, and neither the embedded nor the in-memory class.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                  "AND RDB$VIEW_BLR IS NULL ORDER BY 1")),
              (QStringList{"CATEGORY", "COUNTRY", "CREDITNOTE", "CUSTOMER", "INVOICE", "ORDERLINE", "ORDERS",
                           "PRODUCT", "PZPERSAOBJECT", "SHIPMENT"}));
    // The persistence keys point only at tables of the database.
    EXPECT_FALSE(log.contains(u"FK_CUSTOMER_ADDRESS")) << log.toStdString();
    EXPECT_FALSE(log.contains(u"FK_CUSTOMER_AGENT")) << log.toStdString();

    // Applied again, the views, procedures, triggers and scripts of the
    // sample are made without an error (dropping what a pass did not make
    // may fail).
    Create();
    QStringList errors = Errors();
    errors.removeIf([](const QString& line) { return line.contains(QStringLiteral("Delet")); });
    EXPECT_EQ(errors.join(u'\n').toStdString(), "") << Log().toStdString();
}
