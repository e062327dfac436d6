// The persistent fields of the workspace's data sets: the attributes each
// data set shows, in form order, with the sizes the operations rely on, the
// captions the form translation turns into the user's language, and the
// display formats.

#include "DTavorin.h"

#include "FieldDefs.h"
#include "Fields.h"
#include "PzPersaPresentation.h"

#include "CDSTranslatorVCL.h"
#include "PzMultiLanguage.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace {

// "Name Kind[Size] Caption" entries separated by '|': S string, I large
// integer, F float, B Boolean, M memo, D date-time.
struct FieldTable
{
    // Name of the component as FindComponent looks it up. MakeFields also compares it, letter case
    // included, to exempt tbtpScripts from the date formats, so a renamed component needs its new
    // name here as well.
    const char* DataSet;
    // Read as UTF-8, since captions such as "Società" hold accented letters. A caption may contain
    // spaces, quotes and brackets but no '|', which would start a new entry.
    const char* Fields;
    // True shows date-time fields with hours, minutes and seconds, false shows the date alone.
    bool LongDates;
};

// One row per data set, and the entries of a row are created from left to right, so their order
// here is the order of the fields. A dotted name such as "FldKind.Id" reaches through a reference
// into the object it names. An entry without a caption keeps the label the field gets by itself.
const FieldTable Tables[] = {
    {"tbTables",
     "Id S32|Description S100 Descrizione Tabella/Classe|Description2 S200 Descrizione alternativa Tabella/Classe|"
     "TabPhName S64 Nome Fisico Tabella|TabLgName S64 Nome Classe|ParentClassName S50 Classe da cui eredita|"
     "Id_help I Indice|ModuleName S32 Modulo di appartenenza|TabCache B Embedded|TabInMem B Classe di sistema|"
     "TimRecords M Records tabella in memoria|UpdateTimeStamp D Revisione|Note M Note per Help|"
     "TabReadonly B Classe predefinita|RecordType S200 Record Type",
     true},
    {"tbFields",
     "FldPhName S30 Nome Fisico Campo|FldLgName S100 Nome attributo|FldLgTab S64 Tabella di appartenenza|"
     "Id_help I ID Help|FldNumFld I Numero Campo|FldKind I Categoria|FldType I Tipo|FldLen I Lunghezza|"
     "FldDec I Decimali|Description S100 Descrizione Estesa|FldEdtMask S60 Edit Mask|"
     "FldDspFmt S60 Caratteri validi|FldRdOnly B Non editabile|FldHidden B Nascosto|"
     "FldLocalized B Campo da localizzare (gestione lingue)|FldPrcsn I Precisione|FldRqd B Obbligatorio|"
     "FldRqdVal B Campo obbligatorio e valorizzato|"
     "FldDflVal S60 Valore di default (es. 'PIPPO' o '31/12/2000' o '123,45' o 'F')|"
     "FldMinVal F Valore minimo|FldMaxVal F Valore massimo|FldEditCap S30 Descrizione in mappa (ENG)|"
     "FldColTit S30 Titolo in elenco (ENG)|FldDispWidth I Caratteri visualizzati|"
     "FldContentType I Tipo di contenuto multiplo|FldLkTable S32 Tabella di riferimento|"
     "FldLkClass S50 Classe di riferimento|FldContainer S30 Contenitore nella classe di riferimento|"
     "DesKind S30 Categoria|DesType S30 Tipo|UpdateTimeStamp D Revisione|Note M|Self I|"
     "FldKind.Id S255 Categoria|FldKind.Description S100 Descrizione Categoria|FldLkTableRef I|"
     "FldLkTableRef.Id S255|FldLkTableRef.Description S100|FldType.Id S255|FldType.Description S100|Id S32|"
     "FldInherited B Ereditato|FldNoSerialize B Non serializzare|Description2 S200 Altra descrizione|"
     "FldColTit2 S30 Altro titolo in elenco|FldEditCap2 S30 Altra descrizione in mappa|"
     "FldCharCase I Conversione carattere|IsDescription B E' il campo descrittivo|"
     "IsPrimaryKey B Fa parte della primary key|ForeignKeys S200 Campi per Foreign Keys|"
     "FldSkipBuild B Salta la creazione|FldJSONName S50",
     true},
    {"tbIndex",
     "KeyLgName S30 Nome Indice|KeyLgTab S64 Tabella di appartenenza|Id_Help I ID Help|"
     "Description S100 Descrizione Indice|KeyFlds S200 Definizione Indice|KeyPrimary B Primary Key|KeyUnique B|"
     "isClustered B Valori univoci|KeyDscndg B ordinamento discenente|"
     "KeyCaseSen B Sensibile a maiuscole/minuscole|UpdateTimeStamp D Revisione|Note M|Id S32",
     true},
    {"tbRelations",
     "RelLgTab S64 Tabella di appartenenza|RelName S50 Nome Relazione|"
     "RelLookTab S30 Nome Logico Tabella di Lookup o Master|Id_Help I ID Help|Description S100 Descrizione relazione|"
     "RelLgTFlds S200 Campi di relazione della tabella|"
     "RelLkTFlds S200 Campi di relazione della tabella di Lookup o Master|RelUpdMode S1 Aggiornamento in cascata|"
     "RelDelMode S1 Cancellazione in cascata|RelActive B Relazione attiva|RelWithCheck B Verifica in creazione|"
     "UpdateTimeStamp D Revisione|Note M|Id S32",
     true},
    {"tbTriggers",
     "DesTrgAuto S0|Id_Help I Id Help|TrgAuto.Id S255|TrgAuto.Description S100|TrgDb2 M Trgigger Db2|"
     "TrgIb M Trgigger Firebird|TrgLgTab S64|TrgMsSql M Trigger MsSql|TrgName S50 Nome Trigger|"
     "TrgOracle M Trigger Oracle|TrgStFld S50|TrgStLgTab S64|Id S32|UpdateTimeStamp D|Description S100 Descrizione|"
     "TrgAuto I|Position I Posizione Trigger",
     false},
    {"tbStoredProc",
     "Id_Help I Id Help|SpDb2 M Stored procedure DB2|SpIB M Stored procedure Firebird|"
     "ModuleName S32 Modulo di appartenenza|SpLgName S30 Nome Stored procedure|SpMsSql M Stored procedure MS-SQL|"
     "SpOracle M Stored procedure Oracle|Id S32|UpdateTimeStamp D Aggiornamento|Description S100 Descrizione",
     false},
    {"tbViews",
     "Id_Help I Id Help|ViDb2 M Vista DB2|ViIb M Vista Firebird|ViLgName S30 Nome Vista|ViMsSql M Vista MS-SQL|"
     "ViOracle M Vista Oracle|Id S32|UpdateTimeStamp D Aggiornamento|Description S100 Descrizione Vista|"
     "ModuleName S32 Modulo di appartenenza",
     false},
    {"tbModels",
     "ModName S32 Nome Modulo|Description S100 Descrizione Modulo|SourcePath S100 Cartella dei sorgenti del modulo|"
     "RepositoryPath S100 Cartella dei files XML del modulo|"
     "ChildUnitPrefix S1 Lettera prefisso unit delle singole classi|UpdateTimeStamp D Revisione|"
     "Id_Help I ID Help|InterfUses M Interface Uses|InterfConsts M Interface Consts|"
     "ImplemUses M Implementation Uses|ResStrings M Resourcestrings|Id S32|Company S100 Società|"
     "ConnectionName S50 Nome connessione|SkipUpdateDB B Salta aggiornamento DB|UsePrimaryKey B Usa Primary Keys",
     true},
    {"tbLayouts",
     "LayLgName S100 Nome Layout|Description S100 Descrizione layout|LayLgTab S64 Tabella di appartenenza|"
     "LayObject S1 Oggetto del Layout|LayStdType S1 Tipo di layout standard|LayCustomLayout M Layout customizzato|"
     "UpdateTimeStamp D Revisione|Id S32",
     true},
    {"tbKind", "Self I|Id S32|UpdateTimeStamp D|Description S100", false},
    {"tbType", "Self I|Id S32|UpdateTimeStamp D|Description S100", false},
    {"tbTpTrigger", "Self I|Id S32|UpdateTimeStamp D|Description S100", false},
    {"tbtpScripts", "Self I|Id S32|UpdateTimeStamp D|Description S200", false},
    {"tbScripts",
     "ScriptType.Id S255 Tipo di script|ScriptType.Description S200 Tipo di script|Id_Help I Order|"
     "ModuleName S32 Modulo di appartenenza|ScLgName S50 Nome Script|ScMsSql M Script MsSql|"
     "ScOracle M Script Oracle|ScriptObject S30 Oggetto operazione|ScDb2 M Script DB2|ScIB M Script Firebird|"
     "Id S32|UpdateTimeStamp D Aggiornamento|Description S200 Descrizione Script|ScriptType I",
     false},
};

// Chooses the display format of numeric fields in MakeFields: the types listed here are shown
// without decimals. A numeric type missing from the list falls to the default and is shown with
// two.
bool IsIntegerType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
        return true;
    default:
        return false;
    }
}

// The Id field of a reference names the referenced class, so that the data
// set assigns the reference by the Id written into it (the type chosen for a
// field, say). Written as a plain value, the Id would rename the referenced
// lookup object instead, and the record would keep naming the old one.
void MarkReferenceKey(TPersaCustomExposer* dataSet, TField* field)
{
    const QString name = field->FieldName();
    // Just one dot is accepted: "FldKind.Id" passes, while the record's own "Id" and a deeper path
    // such as "A.B.Id" do not. Key fields that are already set are left as they are.
    if (name.count(u'.') != 1 || !name.endsWith(QLatin1String(".Id"), Qt::CaseInsensitive) ||
        !field->KeyFields().isEmpty())
        return;
    // The part before the dot is the attribute to look up in the data set's own class:
    // "FldKind.Id" asks for "FldKind".
    const TPersaAttributeMetadata* attribute =
        PersaFindAttributeMetadata(dataSet->ObjectClass(), name.section(u'.', 0, 0));
    // An unknown attribute gives null and leaves the field a plain one, as does an attribute that
    // is no reference.
    if (attribute && attribute->AttributeType() == TPersaAttributeType::atReference)
        field->SetKeyFields(attribute->ObjectClassName());
}

// Turns one row of the table into fields of the data set. It expects a data set without fields:
// the definitions are built from the class only in that state, and nothing here checks for a field
// that already exists.
void MakeFields(TPersaCustomExposer* dataSet, const FieldTable& table)
{
    // The definitions the data set makes for its class while it has no
    // fields: the persistent fields take their types.
    TFieldDefs& defs = dataSet->FieldDefs();
    // Update skips its work while the definitions count as up to date, so the flag is cleared
    // first to have them built anew from the present class.
    defs.SetUpdated(false);
    defs.Update();
    for (const QString& entry : QString::fromUtf8(table.Fields).split(u'|')) {
        // The first two spaces split the entry and the rest is the caption: "TabPhName S64 Nome
        // Fisico Tabella" gives "TabPhName", "S64" and "Nome Fisico Tabella".
        const QString name = entry.section(u' ', 0, 0);
        const QString kind = entry.section(u' ', 1, 1);
        const QString caption = entry.section(u' ', 2);
        const int index = defs.IndexOf(name);
        // A name the class does not define is passed over without a message, so a misspelt entry
        // shows up only as a missing field.
        if (index < 0)
            continue;
        TFieldDef* def = defs.Items(index);
        // Only the size of an S entry is used: "S64" sets 64, while "S0", as for DesTrgAuto, keeps
        // the size of the definition. The other kind letters change nothing, because the field's
        // type comes from the definition. The size has to be set before CreateField, which passes
        // it on to the field.
        if (kind.startsWith(u'S') && kind.size() > 1 && kind.mid(1).toInt() > 0)
            def->SetSize(kind.mid(1).toInt());
        TField* field = def->CreateField(dataSet);
        MarkReferenceKey(dataSet, field);
        if (!caption.isEmpty())
            field->SetDisplayLabel(caption);
        // Thousands are grouped in both formats: 1234 appears as 1,234 in an integer field and as
        // 1,234.00 in any other numeric field, with the separators of the locale.
        if (auto* numeric = dynamic_cast<TNumericField*>(field))
            numeric->SetDisplayFormat(IsIntegerType(field->DataType()) ? QStringLiteral("#,##0")
                                                                       : QStringLiteral("#,##0.00"));
        auto* stamp = dynamic_cast<TDateTimeField*>(field);
        // Compares the text of the names, not the pointers, so a name handed in by
        // MakePersistentFields is recognised too. The date-time field of tbtpScripts keeps its
        // default format and mask.
        if (stamp && QLatin1String(table.DataSet) != QLatin1String("tbtpScripts")) {
            stamp->SetDisplayFormat(table.LongDates ? QStringLiteral("dd/mm/yyyy hh:mm:ss")
                                                    : QStringLiteral("dd/mm/yyyy"));
            stamp->SetEditMask(QStringLiteral("!99/99/9999;1; "));
        }
    }
}

} // namespace

// Unlike CreatePersistentFields, this neither skips a data set that already has fields nor
// translates the labels, so the caller must pass one without fields and gets the captions as
// written.
void MakePersistentFields(TPersaCustomExposer* dataSet, const char* fields)
{
    // FieldTable keeps a bare pointer, so the bytes of the name need a variable that outlives the
    // call to MakeFields.
    const QByteArray name = dataSet->Name().toLatin1();
    MakeFields(dataSet, FieldTable{name.constData(), fields, false});
}

// Goes through the table and fills each data set found under its name; a name without a matching
// component is skipped.
void TdmTavorin::CreatePersistentFields()
{
    for (const FieldTable& table : Tables) {
        auto* dataSet = dynamic_cast<TPersaCustomExposer*>(FindComponent(QString::fromLatin1(table.DataSet)));
        // A data set that has fields keeps them, so a repeated call adds no duplicates.
        if (dataSet && dataSet->FieldCount() == 0)
            MakeFields(dataSet, table);
    }
    FFieldsCreated = true;
    // Must follow the loop: the translation works on existing fields, and a caption set by
    // MakeFields afterwards would overwrite the translated label.
    TranslateFieldLabels();
}

// The labels of the persistent fields (the grids' titles) speak the interface
// language. The fields are made when a dictionary opens, after the data
// module's own translation, and belong to their data sets: their rows live in
// a translation file of their own, "dmTavorinFields", one row per field named
// after its data set and field ("tbTablesTabLgName").
void TdmTavorin::TranslateFieldLabels()
{
    // Without an active translation the captions from the table stay in place.
    if (!IsTranslationActive())
        return;
    // The language code is joined directly to RepositoryPath, which therefore has to end with a
    // delimiter.
    const QString fileName = ::RepositoryPath + AppLanguageCode(::CurrentLanguage) + QStringLiteral("/Forms/")
                             + QStringLiteral("dmTavorinFields.xml");
    // A missing file ends the work here and leaves the captions untouched, except in update mode,
    // which goes on without it.
    if (!::UpdateMode && !QFileInfo::exists(fileName))
        return;
    // Created without an owner, so the smart pointer alone frees it, on every way out.
    std::unique_ptr<TCDSTranslatorVCL> file(
        TCDSTranslatorVCL::CreateCDSTranslator(nullptr, fileName, ::CurrentLanguage));
    file->OpenCDS();
    // Has to come before the loop: done afterwards, it would also mark the rows the loop has just
    // handled.
    file->MarkAllDeleted();
    for (const FieldTable& table : Tables) {
        auto* dataSet = dynamic_cast<TDataSet*>(FindComponent(QString::fromLatin1(table.DataSet)));
        if (!dataSet)
            continue;
        // Runs over the fields the data set really has, not over the entries of the table, so
        // entries skipped by MakeFields need no check here.
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField* field = dataSet->Fields().Fields(i);
            // Dots are dropped from the row name: "FldKind.Id" of tbFields becomes
            // "tbFieldsFldKindId". Two fields of one data set must therefore not differ by a dot
            // alone. The name is copied first because remove changes the string it is called on.
            file->TranslateComponent(field, dataSet->Name() + QString(field->FieldName()).remove(u'.'), ::UpdateMode);
        }
    }
    file->SaveReformatXMLUTF8(false);
}
