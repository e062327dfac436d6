/*
 * Reads class metadata comments, the `{POMETADATA ...}` blocks of Pascal units, into info objects
 * and checks the metadata they fill, the text they write back and the errors they raise. Most
 * tests go through the fixture: ReadInfo builds a fresh info and reader, Write turns an info into
 * text again, and PersaCodeClassMetadataText flattens the metadata to a string, so that two reads
 * can be compared after the first info is gone. The later tests build infos, classes and modules
 * by hand to check attribute lists, change records and links between classes. The suite calls
 * PersaCodeStartup before the first test and PersaCodeShutdown after the last.
 */
#include "PersaCode.h"
#include "PersaCodeMetadataText.h"

#include "StringList.h"

#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Line breaks shown, for messages.
std::string Visible(QString text)
{
    // `text` is a copy taken by value, so replacing in place leaves the caller's string alone.
    return text.replace(u'\r', QStringLiteral("<CR>")).replace(u'\n', QStringLiteral("<LF>")).toStdString();
}

class PersaCodeMetadataInfo : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PersaCodeStartup(); }
    static void TearDownTestSuite() { PersaCodeShutdown(); }

    // A new info named `name` read from `text`; the error message, empty
    // when it reads.
    QString ReadInfo(const QString& text, const QString& name = QStringLiteral("TOrder"))
    {
        // The reset frees the info of the previous call, so pointers taken from FInfo, its
        // metadata or its attributes die with each ReadInfo. Tests that compare two reads keep a
        // QString of the first instead.
        FInfo.reset(TPersaCodeObject::Create<TPersaCodeMetadataInfo>());
        FInfo->SetName(name);
        FReader = std::make_unique<TPersaCodeReader>(text);
        try {
            // A failed read leaves FInfo and FReader in place, so a test can look at what was read
            // before the error and at the state of the reader.
            FInfo->Read(*FReader);
        } catch (const EPersaCodeError& e) {
            // Set on an error and not cleared by a later successful read, so it has a meaning just
            // after a call that returned a message.
            FErrorSeverity = e.Severity();
            return e.Message();
        }
        return QString();
    }

    // Writes the object as it would stand `margin` columns deep in a unit. One Indent is two
    // columns, hence the step of 2. The first line gets its margin from WriteMargin here; the
    // object indents its own further lines one step deeper, so a margin of 2 puts them at column
    // 5.
    static QString Write(TPersaCodeObject& object, int margin)
    {
        TPersaCodeWriter writer{QString()};
        for (int i = 0; i < margin; i += 2)
            writer.Indent();
        writer.WriteMargin();
        object.Write(writer);
        // The cast relies on the writer having been made over a string, not a file.
        return static_cast<TStringStream*>(writer.Stream())->DataString();
    }

    std::unique_ptr<TPersaCodeMetadataInfo> FInfo;
    std::unique_ptr<TPersaCodeReader> FReader;
    TPersaCodeErrorSeverity FErrorSeverity = TPersaCodeErrorSeverity::esWarning;
};

} // namespace

TEST_F(PersaCodeMetadataInfo, CommentsReadAndWriteBack)
{
    struct Case {
        const char* text;
        const char* written;
    };
    // The written form is normalised. Keywords come out in lower case, each attribute gets its own
    // line, and of several persistence clauses the last one counts: `stored 'X'; embedded;` ends
    // up embedded and loses its name. With attributes present `embedded` is left out, as it is
    // what a comment without a persistence clause means; without attributes it is written, so that
    // the comment is not blank.
    const Case cases[] = {
        {"{POMETADATA embedded; }", "{POMETADATA embedded; }"},
        {"{POMETADATA stored; }", "{POMETADATA stored; }"},
        {"{POMETADATA stored 'ORDERS'; }", "{POMETADATA stored 'ORDERS'; }"},
        {"{POMETADATA Street: String(60); }", "{POMETADATA Street: String(60); }"},
        {"{POMETADATA Phone: String(20);\r\n    Owner: Part(TSlCustomer); }",
         "{POMETADATA Phone: String(20);\r\n    Owner: Part(TSlCustomer); }"},
        {"{POMETADATA stored 'ORDERS';\r\n    Customer: Reference(TSlCustomer) stored 'CUSTOMER' required;\r\n"
         "    Total: Currency stored 'TOTAL'; }",
         "{POMETADATA stored 'ORDERS';\r\n    Customer: Reference(TSlCustomer) stored 'CUSTOMER' required;\r\n"
         "    Total: Currency stored 'TOTAL'; }"},
        {"{POMETADATA STORED 'O''K'; A: Integer;}", "{POMETADATA stored 'O''K';\r\n    A: Integer; }"},
        {"{POMETADATA embedded; A: Integer; B: Boolean; }", "{POMETADATA A: Integer;\r\n    B: Boolean; }"},
        {"{POMETADATA stored; embedded; }", "{POMETADATA embedded; }"},
        {"{POMETADATA stored 'X'; embedded; }", "{POMETADATA embedded; }"},
        // A value holding a line break gets no margin inside it.
        {"{POMETADATA stored 'A\r\nB'; Note: String default 'x\r\ny'; B: Integer; }",
         "{POMETADATA stored 'A\r\nB';\r\n    Note: String default 'x\r\ny';\r\n    B: Integer; }"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ReadInfo(QString::fromLatin1(c.text)), QString()) << c.text;
        EXPECT_TRUE(FReader->Finished()) << c.text;
        const QString written = Write(*FInfo, 2);
        EXPECT_EQ(written, QStringLiteral("  ") + QString::fromLatin1(c.written)) << Visible(written);
        // Taken before the next ReadInfo, which destroys this info and its metadata.
        const QString first = PersaCodeClassMetadataText(*FInfo->Metadata());
        // `mid(2)` cuts the two margin blanks, because Read expects the brace as the very first
        // character.
        ASSERT_EQ(ReadInfo(written.mid(2)), QString());
        EXPECT_EQ(PersaCodeClassMetadataText(*FInfo->Metadata()), first) << c.text;
    }

    // A bare `stored` takes the storage name from the class name without its leading T: TOrder
    // gives Order.
    ASSERT_EQ(ReadInfo(QStringLiteral("{POMETADATA stored; }"), QStringLiteral("TOrder")), QString());
    EXPECT_TRUE(FInfo->IsStored());
    EXPECT_EQ(FInfo->StorageName(), QStringLiteral("Order"));
    ASSERT_EQ(ReadInfo(QStringLiteral("{POMETADATA embedded; }")), QString());
    EXPECT_FALSE(FInfo->IsStored());
    EXPECT_EQ(FInfo->StorageName(), QString());
    EXPECT_EQ(FInfo->AttributeCount(), 0);
    // An explicit `embedded` counts as content, even with no attributes.
    EXPECT_FALSE(FInfo->IsEmpty());
}

// AtInstance is a lenient look ahead and Read the strict check. A blank after the brace or a
// missing blank after the tag still passes as an instance, so that Read can report the malformed
// tag; lower case or a leading blank is no instance at all. What follows the tag, such as a
// missing semicolon, is noticed by Read alone.
TEST_F(PersaCodeMetadataInfo, TagIsRecognisedAndCheckedExactly)
{
    struct Case {
        const char* text;
        bool atInstance;
        const char* error;
    };
    const Case cases[] = {
        {"{POMETADATA embedded; }", true, ""},
        {"{pometadata embedded; }", false, "Expected '{POMETADATA ' tag in TOrder"},
        {"{POMETADATAembedded; }", true, "Expected '{POMETADATA ' tag in TOrder"},
        {"{ POMETADATA embedded; }", true, "Expected '{POMETADATA ' tag in TOrder"},
        {"{ other comment }", false, "Expected '{POMETADATA ' tag in TOrder"},
        {" {POMETADATA embedded; }", false, "Expected '{POMETADATA ' tag in TOrder"},
        {"{POMETADATA stored 'X' }", true, "Expected ';'"},
        {"{POMETADATA embedded }", true, "Expected ';'"},
    };
    for (const Case& c : cases) {
        TPersaCodeReader reader(QString::fromLatin1(c.text));
        // Starts non-empty to show that AtInstance clears it, also when the answer is false.
        QString name = QStringLiteral("x");
        EXPECT_EQ(TPersaCodeObject::AtInstance(TPersaCodeMetadataInfo::ClassInfo(), reader, name), c.atInstance)
            << c.text;
        EXPECT_EQ(name, QString());
        // Looking ahead must leave no trace. The metadata lies inside a comment, so a reader left
        // with another position or with comments no longer ignored would misread the code that
        // follows.
        EXPECT_EQ(reader.Position().Offset, 0);
        EXPECT_TRUE(reader.IgnoreComments());
        EXPECT_EQ(ReadInfo(QString::fromLatin1(c.text)), QString::fromLatin1(c.error)) << c.text;
        // The same holds after Read, whether it succeeded or threw.
        EXPECT_TRUE(FReader->IgnoreComments());
    }
}

// Reading stops at the first bad attribute: A is complete, B fails on its type and C is never
// reached. B must disappear both from the info's objects and from the class metadata, or the two
// lists would no longer match.
TEST_F(PersaCodeMetadataInfo, FailingAttributeIsFreedAndEarlierOnesStay)
{
    const QString text = QStringLiteral("{POMETADATA stored 'ORDERS';\r\n    A: Integer;\r\n    B: Bogus;\r\n"
                                        "    C: Integer; }");
    EXPECT_EQ(ReadInfo(text), QStringLiteral("Unknown type: Bogus"));
    EXPECT_EQ(FErrorSeverity, TPersaCodeErrorSeverity::esFatal);
    // The exception carries esFatal, yet the reader is back at esWarning once it has left Read.
    EXPECT_EQ(FReader->ErrorSeverity(), TPersaCodeErrorSeverity::esWarning);
    ASSERT_EQ(FInfo->AttributeCount(), 1);
    EXPECT_EQ(FInfo->Attributes(0)->Name(), QStringLiteral("A"));
    EXPECT_EQ(FInfo->ObjectCount(), 1);
    // The failed attribute's item left the class metadata with it.
    ASSERT_EQ(FInfo->Metadata()->AttributeMetadataCount(), 1);
    EXPECT_EQ(FInfo->Metadata()->AttributeMetadatas()->Items(0)->Name(), QStringLiteral("A"));
    EXPECT_TRUE(FInfo->IsStored());
}

TEST_F(PersaCodeMetadataInfo, GeneratedUnitsReadBackToTheSameMetadata)
{
    // The comments of the unit generator's expected units.
    QDirIterator files(QStringLiteral(TAVORIN_TEST_DATA "/unitgen"), {QStringLiteral("*.pas")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int comments = 0;
    while (files.hasNext()) {
        const QString fileName = files.next();
        const QString text = PersaCodeLoadUnitText(fileName);
        // Each search starts one character behind the last hit, so a unit with several classes
        // yields each of its comments once.
        for (qsizetype at = text.indexOf(QLatin1String("{POMETADATA")); at >= 0;
             at = text.indexOf(QLatin1String("{POMETADATA"), at + 1)) {
            ++comments;
            // The class name is the word before " = class(" on the line above.
            const qsizetype lineStart = text.lastIndexOf(u'\n', text.lastIndexOf(u'\n', at) - 1) + 1;
            // `lineStart` comes from two backward searches: the first finds the break before the
            // comment's line, the second the break before the class line. With "A\nTFoo =
            // class(X)\n  {POMETADATA" the comment is at 20, the breaks at 17 and 1, and the line
            // starts at 2. The section then stops at the first '=', which leaves TFoo.
            const QString className = text.mid(lineStart).section(u'=', 0, 0).trimmed();
            TPersaCodeReader reader(text);
            TPersaTextPos pos = reader.Position();
            // The reader is walked to the comment character by character, so its line and column
            // are counted along with the offset.
            while (pos.Offset < at) {
                reader.ReadTextChar();
                pos = reader.Position();
            }
            ASSERT_TRUE(TPersaCodeObject::AtInstance(TPersaCodeMetadataInfo::ClassInfo(), reader)) << fileName.toStdString();
            std::unique_ptr<TPersaCodeMetadataInfo> info(TPersaCodeObject::Create<TPersaCodeMetadataInfo>());
            info->SetName(className);
            ASSERT_NO_THROW(info->Read(reader)) << fileName.toStdString() << " " << className.toStdString();
            // EndPos lies just behind the closing brace, so the last character of the range is the
            // brace itself.
            EXPECT_EQ(text.mid(at, info->EndPos().Offset - at).right(1), QStringLiteral("}"));
            const QString first = PersaCodeClassMetadataText(*info->Metadata());

            const QString written = Write(*info, 2);
            // The second read goes into FInfo while `info` keeps the first one. A read that fails
            // shows up in the comparison below, since its metadata would differ.
            ReadInfo(written.mid(2), className);
            EXPECT_EQ(PersaCodeClassMetadataText(*FInfo->Metadata()), first) << Visible(written);
        }
    }
    // Without a lower bound a missing or empty data folder would let the test pass with nothing
    // compared.
    EXPECT_GE(comments, 20);
}

// Checks single values against a known generated comment. Comparing two reads cannot show a
// setting that both reads lose in the same way; fixed expectations can.
TEST_F(PersaCodeMetadataInfo, GeneratedCommentMatchesItsDescriptors)
{
    const QString text = PersaCodeLoadUnitText(QStringLiteral(TAVORIN_TEST_DATA "/unitgen/single/Sales.pas"));
    const qsizetype at = text.indexOf(QLatin1String("{POMETADATA stored 'CUSTOMER';"));
    ASSERT_GE(at, 0);
    // The comment is taken to end at the first closing brace, so none of its quoted values may
    // hold one.
    const qsizetype end = text.indexOf(u'}', at);
    ASSERT_EQ(ReadInfo(text.mid(at, end - at + 1), QStringLiteral("TSlCustomer")), QString());
    TPersaClassMetadata* m = FInfo->Metadata();
    EXPECT_EQ(m->Name(), QStringLiteral("TSlCustomer"));
    EXPECT_TRUE(m->IsStored());
    EXPECT_EQ(m->TableName(), QStringLiteral("CUSTOMER"));
    TPersaAttributeMetadatas* a = m->AttributeMetadatas();
    ASSERT_EQ(a->Count(), 17);

    TPersaAttributeMetadata* code = a->Find(QStringLiteral("Code"));
    // Asserted, not expected, because the lines below dereference the pointer.
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->AttributeType(), TPersaAttributeType::atString);
    EXPECT_EQ(code->Size(), 10);
    EXPECT_EQ(code->StorageName(), QStringLiteral("CODE"));
    EXPECT_EQ(code->ValidCharsString(), QStringLiteral("A..Z"));
    EXPECT_EQ(code->DisplayWidth(), 10);
    EXPECT_TRUE(code->IsRequired());
    EXPECT_TRUE(code->IsPrimaryKey());

    // From here on Find is used unchecked: a renamed attribute in the data file ends the test in a
    // crash, not in a message.
    EXPECT_TRUE(a->Find(QStringLiteral("Notes"))->IsLocalized());
    EXPECT_EQ(a->Find(QStringLiteral("Notes"))->AttributeType(), TPersaAttributeType::atMemo);
    EXPECT_EQ(a->Find(QStringLiteral("Discount"))->DefaultValue(), QStringLiteral("0"));
    EXPECT_EQ(a->Find(QStringLiteral("Active"))->DefaultValue(), QStringLiteral("True"));
    TPersaAttributeMetadata* born = a->Find(QStringLiteral("Born"));
    EXPECT_EQ(born->EditMask(), QStringLiteral("!99/99/9999;1; "));
    EXPECT_TRUE(born->UseNull());
    EXPECT_EQ(a->Find(QStringLiteral("Logo"))->AttributeType(), TPersaAttributeType::atGraphic);

    // A reference has two names in storage: its own, COUNTRY, and the key column COUNTRY_ID, which
    // goes with the foreign key storage kind.
    TPersaAttributeMetadata* country = a->Find(QStringLiteral("Country"));
    EXPECT_EQ(country->AttributeType(), TPersaAttributeType::atReference);
    EXPECT_EQ(country->ObjectClassName(), QStringLiteral("TSlCountry"));
    EXPECT_EQ(country->StorageName(), QStringLiteral("COUNTRY"));
    EXPECT_EQ(country->DisplayWidth(), 3);
    EXPECT_EQ(country->StorageKind(), TPersaStorageKind::skForeignKeys);
    EXPECT_EQ(country->ForeignKeyFields(), QStringLiteral("COUNTRY_ID"));

    EXPECT_EQ(a->Find(QStringLiteral("Address"))->AttributeType(), TPersaAttributeType::atPart);
    EXPECT_EQ(a->Find(QStringLiteral("Orders"))->DisplayWidth(), 20);
    TPersaAttributeMetadata* invoices = a->Find(QStringLiteral("Invoices"));
    EXPECT_EQ(invoices->StorageKind(), TPersaStorageKind::skVirtual);
    // One string holds three parts separated by semicolons; the metadata keeps it whole and does
    // not split it.
    EXPECT_EQ(invoices->ExternalStorageName(), QStringLiteral("ORDERS;INVOICEDCLASS;INVOICEDID"));
    TPersaAttributeMetadata* contacts = a->Find(QStringLiteral("Contacts"));
    EXPECT_EQ(contacts->AttributeType(), TPersaAttributeType::atParts);
    EXPECT_EQ(contacts->StorageName(), QStringLiteral("CONTACTS"));
    EXPECT_EQ(contacts->DisplayWidth(), 20);
}

TEST_F(PersaCodeMetadataInfo, AttributeListOperations)
{
    ASSERT_EQ(ReadInfo(QStringLiteral("{POMETADATA stored 'ORDERS'; Zeta: Integer; alpha: String(5) required;"
                                      " Items: Parts(TItem) default; Beta: Float; }")),
              QString());
    ASSERT_EQ(FInfo->AttributeCount(), 4);
    // Names are matched without regard to case: ALPHA finds the attribute written as alpha.
    EXPECT_EQ(FInfo->FindAttribute(QStringLiteral("ALPHA")), FInfo->Attributes(1));
    EXPECT_EQ(FInfo->FindAttribute(QStringLiteral("Gamma")), nullptr);

    TPersaCodeObject* prior = nullptr;
    TPersaCodeObject* next = nullptr;
    // Neighbours are meant by name, not by position. Beta is last in the list, at index 3, but
    // sorts between alpha at index 1 and Items at index 2.
    EXPECT_TRUE(FInfo->FindNearestAttributes(FInfo->Attributes(3), prior, next));
    EXPECT_EQ(prior, FInfo->Attributes(1));
    EXPECT_EQ(next, FInfo->Attributes(2));

    // Clones without owner, then assigned back: same order and metadata, no
    // item left twice in the class metadata.
    const QString before = PersaCodeClassMetadataText(*FInfo->Metadata());
    const QString writtenBefore = Write(*FInfo, 0);
    std::vector<std::unique_ptr<TPersaCodeAttribute>> clones;
    FInfo->CloneAttributes(clones);
    ASSERT_EQ(clones.size(), 4u);
    EXPECT_EQ(clones[0]->Owner(), nullptr);
    EXPECT_TRUE(clones[2]->IsDefault());
    QList<TPersaCodeAttribute*> list;
    for (const auto& clone : clones)
        list << clone.get();
    FInfo->AssignAttributes(list);
    ASSERT_EQ(FInfo->AttributeCount(), 4);
    EXPECT_EQ(FInfo->Attributes(0)->Owner(), FInfo.get());
    EXPECT_EQ(FInfo->ObjectCount(), 4);
    // The text lists the attributes in metadata order, so a duplicate, a lost item or a changed
    // order would each make it differ.
    EXPECT_EQ(PersaCodeClassMetadataText(*FInfo->Metadata()), before);
    EXPECT_EQ(Write(*FInfo, 0), writtenBefore);

    // Assigning its own attributes leaves them alone.
    FInfo->AssignAttributes(FInfo->AttributeList());
    EXPECT_EQ(FInfo->AttributeCount(), 4);

    FInfo->Sort();
    QStringList names;
    for (TPersaCodeAttribute* attribute : FInfo->AttributeList())
        names << attribute->Name();
    // The order ignores case. Sorting by character code would put alpha last, behind the names
    // with capitals.
    EXPECT_EQ(names, (QStringList{"alpha", "Beta", "Items", "Zeta"}));

    // Another info takes persistence, storage name and copies of the attributes.
    std::unique_ptr<TPersaCodeMetadataInfo> other(TPersaCodeObject::Create<TPersaCodeMetadataInfo>());
    other->SetName(QStringLiteral("TOrder"));
    other->Assign(FInfo.get());
    EXPECT_TRUE(other->IsStored());
    // The name is copied from the source; derived from TOrder it would have been Order.
    EXPECT_EQ(other->StorageName(), QStringLiteral("ORDERS"));
    // In the order of the sorted list.
    EXPECT_EQ(Write(*other, 0), Write(*FInfo, 0));
    EXPECT_EQ(other->Metadata()->AttributeMetadataCount(), 4);
    // `default` on the attribute Items is what names the container of the class, and it survives
    // Assign.
    EXPECT_EQ(other->Metadata()->DefaultContainerName(), QStringLiteral("Items"));

    other->AttachTo(FInfo.get());
    EXPECT_EQ(other->Metadata()->Parent(), FInfo->Metadata());
}

TEST_F(PersaCodeMetadataInfo, ClassChangeInfo)
{
    std::unique_ptr<TPersaCodeClass> aClass(TPersaCodeObject::Create<TPersaCodeClass>());
    aClass->SetName(QStringLiteral("TOrder"));
    aClass->SetBaseClassName(QStringLiteral("TPzPersaObject"));
    TPersaCodeMetadataInfo* info = aClass->MetadataInfo();
    EXPECT_EQ(info->Owner(), aClass.get());
    // The class metadata takes the class's base as its parent.
    EXPECT_EQ(info->Metadata()->ParentName(), QStringLiteral("TPzPersaObject"));
    TPersaCodeAttribute* renamed = info->AddAttribute();
    renamed->SetName(QStringLiteral("Title"));
    TPersaCodeAttribute* added = info->AddAttribute();
    added->SetName(QStringLiteral("Code"));
    TPersaCodeAttribute* kept = info->AddAttribute();
    kept->SetName(QStringLiteral("Total"));
    EXPECT_EQ(kept->HostClass(), aClass.get());

    // The list pairs a former name with the attribute that carried it: the string is the old name,
    // the object the attribute as it is now.
    TStringList changed;
    changed.AddObject(QStringLiteral("Name"), renamed);
    QList<TPersaCodeAttribute*> newOnes{added};
    // Both lists are handed over by address and are declared first, so they outlive `change`.
    TPersaCodeClassChangeInfo change(aClass.get(), TPersaCodeChangeType::ctEdit, QStringLiteral("TOld"), &changed,
                                     &newOnes);
    EXPECT_EQ(change.ChangeType(), TPersaCodeChangeType::ctEdit);
    EXPECT_EQ(change.OldName(), QStringLiteral("TOld"));
    EXPECT_EQ(change.Instance(), aClass.get());

    QString oldName = QStringLiteral("x");
    EXPECT_TRUE(change.IsChangedAttribute(renamed, oldName));
    EXPECT_EQ(oldName, QStringLiteral("Name"));
    EXPECT_FALSE(change.IsChangedAttribute(kept, oldName));
    // A miss clears the out parameter, so the name found by the call before does not linger.
    EXPECT_EQ(oldName, QString());
    EXPECT_TRUE(change.IsNewAttribute(added));
    EXPECT_FALSE(change.IsNewAttribute(kept));

    // Attributes of the previous version of the class.
    struct Case {
        const char* oldName;
        bool deleted;
    };
    // An old attribute counts as deleted when neither a renamed attribute nor an existing one
    // continues it. Finding its name is not enough: Code exists, but as a new attribute, so the
    // old one is gone. Names compare without case, hence `code` and `NAME`.
    const Case cases[] = {
        {"code", true},   // its name now belongs to a new attribute
        {"Total", false}, // still there
        {"NAME", false},  // renamed to Title
        {"Gone", true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TPersaCodeAttribute> old(TPersaCodeObject::Create<TPersaCodeAttribute>());
        old->SetName(QString::fromLatin1(c.oldName));
        EXPECT_EQ(change.IsDeletedAttribute(old.get()), c.deleted) << c.oldName;
    }
}

TEST_F(PersaCodeMetadataInfo, ClassLinkFindsClassesOfTheModule)
{
    std::unique_ptr<TPersaCodeModule> module(TPersaCodeObject::Create<TPersaCodeModule>());
    // Created with the module as owner, which frees both classes at the end; they are not to be
    // deleted here.
    auto* customer = TPersaCodeObject::Create<TPersaCodeClass>(module.get());
    customer->SetName(QStringLiteral("TCustomer"));
    auto* holder = TPersaCodeObject::Create<TPersaCodeClass>(module.get());
    holder->SetName(QStringLiteral("TOrder"));

    // The link looks up names in the module of the class it is given. It is declared after the
    // module and so is destroyed before it.
    TPersaCodeClassLink link(holder);
    link.SetName(QStringLiteral("tcustomer"));
    EXPECT_EQ(link.Instance(), customer);
    customer->SetName(QStringLiteral("TClient"));
    // A resolved link follows its class: the name comes from the class itself, not from the text
    // it was set with.
    EXPECT_EQ(link.Name(), QStringLiteral("TClient"));
    link.SetName(QStringLiteral("TMissing"));
    EXPECT_EQ(link.Instance(), nullptr);
    link.SetInstance(customer);
    EXPECT_EQ(link.Instance(), customer);
    link.SetInstance(nullptr);
    EXPECT_EQ(link.Name(), QString());

    // Without a class to start from there is no module to search, so even the name of an existing
    // class finds nothing.
    TPersaCodeClassLink loose(nullptr);
    loose.SetName(QStringLiteral("TClient"));
    EXPECT_EQ(loose.Instance(), nullptr);
}
