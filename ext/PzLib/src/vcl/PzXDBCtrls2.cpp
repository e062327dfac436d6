/*
 * Data-aware controls that add bound labels, content commands or their own drawing to the plain
 * ones. A field change reaches a control through its data link, and edits go back through that
 * link or, for loaded files and text edited in a separate window, straight into the field once the
 * data set is in edit state. The memo and the rich edit hand their load, save, show and delete
 * handlers to a common pop-up menu class. FShowingField tells changes that come from the field
 * from those the user makes. The class descriptions are static, built on first use and passed to
 * the class registry at the end.
 */
#include "PzXDBCtrls2.h"

#include "DPzXActionResourcesVCL.h"
#include "FRichEditor.h"
#include "FTextEditor.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"
#include "PzLibVclResources.h"
#include "PzWin32.h"

#include "Canvas.h"
#include "CodePage1252.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "FileUtils.h"
#include "ImgList.h"
#include "Reflection.h"

using namespace PzCommonMessages;


#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Loading a file into a field: refused before any dialog for a read-only
// control or a data set that cannot edit; the file's text (a byte-order mark
// skipped, bytes that are not UTF-8 read as Windows-1252) becomes the field's.
void LoadFieldFromFile(TFieldDataLink* link, bool readOnly, const TOpenOptions& options, const QString& filters,
                       const QString& initialDir)
{
    if (readOnly)
        DatabaseError(PzLibMessages::ERR_READONLY_FIELD());
    // DatabaseError raises, so a failed check ends the function. Edit() also switches the data set
    // to edit state, and it stays there when the dialog is cancelled afterwards.
    if (!link->Edit())
        DatabaseError(PzLibMessages::ERR_NO_EDITING_DATASET());
    TOpenDialog dialog(nullptr);
    // An empty option set or filter leaves the dialog's own defaults in place.
    if (!options.IsEmpty())
        dialog.Options = options;
    if (!filters.isEmpty())
        dialog.Filter = filters;
    dialog.InitialDir = initialDir;
    if (!dialog.Execute())
        return;
    const QString text = DecodeText(LoadBytesFromFile(dialog.FileName));
    // The field is fetched only after the dialog has closed. A link without a field drops the
    // text.
    if (TField* field = link->Field())
        field->SetAsString(text);
}

// The name the user chose to save to; empty when cancelled.
QString AskSaveFileName(const TOpenOptions& options, const QString& defaultExt, const QString& filters,
                        const QString& initialDir)
{
    TSaveDialog dialog(nullptr);
    if (!options.IsEmpty())
        dialog.Options = options;
    // Only the options are tested for being empty; the extension, filter and folder are passed on
    // as they come.
    dialog.DefaultExt = defaultExt;
    dialog.Filter = filters;
    dialog.InitialDir = initialDir;
    return dialog.Execute() ? dialog.FileName : QString();
}

// Writes an edited text back when the field's data set can change.
void StoreEditedText(TField* field, const QString& text)
{
    // Without a field, or with a data set that cannot change, the edited text is dropped with no
    // error, unlike loading from a file, which raises one.
    if (!field || !field->DataSet() || !field->DataSet()->CanModify())
        return;
    // Edit() has to come first, because a data field accepts a new value only in an edit state.
    // The record is not posted here.
    field->DataSet()->Edit();
    field->SetAsString(text);
}

// Opening requires the file to exist, while saving asks before it overwrites one. Each control
// copies these sets, so changing its options leaves the defaults alone.
const TOpenOptions DefaultOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist,
                                      TOpenOption::ofFileMustExist, TOpenOption::ofEnableSizing};
const TOpenOptions DefaultSaveOptions{TOpenOption::ofOverwritePrompt, TOpenOption::ofHideReadOnly,
                                      TOpenOption::ofPathMustExist, TOpenOption::ofEnableSizing};

} // namespace

// --- TPzXEditorPopUpMenu ---------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzXEditorPopUpMenu, TPopupMenu)

TPzXEditorPopUpMenu::TPzXEditorPopUpMenu(TComponent* owner) : TPopupMenu(owner)
{
    // In the designer the shared image list is not fetched, so the menu may have no images.
    // AddItem tests for that.
    if (!ComponentState().Contains(TComponentStateFlag::csDesigning))
        SetImages(TDmActionResources::GetSingletonActionImageList());
    // The memo and the rich edit create this menu inside their own constructor bodies, where the
    // cast already finds the interface. At that moment the calls reach their own versions of the
    // getters, not an override in a class derived from them. An owner without the interface, or a
    // null owner, gives an empty menu.
    if (auto* operations = dynamic_cast<IEditorContentOperations*>(owner)) {
        AddItem(LOAD_FROM_FILE(), operations->GetLoadFromFileEvent(), QStringLiteral("folder-open"));
        AddItem(SAVE_TO_FILE(), operations->GetSaveToFileEvent(), QStringLiteral("content-save"));
        AddItem(SHOW_CONTENT(), operations->GetShowContentEvent(), QStringLiteral("file-find"));
        AddItem(DELETE_CONTENT(), operations->GetDeleteContentEvent(), QStringLiteral("file-remove"));
    }
}

void TPzXEditorPopUpMenu::AddItem(const QString& caption, const TNotifyEvent& handler, const QString& imageName)
{
    auto* item = new TMenuItem(this);
    try {
        item->SetCaption(caption);
        item->OnClick = handler;
        // Looking the image up by name keeps the menu independent of the order of the shared list.
        if (Images())
            item->SetImageIndex(Images()->IndexOfName(imageName));
        Items()->Add(item);
    } catch (...) {
        // Until Items() has taken the item, a failure deletes it here, so no half-built item stays
        // behind in the menu that owns it.
        delete item;
        throw;
    }
}

// --- TPzXDBComboBox --------------------------------------------------------

const TClassInfo& TPzXDBComboBox::ClassInfo()
{
    // The lambda runs once, on the first call, and the result lives until the program ends.
    // Building it on demand avoids relying on the order in which source files initialise their
    // statics.
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBComboBox> b("TPzXDBComboBox");
        b.Parent<TDBComboBox>().Factory<TComponent*>();
        // Stored(false) belongs to the property named just before it: IsEmpty is computed and has
        // no setter, so it must not be written to a form.
        b.Property("IsEmpty", [](const TPzXDBComboBox& c) { return c.IsEmpty(); }).Stored(false);
        b.Property("Values", [](const TPzXDBComboBox& c) { return c.Values(); },
                   [](TPzXDBComboBox& c, TStrings* v) { c.SetValues(v); });
        b.Property("BoundCaption", [](const TPzXDBComboBox& c) { return c.BoundCaption(); },
                   [](TPzXDBComboBox& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDBComboBox& c) { return c.BoundLabel(); });
        return b;
    }());
    return info;
}

TPzXDBComboBox::TPzXDBComboBox(TComponent* owner)
    : TPzXBoundWinHost(owner), FValues(std::make_unique<TStringList>())
{
    ApplyStyleAttributes(this);
    // These are assigned after the base constructor has run, so they replace any handlers it set.
    // Showing and storing then both translate between Items and Values.
    DataLink()->OnDataChange = [this](TObject*) { ComboDataChange(); };
    DataLink()->OnUpdateData = [this](TObject*) { ComboUpdateData(); };
}

TPzXDBComboBox::~TPzXDBComboBox() = default;

bool TPzXDBComboBox::IsEmpty() const
{
    // A missing field counts as empty, so the property can be read with no data source attached.
    // Text made of spaces does not count as empty.
    return !Field() || Field()->AsString().isEmpty();
}

// The exact pass searches the given list, but the pass that ignores case searches Items() whatever
// list was given. With Items "Open", "Closed" and Values "1", "2", searching Values for "2" gives
// 1, for "closed" also gives 1 through the second pass, and for "3" gives -1.
int TPzXDBComboBox::SearchText(const QString& text, const TStrings* list) const
{
    for (int i = 0; i < list->Count(); ++i)
        if (list->Get(i) == text)
            return i;
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Get(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TPzXDBComboBox::ValueToDisplay(const QString& value) const
{
    // The lists may differ in length, so the index is checked against Items() too. With three
    // values and two items, the third value has index 2, fails the test and is shown as it is.
    const int index = SearchText(value, FValues.get());
    return index >= 0 && index < Items()->Count() ? Items()->Get(index) : value;
}

QString TPzXDBComboBox::DisplayToValue(const QString& text) const
{
    // Both passes search Items() here. With the lists from SearchText, "open" finds index 0 and
    // gives "1", while a text that matches no item is stored as typed.
    const int index = SearchText(text, Items());
    return index >= 0 && index < FValues->Count() ? FValues->Get(index) : text;
}

QString TPzXDBComboBox::ComboText() const
{
    // These two styles have an edit part whose text may match no item. In the others the chosen
    // item is all there is, and no choice gives an empty string.
    if (Style() == TComboBoxStyle::csDropDown || Style() == TComboBoxStyle::csSimple)
        return Text();
    return ItemIndex() >= 0 ? Items()->Get(ItemIndex()) : QString();
}

void TPzXDBComboBox::ShowComboText(const QString& text)
{
    // When the text is already shown, nothing is touched, neither the selection nor the flag.
    if (text == ComboText())
        return;
    // Marks the changes below as coming from the field and not from the user. Both ways out have
    // to clear it again.
    FShowingField = true;
    // csDropDown goes straight to its edit text. csSimple tries the list first and falls back to
    // the edit text when no item matches. The pure list styles end with no selection in that case.
    if (Style() != TComboBoxStyle::csDropDown) {
        // The pure list styles change their selection with painting switched off, so no
        // intermediate state appears on screen.
        const bool suspend = Style() != TComboBoxStyle::csSimple;
        if (suspend)
            ComboWidget()->setUpdatesEnabled(false);
        // An empty text clears the selection without a search; otherwise an empty entry in Items
        // would be chosen.
        SetItemIndex(text.isEmpty() ? -1 : SearchText(text, Items()));
        if (suspend) {
            ComboWidget()->setUpdatesEnabled(true);
            ComboWidget()->update();
        }
        if (ItemIndex() >= 0) {
            FShowingField = false;
            return;
        }
    }
    if (Style() == TComboBoxStyle::csDropDown || Style() == TComboBoxStyle::csSimple)
        SetText(text);
    FShowingField = false;
}

void TPzXDBComboBox::ComboDataChange()
{
    // While the list is dropped down, a field change is not shown, so it cannot replace the choice
    // the user is making. csSimple is exempt, and a combo without a field is refreshed in either
    // case.
    const bool dropped = ComboWidget()->view() && ComboWidget()->view()->isVisible();
    TField* field = Field();
    if (field && Style() != TComboBoxStyle::csSimple && dropped)
        return;
    // A stored code is turned into its item before it is shown. Without a field, the designer
    // shows the control's name and a running program shows nothing.
    if (field)
        ShowComboText(ValueToDisplay(field->Text()));
    else
        ShowComboText(Designing() ? Name() : QString());
}

void TPzXDBComboBox::ComboUpdateData()
{
    // The way back from the screen: with the lists from SearchText, a shown "Closed" is stored as
    // "2".
    if (TField* field = Field())
        field->SetText(DisplayToValue(ComboText()));
}

// Only asks and never starts an edit, so DoExit can test the state without changing it. From a
// state that is not editing, the answer is yes only when the data can change, AutoEdit is on and
// the source is browsing.
bool TPzXDBComboBox::CanEnterEdit() const
{
    if (DataLink()->Editing())
        return true;
    if (!DataLink()->CanModify() || !DataSource() || !DataSource()->AutoEdit())
        return false;
    return DataSource()->State() == TDataSetState::dsBrowse;
}

// Leaving a combo that cannot edit takes back a choice that has no way into the field. With "1" in
// the field and "Closed" chosen, the shown text differs from "Open", so "Open" is put back.
void TPzXDBComboBox::DoExit()
{
    TField* field = Field();
    // The field's value is shown as the combo shows it (its item, not its code).
    if (field && !CanEnterEdit() && ComboText() != ValueToDisplay(field->AsString())) {
        ShowComboText(ValueToDisplay(field->AsString()));
        // The base exit is skipped on this path, so the label's focus colour has to be taken back
        // here.
        if (FBoundLabel)
            RestoreFocusColor(this, FBoundLabel);
        return;
    }
    TPzXBoundWinHost::DoExit();
}

// --- TPzXDBListBox ---------------------------------------------------------

const TClassInfo& TPzXDBListBox::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBListBox> b("TPzXDBListBox");
        b.Parent<TDBListBox>().Factory<TComponent*>();
        b.Property("IsEmpty", [](const TPzXDBListBox& c) { return c.IsEmpty(); }).Stored(false);
        b.Property("BoundCaption", [](const TPzXDBListBox& c) { return c.BoundCaption(); },
                   [](TPzXDBListBox& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDBListBox& c) { return c.BoundLabel(); });
        return b;
    }());
    return info;
}

TPzXDBListBox::TPzXDBListBox(TComponent* owner) : TPzXBoundWinHost(owner)
{
    ApplyStyleAttributes(this);
}

bool TPzXDBListBox::IsEmpty() const
{
    return !Field() || Field()->AsString().isEmpty();
}

// --- TPzXDBMemo ------------------------------------------------------------

const TClassInfo& TPzXDBMemo::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBMemo> b("TPzXDBMemo");
        b.Parent<TDBMemo>().Factory<TComponent*>();
        b.Property("IsEmpty", [](const TPzXDBMemo& c) { return c.IsEmpty(); }).Stored(false);
        // Default() only names the value a form need not store; it does not set the property.
        b.Property("CharCase", [](const TPzXDBMemo& c) { return c.CharCase(); },
                   [](TPzXDBMemo& c, TEditCharCase v) { c.SetCharCase(v); })
            .Default(TEditCharCase::ecNormal);
        b.Property("InitialDir", [](const TPzXDBMemo& c) { return c.InitialDir(); },
                   [](TPzXDBMemo& c, const QString& v) { c.SetInitialDir(v); });
        b.Property("OpenDialogOptions", [](const TPzXDBMemo& c) { return c.OpenDialogOptions(); },
                   [](TPzXDBMemo& c, const TOpenOptions& v) { c.SetOpenDialogOptions(v); });
        b.Property("SaveDialogOptions", [](const TPzXDBMemo& c) { return c.SaveDialogOptions(); },
                   [](TPzXDBMemo& c, const TOpenOptions& v) { c.SetSaveDialogOptions(v); });
        b.Property("BoundCaption", [](const TPzXDBMemo& c) { return c.BoundCaption(); },
                   [](TPzXDBMemo& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDBMemo& c) { return c.BoundLabel(); });
        return b;
    }());
    return info;
}

TPzXDBMemo::TPzXDBMemo(TComponent* owner) : TPzXBoundWinHost(owner)
{
    ApplyStyleAttributes(this);
    FOpenDialogOptions = DefaultOpenOptions;
    FSaveDialogOptions = DefaultSaveOptions;
    // The vertical bar separates the parts of a dialog filter, so the two filters can simply be
    // joined. Text files come first in the list.
    FDialogFilters = TEXT_FILTER() + QLatin1Char('|') + ALL_FILES_FILTER();
    // A menu that is already set is left alone. The new menu is owned by the memo, and
    // FEditorPopUpMenu is a plain pointer that Notification clears.
    if (!PopupMenu()) {
        FEditorPopUpMenu = new TPzXEditorPopUpMenu(this);
        SetPopupMenu(FEditorPopUpMenu);
    }
    // This is an ordinary handler, so a later assignment to OnDblClick replaces it.
    if (!OnDblClick)
        OnDblClick = [this](TObject*) { ShowContent(); };
}

void TPzXDBMemo::Notification(TComponent* component, TOperation operation)
{
    TPzXBoundWinHost::Notification(component, operation);
    // The menu can be freed before the memo. Clearing the pointer keeps EditorPopUpMenu() from
    // returning a dead object.
    if (operation == TOperation::opRemove && component == FEditorPopUpMenu)
        FEditorPopUpMenu = nullptr;
}

bool TPzXDBMemo::IsEmpty() const
{
    return !Field() || Field()->AsString().isEmpty();
}

QString TPzXDBMemo::InitialDir() const
{
    // The InitialDir property reads through this getter, so a reader cannot tell an unset folder
    // from the default one.
    return FInitialDir.isEmpty() ? GetDefaultInitialDir() : FInitialDir;
}

void TPzXDBMemo::LoadFromFile()
{
    // The text goes into the field, not into the lines; the memo follows through its data link.
    LoadFieldFromFile(DataLink(), ReadOnly(), FOpenDialogOptions, FDialogFilters, InitialDir());
}

void TPzXDBMemo::SaveToFile()
{
    // The handler decides the offered extension when one is assigned. It receives the current
    // field, which may be null.
    const QString name = AskSaveFileName(
        FSaveDialogOptions, OnGetTextFileExt ? OnGetTextFileExt(Field()) : QStringLiteral(".txt"), FDialogFilters,
        InitialDir());
    // The memo's present lines are written, so edits that have not reached the field yet are
    // included.
    if (!name.isEmpty())
        Lines()->SaveToFile(name);
}

void TPzXDBMemo::ShowContent()
{
    TField* field = Field();
    // The editor window works on this local copy, and only a true result sends it on to the field.
    // Without a field the text can still be viewed, but StoreEditedText then keeps nothing.
    QString text = Text();
    if (EditTextContent(text, Font(), field ? field->DisplayLabel() : QString(), FDialogFilters, FOpenDialogOptions,
                        FSaveDialogOptions))
        StoreEditedText(field, text);
}

void TPzXDBMemo::DeleteContent()
{
    // Acts on the control's lines, whereas loading sets the field directly.
    Lines()->Clear();
}

TNotifyEvent TPzXDBMemo::GetLoadFromFileEvent()
{
    // The handler holds a plain pointer to the memo and must not outlive it. The default menu is
    // owned by the memo, which meets this rule.
    return [this](TObject*) { LoadFromFile(); };
}

TNotifyEvent TPzXDBMemo::GetSaveToFileEvent()
{
    return [this](TObject*) { SaveToFile(); };
}

TNotifyEvent TPzXDBMemo::GetShowContentEvent()
{
    return [this](TObject*) { ShowContent(); };
}

TNotifyEvent TPzXDBMemo::GetDeleteContentEvent()
{
    return [this](TObject*) { DeleteContent(); };
}

// --- TPzXDBRichEdit --------------------------------------------------------

const TClassInfo& TPzXDBRichEdit::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBRichEdit> b("TPzXDBRichEdit");
        b.Parent<TDBRichEdit>().Factory<TComponent*>();
        b.Property("IsEmpty", [](const TPzXDBRichEdit& c) { return c.IsEmpty(); }).Stored(false);
        b.Property("InitialDir", [](const TPzXDBRichEdit& c) { return c.InitialDir(); },
                   [](TPzXDBRichEdit& c, const QString& v) { c.SetInitialDir(v); });
        b.Property("OpenDialogOptions", [](const TPzXDBRichEdit& c) { return c.OpenDialogOptions(); },
                   [](TPzXDBRichEdit& c, const TOpenOptions& v) { c.SetOpenDialogOptions(v); });
        b.Property("SaveDialogOptions", [](const TPzXDBRichEdit& c) { return c.SaveDialogOptions(); },
                   [](TPzXDBRichEdit& c, const TOpenOptions& v) { c.SetSaveDialogOptions(v); });
        b.Property("BoundCaption", [](const TPzXDBRichEdit& c) { return c.BoundCaption(); },
                   [](TPzXDBRichEdit& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDBRichEdit& c) { return c.BoundLabel(); });
        return b;
    }());
    return info;
}

TPzXDBRichEdit::TPzXDBRichEdit(TComponent* owner) : TPzXBoundWinHost(owner)
{
    ApplyStyleAttributes(this);
    FOpenDialogOptions = DefaultOpenOptions;
    FSaveDialogOptions = DefaultSaveOptions;
    FDialogFilters = RTF_FILTER() + QLatin1Char('|') + ALL_FILES_FILTER();
    SetScrollBars(TScrollStyle::ssBoth);
    if (!PopupMenu()) {
        FEditorPopUpMenu = new TPzXEditorPopUpMenu(this);
        SetPopupMenu(FEditorPopUpMenu);
    }
    // A double click goes through EditorDblClick, which opens the same editor window as the menu's
    // show command.
    if (!OnDblClick)
        OnDblClick = [this](TObject* sender) { EditorDblClick(sender); };
}

void TPzXDBRichEdit::Notification(TComponent* component, TOperation operation)
{
    TPzXBoundWinHost::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FEditorPopUpMenu)
        FEditorPopUpMenu = nullptr;
}

bool TPzXDBRichEdit::IsEmpty() const
{
    // The field holds the text with its formatting codes, which are there even when nothing is
    // visible, so the plain lines are tested in place of the field.
    return Lines()->Text().trimmed().isEmpty();
}

QString TPzXDBRichEdit::InitialDir() const
{
    return FInitialDir.isEmpty() ? GetDefaultInitialDir() : FInitialDir;
}

void TPzXDBRichEdit::LoadFromFile()
{
    // The decoded file text enters the field unchanged, so a rich-text file arrives with its
    // formatting codes.
    LoadFieldFromFile(DataLink(), ReadOnly(), FOpenDialogOptions, FDialogFilters, InitialDir());
}

void TPzXDBRichEdit::SaveToFile()
{
    const QString name = AskSaveFileName(
        FSaveDialogOptions, OnGetTextFileExt ? OnGetTextFileExt(Field()) : QStringLiteral(".rtf"), FDialogFilters,
        InitialDir());
    // The rich text is written as bytes, with no text encoding applied on the way.
    if (!name.isEmpty())
        SaveBytesToFile(name, RichText());
}

void TPzXDBRichEdit::ShowContent()
{
    TField* field = Field();
    // Unlike the memo's text, this string carries the formatting codes, so the editor window and
    // the field exchange formatted content.
    QString text = RichTextString();
    if (EditRichTextContent(text, field ? field->DisplayLabel() : QString(), FDialogFilters, FOpenDialogOptions,
                            FSaveDialogOptions))
        StoreEditedText(field, text);
}

void TPzXDBRichEdit::DeleteContent()
{
    Lines()->Clear();
}

TNotifyEvent TPzXDBRichEdit::GetLoadFromFileEvent()
{
    return [this](TObject*) { LoadFromFile(); };
}

TNotifyEvent TPzXDBRichEdit::GetSaveToFileEvent()
{
    return [this](TObject*) { SaveToFile(); };
}

TNotifyEvent TPzXDBRichEdit::GetShowContentEvent()
{
    return [this](TObject*) { ShowContent(); };
}

TNotifyEvent TPzXDBRichEdit::GetDeleteContentEvent()
{
    return [this](TObject*) { DeleteContent(); };
}

// --- TPzXDBImage, lookup controls ------------------------------------------

const TClassInfo& TPzXDBImage::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBImage> b("TPzXDBImage");
        b.Parent<TDBImage>().Factory<TComponent*>();
        b.Property("BoundCaption", [](const TPzXDBImage& c) { return c.BoundCaption(); },
                   [](TPzXDBImage& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDBImage& c) { return c.BoundLabel(); });
        return b;
    }());
    return info;
}

TPzXDBImage::TPzXDBImage(TComponent* owner) : TPzXBoundHost(owner)
{
    SetStretch(true);
}

const TClassInfo& TPzXDBLookupListBox::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBLookupListBox> b("TPzXDBLookupListBox");
        b.Parent<TDBLookupListBox>().Factory<TComponent*>();
        b.Property("IsEmpty", [](const TPzXDBLookupListBox& c) { return c.IsEmpty(); }).Stored(false);
        b.Property("BoundCaption", [](const TPzXDBLookupListBox& c) { return c.BoundCaption(); },
                   [](TPzXDBLookupListBox& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDBLookupListBox& c) { return c.BoundLabel(); });
        return b;
    }());
    return info;
}

TPzXDBLookupListBox::TPzXDBLookupListBox(TComponent* owner) : TPzXBoundWinHost(owner)
{
    ApplyStyleAttributes(this);
}

bool TPzXDBLookupListBox::IsEmpty() const
{
    return !Field() || Field()->AsString().isEmpty();
}

const TClassInfo& TPzXDBLookupComboBox::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBLookupComboBox> b("TPzXDBLookupComboBox");
        b.Parent<TDBLookupComboBox>().Factory<TComponent*>();
        b.Property("IsEmpty", [](const TPzXDBLookupComboBox& c) { return c.IsEmpty(); }).Stored(false);
        // The default of 15 must match the number the constructor sets. If they differed, a form
        // that leaves the property out would load with another row count than it was saved with.
        b.Property("DropDownRows", &TPzXDBLookupComboBox::DropDownRows, &TPzXDBLookupComboBox::SetDropDownRows)
            .Default(15);
        b.Property("BoundCaption", [](const TPzXDBLookupComboBox& c) { return c.BoundCaption(); },
                   [](TPzXDBLookupComboBox& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDBLookupComboBox& c) { return c.BoundLabel(); });
        return b;
    }());
    return info;
}

TPzXDBLookupComboBox::TPzXDBLookupComboBox(TComponent* owner) : TPzXBoundWinHost(owner)
{
    ApplyStyleAttributes(this);
    SetDropDownRows(15);
}

bool TPzXDBLookupComboBox::IsEmpty() const
{
    return !Field() || Field()->AsString().isEmpty();
}

// --- TPzXDBText, TPzXDBLabel -----------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzXDBText, TDBText)

TPzXDBText::TPzXDBText(TComponent* owner) : TDBText(owner) {}

const TClassInfo& TPzXDBLabel::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBLabel> b("TPzXDBLabel");
        b.Parent<TPzXDBText>().Factory<TComponent*>();
        b.Property("AutoHeight", &TPzXDBLabel::AutoHeight, &TPzXDBLabel::SetAutoHeight).Default(true);
        b.Property("BoundCaption", [](const TPzXDBLabel& c) { return c.BoundCaption(); },
                   [](TPzXDBLabel& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDBLabel& c) { return c.BoundLabel(); });
        return b;
    }());
    return info;
}

TPzXDBLabel::TPzXDBLabel(TComponent* owner) : TPzXBoundHost(owner)
{
    // The label has to be opaque, or its window colour would not show as a box.
    SetTransparent(false);
    SetColor(GetStyledColor(clWindow));
    PlaceText();
}

QRect TPzXDBLabel::ClientRect() const
{
    // Leaves one pixel on each side for the frame: a base area of 100 by 20 becomes 98 by 18,
    // starting at 1, 1. Paint reverses this to find the outer edge.
    return TPzXBoundHost::ClientRect().adjusted(1, 1, -1, -1);
}

void TPzXDBLabel::Loaded()
{
    TPzXBoundHost::Loaded();
    // The window colour is set again after loading, so a colour read from the form does not last.
    SetColor(GetStyledColor(clWindow));
    // AdjustHeight does nothing while the form is being read, so the height is brought up to date
    // here.
    AdjustHeight();
}

void TPzXDBLabel::SetParent(TWinControl* parent)
{
    TPzXBoundHost::SetParent(parent);
    // Without a parent AdjustHeight returns at once, so attaching one is the moment to fit the
    // height.
    AdjustHeight();
}

void TPzXDBLabel::SetText(const QString& value)
{
    TPzXBoundHost::SetText(value);
    PlaceText();
}

void TPzXDBLabel::SetAutoHeight(bool value)
{
    if (value == FAutoHeight)
        return;
    // The flag is stored first because AdjustHeight reads it. Switching it off leaves the height
    // as it is.
    FAutoHeight = value;
    AdjustHeight();
}

void TPzXDBLabel::FontChanged()
{
    TPzXBoundHost::FontChanged();
    // The base call comes first, so the text is measured in the new font.
    AdjustHeight();
}

void TPzXDBLabel::AlignmentChanged()
{
    TPzXBoundHost::AlignmentChanged();
    PlaceText();
}

void TPzXDBLabel::BiDiModeChanged()
{
    TPzXBoundHost::BiDiModeChanged();
    PlaceText();
}

void TPzXDBLabel::PlaceText()
{
    // Inside the 1-pixel frame, 2 pixels lower, and 2 pixels away from the
    // side the text stands at: the left for left alignment, the right for
    // right alignment, and the other way round when the label is mirrored.
    // Centred text, and text that only reads from the right, is not shifted.
    int left = 1;
    int right = 1;
    const TAlignment alignment = Alignment();
    // These two are not opposites. A mode that only changes the reading order makes both false,
    // and the side margins then stay at 1.
    const bool leftToRight = BiDiMode() == TBiDiMode::bdLeftToRight;
    const bool mirrored = BiDiMode() == TBiDiMode::bdRightToLeft;
    if ((leftToRight && alignment == TAlignment::taLeftJustify)
        || (mirrored && alignment == TAlignment::taRightJustify))
        left += 2;
    else if ((leftToRight && alignment == TAlignment::taRightJustify)
             || (mirrored && alignment == TAlignment::taLeftJustify))
        right += 2;
    // The margins go in as left, top, right, bottom. Left-aligned text in a left-to-right label
    // gets 3, 3, 1, 1, right-aligned text 1, 3, 3, 1 and centred text 1, 3, 1, 1.
    if (LabelWidget())
        LabelWidget()->setContentsMargins(left, 3, right, 1);
}

void TPzXDBLabel::AdjustHeight()
{
    if (!Parent() || ComponentState().Contains(TComponentStateFlag::csReading) || !FAutoHeight)
        return;
    // The rectangle goes in as the room available and comes back fitted to the caption.
    QRect r = ClientRect();
    CalcCaptionRect(r, Caption(), Font());
    // QRect counts its bottom row as inside, so 1 is added to get the edge below it, then 6 pixels
    // of room. A text ending at row 15 gives a height of 22.
    SetBounds(Left(), Top(), Width(), r.bottom() + 1 + 6);
}

void TPzXDBLabel::Paint(TCanvas* canvas)
{
    // A clear brush makes Rectangle draw the outline alone, without filling the box.
    canvas->Brush().Style = TBrushStyle::bsClear;
    canvas->Pen().Color = GetStyledColor(cl3DDkShadow);
    // Undoes the inset of ClientRect so that the frame lies on the outermost pixels. Rectangle
    // excludes its right and bottom edges while QRect includes them, hence the added 1: a 100 by
    // 20 label is framed from 0, 0 to 100, 20.
    const QRect r = ClientRect().adjusted(-1, -1, 1, 1);
    canvas->Rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    // The brush is left solid and in the label's colour for whatever is drawn next on this canvas.
    canvas->Brush().Style = TBrushStyle::bsSolid;
    canvas->Brush().Color = Color();
}

// --- TPzXDBCheckBox, TPzXDBRadioGroup --------------------------------------

const TClassInfo& TPzXDBCheckBox::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBCheckBox> b("TPzXDBCheckBox");
        b.Parent<TDBCheckBox>().Factory<TComponent*>();
        b.Property("AutoSize", &TPzXDBCheckBox::AutoSize, &TPzXDBCheckBox::SetAutoSize).Default(true);
        b.Property("Transparent", &TPzXDBCheckBox::Transparent, &TPzXDBCheckBox::SetTransparent).Default(true);
        b.Property("ImmediateUpdate", &TPzXDBCheckBox::ImmediateUpdate, &TPzXDBCheckBox::SetImmediateUpdate)
            .Default(true);
        return b;
    }());
    return info;
}

TPzXDBCheckBox::TPzXDBCheckBox(TComponent* owner) : TPzXAutoSizeButton(owner)
{
    FBoxColor = GetStyledColor(clWindow);
}

void TPzXDBCheckBox::AdjustBounds()
{
    // Nothing can be fitted before there is a parent, and while a form is being read the stored
    // bounds must stand.
    if (!Parent() || ComponentState().Contains(TComponentStateFlag::csReading) || !AutoSize())
        return;
    QRect r(0, 0, ClientWidth(), ClientHeight());
    CalcCaptionRect(r, Caption(), Font());
    // The caption's width plus the 16 pixels of BoxRoom(): a right edge of 59 gives 60 + 16 = 76.
    const int width = r.right() + 1 + BoxRoom();
    // With the text on the left, the right edge stays in place. A box at 10 with width 100 that
    // shrinks to 76 moves to 34, and 34 + 76 is still 110.
    const int left = TextOnLeft() ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, Height());
}

void TPzXDBCheckBox::Click()
{
    // Taken before the base call. A click that comes from showing the field's value must not be
    // written back to the field.
    const bool fromUser = !FShowingField;
    TPzXAutoSizeButton::Click();
    if (!fromUser || !FImmediateUpdate || !DataLink()->IsModified())
        return;
    try {
        // Moves the change into the field at once, without waiting for the focus to leave. The
        // record is not posted.
        DataLink()->UpdateRecord();
    } catch (...) {
        // Shows the field's value again, so a refused tick does not stay visible. The error still
        // reaches the caller.
        DataLink()->Reset();
        throw;
    }
}

const TClassInfo& TPzXDBRadioGroup::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBRadioGroup> b("TPzXDBRadioGroup");
        b.Parent<TDBRadioGroup>().Factory<TComponent*>();
        b.Property("ImmediateUpdate", &TPzXDBRadioGroup::ImmediateUpdate, &TPzXDBRadioGroup::SetImmediateUpdate)
            .Default(true);
        return b;
    }());
    return info;
}

TPzXDBRadioGroup::TPzXDBRadioGroup(TComponent* owner) : TDBRadioGroup(owner) {}

void TPzXDBRadioGroup::Click()
{
    const bool fromUser = !FShowingField;
    TDBRadioGroup::Click();
    TField* field = Field();
    if (!fromUser || !FImmediateUpdate || !field || !DataLink()->IsModified())
        return;
    // UpdateRecord may raise after the field has already taken the new value, so the old one is
    // kept to put back.
    const Variant kept = field->Value();
    try {
        DataLink()->UpdateRecord();
    } catch (...) {
        // The old value has to return before Reset, which shows whatever the field holds.
        // ItemIndex() below then stands for the old choice.
        field->SetValue(kept);
        DataLink()->Reset();
        // The group keeps the focus on its chosen button.
        if (ItemIndex() >= 0)
            Buttons(ItemIndex())->setFocus(Qt::OtherFocusReason);
        else if (CanFocus())
            SetFocus();
        throw;
    }
}

// --- TPzXDBNavigator -------------------------------------------------------

static void InitNavigatorResourcesOutsideNamespace()
{
    // Qt requires this macro to be used outside any namespace. The call makes sure the images are
    // registered even when they are linked in from a static library.
    Q_INIT_RESOURCE(PzLibVclNavigator);
}

const TClassInfo& TPzXDBNavigator::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDBNavigator> b("TPzXDBNavigator");
        b.Parent<TDBNavigator>().Factory<TComponent*>();
        // Always stored.
        b.Property("ButtonsStyle", &TPzXDBNavigator::ButtonsStyle, &TPzXDBNavigator::SetButtonsStyle);
        b.Property("InsertMode", &TPzXDBNavigator::InsertMode, &TPzXDBNavigator::SetInsertMode)
            .Default(TNavInsMode::imInsert);
        return b;
    }());
    return info;
}

TPzXDBNavigator::TPzXDBNavigator(TComponent* owner) : TDBNavigator(owner)
{
    // The static makes this happen once for all navigators, and it must come before LoadGlyphs,
    // which reads the images.
    static const bool done = (InitNavigatorResourcesOutsideNamespace(), true);
    Q_UNUSED(done);
    // Called directly because SetButtonsStyle would return at once: the style already is
    // bsDefault.
    LoadGlyphs(TButtonsStyle::bsDefault);
}

QString TPzXDBNavigator::GlyphResourceName(TButtonsStyle style, TNavigateBtn button)
{
    // The image names; the last two have no blank in the resource name and
    // no image of their own in the LINUX set, which takes the default ones.
    static const char* const names[ButtonCount] = {"FIRST", "PRIOR",  "NEXT",    "LAST",         "INSERT",
                                                   "DELETE", "EDIT",  "POST",    "CANCEL",       "REFRESH",
                                                   "APPLYUPDATES", "CANCELUPDATES"};
    // The button's number is the index, so the names must keep the order of TNavigateBtn.
    const QString name = QString::fromLatin1(names[int(button)]);
    // The first button gives "LINUX_FIRST" or "dbn_FIRST", but applying updates gives
    // "dbn_APPLYUPDATES" in both styles. The comparison relies on the two update buttons being
    // last.
    if (style == TButtonsStyle::bsLinux && button < TNavigateBtn::nbApplyUpdates)
        return QStringLiteral("LINUX_") + name;
    return QStringLiteral("dbn_") + name;
}

void TPzXDBNavigator::LoadGlyphs(TButtonsStyle style)
{
    for (int i = 0; i < ButtonCount; ++i)
        SetGlyph(TNavigateBtn(i), LoadBitmapResource(GlyphResourceName(style, TNavigateBtn(i))));
}

void TPzXDBNavigator::SetButtonsStyle(TButtonsStyle value)
{
    if (value == FButtonsStyle)
        return;
    // The style is stored only after the images are loaded. After a failure the same style can be
    // set again without being stopped by the test above.
    LoadGlyphs(value);
    FButtonsStyle = value;
}

void TPzXDBNavigator::BtnClick(TNavigateBtn index)
{
    if (FInsertMode != TNavInsMode::imAppend || index != TNavigateBtn::nbInsert) {
        TDBNavigator::BtnClick(index);
        return;
    }
    // From here on the base class is not called, so the events around the action are raised in
    // this method.
    TDataSource* source = DataSource();
    if (source && source->State() != TDataSetState::dsInactive && source->DataSet()) {
        // The handler runs before the append, so an exception from it stops the append.
        if (BeforeAction && !Designing())
            BeforeAction(this, index);
        source->DataSet()->Append();
    }
    // This stands outside the test above, so the event also comes when there was no open data set
    // to append to.
    if (OnNavClick && !Designing())
        OnNavClick(this, index);
}

void RegisterPzXDbImageClasses();

void RegisterPzXDBControlClasses()
{
    RegisterPzXDbImageClasses();
    // A name that is already registered is skipped, so this function can be called more than once.
    for (const TClassInfo* info :
         {&TPzXEditorPopUpMenu::ClassInfo(), &TPzXDBComboBox::ClassInfo(), &TPzXDBListBox::ClassInfo(),
          &TPzXDBMemo::ClassInfo(), &TPzXDBText::ClassInfo(), &TPzXDBLabel::ClassInfo(),
          &TPzXDBCheckBox::ClassInfo(), &TPzXDBRadioGroup::ClassInfo(), &TPzXDBRichEdit::ClassInfo(),
          &TPzXDBImage::ClassInfo(), &TPzXDBLookupListBox::ClassInfo(), &TPzXDBLookupComboBox::ClassInfo(),
          &TPzXDBNavigator::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
