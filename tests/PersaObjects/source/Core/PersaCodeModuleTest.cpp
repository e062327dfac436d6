/*
 * Loads Pascal source, from the test data folder or given inline, into modules owned by a project,
 * and checks sections, classes, base class links, error positions, saving and class metadata. Text
 * enters through LoadModule(), LoadFromString() or LoadFromFile() and comes out as a skeleton
 * through SaveToStream() or SaveToFile(). Two states reach beyond a single project: the attribute
 * processors that CodeStartup switches on, and the global PersaCodeDesignModel pointer. The
 * helpers tie both to a scope, so the order in which a test declares its locals decides what is
 * still usable when they are torn down.
 */
#include "PersaCode.h"

#include "FileUtils.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString DataFile(const QString& relative)
{
    // The macro is a string literal that the compiler joins with "/" before QStringLiteral sees
    // it, so it cannot be replaced by a variable.
    return QStringLiteral(TAVORIN_TEST_DATA "/") + relative;
}

// Decodes the file the way the library does for units, so offsets taken from this text match those
// of a module loaded from it.
QString UnitText(const QString& relative)
{
    return PersaCodeLoadUnitText(DataFile(relative));
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in a
    // function that returns one. After a failed open the result is empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// An ASSERT that fails here leaves this helper alone; the calling test goes on. The QFile closes
// at the end of the scope, so the bytes can be read back as soon as the call returns.
void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Goes through a stream in memory, which lets tests compare the output without touching the disk.
QString Saved(TPersaCodeModule* module)
{
    TPersaStringStream stream;
    module->SaveToStream(&stream);
    return stream.DataString();
}

// Names in the order the module holds its classes, so a comparison also checks that declaration
// order is kept.
QStringList ClassNames(const TPersaCodeModule* module)
{
    QStringList names;
    for (int i = 0; i < module->ClassCount(); ++i)
        names << module->Classes(i)->Name();
    return names;
}

TPersaCodeMetadataInfo* InfoOf(TPersaCodeClass* aClass)
{
    return aClass->MetadataInfo();
}

// What a test needs from a caught error, copied out because the exception object ends with its
// handler.
struct LoadFailure {
    QString message;
    QString fileName;
    TPersaTextPos position;
};

// Loads text that has to fail and hands back the details of the error. Exceptions of other types
// pass through to the test. If nothing is thrown, the test is marked as failed and an empty
// LoadFailure comes back, so the caller's comparisons still run.
LoadFailure LoadFailing(TPersaCodeProject& project, const QString& text, const QString& fileName)
{
    try {
        project.LoadModule(text, fileName, TPersaCodeScope::scImplementation);
    } catch (const EPersaCodeError& e) {
        // The exception has left LoadModule() by now, so it must not point to the reader that was
        // parsing the text.
        EXPECT_EQ(e.Reader(), nullptr);
        return {e.Message(), e.FileName(), e.Position()};
    }
    ADD_FAILURE() << "no EPersaCodeError for " << text.toStdString();
    return {};
}

// The attribute type processors that metadata comments are read with.
struct CodeStartup {
    // Declare this before the objects that read metadata comments, or free those objects by hand
    // first: locals are destroyed in reverse order, and the shutdown runs with this one.
    CodeStartup() { PersaCodeStartup(); }
    ~CodeStartup() { PersaCodeShutdown(); }
};

// Restores the design-time project pointer whatever the test does.
struct DesignModelGuard {
    // Runs on an early return from an ASSERT too, so later tests do not find a pointer to a
    // variable of this one.
    ~DesignModelGuard() { PersaCodeDesignModel = nullptr; }
};

} // namespace

TEST(PersaCodeModule, UnitsLoadWithTheirSectionsAndClasses)
{
    TPersaCodeProject project;
    const QString text = UnitText(QStringLiteral("persacode/Shapes.pas"));
    // The project owns the module; the pointer is valid as long as the project lives and is not
    // deleted here.
    TPersaCodeModule* module =
        project.LoadModule(text, QStringLiteral("/src/Shapes.pas"), TPersaCodeScope::scImplementation);
    ASSERT_EQ(project.ModuleCount(), 1);
    EXPECT_EQ(project.Modules(0), module);
    EXPECT_EQ(module->Name(), QStringLiteral("Shapes"));
    EXPECT_EQ(module->FileName(), QStringLiteral("/src/Shapes.pas"));
    EXPECT_EQ(module->ModuleType(), TPersaCodeModuleType::mtUnit);
    // A module is its own module, which gives the search upwards from a nested object its end.
    EXPECT_EQ(module->Module(), module);
    EXPECT_EQ(ClassNames(module), (QStringList{"TShape", "TCircle", "TSquare"}));
    EXPECT_EQ(project.ClassCount(), 3);
    // Class names are looked up without regard to case, and the base class is the very object in
    // the list, not a copy.
    EXPECT_EQ(module->FindClass(QStringLiteral("tcircle"))->BaseClass(), module->FindClass(QStringLiteral("TShape")));

    // This getter can return null, as it does for modules without the section, so it is asked
    // before the section is used.
    ASSERT_NE(module->ExistingImplementationSection(), nullptr);
    EXPECT_EQ(module->ImplementationSection()->ProcCount(), 3);
    // Each section's range is its own text, keyword first.
    auto slice = [&text](const TPersaCodeObject* object) {
        // Offsets count characters of the loaded text and the end is exclusive: a section from 10
        // to 25 gives mid(10, 15).
        return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
    };
    EXPECT_TRUE(slice(module->InterfaceSection()).startsWith(QStringLiteral("interface")));
    EXPECT_TRUE(slice(module->ImplementationSection()).startsWith(QStringLiteral("implementation")));
    EXPECT_TRUE(slice(module->ImplementationSection()).contains(QStringLiteral("function TSquare.Area")));
    // trimmed() allows for blank lines that belong to the range in front of the next keyword.
    EXPECT_EQ(slice(module->InitializationSection()).trimmed(),
              QStringLiteral("initialization\n  RegisterClasses([TCircle, TSquare]);"));
    EXPECT_TRUE(slice(module->FinalizationSection()).startsWith(QStringLiteral("finalization")));

    // Loading again starts from scratch.
    module->LoadFromString(text, TPersaCodeScope::scImplementation);
    // Had the objects of the first load stayed, there would be six names here and six classes in
    // the project.
    EXPECT_EQ(ClassNames(module), (QStringList{"TShape", "TCircle", "TSquare"}));
    EXPECT_EQ(project.ClassCount(), 3);
    EXPECT_EQ(module->ImplementationSection()->ProcCount(), 3);
}

// Runs small sources of each module kind through LoadModule() and checks what the header and the
// scope let in. Empty and blank text is no error: it gives a unit without a name.
TEST(PersaCodeModule, ScopeHeaderAndModuleKinds)
{
    const QString shapes = UnitText(QStringLiteral("persacode/Shapes.pas"));
    struct Case {
        // Null stands for the whole Shapes unit, which is too long to write in the table.
        const char* text;
        TPersaCodeScope scope;
        TPersaCodeModuleType type;
        const char* name;
        int classes;
        // Whether an implementation section is expected to exist after loading.
        bool implementation;
    };
    // Shapes read with scInterface has its three classes but no implementation section, as reading
    // ends before it. The Tiny case shows that the keyword may be in capitals and that a directive
    // after the name is not taken as part of it.
    const Case cases[] = {
        {"", TPersaCodeScope::scImplementation, TPersaCodeModuleType::mtUnit, "", 0, false},
        {"  \r\n ", TPersaCodeScope::scImplementation, TPersaCodeModuleType::mtUnit, "", 0, false},
        {nullptr, TPersaCodeScope::scInterface, TPersaCodeModuleType::mtUnit, "Shapes", 3, false},
        {"UNIT Tiny platform;\ninterface\nimplementation\nend.", TPersaCodeScope::scImplementation,
         TPersaCodeModuleType::mtUnit, "Tiny", 0, true},
        {"library Plugin;\nuses Shapes;\nexports Run;\nbegin\nend.", TPersaCodeScope::scImplementation,
         TPersaCodeModuleType::mtLibrary, "Plugin", 0, false},
        {"program Tool;\nuses Shapes;\ntype\n  TRunner = class(TObject)\n  end;\nbegin\nend.",
         TPersaCodeScope::scImplementation, TPersaCodeModuleType::mtProgram, "Tool", 1, false},
    };
    for (const Case& c : cases) {
        const QString text = c.text ? QString::fromLatin1(c.text) : shapes;
        // Cut to 40 characters so that a failure in the Shapes case does not print the whole unit.
        SCOPED_TRACE(text.left(40).toStdString());
        // A new project for each case keeps the classes of one source from being counted or found
        // in the next.
        TPersaCodeProject project;
        TPersaCodeModule* module = project.LoadModule(text, QString(), c.scope);
        EXPECT_EQ(module->ModuleType(), c.type);
        EXPECT_EQ(module->Name(), QString::fromLatin1(c.name));
        EXPECT_EQ(module->ClassCount(), c.classes);
        EXPECT_EQ(module->ExistingImplementationSection() != nullptr, c.implementation);
        if (c.type == TPersaCodeModuleType::mtLibrary) {
            // Not even the uses clause of a library becomes an object, whereas a program's type
            // section is read: TRunner counts as one class.
            EXPECT_EQ(module->ObjectCount(), 0);
        }
    }
}

// A class and its base live in different units, and the link between them has to come out the same
// whichever unit is loaded first.
TEST(PersaCodeModule, BaseClassesResolveAcrossModules)
{
    // The units carry metadata comments, so the processors must be registered before the first
    // load.
    CodeStartup startup;
    const QString sales = UnitText(QStringLiteral("unitgen/multi/Sales.pas"));
    const QString customer = UnitText(QStringLiteral("unitgen/multi/UCustomer.pas"));
    for (bool baseFirst : {true, false}) {
        SCOPED_TRACE(baseFirst ? "base unit first" : "child unit first");
        TPersaCodeProject project;
        auto load = [&project](const QString& text, const char* name) {
            return project.LoadModule(text, QString::fromLatin1(name), TPersaCodeScope::scImplementation);
        };
        TPersaCodeModule* first = load(baseFirst ? sales : customer, baseFirst ? "Sales.pas" : "UCustomer.pas");
        // With the child loaded first its base is known by name alone. The pointer stays null
        // until a module that declares TCustomer joins the project, which the next load does.
        if (!baseFirst) {
            TPersaCodeClass* child = first->FindClass(QStringLiteral("TSlCustomer"));
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->BaseClassName(), QStringLiteral("TCustomer"));
            EXPECT_EQ(child->BaseClass(), nullptr);
        }
        load(baseFirst ? customer : sales, baseFirst ? "UCustomer.pas" : "Sales.pas");
        // Modules are found by unit name, here in another case and without the ".pas" of the file
        // name.
        TPersaCodeModule* salesModule = project.FindModule(QStringLiteral("sales"));
        TPersaCodeModule* customerModule = project.FindModule(QStringLiteral("UCUSTOMER"));
        ASSERT_NE(salesModule, nullptr);
        ASSERT_NE(customerModule, nullptr);
        TPersaCodeClass* base = salesModule->FindClass(QStringLiteral("TCustomer"));
        TPersaCodeClass* child = customerModule->FindClass(QStringLiteral("TSlCustomer"));
        ASSERT_NE(base, nullptr);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->BaseClass(), base);
        // Exactly one entry: resolving the base later must not add the child to its list a second
        // time.
        ASSERT_EQ(base->SubClassCount(), 1);
        EXPECT_EQ(base->SubClasses(0), child);
        // The module asks the project for what it does not declare itself.
        EXPECT_EQ(customerModule->FindClass(QStringLiteral("TOrder")), salesModule->FindClass(QStringLiteral("TOrder")));
        // A class found through the project is not counted as the module's own, so the two counts
        // add up without overlap.
        EXPECT_EQ(project.ClassCount(), salesModule->ClassCount() + customerModule->ClassCount());
    }
}

// A load that fails takes its half-built module out of the project again and leaves the modules
// loaded before as they were.
TEST(PersaCodeModule, UnitsThatDoNotParseLeaveNoModule)
{
    struct Case {
        const char* text;
        const char* message;
        int line;
        int column;
    };
    // An unknown module type is reported just behind the word: "package" fills columns 1 to 7, so
    // the error is at column 8, and "begin" after two blanks also ends at column 7. A section
    // keyword that was expected is reported where the other word starts, column 1.
    const Case cases[] = {
        {"package Tools;\ninterface\nend.", "Unknown module type: package", 1, 8},
        {"\n  begin end.", "Unknown module type: begin", 2, 8},
        {"unit Broken;\n\nimplementation\nend.", "Expected 'interface'", 3, 1},
        {"unit Broken;\ninterface\nend.", "Expected 'implementation'", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TPersaCodeProject project;
        // Gives the project a module and some classes to lose; without them the counts at the end
        // of the loop would prove nothing.
        project.LoadModule(UnitText(QStringLiteral("persacode/Shapes.pas")), QStringLiteral("Shapes.pas"),
                           TPersaCodeScope::scImplementation);
        const int classes = project.ClassCount();
        const LoadFailure failure = LoadFailing(project, QString::fromLatin1(c.text), QStringLiteral("/src/Bad.pas"));
        // The message has the file and position in front of the parser's text, while the fields
        // below give the same values separately.
        EXPECT_EQ(failure.message, QStringLiteral("/src/Bad.pas (line %1, column %2): %3")
                                       .arg(c.line)
                                       .arg(c.column)
                                       .arg(QString::fromLatin1(c.message)));
        EXPECT_EQ(failure.fileName, QStringLiteral("/src/Bad.pas"));
        EXPECT_EQ(failure.position.Line, c.line);
        EXPECT_EQ(failure.position.Column, c.column);
        EXPECT_EQ(project.ModuleCount(), 1);
        EXPECT_EQ(project.ClassCount(), classes);
    }

    // A module without an owner belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TPersaCodeModule> owner(TPersaCodeObject::Create<TPersaCodeModule>());
    TPersaCodeModule& module = *owner;
    // Module type names are matched without regard to case and read back in lower case; a name
    // that is no module type throws.
    EXPECT_THROW(module.SetModuleTypeName(QStringLiteral("package")), Exception);
    module.SetModuleTypeName(QStringLiteral("Library"));
    EXPECT_EQ(module.ModuleTypeName(), QStringLiteral("library"));
}

TEST(PersaCodeModule, SavingWritesTheSkeleton)
{
    TPersaCodeProject project;
    TPersaCodeModule* fresh = TPersaCodeObject::Create<TPersaCodeModule>(&project);
    // A module that was never loaded still writes all its sections, each followed by a blank line,
    // and its empty name leaves "unit ;". Line ends are CR LF.
    EXPECT_EQ(Saved(fresh), QStringLiteral("unit ;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n"
                                           "initialization\r\n\r\nfinalization\r\n\r\nend.\r\n"));

    TPersaCodeModule* module = project.LoadModule(UnitText(QStringLiteral("persacode/Shapes.pas")),
                                                  QString(), TPersaCodeScope::scImplementation);
    const QString skeleton = Saved(module);
    EXPECT_TRUE(skeleton.startsWith(QStringLiteral("unit Shapes;\r\n\r\ninterface\r\n\r\nuses\r\n"))) << skeleton.toStdString();
    EXPECT_TRUE(skeleton.endsWith(QStringLiteral("end.\r\n")));
    // What is written reads back as a unit with the same uses items.
    TPersaCodeProject other;
    // Goes into a second project so that the module being compared cannot supply anything to the
    // one read back.
    TPersaCodeModule* again = other.LoadModule(skeleton, QString(), TPersaCodeScope::scImplementation);
    EXPECT_EQ(again->Name(), QStringLiteral("Shapes"));
    // ASSERT, because the next statement uses the pointer.
    ASSERT_NE(again->InterfaceSection()->FindUsesClause(), nullptr);
    EXPECT_EQ(again->InterfaceSection()->FindUsesClause()->AsString(),
              module->InterfaceSection()->FindUsesClause()->AsString());
}

// Saving writes a skeleton and not the full source, so writing over the file a module came from
// would lose code. The module has to refuse that before it opens the target.
TEST(PersaCodeModule, SaveToFileNeverOverwritesItsSource)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("Shapes.pas"));
    // A unit in code page 1252 ("é" is one byte).
    QByteArray bytes = ReadAll(DataFile(QStringLiteral("persacode/Shapes.pas")));
    // The lone byte E9 followed by a blank is not valid UTF-8, so the unit has to be read in its
    // code page. The blank also ends the hex escape in the literal.
    bytes.replace("drawn on", "drawn \xE9 on");
    WriteAll(source, bytes);

    std::unique_ptr<TPersaCodeModule> owner(TPersaCodeObject::Create<TPersaCodeModule>());
    TPersaCodeModule& module = *owner;
    module.LoadFromFile(source, TPersaCodeScope::scImplementation);
    EXPECT_EQ(module.ClassCount(), 3);
    // The second path leads to the same file through "./" and "sub/..", which a plain comparison
    // of the two strings would not notice.
    for (const QString& target : {source, dir.path() + QStringLiteral("/./sub/../Shapes.pas")}) {
        try {
            module.SaveToFile(target);
            ADD_FAILURE() << "saved over " << target.toStdString();
        } catch (const EPersaCodeError& e) {
            // The error names the path as the caller passed it, not a cleaned-up form.
            EXPECT_EQ(e.FileName(), target);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Shapes"))) << e.Message().toStdString();
        }
    }
    // Compared byte by byte, so a rewrite in another encoding would show up as well.
    EXPECT_EQ(ReadAll(source), bytes);

    // The file name the project gave it counts as its source too.
    const QString named = dir.filePath(QStringLiteral("Named.pas"));
    WriteAll(named, "keep");
    // Nothing is loaded from this file; setting the name is enough to make it count as the source.
    module.SetFileName(named);
    EXPECT_THROW(module.SaveToFile(named), EPersaCodeError);
    EXPECT_EQ(ReadAll(named), QByteArray("keep"));

    const QString copy = dir.filePath(QStringLiteral("Skeleton.pas"));
    module.SaveToFile(copy);
    // Starts with a value the test does not expect, so the check below passes only if the loader
    // really sets it.
    TTextEncoding encoding = TTextEncoding::teUtf16LE;
    const QString written = PersaCodeLoadUnitText(copy, &encoding);
    // File and stream get the same text. The file is UTF-8 although the source was in code page
    // 1252.
    EXPECT_EQ(written, Saved(&module));
    EXPECT_EQ(encoding, TTextEncoding::teUtf8);

    // A file that cannot be written leaves nothing behind and names itself.
    const QString blocked = dir.filePath(QStringLiteral("missing/Out.pas"));
    EXPECT_THROW(module.SaveToFile(blocked), Exception);
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST(PersaCodeModule, LoadFromFileErrorsNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<TPersaCodeModule> owner(TPersaCodeObject::Create<TPersaCodeModule>());
    TPersaCodeModule& module = *owner;
    // A file that cannot be opened gives the file error, not the parser's EPersaCodeError.
    EXPECT_THROW(module.LoadFromFile(dir.filePath(QStringLiteral("None.pas")), TPersaCodeScope::scInterface),
                 EFOpenError);

    const QString bad = dir.filePath(QStringLiteral("Bad.pas"));
    WriteAll(bad, "unit Bad;\nimplementation\n");
    try {
        // The same module object is used again after the failed open above.
        module.LoadFromFile(bad, TPersaCodeScope::scInterface);
        ADD_FAILURE() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.FileName(), bad);
        // A module without a project puts the file name and position in front of the message too.
        EXPECT_EQ(e.Message(), bad + QStringLiteral(" (line 2, column 1): Expected 'interface'"));
        EXPECT_EQ(e.Position().Line, 2);
        EXPECT_EQ(e.Reader(), nullptr);
    }
}

// Follows class metadata from the code model into the project's model, through a resource file and
// back, first set by hand and then read from metadata comments.
TEST(PersaCodeModule, ClassModelAndResourceFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Held by pointer so that the test can free it before its end, see the last line.
    auto project = std::make_unique<TPersaCodeProject>();
    TPersaCodeModule* module = project->LoadModule(UnitText(QStringLiteral("persacode/Shapes.pas")), QString(),
                                                   TPersaCodeScope::scImplementation);
    TPersaCodeMetadataInfo* circle = InfoOf(module->FindClass(QStringLiteral("TCircle")));
    circle->SetPersistence(TPersaPersistence::peStored);
    circle->SetStorageName(QStringLiteral("CIRCLES"));
    TPersaClassMetadatas* model = project->Model()->ClassMetadatas();
    ASSERT_NE(model->Find(QStringLiteral("TCircle")), nullptr);
    // The model holds the same object the class edits, so later changes need no copying.
    EXPECT_EQ(model->Find(QStringLiteral("TCircle")), circle->Metadata());
    EXPECT_EQ(project->FindClassMetadata(QStringLiteral("tcircle")), circle->Metadata());
    EXPECT_EQ(project->FindClassMetadata(QStringLiteral("TNone")), nullptr);

    const QString resFile = dir.filePath(QStringLiteral("Model.res"));
    project->SaveToResFile(resFile);
    // A separate model, filled from the file alone, shows what was really stored.
    TPersaModel loaded;
    loaded.LoadFromResFile(resFile);
    TPersaClassMetadata* back = loaded.ClassMetadatas()->Find(QStringLiteral("TCircle"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsStored());
    EXPECT_EQ(back->TableName(), QStringLiteral("CIRCLES"));

    // A generated unit brings its metadata comments into the model.
    CodeStartup startup;
    project->LoadModule(UnitText(QStringLiteral("unitgen/multi/Sales.pas")), QStringLiteral("Sales.pas"),
                        TPersaCodeScope::scImplementation);
    // The model pointer taken earlier is still good: loading another module adds to the same
    // model.
    TPersaClassMetadata* customer = model->Find(QStringLiteral("TCustomer"));
    ASSERT_NE(customer, nullptr);
    EXPECT_TRUE(customer->IsStored());
    EXPECT_EQ(customer->TableName(), QStringLiteral("CUSTOMER"));
    ASSERT_NE(customer->AttributeMetadatas()->Find(QStringLiteral("Code")), nullptr);
    project->SaveToResFile(resFile);
    TPersaModel reloaded;
    reloaded.LoadFromResFile(resFile);
    TPersaClassMetadata* customerBack = reloaded.ClassMetadatas()->Find(QStringLiteral("TCustomer"));
    ASSERT_NE(customerBack, nullptr);
    // The count is compared with the model in memory, so attributes lost on the way through the
    // file would show.
    EXPECT_EQ(customerBack->AttributeMetadataCount(), customer->AttributeMetadataCount());
    EXPECT_EQ(customerBack->TableName(), QStringLiteral("CUSTOMER"));
    // The second save holds the classes of both modules, not just those loaded last.
    ASSERT_NE(reloaded.ClassMetadatas()->Find(QStringLiteral("TCircle")), nullptr);

    // A failed write keeps the file there was.
    const QByteArray before = ReadAll(resFile);
    EXPECT_THROW(project->SaveToResFile(dir.filePath(QStringLiteral("missing/Model.res"))), Exception);
    EXPECT_EQ(ReadAll(resFile), before);

    // A class that goes takes its metadata out of the model.
    const int count = model->Count();
    delete module->FindClass(QStringLiteral("TCircle"));
    EXPECT_EQ(model->Count(), count - 1);
    EXPECT_EQ(model->Find(QStringLiteral("TCircle")), nullptr);
    // The project was declared before the startup object and would outlive it at the end of the
    // scope. Freeing it here makes it go while the processors are still registered.
    project.reset();
}

// PersaFindClassMetadata() answers from one of two places: the global model, or the design-time
// project if there is one. The test switches between them and looks up a class that exists in just
// one of the two.
TEST(PersaCodeModule, DesignModelAnswersClassMetadataAndKeepsExposers)
{
    DesignModelGuard guard;
    // The probe goes into the global model, which other tests in this process share.
    TPersaClassMetadata* global = PersaModel()->ClassMetadatas()->Add();
    global->SetName(QStringLiteral("TDesignOnlyProbe"));
    // Deletes the probe when the test ends, also when an ASSERT returns early.
    std::unique_ptr<TPersaClassMetadata> owned(global);

    TPersaCodeProject project;
    TPersaCodeModule* module = project.LoadModule(UnitText(QStringLiteral("persacode/Shapes.pas")), QString(),
                                                  TPersaCodeScope::scInterface);
    TPersaCodeMetadataInfo* square = InfoOf(module->FindClass(QStringLiteral("TSquare")));

    EXPECT_EQ(PersaFindClassMetadata(QStringLiteral("TDesignOnlyProbe")), global);
    // The project is loaded but not set as the design-time project, so its classes are not found.
    EXPECT_EQ(PersaFindClassMetadata(QStringLiteral("TSquare")), nullptr);

    // The global points to a variable that holds the project, so there are two levels that can be
    // null.
    TPersaCodeProject* holder = nullptr;
    PersaCodeDesignModel = &holder;
    // A pointer to an empty variable is no design-time project.
    EXPECT_EQ(PersaCodeDesignProject(), nullptr);
    EXPECT_EQ(PersaFindClassMetadata(QStringLiteral("TDesignOnlyProbe")), global);

    // Changing the variable is enough; the global pointer itself stays as it is and is followed on
    // every lookup.
    holder = &project;
    EXPECT_EQ(PersaCodeDesignProject(), &project);
    EXPECT_EQ(PersaFindClassMetadata(QStringLiteral("tsquare")), square->Metadata());
    // The design-time project replaces the global model. A class it does not know is not looked
    // for in the global one.
    EXPECT_EQ(PersaFindClassMetadata(QStringLiteral("TDesignOnlyProbe")), nullptr);

    PersaCodeDesignModel = nullptr;
    EXPECT_EQ(PersaFindClassMetadata(QStringLiteral("TDesignOnlyProbe")), global);

    TObject first, second;
    project.AddExposer(&first);
    project.AddExposer(&second);
    project.AddExposer(&first);
    project.AddExposer(nullptr);
    // Four calls leave two entries: the repeated object and the null are not added, and the order
    // of the first calls is kept.
    ASSERT_EQ(project.ExposerCount(), 2);
    EXPECT_EQ(project.Exposers(1), &second);
    project.RemoveExposer(&first);
    // Removing an object that is no longer listed does nothing.
    project.RemoveExposer(&first);
    ASSERT_EQ(project.ExposerCount(), 1);
    EXPECT_EQ(project.Exposers(0), &second);
    // One entry is left, so index 1 is out of range.
    EXPECT_THROW(project.Exposers(1), EListError);
}
