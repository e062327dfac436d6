/*
 * Checks the two ways in which the second-language texts of dictionary classes are filled: by
 * asking a translation service, played here by a local HTTPS server, and by reading translation
 * files from a folder. In the first fixture a request from dm reaches route(), which notes the
 * text in translated and answers with Translation(); the tests compare the stored table with both.
 * The service settings and the subscription key are shared by the whole process, so SetUp points
 * them at the server and TearDown resets them. The second fixture writes its own files and lets
 * LoadTrxRepository match them with a table.
 */
#include "WorkspaceTestSupport.h"

#include "CDSTranslator.h"
#include "DictModel.h"
#include "Exceptions.h"
#include "PzMSAzureTranslator.h"
#include "TestHttpsServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Distinctive, so that a search of the request targets and error messages cannot match by chance.
const QString Key = QStringLiteral("secret-key-0123");

// The service's answers: a few known texts, anything else upper-cased.
QString Translation(const QString& text)
{
    // The placeholder comes back split by a space, as the caller has to mend it to "Total %s".
    if (text == QLatin1String("Totale %s"))
        return QStringLiteral("Total % s");
    // 32 characters, two more than the caption keeps, so the stored text shows the cut.
    if (text == QLatin1String("Importo riga"))
        return QStringLiteral("Overall amount of the order line");
    // Upper case makes a translated text easy to tell from its source: "Nome" gives "NOME".
    return text.toUpper();
}

class DTavorinTranslationsTest : public WorkspaceTest
{
protected:
    static void SetUpTestSuite()
    {
        WorkspaceTest::SetUpTestSuite();
        // Made once and shared by the suite's tests; the base's set-up runs first and its
        // tear-down last.
        Certs = new TestCertificates;
    }
    static void TearDownTestSuite()
    {
        delete Certs;
        Certs = nullptr;
        WorkspaceTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // A failed assertion ends SetUp and skips the test body, but TearDown still runs, so it
        // must cope with a server that was never made.
        ASSERT_TRUE(Certs->Ok) << Certs->Error.toStdString();
        server = std::make_unique<TestHttpsServer>(*Certs, "server");
        ASSERT_TRUE(server->Listening);
        server->OnRequest = [this](const HttpRequest& r) { return route(r); };
        // A reference to the shared settings, changed in place. The certificate authority file
        // belongs to the same set as the server's certificate, which lets the client's TLS check
        // succeed.
        TTranslatorServiceSettings& settings = TranslatorServiceSettings();
        settings.TokenHost = server->Host();
        settings.TranslateHost = server->Host();
        settings.CACertificatesFile = Certs->File("ca.pem");
        openSample();
        AzureSubscriptionKey = Key;
        // Needs the dictionary context that openSample() prepares, so it comes after it.
        makeGadget();
    }
    void TearDown() override
    {
        // The client goes before the settings are reset, so that none made for this server is left
        // for the next test.
        FreeTranslatorClient();
        TranslatorServiceSettings() = TTranslatorServiceSettings();
        AzureSubscriptionKey.clear();
        WorkspaceTest::TearDown();
    }

    // Answers a token request with a fixed token and treats every other target as a translation.
    // The token comes before the failure switch, so a failing service still hands out tokens and
    // the error arises at the translation itself.
    HttpResponse route(const HttpRequest& r)
    {
        HttpResponse response;
        if (r.Target.startsWith("/sts/v1.0/issueToken")) {
            response.Body = "token-1";
            return response;
        }
        if (failTranslations) {
            response.Status = 500;
            response.Reason = "Internal Server Error";
            response.Body = "the service is down";
            return response;
        }
        // The body is read as [{"Text": "Nome"}]. Only the first element is looked at, so the
        // count in translated relies on one text per request.
        const QString text = QJsonDocument::fromJson(r.Body).array().at(0).toObject().value("Text").toString();
        translated << text;
        QJsonObject item{{"text", Translation(text)}, {"to", "en"}};
        // The answer has the form [{"translations": [{"text": "NOME", "to": "en"}]}].
        QJsonObject entry{{"translations", QJsonArray{item}}};
        response.Body = QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact);
        return response;
    }

    // Stores the table TGadget with three fields, one for each case: Nome has three equal texts,
    // Totale three different ones, and Kept has second texts that must survive. The value given as
    // second goes into all three second texts of a field.
    void makeGadget()
    {
        TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(dm->icDictXML));
        table->SetTabLgName(QStringLiteral("TGadget"));
        table->SetModuleName(QStringLiteral("MPRODUCTS"));
        table->SetDescription(QStringLiteral("Aggeggio"));
        table->SetDescription2(QString());
        auto add = [&](const char* name, const char* description, const char* title, const char* caption,
                       const char* second) {
            TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(dm->icDictXML));
            table->_DictFields->Add(field.get());
            // The pointer lets go only after Add has returned, so a field whose Add raises is
            // still freed.
            TDictField* f = field.release();
            f->SetFldLgName(QString::fromUtf8(name));
            f->SetDescription(QString::fromUtf8(description));
            f->SetFldColTit(QString::fromUtf8(title));
            f->SetFldEditCap(QString::fromUtf8(caption));
            f->SetDescription2(QString::fromUtf8(second));
            f->SetFldColTit2(QString::fromUtf8(second));
            f->SetFldEditCap2(QString::fromUtf8(second));
        };
        add("Nome", "Nome", "Nome", "Nome", "");
        add("Totale", "Totale %s", "Tot.", "Importo riga", "");
        add("Kept", "Tenuto", "Tenuto", "Tenuto", "Kept already");
        table->Store();
    }
    TPersaObjectPtr<TDictTable> gadget()
    {
        return TPersaObjectPtr<TDictTable>(TDictTable::Retrieve(QStringLiteral("TGADGET"), false, true, dm->icDictXML));
    }
    // Joins the three second texts so that one comparison covers them; a field with none gives
    // "||".
    static QString texts(TDictField* f)
    {
        return f->Description2() + u'|' + f->FldColTit2() + u'|' + f->FldEditCap2();
    }

    static TestCertificates* Certs;
    std::unique_ptr<TestHttpsServer> server;
    // The texts in the order they were requested, repeats kept, so a count shows how often one was
    // asked for.
    QStringList translated;
    bool failTranslations = false;
};

TestCertificates* DTavorinTranslationsTest::Certs = nullptr;

TEST_F(DTavorinTranslationsTest, OnlyEmptySecondTextsAreFilledAndPlaceholdersMended)
{
    QStringList steps;
    // The class is found although its name is given in lower case. A step other than 1 would make
    // the callback answer false and stop the run, which the check of done would show. The last
    // argument false fills texts; true empties them.
    const bool done = dm->UpdateTranslations(QStringLiteral("tgadget"), [&](const QString& text, int step) {
        steps << text;
        return step == 1;
    }, false);
    EXPECT_TRUE(done);
    auto table = gadget();
    EXPECT_EQ(table->Description2(), QStringLiteral("AGGEGGIO"));
    TDictField* name = table->GetFieldByLgName(QStringLiteral("Nome"));
    TDictField* total = table->GetFieldByLgName(QStringLiteral("Totale"));
    TDictField* kept = table->GetFieldByLgName(QStringLiteral("Kept"));
    // One translation serves all three texts when they are equal.
    EXPECT_EQ(texts(name), QStringLiteral("NOME|NOME|NOME"));
    EXPECT_EQ(translated.count(QStringLiteral("Nome")), 1);
    // "Totale %s" comes back as "Total % s" and is mended, "Tot." is upper-cased, and the
    // caption's 32 characters are cut to 30.
    EXPECT_EQ(texts(total), QStringLiteral("Total %s|TOT.|Overall amount of the order li"));
    EXPECT_EQ(texts(kept), QStringLiteral("Kept already|Kept already|Kept already"));
    EXPECT_FALSE(translated.contains(QStringLiteral("Tenuto")));
    // Progress per field when one class is asked for.
    EXPECT_EQ(steps.size(), table->DictFieldCount());
    // Only this table was asked about.
    EXPECT_FALSE(translated.contains(QStringLiteral("Nazione")));
    for (const HttpRequest& r : server->Requests)
        EXPECT_FALSE(r.Target.contains(Key.toUtf8())) << "the key went into an address";
}

TEST_F(DTavorinTranslationsTest, AStopEndsWithFalseAndEmptyingClearsOnlyTheClass)
{
    const QByteArray before = FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TGADGET.1.xml"));
    // The callback refuses at its first call, so the run has to end before a text is sent or a
    // file is written.
    EXPECT_FALSE(dm->UpdateTranslations(QString(), [](const QString&, int) { return false; }, false));
    EXPECT_TRUE(translated.isEmpty());
    EXPECT_EQ(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TGADGET.1.xml")), before);

    // Serves as the control: emptying TGadget must leave another class's file byte for byte the
    // same.
    const QByteArray country = FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml"));
    int steps = 0;
    // The condition always holds, so the callback only counts its calls.
    EXPECT_TRUE(dm->UpdateTranslations(QStringLiteral("TGadget"), [&](const QString&, int) { return ++steps > 0; },
                                       true));
    auto table = gadget();
    EXPECT_EQ(steps, table->DictFieldCount());
    EXPECT_EQ(table->Description2(), QString());
    // Emptying also removes the second texts that filling leaves alone.
    EXPECT_EQ(texts(table->GetFieldByLgName(QStringLiteral("Kept"))), QStringLiteral("||"));
    EXPECT_TRUE(translated.isEmpty());
    EXPECT_EQ(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml")), country);
}

TEST_F(DTavorinTranslationsTest, AFailingServiceRaisesItsErrorWithoutTheKey)
{
    failTranslations = true;
    try {
        dm->UpdateTranslations(QStringLiteral("TGadget"), {}, false);
        // Records the failure without leaving the test, so the check after the handler still runs.
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().contains(Key)) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // The failed run left no partial text in the stored table.
    EXPECT_EQ(gadget()->Description2(), QString());
}

class DTavorinTrxRepositoryTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        openSample();
    }
    // Writes one translation file named after the class. Each row holds, in this order, the
    // property name, the original text, the translation and the status.
    void writeUnitFile(const QString& folder, const QString& className,
                       std::initializer_list<std::array<const char*, 4>> rows)
    {
        QDir().mkpath(folder);
        std::unique_ptr<TCDSTranslator> t(
            TCDSTranslator::CreateCDSTranslator(nullptr, folder + className + QStringLiteral(".xml"),
                                                TAppLanguage::mlEnglish));
        t->OpenCDS();
        for (const auto& row : rows) {
            t->Append();
            t->TypeField()->SetAsString(QStringLiteral("M"));
            t->CompNameField()->SetAsString(className);
            t->PropNameField()->SetAsString(QString::fromUtf8(row[0]));
            t->OrigValueField()->SetAsString(QString::fromUtf8(row[1]));
            t->TrxField()->SetAsString(QString::fromUtf8(row[2]));
            t->StatusField()->SetAsString(QString::fromUtf8(row[3]));
            t->DeletedField()->SetAsBoolean(false);
            t->Post();
        }
        t->SaveReformatXMLUTF8(true);
    }
};

TEST_F(DTavorinTrxRepositoryTest, TranslatedRecordsWhoseOriginalMatchesFillTheSecondTexts)
{
    TPersaObjectPtr<TDictTable> country(TDictTable::Retrieve(QStringLiteral("TCOUNTRY"), false, false, dm->icDictXML));
    ASSERT_TRUE(country);
    TDictField* name = country->GetFieldByPhName(QStringLiteral("COUNTRYNAME"));
    const QString tableText = country->Description();
    // Kept in variables because the rows below hold bare pointers, which must stay valid until
    // writeUnitFile returns.
    const QByteArray title = name->FldColTit().toUtf8();
    const QByteArray caption = name->FldEditCap().toUtf8();
    const QByteArray description = name->Description().toUtf8();
    const QString lgName = name->FldLgName();
    const QByteArray prefix = lgName.toUtf8();
    const QString folder = temp.path() + QStringLiteral("/Trx/ENG/Units/");
    // The first two rows match their originals and have status "*", so they are taken. The caption
    // matches but has status "!", the label's original differs from the field's description, and
    // the last row names an unknown field; these three must change nothing.
    writeUnitFile(folder, QStringLiteral("TCOUNTRY"),
                  {{"_Class_description", tableText.toUtf8().constData(), "Nation", "*"},
                   {(prefix + ".ColumnTitle").constData(), title.constData(), "Title 2", "*"},
                   {(prefix + ".EditCaption").constData(), caption.constData(), "Caption 2", "!"},
                   {(prefix + ".DisplayLabel").constData(), "not the description", "Label 2", "*"},
                   {"Unknown.ColumnTitle", "x", "y", "*"}});
    // A file for a class the dictionary lacks must not stop the load.
    writeUnitFile(folder, QStringLiteral("TNOSUCHCLASS"), {{"_Class_description", "a", "b", "*"}});
    const QString oldCaption2 = name->FldEditCap2();
    const QString oldDescription2 = name->Description2();
    // Given without a closing slash, while the next test gives one; "ENG/Units/" is reached from
    // either form.
    dm->LoadTrxRepository(temp.path() + QStringLiteral("/Trx"));
    TPersaObjectPtr<TDictTable> reread(TDictTable::Retrieve(QStringLiteral("TCOUNTRY"), false, true, dm->icDictXML));
    TDictField* field = reread->GetFieldByPhName(QStringLiteral("COUNTRYNAME"));
    EXPECT_EQ(reread->Description2(), QStringLiteral("Nation"));
    EXPECT_EQ(field->FldColTit2(), QStringLiteral("Title 2"));
    // Not translated, and a different original: untouched.
    EXPECT_EQ(field->FldEditCap2(), oldCaption2);
    EXPECT_EQ(field->Description2(), oldDescription2);
    // With a description present, the label row is a real mismatch and not a comparison with an
    // empty text.
    EXPECT_FALSE(description.isEmpty());
}

TEST_F(DTavorinTrxRepositoryTest, AMissingLanguageFolderIsRefusedNamingIt)
{
    const QByteArray before = FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml"));
    ExpectRaisesWith<Exception>([&] { dm->LoadTrxRepository(temp.path() + QStringLiteral("/Nowhere/")); },
                                {temp.path() + QStringLiteral("/Nowhere/ENG/Units/")});
    EXPECT_EQ(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml")), before);
}

} // namespace
