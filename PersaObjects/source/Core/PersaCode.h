#pragma once

// Source-code model of Object Pascal units: the reader and writer every code
// object reads itself from and writes itself to. Both keep a TPersaTextPos
// for every position, so that objects know where their text lies and the
// modifier can edit the unit in place.

#include "CodePage1252.h"
#include "Exceptions.h"
#include "Format.h"
#include "PersaMetadata.h"
#include "PersaTextFiler.h"
#include "PersaTypes.h"
#include "Persistent.h"
#include "StringList.h"
#include "Set.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TPersaCodeReader;

enum class TPersaCodeErrorSeverity { esWarning, esFatal };
TAVORIN_ENUM_NAMES(TPersaCodeErrorSeverity, "esWarning", "esFatal");

// A syntax error of a unit: the message as given, where the reader stood,
// and the severity the reader had. The project fills in the file name when a
// module fails to load.
class EPersaCodeError : public Exception
{
public:
    EPersaCodeError(const QString& msg, TPersaCodeReader* reader);

    QString ClassName() const override { return QStringLiteral("EPersaCodeError"); }

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    const TPersaTextPos& Position() const { return FPosition; }
    TPersaCodeReader* Reader() const { return FReader; }
    // For the owner of a reader that goes while the error passes on.
    void ForgetReader() { FReader = nullptr; }
    TPersaCodeErrorSeverity Severity() const { return FSeverity; }

private:
    QString FFileName;
    TPersaTextPos FPosition;
    TPersaCodeReader* FReader = nullptr;
    TPersaCodeErrorSeverity FSeverity = TPersaCodeErrorSeverity::esWarning;
};

// Asked by every Finished test when assigned (the Boolean starts true);
// reading stops as soon as it answers false. Nothing here assigns it.
using TPersaCodeReaderContinueProc = void (*)(TPersaCodeReader* reader, bool& doContinue);
extern TPersaCodeReaderContinueProc PersaCodeReaderContinue;

class TPersaCodeReader : public TPersaTextReader
{
public:
    explicit TPersaCodeReader(TStream* stream, bool freeStream = false);
    explicit TPersaCodeReader(const QString& text);

    TPersaCodeErrorSeverity ErrorSeverity() const { return FErrorSeverity; }
    void SetErrorSeverity(TPersaCodeErrorSeverity value) { FErrorSeverity = value; }
    // While true, comments ((* *), { }, // to the line end) are left out of
    // the characters read; positions still count them.
    bool IgnoreComments() const { return FIgnoreComments; }
    void SetIgnoreComments(bool value) { FIgnoreComments = value; }

    // At the end of the text, or told to stop by PersaCodeReaderContinue.
    bool Finished();

    // Consumes a "{" that follows and then spaces, with comments ignored again.
    bool EnterComment();

    [[noreturn]] void ErrorExpected(const QString& expected, bool str);
    [[noreturn]] void ErrorMessage(const QString& msg);

    // Stands at the next occurrence of `text` (ignoring case, literals
    // skipped); false, position unchanged, when there is none.
    bool Find(const QString& text);

    QChar ReadChar() override;
    bool ReadEndOfStatement(bool required);
    // Reads lines "name;" while `prefix` + name is one of the enumeration's
    // names; true when at least one was read. Flags already set stay.
    template <NamedEnum E>
    bool ReadFlags(TSet<E>& flags, const QString& prefix)
    {
        QStringList names;
        for (const char* name : EnumNames(E{}))
            names << QString::fromLatin1(name);
        return ReadFlagNames(names, prefix, [&flags](int index) { flags.Include(E(index)); });
    }
    int ReadInteger();
    // `macros` holds pairs of name and replacement.
    QString ReadMacro(const QStringList& macros);
    QString ReadRestOfStatement();
    QString ReadStatement();
    QString ReadString() override;
    // A string literal without its quotes, doubled quotes made single.
    QString ReadStringValue();
    QChar ReadTextChar();
    QString ReadTokenIgnoring(const QString& ignore);
    void ReadTokenMatching(const QString& match);
    void SkipBlanks();

protected:
    void Initialize() override;

private:
    bool ReadFlagNames(const QStringList& names, const QString& prefix, const std::function<void(int)>& include);
    // Consumes the comment that starts with `first` (already read); false,
    // with nothing consumed beyond `first`, when none starts there.
    bool SkipComment(QChar first);

    TPersaCodeErrorSeverity FErrorSeverity = TPersaCodeErrorSeverity::esWarning;
    bool FIgnoreComments = true;
};

class TPersaCodeWriter : public TPersaTextWriter
{
public:
    explicit TPersaCodeWriter(TStream* stream, bool freeStream = false);
    explicit TPersaCodeWriter(const QString& text);

    int Margin() const { return FMargin; }
    void Indent() { FMargin += 2; }
    void Unindent() { FMargin -= 2; }

    void Write(const QString& str);
    // Every character but a line feed lands right of the margin.
    void WriteChar(QChar ch) override;
    void WriteLn(const QString& str = QString());
    void WriteFmt(const QString& fmt, std::initializer_list<TVarRec> args);
    void WriteLnFmt(const QString& fmt, std::initializer_list<TVarRec> args);
    void WriteMargin();
    // " name;" for every flag set, the name without the prefix's length.
    template <NamedEnum E>
    void WriteFlags(const TSet<E>& flags, const QString& prefix)
    {
        int index = 0;
        for (const char* name : EnumNames(E{})) {
            if (flags.Contains(E(index)))
                Write(u' ' + QString::fromLatin1(name).mid(prefix.size()) + u';');
            ++index;
        }
    }

    // Positions are reported as if the stream started at the origin.
    const TPersaTextPos& Origin() const { return FOrigin; }
    void SetOrigin(const TPersaTextPos& value);

protected:
    int64_t GetStreamPos() override;
    void SetStreamPos(int64_t value) override;

private:
    int FMargin = 0;
    TPersaTextPos FOrigin;
};

// ---- Code objects ---------------------------------------------------------------------
//
// A unit is a tree of code objects. Each knows the range of the text it was
// read from or written to (StartPos..EndPos; an Offset of 0 means no
// position yet), reads itself from a TPersaCodeReader and writes itself to a
// TPersaCodeWriter.
//
// Life of an object: C++ runs no override from a constructor, so objects are
// made through the class-level Create, which allocates through the class's
// factory, appends the object to its owner and then runs AfterCreate, where
// kinds register with their module, class or section. The owner frees its
// children; a class whose children call back into it while they go (types
// leaving the module's lists, members leaving their class) frees them in its
// own destructor, through DestroyObjects.
//
// The class tests (Identifier, IsIdentifier, AtIdentifier, AtInstance) are
// virtual class methods: they run on a class reference, the class's
// TClassInfo, and find the most derived implementation through it.

class TPersaCodeObject;
class TPersaCodeModule;
class TPersaCodeProject;
class TPersaCodeType;
class TPersaCodeClass;
class TPersaCodeObjectLink;
class TPersaCodeAttribute;
class TPersaCodeMetadataInfo;
class TPersaCodeClassChangeInfo;
class TPersaClassMetadata;

using TPersaCodeObjectClass = const TClassInfo*;
using TPersaCodeObjectClasses = QList<TPersaCodeObjectClass>;
// May clear `accept` to leave `item` out of a neighbour search.
using TPersaCodeFilterEvent = std::function<void(TPersaCodeObject* item, bool& accept, void* data)>;

class TPersaCodeObject : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    // Allocates only; objects are made through Create.
    TPersaCodeObject() = default;
    ~TPersaCodeObject() override;
    TPersaCodeObject(const TPersaCodeObject&) = delete;
    TPersaCodeObject& operator=(const TPersaCodeObject&) = delete;

    // A new object of `objectClass` (a descendant of TPersaCodeObject),
    // appended to `owner` when one is given. Raises EInvalidCast for any
    // other class.
    static TPersaCodeObject* Create(const TClassInfo& objectClass, TPersaCodeObject* owner = nullptr);
    template <class T>
    static T* Create(TPersaCodeObject* owner = nullptr)
    {
        return static_cast<T*>(Create(T::ClassInfo(), owner));
    }

    QString Name() const { return GetName(); }
    virtual void SetName(const QString& value) { FName = value; }
    TPersaCodeObject* Owner() const { return FOwner; }
    TPersaCodeModule* Module() const { return GetModule(); }
    TPersaCodeProject* Project() const;
    int ObjectCount() const { return int(FObjectList.size()); }
    // EListError for an index outside the list.
    TPersaCodeObject* Objects(int index) const;
    const QList<TPersaCodeObject*>& ObjectList() const { return FObjectList; }
    const TPersaTextPos& StartPos() const { return FStartPos; }
    void SetStartPos(const TPersaTextPos& value) { FStartPos = value; }
    const TPersaTextPos& EndPos() const { return FEndPos; }
    void SetEndPos(const TPersaTextPos& value) { FEndPos = value; }
    bool IsEmpty() const { return GetIsEmpty(); }
    bool IsFiled() const { return FStartPos.Offset != 0; }
    QString AsString();
    void SetAsString(const QString& value);

    // -1, nothing done, for nullptr.
    int AddObject(TPersaCodeObject* object);
    void InsertObject(int index, TPersaCodeObject* object);
    // Takes the child out without freeing it.
    void RemoveObject(TPersaCodeObject* object);
    // Runs the object's Delete and frees it.
    void DeleteObject(TPersaCodeObject* object);
    void Changed();
    void Clear();
    // The first child of that name (ignoring case).
    TPersaCodeObject* Find(const QString& name) const;
    // The first or last child of exactly that class (descendants do not match).
    TPersaCodeObject* FindFirst(const TClassInfo& objectClass) const;
    TPersaCodeObject* FindLast(const TClassInfo& objectClass) const;

    void Read(TPersaCodeReader& reader);
    void Write(TPersaCodeWriter& writer);
    // Reads children for as long as the text is at one of `classes` (the
    // first that holds, in array order, is made).
    void ReadObjects(TPersaCodeReader& reader, const TPersaCodeObjectClasses& classes);
    void WriteObjects(TPersaCodeWriter& writer);

    // The neighbours `instance` has, or would have, among the items of
    // `list` sorted by name (ignoring case) or by `compare`; true when it has
    // at least one.
    static bool FindNearest(const QList<TPersaCodeObject*>& list, TPersaCodeObject* instance,
                            TPersaCodeObject*& prior, TPersaCodeObject*& next,
                            const TPersaCodeFilterEvent& filter = {}, void* data = nullptr,
                            const TStringListSortCompare& compare = {});
    template <class T>
    static bool FindNearest(const QList<T*>& list, TPersaCodeObject* instance, TPersaCodeObject*& prior,
                            TPersaCodeObject*& next, const TPersaCodeFilterEvent& filter = {},
                            void* data = nullptr, const TStringListSortCompare& compare = {})
    {
        const QList<TPersaCodeObject*> objects(list.begin(), list.end());
        return FindNearest(objects, instance, prior, next, filter, data, compare);
    }

    // Shifts the positions after an edit of the text at `origin`: those
    // beyond it, and those at it when `moveOrigin`. A locked object stays
    // where it is, and so do its children.
    virtual void Move(const TPersaTextPos& origin, const TPersaTextPos& delta, bool moveOrigin);
    void Lock();
    void Unlock();
    bool IsLocked() const { return FLockCount > 0; }

    virtual void Sort();
    // By name, ignoring case.
    template <class T>
    static void SortObjects(QList<T*>& list)
    {
        std::stable_sort(list.begin(), list.end(),
                         [](const T* a, const T* b) { return CompareNames(a, b) < 0; });
    }

    virtual void Fixup();
    virtual void Organize();
    virtual void Reset();
    // Run before the object is freed through DeleteObject: kinds remove the
    // code that depends on them.
    virtual void Delete() {}
    virtual void ReadRes(TStream* stream);

    // Name and positions from another code object; anything else copies nothing.
    void Assign(const TPersistent* source) override;

    // Class tests, run on a class reference.
    static QString Identifier(const TClassInfo& objectClass);
    static bool IsIdentifier(const TClassInfo& objectClass, const QString& str);
    // Whether the text that follows is of the kind; the reader's position is
    // restored, also when the test raises.
    static bool AtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader);
    static bool AtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader);
    static bool AtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);
    template <class T>
    static bool AtInstance(TPersaCodeReader& reader)
    {
        return AtInstance(T::ClassInfo(), reader);
    }

protected:
    // Runs once the object is complete and appended to its owner.
    virtual void AfterCreate() {}
    virtual bool GetIsEmpty() const { return false; }
    virtual TPersaCodeModule* GetModule() const;
    virtual QString GetName() const { return FName; }
    virtual void DoChanged() {}
    virtual void InternalClear() {}
    virtual void InternalRead(TPersaCodeReader& reader);
    virtual void InternalWrite(TPersaCodeWriter& writer);
    virtual void WriteAsString(TPersaCodeWriter& writer) { Write(writer); }
    // Run by ReadObjects after each child it read.
    virtual void AfterReadObject(TPersaCodeObject*) {}

    // Frees every child; for destructors of kinds whose children call back.
    void DestroyObjects();
    // The same children in another order.
    void ReorderObjects(const QList<TPersaCodeObject*>& objects) { FObjectList = objects; }
    // Lets go of the links that hold this object, each keeping the name it
    // had, so that none is left pointing at a freed object; for the
    // destructors of the kinds links point at, while their name is whole.
    void ReleaseLinks();
    static int CompareNames(const TPersaCodeObject* a, const TPersaCodeObject* b);

    // The implementations behind the class tests; each kind registers its
    // own in its class information under the names Identifier,
    // IsIdentifier, InternalAtIdentifier and InternalAtInstance.
    static QString ClassIdentifier(const TClassInfo& objectClass);
    static bool ClassIsIdentifier(const TClassInfo& objectClass, const QString& str);
    static bool ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader);
    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);
    // Virtual dispatch of the two inner tests.
    static bool InternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader);
    static bool InternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    friend class TPersaCodeObjectLink;

    TPersaTextPos FEndPos;
    QList<TPersaCodeObjectLink*> FLinks;
    int FLockCount = 0;
    QString FName;
    QList<TPersaCodeObject*> FObjectList;
    TPersaCodeObject* FOwner = nullptr;
    TPersaTextPos FStartPos;
};

// ---- Links ----------------------------------------------------------------------------

// Names another object of the tree and finds it when first asked. The link
// never owns its instance; the object holding the link owns the link.
class TPersaCodeObjectLink : public TObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCodeObjectLink(TPersaCodeObject* owner = nullptr) : FOwner(owner) {}
    ~TPersaCodeObjectLink() override;
    TPersaCodeObjectLink(const TPersaCodeObjectLink&) = delete;
    TPersaCodeObjectLink& operator=(const TPersaCodeObjectLink&) = delete;

    // Resolved from Name when none is stored yet.
    TPersaCodeObject* Instance();
    // nullptr also clears the name.
    void SetInstance(TPersaCodeObject* value);
    // The instance's name while there is one, so a rename is followed.
    QString Name() const;
    // Another name (ignoring case) drops the instance.
    void SetName(const QString& value);
    TPersaCodeObject* Owner() const { return FOwner; }
    TPersaCodeModule* Module() const;
    void Resolve();

protected:
    friend class TPersaCodeObject;

    TPersaCodeObject* StoredInstance() const { return FInstance; }
    // Stores the instance and keeps it told where it is held.
    void StoreInstance(TPersaCodeObject* value);
    virtual void ChangeInstance(TPersaCodeObject* value);
    virtual void AttachInstance() {}
    virtual void DetachInstance() {}
    virtual TPersaCodeObject* Lookup();

private:
    TPersaCodeObject* FInstance = nullptr;
    QString FName;
    TPersaCodeObject* FOwner;
};

// Finds types by name in the owner's module (and through it the project).
class TPersaCodeTypeLink : public TPersaCodeObjectLink
{
    TAVORIN_CLASS_INFO

public:
    using TPersaCodeObjectLink::TPersaCodeObjectLink;

    TPersaCodeType* Instance();
    void SetInstance(TPersaCodeType* value);

protected:
    TPersaCodeObject* Lookup() override;
};

// ---- Texts and uses items -------------------------------------------------------------

class TPersaCodeText : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeText();
    ~TPersaCodeText() override;

    TStringList& Lines() const { return *FLines; }
    // Every line followed by CR LF; set, split at CR, LF or CR LF.
    QString Text() const;
    void SetText(const QString& value);

    void Assign(const TPersistent* source) override;
    void Reset() override;

protected:
    // Without lines nothing is written, not even the margin.
    bool GetIsEmpty() const override;
    void InternalWrite(TPersaCodeWriter& writer) override;

private:
    std::unique_ptr<TStringList> FLines;
};

// The body of a procedure.
class TPersaCodeBody : public TPersaCodeText
{
    TAVORIN_CLASS_INFO
};

// One unit name of a uses clause.
class TPersaCodeUses : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

protected:
    // A unit name, dots allowed.
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;
};

// ---- Type declarations ----------------------------------------------------------------

// A declaration "Name = definition". A type with an owner is linkable: it
// enters its module's type lists when made and leaves them when freed.
class TPersaCodeType : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCodeType() override;

    bool IsLinkable() const { return GetIsLinkable(); }
    // The module the type registered with; called by that module when it
    // goes while the type lives on elsewhere.
    TPersaCodeModule* RegisteredModule() const { return FRegisteredModule; }
    void ForgetModule() { FRegisteredModule = nullptr; }

protected:
    void AfterCreate() override;
    virtual bool GetIsLinkable() const { return Owner() != nullptr; }
    // The head: the name, then "=" (EPersaCodeError "Expected '='").
    void InternalRead(TPersaCodeReader& reader) override;
    // The head: the name and " = ".
    void InternalWrite(TPersaCodeWriter& writer) override;

    // A name token, "=", then the kind's own test.
    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    TPersaCodeModule* FRegisteredModule = nullptr;
};

// A record, "packed" or not. Nested records are counted, so the declaration
// ends at its own "end".
class TPersaCodeRecord : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

protected:
    void InternalRead(TPersaCodeReader& reader) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("record"); }
    static bool ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader);
};

// An alias or any other declaration whose definition starts with "type".
class TPersaCodeTypeDef : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

public:
    // The text after "=", up to and including the ";".
    const QString& TypeDef() const { return FTypeDef; }

protected:
    void InternalRead(TPersaCodeReader& reader) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("type"); }

private:
    QString FTypeDef;
};

// An enumeration. Its items are the elements as written (a name, or a name
// with its value), so that writing gives the declaration back.
class TPersaCodeEnum : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeEnum();
    ~TPersaCodeEnum() override;

    int Count() const;
    QString Items(int index) const;
    TStringList& ItemList() const { return *FItems; }

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    // Nothing without items; else the head and "(a, b);".
    void InternalWrite(TPersaCodeWriter& writer) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("("); }

private:
    std::unique_ptr<TStringList> FItems;
};

class TPersaCodeSet : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

protected:
    void InternalRead(TPersaCodeReader& reader) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("set"); }
};

// "procedure" or "function" types, "of object" or not.
class TPersaCodeProcType : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

protected:
    void InternalRead(TPersaCodeReader& reader) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("procedure"); }
    static bool ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader);
};

// Any other declaration; tried last.
class TPersaCodeUnknownType : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

protected:
    void InternalRead(TPersaCodeReader& reader) override;

    static bool ClassInternalAtIdentifier(const TClassInfo&, TPersaCodeReader&) { return true; }
};

// A bracketed attribute in front of a type declaration; named by the word
// after "[", keeping nothing of its text.
class TPersaCodeClassRttiAttribute : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter&) override {}

    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);
};

// ---- Symbols --------------------------------------------------------------------------

enum class TPersaCodeVisibility { viDefault, viPrivate, viProtected, viPublic, viPublished };
TAVORIN_ENUM_NAMES(TPersaCodeVisibility, "viDefault", "viPrivate", "viProtected", "viPublic", "viPublished");
using TPersaCodeVisibilities = TSet<TPersaCodeVisibility>;

enum class TPersaCodeParameterOption { poConst, poVar, poOut };
TAVORIN_ENUM_NAMES(TPersaCodeParameterOption, "poConst", "poVar", "poOut");
using TPersaCodeParameterOptions = TSet<TPersaCodeParameterOption>;

class TPersaCodeParameters;
class TPersaCodeMembers;
class TPersaCodeMethod;
class TPersaCodePrototype;
class TPersaCodeProc;
class TPersaCodeProcLink;
class TPersaCodeSection;

// A name with a type: "Name: Type". The type is kept as written (comments
// left out, blanks made single), so "array of string" or "TList<TItem>"
// write back whole. A declaration of several names ("A, B: Integer") gives
// one symbol per name, each with the type and the range of the whole
// declaration; DeclarationNames lists them all.
class TPersaCodeSymbol : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeSymbol();
    ~TPersaCodeSymbol() override;

    QString TypeName() const;
    void SetTypeName(const QString& value);
    TPersaCodeType* TypeValue() const;
    void SetTypeValue(TPersaCodeType* value);
    // Every name of the declaration the symbol was read from, its own
    // included; a single name for a symbol declared alone or made in code.
    QStringList DeclarationNames() const;
    void SetDeclarationNames(const QStringList& value) { FDeclarationNames = value; }

    void Assign(const TPersistent* source) override;

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    // "Name: Type".
    void InternalWrite(TPersaCodeWriter& writer) override;

    // A token, then "," or ":".
    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    std::unique_ptr<TPersaCodeTypeLink> FTypeLink;
    QStringList FDeclarationNames;
};

// A variable declaration; reading takes the whole statement.
class TPersaCodeVar : public TPersaCodeSymbol
{
    TAVORIN_CLASS_INFO

protected:
    void InternalRead(TPersaCodeReader& reader) override;
};

class TPersaCodeParameter : public TPersaCodeSymbol
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeParameterOptions Options() const { return FOptions; }
    void SetOptions(TPersaCodeParameterOptions value) { FOptions = value; }
    // EInvalidCast when the owner is no parameter list.
    TPersaCodeParameters* Owner() const;

    void Assign(const TPersistent* source) override;

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    // The options, then "Name: Type", or the name alone when untyped.
    void InternalWrite(TPersaCodeWriter& writer) override;

private:
    TPersaCodeParameterOptions FOptions;
};

// ---- Class members --------------------------------------------------------------------

class TPersaCodeMember : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCodeMember() override;

    TPersaCodeVisibility Visibility() const { return FVisibility; }
    void SetVisibility(TPersaCodeVisibility value) { FVisibility = value; }
    // EInvalidCast when the owner is no member list.
    TPersaCodeMembers* Owner() const;
    // The class of the member list, nullptr without one.
    TPersaCodeClass* HostClass() const;

    void Assign(const TPersistent* source) override;

protected:
    void AfterCreate() override;

    // The kind's keyword, then the name.
    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    TPersaCodeVisibility FVisibility = TPersaCodeVisibility::viPrivate;
    TPersaCodeClass* FRegisteredClass = nullptr;
};

// A run of members (fields, methods, properties, bracketed attributes).
class TPersaCodeMembers : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCodeMembers() override;

    int Count() const { return ObjectCount(); }
    TPersaCodeMember* Items(int index) const;
    // The class the list belongs to; nullptr when it belongs to none.
    TPersaCodeClass* Owner() const;

    void Sort() override;
    // Fields, then methods, then properties (anything else counts as a
    // field), each by name ignoring case.
    static int CompareMembers(const TPersaCodeObject* a, const TPersaCodeObject* b);
    // The same order over the objects of a string list.
    static int CompareMemberItems(TStringList& list, int index1, int index2);
    static const TPersaCodeObjectClasses& MemberClasses();

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    // One member a line.
    void InternalWrite(TPersaCodeWriter& writer) override;
    // Gives each further name of a field declaration a field of its own.
    void AfterReadObject(TPersaCodeObject* child) override;

    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);
};

class TPersaCodeField : public TPersaCodeMember
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeField();
    ~TPersaCodeField() override;

    TPersaCodeVar* Variable() const { return FVariable.get(); }
    QString TypeName() const;
    void SetTypeName(const QString& value);
    void SetName(const QString& value) override;

    void Assign(const TPersistent* source) override;

protected:
    QString GetName() const override;
    void InternalRead(TPersaCodeReader& reader) override;
    // "Name: Type;".
    void InternalWrite(TPersaCodeWriter& writer) override;

    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    std::unique_ptr<TPersaCodeVar> FVariable;
};

class TPersaCodeMethod : public TPersaCodeMember
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeMethod();
    ~TPersaCodeMethod() override;

    TPersaCodePrototype* Prototype() const { return FPrototype.get(); }
    // The implementing procedure, looked up in the module's implementation.
    TPersaCodeProc* Proc() const;
    void SetProc(TPersaCodeProc* value);
    // The prototype takes the name, the procedure link "Class.Name".
    void SetName(const QString& value) override;
    QString QualifiedName() const;
    void UpdateProcName();
    // The prototype as the implementing procedure's header has it, under
    // the method's own name.
    void UpdatePrototype();
    // Deletes and frees the implementing procedure.
    void Delete() override;
    // What a message handler answers, as written ("WM_SIZE" of "message
    // WM_SIZE;"); empty for any other method.
    const QString& MessageId() const { return FMessageId; }
    void SetMessageId(const QString& value) { FMessageId = value; }

    void Assign(const TPersistent* source) override;

protected:
    QString GetName() const override;
    void InternalRead(TPersaCodeReader& reader) override;
    // The header, its directives and the message clause.
    void InternalWrite(TPersaCodeWriter& writer) override;

    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    void WriteMessage(TPersaCodeWriter& writer);

    std::unique_ptr<TPersaCodePrototype> FPrototype;
    std::unique_ptr<TPersaCodeProcLink> FProcLink;
    QString FMessageId;
};

// "property Name[Params]: Type index I read Getter write Setter stored S
// default V; default;". What was read is written back: the index
// parameters as written, the index specifier, "stored", the default value
// and the default directive.
class TPersaCodeProperty : public TPersaCodeMember
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeProperty();
    ~TPersaCodeProperty() override;

    bool ReadOnly() const { return SetterName().isEmpty(); }
    // The text after "default", up to the ";".
    const QString& DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString& value) { FDefaultValue = value; }
    // The host class's method named GetterName, looked up once.
    TPersaCodeMethod* Getter();
    void SetGetter(TPersaCodeMethod* value);
    QString GetterName() const;
    // A getter found already is renamed too.
    void SetGetterName(const QString& value);
    bool IsArray() const { return FIsArray; }
    void SetIsArray(bool value) { FIsArray = value; }
    // The index parameters between the brackets, as written.
    const QString& ArrayParams() const { return FArrayParams; }
    void SetArrayParams(const QString& value) { FArrayParams = value; }
    // The token after "index".
    const QString& IndexSpecifier() const { return FIndexSpecifier; }
    void SetIndexSpecifier(const QString& value) { FIndexSpecifier = value; }
    bool IsDefault() const { return FIsDefault; }
    void SetIsDefault(bool value) { FIsDefault = value; }
    TPersaCodeMethod* Setter();
    void SetSetter(TPersaCodeMethod* value);
    QString SetterName() const;
    void SetSetterName(const QString& value);
    const QString& Stored() const { return FStored; }
    void SetStored(const QString& value) { FStored = value; }
    QString TypeName() const;
    void SetTypeName(const QString& value);
    TPersaCodeType* TypeValue() const;
    // The host class's attribute of the property's name (nullptr without).
    TPersaCodeAttribute* FindAttribute() const;
    // The attribute's type; without one, the attribute type whose value
    // type is TypeName, else atReference for the name of a class of the
    // project, atString for anything else.
    TPersaAttributeType AttributeType() const;

    // Deletes and frees the getter and setter found so far.
    void Delete() override;
    void Assign(const TPersistent* source) override;

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("property"); }

private:
    QString FDefaultValue;
    TPersaCodeMethod* FGetter = nullptr;
    QString FGetterName;
    bool FIsArray = false;
    bool FIsDefault = false;
    TPersaCodeMethod* FSetter = nullptr;
    QString FSetterName;
    QString FStored;
    std::unique_ptr<TPersaCodeTypeLink> FTypeLink;
    QString FArrayParams;
    QString FIndexSpecifier;
};

// A bracketed attribute in front of a member; keeps nothing of its text
// and writes nothing.
class TPersaCodeMemberRttiAttribute : public TPersaCodeMember
{
    TAVORIN_CLASS_INFO

protected:
    bool GetIsEmpty() const override { return true; }
    void InternalRead(TPersaCodeReader& reader) override;

    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);
};

// ---- Procedures -----------------------------------------------------------------------

enum class TPersaCodeProcOption { poClass, poConstructor, poDestructor };
TAVORIN_ENUM_NAMES(TPersaCodeProcOption, "poClass", "poConstructor", "poDestructor");
using TPersaCodeProcOptions = TSet<TPersaCodeProcOption>;

enum class TPersaCodeProcFlag {
    pfVirtual,
    pfDynamic,
    pfAbstract,
    pfOverride,
    pfReintroduce,
    pfOverload,
    pfStdCall,
    pfSafeCall,
    pfForward
};
TAVORIN_ENUM_NAMES(TPersaCodeProcFlag, "pfVirtual", "pfDynamic", "pfAbstract", "pfOverride", "pfReintroduce",
                   "pfOverload", "pfStdCall", "pfSafeCall", "pfForward");
using TPersaCodeProcFlags = TSet<TPersaCodeProcFlag>;

class TPersaCodeParameters : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    int Count() const { return ObjectCount(); }
    TPersaCodeParameter* Items(int index) const;
    TPersaCodeParameter* Add();
    TPersaCodeParameter* AddParameter(const QString& name, const QString& typeName,
                                      TPersaCodeParameterOptions options = {});
    // Copies of the source list's parameters in place of the own.
    void Assign(const TPersistent* source) override;

protected:
    // "(...)" when the text continues with "("; nothing otherwise.
    void InternalRead(TPersaCodeReader& reader) override;
    // The parameters separated by "; ".
    void InternalWrite(TPersaCodeWriter& writer) override;
};

// The header of a routine: "class function Name(Params): Result; flags".
class TPersaCodePrototype : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodePrototype();
    ~TPersaCodePrototype() override;

    TPersaCodeProcFlags Flags() const { return FFlags; }
    void SetFlags(TPersaCodeProcFlags value) { FFlags = value; }
    TPersaCodeProcOptions Options() const { return FOptions; }
    void SetOptions(TPersaCodeProcOptions value) { FOptions = value; }
    // Created on first use, as a child.
    TPersaCodeParameters* Parameters();
    int ParameterCount() const { return FParameters ? FParameters->Count() : 0; }
    QString ResultTypeName() const;
    void SetResultTypeName(const QString& value);
    TPersaCodeType* ResultType() const;
    bool IsFunction() const { return !ResultTypeName().isEmpty(); }

    // The directives a routine may carry besides the flags (calling
    // conventions, inline, static, final and the hints deprecated and
    // platform), each as written without its ";", in text order.
    const QStringList& Directives() const { return FDirectives; }
    void SetDirectives(const QStringList& value) { FDirectives = value; }
    // Reads what follows the header's own ";": flags and further directives
    // in any order, up to the first word that is neither. True when one was
    // read.
    bool ReadDirectives(TPersaCodeReader& reader);

    TPersaCodeParameter* AddParameter();
    // Name, positions, options, parameters and result type; not the flags
    // nor the further directives.
    void Assign(const TPersistent* source) override;
    // Under the method's name when one is given (the own name comes back
    // afterwards).
    void Write(TPersaCodeWriter& writer, TPersaCodeMethod* method);
    using TPersaCodeObject::Write;

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;

    // ["class"] procedure, function, constructor or destructor, then the name.
    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    TPersaCodeProcFlags FFlags;
    TPersaCodeProcOptions FOptions;
    QStringList FDirectives;
    TPersaCodeParameters* FParameters = nullptr;
    std::unique_ptr<TPersaCodeTypeLink> FResultTypeLink;
};

class TPersaCodeProcs;

// A routine of a section: its header and, in an implementation section,
// its body (skipped when read, not kept).
class TPersaCodeProc : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeProc();
    ~TPersaCodeProc() override;

    TPersaCodeBody* Body() const { return FBody.get(); }
    // Copies the given body's lines.
    void SetBody(TPersaCodeBody* value);
    TPersaCodePrototype* Header() const { return FHeader.get(); }
    TPersaCodeParameters* Parameters() const { return FHeader->Parameters(); }
    QString ResultTypeName() const { return FHeader->ResultTypeName(); }
    void SetResultTypeName(const QString& value) { FHeader->SetResultTypeName(value); }
    void SetName(const QString& value) override;
    // EInvalidCast when the owner is no procedure paragraph.
    TPersaCodeProcs* Owner() const;
    TPersaCodeSection* Section() const;
    // In an implementation section and not declared forward.
    bool HasBody() const;

    void Assign(const TPersistent* source) override;

protected:
    void AfterCreate() override;
    QString GetName() const override;
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;

    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    std::unique_ptr<TPersaCodeBody> FBody;
    std::unique_ptr<TPersaCodePrototype> FHeader;
    TPersaCodeSection* FRegisteredSection = nullptr;
};

// From a method to the procedure implementing it.
class TPersaCodeProcLink : public TPersaCodeObjectLink
{
    TAVORIN_CLASS_INFO

public:
    using TPersaCodeObjectLink::TPersaCodeObjectLink;

    TPersaCodeProc* Instance();
    void SetInstance(TPersaCodeProc* value);

protected:
    TPersaCodeObject* Lookup() override;
};

// Skips the body of a routine from behind its header up to and including
// the ";" after its final "end". Nested routines, blocks (begin, try, case,
// asm) and local types that close with "end" (record, class, object,
// interface) are counted; a variant part of a record adds nothing.
void PersaCodeSkipBody(TPersaCodeReader& reader);

// ---- Paragraphs -----------------------------------------------------------------------

// A paragraph of a section: a uses clause, a type, const, resourcestring or
// var paragraph, or a run of procedures.
class TPersaCodeParagraph : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCodeParagraph() override;

    TPersaCodeSection* Section() const;
    // Resets the children, then frees them.
    void Reset() override;

protected:
    // The keyword, then spaces.
    void InternalRead(TPersaCodeReader& reader) override;
};

class TPersaCodeUsesClause : public TPersaCodeParagraph
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeUses* Add();
    TPersaCodeUses* Find(const QString& name) const;
    int Count() const { return ObjectCount(); }
    TPersaCodeUses* Items(int index) const;

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    // "uses", then the names on one line one level deeper, then ";".
    void InternalWrite(TPersaCodeWriter& writer) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("uses"); }
};

class TPersaCodeTypes : public TPersaCodeParagraph
{
    TAVORIN_CLASS_INFO

public:
    // A new class for nullptr; else the given class, moved here.
    TPersaCodeClass* AddClass(TPersaCodeClass* aClass = nullptr);
    TPersaCodeEnum* AddEnum();
    int Count() const { return ObjectCount(); }
    TPersaCodeType* Items(int index) const;
    // The kinds a type paragraph recognises, in the order they are tried.
    static const TPersaCodeObjectClasses& TypeClasses();

protected:
    void InternalRead(TPersaCodeReader& reader) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("type"); }
};

// A constant: "Name = value;" or "Name: Type = value;". The value is not
// kept by reading.
class TPersaCodeConst : public TPersaCodeSymbol
{
    TAVORIN_CLASS_INFO

public:
    const QString& Value() const { return FValue; }
    void SetValue(const QString& value) { FValue = value; }

protected:
    void InternalRead(TPersaCodeReader& reader) override;

private:
    QString FValue;
};

class TPersaCodeResString : public TPersaCodeConst
{
    TAVORIN_CLASS_INFO
};

// A paragraph of symbols, each made by CreateSymbol.
class TPersaCodeSymbols : public TPersaCodeParagraph
{
    TAVORIN_CLASS_INFO

public:
    int Count() const { return ObjectCount(); }
    TPersaCodeSymbol* Items(int index) const;
    virtual TPersaCodeSymbol* CreateSymbol();

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    // After spaces, a token followed by ":" or "=" (or "," in a list of names).
    bool AtSymbol(TPersaCodeReader& reader);
};

class TPersaCodeConsts : public TPersaCodeSymbols
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeConst* Items(int index) const;
    TPersaCodeSymbol* CreateSymbol() override;

protected:
    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("const"); }
};

class TPersaCodeResStrings : public TPersaCodeSymbols
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeResString* Items(int index) const;
    TPersaCodeSymbol* CreateSymbol() override;

protected:
    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("resourcestring"); }
};

class TPersaCodeVars : public TPersaCodeSymbols
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeVar* Items(int index) const;
    TPersaCodeSymbol* CreateSymbol() override;

protected:
    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("var"); }
};

// Consecutive procedures.
class TPersaCodeProcs : public TPersaCodeParagraph
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeProc* Add();
    TPersaCodeProc* Find(const QString& name) const;
    int Count() const { return ObjectCount(); }
    TPersaCodeProc* Items(int index) const;

protected:
    void InternalRead(TPersaCodeReader& reader) override;
    // Each procedure followed by a line break.
    void InternalWrite(TPersaCodeWriter& writer) override;

    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);
};

// ---- Sections -------------------------------------------------------------------------

class TPersaCodeSection : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCodeSection() override;

    int ProcCount() const { return int(FProcs.size()); }
    TPersaCodeProc* Procs(int index) const;

    // To the first type paragraph, made when there is none.
    TPersaCodeClass* AddClass(TPersaCodeClass* aClass = nullptr);
    // In the first procedure paragraph, made when there is none.
    TPersaCodeProc* AddProc();
    bool FindNearestProcs(TPersaCodeProc* proc, TPersaCodeObject*& prior, TPersaCodeObject*& next) const;
    TPersaCodeProc* FindProc(const QString& name) const;
    TPersaCodeProcs* FindProcs() const;
    TPersaCodeTypes* FindTypes() const;
    TPersaCodeUsesClause* FindUsesClause() const;
    void InsertProc(TPersaCodeProc* proc);
    void RemoveProc(TPersaCodeProc* proc);
    // Frees the paragraphs.
    void Reset() override;

    // The section that follows this kind in a unit; nullptr for the last.
    static const TClassInfo* NextSectionClass(const TClassInfo& sectionClass);
    static const TPersaCodeObjectClasses& ParagraphClasses();

protected:
    // The next section's keyword, or "end", follows.
    virtual bool AtEnd(TPersaCodeReader& reader);
    void InternalRead(TPersaCodeReader& reader) override;
    // The keyword, an empty line, the paragraphs.
    void InternalWrite(TPersaCodeWriter& writer) override;

    static const TClassInfo* ClassNextSectionClass(const TClassInfo&) { return nullptr; }

private:
    // 0 to 3 for the keywords interface to finalization, -1 for any other.
    static int SectionOrder(const QString& token);
    // Raises EPersaCodeError naming the unit and the line.
    [[noreturn]] void MisplacedSectionError(TPersaCodeReader& reader, const QString& token);

    QList<TPersaCodeProc*> FProcs;
};

class TPersaCodeInterfaceSection : public TPersaCodeSection
{
    TAVORIN_CLASS_INFO

protected:
    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("interface"); }
    static const TClassInfo* ClassNextSectionClass(const TClassInfo&);
};

class TPersaCodeImplementationSection : public TPersaCodeSection
{
    TAVORIN_CLASS_INFO

protected:
    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("implementation"); }
    static const TClassInfo* ClassNextSectionClass(const TClassInfo&);
};

class TPersaCodeInitializationSection : public TPersaCodeSection
{
    TAVORIN_CLASS_INFO

protected:
    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("initialization"); }
    static const TClassInfo* ClassNextSectionClass(const TClassInfo&);
};

class TPersaCodeFinalizationSection : public TPersaCodeSection
{
    TAVORIN_CLASS_INFO

protected:
    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("finalization"); }
};

// The single section of a program; it reads no keyword.
class TPersaCodeProgramSection : public TPersaCodeSection
{
    TAVORIN_CLASS_INFO
};

// ---- Classes --------------------------------------------------------------------------

// Finds a class by name in the owner's module (and through it the project).
class TPersaCodeClassLink : public TPersaCodeTypeLink
{
    TAVORIN_CLASS_INFO

public:
    using TPersaCodeTypeLink::TPersaCodeTypeLink;

    TPersaCodeClass* Instance();
    void SetInstance(TPersaCodeClass* value);

protected:
    TPersaCodeObject* Lookup() override;
};

// From a class to its base class. A base that derives from the owning class
// is refused; attaching and detaching keep the base's subclass list.
class TPersaCodeBaseClassLink : public TPersaCodeClassLink
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCodeBaseClassLink(TPersaCodeClass* owner = nullptr);

    TPersaCodeClass* Owner() const;

protected:
    void ChangeInstance(TPersaCodeObject* value) override;
    void AttachInstance() override;
    void DetachInstance() override;
};

// One run of members under one visibility.
class TPersaCodeDivision : public TPersaCodeMembers
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCodeDivision() override;

    TPersaCodeVisibility Visibility() const { return FVisibility; }
    void SetVisibility(TPersaCodeVisibility value) { FVisibility = value; }
    // A new member of that kind with the division's visibility.
    TPersaCodeMember* AddMember(const TClassInfo& memberClass);
    TPersaCodeField* AddField();
    TPersaCodeMethod* AddMethod();
    TPersaCodeProperty* AddProperty();

    // "default", "private", "protected", "public", "published".
    static QString VisibilityKeyword(TPersaCodeVisibility visibility);

protected:
    void AfterCreate() override;
    // No member that writes text (bracketed attributes write none).
    bool GetIsEmpty() const override;
    QString GetName() const override { return VisibilityKeyword(FVisibility); }
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;

    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    TPersaCodeVisibility FVisibility = TPersaCodeVisibility::viDefault;
    TPersaCodeClass* FRegisteredClass = nullptr;
};

// A class declaration. Its members register here when made (every member,
// and fields, methods and properties also by kind) and leave when freed;
// its divisions likewise.
class TPersaCodeClass : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeClass();
    ~TPersaCodeClass() override;

    QString BaseClassName() const;
    void SetBaseClassName(const QString& value);
    // Resolved by name through the module and the project.
    TPersaCodeClass* BaseClass() const;
    void SetBaseClass(TPersaCodeClass* value);
    TPersaCodeBaseClassLink* BaseClassLink() const { return FBaseClassLink.get(); }

    int DivisionCount() const { return int(FDivisions.size()); }
    TPersaCodeDivision* Divisions(int index) const;
    int MemberCount() const { return int(FMembers.size()); }
    TPersaCodeMember* Members(int index) const;
    int FieldCount() const { return int(FFields.size()); }
    TPersaCodeField* Fields(int index) const;
    int MethodCount() const { return int(FMethods.size()); }
    TPersaCodeMethod* Methods(int index) const;
    int PropertyCount() const { return int(FProperties.size()); }
    TPersaCodeProperty* Properties(int index) const;
    int SubClassCount() const { return int(FSubClassList.size()); }
    TPersaCodeClass* SubClasses(int index) const;
    void SetSubClass(int index, TPersaCodeClass* value);
    void RemoveSubClass(TPersaCodeClass* aClass);

    // In the first division of that visibility, made when there is none.
    TPersaCodeMember* AddMember(const TClassInfo& memberClass, TPersaCodeVisibility visibility);
    TPersaCodeField* AddField(TPersaCodeVisibility visibility);
    TPersaCodeMethod* AddMethod(TPersaCodeVisibility visibility);
    TPersaCodeProperty* AddProperty(TPersaCodeVisibility visibility);

    // The class itself, or one of its bases.
    bool DerivesFrom(const TPersaCodeClass* aClass) const;
    // By name: the class's own, its base name (found or not), or a base's.
    bool DerivesFrom(const QString& aClassName) const;

    TPersaCodeDivision* FindDivision(TPersaCodeVisibility visibility) const;
    TPersaCodeField* FindField(const QString& name) const;
    TPersaCodeMethod* FindMethod(const QString& name) const;
    TPersaCodeProperty* FindProperty(const QString& name) const;
    // Exactly that class (descendants do not match) and that name.
    TPersaCodeMember* FindMember(const TClassInfo& memberClass, const QString& name) const;

    // Neighbours in sorted order; true when a prior or a next was found.
    bool FindNearestDivisions(TPersaCodeDivision* division, TPersaCodeObject*& prior, TPersaCodeObject*& next) const;
    // Over `list` (all members for nullptr), those of the visibilities only,
    // fields before methods before properties, each by name.
    bool FindNearestMembers(const QList<TPersaCodeMember*>* list, TPersaCodeMember* instance,
                            TPersaCodeVisibilities visibilities, TPersaCodeObject*& prior,
                            TPersaCodeObject*& next) const;
    bool FindNearestFields(TPersaCodeField* field, TPersaCodeObject*& prior, TPersaCodeObject*& next) const;
    bool FindNearestMethods(TPersaCodeMethod* method, TPersaCodeObject*& prior, TPersaCodeObject*& next) const;
    bool FindNearestProperties(TPersaCodeProperty* prop, TPersaCodeObject*& prior, TPersaCodeObject*& next) const;

    // "{ TFoo }": the marker before the class's method bodies.
    QString ImplementationComment() const;
    // The bodies of the methods that have an implementation, each between
    // line breaks.
    QString ImplementationString();

    QString PascalUnitName() const;
    // Moves the class to the interface of the project's module of that name.
    void SetPascalUnitName(const QString& value);

    // The class added to, changed in or deleted from a unit's text (by the
    // change info's type), then the framework units put into its uses
    // clauses; through the change info's modifier when it has one (over
    // `source`), else through modifiers of its own. Completes, or leaves
    // `source` exactly as it was and raises.
    void ApplyToSource(QString& source, TPersaCodeClassChangeInfo* changeInfo);

    // The metadata comment; made with the class, as its first child.
    TPersaCodeMetadataInfo* MetadataInfo();
    // Kept by the metadata info.
    TPersaPersistence Persistence();
    void SetPersistence(TPersaPersistence value);
    QString StorageName();
    void SetStorageName(const QString& value);
    bool IsStored();
    TPersaClassMetadata* Metadata();
    int AttributeCount();
    TPersaCodeAttribute* Attributes(int index);
    TPersaCodeAttribute* AddAttribute();
    void AssignAttributes(const QList<TPersaCodeAttribute*>& list);
    void CloneAttributes(std::vector<std::unique_ptr<TPersaCodeAttribute>>& list);
    TPersaCodeAttribute* FindAttribute(const QString& name);

    void InsertMember(TPersaCodeMember* member);
    void RemoveMember(TPersaCodeMember* member);
    void InsertDivision(TPersaCodeDivision* division);
    void RemoveDivision(TPersaCodeDivision* division);
    // Kept by the base-class link.
    void AttachToBaseClass();
    void DetachFromBaseClass();

    void SetName(const QString& value) override;
    void Fixup() override;
    void Organize() override;
    void Sort() override;

protected:
    void AfterCreate() override;
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("class"); }
    // "class", then neither ";" nor "of".
    static bool ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader);

private:
    std::unique_ptr<TPersaCodeBaseClassLink> FBaseClassLink;
    QList<TPersaCodeDivision*> FDivisions;
    QList<TPersaCodeField*> FFields;
    QList<TPersaCodeMember*> FMembers;
    QList<TPersaCodeMethod*> FMethods;
    QList<TPersaCodeProperty*> FProperties;
    QList<TPersaCodeClass*> FSubClassList;
    TPersaCodeClass* FAttachedBase = nullptr;
    TPersaCodeMetadataInfo* FMetadataInfo = nullptr;
};

// "TFoo = class;": never in the module's type lists.
class TPersaCodeClassForward : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

protected:
    bool GetIsLinkable() const override { return false; }
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("class"); }
    static bool ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader);
};

// "TFooClass = class of TFoo;".
class TPersaCodeClassRef : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

protected:
    void InternalRead(TPersaCodeReader& reader) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("class"); }
    static bool ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader);
};

// An interface declaration, recognised and skipped.
class TPersaCodeInterface : public TPersaCodeType
{
    TAVORIN_CLASS_INFO

protected:
    void InternalRead(TPersaCodeReader& reader) override;

    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("interface"); }
};

class TPersaCodeDispInterface : public TPersaCodeInterface
{
    TAVORIN_CLASS_INFO

protected:
    static QString ClassIdentifier(const TClassInfo&) { return QStringLiteral("dispinterface"); }
};

// ---- Modules and project (type lists) -------------------------------------------------

enum class TPersaCodeModuleType { mtProgram, mtUnit, mtLibrary };
TAVORIN_ENUM_NAMES(TPersaCodeModuleType, "mtProgram", "mtUnit", "mtLibrary");
// How much of a unit is read: the interface only, or the whole unit.
enum class TPersaCodeScope { scInterface, scImplementation };
TAVORIN_ENUM_NAMES(TPersaCodeScope, "scInterface", "scImplementation");

// One source file. Its linkable types register here (and with the project)
// when made, and leave when freed.
class TPersaCodeModule : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCodeModule() override;

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    int TypeCount() const { return int(FTypes.size()); }
    TPersaCodeType* Types(int index) const;
    int ClassCount() const { return int(FClasses.size()); }
    TPersaCodeClass* Classes(int index) const;

    // The module's own first, else the project's (nullptr without project).
    TPersaCodeType* FindType(const QString& name) const;
    TPersaCodeClass* FindClass(const QString& name) const;
    void InsertType(TPersaCodeType* type);
    void RemoveType(TPersaCodeType* type);
    // The name without folder and extension.
    QString PascalUnitName() const;

    // Each made on first use, as a child of the module.
    TPersaCodeInterfaceSection* InterfaceSection();
    TPersaCodeImplementationSection* ImplementationSection();
    TPersaCodeInitializationSection* InitializationSection();
    TPersaCodeFinalizationSection* FinalizationSection();
    TPersaCodeProgramSection* ProgramSection();
    // The implementation section when there is one, nothing made.
    TPersaCodeImplementationSection* ExistingImplementationSection() const { return FImplementationSection; }
    // Called by a section being freed.
    void ForgetSection(TPersaCodeSection* section);

    TPersaCodeModuleType ModuleType() const { return FModuleType; }
    void SetModuleType(TPersaCodeModuleType value) { FModuleType = value; }
    // "program", "unit" or "library"; setting any other word raises
    // "Unknown module type: " and the word.
    QString ModuleTypeName() const;
    void SetModuleTypeName(const QString& value);

    // The header and the sections `scope` covers. Any failure comes out as
    // EPersaCodeError with the reader's position.
    void Read(TPersaCodeReader& reader, TPersaCodeScope scope);
    using TPersaCodeObject::Read;
    // Each resets the module before reading.
    void LoadFromStream(TStream* stream, TPersaCodeScope scope);
    void LoadFromString(const QString& str, TPersaCodeScope scope);
    // Decoded as PersaCodeLoadUnitText does; the file and its encoding are
    // remembered for SaveToFile.
    void LoadFromFile(const QString& fileName, TPersaCodeScope scope);
    // A skeleton: header, section keywords with uses clauses and routines,
    // "end.". Types and bodies are not kept.
    void SaveToStream(TStream* stream);
    // Written as a whole, in the encoding of the file the module was loaded
    // from (UTF-8 otherwise). A skeleton over its own source would destroy
    // the unit, so the file the module was loaded from (and its FileName)
    // is refused with EPersaCodeError.
    void SaveToFile(const QString& fileName);
    void Reset() override;

protected:
    TPersaCodeModule* GetModule() const override { return const_cast<TPersaCodeModule*>(this); }
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;

private:
    template <class T>
    T* SectionOf(T*& section);

    QList<TPersaCodeType*> FTypes;
    QList<TPersaCodeClass*> FClasses;
    QString FFileName;
    TPersaCodeFinalizationSection* FFinalizationSection = nullptr;
    TPersaCodeInitializationSection* FInitializationSection = nullptr;
    TPersaCodeInterfaceSection* FInterfaceSection = nullptr;
    TPersaCodeImplementationSection* FImplementationSection = nullptr;
    TPersaCodeProgramSection* FProgramSection = nullptr;
    TPersaCodeModuleType FModuleType = TPersaCodeModuleType::mtUnit;
    QString FLoadedFrom;
    TTextEncoding FLoadedEncoding = TTextEncoding::teUtf8;
};

// The root: owns the modules and indexes the types and classes of all of them.
class TPersaCodeProject : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCodeProject() override;

    int ModuleCount() const { return ObjectCount(); }
    TPersaCodeModule* Modules(int index) const;
    int TypeCount() const { return int(FTypes.size()); }
    TPersaCodeType* Types(int index) const;
    int ClassCount() const { return int(FClasses.size()); }
    TPersaCodeClass* Classes(int index) const;

    TPersaCodeClass* FindClass(const QString& name) const;
    TPersaCodeModule* FindModule(const QString& name) const;
    TPersaCodeType* FindType(const QString& name) const;
    void InsertType(TPersaCodeType* type);
    void RemoveType(TPersaCodeType* type);

    // The class model that the metadata of every source class joins.
    TPersaModel* Model() const { return FModel.get(); }
    // A new class metadata item of the model.
    TPersaClassMetadata* CreateClassMetadata();
    // The metadata of the project's class of that name (nullptr when none).
    TPersaClassMetadata* FindClassMetadata(const QString& name) const;
    // Resolves the base classes that are still open across the modules.
    void Fixup() override;
    // A new module read from the text; on failure the module is freed (an
    // EPersaCodeError gets `fileName`, and its message the file, line and
    // column in front) and the failure passes on.
    TPersaCodeModule* LoadModule(TStream* stream, const QString& fileName, TPersaCodeScope scope);
    TPersaCodeModule* LoadModule(const QString& str, const QString& fileName, TPersaCodeScope scope);
    // The class model as a resource file, written as a whole: a failed
    // write leaves the old file.
    void SaveToResFile(const QString& fileName);

    // The object data sets registered at design time (not owned).
    int ExposerCount() const { return int(FExposers.size()); }
    TObject* Exposers(int index) const;
    // Once each; removing one that is not listed does nothing.
    void AddExposer(TObject* exposer);
    void RemoveExposer(TObject* exposer);

protected:
    void InternalClear() override;

private:
    QList<TPersaCodeClass*> FClasses;
    QList<TPersaCodeType*> FTypes;
    std::unique_ptr<TPersaModel> FModel = std::make_unique<TPersaModel>();
    QList<TObject*> FExposers;
};

// The variable that holds the design-time project, when a design
// environment sets one; the class metadata lookup of the persistence
// framework and the object data sets consult it. Nothing here assigns it.
extern TPersaCodeProject** PersaCodeDesignModel;
// The design-time project: nullptr unless PersaCodeDesignModel is set and
// holds one.
TPersaCodeProject* PersaCodeDesignProject();

// ---- Source modifier ------------------------------------------------------------------

// What happens to a model position that equals the edit position: with
// imBefore the new text goes in front of the object standing there (the
// position moves), with imAfter behind it (the position stays).
enum class TPersaCodeInsertMode { imBefore, imAfter };
TAVORIN_ENUM_NAMES(TPersaCodeInsertMode, "imBefore", "imAfter");

// Edits the text of a unit in place. It holds the caller's string and
// changes it with every edit, keeps a private project with the unit parsed
// into a module whose object positions follow every edit (offsets shifted,
// line and column recomputed from the text), and a reader over the current
// text that serves as the cursor. New line breaks follow the text's own:
// line feeds in a text whose lines end in line feeds alone, else CR LF.
class TPersaCodeModifier : public TObject
{
public:
    // The unit is read whole; a unit that does not parse raises its
    // EPersaCodeError and no modifier results.
    TPersaCodeModifier(QString& code, TPersaCodeProject* baseProject);
    ~TPersaCodeModifier() override;
    TPersaCodeModifier(const TPersaCodeModifier&) = delete;
    TPersaCodeModifier& operator=(const TPersaCodeModifier&) = delete;

    TPersaCodeProject* BaseProject() const { return FBaseProject; }
    const QString& Code() const { return *FCode; }
    TPersaCodeInsertMode InsertMode() const { return FInsertMode; }
    void SetInsertMode(TPersaCodeInsertMode value) { FInsertMode = value; }
    TPersaCodeModule* Module() const { return FModule; }
    TPersaCodeProject* Project() const { return FProject.get(); }
    TPersaCodeReader* Reader() const { return FReader.get(); }
    // The line break new lines get.
    const QString& LineBreak() const { return FLineBreak; }

    // ---- Cursor ----
    TPersaTextPos CursorPos() const;
    // Column and line are taken from the text at the offset.
    void SetCursorPos(const TPersaTextPos& value);
    // Forward `count` characters, comments read as text; back for a
    // negative count (never before the start of the text).
    void MoveCursor(int count);
    QChar NextChar();
    // Comments ignored.
    QString ReadToken();
    // Up to and including the next occurrence of `str`; false, cursor
    // unchanged, when there is none.
    bool Skip(const QString& str);
    // To the start of the next line (after its line feed).
    void SkipLine();
    void SkipSpace();
    // Characters, comments read as text, up to the next space character,
    // which is left unread.
    void SkipText();
    // Forward: onto the first character of the next occurrence (literals and
    // comments skipped). Backward: onto the first character of the nearest
    // occurrence that ends at or before the cursor, compared ignoring case.
    // False, cursor unchanged, when there is none.
    bool FindText(const QString& text, bool back = false);
    // Forward: into a "{" comment that follows. Backward: over spaces into
    // the "{" comment that ends there, right after its "{"; false, cursor
    // unchanged, when none ends there.
    bool EnterComment(bool back = false);

    // ---- Insertion ----
    // At the cursor, which ends after the text. With `wrap`, lines are kept
    // within 80 minus the cursor's column, broken after a blank or a comma
    // outside quotes, each new line indented as the cursor's line.
    void InsertText(const QString& str, bool wrap = false);
    void InsertNewLine(int count = 1);
    // A line break and Column - 1 spaces (none for a column below 1 or above 80).
    void InsertNewLine(const TPersaTextPos& indentPos);
    // The object written at the cursor, indented `indentLevel` times; its
    // positions and its children's are then its true ones in the text.
    void InsertObjectText(TPersaCodeObject* object, int indentLevel = 0);

    // ---- Replacement and deletion ----
    void ReplaceText(int len, const QString& str);
    // The object's text written anew in its place (filed objects only).
    void ReplaceObjectText(TPersaCodeObject* object);
    // At most what the text holds; the cursor stays.
    void DeleteText(int len);
    void DeleteTo(const TPersaTextPos& pos);
    // From `pos` up to the cursor, which ends at `pos`.
    void DeleteFrom(const TPersaTextPos& pos);
    // The object's text (filed objects only); the object stays.
    void EraseObject(TPersaCodeObject* object);
    // The object's text, then the object.
    void DeleteObject(TPersaCodeObject* object);
    // Removes the cursor's line, with its line break, when only blanks are
    // left on it; the cursor then stands at the start of the next line.
    // Anything else leaves text and cursor as they are.
    void CloseGap();

    // ---- Uses clauses, forward declarations, class registration ----
    // Every edit below either completes or leaves the text exactly as it
    // was and raises. A failed edit that had changed neither the text nor
    // the model's objects, names, places and class bases leaves the model
    // as it was, so every object taken from it stays in use. Otherwise the
    // text is read anew into a new module; the objects of the one before
    // stay alive (not freed) as long as the modifier, and an edit given one
    // of them raises EPersaCodeError instead of editing at places that are
    // no longer true.

    // The one call that registers the unit's persistent classes, in its
    // initialization section (written when missing): the names of the call
    // found there, except `oldClass`'s, and the persistent classes of the
    // unit with `newClass` in place of `oldClass`.
    void UpdateClassRegistration(TPersaCodeClass* oldClass, TPersaCodeClass* newClass);
    // The forward declarations at the head of the interface's first type
    // paragraph, for the persistent classes declared in it (with `newClass`
    // in place of `oldClass`) when there are at least two; other forwards
    // are left alone.
    void UpdateClassForward(TPersaCodeClass* oldClass, TPersaCodeClass* newClass);
    void UpdateUnit();
    // Names the section's clause (or, for the implementation, the
    // interface's) lacks; a clause is made when the section has none.
    void AddUses(const QStringList& unitNames, TPersaCodeScope scope);
    // Each name with one separator; the last name takes the clause with it.
    // A listed unit with no comma next to it raises EPersaCodeError.
    void RemoveUses(const QStringList& unitNames, TPersaCodeScope scope);
    // Clears the entries the interface uses clause names.
    void AdjustForUnitNamesInInterface(QStringList& unitNames);
    // The unit of the class's base class, when another, in the interface
    // uses clause.
    void AddBaseClassUnit(TPersaCodeClass* aClass);
    // The sorted names of the unit's persistent classes, each with its class,
    // `newClass` in place of the class named as `oldClass` (or first when
    // there is no old class).
    QList<TPersaCodeClass*> PersistentClasses(TPersaCodeClass* oldClass, TPersaCodeClass* newClass) const;
    // Derives by name from "TPersaObject", here or through the base project.
    bool IsPersistentClass(const TPersaCodeClass* aClass) const;

    // ---- Classes and members ----
    // The same guarantee: complete, or the text as it was and an
    // EPersaCodeError naming the class or member and the reason.

    // The declaration (into the interface's first type paragraph, made when
    // missing) and the method bodies of the caller's class, then the
    // registration, the forwards and the base class's unit. The class stays
    // the caller's; its positions are where it was written.
    void AddClass(TPersaCodeClass* aClass);
    // The module's class of the caller's class's name, with its bodies and
    // their "{ Name }" comment; its subclasses of the unit take its base
    // ("TPersaObject" when it has none). Absent: nothing happens.
    void DeleteClass(TPersaCodeClass* aClass);
    // Writes "(newBase)" after "class", or replaces the base named there.
    void ChangeClassBase(TPersaCodeClass* aClass, const QString& newBase);
    // The declaration, the "{ Name }" comment, the class part of each method
    // header, forwards and the registration of the unit, and the base of
    // each subclass of the unit.
    void ChangeClassName(TPersaCodeClass* aClass, const QString& newName);
    // A member and, when its division is left empty, the division. One name
    // of a declaration of several cannot go alone.
    void DeleteMember(TPersaCodeMember* member);
    void DeleteField(TPersaCodeField* field) { DeleteMember(field); }
    void DeleteProc(TPersaCodeProc* proc);
    // The body, the class's "{ Name }" comment with its last body, the
    // declaration.
    void DeleteMethod(TPersaCodeMethod* method);
    // With the getter and setter that no other property of the class uses.
    void DeleteProperty(TPersaCodeProperty* prop);
    // The field, value property, count property and container methods.
    void DeleteAttribute(TPersaCodeAttribute* attribute);
    // A copy of the template in the module's class, written in its sorted
    // place among the members of its kind and visibility (a division made
    // when the class has none of that visibility); nullptr for nullptr.
    TPersaCodeField* AddField(TPersaCodeClass* aClass, TPersaCodeField* templateField);
    // With a copy of the template's body, under the class's "{ Name }"
    // comment when it is the class's first.
    TPersaCodeMethod* AddMethod(TPersaCodeClass* aClass, TPersaCodeMethod* templateMethod);
    // With copies of the template's getter and setter methods (an accessor
    // the class has already is used as it is).
    TPersaCodeProperty* AddProperty(TPersaCodeClass* aClass, TPersaCodeProperty* templateProp);
    // A copy in the implementation, in sorted place among its routines.
    TPersaCodeProc* AddProc(TPersaCodeProc* templateProc);
    // The members that implement the template, then the attribute; the
    // metadata comment is left to ChangeClassMetadata. nullptr for a
    // template without owner.
    TPersaCodeAttribute* AddAttribute(TPersaCodeClass* aClass, TPersaCodeAttribute* templateAttribute);
    // Writes a member that is in the model already next to `prior` or
    // `next`, or in its division's place.
    void InsertMember(TPersaCodeClass* aClass, TPersaCodeMember* member, TPersaCodeObject* prior, TPersaCodeObject* next);
    // The attribute's storage name from the template, rewritten in place.
    void ChangeAttribute(TPersaCodeClass* aClass, const QString& name, TPersaCodeAttribute* templateAttribute);
    // The metadata comment written anew from the new class's.
    void ChangeClassMetadata(TPersaCodeClass* oldClass, TPersaCodeClass* newClass);
    // The class named `changeInfo`'s OldName brought into line with
    // `newClass`: name, base, attributes, metadata, registration, forwards,
    // the base's unit. A class the unit lacks raises EPersaCodeError.
    void ChangeClass(TPersaCodeClassChangeInfo* changeInfo, TPersaCodeClass* newClass);
    // Several edits as one, with the same guarantee.
    void ApplyAll(const std::function<void()>& edits) { Guarded(edits); }

private:
    // What a failed edit must find again to keep the model.
    struct TModelEntry {
        const TPersaCodeObject* Object;
        const TPersaCodeObject* Owner;
        QString Name;
        QString Base;
        TPersaTextPos Start;
        TPersaTextPos End;
        friend bool operator==(const TModelEntry&, const TModelEntry&) = default;
    };
    std::vector<TModelEntry> ModelState() const;
    // Every filed place of the model has the line and column of its offset.
    bool ModelOnText() const;
    // Runs `edit`; when it raises, the text is put back and, unless the
    // model is as it was, parsed again.
    void Guarded(const std::function<void()>& edit);
    void Reparse();
    // Raises EPersaCodeError for an object of a model a failed edit replaced.
    void RefuseReplaced(std::initializer_list<const TPersaCodeObject*> objects) const;
    TPersaCodeUsesClause* UsesClauseOf(TPersaCodeScope scope);
    // Deletes the "{ className }" comment that ends right before the cursor.
    bool RemoveClassComment(const QString& className);
    void RenameInRegistration(const QString& oldName, const QString& newName);
    // The end of the object's own text, before the blanks it reaches over.
    TPersaTextPos TrimmedEnd(TPersaCodeObject* object) const;

    int FEditDepth = 0;
    TPersaTextPos PosAt(int64_t offset) const;
    void RefreshReader(const TPersaTextPos& cursor);
    // Shifts the model after the text at `origin` changed by `delta`
    // characters and gives every position its line and column again.
    void ShiftModel(int64_t origin, int64_t delta);
    void RecomputePositions();
    QString Wrapped(const QString& str) const;
    QString IndentOfCursorLine() const;

    TPersaCodeProject* FBaseProject = nullptr;
    QString* FCode = nullptr;
    TPersaCodeInsertMode FInsertMode = TPersaCodeInsertMode::imBefore;
    TPersaCodeModule* FModule = nullptr;
    std::unique_ptr<TPersaCodeProject> FProject;
    // The projects failed edits replaced, kept for the objects callers hold.
    std::vector<std::unique_ptr<TPersaCodeProject>> FReplacedProjects;
    std::unique_ptr<TPersaCodeReader> FReader;
    QString FLineBreak;
};

// Unit files. The text of a unit file: UTF-8 or UTF-16 by its byte-order
// mark, else valid UTF-8 as UTF-8, else code page 1252; `encoding` receives
// the encoding found (teUtf8Bom for UTF-8 with a mark). Line breaks stay as
// they are. A missing file raises the platform's file-open error; bytes that
// would not be written back the same (a stray byte of UTF-16) raise
// EPersaCodeError naming the file.
QString PersaCodeLoadUnitText(const QString& fileName, TTextEncoding* encoding = nullptr);
// Writes `text` in `encoding` (with its mark where it has one) as a whole:
// a failed write leaves the old file. Text that code page 1252 cannot hold
// raises EPersaCodeError naming the file instead of being written with
// characters lost.
void PersaCodeSaveUnitText(const QString& fileName, const QString& text, TTextEncoding encoding);
#include "PersaCodeAttribute.h"
