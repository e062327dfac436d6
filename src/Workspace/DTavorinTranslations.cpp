// Second-language texts of the dictionary's tables and fields: translated
// by the machine-translation service, or taken from the translation files
// of the application's generated units.

#include "DTavorin.h"

#include "CDSTranslator.h"
#include "DictModel.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "GryGlobal.h"
#include "PersaConnector.h"
#include "PersaQuery.h"
#include "PzCommonMessages.h"
#include "PzMSAzureTranslator.h"
#include "PzPersaPresentation.h"
#include "PzPersaXML.h"
#include "Strings.h"

using namespace GryGlobal;

namespace {

// Codes of the translation service, by language index.
const char* const ServiceLanguageCodes[] = {"it", "en", "de", "es", "fr", "pt"};

// The table of codes must follow the order of TAppLanguage: index 1 gives "en". An index outside 0
// to 5 falls back to "it".
QString ServiceCode(TAppLanguage language)
{
    const int index = int(language);
    return QString::fromLatin1(index >= 0 && index < 6 ? ServiceLanguageCodes[index] : "it");
}

// The service sometimes writes "% s" for a format placeholder.
QString MendPlaceholders(QString text)
{
    // Turns "Campo % s" back into "Campo %s", without which Format would not find its placeholder.
    return text.replace(QStringLiteral("% s"), QStringLiteral("%s"));
}

QString DefaultTranslate(const QString& text, const QString& from, const QString& to)
{
    // The key goes to the client and nowhere else.
    if (!TranslatorClientExists())
        InitTranslatorClient(AzureSubscriptionKey);
    return TranslateTexts(text, from, to);
}

} // namespace

// Fills the second-language texts that are missing, or clears them when empty is true, for one
// class or for every table when className is empty. Returns false as soon as the progress event
// asks to stop.
bool TdmTavorin::UpdateTranslations(const QString& className, const TPzProgressEvent& progressEvent, bool empty)
{
    const QString source = IsFirstDescriptionItalian() ? QStringLiteral("it") : QStringLiteral("en");
    const QString target = ServiceCode(SecondDescriptionLanguage());
    // A function set in TranslateFunction takes the place of the service, and then the default
    // client is not created by this path.
    const TTranslateFunction translateFunction = TranslateFunction ? TranslateFunction : DefaultTranslate;
    // Empty texts are answered here and never sent for translation.
    auto translate = [&](const QString& text) {
        return text.isEmpty() ? QString() : translateFunction(text, source, target);
    };

    std::unique_ptr<TPersaQuery> query(icDictXML->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM TDictTable"));
    query->Open();
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
        if (!table)
            continue;
        // Progress is reported per table over the whole dictionary, but per field when a single
        // class is asked for.
        if (!className.isEmpty()) {
            if (!SameText(table->TabLgName(), className))
                continue;
        } else if (progressEvent && !progressEvent(Format(MSG_ELABORA_TABELLA(), {table->TabPhName()}), 1)) {
            // Tables handled before the stop are already stored and keep their translations.
            return false;
        }
        if (empty)
            table->SetDescription2(QString());
        else if (table->Description2().isEmpty())
            table->SetDescription2(translate(table->Description()));

        for (int f = 0; f < table->DictFieldCount(); ++f) {
            TDictField* field = table->GetDictFields(f);
            // Stopping between fields leaves before Store, so the changes made to this table so
            // far are not written.
            if (!className.isEmpty() && progressEvent &&
                !progressEvent(Format(MSG_ELABORA_CAMPO(), {field->Description()}), 1))
                return false;
            if (empty) {
                field->SetDescription2(QString());
                field->SetFldColTit2(QString());
                field->SetFldEditCap2(QString());
                continue;
            }
            // A second description marks the whole field as done: its column title and edit
            // caption are not looked at, even if they are empty.
            if (!field->Description2().isEmpty())
                continue;
            const QString description = field->Description();
            const QString d = MendPlaceholders(translate(description));
            // Equal texts are translated once. With description and title "Codice" and caption
            // "Cod." there are two requests, and the title reuses the first result.
            const QString c = field->FldColTit() != description ? MendPlaceholders(translate(field->FldColTit())) : d;
            QString e;
            if (field->FldEditCap() == description)
                e = d;
            else if (field->FldEditCap() == field->FldColTit())
                e = c;
            else
                e = MendPlaceholders(translate(field->FldEditCap()));
            field->SetDescription2(d);
            // Title and caption are cut to 30 characters after translation; the description is
            // kept whole.
            field->SetFldColTit2(c.left(30));
            field->SetFldEditCap2(e.left(30));
        }
        table->Store(TPersaConflictAction::caFail);
    }
    return true;
}

// Takes the translations from the files in the language's Units folder, one file for each table. A
// missing folder raises an error that names the path first looked for.
void TdmTavorin::LoadTrxRepository(const QString& folder)
{
    const QString wanted =
        IncludeTrailingPathDelimiter(NormalizePathDelimiters(folder)) + SecondDescriptionLanguageCode() + QStringLiteral("/Units/");
    QString unitsFolder = wanted;
    // The exact path is tried first. The search without regard to case is for file systems where
    // "units" and "Units" are different folders.
    if (!DirectoryExists(unitsFolder))
        unitsFolder = FindPathIgnoringCase(ExcludeTrailingPathDelimiter(wanted));
    if (unitsFolder.isEmpty() || !DirectoryExists(unitsFolder))
        throw Exception(Format(PzCommonMessages::ERR_PATH_NOT_FOUND(), {wanted}));
    unitsFolder = IncludeTrailingPathDelimiter(unitsFolder);
    const TAppLanguage language = SecondDescriptionLanguage();

    for (const QString& name : ListDirectory(unitsFolder + QStringLiteral("*.xml"), faAnyFile & ~faDirectory)) {
        // The file name without its extension is the key of the table: "TCliente.xml" gives
        // "TCliente". Files that match no table are skipped.
        const QString tableId = name.left(name.size() - ExtractFileExt(name).size());
        TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(tableId, false, false, icDictXML));
        if (!table)
            continue;
        std::unique_ptr<TCDSTranslator> translations(
            TCDSTranslator::CreateCDSTranslator(nullptr, unitsFolder + name, language));
        translations->SetSessionUserName(QStringLiteral("dictionary"));
        translations->OpenCDS();
        bool changed = false;
        // A translation is taken only while the dictionary's text still equals the original it was
        // made from. If "Codice" has since become "Codice cliente", the old translation is left
        // out.
        auto take = [&changed](const QString& current, const QString& original, const QString& translation,
                               const std::function<void(const QString&)>& set) {
            if (current == original) {
                set(translation);
                changed = true;
            }
        };
        translations->First();
        while (!translations->Eof()) {
            // Only rows with the translated status count; the others are passed over.
            if (translations->RecordStatus() == TAppTrxStatus::tsTradotto) {
                const QString property = translations->PropNameField()->AsString();
                const QString original = translations->OrigValueField()->AsString();
                const QString translation = translations->TrxField()->AsString();
                if (property == QLatin1String("_Class_description")) {
                    take(table->Description(), original, translation,
                         [&](const QString& t) { table->SetDescription2(t); });
                } else {
                    struct Suffix
                    {
                        const char* text;
                        int kind;
                    };
                    for (const Suffix suffix : {Suffix{".ColumnTitle", 0}, Suffix{".EditCaption", 1},
                                                Suffix{".DisplayLabel", 2}}) {
                        // The part before the suffix is the field's logical name: in
                        // "Codice.ColumnTitle" the suffix is found at 6, which leaves "Codice".
                        const qsizetype at = property.indexOf(QLatin1String(suffix.text));
                        if (at < 0)
                            continue;
                        TDictField* field = table->GetFieldByLgName(property.left(at));
                        if (!field)
                            continue;
                        if (suffix.kind == 0)
                            take(field->FldColTit(), original, translation,
                                 [&](const QString& t) { field->SetFldColTit2(t); });
                        else if (suffix.kind == 1)
                            take(field->FldEditCap(), original, translation,
                                 [&](const QString& t) { field->SetFldEditCap2(t); });
                        else
                            take(field->Description(), original, translation,
                                 [&](const QString& t) { field->SetDescription2(t); });
                    }
                }
            }
            translations->Next();
        }
        translations->Close();
        // Tables for which no translation was taken are not written again.
        if (changed)
            table->Store(TPersaConflictAction::caFail);
    }
    if (tbTables->Active())
        tbTables->RefreshData();
}
