/*
 * Provokes failures in exposer data sets and pins down the exception text together with the state
 * left afterwards. MessageOf turns the outcome of a call into one string, so a wrong exception
 * class, a wrong text and a missing exception show up in the same comparison. The tests cover bad
 * classes, subjects and masters, options and Unicode settings that may not change yet, field
 * values that cannot be read or written, and blob streams. Where a refused call is later repeated
 * with success, the condition behind the refusal is lifted first, so the order of the steps
 * matters.
 */
#include "ObjectDataSetFixtures.h"

#include "ClientDataSet.h"
#include "ErrorHook.h"
#include "ObjectHandles.h"
#include "PersaAccessors.h"
#include "PersaPersistence.h"

namespace {

// Runs f and gives "ClassName: message" for an Exception, or "no error" when nothing is thrown, so
// a missing exception fails the comparison with a readable text. Anything thrown outside the
// Exception family passes through to the test framework.
template <class F>
QString MessageOf(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QStringLiteral("no error");
}

} // namespace

// Bad input names the class, field or property, and the data set stays as
// it was.
TEST_F(ObjectDataSetTest, ObjectDataSetBadInputIsNamed)
{
    // The lists, sources and the master are declared ahead of the loop because the lambdas hold
    // them by reference; they outlive the data sets made in it.
    TObjectList wrong(true);
    wrong.Add(new TObjdsPlainItem(1, QStringLiteral("ok")));
    wrong.Add(new TObjdsTag());
    TList holes;
    holes.Add(nullptr);
    TClientDataSet client;
    client.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftInteger);
    client.CreateDataSet();
    TDataSource clientSource;
    clientSource.SetDataSet(&client);
    TObjdsPlainItem master(1, QStringLiteral("Master"));
    TPersaExposer masterExposer;
    masterExposer.SetSubject(&master);
    TDataSource masterSource;
    masterSource.SetDataSet(&masterExposer);

    struct Case {
        const char* what;
        std::function<void(TPersaExposer&)> run;
        const char* message;
    };
    const Case cases[] = {
        {"unregistered class", [](TPersaExposer& ds) {
             ds.SetObjectClassName(QStringLiteral("TNoSuchClass"));
             ds.Open();
         }, "EPersaError: Classe TNoSuchClass non registrata"},
        {"object of another class", [&](TPersaExposer& ds) {
             ds.SetMode(TPersaAccessMode::amContent);
             ds.SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
             ds.SetSubject(&wrong);
             // The list starts with an object of the expected class; Next makes sure that the
             // TObjdsTag behind it is reached.
             ds.Next();
         }, "Exception: Classe TObjdsTag inattesa. Prevista classe TObjdsPlainItem"},
        {"nil object in range", [&](TPersaExposer& ds) {
             ds.SetMode(TPersaAccessMode::amContent);
             ds.SetObjectClassName(QStringLiteral("TObjdsPlainItem"));
             // The nil is the first item, so no Next is needed; the message counts records from 1.
             ds.SetSubject(&holes);
         }, "Exception: Critical error: object not found at record n.1!"},
        {"master of another kind", [&](TPersaExposer& ds) { ds.SetMasterSource(&clientSource); },
         "EPersaError: Master dataset non valido, classe TClientDataSet. Classe TPersaCustomExposer richiesta."},
        {"master property without object", [&](TPersaExposer& ds) {
             // NAME exists in the master but holds a text, not an object; it gets the same message
             // as the property that does not exist at all.
             ds.SetMasterProperty(QStringLiteral("NAME"));
             ds.SetMasterSource(&masterSource);
         }, "EPersaError: NAME non è una proprietà pubblicata dell'oggetto"},
        {"master property missing", [&](TPersaExposer& ds) {
             ds.SetMasterProperty(QStringLiteral("Missing"));
             ds.SetMasterSource(&masterSource);
         }, "EPersaError: Missing non è una proprietà pubblicata dell'oggetto"},
    };
    for (const Case& c : cases) {
        TPersaExposer ds;
        EXPECT_EQ(MessageOf([&] { c.run(ds); }).toStdString(), std::string(c.message)) << c.what;
        // A failed case may leave the data set closed or browsing, but not stuck in an edit or
        // insert.
        EXPECT_FALSE(ds.Active() && ds.State() != TDataSetState::dsBrowse) << c.what;
        // The sources live on for the following cases while ds ends with this pass, so it is
        // unhooked first.
        ds.SetMasterSource(nullptr);
    }
    EXPECT_EQ(MessageOf([] { PersaGetAccessorClass(nullptr); }).toStdString(),
              "EPersaError: Classe di accesso non trovata per la classe nil ");
    EXPECT_EQ(MessageOf([] { TPersaAccessor(nullptr).Subject(); }).toStdString(), "Exception: Subject non assegnato");
}

// Options are locked in two situations: while an insert is open, and after its post for as long as
// the change can still be reverted. ApplyChanges gives up the revert and so frees them.
TEST_F(ObjectDataSetTest, ObjectDataSetOptionsStayWhileChangesArePending)
{
    TPersaExposer* ds = PlainExposer();
    const TPersaExposerOptions options = ds->Options();
    ds->Append();
    EXPECT_EQ(MessageOf([&] { ds->SetOptions({}); }).toStdString(),
              "EPersaError: Non è possibile effettuare questa operazione su un Exposer cambiato");
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Neri"));
    ds->Post();
    // The revert buffer of the remembering data set holds the insert.
    EXPECT_THROW(ds->SetOptions({}), EPersaError);
    // Neither of the two refused calls may have changed part of the set.
    EXPECT_EQ(ds->Options(), options);
    EXPECT_TRUE(ds->IsChanged());
    ds->ApplyChanges();
    EXPECT_FALSE(ds->IsChanged());
    // Once applied, and with the insert over, the options may change.
    ds->SetOptions({TPersaExposerOption::eoAutoApply});
    EXPECT_EQ(ds->Options(), TPersaExposerOptions{TPersaExposerOption::eoAutoApply});
}

// The exposer's Unicode flag has to match the connector's, so the connector is switched first and
// the exposer after it. The fields get their wide types only in the check after Reset, which
// rebuilds them.
TEST_F(ObjectDataSetTest, ObjectDataSetUnicodeFollowsTheConnector)
{
    TObjdsStore store;
    auto order = store.NewOrder(QStringLiteral("1"), QStringLiteral("Uno"));
    TPersaExposer ds;
    ds.SetSubject(order.get());
    EXPECT_FALSE(ds.UseUnicode());
    EXPECT_EQ(MessageOf([&] { ds.SetUseUnicode(true); }).toStdString(),
              "EPersaError: Errore: Unicode dell'exposer non corrisponde a Unicode del connector in uso.");
    EXPECT_FALSE(ds.UseUnicode());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name"))->DataType(), TFieldType::ftString);
    store.Connector().SetUseUnicode(true);
    ds.SetUseUnicode(true);
    ds.Reset();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Name"))->DataType(), TFieldType::ftWideString);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Notes"))->DataType(), TFieldType::ftWideMemo);
}

// A value that cannot be read or written: OnFieldError decides, else an
// error naming the field and the value; EAbort passes unchanged.
TEST_F(ObjectDataSetTest, ObjectDataSetFieldErrors)
{
    TObjdsStore store;
    auto order = store.NewOrder(QStringLiteral("1"), QStringLiteral("ABC"));
    TPersaAttributeMetadata* name = TPersaObject::Metadata(TObjdsOrder::ClassInfo())->AttributeMetadatas()->Find("Name");
    // The metadata is found through the class, not through this order, so the restriction reaches
    // beyond this test's objects and has to be taken back below. With A..Z allowed, 'ABC' is valid
    // and 'abc' is refused.
    name->SetValidCharsString(QStringLiteral("A..Z"));
    TPersaExposer ds;
    ds.SetSubject(order.get());
    ds.Edit();
    const QString message = MessageOf([&] { ds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("abc")); });
    // Only the beginning is compared, up to the reason for the refusal. The field is named by its
    // display label, "Order name", not by its field name.
    EXPECT_TRUE(message.startsWith(QStringLiteral("EPersaError: Errore di scrittura del valore 'abc' nel campo Order name: ")))
        << message.toStdString();
    EXPECT_EQ(order->Name(), QStringLiteral("ABC"));
    int calls = 0;
    ds.OnFieldError = [&](TObject*, const Exception&, TField* field, const Variant& value, bool write, bool& handled) {
        ++calls;
        EXPECT_EQ(field->FieldName(), QStringLiteral("Name"));
        EXPECT_EQ(VarToStr(value), QStringLiteral("abc"));
        EXPECT_TRUE(write);
        // Setting handled swallows the error, so the assignment below returns normally.
        handled = true;
    };
    ds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("abc"));
    EXPECT_EQ(calls, 1);
    ds.Cancel();
    name->SetValidCharsString(QString());

    // Reading: a translation that fails.
    bool abort = false;
    // The handler of the write part would swallow the read error as well, so it is removed first.
    ds.OnFieldError = {};
    // The abort flag is captured by reference: the same handler first throws a conversion error,
    // which gets wrapped with the field name, and later an EAbort, which must come out unwrapped.
    ds.OnTranslate = [&](TObject*, TField* field, Variant&, bool write) {
        if (!write && field->FieldName() == u"Amount") {
            if (abort)
                Abort();
            throw EConvertError(QStringLiteral("bad amount"));
        }
    };
    EXPECT_EQ(MessageOf([&] { ds.Refresh(); }).toStdString(),
              "EPersaError: Errore di lettura del valore del campo 'Amount': bad amount");
    abort = true;
    EXPECT_EQ(MessageOf([&] { ds.Refresh(); }).toStdString(), "EAbort: Operation aborted");
    // With the read error handled, Refresh runs to its end and the field without a readable value
    // gives 0.
    ds.OnFieldError = [](TObject*, const Exception&, TField*, const Variant&, bool, bool& handled) { handled = true; };
    abort = false;
    ds.Refresh();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Amount"))->AsFloat() == 0);
}

TEST_F(ObjectDataSetTest, ObjectDataSetBlobStreamReadsAndWritesTheAttribute)
{
    TObjdsStore store;
    auto order = store.NewOrder(QStringLiteral("1"), QStringLiteral("Uno"));
    order->_Picture->SetBytes(QByteArray("old picture"));
    TPersaExposer ds;
    ds.SetSubject(order.get());
    auto* picture = static_cast<TBlobField*>(ds.FieldByName(QStringLiteral("Picture")));
    EXPECT_EQ(picture->AsBytes(), QByteArray("old picture"));
    // Writing needs edit mode.
    EXPECT_EQ(MessageOf([&] { ds.CreateBlobStream(picture, TBlobStreamMode::bmWrite); }).toStdString(),
              "EDatabaseError: Dataset not in edit or insert mode");
    ds.Edit();
    {
        // Opening for writing empties the attribute at once, before the first byte is written.
        std::unique_ptr<TStream> stream = ds.CreateBlobStream(picture, TBlobStreamMode::bmWrite);
        EXPECT_EQ(order->_Picture->Size(), 0);
        stream->WriteBuffer(QByteArray("new"));
        // After "new" the size is 3, so one back from the end is position 2. Writing "W!" there
        // replaces the 'w' and adds a byte, which gives "neW!".
        EXPECT_EQ(stream->Seek(-1, TSeekOrigin::soEnd), 2);
        stream->WriteBuffer(QByteArray("W!"));
        // The position is 4 here; going back 10 would end at -6 and stops at 0 instead.
        EXPECT_EQ(stream->Seek(-10, TSeekOrigin::soCurrent), 0);
    }
    EXPECT_EQ(order->_Picture->Bytes(), QByteArray("neW!"));
    EXPECT_TRUE(picture->Modified());
    // Bytes written through a stream belong to the edit like any other change, so Cancel brings
    // the old picture back.
    ds.Cancel();
    EXPECT_EQ(order->_Picture->Bytes(), QByteArray("old picture"));
    // A read-only field refuses a writing stream.
    ds.Edit();
    picture->SetReadOnly(true);
    EXPECT_EQ(MessageOf([&] { ds.CreateBlobStream(picture, TBlobStreamMode::bmReadWrite); }).toStdString(),
              "EDatabaseError: Field 'Picture' cannot be modified");
    picture->SetReadOnly(false);
    // A failure after the write reaches the error hook, not the caller.
    QStringList reported;
    // The hook refers to the local list, so the old hook must be back in place before the test
    // ends.
    TErrorHook old = SetErrorHook([&](const Exception& e) { reported << e.Message(); });
    // The exception is raised while the stream is written or released; neither may let it out, and
    // it must be reported exactly once.
    picture->OnChange = [](TField*) { throw EDatabaseError(QStringLiteral("change refused")); };
    {
        std::unique_ptr<TStream> stream = ds.CreateBlobStream(picture, TBlobStreamMode::bmWrite);
        stream->WriteBuffer(QByteArray("x"));
    }
    SetErrorHook(old);
    EXPECT_EQ(reported, QStringList{QStringLiteral("change refused")});
    // Taken off before Cancel, so that nothing later in the test can run into the throwing
    // handler.
    picture->OnChange = {};
    ds.Cancel();
}

// NAME of a plain object has no blob attribute behind it. The stream can still be made, but it
// behaves as empty: counts, position and size stay 0, even after a seek to 5, and the text
// survives although the stream was opened for writing.
TEST_F(ObjectDataSetTest, ObjectDataSetBlobStreamOnAPlainObjectMovesNothing)
{
    TPersaExposer* ds = PlainExposer();
    ds->Edit();
    TPersaBlobStream stream(ds->FieldByName(QStringLiteral("NAME")), TBlobStreamMode::bmWrite);
    char buffer[4] = {};
    EXPECT_EQ(stream.Write("abc", 3), 0);
    EXPECT_EQ(stream.Read(buffer, 3), 0);
    EXPECT_EQ(stream.Seek(5, TSeekOrigin::soBeginning), 0);
    EXPECT_EQ(stream.Size(), 0);
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Rossi"));
}
