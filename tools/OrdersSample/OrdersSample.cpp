/*
 * Builds a sample data dictionary of an order system as XML object files, and opens such a folder
 * as a store. GenerateOrdersSample checks the folder, fixes the time stamp and the language, opens
 * the store, creates the lookup tables and lets TSampleWriter write modules, tables, views, a
 * procedure and scripts. OpenDictionaryFolder ties a connector, a file accessor and process-wide
 * dictionary settings to one folder. The order of calls matters throughout: lookup objects must
 * exist before fields and triggers fetch them, and help numbers follow the order of creation.
 */
#include "OrdersSample.h"

#include "DictModel.h"
#include "Exceptions.h"
#include "GryGlobal.h"
#include "PersaObjectReference.h"
#include "PzMultiLanguage.h"
#include "PzPersaPersistence.h"
#include "UTrgUtils.h"

#include <QDir>
#include <QDirIterator>

namespace {

namespace FT = DictFieldTypes;

// The literals are read as UTF-8. Tables and fields take the Italian text as their description and
// the English one as the second; modules use the Italian text alone.
struct TText
{
    const char* Italian;
    const char* English;
};

// Keeps its tables in memory until it is destroyed, because Write stores them a second time at the
// end. The connector is borrowed and must outlive the writer.
class TSampleWriter
{
public:
    explicit TSampleWriter(TPersaConnector* connector) : FConnector(connector) {}

    void Write()
    {
        modules();
        customers();
        products();
        orders();
        billing();
        sqlObjects();
        // Every table once more, parents first: each now lists what its
        // ancestors hold, and a later store of an unchanged object writes
        // the same bytes.
        for (TPersaObjectPtr<TDictTable>& table : FTables) {
            // FTables is in creation order, which puts parents first as long as a base table is
            // created before its descendants: TInvoice comes before TCreditNote.
            table->CalcIdHelp();
            table->Changed();
            table->Store();
        }
    }

private:
    template <class T>
    TPersaObjectPtr<T> make()
    {
        return TPersaObjectPtr<T>(TPersaObject::Create<T>(FConnector));
    }
    // The part is released only after Add has returned, so it is freed if Add throws. From then on
    // it belongs to the container, and the returned pointer is just for setting properties.
    template <class T>
    T* addPart(TPersaParts* container)
    {
        TPersaObjectPtr<T> part = make<T>();
        container->Add(part.get());
        return part.release();
    }

    // `interfaceUses`: the units, one a line, that declare the classes of
    // other modules which this module's classes name (its fields' classes,
    // its parents' child classes).
    void module(const char* name, const TText& text, const char* repositoryPath = "",
                const char* interfaceUses = "")
    {
        TPersaObjectPtr<TDictModule> m = make<TDictModule>();
        m->SetModName(QString::fromUtf8(name));
        m->SetDescription(QString::fromUtf8(text.Italian));
        m->SetCompany(QStringLiteral("SAMPLE"));
        // The counter is raised before use, so the first module gets 1 and the sixth, MCredits,
        // gets 6. A module inserted in between shifts the later numbers. The value is unrelated to
        // the table numbers.
        m->SetId_Help(int(FModuleHelp += 1));
        m->SetRepositoryPath(QString::fromUtf8(repositoryPath));
        m->SetInterfUses(QString::fromUtf8(interfaceUses));
        m->Store();
    }

    // Does not store the table: the caller adds its parts and then calls store(). The returned
    // pointer stays good while FTables grows, because the vector moves its smart pointers and not
    // the tables they hold.
    TDictTable* table(const char* name, const char* module, const TText& text, const char* parent = nullptr)
    {
        TPersaObjectPtr<TDictTable> t = make<TDictTable>();
        t->SetTabLgName(QString::fromUtf8(name));
        // Without a parent the class keeps the one it was created with.
        if (parent)
            t->SetParentClassName(QString::fromUtf8(parent));
        t->SetModuleName(QString::fromUtf8(module));
        t->SetDescription(QString::fromUtf8(text.Italian));
        t->SetDescription2(QString::fromUtf8(text.English));
        // The size is read before the table is appended, so the first table passes 1 and TCountry,
        // the second, passes 2. Reordering the tables changes these numbers.
        t->SetId_help(int(FTables.size()) + 1);
        FTables.push_back(std::move(t));
        return FTables.back().get();
    }

    // Adds the field to the table and returns it, so that calls can be chained. The position in
    // the table follows the order of calls.
    TDictField* field(TDictTable* t, const char* name, int type, const TText& text, int len = 0)
    {
        TDictField* f = addPart<TDictField>(t->_DictFields);
        f->SetFldLgName(QString::fromUtf8(name));
        // A string field keeps the type a new field starts with. Other types are fetched by number
        // from the lookup objects, so those must have been created before this runs.
        if (type != FT::String) {
            TPersaObjectPtr<TDictFieldType> fieldType(
                TDictFieldType::Retrieve(QString::number(type), false, false, FConnector));
            f->SetFldType(fieldType.get());
        }
        // A length of 0 means that none was given, and the field keeps its initial length.
        if (len)
            f->SetFldLen(len);
        f->SetDescription(QString::fromUtf8(text.Italian));
        f->SetDescription2(QString::fromUtf8(text.English));
        return f;
    }

    // The field list holds upper-case names joined by semicolons, such as CUSTOMER;ORDERDATE. Case
    // sensitivity is switched on here; a caller that wants otherwise changes it on the returned
    // index.
    TDictIndex* index(TDictTable* t, const char* name, const char* fields, bool unique)
    {
        TDictIndex* i = addPart<TDictIndex>(t->_DictIndexes);
        i->SetKeyLgName(QString::fromUtf8(name));
        i->SetKeyFlds(QString::fromUtf8(fields));
        i->SetKeyUnique(unique);
        i->SetKeyCaseSen(true);
        return i;
    }

    void relation(TDictTable* t, const char* fields, const char* lookTable, const char* lookFields)
    {
        TDictRelation* r = addPart<TDictRelation>(t->_DictRelations);
        r->SetRelLookTab(QString::fromUtf8(lookTable));
        r->SetRelLkTFlds(QString::fromUtf8(lookFields));
        r->SetRelLgTFlds(QString::fromUtf8(fields));
        r->SetRelActive(true);
    }

    // The type is the key of a trigger type in the lookup objects. A null name or text is left
    // unset, so a call with just a type adds a trigger without a body of its own.
    void trigger(TDictTable* t, const char* type, const char* name = nullptr, const char* firebirdText = nullptr)
    {
        TDictTrigger* trg = addPart<TDictTrigger>(t->_DictTriggers);
        if (name)
            trg->SetTrgName(QString::fromUtf8(name));
        TPersaObjectPtr<TDictTriggerType> triggerType(
            TDictTriggerType::Retrieve(QString::fromUtf8(type), false, false, FConnector));
        trg->SetTrgAuto(triggerType.get());
        if (firebirdText)
            trg->SetTrgIb(QString::fromUtf8(firebirdText));
    }

    void layouts(TDictTable* t, const char* editForm, const char* list)
    {
        // Adds two layouts, E with the edit form's text and M with the list's. They differ in
        // nothing else.
        for (const auto& [object, text] : {std::pair{"E", editForm}, std::pair{"M", list}}) {
            TDictLayout* layout = addPart<TDictLayout>(t->_DictLayouts);
            layout->SetLayObject(QString::fromLatin1(object));
            layout->SetLayStdType(QStringLiteral("C"));
            layout->SetLayCustomLayout(QString::fromUtf8(text));
        }
    }

    // The help number is worked out before Store so that it is part of what is written.
    void store(TDictTable* t)
    {
        t->CalcIdHelp();
        t->Store();
    }

    // Modules are stored at once, before the tables that name them. The units in an interface list
    // are separated by line feeds.
    void modules()
    {
        module("MFramework", {"Classi base del framework", "Framework base classes"});
        module("MCustomers", {"Clienti", "Customers"});
        module("MProducts", {"Prodotti e listini", "Products and price lists"});
        // Orders name customers, addresses and products.
        module("MOrders", {"Ordini", "Orders"}, "", "MCustomers\nMProducts");
        // A module kept in a folder of its own inside the dictionary; its
        // invoices name orders.
        QDir().mkpath(QDir(GryGlobalDictionaryDir()).filePath(QStringLiteral("Billing")));
        module("MBilling", {"Fatturazione", "Billing"}, "Billing\\", "MOrders");
        // A class derived from another of the dictionary derives from that
        // class's child class, which lives in the child unit MInvoice: that
        // unit uses MBilling, so the derived class sits in a module of its own.
        module("MCredits", {"Note di credito", "Credit notes"}, "Billing\\", "MInvoice");
    }

    // Reads the global that OpenDictionaryFolder sets, so the folder must have been opened before
    // modules() creates the Billing folder under it.
    static QString GryGlobalDictionaryDir() { return DictionaryDir; }

    // Referenced classes come before the classes that name them: TCountry before TAddress, then
    // TAddress and TAppUser before TCustomer.
    void customers()
    {
        store(table("TPzPersaObject", "MFramework", {"Oggetto persistente", "Persistent object"}));

        TDictTable* country = table("TCountry", "MCustomers", {"Nazione", "Country"});
        field(country, "Code", FT::String, {"Codice ISO", "ISO code"}, 2)->SetFldRqd(true);
        TDictField* countryName = field(country, "CountryName", FT::String, {"Nome", "Name"}, 60);
        countryName->SetFldLocalized(true);
        countryName->SetIsDescription(true);
        // A read-only table with its fixed rows.
        country->SetTabReadonly(true);
        // One row a line, the code before the equals sign and the name after it. The codes must
        // fit the two characters of the Code field.
        country->SetTimRecords(QStringLiteral("IT=Italia\nFR=Francia\nDE=Germania\n"));
        store(country);

        TDictTable* address = table("TAddress", "MCustomers", {"Indirizzo", "Address"});
        address->SetTabCache(true);
        field(address, "Street", FT::String, {"Via", "Street"}, 80);
        field(address, "City", FT::String, {"Città", "City"}, 50);
        field(address, "Zip", FT::String, {"CAP", "Postcode"}, 10);
        field(address, "Country", FT::Reference, {"Nazione", "Country"})->SetFldLkClass(QStringLiteral("TCountry"));
        store(address);

        // A system class: kept by the application, not edited by users.
        TDictTable* user = table("TAppUser", "MCustomers", {"Utente dell'applicazione", "Application user"});
        user->SetTabInMem(true);
        field(user, "Login", FT::String, {"Nome utente", "User name"}, 30)->SetFldRqd(true);
        field(user, "LastLogin", FT::DateTime, {"Ultimo accesso", "Last login"});
        store(user);

        TDictTable* customer = table("TCustomer", "MCustomers", {"Cliente", "Customer"});
        TDictField* code = field(customer, "Code", FT::String, {"Codice cliente", "Customer code"}, 10);
        code->SetFldRqd(true);
        field(customer, "CompanyName", FT::String, {"Ragione sociale", "Company name"}, 80)->SetFldRqd(true);
        field(customer, "Email", FT::String, {"Posta elettronica", "E-mail"}, 120);
        field(customer, "Address", FT::Reference, {"Indirizzo", "Address"})->SetFldLkClass(QStringLiteral("TAddress"));
        field(customer, "Logo", FT::PictureLink, {"Logo", "Logo"});
        field(customer, "Notes", FT::Memo, {"Note", "Notes"})->SetFldLocalized(true);
        field(customer, "Agent", FT::Reference, {"Agente", "Agent"})->SetFldLkClass(QStringLiteral("TAppUser"));
        TDictIndex* primary = index(customer, "IX_CUSTOMER_CODE", "CODE", true);
        primary->SetKeyPrimary(true);
        // Turns off the case sensitivity that index() has set, so this index on the company name
        // ignores case.
        index(customer, "IX_CUSTOMER_NAME", "COMPANYNAME", false)->SetKeyCaseSen(false);
        layouts(customer, "object TCustomerForm\n  Caption = 'Cliente'\nend\n",
                "object TCustomerList\n  Columns = 'Code;CompanyName;Email'\nend\n");
        store(customer);
    }

    // TCategory is stored first because the Categories field of TProduct names it. TProduct itself
    // spreads its fields over many field types, so that the sample covers them.
    void products()
    {
        TDictTable* category = table("TCategory", "MProducts", {"Categoria", "Category"});
        field(category, "Code", FT::String, {"Codice", "Code"}, 10)->SetFldRqd(true);
        field(category, "Colour", FT::Colour, {"Colore", "Colour"});
        index(category, "IX_CATEGORY_CODE", "CODE", true);
        store(category);

        TDictTable* product = table("TProduct", "MProducts", {"Prodotto", "Product"});
        field(product, "Code", FT::String, {"Codice articolo", "Item code"}, 20)->SetFldRqd(true);
        field(product, "ShortName", FT::String, {"Nome breve", "Short name"}, 40)->SetFldLocalized(true);
        field(product, "Rank", FT::SmallInt, {"Ordinamento", "Rank"});
        field(product, "Stock", FT::Integer, {"Giacenza", "Stock"});
        field(product, "Active", FT::Boolean, {"Attivo", "Active"});
        field(product, "Weight", FT::Float, {"Peso", "Weight"})->SetFldDec(3);
        field(product, "Price", FT::Currency, {"Prezzo", "Price"});
        field(product, "AvailableFrom", FT::Date, {"Disponibile dal", "Available from"});
        field(product, "Picture", FT::PictureLink, {"Immagine", "Picture"});
        field(product, "Datasheet", FT::Blob, {"Scheda tecnica", "Datasheet"});
        field(product, "LongText", FT::FmtMemo, {"Descrizione estesa", "Long description"});
        field(product, "Remarks", FT::WideMemo, {"Osservazioni", "Remarks"});
        field(product, "Sizes", FT::CharacterList, {"Taglie", "Sizes"}, 20);
        field(product, "Manual", FT::FileName, {"Manuale", "Manual"}, 200);
        field(product, "DocumentFolder", FT::Folder, {"Cartella documenti", "Document folder"}, 200);
        // Multi-value fields: one on a reference, one with fixed values.
        TDictField* categories = field(product, "Categories", FT::MultiValue, {"Categorie", "Categories"}, 200);
        categories->SetFldLkClass(QStringLiteral("TCategory"));
        field(product, "Seasons", FT::MultiValue, {"Stagioni", "Seasons"}, 50)->SetFldContentType(1);
        index(product, "IX_PRODUCT_CODE", "CODE", true);
        store(product);
    }

    // TOrder and TOrderLine name each other, so the order is stored twice: first with its plain
    // fields and indexes, then again once the lines and shipments exist and their containers and
    // the triggers have been added.
    void orders()
    {
        TDictTable* order = table("TOrder", "MOrders", {"Ordine", "Order"});
        // ORDER is a word of SQL.
        order->SetTabPhName(QStringLiteral("ORDERS"));
        field(order, "Number", FT::Integer, {"Numero", "Number"})->SetFldRqd(true);
        field(order, "OrderDate", FT::Date, {"Data ordine", "Order date"})->SetFldRqd(true);
        field(order, "DeliveryTime", FT::Time, {"Ora di consegna", "Delivery time"});
        TDictField* customer = field(order, "Customer", FT::Reference, {"Cliente", "Customer"});
        customer->SetFldLkClass(QStringLiteral("TCustomer"));
        customer->SetFldRqd(true);
        // An optional reference to a stored class: its class column is filled
        // by the automatic trigger.
        field(order, "InvoiceTo", FT::Reference, {"Intestatario fattura", "Invoice to"})
            ->SetFldLkClass(QStringLiteral("TCustomer"));
        field(order, "ShipTo", FT::Reference, {"Destinazione", "Ship to"})->SetFldLkClass(QStringLiteral("TAddress"));
        index(order, "IX_ORDER_NUMBER", "NUMBER", true);
        index(order, "IX_ORDER_CUSTOMER", "CUSTOMER;ORDERDATE", false);
        layouts(order, "object TOrderForm\n  Caption = 'Ordine'\nend\n",
                "object TOrderList\n  Columns = 'Number;OrderDate;Customer'\nend\n");
        store(order);

        TDictTable* shipment = table("TShipment", "MOrders", {"Spedizione", "Shipment"});
        field(shipment, "ShippedAt", FT::DateTime, {"Spedito il", "Shipped at"});
        field(shipment, "Carrier", FT::String, {"Vettore", "Carrier"}, 40);
        store(shipment);

        TDictTable* line = table("TOrderLine", "MOrders", {"Riga d'ordine", "Order line"});
        TDictField* owner = field(line, "OrderRef", FT::Reference, {"Ordine", "Order"});
        owner->SetFldLkClass(QStringLiteral("TOrder"));
        // Must equal the name of the container field that is added to TOrder below.
        owner->SetFldContainer(QStringLiteral("Lines"));
        field(line, "Product", FT::Reference, {"Prodotto", "Product"})->SetFldLkClass(QStringLiteral("TProduct"));
        field(line, "Quantity", FT::Integer, {"Quantità", "Quantity"})->SetFldRqd(true);
        field(line, "UnitPrice", FT::Currency, {"Prezzo unitario", "Unit price"});
        trigger(line, "AMC");
        store(line);

        TDictField* lines = field(order, "Lines", FT::Container, {"Righe", "Lines"});
        lines->SetFldLkClass(QStringLiteral("TOrderLine"));
        // The order's shipments are read from the shipments' side only.
        TDictField* shipments = field(order, "Shipments", FT::Container, {"Spedizioni", "Shipments"});
        shipments->SetFldLkClass(QStringLiteral("TShipment"));
        // The kind is a lookup object fetched by its key, like the field and trigger types, and so
        // it depends on the lookup tables too.
        TPersaObjectPtr<TDictFieldKind> readOnly(TDictFieldKind::Retrieve(QStringLiteral("1"), false, false, FConnector));
        shipments->SetFldKind(readOnly.get());
        trigger(order, "ACF");
        // Fills NUMBER only when the inserted row has none. GEN_ID raises the generator and
        // returns the new value, so after the script below sets it to 1000 the first order without
        // a number gets 1001.
        trigger(order, "GEN", "ORDERS_NUMBER_BI",
                "ACTIVE BEFORE INSERT POSITION 0\nAS\nBEGIN\n"
                "  IF (NEW.NUMBER IS NULL) THEN\n    NEW.NUMBER = GEN_ID(GEN_ORDERS_NUMBER, 1);\nEND");
        store(order);
    }

    // The invoice is created and stored before the credit note that derives from it, which the
    // parents-first pass in Write also relies on.
    void billing()
    {
        TDictTable* invoice = table("TInvoice", "MBilling", {"Fattura", "Invoice"});
        field(invoice, "Number", FT::Integer, {"Numero fattura", "Invoice number"})->SetFldRqd(true);
        field(invoice, "OrderRef", FT::Reference, {"Ordine", "Order"})->SetFldLkClass(QStringLiteral("TOrder"));
        field(invoice, "Total", FT::Currency, {"Totale", "Total"});
        field(invoice, "Paid", FT::Boolean, {"Pagata", "Paid"});
        index(invoice, "IX_INVOICE_NUMBER", "NUMBER", true);
        store(invoice);

        // A class that specialises another of the dictionary.
        TDictTable* credit = table("TCreditNote", "MCredits", {"Nota di credito", "Credit note"}, "TInvoice");
        field(credit, "Reason", FT::String, {"Causale", "Reason"}, 100);
        store(credit);
    }

    // The SQL is stored as text in dictionary objects and is not run here. Its table and column
    // names must follow the tables above.
    void sqlObjects()
    {
        TPersaObjectPtr<TDictView> view = make<TDictView>();
        view->SetViLgName(QStringLiteral("V_ORDER_TOTALS"));
        view->SetModuleName(QStringLiteral("MOrders"));
        view->SetDescription(QStringLiteral("Totali degli ordini"));
        // Adds up quantity times price over the lines of an order: 2 at 5.00 and 1 at 3.00 give a
        // total of 13.00.
        view->SetViIb(QStringLiteral("CREATE VIEW V_ORDER_TOTALS (ORDERID, TOTAL) AS\n"
                                     "SELECT ORDERREFID, SUM(QUANTITY * UNITPRICE) FROM ORDERLINE GROUP BY ORDERREFID"));
        view->Store();

        TPersaObjectPtr<TDictView> invoices = make<TDictView>();
        invoices->SetViLgName(QStringLiteral("V_OPEN_INVOICES"));
        invoices->SetModuleName(QStringLiteral("MBilling"));
        invoices->SetDescription(QStringLiteral("Fatture da pagare"));
        invoices->SetViIb(QStringLiteral("CREATE VIEW V_OPEN_INVOICES AS\nSELECT * FROM INVOICE WHERE PAID = 0"));
        invoices->Store();

        TPersaObjectPtr<TDictStoredProc> balance = make<TDictStoredProc>();
        balance->SetSpLgName(QStringLiteral("SP_CUSTOMER_BALANCE"));
        balance->SetModuleName(QStringLiteral("MBilling"));
        balance->SetDescription(QStringLiteral("Saldo del cliente"));
        // Starts at the parameter list, without a CREATE PROCEDURE line, whereas the views hold
        // their whole statement. SUSPEND hands the row to the caller, so a select from it returns
        // one row with balance 0.
        balance->SetSpIB(QStringLiteral("(CUSTOMERID VARCHAR(32))\n"
                                        "RETURNS (BALANCE NUMERIC(18,2))\nAS\nBEGIN\n  BALANCE = 0;\n  SUSPEND;\nEND"));
        balance->Store();

        struct TScriptRow
        {
            const char* Type;
            const char* Name;
            const char* Object;
            const char* Text;
        };
        // SET TERM changes the terminator so that the semicolons inside a block do not end it
        // early. Creating the generator goes through EXECUTE STATEMENT because a block cannot
        // contain such a statement directly, and the check before it lets the script run again.
        // The DELETE is wrapped in the same way so that the table name is looked up at run time,
        // after the check that COUNTRY exists.
        const TScriptRow scripts[] = {
            {"BCD", "SC_BEFORE_DATABASE", nullptr,
             "SET TERM ^ ;\nEXECUTE BLOCK AS\nBEGIN\n  IF (NOT EXISTS(SELECT 1 FROM RDB$GENERATORS WHERE "
             "RDB$GENERATOR_NAME = 'GEN_ORDERS_NUMBER')) THEN\n    EXECUTE STATEMENT 'CREATE GENERATOR "
             "GEN_ORDERS_NUMBER';\nEND^\nSET TERM ; ^\n"},
            {"ACD", "SC_AFTER_DATABASE", nullptr, "SET GENERATOR GEN_ORDERS_NUMBER TO 1000;"},
            {"BCT", nullptr, "COUNTRY",
             "SET TERM ^ ;\nEXECUTE BLOCK AS\nBEGIN\n  IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
             "'COUNTRY')) THEN\n    EXECUTE STATEMENT 'DELETE FROM COUNTRY';\nEND^\nSET TERM ; ^\n"},
            {"ACT", nullptr, "COUNTRY", "UPDATE COUNTRY SET COUNTRYNAME = 'Italia' WHERE CODE = 'IT';"},
        };
        for (const TScriptRow& row : scripts) {
            TPersaObjectPtr<TDictScript> script = make<TDictScript>();
            // The two scripts for a table have no name and the two for the database have no
            // object; what is null stays unset.
            if (row.Name)
                script->SetScLgName(QString::fromUtf8(row.Name));
            TPersaObjectPtr<TDictScriptType> type(
                TDictScriptType::Retrieve(QString::fromUtf8(row.Type), false, false, FConnector));
            script->SetScriptType(type.get());
            if (row.Object)
                script->SetScriptObject(QString::fromUtf8(row.Object));
            script->SetModuleName(QStringLiteral("MCustomers"));
            script->SetScIB(QString::fromUtf8(row.Text));
            script->Store();
        }
    }

    // Not owned. In GenerateOrdersSample the writer is a temporary that is gone at the end of its
    // statement, before the store with the connector.
    TPersaConnector* FConnector;
    std::vector<TPersaObjectPtr<TDictTable>> FTables;
    int FModuleHelp = 0;
};

} // namespace

// Changes process-wide state: the loaded settings, DictionaryDir and the trigger templates now
// belong to this folder, so opening another folder redirects code that reads them. An empty
// makeAccessor selects the plain file accessor.
TOrdersDictionaryStore OpenDictionaryFolder(const QString& folder,
                                            const std::function<TPzXMLFilesAccessor*(TComponent* owner)>& makeAccessor)
{
    // The path is made absolute, so a later change of the working directory does not matter, and
    // ends in a slash.
    const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
    LoadDictionarySettings(root);
    DictionaryDir = root;
    ResetTriggerTemplates();
    TOrdersDictionaryStore store;
    store.Connector = std::make_unique<TPersaXMLConnector>();
    // The accessor gets the connector as its owner, and a custom factory receives the same one and
    // should pass it on. The store keeps just a plain pointer to the accessor.
    store.Accessor =
        makeAccessor ? makeAccessor(store.Connector.get()) : new TPzXMLFilesAccessor(store.Connector.get());
    store.Accessor->SetRootFolder(root);
    // The callback below captures this pointer and not the local store, which is returned to the
    // caller. The connector lives on the heap, so its address stays the same when the store is
    // moved.
    TPersaConnector* connector = store.Connector.get();
    store.Accessor->XMLStorageInfo = [connector](const QString& className, const QString& id, QString& storageName) {
        DictXMLStorageInfo(connector, className, id, storageName);
    };
    store.Connector->SetAccessor(store.Accessor);
    return store;
}

// A fixed moment, so that repeated runs stamp the same time into the files.
TDateTime OrdersSampleStamp()
{
    return EncodeDateTime(2026, 1, 15, 9, 30, 0, 0);
}

// Writes the whole sample in one go and puts the stamp clock and language back afterwards, whether
// it succeeds or throws. Files written before an exception are left in the folder.
void GenerateOrdersSample(const QString& folder)
{
    // Looks into subfolders as well, since the Billing modules have a folder of their own. This
    // comes before the global changes, so the throw has nothing to restore.
    QDirIterator files(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    if (files.hasNext())
        throw EInOutError(QStringLiteral("%1 already holds object files (%2); the sample is written into a folder "
                                         "with only its hand-written files")
                              .arg(folder, files.next()));
    // The setter returns the clock that was in force, which both ways out of the function put
    // back.
    const TPzPersaObject::TStampClock previous = TPzPersaObject::SetStampClock([] { return OrdersSampleStamp(); });
    const TAppLanguage language = GetCurrentLanguage();
    SetCurrentLanguage(TAppLanguage::mlItalian);
    try {
        TOrdersDictionaryStore store = OpenDictionaryFolder(folder);
        // Has to run before Write, which fetches field types, field kinds, trigger types and
        // script types from these tables.
        InitDictionaryLookupTables(store.Connector.get());
        TSampleWriter(store.Connector.get()).Write();
    } catch (...) {
        // The store was local to the try block, so it has already been destroyed here, while the
        // fixed clock and Italian were still in force. The exception then goes on to the caller
        // unchanged.
        TPzPersaObject::SetStampClock(previous);
        SetCurrentLanguage(language);
        throw;
    }
    TPzPersaObject::SetStampClock(previous);
    SetCurrentLanguage(language);
}
