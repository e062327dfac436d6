/*
 * Builds a data module with two icon lists, an action list and twenty ready-made actions, and
 * shares one ownerless instance of it across the program. The constructor works in dependency
 * order: artwork, icon lists, action list, then the actions through MakeAction. DoCreate later
 * replaces the English captions and hints of the data-set actions with catalogue texts. Singleton
 * makes the shared module on its first call, and the static getters go through it, so asking for
 * an icon list also brings the actions into being.
 */
#include "DPzXActionResourcesVCL.h"

#include "PzLibMessages.h"

#include "Font.h"
#include "Reflection.h"

#include <QCoreApplication>

namespace {

// Returns the pointer by reference, so that Singleton, FreeSingleton and the destructor read and
// assign one variable. Null means that no shared module exists at the moment.
TDmActionResources*& SingletonInstance()
{
    static TDmActionResources* instance = nullptr;
    return instance;
}

// Runs as a Qt post routine. During the delete the destructor finds itself in the pointer and
// clears it; if the module is already gone, the pointer is null and the delete does nothing.
void FreeSingleton()
{
    delete SingletonInstance();
    SingletonInstance() = nullptr;
}

// Makes one action of class A, owned by the module and entered in its ActionList, which must
// therefore exist before the first call. The texts are read as Latin-1, so a literal with other
// characters would come out garbled. A shortcut of 0 means none.
template <class A>
A* MakeAction(TDmActionResources* module, const char* name, const char* category, const char* caption,
              const char* hint, const char* image, int shortcut = 0)
{
    auto* action = new A(module);
    action->SetName(QString::fromLatin1(name));
    action->SetActionList(module->ActionList);
    action->SetCategory(QString::fromLatin1(category));
    action->SetCaption(QString::fromLatin1(caption));
    action->SetHint(QString::fromLatin1(hint));
    action->SetImageName(QString::fromLatin1(image));
    action->SetShortCut(TShortCut(shortcut));
    return action;
}

} // namespace

// The place of a name in this string is its place in the list, so a name inserted in the middle
// moves all later ones: "star" is third, index 2 counted from zero. The literal pieces are joined
// before the split, so each piece but the last must end in a comma, or two names would merge into
// one.
const QStringList& OwnIconNames()
{
    static const QStringList names = QStringLiteral(
        "arrow-left-circle,arrow-right-circle,star,star-circle,newspaper,content-cut,content-copy,content-paste,"
        "undo,redo,window-close,note-outline,folder-download,content-save,file-find,file-check,help-circle-outline,"
        "magnify,magnify-plus-cursor,printer,view-grid,card-bulleted-settings,view-comfy,card-text,"
        "sort-alphabetical-variant").split(QLatin1Char(','));
    return names;
}

// An action's image name has to occur here, because the action list draws from the collection
// filled with these names. Split keeps repeated entries, so file-export and file-import each hold
// two places, and removing one of them shifts the names behind it.
const QStringList& ActionResourceIconNames()
{
    static const QStringList names = QStringLiteral(
        "alarm,alpha,alphabetical,arrow-down-bold,arrow-down-thick,arrow-expand-all,arrow-expand-horizontal,"
        "arrow-left-bold,arrow-left-bold-box,arrow-left-bold-box-outline,arrow-left-bold-circle,"
        "arrow-left-drop-circle-outline,arrow-left-thick,arrow-right-bold,arrow-right-bold-box-outline,"
        "arrow-right-drop-circle-outline,arrow-right-thick,arrow-up-bold,arrow-up-thick,book,broom,calendar,"
        "calendar-month,cancel,card-bulleted,card-bulleted-settings,card-bulleted-settings-outline,"
        "case-sensitive-alt,cellphone,check,checkbox-marked-outline,close,close-box-outline,close-octagon,cog,"
        "cog-box,content-copy,content-cut,content-duplicate,content-paste,content-save,desktop-tower,disc,door,"
        "email,file,file-check,file-excel,file-export,file-find,file-import,file-multiple,file-pdf,file-remove,"
        "file-replace,file-table,file-undo,file-word,flash,folder-download,folder-move,folder-multiple,folder-open,"
        "folder-star,folder-upload,format-align-center,format-align-left,format-align-right,"
        "format-annotation-minus,format-annotation-plus,format-bold,format-italic,format-list-bulleted-square,"
        "format-underline,grid,hand-back-left-off,help-box,home,image,key-variant,magnify,magnify-minus-outline,"
        "magnify-plus-outline,move-resize-variant,newspaper,newspaper-variant,note-text,open-in-new,plus-circle,"
        "power,power-cycle,printer,printer-eye,printer-settings,redo,redo-variant,refresh,reload,reply,"
        "skip-next-circle-outline,skip-previous-circle-outline,sort-alphabetical-ascending,sort-descending,"
        "sort-numeric-ascending,star,star-circle,table-large,undo,undo-variant,web,web-box,wrench,help-circle,"
        "network-off-outline,network-outline,file-export,file-import,file-code,file-delimited,file-document")
                                         .split(QLatin1Char(','));
    return names;
}

const TClassInfo& TDmActionResources::ClassInfo()
{
    // The factory takes the owner as its one argument, matching the constructor, so the two have
    // to change together.
    static const TClassInfo info(TClassInfoBuilder<TDmActionResources>("TDmActionResources")
                                     .Parent<TDataModule>()
                                     .Factory<TComponent*>());
    return info;
}

TDmActionResources::TDmActionResources(TComponent* owner) : TDataModule(owner)
{
    // The artwork is registered before either list adds icons, since the lists are given nothing
    // but names.
    RegisterActionResourceIcons();
    SVGImageCollection = new TSvgIconImageList(this);
    SVGImageCollection->SetName(QStringLiteral("SVGImageCollection"));
    SVGImageCollection->AddIcons(ActionResourceIconNames());
    ImagesSVG = new TSvgIconImageList(this);
    ImagesSVG->SetName(QStringLiteral("ImagesSVG"));
    ImagesSVG->AddIcons(OwnIconNames());
    // The action list uses the full collection, not ImagesSVG. Resizing ImagesSVG in DpiChanged
    // therefore does not change the size set on the actions' images.
    ActionList = new TPzXActionList(this);
    ActionList->SetName(QStringLiteral("ActionList"));
    ActionList->SetImages(SVGImageCollection);

    // The English texts from here to PzClientDataSetSaveToFile are only starting values, which
    // DoCreate overwrites. An action added to this group needs a row in the table there as well,
    // or it keeps its English text.
    PzDataSetSearch = MakeAction<TPzDataSetSearch>(this, "PzDataSetSearch", "PzDataSet", "Search", "Search in table",
                                                   "magnify", 4146);
    PzDataSetFirst = MakeAction<TPzDataSetFirst>(this, "PzDataSetFirst", "PzDataSet", "First", "First record",
                                                 "arrow-left-thick");
    PzDataSetPrior = MakeAction<TPzDataSetPrior>(this, "PzDataSetPrior", "PzDataSet", "Prior", "Prior record",
                                                 "arrow-left-bold");
    PzDataSetNext = MakeAction<TPzDataSetNext>(this, "PzDataSetNext", "PzDataSet", "Next", "Next record",
                                               "arrow-right-bold");
    PzDataSetLast = MakeAction<TPzDataSetLast>(this, "PzDataSetLast", "PzDataSet", "Last", "Last record",
                                               "arrow-right-thick");
    PzDataSetInsert = MakeAction<TPzDataSetInsert>(this, "PzDataSetInsert", "PzDataSet", "New", "New record",
                                                   "note-text", 4148);
    PzDataSetDelete = MakeAction<TPzDataSetDelete>(this, "PzDataSetDelete", "PzDataSet", "Delete",
                                                   "Delete current record", "file-remove", 4150);
    PzDataSetEdit = MakeAction<TPzDataSetEdit>(this, "PzDataSetEdit", "PzDataSet", "Edit", "Edit current record",
                                               "file-check", 4149);
    PzDataSetPost = MakeAction<TPzDataSetPost>(this, "PzDataSetPost", "PzDataSet", "Post", "Post changes",
                                               "content-save");
    PzDataSetCancel = MakeAction<TPzDataSetCancel>(this, "PzDataSetCancel", "PzDataSet", "Cancel", "Cancel edits",
                                                   "close");
    PzDataSetRefresh = MakeAction<TPzDataSetRefresh>(this, "PzDataSetRefresh", "PzDataSet", "Refresh",
                                                     "Refresh data", "content-duplicate");
    PzClientDataSetApplyUpdates = MakeAction<TPzClientDataSetApplyUpdates>(
        this, "PzClientDataSetApplyUpdates", "PzClientDataSet", "Apply changes", "Apply changes permanently", "redo");
    PzClientDataSetCancelUpdates = MakeAction<TPzClientDataSetCancelUpdates>(
        this, "PzClientDataSetCancelUpdates", "PzClientDataSet", "Cancel changes",
        "Cancel changes e return to previous values", "undo");
    PzClientDataSetSaveToFile = MakeAction<TPzClientDataSetSaveToFile>(
        this, "PzClientDataSetSaveToFile", "PzClientDataSet", "Save", "Save to file", "content-save");
    // This action and the five after it have no row in DoCreate's table, so the captions and hints
    // given here are not replaced there.
    PzCreate = MakeAction<TPzCreate>(this, "PzCreate", "PzAction", "New", "New", "note-text", 16500);
    PzDelete = MakeAction<TPzDelete>(this, "PzDelete", "PzAction", "Delete", "Delete", "file-remove", 118);
    PzSearch = MakeAction<TPzSearch>(this, "PzSearch", "PzAction", "Search", "Search", "magnify", 114);
    PzStore = MakeAction<TPzStore>(this, "PzStore", "PzAction", "Store", "Store", "content-save", 121);
    PzModalResultOK = MakeAction<TPzModalResultOK>(this, "PzModalResultOK", "PzAction", "OK", "Confirm and close",
                                                   "star");
    PzModalResultCancel = MakeAction<TPzModalResultCancel>(this, "PzModalResultCancel", "PzAction", "Cancel",
                                                           "Cancel and exit", "close");
    // Comes last, when the lists and actions have been made and named.
    ReadState(QStringLiteral("DmActionResources"));
}

// Only the shared instance clears the pointer; a module made separately with an owner leaves it
// alone. Without this, deleting the shared module early would leave Singleton returning a dangling
// pointer.
TDmActionResources::~TDmActionResources()
{
    if (SingletonInstance() == this)
        SingletonInstance() = nullptr;
}

// Fetches the texts at run time, when the module is set up, and not in the constructor. Each row
// pairs an action with its caption and hint, and the action pointers are used unchecked, so the
// constructor must have filled every member named here.
void TDmActionResources::DoCreate()
{
    using namespace PzLibMessages;
    struct TText
    {
        TCustomAction* Action;
        QString Caption;
        QString Hint;
    };
    const TText texts[] = {
        {PzDataSetSearch, STR_SEARCH(), STR_SEARCH_HINT()},
        {PzDataSetFirst, NAVIGATOR_FIRST(), NAVIGATOR_FIRST_HINT()},
        {PzDataSetPrior, NAVIGATOR_PREV(), NAVIGATOR_PREV_HINT()},
        {PzDataSetNext, NAVIGATOR_SUCC(), NAVIGATOR_SUCC_HINT()},
        {PzDataSetLast, NAVIGATOR_LAST(), NAVIGATOR_LAST_HINT()},
        {PzDataSetInsert, NAVIGATOR_NEW(), NAVIGATOR_NEW_HINT()},
        {PzDataSetDelete, NAVIGATOR_DELETE(), NAVIGATOR_DELETE_HINT()},
        {PzDataSetEdit, NAVIGATOR_EDIT(), NAVIGATOR_EDIT_HINT()},
        {PzDataSetPost, NAVIGATOR_POST(), NAVIGATOR_POST_HINT()},
        {PzDataSetCancel, NAVIGATOR_CANCEL(), NAVIGATOR_CANCEL_HINT()},
        {PzDataSetRefresh, NAVIGATOR_REFRESH(), NAVIGATOR_REFRESH_HINT()},
        {PzClientDataSetApplyUpdates, APPLY_UPDATES(), APPLY_UPDATES_HINT()},
        {PzClientDataSetCancelUpdates, CANCEL_UPDATES(), CANCEL_UPDATES_HINT()},
        {PzClientDataSetSaveToFile, SAVE_TO_FILE(), SAVE_TO_FILE_HINT()},
    };
    for (const TText& t : texts) {
        t.Action->SetCaption(t.Caption);
        t.Action->SetHint(t.Hint);
    }
    // The inherited step follows the loop, so whatever it triggers already sees the translated
    // texts.
    TDataModule::DoCreate();
}

// The pointer stays null until CreateDataModule has returned. Code that runs inside the
// constructor must not call this method, because it would start a second module.
TDmActionResources* TDmActionResources::Singleton()
{
    if (!SingletonInstance()) {
        SingletonInstance() = CreateDataModule<TDmActionResources>(nullptr);
        // Qt calls the routine when the application object is destroyed, which frees a module that
        // has no owner. If the module was deleted early and made again, the routine is registered
        // twice; its second run finds a null pointer.
        qAddPostRoutine(FreeSingleton);
    }
    return SingletonInstance();
}

TSvgIconImageList* TDmActionResources::GetSingletonActionImageCollection()
{
    return Singleton()->SVGImageCollection;
}

TSvgIconImageList* TDmActionResources::GetSingletonActionImageList()
{
    return Singleton()->ImagesSVG;
}

// Works from the current size, so oldDPI must be the resolution that size was last set for: 16
// going from 96 to 144 gives 24, and 24 going from 144 to 96 gives 16 again. Passing 96 as the old
// value twice would enlarge the icons twice.
void TDmActionResources::DpiChanged(TObject*, int oldDPI, int newDPI)
{
    // A zero or negative resolution gives no usable ratio, and a zero oldDPI would be a divisor of
    // zero, so the size is kept.
    if (oldDPI <= 0 || newDPI <= 0)
        return;
    ImagesSVG->SetSize(MulDiv(ImagesSVG->Size(), newDPI, oldDPI));
}
