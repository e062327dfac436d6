/*
 * Gives the unit maker tests their sample modules, their comparison with expected files and their
 * compiler runs. NewMaker prepares an empty maker, the two Fill functions load it through AddClass
 * and AddAttribute, and after the test has called CreateUnit the written files go to
 * ExpectSameAsExpected, ReadText or CompileFolder. CompileFolder hands the units one by one to
 * CompileUnit, which starts the fpc program. The sample data is tied to the expected files: a
 * changed name, value or order in a Fill function can change what the maker writes.
 */
#include "UnitgenTestSupport.h"

#include "CodePage1252.h"
#include "PzMultiLanguage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace unitgen_test {

// The macro must expand to a string literal, because it is joined to the path at compile time.
QString StubsDir()
{
    return QStringLiteral(TAVORIN_TEST_DATA "/unitgen/stubs");
}

QString ExpectedDir()
{
    return QStringLiteral(TAVORIN_TEST_DATA "/unitgen");
}

// An unreadable file and an empty one give the same result, so callers that need content must
// treat empty as an error, as ExpectSameAsExpected does. The file is opened without text
// translation, so carriage returns survive.
QByteArray ReadBytes(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Ok starts as false and becomes true only after a normal exit with code 0, so the early returns
// count as failures. Output then holds the reason or the compiler's messages.
TCompileResult CompileUnit(const QString& unitFile, const QStringList& defines)
{
    TCompileResult result;
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    if (fpc.isEmpty()) {
        ADD_FAILURE() << "Free Pascal (fpc) is not installed: scripts/install-deps installs fp-compiler";
        result.Output = QStringLiteral("fpc not found");
        return result;
    }
    // Compiled units go to this folder through -FU and vanish with it on return, which keeps the
    // folder under test free of compiler files.
    QTemporaryDir out;
    if (!out.isValid()) {
        ADD_FAILURE() << "no temporary folder for the compiler output";
        return result;
    }
    // The search path has the stubs and the unit's own folder, so a unit can use both the stubbed
    // framework and its sibling units. The option -vew makes the compiler print errors and
    // warnings.
    QStringList args{QStringLiteral("-Mdelphi"), QStringLiteral("-vew"), QStringLiteral("-Fu") + StubsDir(),
                     QStringLiteral("-Fi") + StubsDir(), QStringLiteral("-Fu") + QFileInfo(unitFile).absolutePath(),
                     QStringLiteral("-FU") + out.path()};
    // The option and its name form one argument: WINLINUX64 becomes -dWINLINUX64.
    for (const QString& d : defines)
        args << QStringLiteral("-d") + d;
    args << unitFile;
    QProcess p;
    // Both output streams are merged so that one read collects the messages in whichever stream
    // they were written.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(fpc, args);
    // Waiting for the end has no time limit, so a slow compile is not cut off. The wait for the
    // start uses the default limit of QProcess.
    if (!p.waitForStarted() || !p.waitForFinished(-1)) {
        result.Output = p.errorString();
        return result;
    }
    result.Output = QString::fromLocal8Bit(p.readAll());
    // The exit code means something only after a normal exit, so a crashed compiler is ruled out
    // first.
    result.Ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return result;
}

// The ASSERT macros leave this function, not the calling test, so a test that loops over several
// files still checks the later ones.
void ExpectSameAsExpected(const QString& writtenFile, const QString& expectedName)
{
    const QByteArray written = ReadBytes(writtenFile);
    // This check stands before the update branch, so a unit that was not written cannot replace
    // its expected file with nothing.
    ASSERT_FALSE(written.isEmpty()) << writtenFile.toStdString() << " was not written";
    const QString expectedFile = ExpectedDir() + u'/' + expectedName;
    // Being set is enough, even to an empty value. No comparison takes place in this mode, and the
    // target folder must already exist because opening a file does not create folders.
    if (qEnvironmentVariableIsSet("UNITGEN_UPDATE_EXPECTED")) {
        QFile f(expectedFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(written);
        return;
    }
    const QByteArray expected = ReadBytes(expectedFile);
    ASSERT_FALSE(expected.isEmpty()) << "missing expected file " << expectedFile.toStdString();
    if (written != expected) {
        // Name the first differing line to make the failure readable.
        const QList<QByteArray> a = written.split('\n');
        // Splitting at the line feed leaves a carriage return on the line, so files that differ
        // just in their line ends are told apart at the first line, even though the two printed
        // lines look alike.
        const QList<QByteArray> b = expected.split('\n');
        for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
            const QByteArray la = i < a.size() ? a[i] : QByteArray("<none>");
            const QByteArray lb = i < b.size() ? b[i] : QByteArray("<none>");
            if (la != lb) {
                ADD_FAILURE() << expectedName.toStdString() << " differs at line " << i + 1 << "\n  written:  "
                              << la.toStdString() << "\n  expected: " << lb.toStdString();
                return;
            }
        }
        ADD_FAILURE() << expectedName.toStdString() << " differs";
    }
}

// Continues after a failed unit, so one run reports the messages of the others too. The result is
// empty when the units compiled; a folder without units returns a message, so that a maker that
// wrote nothing does not pass.
QString CompileFolder(const QString& folder, const QStringList& defines)
{
    QString failures;
    const QStringList units = QDir(folder).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    if (units.isEmpty())
        return QStringLiteral("no unit in ") + folder;
    for (const QString& u : units) {
        const TCompileResult r = CompileUnit(folder + u'/' + u, defines);
        if (!r.Ok)
            failures += u + QStringLiteral(":\n") + r.Output + u'\n';
    }
    return failures;
}

// Decodes as Windows-1252 and keeps carriage returns, so text to search for must contain \r\n
// where it spans lines.
QString ReadText(const QString& fileName)
{
    return DecodeCp1252(ReadBytes(fileName));
}

// The old language is saved in the initializer list, before the body changes it. Guards may be
// nested, since they are destroyed in reverse order and each puts back what it found.
ScopedUiLanguage::ScopedUiLanguage(TAppLanguage language) : FSaved(GetCurrentLanguage())
{
    SetCurrentLanguage(language);
}

ScopedUiLanguage::~ScopedUiLanguage()
{
    SetCurrentLanguage(FSaved);
}

// ClearAll comes before the name and path so that it cannot wipe them. The path is passed on with
// a closing slash, so callers give the folder without one. The caller owns the maker.
std::unique_ptr<TPzUnitMaker> NewMaker(const QString& folder, const QString& unitName, bool support64Bit)
{
    std::unique_ptr<TPzUnitMaker> maker(TPzUnitMaker::CreateMaker(nullptr, support64Bit));
    maker->ClearAll();
    maker->SetOutUnitName(unitName);
    maker->SetPathName(folder + u'/');
    return maker;
}

// The class stays in the maker's collection; callers use the pointer to set further properties and
// must not delete it. Without a storage argument a null string is set.
TPzPOClass* AddClass(TPzUnitMaker& maker, const QString& name, const QString& base, const QString& storage)
{
    TPzPOClass* c = maker.Classes()->Add();
    c->SetPOClassName(name);
    c->SetBaseClass(base);
    c->SetStorageName(storage);
    return c;
}

// The order of calls fixes the attribute's position, which callers use when they reach it through
// Items.
TPzPOAttribute* AddAttribute(TPzPOClass& c, const QString& name, TPOAttributeType type, const QString& storage)
{
    TPzPOAttribute* a = c.AttributeList()->Add();
    a->SetAttributeName(name);
    a->SetAttributeType(type);
    a->SetStorageName(storage);
    return a;
}

// The classes refer to one another by name, in both directions, so a renamed class or attribute
// must be renamed in the matching strings too. Several tests share this module, each with its own
// expected files.
void FillSalesModule(TPzUnitMaker& maker)
{
    using T = TPOAttributeType;
    maker.SetChildPrefix(QStringLiteral("Sl"));
    maker.InterfaceUses()->SetText(QStringLiteral("SysUtils"));
    maker.InterfaceConsts()->SetText(QStringLiteral("MaxDiscount = 30;"));

    TPzPOClass* country = AddClass(maker, QStringLiteral("TCountry"), QStringLiteral("TPzPersaObject"), QStringLiteral("COUNTRY"));
    country->SetPOClassDesc(QStringLiteral("Country"));
    // The accented letter lies outside ASCII and exists in Windows-1252, so it exercises the
    // encoding of the written file.
    country->SetPOClassDesc2(QString::fromUtf8("Nazionalit\u00e0"));
    country->SetHelpContext(10000);
    AddAttribute(*country, QStringLiteral("Id"), T::atString, QStringLiteral("ID"))->SetAttributeInherited(true);
    // Items(0) is the Id attribute added just above; its pointer was used up in the chained call.
    country->AttributeList()->Items(0)->SetAttributeDisplaySize(3);
    TPzPOAttribute* iso = AddAttribute(*country, QStringLiteral("IsoCode"), T::atString, QStringLiteral("ISO"));
    iso->SetAttributeSize(2);
    iso->SetAttributeDesc(QStringLiteral("ISO code"));
    iso->SetAttributeCharCase(TPzCharCase::ccUpperCase);
    iso->SetAttributeRequired(true);

    TPzPOClass* customer = AddClass(maker, QStringLiteral("TCustomer"), QStringLiteral("TPzPersaObject"), QStringLiteral("CUSTOMER"));
    customer->SetPOClassDesc(QStringLiteral("Customer"));
    customer->SetPOClassDesc2(QStringLiteral("Cliente"));
    // This prefix is what gives the class a unit of its own: TCustomer ends up in UCustomer.pas,
    // while TCountry has no prefix and no such unit.
    customer->SetChildUnitPrefix(QStringLiteral("U"));
    customer->SetHelpContext(20000);
    customer->SetHelpContextDetailed(true);
    customer->SetHasMultiLangAttr(true);
    customer->SetHasDescriptionLocalized(true);
    TPzPOAttribute* d = AddAttribute(*customer, QStringLiteral("Description"), T::atString, QStringLiteral("DX"));
    d->SetAttributeInherited(true);
    d->SetAttributeTranslate(TAttributeTranslate::atMasterField);
    d->SetAttributeDefaultTrx(true);
    d->SetAttributeDesc(QStringLiteral("Name"));
    d->SetAttributeDesc2(QStringLiteral("Ragione sociale"));
    // Pairs with Description: the master field carries the text, and this hidden field holds its
    // English translation under a name with a language prefix.
    TPzPOAttribute* engD = AddAttribute(*customer, QStringLiteral("ENG_Description"), T::atString, QStringLiteral("ENG_DX"));
    engD->SetAttributeTranslate(TAttributeTranslate::atTranslateField);
    engD->SetAttributeTrxLang(TAppLanguage::mlEnglish);
    engD->SetAttributeHidden(true);
    engD->SetAttributeSize(200);
    engD->SetAttributeDesc(QStringLiteral("Name"));
    TPzPOAttribute* code = AddAttribute(*customer, QStringLiteral("Code"), T::atString, QStringLiteral("CODE"));
    code->SetAttributeSize(10);
    code->SetAttributeRequired(true);
    code->SetAttributeIsPrimaryKey(true);
    // The apostrophe must be doubled in a Pascal string literal, so this description would break
    // the compile if it were copied as it stands.
    code->SetAttributeDesc(QStringLiteral("Customer's code"));
    code->SetAttributeDesc2(QStringLiteral("Codice cliente"));
    code->SetAttributeEditCaption(QStringLiteral("Code"));
    code->SetAttributeHelpContext(20001);
    code->SetAttributeDisplaySize(10);
    code->SetAttributeValidChars(QStringLiteral("A..Z"));
    TPzPOAttribute* notes = AddAttribute(*customer, QStringLiteral("Notes"), T::atMemo, QStringLiteral("NOTES"));
    notes->SetAttributeTranslate(TAttributeTranslate::atMasterField);
    notes->SetAttributeDesc(QStringLiteral("Notes"));
    // A Pascal string literal cannot run over a line end, so the maker has to express this break
    // in another way.
    notes->SetAttributeColumnTitle(QStringLiteral("Notes\r\n(short)"));
    TPzPOAttribute* itaNotes = AddAttribute(*customer, QStringLiteral("ITA_Notes"), T::atMemo, QStringLiteral("ITA_NOTES"));
    itaNotes->SetAttributeTranslate(TAttributeTranslate::atTranslateField);
    itaNotes->SetAttributeTrxLang(TAppLanguage::mlItalian);
    itaNotes->SetAttributeHidden(true);
    itaNotes->SetAttributeDesc(QStringLiteral("Notes"));
    itaNotes->SetAttributeDesc2(QStringLiteral("Note"));
    TPzPOAttribute* age = AddAttribute(*customer, QStringLiteral("Age"), T::atInteger, QStringLiteral("AGE"));
    age->SetAttributeSize(4);
    age->SetAttributeMinValue(18);
    age->SetAttributeMaxValue(120);
    TPzPOAttribute* discount = AddAttribute(*customer, QStringLiteral("Discount"), T::atFloat, QStringLiteral("DISCOUNT"));
    // Both limits have a fraction, and Pascal source needs a decimal point there whatever the
    // regional settings. 0.5 and 99.75 are exact in binary, so their text involves no rounding.
    discount->SetAttributeMinValue(0.5);
    discount->SetAttributeMaxValue(99.75);
    discount->SetAttributeDefValue(QStringLiteral("0"));
    discount->SetAttributeDesc(QStringLiteral("Discount %"));
    // The dash and the euro sign exist in Windows-1252 but not in Latin-1, so this text tells the
    // two encodings apart.
    discount->SetAttributeDesc2(QString::fromUtf8("Sconto \u2013 in \u20ac, citt\u00e0"));
    TPzPOAttribute* balance = AddAttribute(*customer, QStringLiteral("Balance"), T::atCurrency, QStringLiteral("BALANCE"));
    balance->SetAttributeReadOnly(true);
    balance->SetAttributeGetOnly(true);
    AddAttribute(*customer, QStringLiteral("Active"), T::atBoolean, QStringLiteral("ACTIVE"))->SetAttributeDefValue(QStringLiteral("True"));
    TPzPOAttribute* born = AddAttribute(*customer, QStringLiteral("Born"), T::atDateTime, QStringLiteral("BORN"));
    born->SetAttributeEditMask(QStringLiteral("!99/99/9999;1; "));
    born->SetAttributeUseNull(true);
    AddAttribute(*customer, QStringLiteral("Contract"), T::atBlob, QStringLiteral("CONTRACT"));
    AddAttribute(*customer, QStringLiteral("Logo"), T::atGraphic, QStringLiteral("LOGO"))->SetAttributeDisplaySize(100);
    TPzPOAttribute* email = AddAttribute(*customer, QStringLiteral("Email"), T::atString, QStringLiteral("EMAIL"));
    email->SetAttributeSize(80);
    email->SetAttributeCharCase(TPzCharCase::ccLowerCase);
    email->SetAttributeColumnTitle(QStringLiteral("E-mail"));
    TPzPOAttribute* countryRef = AddAttribute(*customer, QStringLiteral("Country"), T::atReference, QStringLiteral("COUNTRY"));
    countryRef->SetReferenceClass(QStringLiteral("TCountry"));
    countryRef->SetAttributeDisplaySize(3);
    countryRef->SetAttributeForeignKeys(QStringLiteral("COUNTRY_ID"));
    // TAddress is added after this class, as are TOrder and TContact. Pascal needs a forward
    // declaration for a class that is named before its definition.
    TPzPOAttribute* address = AddAttribute(*customer, QStringLiteral("Address"), T::atPart);
    address->SetReferenceClass(QStringLiteral("TAddress"));
    TPzPOAttribute* orders = AddAttribute(*customer, QStringLiteral("Orders"), T::atReferences);
    orders->SetReferenceClass(QStringLiteral("TOrder"));
    orders->SetAttributeContainer(QStringLiteral("ORDERS"));
    // Customer is the attribute of TOrder that points back here, and that attribute names Orders
    // as its container; the two ends must agree.
    orders->SetAttributeMasterAttr(QStringLiteral("Customer"));
    orders->SetAttributeMasterField(QStringLiteral("CUSTOMER"));
    orders->SetAttributeDisplaySize(20);
    // A second container over the same class and table, selected by another field. It names no
    // master attribute, and TOrder has none for it.
    TPzPOAttribute* invoices = AddAttribute(*customer, QStringLiteral("Invoices"), T::atReferences);
    invoices->SetReferenceClass(QStringLiteral("TOrder"));
    invoices->SetAttributeContainer(QStringLiteral("ORDERS"));
    invoices->SetAttributeMasterField(QStringLiteral("INVOICED"));
    invoices->SetAttributeGetOnly(true);
    invoices->SetAttributeDesc(QStringLiteral("Invoiced orders"));
    TPzPOAttribute* contacts = AddAttribute(*customer, QStringLiteral("Contacts"), T::atParts, QStringLiteral("CONTACTS"));
    contacts->SetReferenceClass(QStringLiteral("TContact"));
    contacts->SetAttributeContainer(QStringLiteral("CONTACT"));
    // Owner is the attribute of TContact that leads back to TCustomer, so the two classes name
    // each other.
    contacts->SetAttributeMasterAttr(QStringLiteral("Owner"));
    contacts->SetAttributeDisplaySize(20);

    TPzPOClass* address2 = AddClass(maker, QStringLiteral("TAddress"), QStringLiteral("TPzPersaObject"));
    address2->SetPOClassDesc(QStringLiteral("Address"));
    AddAttribute(*address2, QStringLiteral("Street"), T::atString)->SetAttributeSize(60);

    TPzPOClass* contact = AddClass(maker, QStringLiteral("TContact"), QStringLiteral("TPzPersaObject"));
    TPzPOAttribute* phone = AddAttribute(*contact, QStringLiteral("Phone"), T::atString);
    phone->SetAttributeSize(20);
    TPzPOAttribute* owner = AddAttribute(*contact, QStringLiteral("Owner"), T::atPart);
    owner->SetReferenceClass(QStringLiteral("TCustomer"));

    TPzPOClass* order = AddClass(maker, QStringLiteral("TOrder"), QStringLiteral("TPzPersaObject"), QStringLiteral("ORDERS"));
    order->SetPOClassDesc(QStringLiteral("Order"));
    TPzPOAttribute* id = AddAttribute(*order, QStringLiteral("Id"), T::atString, QStringLiteral("ID"));
    id->SetAttributeInherited(true);
    id->SetAttributeDisplaySize(36);
    id->SetAttributeCharCase(TPzCharCase::ccUpperCase);
    TPzPOAttribute* cust = AddAttribute(*order, QStringLiteral("Customer"), T::atReference, QStringLiteral("CUSTOMER"));
    cust->SetReferenceClass(QStringLiteral("TCustomer"));
    cust->SetReferenceContainer(QStringLiteral("Orders"));
    cust->SetAttributeRequired(true);
    cust->SetAttributeDesc(QStringLiteral("Customer"));
    // Has no storage name and can only be read, unlike the stored attributes around it.
    TPzPOAttribute* summary = AddAttribute(*order, QStringLiteral("DetailDescription"), T::atString);
    summary->SetAttributeGetOnly(true);
    TPzPOAttribute* total = AddAttribute(*order, QStringLiteral("Total"), T::atCurrency, QStringLiteral("TOTAL"));
    total->SetAttributeMinValue(-1000.125);
    total->SetAttributeMaxValue(1000000);

    TPzPOClass* status = AddClass(maker, QStringLiteral("TOrderStatus"), QStringLiteral("TPzPersaObject"), QStringLiteral("ORDER_STATUS"));
    status->SetPOClassDesc(QStringLiteral("Order status"));
    status->SetChildUnitPrefix(QStringLiteral("U"));
    status->SetisSystemClass(true);
    // The four lines differ in shape on purpose: three parts, two parts, a text with quotes that
    // need doubling in Pascal, and a line without a separator.
    status->SetConstValues(QStringLiteral("N|New|first\r\nS|Shipped\r\nC|Cancelled by 'user'\r\nno constant here"));
    AddAttribute(*status, QStringLiteral("Code"), T::atString, QStringLiteral("CODE"))->SetAttributeSize(1);

    TPzPOClass* search = AddClass(maker, QStringLiteral("TOrderSearch"), QStringLiteral("TPzSelectObject"));
    search->SetPOClassDesc(QStringLiteral("Order search"));
    AddAttribute(*search, QStringLiteral("FromDate"), T::atDateTime)->SetAttributeDesc(QStringLiteral("From"));
}

void FillStockModule(TPzUnitMaker& maker)
{
    using T = TPOAttributeType;
    maker.ImplementationUses()->SetText(QStringLiteral("SysUtils"));
    // Two units stand in one comma-separated text here, where the other uses clause gets a single
    // name.
    maker.InterfaceUses()->SetText(QStringLiteral("Classes, PzClasses"));

    // TStockBase is added further down, but Pascal wants a base class fully defined before its
    // descendant, and a forward declaration is not enough. Keep this order, or the case is no
    // longer covered.
    TPzPOClass* item = AddClass(maker, QStringLiteral("TItem"), QStringLiteral("TStockBase"), QStringLiteral("ITEM"));
    item->SetPOClassDesc(QStringLiteral("Stock item"));
    item->SetHasMultiLangAttr(true);
    TPzPOAttribute* title = AddAttribute(*item, QStringLiteral("Title"), T::atString, QStringLiteral("TITLE"));
    // The base class has a Title too, with its own translation field, so this attribute repeats an
    // inherited one while ENG_Title below is not marked as inherited.
    title->SetAttributeInherited(true);
    title->SetAttributeTranslate(TAttributeTranslate::atMasterField);
    title->SetAttributeDesc(QStringLiteral("Title"));
    TPzPOAttribute* engTitle = AddAttribute(*item, QStringLiteral("ENG_Title"), T::atString, QStringLiteral("ENG_TITLE"));
    engTitle->SetAttributeTranslate(TAttributeTranslate::atTranslateField);
    engTitle->SetAttributeTrxLang(TAppLanguage::mlEnglish);
    engTitle->SetAttributeHidden(true);
    TPzPOAttribute* qty = AddAttribute(*item, QStringLiteral("Quantity"), T::atFloat, QStringLiteral("QTY"));
    qty->SetAttributeDesc(QStringLiteral("Quantity"));
    qty->SetAttributeEditCaption(QStringLiteral("Qty"));
    qty->SetAttributeMaxValue(1e6);

    TPzPOClass* base = AddClass(maker, QStringLiteral("TStockBase"), QStringLiteral("TPzPersaObject"));
    base->SetHasMultiLangAttr(true);
    TPzPOAttribute* baseTitle = AddAttribute(*base, QStringLiteral("Title"), T::atString, QStringLiteral("TITLE"));
    baseTitle->SetAttributeTranslate(TAttributeTranslate::atMasterField);
    baseTitle->SetAttributeDefaultTrx(true);
    baseTitle->SetAttributeRequired(true);
    TPzPOAttribute* baseEng = AddAttribute(*base, QStringLiteral("ENG_Title"), T::atString, QStringLiteral("ENG_TITLE"));
    baseEng->SetAttributeTranslate(TAttributeTranslate::atTranslateField);
    baseEng->SetAttributeTrxLang(TAppLanguage::mlEnglish);

    TPzPOClass* shelf = AddClass(maker, QStringLiteral("TShelf"), QStringLiteral("TPersaObject"), QStringLiteral("SHELF"));
    shelf->SetPOClassDesc(QStringLiteral("Shelf"));
    shelf->SetHelpContextDetailed(true);
    shelf->SetHelpContext(5);
    TPzPOAttribute* label = AddAttribute(*shelf, QStringLiteral("Code"), T::atString, QStringLiteral("CODE"));
    label->SetAttributeDesc(QStringLiteral("Shelf code"));
    label->SetAttributeHelpContext(6);
    label->SetAttributeCharCase(TPzCharCase::ccUpperCase);
    TPzPOAttribute* boxes = AddAttribute(*shelf, QStringLiteral("Boxes"), T::atReferences);
    boxes->SetReferenceClass(QStringLiteral("TBox"));
    boxes->SetAttributeContainer(QStringLiteral("BOX"));
    // Matches the Shelf attribute of TBox, which in turn names Boxes as its container.
    boxes->SetAttributeMasterAttr(QStringLiteral("Shelf"));
    boxes->SetAttributeDisplaySize(10);

    TPzPOClass* box = AddClass(maker, QStringLiteral("TBox"), QStringLiteral("TPersaObject"), QStringLiteral("BOX"));
    TPzPOAttribute* onShelf = AddAttribute(*box, QStringLiteral("Shelf"), T::atReference, QStringLiteral("SHELF"));
    onShelf->SetReferenceClass(QStringLiteral("TShelf"));
    onShelf->SetReferenceContainer(QStringLiteral("Boxes"));
    AddAttribute(*box, QStringLiteral("Weight"), T::atInteger, QStringLiteral("WEIGHT"))->SetAttributeMinValue(1);

    // Gets no attributes, so the maker also has to write a class with nothing of its own to
    // declare.
    AddClass(maker, QStringLiteral("TStockNote"), QStringLiteral("TPzPersaObject"), QStringLiteral("STOCK_NOTE"));
}

} // namespace unitgen_test
