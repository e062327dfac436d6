/*
 * Imports records from fixed-width text, delimited text or client data set files into a
 * destination data set. Each file format first loads its input into an in-memory client data set,
 * and the common ImportFileFromDataSet then copies that row by row, with FillRecord choosing the
 * value of each destination field from a same-named column or from the field mappings. Events can
 * refuse records or fields, change values and decide whether an error stops the run. The settings
 * can be kept in an ini file, whose stored class name tells which importer it belongs to.
 */
#include "PzImport.h"

#include "ClientDataSet.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "IniFiles.h"
#include "PzCommonMessages.h"
#include "PzImportTextFile.h"
#include "PzLibMessages.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

namespace {

const QString SectionComponent = QStringLiteral("Component");
const QString SectionFile = QStringLiteral("File");
const QString SectionRules = QStringLiteral("ImportRules");

// Reduces a setting to one character: "|x" gives '|', and an empty value gives the default.
QChar FirstCharOr(const QString& value, QChar defaultChar)
{
    return value.isEmpty() ? defaultChar : value.at(0);
}

// What a mapping line gives a destination field.
struct TMapping
{
    // A source column name, compared later after trimming. MappingFor fills at most one of these
    // three members and leaves the others empty.
    QString column;
    QString constant;
    QString special;
};

// Looks up the first line of the form source=destination that names `destName`; later lines for
// the same field are not reached. On false, `mapping` is left as it was.
bool MappingFor(const QStringList& lines, const QString& destName, TMapping& mapping)
{
    for (const QString& line : lines) {
        // The first '=' divides the line. Lines without one, or with nothing before it, are
        // skipped.
        const int eq = int(line.indexOf(u'='));
        if (eq <= 0)
            continue;
        if (!AnsiSameText(line.mid(eq + 1).trimmed(), destName))
            continue;
        const QString source = line.left(eq);
        mapping = TMapping();
        // The form of the source decides its kind: "IT"=Country (with the quotes) takes the two
        // characters from position 1 and gives the constant IT, @GUID@=Id is a special value, and
        // Name=Customer is a column. Quotes are tested first, so a quoted text containing '@'
        // remains a constant.
        const int quote = int(source.indexOf(u'"'));
        if (quote >= 0)
            mapping.constant = source.mid(quote + 1, std::max<int>(0, int(source.size()) - 2));
        else if (source.contains(u'@'))
            mapping.special = source;
        else
            mapping.column = source;
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// TPzDataSetFromCustomImport

const TClassInfo& TPzDataSetFromCustomImport::ClassInfo()
{
    // Has no Factory() entry, unlike the derived importers. The Parent links declared in these
    // descriptions are what GetIniRulesClass checks a class name against.
    static const TClassInfo info(TClassInfoBuilder<TPzDataSetFromCustomImport>("TPzDataSetFromCustomImport")
                                     .Parent<TComponent>()
                                     .Property("InputFileName", &TPzDataSetFromCustomImport::InputFileName,
                                               &TPzDataSetFromCustomImport::SetInputFileName)
                                     .Property("DefaultExt", &TPzDataSetFromCustomImport::DefaultExt,
                                               &TPzDataSetFromCustomImport::SetDefaultExt)
                                     .Property("DestDataId", &TPzDataSetFromCustomImport::DestDataId,
                                               &TPzDataSetFromCustomImport::SetDestDataId));
    return info;
}

TPzDataSetFromCustomImport::TPzDataSetFromCustomImport(TComponent* owner) : TComponent(owner) {}

TPzDataSetFromCustomImport::~TPzDataSetFromCustomImport()
{
    // Withdraws the registration made in SetDataset, which would otherwise still refer to this
    // destroyed object.
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
}

void TPzDataSetFromCustomImport::SetDataset(TDataSet* dataSet)
{
    // Returning early keeps the existing registration untouched. The data set is watched, not
    // owned, and null simply detaches the importer.
    if (FDataSet == dataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveFreeNotification(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->FreeNotification(this);
}

void TPzDataSetFromCustomImport::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Forgets a destination that is being destroyed, so that a later import raises ERR_NO_DATASET
    // instead of using a dead pointer.
    if (operation == TOperation::opRemove && component == FDataSet)
        FDataSet = nullptr;
}

bool TPzDataSetFromCustomImport::ValidField(TField* field) const
{
    using FT = TFieldType;
    // A source field qualifies by type and visibility together: a hidden field is refused even
    // when its type is listed, and so is every type outside the list. FillRecord lets
    // OnAcceptField overrule the result.
    switch (field->DataType()) {
    case FT::ftString:
    case FT::ftSmallint:
    case FT::ftInteger:
    case FT::ftWord:
    case FT::ftBoolean:
    case FT::ftFloat:
    case FT::ftCurrency:
    case FT::ftBCD:
    case FT::ftDate:
    case FT::ftTime:
    case FT::ftDateTime:
    case FT::ftAutoInc:
    case FT::ftMemo:
    case FT::ftFixedChar:
    case FT::ftWideString:
    case FT::ftLargeint:
    case FT::ftGuid:
    case FT::ftTimeStamp:
    case FT::ftFMTBcd:
        return field->Visible();
    default:
        return false;
    }
}

QString TPzDataSetFromCustomImport::ValidColumnName(TField* field)
{
    // Strips line breaks and characters such as '=', which would end the source part of a mapping
    // line too early. Source columns are compared in this stripped form, so a column "Price(EUR)"
    // has to be mapped as "PriceEUR".
    QString name = field->FieldName();
    for (QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(u'!'), QChar(u'('), QChar(u')'), QChar(u'='), QChar(u'\\')})
        name.remove(c);
    return name;
}

void TPzDataSetFromCustomImport::CheckImport(const QString& fileName)
{
    // The destination is checked before the file. An empty name means the stored InputFileName; a
    // given name replaces it before the existence test, so it stays stored even if the file is not
    // found.
    if (!FDataSet)
        throw TPzDBFromImportError(PzCommonMessages::ERR_NO_DATASET());
    if (!fileName.isEmpty())
        FInputFileName = fileName;
    if (!FileExists(FInputFileName))
        throw EInOutError(Format(PzLibMessages::FILE_NOT_FOUND(), {FInputFileName}));
}

void TPzDataSetFromCustomImport::ImportFile(const QString& fileName, const TPzProgressEvent&)
{
    // The base class only checks its input; the derived classes do the reading.
    CheckImport(fileName);
}

Variant TPzDataSetFromCustomImport::SpecialValue(const QString& text)
{
    // The comparison is exact, and MappingFor passes the text untrimmed, so a different case or a
    // stray space falls through to the event. Without a handler an unknown marker gives Null.
    if (text == QLatin1String("@GUID@"))
        return Variant(NewGuidHex32());
    if (text == QLatin1String("@CURRENT_TIMESTAMP@"))
        return Variant::FromDateTime(Now());
    if (OnConvertSpecialValue)
        return OnConvertSpecialValue(text);
    return Variant::Null();
}

void TPzDataSetFromCustomImport::FillRecord(const QList<TField*>& sources)
{
    // A linear search in which the first matching source wins if two columns have the same
    // stripped name.
    auto sourceByColumn = [&](const QString& column) -> TField* {
        for (TField* source : sources)
            if (AnsiSameText(ValidColumnName(source), column.trimmed()))
                return source;
        return nullptr;
    };
    for (TField* dest : FDataSet->Fields()) {
        TField* source = nullptr;
        TMapping mapping;
        // With no mappings at all, fields are paired by name. Once there is any mapping, only the
        // mapped destination fields are considered and the others are skipped, even when a source
        // column of the same name exists.
        if (FFieldMappings.isEmpty())
            source = sourceByColumn(dest->FieldName());
        else if (MappingFor(FFieldMappings, dest->FieldName(), mapping)) {
            if (!mapping.column.isEmpty())
                source = sourceByColumn(mapping.column);
        } else
            continue;
        // Stays false when no source column was found, and OnAcceptField is then not asked.
        // Otherwise ValidField proposes the answer and the handler may turn it either way.
        bool use = false;
        if (source) {
            use = ValidField(source);
            if (OnAcceptField)
                OnAcceptField(FSourceDataSet, QString(), source, use);
        }
        // A refused column writes nothing, since its mapping holds neither constant nor special
        // value. The destination field then keeps what Append or Edit gave it.
        if (use) {
            // The handler receives a copy of the value and may change it before it is stored; the
            // source field itself is not written.
            Variant value = source->Value();
            if (OnGetFieldValue)
                OnGetFieldValue(source, value);
            dest->SetValue(value);
        } else if (!mapping.constant.isEmpty())
            dest->SetAsString(mapping.constant);
        else if (!mapping.special.isEmpty())
            dest->SetValue(SpecialValue(mapping.special));
    }
}

void TPzDataSetFromCustomImport::ImportFileFromDataSet(TDataSet* sourceDataSet, const TPzProgressEvent& progressEvent)
{
    if (!FDataSet)
        throw TPzDBFromImportError(PzCommonMessages::ERR_NO_DATASET());
    // Both states are noted before anything is opened, so that finish closes only what this call
    // opened.
    const bool destWasOpen = FDataSet->Active();
    const bool sourceWasOpen = sourceDataSet->Active();
    // Kept in a member for the length of the run because FillRecord hands it to OnAcceptField.
    FSourceDataSet = sourceDataSet;
    // Runs on success and on failure alike. It clears the source pointer, which may refer to a
    // caller's local data set, and reports -1 as the end of progress; the callback's answer to
    // that is ignored.
    auto finish = [&] {
        FSourceDataSet = nullptr;
        if (!sourceWasOpen)
            sourceDataSet->Close();
        if (!destWasOpen)
            FDataSet->Close();
        if (progressEvent)
            progressEvent(PzCommonMessages::IMPORTING_DATA(), -1);
    };
    try {
        // A data set that is already open may stand on any row, so it is moved to the first one.
        if (destWasOpen)
            FDataSet->First();
        else
            FDataSet->Open();
        if (sourceWasOpen)
            sourceDataSet->First();
        else
            sourceDataSet->Open();
        if (progressEvent)
            progressEvent(PzCommonMessages::IMPORTING_DATA(), 0);
        // Collected once after the source is open and reused for each record, so the source's
        // fields must not be rebuilt during the loop.
        QList<TField*> sources;
        for (TField* field : sourceDataSet->Fields())
            sources.append(field);
        while (!sourceDataSet->Eof()) {
            // Progress is 0 at the start, 1 per source record and -1 at the end. Only an answer of
            // false to the per-record call stops the import. This throw lies outside the inner
            // try, so OnDatabaseError cannot ignore it, and records posted earlier remain in the
            // destination.
            if (progressEvent && !progressEvent(PzCommonMessages::IMPORTING_DATA(), 1))
                throw TPzDBFromImportError(PzCommonMessages::ERR_BREAK());
            // By default each record is taken and appended. When a handler clears `append`, Edit
            // works on the row where the destination stands; nothing in this loop searches for it,
            // so the handler has to position it.
            bool accept = true;
            bool append = true;
            if (OnAcceptRecord)
                OnAcceptRecord(sourceDataSet, accept, append);
            if (accept) {
                // Covers one record, including the AfterImportRecord handler, so one bad record
                // can be passed over without ending the run.
                try {
                    if (append)
                        FDataSet->Append();
                    else
                        FDataSet->Edit();
                    FillRecord(sources);
                    FDataSet->Post();
                    if (AfterImportRecord)
                        AfterImportRecord(FDataSet);
                } catch (const Exception& e) {
                    // Drops the half-filled record before the handler is asked, so that ignoring
                    // the error leaves the destination ready for the next Append. The state is
                    // tested because the error may come from AfterImportRecord, when the record is
                    // already posted; it then stays.
                    if (FDataSet->State() == TDataSetState::dsInsert || FDataSet->State() == TDataSetState::dsEdit)
                        FDataSet->Cancel();
                    // With no handler the error is passed on; ignoring it takes an explicit
                    // choice.
                    bool ignore = false;
                    if (OnDatabaseError)
                        OnDatabaseError(e, sourceDataSet->RecNo(), ignore);
                    if (!ignore)
                        throw;
                }
            }
            // Must run for refused and failed records too, or the loop would stay on the same row.
            sourceDataSet->Next();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

TPzDataSetFromCustomImportClass TPzDataSetFromCustomImport::GetIniRulesClass(const QString& fileName)
{
    // Lets a caller find out which importer a rules file needs before creating one. The name must
    // belong to a registered class, so RegisterPzImportClasses has to run first; a missing,
    // unknown or unrelated name raises EReadError.
    TMemIniFile ini(fileName);
    const QString className = ini.ReadString(SectionComponent, QStringLiteral("ClassName"), QString());
    const TClassInfo* info = className.isEmpty() ? nullptr : FindClass(className);
    if (!info || !info->InheritsFrom(TPzDataSetFromCustomImport::ClassInfo()))
        throw EReadError(Format(PzCommonMessages::FILE_NON_COMPATIBILE(), {fileName}));
    return info;
}

void TPzDataSetFromCustomImport::LoadIniRules(const QString& fileName)
{
    TMemIniFile ini(fileName);
    ReadIniRules(ini);
}

void TPzDataSetFromCustomImport::SaveIniRules(const QString& fileName)
{
    // Existing content is loaded first, so sections that WriteIniRules does not touch survive. The
    // changes are in memory until UpdateFile writes them to disk.
    TMemIniFile ini(fileName);
    WriteIniRules(ini);
    ini.UpdateFile();
}

void TPzDataSetFromCustomImport::WriteIniRules(TCustomIniFile& ini)
{
    // The class name is what GetIniRulesClass and ReadIniRules later check.
    ini.WriteString(SectionComponent, QStringLiteral("ClassName"), ClassName());
    ini.WriteString(SectionComponent, QStringLiteral("DestDataId"), FDestDataId);
    ini.WriteString(SectionFile, QStringLiteral("InputFileName"), FInputFileName);
    ini.WriteString(SectionFile, QStringLiteral("DefaultExt"), FDefaultExt);
    // Mappings become one value with ';' after each: A=B and C=D are stored as "A=B;C=D;". Reading
    // splits at ';' and drops the empty last part, so a mapping line cannot itself contain a ';'.
    QString mappings;
    for (const QString& line : FFieldMappings)
        mappings += line + u';';
    ini.WriteString(SectionRules, QStringLiteral("FieldMappings"), mappings);
}

void TPzDataSetFromCustomImport::ReadIniRules(TCustomIniFile& ini)
{
    // Both checks come before any member is assigned, so a file for another importer or
    // destination leaves the current settings alone.
    const QString className = ini.ReadString(SectionComponent, QStringLiteral("ClassName"), QString());
    if (!SameText(className, ClassName()))
        throw EReadError(Format(PzCommonMessages::FILE_NON_COMPATIBILE(), {ini.FileName()}));
    // A file without a destination id suits any destination. The id is only compared, never taken
    // over from the file.
    const QString destId = ini.ReadString(SectionComponent, QStringLiteral("DestDataId"), QString());
    if (!destId.isEmpty() && !AnsiSameText(destId, FDestDataId))
        throw EReadError(Format(PzCommonMessages::FILE_NON_COMPATIBILE(), {ini.FileName()}));
    // A missing key empties the setting, including a DefaultExt that a constructor had filled.
    FInputFileName = ini.ReadString(SectionFile, QStringLiteral("InputFileName"), QString());
    FDefaultExt = ini.ReadString(SectionFile, QStringLiteral("DefaultExt"), QString());
    FFieldMappings = ini.ReadString(SectionRules, QStringLiteral("FieldMappings"), QString())
                         .split(u';', Qt::SkipEmptyParts);
}

// ---------------------------------------------------------------------------
// TPzDatasetFromText

const TClassInfo& TPzDatasetFromText::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzDatasetFromText>("TPzDatasetFromText")
                                     .Parent<TPzDataSetFromCustomImport>()
                                     .Factory()
                                     .Property("FieldDefsFileName", &TPzDatasetFromText::FieldDefsFileName,
                                               &TPzDatasetFromText::SetFieldDefsFileName));
    return info;
}

TPzDatasetFromText::TPzDatasetFromText(TComponent* owner)
    : TPzDataSetFromCustomImport(owner), FTextDataSet(std::make_unique<TClientDataSet>())
{
    // The rows are only passed through to the destination, so no log of changes is kept for them.
    FTextDataSet->SetLogChanges(false);
}

TPzDatasetFromText::~TPzDatasetFromText() = default;

void TPzDatasetFromText::RebuildTextDataSet()
{
    // Empties the store and gives it the structure of the current definitions. It is closed first,
    // so it remains closed when a definition line is wrong.
    FTextDataSet->Close();
    // A wrong line is reported with its place before anything changes.
    ParseImportFieldDefs(FFieldDefs, DefinitionSource());
    CreateFieldDefsFromText(FFieldDefs, FTextDataSet.get());
    // Without definitions there is no structure to create, and the store stays closed.
    if (FTextDataSet->FieldDefs().Count() > 0)
        FTextDataSet->CreateDataSet();
}

void TPzDatasetFromText::SetFieldDefs(const QStringList& lines)
{
    // The new lines are stored before they are parsed, so they remain set even if the rebuild
    // raises an error.
    FFieldDefs = lines;
    RebuildTextDataSet();
}

void TPzDatasetFromText::SetFieldDefsFileName(const QString& fileName)
{
    // Setting the same name again does not reread the file; LoadFieldDefsFile does.
    if (fileName == FFieldDefsFileName)
        return;
    LoadFieldDefsFile(fileName);
}

void TPzDatasetFromText::LoadFieldDefsFile(const QString& fileName)
{
    // A missing file is no error here: the definitions become empty but the name is remembered,
    // which lets PrepareDefinitions try again at import time.
    FFieldDefs.clear();
    if (!fileName.isEmpty() && FileExists(fileName)) {
        TStringList lines;
        lines.LoadFromFile(fileName);
        for (int i = 0; i < lines.Count(); ++i)
            FFieldDefs.append(lines.Strings(i));
    }
    FFieldDefsFileName = fileName;
    RebuildTextDataSet();
}

QString TPzDatasetFromText::DefinitionSource() const
{
    // Names the place of the definitions in error messages: the file if there is one, otherwise
    // the property.
    return FFieldDefsFileName.isEmpty() ? QStringLiteral("FieldDefs") : FFieldDefsFileName;
}

void TPzDatasetFromText::PrepareDefinitions()
{
    // Definitions or a file name already set have priority. Otherwise the side file is sought next
    // to the input under the same base name, which is why CheckImport must have settled
    // InputFileName before. The derived name stays set for later imports.
    if (FFieldDefsFileName.isEmpty() && FFieldDefs.isEmpty())
        SetFieldDefsFileName(ChangeFileExt(InputFileName(), DefaultFieldDefsExt()));
    // A side file made after it was first looked for is read now.
    if (FFieldDefs.isEmpty() && !FFieldDefsFileName.isEmpty() && FileExists(FFieldDefsFileName))
        LoadFieldDefsFile(FFieldDefsFileName);
    if (FFieldDefs.isEmpty())
        throw EInOutError(Format(PzLibMessages::FILE_NOT_FOUND(), {DefinitionSource()}));
}

void TPzDatasetFromText::ReadTextFile()
{
    // Needs the store freshly created by RebuildTextDataSet, because the rows go straight into it.
    ImportFixedWidthFile(FFieldDefs, InputFileName(), FTextDataSet.get(), QString(), DefinitionSource());
}

void TPzDatasetFromText::ImportFile(const QString& fileName, const TPzProgressEvent& progressEvent)
{
    // The order matters: the input name is settled first, the definitions may be derived from it,
    // and the store is built from those before any line is read.
    CheckImport(fileName);
    PrepareDefinitions();
    try {
        // Each import starts from an empty store.
        RebuildTextDataSet();
        ReadTextFile();
        // The store is already open, so this call rewinds it to the first row and leaves it open;
        // closing it is up to this method, on both paths.
        ImportFileFromDataSet(FTextDataSet.get(), progressEvent);
    } catch (...) {
        FTextDataSet->Close();
        throw;
    }
    FTextDataSet->Close();
}

// ---------------------------------------------------------------------------
// TPzDatasetFromCSV

const TClassInfo& TPzDatasetFromCSV::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzDatasetFromCSV>("TPzDatasetFromCSV")
                                     .Parent<TPzDatasetFromText>()
                                     .Factory()
                                     .Property("Quoted", &TPzDatasetFromCSV::Quoted, &TPzDatasetFromCSV::SetQuoted));
    return info;
}

TPzDatasetFromCSV::TPzDatasetFromCSV(TComponent* owner) : TPzDatasetFromText(owner)
{
    // Set in the constructor, so a streamed property or a rules file can still replace it.
    SetDefaultExt(QStringLiteral("*.txt"));
}

void TPzDatasetFromCSV::ReadTextFile()
{
    // Replaces only the reading step; checks, definitions and copying remain those of the
    // fixed-width importer.
    ImportDelimitedFile(FieldDefs(), InputFileName(), TextDataSet(), QString(FDelimiter), FQuoted, FQuoteChar,
                        QString(), DefinitionSource());
}

void TPzDatasetFromCSV::WriteIniRules(TCustomIniFile& ini)
{
    TPzDatasetFromText::WriteIniRules(ini);
    const QString section = QStringLiteral("CSV");
    ini.WriteString(section, QStringLiteral("Delimiter"), QString(FDelimiter));
    ini.WriteBool(section, QStringLiteral("Quoted"), FQuoted);
    ini.WriteString(section, QStringLiteral("Quotechar"), QString(FQuoteChar));
}

void TPzDatasetFromCSV::ReadIniRules(TCustomIniFile& ini)
{
    // Comes first so that a file of another class is refused before the CSV settings change.
    TPzDatasetFromText::ReadIniRules(ini);
    const QString section = QStringLiteral("CSV");
    // Missing or empty entries fall back to ';' as delimiter, quoting on, and the double quote.
    FDelimiter = FirstCharOr(ini.ReadString(section, QStringLiteral("Delimiter"), QString()), u';');
    FQuoted = ini.ReadBool(section, QStringLiteral("Quoted"), true);
    FQuoteChar = FirstCharOr(ini.ReadString(section, QStringLiteral("Quotechar"), QString()), u'"');
}

// ---------------------------------------------------------------------------
// TPzDatasetFromXML

const TClassInfo& TPzDatasetFromXML::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzDatasetFromXML>("TPzDatasetFromXML")
                                     .Parent<TPzDataSetFromCustomImport>()
                                     .Factory()
                                     .Property("AsClientDataSet", &TPzDatasetFromXML::AsClientDataSet,
                                               &TPzDatasetFromXML::SetAsClientDataSet));
    return info;
}

TPzDatasetFromXML::TPzDatasetFromXML(TComponent* owner) : TPzDataSetFromCustomImport(owner)
{
    SetDefaultExt(QStringLiteral("*.xml"));
}

namespace {

QString RequiredNodeName(const QString& value, const char* property)
{
    // Throws before the calling setter assigns, so a refused empty name leaves the former one in
    // place.
    if (value.isEmpty())
        throw EPropertyError(Format(PzCommonMessages::PROPERTY_REQUIRED(), {QString::fromLatin1(property)}));
    return value;
}

} // namespace

void TPzDatasetFromXML::SetRootNodeName(const QString& v)
{
    FRootNodeName = RequiredNodeName(v, "RootNodeName");
}

void TPzDatasetFromXML::SetRecordNodeName(const QString& v)
{
    FRecordNodeName = RequiredNodeName(v, "RecordNodeName");
}

void TPzDatasetFromXML::SetHeaderRootNodeName(const QString& v)
{
    FHeaderRootNodeName = RequiredNodeName(v, "HeaderRootNodeName");
}

void TPzDatasetFromXML::SetHeaderFieldNodeName(const QString& v)
{
    FHeaderFieldNodeName = RequiredNodeName(v, "HeaderFieldNodeName");
}

void TPzDatasetFromXML::ImportFile(const QString& fileName, const TPzProgressEvent& progressEvent)
{
    if (!FAsClientDataSet)
        throw EComponentError(QStringLiteral("TPzDatasetFromXML.ImportAsDataSet not yet implemented"));
    if (!Dataset())
        throw TPzDBFromImportError(PzCommonMessages::ERR_NO_DATASET());
    // The name is used for this call only: unlike CheckImport, this does not store it in
    // InputFileName.
    const QString name = fileName.isEmpty() ? InputFileName() : fileName;
    if (!FileExists(name))
        throw EInOutError(Format(PzLibMessages::FILE_NOT_FOUND(), {name}));
    // Because the destination is opened here, ImportFileFromDataSet finds it open and leaves it
    // open afterwards, whereas a text import closes a destination that was closed before.
    if (!Dataset()->Active())
        Dataset()->Open();
    else
        Dataset()->First();
    // A local store: the loaded rows are released on return, also when the import fails.
    TClientDataSet packet;
    packet.LoadFromFile(name);
    ImportFileFromDataSet(&packet, progressEvent);
}

void TPzDatasetFromXML::WriteIniRules(TCustomIniFile& ini)
{
    TPzDataSetFromCustomImport::WriteIniRules(ini);
    const QString section = QStringLiteral("XML");
    ini.WriteBool(section, QStringLiteral("AsClientDataSet"), FAsClientDataSet);
    // The node names are written only when the client data set format is off, matching what
    // ReadIniRules looks for.
    if (!FAsClientDataSet) {
        ini.WriteString(section, QStringLiteral("RootNodeName"), FRootNodeName);
        ini.WriteString(section, QStringLiteral("RecordNodeName"), FRecordNodeName);
        ini.WriteString(section, QStringLiteral("HeaderRootNodeName"), FHeaderRootNodeName);
        ini.WriteString(section, QStringLiteral("HeaderFieldNodeName"), FHeaderFieldNodeName);
        ini.WriteString(section, QStringLiteral("HeaderChildDataSetNodeName"), FHeaderChildDataSetNodeName);
    }
}

void TPzDatasetFromXML::ReadIniRules(TCustomIniFile& ini)
{
    TPzDataSetFromCustomImport::ReadIniRules(ini);
    const QString section = QStringLiteral("XML");
    FAsClientDataSet = ini.ReadBool(section, QStringLiteral("AsClientDataSet"), true);
    // With the client data set format on, which is the default for a missing key, the node names
    // in the object are left as they are. Otherwise they go through the setters, so an empty root,
    // record or header name raises EPropertyError after the base settings have already been taken.
    if (!FAsClientDataSet) {
        SetRootNodeName(ini.ReadString(section, QStringLiteral("RootNodeName"), QStringLiteral("DataSet")));
        SetRecordNodeName(ini.ReadString(section, QStringLiteral("RecordNodeName"), QStringLiteral("Record")));
        SetHeaderRootNodeName(ini.ReadString(section, QStringLiteral("HeaderRootNodeName"), QStringLiteral("Header")));
        SetHeaderFieldNodeName(ini.ReadString(section, QStringLiteral("HeaderFieldNodeName"), QStringLiteral("Field")));
        SetHeaderChildDataSetNodeName(
            ini.ReadString(section, QStringLiteral("HeaderChildDataSetNodeName"), QStringLiteral("ChildDataSet")));
    }
}

void RegisterPzImportClasses()
{
    // Makes the names known to FindClass, on which GetIniRulesClass depends.
    RegisterClass(TPzDataSetFromCustomImport::ClassInfo());
    RegisterClass(TPzDatasetFromText::ClassInfo());
    RegisterClass(TPzDatasetFromCSV::ClassInfo());
    RegisterClass(TPzDatasetFromXML::ClassInfo());
}
