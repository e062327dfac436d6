/*
 * Declares the ten data classes behind an application's menus, functions, users, access rights and
 * languages, using one macro list per class. A list names no behaviour of its own: it calls
 * whatever kind macros it is given, and here these turn each entry into an attribute pointer plus
 * accessors. The objects form a graph: a menu item points to a function and a user, a function
 * holds its pages and roles as parts, and a user leads through its profile to access roles and
 * their privileges. An attribute pointer starts as null, so its accessors depend on the attributes
 * having been created first. The two free functions at the end connect the product subclasses with
 * the class model.
 */
#pragma once

// The generated classes of the application framework's menu and function
// model. Every class has the same regular shape, written once here from a
// per-class attribute list: one attribute object per attribute (created,
// placed and checked in declaration order), virtual read and write accessors,
// published properties for simple values and references, typed container
// operations, and the class-level captions, help context and containers.
//
// The classes live in this namespace because their names (TMenuItem first)
// are those of platform classes; they are not registered: the product
// subclasses of CVModel.h are the classes stored and registered.

#include "PzPersaAttributes.h"
#include "PzPersaPersistence.h"

#include <QString>
#include <memory>
#include <vector>

namespace MFramework {

// These declarations let a list name a class before its body appears, as TMenuItem does with
// TUser. TAccessRole and TAccessPrivilege name each other, so no ordering of the bodies could
// replace them. The class bodies below use these types only as pointers, for which an incomplete
// type is enough.
class TMenuItem;
class TFunction;
class TFuncDetails;
class TFuncFilter;
class TFuncRole;
class TUser;
class TProfile;
class TAccessRole;
class TAccessPrivilege;
class TLanguage;

// Settings of an attribute set by the class after its attributes exist.
inline constexpr unsigned afRequired = 1;
// The settings are separate bits, so one entry can join several with |: afRequired | afHidden is 1
// + 2 = 3, and 0 means none. A further setting needs an unused power of two such as 8, because a
// value like 3 could not be told from the pair.
inline constexpr unsigned afHidden = 2;
// The flag does not change the declared interface: TUser's System is read-only, yet the class
// still gets a public SetSystem, because the declaring macros drop the settings argument.
inline constexpr unsigned afReadOnly = 4;

// The attribute lists: kind, name, then
//   simple kinds (INT, STR, MEMO, BOOL, DATE, BLOB; XSTR and XMEMO are texts
//   whose accessors the class writes by hand): position, display width,
//   settings;
//   REF: referenced generated class, position, settings;
//   REFS, PARTS: item name, item's generated class, position, settings.
#define MFRAMEWORK_TMENUITEM_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    INT(RootIndex, 3, 10, 0)                                                    \
    STR(Hint, 4, 200, 0)                                                        \
    STR(ShortCut, 5, 20, 0)                                                     \
    REF(User, MFramework::TUser, 6, afHidden)                                      \
    REF(ID_Function, MFramework::TFunction, 7, 0)                               \
    REFS(SubItems, SubItem, MFramework::TMenuItem, 8, 0)                        \
    BOOL(Favorites, 9, 4, afRequired)                                           \
    BOOL(TreeHide, 10, 4, 0)                                                    \
    BOOL(Parameters, 11, 4, 0)                                                  \
    INT(ImageIndex, 12, 10, 0)                                                  \
    STR(ImageName, 13, 255, 0)                                                  \
    BOOL(Hide, 14, 4, 0)

// The three PARTS entries sit among simple values, so the position is an explicit number and not a
// count within the kind. Here positions run from 3 to 33 without a gap. PARTS(FilterPages,
// FilterPage, ...) yields GetFilterPages(index), AddFilterPage(object) and GetFilterPagesCount().
// Each line but the last must end in a backslash, so an entry appended at the end needs one added
// to the line before it.
#define MFRAMEWORK_TFUNCTION_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    MEMO(ExtendedDescription, 3, 200, 0)                                        \
    STR(FormClass, 4, 50, 0)                                                    \
    STR(EditFormClass, 5, 50, 0)                                                \
    STR(InsertFormClass, 6, 50, 0)                                              \
    STR(POClassName, 7, 50, 0)                                                  \
    STR(FirstAction, 8, 40, 0)                                                  \
    MEMO(CustomParameters, 9, 100, 0)                                           \
    BOOL(Flag_Menu, 10, 4, afRequired)                                          \
    INT(ImageIndex, 11, 10, afRequired)                                         \
    STR(ImageName, 12, 255, 0)                                                  \
    MEMO(WhereCond, 13, 100, 0)                                                 \
    STR(WhereCondDesc, 14, 50, 0)                                               \
    STR(OrderBy, 15, 100, 0)                                                    \
    MEMO(RefreshFields, 16, 40, 0)                                              \
    BOOL(PermanentWhereCond, 17, 4, 0)                                          \
    BOOL(ConfigMode, 18, 4, 0)                                                  \
    BOOL(ModalForm, 19, 4, 0)                                                   \
    BOOL(ModalEdit, 20, 4, 0)                                                   \
    BOOL(ModalInsert, 21, 4, 0)                                                 \
    INT(ActiveFilterPage, 22, 3, 0)                                             \
    INT(ActiveRole, 23, 3, 0)                                                   \
    INT(ReferenceStopLevel, 24, 3, 0)                                           \
    BOOL(AllDetailFields, 25, 4, 0)                                             \
    BOOL(LargeTable, 26, 4, 0)                                                  \
    PARTS(FilterPages, FilterPage, MFramework::TFuncFilter, 27, 0)              \
    PARTS(Roles, Role, MFramework::TFuncRole, 28, 0)                            \
    INT(HelpContext, 29, 10, 0)                                                 \
    STR(RequestedLoadMode, 30, 15, 0)                                           \
    PARTS(DetailPages, DetailPage, MFramework::TFuncDetails, 31, 0)             \
    INT(ActiveDetailPage, 32, 3, 0)                                             \
    MEMO(Context, 33, 100, 0)

// TFunction holds objects of this class in DetailPages. Containers is a plain text in spite of its
// name: as a STR entry it gets GetContainers() returning a QString, with no index and no add or
// delete operations.
#define MFRAMEWORK_TFUNCDETAILS_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    STR(Containers, 3, 2048, 0)                                                    \
    INT(ImageIndex, 4, 3, 0)                                                       \
    STR(ImageName, 5, 255, 0)                                                      \
    BOOL(HideForm, 6, 4, 0)                                                        \
    BOOL(HideGrid, 7, 4, 0)

// Objects of this class are the parts in TFunction's FilterPages. They carry no reference back to
// the function, so code that has only a filter page cannot reach its owner through these
// attributes.
#define MFRAMEWORK_TFUNCFILTER_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    STR(FilterDescription, 3, 40, 0)                                              \
    STR(FilterExpression, 4, 2048, 0)                                             \
    INT(ImageIndex, 5, 3, 0)                                                      \
    STR(ImageName, 6, 255, 0)

// Positions belong to one class and are not shared: FilterExpression is at 3 here but at 4 in
// TFuncFilter, where a description comes first. Code handling both classes should therefore go by
// attribute name, not by position.
#define MFRAMEWORK_TFUNCROLE_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    STR(FilterExpression, 3, 2048, 0)                                           \
    INT(ImageIndex, 4, 3, 0)                                                    \
    STR(ImageName, 5, 255, 0)

// Profile and Language are required references, so a user is incomplete until both are set,
// whereas the names and contact texts may stay empty. System combines two settings, afHidden |
// afReadOnly, which gives 2 + 4 = 6. Photo is a BLOB entry, but its accessors still exchange a
// QString.
#define MFRAMEWORK_TUSER_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    STR(Password, 3, 40, afHidden)                                                                  \
    REF(Profile, MFramework::TProfile, 4, afRequired)                                               \
    REF(Language, MFramework::TLanguage, 5, afRequired)                                             \
    BOOL(Administrator, 6, 4, 0)                                                                    \
    BOOL(System, 7, 4, afHidden | afReadOnly)                                                       \
    STR(LastName, 8, 40, 0)                                                                         \
    STR(FirstName, 9, 40, 0)                                                                        \
    STR(Email, 10, 50, 0)                                                                           \
    STR(PhoneNumber, 11, 15, 0)                                                                     \
    BOOL(AccessDenied, 12, 4, 0)                                                                    \
    BOOL(MustChangePassword, 13, 4, 0)                                                              \
    BOOL(PrivacyConfirm, 14, 4, 0)                                                                  \
    DATE(CreationDate, 15, 16, 0)                                                                   \
    STR(IPAddress, 16, 50, 0)                                                                       \
    BLOB(Photo, 17, 100, 0)                                                                         \
    STR(FiscalId, 18, 50, 0)

// Positions start at 2 and skip 4, so they cannot be found by counting entries: AccessRoles is the
// sixth entry but has position 8. The texts use the X kinds because their accessors need
// hand-written bodies; changing one to STR or MEMO would ask for a regular body as well. The ITA_
// and ENG_ texts are hidden, while the plain ExtendedDescription is not.
#define MFRAMEWORK_TPROFILE_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    XSTR(ITA_Description, 2, 100, afHidden)                                                            \
    XSTR(ENG_Description, 3, 100, afHidden)                                                            \
    XMEMO(ExtendedDescription, 5, 50, 0)                                                               \
    XMEMO(ITA_ExtendedDescription, 6, 50, afHidden)                                                    \
    XMEMO(ENG_ExtendedDescription, 7, 50, afHidden)                                                    \
    REFS(AccessRoles, AccessRole, MFramework::TAccessRole, 8, 0)

// The list is one end of a two-way link: each privilege has an AccessRole reference back to its
// role. The hooks in MFW_ACCESSROLE_EXTRA exist for this class alone, so a change to this entry
// should be checked against them.
#define MFRAMEWORK_TACCESSROLE_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    REFS(AccessPrivileges, AccessPrivilege, MFramework::TAccessPrivilege, 3, 0)

// AccessRole is both required and hidden (1 | 2 = 3): a privilege needs its role, but the
// reference is not meant to be shown. ResourceURI and GrantModes are required too, so AccessDenied
// is the one attribute here that may be left unset.
#define MFRAMEWORK_TACCESSPRIVILEGE_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    STR(ResourceURI, 3, 200, afRequired)                                                                       \
    STR(GrantModes, 4, 20, afRequired)                                                                         \
    BOOL(AccessDenied, 5, 4, 0)                                                                                \
    REF(AccessRole, MFramework::TAccessRole, 6, afRequired | afHidden)

// As in TProfile, the two hidden texts take positions 2 and 3 and position 4 is skipped, which
// puts the third entry, SeqNumber, at 5. The texts have a display width of 20 here against 100
// there, so the two lists cannot share these entries.
#define MFRAMEWORK_TLANGUAGE_ATTRIBUTES(INT, STR, MEMO, BOOL, REF, REFS, PARTS, DATE, BLOB, XSTR, XMEMO) \
    XSTR(ITA_Description, 2, 20, afHidden)                                                              \
    XSTR(ENG_Description, 3, 20, afHidden)                                                              \
    INT(SeqNumber, 5, 10, 0)

// ---- Declarations of one class body -------------------------------------------

#define MFW_DECLARE_SIMPLE(AttrClass, Value, Param, Name)                      \
public:                                                                        \
    AttrClass* _##Name = nullptr;                                              \
    virtual Value Get##Name() const;                                           \
    virtual void Set##Name(Param value);
// Position, width and settings are accepted only so that the parameters match the list entries;
// they leave no trace in the declaration. INT(RootIndex, 3, 10, 0) becomes _RootIndex,
// GetRootIndex() and SetRootIndex(int). The name is passed on as an ordinary argument and so is
// macro-expanded before pasting: an attribute named like an existing macro would get altered
// member names.
#define MFW_DECLARE_INT(Name, Pos, Width, Flags) MFW_DECLARE_SIMPLE(TPzPersaInteger, int, int, Name)
// The getter returns its QString by value, so a caller's copy is not tied to the attribute's
// lifetime.
#define MFW_DECLARE_STR(Name, Pos, Width, Flags) \
    MFW_DECLARE_SIMPLE(TPzPersaString, QString, const QString&, Name)
// The accessors have the same signatures as for STR. Moving an entry between STR and MEMO changes
// the type of its _ pointer but not the calls to its getter and setter.
#define MFW_DECLARE_MEMO(Name, Pos, Width, Flags) \
    MFW_DECLARE_SIMPLE(TPzPersaMemo, QString, const QString&, Name)
// Boolean getters keep the Get prefix like the other kinds, for example GetTreeHide(), so that one
// naming rule serves all lists.
#define MFW_DECLARE_BOOL(Name, Pos, Width, Flags) MFW_DECLARE_SIMPLE(TPzPersaBoolean, bool, bool, Name)
// The date is passed by value in both directions, unlike the text kinds, which take a const
// reference.
#define MFW_DECLARE_DATE(Name, Pos, Width, Flags) \
    MFW_DECLARE_SIMPLE(TPzPersaDateTime, TDateTime, TDateTime, Name)
// Binary content has no accessor type of its own: callers read and write it as a QString, and code
// needing the attribute object goes through the _ pointer.
#define MFW_DECLARE_BLOB(Name, Pos, Width, Flags) MFW_DECLARE_SIMPLE(TPzPersaBlob, QString, const QString&, Name)
// The second argument is a class, not a position, and there is no width, so REF entries do not fit
// the simple kinds' argument order. REF(Profile, MFramework::TProfile, 4, afRequired) gives
// GetProfile() and SetProfile() on a TProfile pointer. Lists write the namespace in full so that
// the platform class of the same name cannot be picked up.
#define MFW_DECLARE_REF(Name, Class, Pos, Flags) MFW_DECLARE_SIMPLE(TPzPersaReference, Class*, Class*, Name)
// Two names are needed because whole-list operations use the plural and single-item ones the
// singular: ClearSubItems() but AddSubItem(object). Delete takes an index, while Remove takes the
// object itself and returns an int. The short form SubItems(index) calls the virtual getter, so an
// override in a subclass affects both ways of reading; it passes the index on unchecked. The count
// is not declared virtual.
#define MFW_DECLARE_CONTAINER(AttrClass, Name, Item, Class)                    \
public:                                                                        \
    AttrClass* _##Name = nullptr;                                              \
    virtual Class* Get##Name(int index) const;                                 \
    virtual void Set##Name(int index, Class* value);                           \
    virtual int Add##Item(Class* object);                                      \
    virtual void Clear##Name();                                                \
    virtual void Delete##Item(int index);                                      \
    virtual void Insert##Item(int index, Class* object);                       \
    virtual int Remove##Item(Class* object);                                   \
    int Get##Name##Count() const;                                              \
    Class* Name(int index) const { return Get##Name(index); }
// REFS and PARTS produce the same typed operations. Their difference lies wholly in the attribute
// class behind the _ pointer, so switching an entry from one to the other still compiles for
// callers of the typed operations, even though the container behind them is a different one.
#define MFW_DECLARE_REFS(Name, Item, Class, Pos, Flags) \
    MFW_DECLARE_CONTAINER(TPzPersaReferences, Name, Item, Class)
// The item class gives callers typed pointers without casts: AddRole() on a TFunction accepts a
// TFuncRole and rejects a TFuncFilter at compile time.
#define MFW_DECLARE_PARTS(Name, Item, Class, Pos, Flags) MFW_DECLARE_CONTAINER(TPzPersaParts, Name, Item, Class)

// The constructor only forwards the connector. The null initialisers run after the base
// constructor, so attributes cannot be created there and the pointers are null when construction
// ends. FOwnedAttributes deletes the objects put into it; the _ pointers own nothing. The eleven
// kind macros must follow the order of the lists' parameters, with the X kinds reusing the STR and
// MEMO declarations. The public label after EXTRA is needed because an extra may end in a
// protected section. Comments inside must be block comments, since a line comment would swallow
// the continued lines.
#define MFW_DECLARE_CLASS(ClassName, ATTRIBUTES, EXTRA)                                                              \
    class ClassName : public TPzPersaObject                                                                   \
    {                                                                                                         \
        TAVORIN_CLASS_INFO                                                                                    \
                                                                                                              \
    public:                                                                                                   \
        explicit ClassName(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}               \
        ~ClassName() override;                                                                                \
                                                                                                              \
        ATTRIBUTES(MFW_DECLARE_INT, MFW_DECLARE_STR, MFW_DECLARE_MEMO, MFW_DECLARE_BOOL, MFW_DECLARE_REF,     \
                   MFW_DECLARE_REFS, MFW_DECLARE_PARTS, MFW_DECLARE_DATE, MFW_DECLARE_BLOB, MFW_DECLARE_STR,  \
                   MFW_DECLARE_MEMO)                                                                          \
                                                                                                              \
        EXTRA                                                                                                 \
                                                                                                              \
    public:                                                                                                   \
        void CheckValues(TStringList* errorList) override;                                                    \
        QString GetClassDescription() const override;                                                         \
        int GetPropHelpContext(const QString& propertyName) const override;                                   \
        QString GetDisplayLabel(const QString& propertyName) const override;                                  \
        QString GetEditCaption(const QString& propertyName) const override;                                   \
        QString GetColumnTitle(const QString& propertyName) const override;                                   \
        int ContainerCount() const override;                                                                  \
        TPersaContainer* GetDetailContainer(int index) override;                                              \
        TPersaAttribute* GetAttribute(const QString& propertyName) override;                                  \
        /* The inherited retrieval, cast to this class (EInvalidCast for another). */                        \
        static ClassName* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false, \
                                   TPersaConnector* connector = nullptr,                                      \
                                   TPersaAbstractObjectData* objectData = nullptr);                           \
                                                                                                              \
    protected:                                                                                                \
        void AfterCreateAttributes() override;                                                                \
        void BeforeCreateAttributes() override;                                                               \
                                                                                                              \
    private:                                                                                                  \
        /* The class's own settings after its attributes are placed. */                                     \
        void SetUpClassAttributes();                                                                          \
        std::vector<std::unique_ptr<TPersaAttribute>> FOwnedAttributes;                                       \
    };

#define MFW_NO_EXTRA

// Localized description: the value in the current data language, through
// the translation property of its code (Algorithms below).
#define MFW_LOCALIZED_EXTRA                                                    \
public:                                                                        \
    QString GetDescription() const override;                                   \
    void SetDescription(const QString& value) override;                       \
    bool HasMultiLanguageAttributes() const override { return true; }          \
    bool HasDescriptionLocalized() const override { return true; }

// The count of 1 makes 0 the one valid index for GetDetailReference, which answers through its two
// reference parameters. It fits the single AccessPrivileges list; a second detail list would need
// both the count and that method extended. The protected hooks let the class act before and after
// its content changes, after an assignment and before disposal.
#define MFW_ACCESSROLE_EXTRA                                                                           \
public:                                                                                                \
    int DetailReferencesCount() const override { return 1; }                                           \
    void GetDetailReference(int index, TPzPersaReferences*& references, QString& masterAttribName) override; \
                                                                                                       \
protected:                                                                                             \
    void AfterAssign() override;                                                                       \
    void AfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,  \
                            TPersaObject* object) override;                                            \
    void BeforeContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index, \
                             TPersaObject* object) override;                                           \
    void BeforeDispose() override;

// This is the other side of the role's detail list: the master count of 1 stands for the
// AccessRole reference, again with 0 as the valid index. GetReferenceToMaster hands out the
// reference attribute and a container name, whereas the name variant returns two texts and so
// needs no attribute object. The reported ID size is 0, against 2 for TLanguage.
#define MFW_ACCESSPRIVILEGE_EXTRA                                                                        \
public:                                                                                                  \
    int GetIDSize() const override { return 0; }                                                         \
    int ReferenceToMasterCount() const override { return 1; }                                            \
    void GetReferenceToMaster(int index, TPzPersaReference*& masterReference,                            \
                              QString& masterContainerName) override;                                    \
    virtual void GetReferenceToMasterName(int index, QString& masterClassName, QString& masterAttribName);

// Class name and attribute list are separate arguments, and nothing checks that they belong
// together, so a wrong pairing would give the class another's attributes. The order of these lines
// is free for pointer use, but an extra must be defined before the line that uses it, as with
// MFW_LANGUAGE_EXTRA. Only TProfile and TLanguage take the localized extra, and so report a
// localized description.
MFW_DECLARE_CLASS(TMenuItem, MFRAMEWORK_TMENUITEM_ATTRIBUTES, MFW_NO_EXTRA)
MFW_DECLARE_CLASS(TFunction, MFRAMEWORK_TFUNCTION_ATTRIBUTES, MFW_NO_EXTRA)
MFW_DECLARE_CLASS(TFuncDetails, MFRAMEWORK_TFUNCDETAILS_ATTRIBUTES, MFW_NO_EXTRA)
MFW_DECLARE_CLASS(TFuncFilter, MFRAMEWORK_TFUNCFILTER_ATTRIBUTES, MFW_NO_EXTRA)
MFW_DECLARE_CLASS(TFuncRole, MFRAMEWORK_TFUNCROLE_ATTRIBUTES, MFW_NO_EXTRA)
MFW_DECLARE_CLASS(TUser, MFRAMEWORK_TUSER_ATTRIBUTES, MFW_NO_EXTRA)
MFW_DECLARE_CLASS(TProfile, MFRAMEWORK_TPROFILE_ATTRIBUTES, MFW_LOCALIZED_EXTRA)
MFW_DECLARE_CLASS(TAccessRole, MFRAMEWORK_TACCESSROLE_ATTRIBUTES, MFW_ACCESSROLE_EXTRA)
MFW_DECLARE_CLASS(TAccessPrivilege, MFRAMEWORK_TACCESSPRIVILEGE_ATTRIBUTES, MFW_ACCESSPRIVILEGE_EXTRA)
#define MFW_LANGUAGE_EXTRA \
    MFW_LOCALIZED_EXTRA    \
    int GetIDSize() const override { return 2; }

MFW_DECLARE_CLASS(TLanguage, MFRAMEWORK_TLANGUAGE_ATTRIBUTES, MFW_LANGUAGE_EXTRA)

} // namespace MFramework

// The class-name prefix of the product classes ("CV"): set by the start-up.
void StartMFramework();

// A product class that the class model has no record for gets one naming
// its parent, so that it takes the parent's attributes, persistence and
// storage name; nothing when the model has one.
void EnsureProductClassMetadata(const QString& className, const QString& parentName);
