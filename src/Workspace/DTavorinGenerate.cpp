// The generation drivers: the persistent-class units of every module through
// the unit generator, and the model files of a web project through the model
// synchroniser.

#include "DTavorin.h"

#include "DictModel.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "FormatSettings.h"
#include "GryGlobal.h"
#include "PersaConnector.h"
#include "PzDbLib.h"
#include "PzPersaPersistence.h"
#include "PzPersaPresentation.h"
#include "PzPersaXML.h"
#include "PzUnitMaker.h"
#include "StringList.h"
#include "Strings.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoModelCreator.h"

#include <QDir>
#include <QRegularExpression>

using namespace GryGlobal;

namespace DTavorinMessages {

// The first %s is the class, the second its base. GenerateModuleUnit passes them in that order, so
// both language texts must keep it.
QString ERR_BASE_CLASSE_FIGLIA()
{
    return GetMsgMultiLanguage(QStringLiteral("DTavorin"), QStringLiteral("ERR_BASE_CLASSE_FIGLIA"),
                               QStringLiteral("La classe \"%s\" non può derivare da \"%s\", classe figlia del suo "
                                              "stesso modulo"),
                               QStringLiteral("Class \"%s\" cannot derive from \"%s\", a child class of its own "
                                              "module"));
}

// Takes the refused name as its single argument. CheckUnitName raises it for module names and for
// child unit names alike.
QString ERR_NOME_UNIT_NON_VALIDO()
{
    return GetMsgMultiLanguage(QStringLiteral("DTavorin"), QStringLiteral("ERR_NOME_UNIT_NON_VALIDO"),
                               QStringLiteral("Il nome di unit \"%s\" non è un identificatore Object Pascal valido"),
                               QStringLiteral("Unit name \"%s\" is not a valid Object Pascal identifier"));
}

// Takes four arguments in a fixed order: the class, its module, the class it names, and the unit
// declaring that class. Both texts have to keep this order, since the arguments are matched by
// position.
QString LOG_UNIT_NON_USATA()
{
    return GetMsgMultiLanguage(QStringLiteral("DTavorin"), QStringLiteral("LOG_UNIT_NON_USATA"),
                               QStringLiteral("La classe \"%s\" del modulo \"%s\" nomina \"%s\", dichiarata nella unit "
                                              "\"%s\" che non è negli uses di interfaccia del modulo"),
                               QStringLiteral("Class \"%s\" of module \"%s\" names \"%s\", declared in unit \"%s\", "
                                              "which is not in the module's interface uses"));
}

QString LOG_CARTELLA()
{
    return GetMsgMultiLanguage(QStringLiteral("DTavorin"), QStringLiteral("LOG_CARTELLA"),
                               QStringLiteral("Nella cartella \"%s\":"), QStringLiteral("In the folder \"%s\":"));
}

// Both %d arguments are integers, the files first and the modules second. LogWrittenFiles casts
// the list size to int for this reason.
QString LOG_FILE_SCRITTI()
{
    return GetMsgMultiLanguage(QStringLiteral("DTavorin"), QStringLiteral("LOG_FILE_SCRITTI"),
                               QStringLiteral("%d file scritti per %d moduli."),
                               QStringLiteral("%d files written for %d modules."));
}

QString LOG_NESSUN_FILE()
{
    return GetMsgMultiLanguage(QStringLiteral("DTavorin"), QStringLiteral("LOG_NESSUN_FILE"),
                               QStringLiteral("Nessun file scritto."), QStringLiteral("No file was written."));
}

QString LOG_GENERAZIONE_FALLITA()
{
    return GetMsgMultiLanguage(QStringLiteral("DTavorin"), QStringLiteral("LOG_GENERAZIONE_FALLITA"),
                               QStringLiteral("La generazione si è fermata per un errore: %s"),
                               QStringLiteral("The generation stopped on an error: %s"));
}

} // namespace DTavorinMessages

namespace {

// The position in this array doubles as a TAppLanguage value: GenerateModuleUnit indexes it with
// the second description language and passes the loop index on as the translation language.
// Reordering the codes would attach translations to the wrong language, and the loop over the six
// entries has its bound written out.
const char* const DatabaseLanguageCodes[] = {"ITA", "ENG", "DEU", "ESP", "FRA", "PTG"};

// The attribute kind of a field type that names no referenced class.
TPOAttributeType AttributeTypeOf(int fieldType)
{
    // The result is only a starting point. AddAttributeDescriptor may replace it once the
    // referenced class is known, and it rejects atUnknown if nothing has replaced it by then.
    switch (fieldType) {
    case 1: case 13: case 17: case 19: case 23: case 24: case 27: case 30: case 31: case 35: case 38:
        return TPOAttributeType::atString;
    case 2: case 3: case 4: case 14: case 25: case 42: case 43: case 44:
        return TPOAttributeType::atInteger;
    case 6: case 8: case 37: case 45:
        return TPOAttributeType::atFloat;
    case 7:
        return TPOAttributeType::atCurrency;
    case 5:
        return TPOAttributeType::atBoolean;
    case 9: case 10: case 11: case 36: case 40: case 41:
        return TPOAttributeType::atDateTime;
    case 15:
        return TPOAttributeType::atBlob;
    case 16: case 18: case 39:
        return TPOAttributeType::atMemo;
    default:
        return TPOAttributeType::atUnknown;
    }
}

// Tells which field types take their display width from the dictionary's own width column. The
// other types get a default computed from type and length, and neither source is consulted when a
// display size has already been set.
bool InDisplayWidthSet(int fieldType)
{
    switch (fieldType) {
    case 1: case 2: case 3: case 4: case 6: case 13: case 15: case 16: case 17: case 18: case 23: case 25: case 27:
    case 30: case 31: case 39:
        return true;
    default:
        return false;
    }
}

// Type numbers whose attributes may hold null. The caller applies this only to attributes that are
// not required.
bool InUseNullSet(int fieldType)
{
    return fieldType == 9 || fieldType == 10 || fieldType == 11 || fieldType == 36;
}

// The caller owns the list. GenerateModuleUnit passes it on as a temporary, so the raw pointer
// given to the maker is valid only until that statement ends.
std::unique_ptr<TStringList> LinesOf(const QString& text)
{
    auto list = std::make_unique<TStringList>();
    list->SetText(text);
    return list;
}

// The unit names of a uses text: one entry a line, several names in an entry
// separated by commas, compiler directives and comments left out.
QStringList UnitNamesOf(const QString& usesText)
{
    // The dot matches line ends, so a (* *) comment may span lines, while the lazy quantifier
    // stops it at the first closing mark. A // comment ends at its own line.
    QString text = usesText;
    static const QRegularExpression comments(QStringLiteral("\\{[^}]*\\}|\\(\\*.*?\\*\\)|//[^\\n]*"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // A space replaces each comment so that the names on either side stay apart: "Classes{x}Forms"
    // becomes "Classes Forms", not one word.
    text.replace(comments, QStringLiteral(" "));
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    // "Orders in 'Orders.pas', Items" splits into Orders, in, 'Orders.pas' and Items, and the loop
    // below leaves Orders and Items. It runs backwards because removing an entry shifts the ones
    // after it.
    QStringList names = text.split(separators, Qt::SkipEmptyParts);
    // "Unit in 'file.pas'" names the unit before "in".
    for (int i = names.size() - 1; i >= 0; --i)
        if (names.at(i).startsWith(u'\'') || SameText(names.at(i), QStringLiteral("in")))
            names.removeAt(i);
    return names;
}

// Raises a dictionary error unless the name can serve as a unit name. The empty name and the
// dollar sign are tested here explicitly, beside the general identifier check.
void CheckUnitName(const QString& name)
{
    if (name.isEmpty() || !IsValidObjectName(name) || name.contains(u'$'))
        RaiseDictionaryErrorFmt(DTavorinMessages::ERR_NOME_UNIT_NON_VALIDO(), {name});
}

} // namespace

// Works out where a module's unit goes. With the dictionary in /dict and module Orders, an empty
// source path gives /dict/Orders.pas, "..\src" gives /dict/../src/Orders.pas, and /src gives
// /src/Orders.pas. The name is checked first, so a refused one raises before any path is built.
QString TdmTavorin::ModuleUnitFileName(const QString& dictionaryDir, const QString& sourcePath,
                                       const QString& moduleName)
{
    CheckUnitName(moduleName);
    const QString dir = dictionaryDir.isEmpty() ? QString() : IncludeTrailingPathDelimiter(dictionaryDir);
    // Paths written on Windows arrive with backslashes; a folder without a
    // closing delimiter is still a folder, never the start of the file name.
    const QString path = sourcePath.isEmpty() ? QString()
                                              : IncludeTrailingPathDelimiter(NormalizePathDelimiters(sourcePath));
    const QString file = moduleName + QStringLiteral(".pas");
    if (path.isEmpty())
        return dir + file;
    // Only a path that begins with a dot is taken relative to the dictionary folder. Any other
    // path is used as written, and the dictionary folder plays no part in it.
    if (path.startsWith(u'.'))
        return dir + path + file;
    return path + file;
}

// Runs the same module loop twice, first to check and then to write, with FCheckingUnits telling
// GenerateModuleUnit which pass it is in. Returns false when the progress callback stops the
// writing pass; units written before that stay on disk and are still listed in the log.
bool TdmTavorin::GeneraPOUnits(const TPzProgressEvent& progressEvent, const QString& poChildClassPrefix,
                               const QString& dictionaryDir, const QString& dbLanguages)
{
    FullDisableControls();
    QStringList written;
    int modules = 0;
    // Every module is checked before any unit is written: a refused name in
    // one module leaves the units of all of them as they were.
    auto eachModule = [&](const TPzProgressEvent& progress) {
        // Each pass rewinds the cursor. GenerateModuleUnit fetches the current module again by
        // itself, so the cursor must still stand on the module whose name and path are passed to
        // it.
        tbModels->First();
        while (!tbModels->Eof()) {
            TDictModule* module = CurrentModule();
            if (module) {
                const QString outputFile =
                    ModuleUnitFileName(dictionaryDir, module->SourcePath(), module->ModName());
                if (!GenerateModuleUnit(progress, module->ModName(), outputFile, module->ChildUnitPrefix(),
                                        poChildClassPrefix, dbLanguages, &written))
                    return false;
                // Only the writing pass counts, otherwise each module would appear twice in the
                // closing total.
                if (!FCheckingUnits)
                    ++modules;
            }
            tbModels->Next();
        }
        return true;
    };
    bool done = false;
    try {
        // The checking pass gets an empty progress callback, so it cannot be cancelled and its
        // result needs no test. The log is cleared again after it because both passes report the
        // same failed attributes, which would otherwise be listed twice.
        ClearLogMessages();
        FCheckingUnits = true;
        eachModule({});
        FCheckingUnits = false;
        ClearLogMessages();
        done = eachModule(progressEvent);
    } catch (const Exception& e) {
        // The flag is lowered on failure too, so that it does not stay set after a run that
        // stopped while checking. The bare throw passes on the original exception with its full
        // type.
        FCheckingUnits = false;
        FullEnableControls();
        LogWrittenFiles(written, modules, e.Message());
        throw;
    } catch (...) {
        FCheckingUnits = false;
        FullEnableControls();
        LogWrittenFiles(written, modules);
        throw;
    }
    FullEnableControls();
    LogWrittenFiles(written, modules);
    return done;
}

// Writes the closing report of both drivers: the failure if there is one, then the files grouped
// by folder, then the totals. With no files it says so and stops, leaving out the module count.
void TdmTavorin::LogWrittenFiles(const QStringList& files, int modules, const QString& failure)
{
    if (!failure.isEmpty())
        AddLogError(Format(DTavorinMessages::LOG_GENERAZIONE_FALLITA(), {failure}));
    if (files.isEmpty()) {
        AddLogError(DTavorinMessages::LOG_NESSUN_FILE());
        return;
    }
    // Folder by folder, in the order they were first written into.
    QStringList folders;
    // Paths are cleaned before they are compared, so /dict/../src/A.pas and /src/B.pas both fall
    // under /src and share one heading.
    QStringList cleaned;
    for (const QString& file : files) {
        const QString path = QDir::cleanPath(file);
        cleaned << path;
        const QString folder = ExtractFilePath(path);
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString& folder : folders) {
        AddLogError(Format(DTavorinMessages::LOG_CARTELLA(), {folder}));
        // The whole list is scanned again for each folder, which keeps the files of a folder in
        // the order they were written.
        for (const QString& file : cleaned)
            if (ExtractFilePath(file) == folder)
                AddLogError(QStringLiteral("  ") + ExtractFileName(file));
    }
    AddLogError(Format(DTavorinMessages::LOG_FILE_SCRITTI(), {int(cleaned.size()), modules}));
}

// Builds one module's unit in memory from the dictionary tables and then, depending on
// FCheckingUnits, only checks it or writes it. Returns false when the progress callback cancels,
// in which case nothing of this module has been written. When written is given, the file names are
// appended to it, leaving those of earlier modules in place.
bool TdmTavorin::GenerateModuleUnit(const TPzProgressEvent& progressEvent, const QString& moduleName,
                                    const QString& outputFile, const QString& moduleChildUnitPrefix,
                                    const QString& childClassPrefix, const QString& dbLanguages,
                                    QStringList* written)
{
    TDictModule* module = CurrentModule();
    std::unique_ptr<TPzUnitMaker> maker(TPzUnitMaker::CreateMaker(nullptr, Support64Bit));
    maker->ClearAll();
    maker->SetChildPrefix(childClassPrefix);
    maker->SetOutUnitName(ExtractFileName(outputFile));
    maker->SetPathName(ExtractFilePath(outputFile));
    maker->SetNeonSupport(NeonSupport);
    maker->SetNeonAttributeString(NeonAttributeString);
    maker->SetNeonAttributeDate(NeonAttributeDate);
    maker->SetNeonAttributeNumber(NeonAttributeNumber);
    const TAppLanguage second = SecondDescriptionLanguage();
    // Values 2 to 5 select a suffix, for instance 3 gives ESP. Values 0 and 1 set none, and the
    // upper bound keeps the index inside the six codes.
    if (!SecondDescriptionLanguageCode().isEmpty() && int(second) >= 2 && int(second) <= 5)
        maker->SetMsgMultilangSuffix(QString::fromLatin1(DatabaseLanguageCodes[int(second)]));
    if (IsMultiLanguageDictionary()) {
        maker->SetAppMultiLanguageUnit(QStringLiteral("PzMultiLanguage"));
        maker->SetAppDefaultLanguage(IsFirstDescriptionItalian() ? TAppLanguage::mlItalian : TAppLanguage::mlEnglish);
    }
    if (module) {
        maker->SetInterfaceUses(LinesOf(module->InterfUses()).get());
        maker->SetInterfaceConsts(LinesOf(module->InterfConsts()).get());
        maker->SetImplementationUses(LinesOf(module->ImplemUses()).get());
        maker->SetResourceStrings(LinesOf(module->ResStrings()).get());
    }
    // A semicolon in DataLanguages switches localized fields on. Without one, the localized mark
    // of a field is ignored and no translation attributes are made.
    const bool multiLanguageFields = DataLanguages.contains(u';');

    // The classes of this module, for the base-class check below, and the
    // classes each of them names (its parent first, then its fields'
    // classes), for the uses check.
    QStringList moduleClasses;
    QList<QPair<QString, QStringList>> namedClasses;
    tbTables->DisableControls();
    // Undoes DisableControls and puts the cursor back on the first table. Every way out after this
    // point has to call it once: cancellation, exception and normal end.
    auto finish = [&] {
        tbTables->EnableControls();
        tbTables->First();
    };
    try {
        tbTables->First();
        while (!tbTables->Eof()) {
            auto* table = dynamic_cast<TDictTable*>(tbTables->CurrentObject());
            if (table && SameText(table->ModuleName(), moduleName)) {
                // The callback is asked before each table of the module, framework base classes
                // included. An empty callback, as in the checking pass, counts as consent.
                if (progressEvent && !progressEvent(table->TabLgName(), 1)) {
                    maker.reset();
                    finish();
                    return false;
                }
                // Framework base classes are not generated, and they also stay out of the two
                // lists used by the later checks.
                if (!IsFrameworkBaseClass(table->TabLgName())) {
                    moduleClasses << table->TabLgName();
                    TPzPOClass* poClass = maker->Classes()->Add();
                    poClass->SetPOClassName(table->TabLgName());
                    poClass->SetPOClassDesc(table->Description());
                    poClass->SetPOClassDesc2(table->Description2());
                    poClass->SetChildUnitPrefix(moduleChildUnitPrefix);
                    // A framework parent keeps its name, while any other parent goes through
                    // AddPOClassPrefix. The result is what the child-class check further down
                    // compares.
                    poClass->SetBaseClass(IsFrameworkBaseClass(table->ParentClassName())
                                              ? table->ParentClassName()
                                              : AddPOClassPrefix(table->ParentClassName()));
                    // The table's help number is scaled, so 12 becomes 120000. The fields' help
                    // numbers are passed on unscaled.
                    poClass->SetHelpContext(table->Id_help() * 10000);
                    // A cached table gets an empty storage name. AddAttributeDescriptor does the
                    // matching thing for its attributes, whose storage names stay empty as well.
                    poClass->SetStorageName(table->TabCache() ? QString() : table->TabPhName());
                    if (table->TabReadonly())
                        poClass->SetConstValues(table->TimRecords());
                    // This stands outside the per-field try, so a bad child unit name stops the
                    // whole generation instead of costing one attribute. Since the checking pass
                    // comes through here first, that happens before any file is written.
                    if (!childClassPrefix.isEmpty())
                        CheckUnitName(poClass->ChildUnitName());
                    // The parent must stay at index 0, even when its name is empty:
                    // LogUnitsMissingFromUses recognises the parent by that position.
                    QStringList named{table->ParentClassName()};

                    for (int f = 0; f < table->DictFieldCount(); ++f) {
                        TDictField* field = table->GetDictFields(f);
                        if (field->FldSkipBuild())
                            continue;
                        // An inherited field is declared by the parent class.
                        if (!field->FldInherited() && !field->FldLkClass().isEmpty() &&
                            field->FieldType() != DictFieldTypes::MultiValue &&
                            (field->FieldType() == DictFieldTypes::Reference ||
                             field->FieldType() == DictFieldTypes::Container))
                            named << field->FldLkClass();
                        // A dictionary error costs only the attribute being added: it is logged
                        // and the loop goes on with the next field. If the master attribute fails,
                        // its translations are not tried; if a translation fails, the master and
                        // the languages before it remain. Other exceptions leave the method.
                        try {
                            const bool localized = multiLanguageFields && field->FldLocalized();
                            const TAttributeTranslate role =
                                localized ? TAttributeTranslate::atMasterField : TAttributeTranslate::atNone;
                            // Picture links are the one localized type that does not get the
                            // default translation flag.
                            const bool defaultTrx = localized && field->FieldType() != DictFieldTypes::PictureLink;
                            if (localized) {
                                poClass->SetHasMultiLangAttr(true);
                                if (field->FldPhName() == QLatin1String("DX"))
                                    poClass->SetHasDescriptionLocalized(true);
                            }
                            AddAttributeDescriptor(poClass, table, field, field->FldPhName(), field->FldLgName(),
                                                   field->FldInherited(), field->FldHidden(), field->FldRqd(),
                                                   field->FieldKind() == 1, field->FldRdOnly(), field->Id_help(),
                                                   int(role), defaultTrx, 0);
                            // The master attribute is followed by one hidden, non-required
                            // attribute for each configured language. With "ITA;DEU", a field
                            // TITLE gains ITA_TITLE with language 0 and DEU_TITLE with language 2.
                            // The code prefixes both the physical and the logical name.
                            if (localized)
                                for (int lang = 0; lang < 6; ++lang) {
                                    const QString code = QString::fromLatin1(DatabaseLanguageCodes[lang]);
                                    if (!dbLanguages.contains(code))
                                        continue;
                                    AddAttributeDescriptor(poClass, table, field, code + u'_' + field->FldPhName(),
                                                           code + u'_' + field->FldLgName(), false, true, false,
                                                           false, false, field->Id_help(),
                                                           int(TAttributeTranslate::atTranslateField), defaultTrx,
                                                           lang);
                                }
                        } catch (const EDictionaryError& e) {
                            AddLogError(Format(ERR_GENERAZIONE_ATTRIBUTO_FALLITA(),
                                               {field->FldLgName(), poClass->POClassName(), e.Message()}));
                        }
                    }
                    namedClasses.append({poClass->POClassName(), named});
                }
            }
            tbTables->Next();
        }
        // A class of the module derived from the child class of another of
        // its classes would make the model unit use its own child unit.
        if (!childClassPrefix.isEmpty())
            for (int i = 0; i < maker->Classes()->Count(); ++i) {
                // This waits until the table loop has ended because a class may come before its
                // parent in the table order. The base name is compared, ignoring case, with the
                // child-class name of each class in the module.
                TPzPOClass* poClass = maker->Classes()->Items(i);
                for (const QString& other : moduleClasses)
                    if (SameText(poClass->BaseClass(), InsertChildPrefix(other, childClassPrefix)))
                        RaiseDictionaryErrorFmt(DTavorinMessages::ERR_BASE_CLASSE_FIGLIA(),
                                                {poClass->POClassName(), poClass->BaseClass()});
            }
        if (FCheckingUnits) {
            maker->CheckUnit();
        } else {
            // Missing uses are reported in the writing pass only, and before the files are
            // created, so the notes are in the log even if writing fails. They do not stop the
            // generation.
            LogUnitsMissingFromUses(moduleName, module ? module->InterfUses() : QString(), childClassPrefix,
                                    namedClasses);
            // The module's source folder is made when it does not exist yet.
            if (!maker->PathName().isEmpty() && !DirectoryExists(maker->PathName()))
                ForceDirectories(maker->PathName());
            // What was written before a failure is reported too.
            try {
                maker->CreateUnit(true, StorageNameForBaseClasses);
            } catch (...) {
                if (written)
                    *written << maker->WrittenFiles();
                throw;
            }
            if (written)
                *written << maker->WrittenFiles();
        }
    } catch (...) {
        // Restores the table cursor and controls for errors raised while filling, checking or
        // writing. The maker is released afterwards, as the exception leaves the method.
        finish();
        throw;
    }
    maker.reset();
    finish();
    return true;
}

// Logs each class from another module whose unit is absent from this module's interface uses. It
// compares names only and changes nothing in the unit.
void TdmTavorin::LogUnitsMissingFromUses(const QString& moduleName, const QString& interfaceUses,
                                         const QString& childClassPrefix,
                                         const QList<QPair<QString, QStringList>>& namedClasses)
{
    const QStringList used = UnitNamesOf(interfaceUses);
    auto isUsed = [&](const QString& unit) {
        for (const QString& name : used)
            if (SameText(name, unit))
                return true;
        return false;
    };
    for (const auto& [className, named] : namedClasses) {
        // The list is kept per class, so a name is looked up once for a class but may be logged
        // again for another. As the parent comes first, a field that refers to the parent class is
        // covered by the parent's entry.
        QStringList reported;
        for (int i = 0; i < named.size(); ++i) {
            const QString& other = named.at(i);
            if (other.isEmpty() || IsFrameworkBaseClass(other) || reported.contains(other, Qt::CaseInsensitive))
                continue;
            reported << other;
            // A class the dictionary does not find, or one of this same module, needs no uses
            // entry. The same holds below when its owning module cannot be found.
            TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(other, false, false, icDictXML));
            if (!table || SameText(table->ModuleName(), moduleName))
                continue;
            TPersaObjectPtr<TDictModule> owner(TDictModule::Retrieve(table->ModuleName(), false, false, icDictXML));
            if (!owner || SameText(owner->ModName(), moduleName))
                continue;
            // A parent is named through its child class when the classes
            // carry the product prefix; that class lives in the child unit.
            QString unit = owner->ModName();
            QString declared = table->TabLgName();
            // For a parent TOrder in a module whose child unit prefix is My, the unit looked for
            // is MyOrder: mid(1) drops the first letter of the class name. Fields' classes, and
            // parents when either prefix is empty, are looked for in the module's own unit.
            if (i == 0 && !POClassPrefix.isEmpty() && !childClassPrefix.isEmpty()) {
                declared = AddPOClassPrefix(table->TabLgName());
                unit = owner->ChildUnitPrefix() + table->TabLgName().mid(1);
            }
            if (!isUsed(unit))
                AddLogError(Format(DTavorinMessages::LOG_UNIT_NON_USATA(), {className, moduleName, declared, unit}));
        }
    }
}

// Adds one attribute to the class and fills it from the dictionary field. The names and flags come
// as parameters because a localized field passes here several times, once as master and once for
// each language. If anything fails, the new entry is removed and the exception goes on to the
// caller.
void TdmTavorin::AddAttributeDescriptor(TPzPOClass* poClass, TDictTable* table, TDictField* field,
                                        const QString& physicalName, const QString& attributeName,
                                        bool isInherited, bool hidden, bool required, bool getOnly, bool readOnly,
                                        int helpContext, int translate, bool defaultTrx, int trxLang)
{
    TPzPOAttributes* list = poClass->AttributeList();
    TPzPOAttribute* attribute = list->Add();
    try {
        const int type = field->FieldType();
        attribute->SetAttributeInherited(isInherited);
        attribute->SetAttributeNoSerialize(field->FldNoSerialize());
        attribute->SetAttributeJSONName(field->FldJSONName());

        QString refClass;
        bool refEmbedded = false;
        // The linked class is looked up only here. refClass stays empty for a multi-value field or
        // one without a link, and the later branches rely on that to tell references from plain
        // values.
        if (!field->FldLkClass().isEmpty() && type != DictFieldTypes::MultiValue) {
            int idHelp = 0;
            QString description;
            GetTableInfo(icDictXML, field->FldLkClass(), idHelp, description, refClass, refEmbedded, false);
        }
        TPOAttributeType attributeType = AttributeTypeOf(type);
        // A known linked class overrides the basic kind. An embedded one gives atPart for a
        // reference field and atParts for a container field; otherwise the two become atReference
        // and atReferences. Other field types keep the kind they had.
        if (!refClass.isEmpty()) {
            if (refEmbedded) {
                if (type == DictFieldTypes::Reference)
                    attributeType = TPOAttributeType::atPart;
                else if (type == DictFieldTypes::Container)
                    attributeType = TPOAttributeType::atParts;
            } else if (type == DictFieldTypes::Reference) {
                attributeType = TPOAttributeType::atReference;
                // The container is stored by its logical name, so the physical one is translated
                // first. If no name comes back, the error raised drops this attribute, and the
                // caller logs it.
                if (!field->FldContainer().isEmpty()) {
                    const QString container = TDictTable::GetReferenceFieldLgName(
                        icDictXML, field->FldLkClass(), field->FldContainer(), field->FldLgTab());
                    if (container.isEmpty())
                        RaiseDictionaryErrorFmt(ERR_RIFERIMENTO_CONTENITORE(),
                                                {field->FldLgTab(), physicalName, field->FldContainer(),
                                                 field->FldLkClass()});
                    attribute->SetReferenceContainer(container);
                }
            } else if (type == DictFieldTypes::Container) {
                attributeType = TPOAttributeType::atReferences;
            }
        }
        // Tested after the override, because a type that AttributeTypeOf does not know is
        // acceptable once its linked class has given it a kind.
        if (attributeType == TPOAttributeType::atUnknown)
            RaiseDictionaryError(QStringLiteral("Unknown attribute type."));
        attribute->SetAttributeType(attributeType);
        // Both sizes are fixed here. The size branch further down skips picture links, so the
        // field length does not replace the attribute size.
        if (type == DictFieldTypes::PictureLink) {
            attribute->SetAttributeSize(100);
            attribute->SetAttributeDisplaySize(100);
        }
        // AttributeName carries an equal storage name along: it goes first.
        attribute->SetAttributeName(attributeName);
        const bool isContainer =
            attributeType == TPOAttributeType::atParts || attributeType == TPOAttributeType::atReferences;
        QString storageName;
        if (isContainer) {
            // Containers get a storage name only with this option, and only when it differs from
            // the attribute name. In upper-case mode, Rows for attribute Lines is stored as ROWS,
            // and LINES for Lines as LINES, while identical names leave it empty. In the other
            // mode a differing name is kept as it is.
            if (UseBlobStorageNames) {
                if (StorageUpperCase) {
                    if (!SameText(physicalName, attributeName))
                        storageName = UpperCase(physicalName);
                    else if (physicalName != attributeName)
                        storageName = physicalName;
                } else if (physicalName != attributeName) {
                    storageName = physicalName;
                }
            }
            // Looks in the dictionary for the reference field that ties the contained class back
            // to this table, and records both its logical and its physical name.
            QString masterLg, masterPh;
            TDictTable::FindMasterReferenceField(icDictXML, table->TabLgName(), field->FldLkClass(),
                                                 field->FldLgName(), masterLg, masterPh);
            attribute->SetAttributeMasterAttr(masterLg);
            attribute->SetAttributeMasterField(masterPh);
            attribute->SetAttributeContainer(field->FldLkTable());
        } else if (!table->TabCache()) {
            storageName = physicalName;
        }
        // Set even when empty, so that a cached table or a container without its own storage name
        // does not keep the one carried along by the attribute name.
        attribute->SetStorageName(storageName);

        attribute->SetAttributeDesc(field->Description().isEmpty() ? field->Description2() : field->Description());
        attribute->SetAttributeDesc2(field->Description2());
        attribute->SetAttributeGetOnly(getOnly);
        // For a reference, the field length is a display width and the read-only mark belongs to
        // the reference. For a plain value, the length is the size of the data and the precision
        // applies too.
        if (!refClass.isEmpty()) {
            attribute->SetReferenceReadOnly(readOnly);
            attribute->SetAttributeDisplaySize(field->FldLen());
        } else {
            attribute->SetAttributeReadOnly(readOnly);
            if (type != DictFieldTypes::PictureLink)
                attribute->SetAttributeSize(field->FldLen());
            attribute->SetAttributePrecision(field->FldPrcsn());
        }
        // Fills the width only if nothing above has set it. A reference with length 0 comes here
        // as well, so its width is also derived from the field type.
        if (attribute->AttributeDisplaySize() == 0)
            attribute->SetAttributeDisplaySize(InDisplayWidthSet(type)
                                                   ? field->FldDispWidth()
                                                   : GetDefaultFieldWidth(TFieldType(type), field->FldLen()));
        attribute->SetAttributeRequired(required);
        // Required wins over the type: a required field of one of these types is not marked as
        // accepting null.
        attribute->SetAttributeUseNull(!required && InUseNullSet(type));
        attribute->SetAttributeHidden(hidden);
        attribute->SetAttributeTranslate(TAttributeTranslate(translate));
        attribute->SetAttributeDefaultTrx(defaultTrx);
        attribute->SetAttributeTrxLang(TAppLanguage(trxLang));
        attribute->SetAttributeHelpContext(helpContext);
        // These three types use fixed masks and ignore the one in the dictionary. In the Object
        // Pascal mask format 9 is an optional digit, the 1 keeps the separators in the text, and
        // the final blank is the fill character.
        if (type == DictFieldTypes::Date)
            attribute->SetAttributeEditMask(QStringLiteral("!99/99/9999;1; "));
        else if (type == DictFieldTypes::Time)
            attribute->SetAttributeEditMask(QStringLiteral("!99:99;1; "));
        else if (type == DictFieldTypes::DateTime)
            attribute->SetAttributeEditMask(QStringLiteral("!99/99/9999 99:99;1; "));
        else
            attribute->SetAttributeEditMask(field->FldEdtMask());
        attribute->SetAttributeValidChars(field->FldDspFmt());
        // When the first language has no caption, the second one's stands in for it, as with the
        // description above. The second-language properties are set from their own texts without
        // such a fallback.
        const QString editCaption = field->FldEditCap().isEmpty() ? field->FldEditCap2() : field->FldEditCap();
        const QString columnTitle = field->FldColTit().isEmpty() ? field->FldColTit2() : field->FldColTit();
        attribute->SetAttributeEditCaption(editCaption);
        attribute->SetAttributeEditCaption2(field->FldEditCap2());
        attribute->SetAttributeColumnTitle(columnTitle);
        attribute->SetAttributeColumnTitle2(field->FldColTit2());
        const QString defValue = field->FldDflVal();
        // A default that starts with an equals sign is not passed on, so "=X" gives an empty
        // default while "0" stays "0". A reference field gets no default at all.
        attribute->SetAttributeDefValue(defValue.startsWith(u'=') || type == DictFieldTypes::Reference ? QString()
                                                                                                      : defValue);
        attribute->SetAttributeMinValue(field->FldMinVal());
        attribute->SetAttributeMaxValue(field->FldMaxVal());
        attribute->SetAttributeCharCase(TPzCharCase(field->FldCharCase()));
        attribute->SetAttributeIsPrimaryKey(field->IsPrimaryKey());
        attribute->SetAttributeIsDescription(field->IsDescription());
        attribute->SetAttributeForeignKeys(field->ForeignKeys());
        attribute->SetReferenceClass(refClass);
    } catch (...) {
        // A descriptor filled half-way is not generated.
        list->Delete(attribute->Index());
        throw;
    }
}

// Decides, as the callback of the model synchroniser, whether a table may have a model. Cached and
// in-memory tables are refused; a name the dictionary does not find is allowed.
void TdmTavorin::AllowModel(const QString& tableName, bool& allow)
{
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(tableName, false, false, icDictXML));
    allow = !table || (!table->TabCache() && !table->TabInMem());
}

// Goes through all modules twice, first for the models and then for their details, saving after
// each pass. Returns false when the progress callback cancels. A cancelled first pass skips both
// saves made here; a cancelled second pass leaves the first save in place.
bool TdmTavorin::GeneraModelsZoppo(const TPzProgressEvent& progressEvent, const QString& zoppoDirectory)
{
    // The same options object serves both passes and is altered between them. All its delete
    // switches are off, so neither pass asks for models, fields, references or details to be
    // removed.
    TModelUpdateOptions options;
    options.AddModels = true;
    options.ModelNameFilter = QStringLiteral("*");
    options.UpdateModels = true;
    options.DeleteModels = false;
    options.DeleteFields = false;
    options.DeleteReferences = false;
    options.AddDetails = false;
    options.DetailNameFilter = QStringLiteral("*");
    options.DeleteDetails = false;
    options.UseViews = true;
    options.AutoClassDefine = true;
    options.PreservePhisicalNames = true;
    options.FOnAllowedModel = [this](const QString& name, bool& allow) { AllowModel(name, allow); };
    options.FConnector = icDictXML;
    // Each left-out column once in the log, whichever pass finds it.
    QSet<QString> skipped;
    options.FOnSkipped = [this, &skipped](const QString& line) {
        if (!skipped.contains(line)) {
            skipped.insert(line);
            AddLogError(line);
        }
    };

    // The home path is set before the configuration object is built below, so it is already in
    // place when that object starts. Keep this order.
    TZConfig::SetAppHomePath(IncludeTrailingPathDelimiter(NormalizePathDelimiters(zoppoDirectory)));
    TModelCreator creator;
    // The framework's configuration takes over the process-wide formats for
    // the web application; the workbench keeps its own (its four-digit
    // years among them), whatever way the run ends.
    const ScopedFormatSettings workbenchFormats(FormatSettings);
    // Declared after workbenchFormats, so it is destroyed first and the saved formats are put back
    // last.
    TZConfig config;
    // Stays null until run obtains it from the configuration. If that step throws, the handlers
    // below find no models and report an empty file list.
    TZModels* models = nullptr;
    int modules = 0;
    // The flag keeps the module total right: only the first pass counts, although both visit the
    // same modules. The lambda reads models and options by reference and so sees their values at
    // the time of each call.
    auto pass = [&](const QString& format, bool counting) {
        tbModels->First();
        while (!tbModels->Eof()) {
            TDictModule* module = CurrentModule();
            if (module) {
                if (progressEvent && !progressEvent(Format(format, {module->Description()}), 1))
                    return false;
                // A fresh update list is made for each module against the shared models, so the
                // changes gather there until SaveAll is called.
                std::unique_ptr<TModelUpdateList> list =
                    creator.CreateModelUpdateList(icDictXML, models, module, options);
                list->Execute();
                if (counting)
                    ++modules;
            }
            tbModels->Next();
        }
        return true;
    };
    auto run = [&] {
        models = config.Models();
        if (!pass(MSG_PROGRESS_CREAZIONE(), true))
            return false;
        models->SaveAll();
        // Details are added only once the first pass has gone over all the modules and their
        // models are saved. Adding models is turned off for this pass, while updating them stays
        // on.
        options.AddModels = false;
        options.AddDetails = true;
        if (!pass(MSG_PROGRESS_DETTAGLI(), false))
            return false;
        models->SaveAll();
        return true;
    };
    bool done = false;
    try {
        done = run();
    } catch (const Exception& e) {
        LogWrittenFiles(models ? models->WrittenFiles() : QStringList(), modules, e.Message());
        throw;
    } catch (...) {
        LogWrittenFiles(models ? models->WrittenFiles() : QStringList(), modules);
        throw;
    }
    // Reached after a cancellation as well as after a full run. The pointer needs no null test
    // here, because run assigns and uses it before it can return.
    LogWrittenFiles(models->WrittenFiles(), modules);
    return done;
}
