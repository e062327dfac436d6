#include "ModelSyncTestSupport.h"

#include "ZoppoMetadataHelpers.h"
#include "ZoppoTypes.h"

#include "Exceptions.h"

#include <QDateTime>
#include <QDirIterator>

namespace {

QString expectedFolder(const char* name)
{
    return QStringLiteral(TAVORIN_TEST_DATA "/modelsync/") + QLatin1String(name) + u'/';
}

QStringList yamlFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.yaml")}, QDir::Files, QDir::Name);
}

class ZoppoModelCreatorTest : public ModelSyncTest
{
protected:
    // Two modules: sales (customers and orders with their lines as a
    // container) and stock (order lines, a cached country table).
    void buildDictionary()
    {
        GUILanguages = QStringLiteral("ITA;ENG");
        makeModule(QStringLiteral("MSales"));
        makeModule(QStringLiteral("MStock"));
        TPersaObjectPtr<TDictTable> country = makeTable(QStringLiteral("TCountry"), QStringLiteral("MStock"),
                                                        QStringLiteral("Nazioni"));
        country->SetTabCache(true);
        addField(country.get(), QStringLiteral("Code"), 1, 2);
        country->Store();

        TPersaObjectPtr<TDictTable> customer =
            makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"), QStringLiteral("Cliente"));
        customer->SetDescription2(QStringLiteral("Customer"));
        TDictField* name = addField(customer.get(), QStringLiteral("Name"), 1, 50);
        name->SetFldRqd(true);
        name->SetFldEditCap(QStringLiteral("Ragione sociale"));
        name->SetFldEditCap2(QStringLiteral("Company name"));
        name->SetFldColTit2(QStringLiteral("Company"));
        addField(customer.get(), QStringLiteral("Code"), 1, 3)->SetFldRdOnly(true);
        addField(customer.get(), QStringLiteral("Notes"), DictFieldTypes::Memo);
        TDictField* colour = addField(customer.get(), QStringLiteral("Colour"), DictFieldTypes::Colour);
        colour->SetFldHidden(true);
        addField(customer.get(), QStringLiteral("Born"), DictFieldTypes::Date);
        // Type names no data type of the framework knows.
        addField(customer.get(), QStringLiteral("Page"), DictFieldTypes::WideMemo);
        addField(customer.get(), QStringLiteral("Letter"), DictFieldTypes::FmtMemo);
        TDictField* balance = addField(customer.get(), QStringLiteral("Balance"), DictFieldTypes::Float, 12);
        balance->SetFldDec(2);
        balance->SetFldDispWidth(15);
        balance->SetFldDflVal(QStringLiteral("0"));
        TDictField* nation = addField(customer.get(), QStringLiteral("Nation"), DictFieldTypes::Reference);
        nation->SetFldLkClass(QStringLiteral("TCountry"));
        customer->Store();

        TPersaObjectPtr<TDictTable> line =
            makeTable(QStringLiteral("TOrderLine"), QStringLiteral("MStock"), QStringLiteral("Riga ordine"));
        TPersaObjectPtr<TDictTable> order =
            makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), QStringLiteral("Ordine"));
        order->SetTabPhName(QStringLiteral("ORDERS"));
        TDictField* number = addField(order.get(), QStringLiteral("Number"), DictFieldTypes::Integer);
        number->SetFldRqd(true);
        TDictField* client = addField(order.get(), QStringLiteral("Customer"), DictFieldTypes::Reference);
        client->SetFldLkClass(QStringLiteral("TCustomer"));
        client->SetFldRqd(true);
        TDictField* lines = addField(order.get(), QStringLiteral("Lines"), DictFieldTypes::Container);
        lines->SetFldLkClass(QStringLiteral("TOrderLine"));
        order->Store();

        addField(line.get(), QStringLiteral("Quantity"), DictFieldTypes::Integer);
        TDictField* master = addField(line.get(), QStringLiteral("OrderRef"), DictFieldTypes::Reference);
        master->SetFldLkClass(QStringLiteral("TOrder"));
        master->SetFldContainer(QStringLiteral("LINES"));
        addField(line.get(), QStringLiteral("Price"), DictFieldTypes::Currency);
        line->Store();
    }

    // Every model file equals its expected file byte for byte, and no
    // other file is there.
    void expectModels(const QString& expected)
    {
        EXPECT_EQ(yamlFiles(modelsPath), yamlFiles(expected));
        for (const QString& name : yamlFiles(expected)) {
            const QByteArray actual = bytesOf(modelsPath + name);
            EXPECT_EQ(actual.toStdString(), bytesOf(expected + name).toStdString()) << name.toStdString();
        }
        // MODELSYNC_DUMP=folder keeps the files written, for review.
        if (const QByteArray dump = qgetenv("MODELSYNC_DUMP"); !dump.isEmpty()) {
            const QString folder = QString::fromLocal8Bit(dump) + u'/' + QDir(expected).dirName() + u'/';
            QDir().mkpath(folder);
            for (const QString& name : yamlFiles(modelsPath)) {
                QFile::remove(folder + name);
                QFile::copy(modelsPath + name, folder + name);
            }
        }
    }

    // Sets every model file's time into the past; a file written later
    // has a newer one.
    void ageFiles()
    {
        const QDateTime past = QDateTime::fromSecsSinceEpoch(946684800);
        for (const QString& name : yamlFiles(modelsPath)) {
            QFile file(modelsPath + name);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
        }
    }
    QStringList writtenFiles()
    {
        QStringList written;
        const QDateTime past = QDateTime::fromSecsSinceEpoch(946684800);
        for (const QString& name : yamlFiles(modelsPath))
            if (QFileInfo(modelsPath + name).lastModified() != past)
                written << name;
        return written;
    }
};

TEST_F(ZoppoModelCreatorTest, TwoPassesKeepHandEditsAndWriteOnlyWhatChanged)
{
    buildDictionary();
    // The project as a user left it after an earlier run and some editing.
    for (const QString& name : yamlFiles(expectedFolder("project")))
        ASSERT_TRUE(QFile::copy(expectedFolder("project") + name, modelsPath + name));

    runPasses({QStringLiteral("MSales"), QStringLiteral("MStock")});
    expectModels(expectedFolder("first"));

    // Nothing changed: nothing is written.
    ageFiles();
    log.clear();
    runPasses({QStringLiteral("MSales"), QStringLiteral("MStock")});
    EXPECT_EQ(writtenFiles(), QStringList());
    expectModels(expectedFolder("first"));

    // A new column and a changed caption touch their model only.
    TDictTable* customer = retrieveTable(QStringLiteral("TCustomer"));
    addField(customer, QStringLiteral("Email"), 1, 80);
    customer->GetFieldByPhName(QStringLiteral("BORN"))->SetFldEditCap(QStringLiteral("Nato il"));
    customer->Store();
    runPasses({QStringLiteral("MSales"), QStringLiteral("MStock")});
    EXPECT_EQ(writtenFiles(), QStringList{QStringLiteral("Customer.yaml")});
    expectModels(expectedFolder("changed"));

    ageFiles();
    runPasses({QStringLiteral("MSales"), QStringLiteral("MStock")});
    EXPECT_EQ(writtenFiles(), QStringList());
}

} // namespace
