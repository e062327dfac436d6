/*
 * Reads Pascal modules into a tree of sections and types, writes such a tree back as text, and
 * keeps the lists in which types are found by name. Loading a file narrows down to a string, then
 * a stream, then Read, which parses the header and hands the rest to sections created on first
 * use. A type entered in a module is passed on to the project that owns it, so a lookup can fall
 * back from module to project. After each module the project loads, Fixup joins classes to their
 * bases by name.
 */
#include "PersaCodeInternal.h"

#include "PersaCodeAttribute.h"

#include "FileUtils.h"
#include "PersaStreamable.h"
#include "Reflection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

template <class T>
T* FindByName(const QList<T*>& list, const QString& name)
{
    // The first match in list order wins, and case does not count, so an earlier entry hides a
    // later one whose name differs only in case.
    for (T* item : list)
        if (SameText(item->Name(), name))
            return item;
    return nullptr;
}

TPersaCodeClass* AsClass(TPersaCodeType* type)
{
    return dynamic_cast<TPersaCodeClass*>(type);
}

// Indexed by the numeric value of TPersaCodeModuleType, both to write the word and to recognise
// it, so the order here has to follow the order of the enumerators.
const char* const ModuleTypeKeywords[] = {"program", "unit", "library"};

// Both names lead to the same file: the same absolute path, or, for files
// that exist, the same file once links are followed.
bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo infoA(a), infoB(b);
    if (QDir::cleanPath(infoA.absoluteFilePath()) == QDir::cleanPath(infoB.absoluteFilePath()))
        return true;
    // The canonical path is empty for a file that does not exist, so without the test for empty
    // two missing files would compare as equal.
    const QString canonicalA = infoA.canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == infoB.canonicalFilePath();
}

// A syntax error of a file names the file and where in it.
void PlaceInFile(EPersaCodeError& error, const QString& fileName)
{
    // An error that already names a file keeps it, so one that passes through several handlers
    // gets the prefix once.
    if (fileName.isEmpty() || !error.FileName().isEmpty())
        return;
    error.SetFileName(fileName);
    error.SetMessage(QStringLiteral("%1 (line %2, column %3): %4")
                         .arg(fileName)
                         .arg(error.Position().Line)
                         .arg(error.Position().Column)
                         .arg(error.Message()));
}

} // namespace

// ---- TPersaCodeModule ------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeModule, TPersaCodeObject)

TPersaCodeModule::~TPersaCodeModule()
{
    // The types leave the lists (here and in the project) as they go.
    DestroyObjects();
    // Types moved to another module and still alive stay in no list of ours.
    for (TPersaCodeType* type : QList<TPersaCodeType*>(FTypes)) {
        if (TPersaCodeProject* project = Project())
            project->RemoveType(type);
        // A type that has registered with another module in the meantime keeps that link; only a
        // link back to this module is cut.
        if (type->RegisteredModule() == this)
            type->ForgetModule();
    }
}

TPersaCodeType* TPersaCodeModule::Types(int index) const
{
    return PersaCodeListItem(FTypes, index);
}

TPersaCodeClass* TPersaCodeModule::Classes(int index) const
{
    return PersaCodeListItem(FClasses, index);
}

TPersaCodeType* TPersaCodeModule::FindType(const QString& name) const
{
    // A type of this module hides one of the same name elsewhere in the project. A module outside
    // a project ends the search with null.
    if (TPersaCodeType* type = FindByName(FTypes, name))
        return type;
    TPersaCodeProject* project = Project();
    return project ? project->FindType(name) : nullptr;
}

TPersaCodeClass* TPersaCodeModule::FindClass(const QString& name) const
{
    // Only classes count here. If this module has a plain type TItem and the project a class
    // TItem, FindType gives the plain type and FindClass the class.
    if (TPersaCodeClass* found = FindByName(FClasses, name))
        return found;
    TPersaCodeProject* project = Project();
    return project ? project->FindClass(name) : nullptr;
}

void TPersaCodeModule::InsertType(TPersaCodeType* type)
{
    // Null and types already listed are ignored, so registering twice leaves one entry and does
    // not reach the project again.
    if (!type || FTypes.contains(type))
        return;
    FTypes.append(type);
    if (TPersaCodeClass* asClass = AsClass(type))
        FClasses.append(asClass);
    if (TPersaCodeProject* project = Project())
        project->InsertType(type);
}

void TPersaCodeModule::RemoveType(TPersaCodeType* type)
{
    FTypes.removeAll(type);
    // Pointers are compared instead of using AsClass: once the class part of an object has been
    // destroyed, dynamic_cast no longer sees a class, and the dead entry would stay in the list.
    FClasses.removeIf([type](const TPersaCodeClass* c) { return static_cast<const TPersaCodeType*>(c) == type; });
    if (TPersaCodeProject* project = Project())
        project->RemoveType(type);
}

QString TPersaCodeModule::PascalUnitName() const
{
    // QFileInfo splits at backslashes only on Windows, hence the replacement. Only the last suffix
    // is dropped: ..\src\Data.Main.pas gives Data.Main.
    return QFileInfo(QString(Name()).replace(u'\\', u'/')).completeBaseName();
}

template <class T>
T* TPersaCodeModule::SectionOf(T*& section)
{
    // Asking for a section that is not there creates it as a child of the module, so a mere look
    // through an accessor changes the tree. The child list owns the section; the field is a
    // shortcut to it.
    if (!section)
        section = Create<T>(this);
    return section;
}

TPersaCodeInterfaceSection* TPersaCodeModule::InterfaceSection()
{
    return SectionOf(FInterfaceSection);
}

TPersaCodeImplementationSection* TPersaCodeModule::ImplementationSection()
{
    return SectionOf(FImplementationSection);
}

TPersaCodeInitializationSection* TPersaCodeModule::InitializationSection()
{
    return SectionOf(FInitializationSection);
}

TPersaCodeFinalizationSection* TPersaCodeModule::FinalizationSection()
{
    return SectionOf(FFinalizationSection);
}

TPersaCodeProgramSection* TPersaCodeModule::ProgramSection()
{
    return SectionOf(FProgramSection);
}

QString TPersaCodeModule::ModuleTypeName() const
{
    return QString::fromLatin1(ModuleTypeKeywords[int(FModuleType)]);
}

void TPersaCodeModule::SetModuleTypeName(const QString& value)
{
    // The index of the matching word becomes the enum value: "library" matches at i = 2. An
    // unknown word throws and leaves FModuleType as it was.
    for (int i = 0; i < 3; ++i)
        if (PersaCodeIsKeyword(value, ModuleTypeKeywords[i])) {
            FModuleType = TPersaCodeModuleType(i);
            return;
        }
    throw Exception(QStringLiteral("Unknown module type: ") + value);
}

void TPersaCodeModule::Read(TPersaCodeReader& reader, TPersaCodeScope scope)
{
    try {
        const QString keyword = reader.ReadToken();
        // A text without a token is no error; the type, name and sections stay as they were before
        // the call.
        if (keyword.isEmpty())
            return;
        SetModuleTypeName(keyword);
        SetName(reader.ReadToken());
        reader.ReadRestOfStatement();
        reader.ReadEndOfStatement(false);
        reader.SkipSpace();
        switch (FModuleType) {
        case TPersaCodeModuleType::mtProgram:
            ProgramSection()->Read(reader);
            break;
        case TPersaCodeModuleType::mtUnit:
            InterfaceSection()->Read(reader);
            reader.SkipSpace();
            // With scInterface the reader stops after the interface section and the rest of the
            // unit stays unread.
            if (scope == TPersaCodeScope::scImplementation) {
                ImplementationSection()->Read(reader);
                // The two closing sections are optional, so the text is tested before the accessor
                // is called, which would create the section. AtIdentifier puts the reader back,
                // and the section then reads its own keyword.
                if (AtIdentifier(TPersaCodeInitializationSection::ClassInfo(), reader))
                    InitializationSection()->Read(reader);
                if (AtIdentifier(TPersaCodeFinalizationSection::ClassInfo(), reader))
                    FinalizationSection()->Read(reader);
            }
            break;
        // Of a library only the type and the name in the header are taken; no section is read.
        case TPersaCodeModuleType::mtLibrary:
            break;
        }
    } catch (const EPersaCodeError&) {
        throw;
    } catch (const Exception& e) {
        // Other exceptions, such as the one from SetModuleTypeName, are handed to the reader to
        // report; syntax errors have passed through unchanged above.
        reader.ErrorMessage(e.Message());
    } catch (const std::exception& e) {
        reader.ErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TPersaCodeModule::InternalRead(TPersaCodeReader& reader)
{
    // A read through the general TPersaCodeObject::Read carries no scope, so it covers the
    // interface only.
    Read(reader, TPersaCodeScope::scInterface);
}

void TPersaCodeModule::Reset()
{
    // FLoadedFrom, FLoadedEncoding and FFileName must not be cleared here: LoadFromFile and
    // LoadModule set them before LoadFromStream calls Reset.
    TPersaCodeObject::Reset();
    FModuleType = TPersaCodeModuleType::mtUnit;
    SetName(QString());
}

void TPersaCodeModule::LoadFromStream(TStream* stream, TPersaCodeScope scope)
{
    TPersaCodeReader reader(stream, false);
    Reset();
    try {
        Read(reader, scope);
    } catch (EPersaCodeError& e) {
        // The reader goes with this frame.
        e.ForgetReader();
        throw;
    }
}

void TPersaCodeModule::LoadFromString(const QString& str, TPersaCodeScope scope)
{
    TPersaStringStream stream(str);
    LoadFromStream(&stream, scope);
}

void TPersaCodeModule::LoadFromFile(const QString& fileName, TPersaCodeScope scope)
{
    TTextEncoding encoding = TTextEncoding::teUtf8;
    const QString text = PersaCodeLoadUnitText(fileName, &encoding);
    // Set before parsing, so that SaveToFile refuses to write over this file even when the parse
    // fails halfway. The absolute path stays right if the current folder changes later.
    FLoadedFrom = QFileInfo(fileName).absoluteFilePath();
    FLoadedEncoding = encoding;
    try {
        LoadFromString(text, scope);
    } catch (EPersaCodeError& e) {
        PlaceInFile(e, fileName);
        throw;
    }
}

void TPersaCodeModule::InternalWrite(TPersaCodeWriter& writer)
{
    writer.WriteLnFmt(QStringLiteral("%s %s;"), {ModuleTypeName(), PascalUnitName()});
    writer.WriteLn();
    // The accessors create what is missing, so all four sections exist after a write. Their order
    // in the text is fixed here and does not follow the child list.
    InterfaceSection()->Write(writer);
    ImplementationSection()->Write(writer);
    InitializationSection()->Write(writer);
    FinalizationSection()->Write(writer);
    writer.WriteLn(QStringLiteral("end."));
}

void TPersaCodeModule::SaveToStream(TStream* stream)
{
    TPersaCodeWriter writer(stream, false);
    // Organize works on the live tree, so saving can change the module as well as the stream.
    Organize();
    Write(writer);
}

void TPersaCodeModule::SaveToFile(const QString& fileName)
{
    // FLoadedFrom is set by LoadFromFile and FFileName is the name LoadModule hands over. A module
    // may have just one of them; SameFile answers false for the empty one.
    if (SameFile(fileName, FLoadedFrom) || SameFile(fileName, FFileName)) {
        EPersaCodeError error(QStringLiteral("Module %1 is not saved over %2: the unit it was read from would "
                                             "lose its types and routine bodies")
                                  .arg(Name(), fileName),
                              nullptr);
        error.SetFileName(fileName);
        throw error;
    }
    // The whole text is built in memory first, so an exception in Organize or Write comes before
    // the target file is touched.
    TPersaStringStream stream;
    SaveToStream(&stream);
    PersaCodeSaveUnitText(fileName, stream.DataString(), FLoadedEncoding);
}

void TPersaCodeModule::ForgetSection(TPersaCodeSection* section)
{
    // The fields have different types, so each is taken by reference and compared as a
    // TPersaCodeSection. Clearing the field makes SectionOf create a new section instead of
    // returning a dead one; nothing is deleted here.
    auto forget = [section](auto*& field) {
        if (static_cast<TPersaCodeSection*>(field) == section)
            field = nullptr;
    };
    forget(FInterfaceSection);
    forget(FImplementationSection);
    forget(FInitializationSection);
    forget(FFinalizationSection);
    forget(FProgramSection);
}

// ---- TPersaCodeProject -----------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeProject, TPersaCodeObject)

TPersaCodeProject::~TPersaCodeProject()
{
    // The modules have to go while the project is still whole. In the base destructor FTypes and
    // FClasses would be gone, and the dynamic_cast in Project() would no longer find a project.
    DestroyObjects();
}

TPersaCodeModule* TPersaCodeProject::Modules(int index) const
{
    // The cast is unchecked, so the child at this index has to be a module; FindModule tests the
    // kind instead.
    return static_cast<TPersaCodeModule*>(Objects(index));
}

TPersaCodeType* TPersaCodeProject::Types(int index) const
{
    return PersaCodeListItem(FTypes, index);
}

TPersaCodeClass* TPersaCodeProject::Classes(int index) const
{
    return PersaCodeListItem(FClasses, index);
}

TPersaCodeClass* TPersaCodeProject::FindClass(const QString& name) const
{
    return FindByName(FClasses, name);
}

TPersaCodeModule* TPersaCodeProject::FindModule(const QString& name) const
{
    for (TPersaCodeObject* child : ObjectList())
        if (SameText(child->Name(), name))
            if (auto* module = dynamic_cast<TPersaCodeModule*>(child))
                return module;
    return nullptr;
}

TPersaCodeType* TPersaCodeProject::FindType(const QString& name) const
{
    return FindByName(FTypes, name);
}

void TPersaCodeProject::InsertType(TPersaCodeType* type)
{
    if (!type || FTypes.contains(type))
        return;
    FTypes.append(type);
    if (TPersaCodeClass* asClass = AsClass(type))
        FClasses.append(asClass);
}

void TPersaCodeProject::RemoveType(TPersaCodeType* type)
{
    FTypes.removeAll(type);
    FClasses.removeIf([type](const TPersaCodeClass* c) { return static_cast<const TPersaCodeType*>(c) == type; });
}

TPersaClassMetadata* TPersaCodeProject::CreateClassMetadata()
{
    return FModel->ClassMetadatas()->Add();
}

TPersaClassMetadata* TPersaCodeProject::FindClassMetadata(const QString& name) const
{
    TPersaCodeClass* found = FindClass(name);
    // Null can mean that the class is unknown or that it has no metadata.
    return found ? found->Metadata() : nullptr;
}

void TPersaCodeProject::Fixup()
{
    for (TPersaCodeClass* item : QList<TPersaCodeClass*>(FClasses)) {
        const QString baseName = item->BaseClassName();
        // A base that is not found is left for a later call. If TChild is loaded before the module
        // with TBase, it stays unlinked until the Fixup that follows the second load.
        if (!baseName.isEmpty() && !item->BaseClass())
            if (TPersaCodeClass* base = FindClass(baseName))
                item->SetBaseClass(base);
    }
}

TPersaCodeModule* TPersaCodeProject::LoadModule(TStream* stream, const QString& fileName, TPersaCodeScope scope)
{
    // The module joins the project before it is read, because types registered during the read
    // reach the project's lists through Project().
    TPersaCodeModule* module = Create<TPersaCodeModule>(this);
    try {
        module->SetFileName(fileName);
        module->LoadFromStream(stream, scope);
        Fixup();
    } catch (EPersaCodeError& e) {
        PlaceInFile(e, fileName);
        // The destructor takes the module out of the project's children and its types out of the
        // project's lists, so a failed load does not leave a half-read module behind.
        delete module;
        throw;
    } catch (...) {
        delete module;
        throw;
    }
    return module;
}

TPersaCodeModule* TPersaCodeProject::LoadModule(const QString& str, const QString& fileName, TPersaCodeScope scope)
{
    TPersaStringStream stream(str);
    return LoadModule(&stream, fileName, scope);
}

void TPersaCodeProject::SaveToResFile(const QString& fileName)
{
    // The model writes its file in place; it is written aside first so that
    // a failure leaves the file there was.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EFCreateError(
            QStringLiteral("Cannot create a temporary folder to write %1: %2").arg(fileName, folder.errorString()));
    // QTemporaryDir removes the folder and the draft when it goes out of scope, also when an
    // exception passes through.
    const QString draft = folder.filePath(QStringLiteral("model.res"));
    FModel->SaveToResFile(draft);
    SaveBytesToFile(fileName, LoadBytesFromFile(draft));
}

TObject* TPersaCodeProject::Exposers(int index) const
{
    return PersaCodeListItem(FExposers, index);
}

void TPersaCodeProject::AddExposer(TObject* exposer)
{
    // The list holds plain pointers, so an exposer has to be taken out with RemoveExposer before
    // it is destroyed.
    if (exposer && !FExposers.contains(exposer))
        FExposers.append(exposer);
}

void TPersaCodeProject::RemoveExposer(TObject* exposer)
{
    FExposers.removeAll(exposer);
}

void TPersaCodeProject::InternalClear()
{
    // Clear calls this before it destroys the modules, so the RemoveType calls made by dying types
    // find empty lists and change nothing.
    FTypes.clear();
    FClasses.clear();
}

// ---- Design-time project -----------------------------------------------------------------

TPersaCodeProject** PersaCodeDesignModel = nullptr;

TPersaCodeProject* PersaCodeDesignProject()
{
    // The variable points to a project pointer kept elsewhere, so each call sees its current
    // value. Either level may be null.
    return PersaCodeDesignModel ? *PersaCodeDesignModel : nullptr;
}
