/*
 * Drives a two-button control bound to a database field: one button hands a lookup to the owner's
 * handler, the other clears the field. Dataset events enter through the data link, whose overrides
 * run the base handling and then the control's hooks; the active and record hooks end in
 * UpdateButtons. Button clicks, menu items and shortcut keys converge on LookupClick and
 * ClearClick, which ask the link for edit mode before acting. The edit's text comes from the field
 * in DataChange and goes back in UpdateData, with DoExit requesting the write when focus leaves.
 */
#include "PzDbReferenceButtons.h"

#include "PzLibVclResources.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Fields.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"
#include "Reflection.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

using namespace PzCommonMessages;
using namespace PzLibMessages;

namespace {

// A strip holds two square glyphs side by side: enabled, disabled.
QIcon GlyphStripIcon(const QImage& strip)
{
    // The height alone sets the glyph size: a strip 16 pixels high yields the squares starting at
    // x = 0 and x = 16.
    const int size = strip.height();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(strip.copy(0, 0, size, size)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(strip.copy(size, 0, size, size)), QIcon::Disabled);
    return icon;
}

} // namespace

// --- TPzGlyphButton -------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzGlyphButton, TButton)

TPzGlyphButton::TPzGlyphButton(TComponent* owner) : TButton(owner) {}

void TPzGlyphButton::SetGlyphName(const QString& value)
{
    // Loaded before anything is assigned, so an unknown name throws with the old name and icon
    // still in place.
    const QImage strip = LoadBitmapResource(value);
    FGlyphName = value;
    ButtonWidget()->setIcon(GlyphStripIcon(strip));
    ButtonWidget()->setIconSize(QSize(strip.height(), strip.height()));
}

// --- TPzReferenceDataLink -------------------------------------------------

TPzReferenceDataLink::TPzReferenceDataLink(TPzDbReferenceButtons* control) : FButtons(control)
{
    SetControl(control);
}

void TPzReferenceDataLink::ActiveChanged()
{
    // The base goes first so that the hook, which reads Field() in UpdateButtons, sees the link's
    // new state.
    TFieldDataLink::ActiveChanged();
    FButtons->DataLinkActiveChanged();
}

void TPzReferenceDataLink::DataSetChanged()
{
    TFieldDataLink::DataSetChanged();
    FButtons->DataLinkDataSetChanged();
}

void TPzReferenceDataLink::EditingChanged()
{
    TFieldDataLink::EditingChanged();
    FButtons->DataLinkEditingChanged();
}

void TPzReferenceDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    FButtons->DataLinkLayoutChanged();
}

void TPzReferenceDataLink::RecordChanged(TField* field)
{
    // Only a scroll (no field named) or a change of the control's own field.
    if (field && field != Field())
        return;
    TFieldDataLink::RecordChanged(field);
    // A new record or value can switch the field between null and filled, which decides whether
    // the clear button is enabled.
    FButtons->DataLinkRecordChanged();
}

// --- TReferenceButtonsPopUpMenu -------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TReferenceButtonsPopUpMenu, TPopupMenu)

TReferenceButtonsPopUpMenu::TReferenceButtonsPopUpMenu(TComponent* owner) : TPopupMenu(owner)
{
    // The items get captions only; the control attaches their click handlers after creating the
    // menu.
    LookupItem = new TMenuItem(this);
    LookupItem->SetCaption(LOOKUP_CAPTION());
    Items()->Add(LookupItem);
    ClearItem = new TMenuItem(this);
    ClearItem->SetCaption(CLEAR_CAPTION());
    Items()->Add(ClearItem);
}

// --- TPzDbReferenceButtons ------------------------------------------------

const TClassInfo& TPzDbReferenceButtons::ClassInfo()
{
    // Built once, on the first call. The defaults false, 114 and 46 repeat the control's initial
    // values and have to change together with them.
    static const TClassInfo info(
        TClassInfoBuilder<TPzDbReferenceButtons>("TPzDbReferenceButtons")
            .Parent<TCustomEdit>()
            .Factory<TComponent*>()
            .Property("BoundCaption", [](const TPzDbReferenceButtons& c) { return c.BoundCaption(); },
                      [](TPzDbReferenceButtons& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzDbReferenceButtons& c) { return c.BoundLabel(); })
            .Property("DataField", [](const TPzDbReferenceButtons& c) { return c.DataField(); },
                      [](TPzDbReferenceButtons& c, const QString& v) { c.SetDataField(v); })
            .Property("ReadOnly", [](const TPzDbReferenceButtons& c) { return c.ReadOnly(); },
                      [](TPzDbReferenceButtons& c, bool v) { c.SetReadOnly(v); })
            .Default(false)
            .Property("LookupShortCut", [](const TPzDbReferenceButtons& c) { return int(c.LookupShortCut()); },
                      [](TPzDbReferenceButtons& c, int v) { c.SetLookupShortCut(TShortCut(v)); })
            .Default(114)
            .Property("ClearShortCut", [](const TPzDbReferenceButtons& c) { return int(c.ClearShortCut()); },
                      [](TPzDbReferenceButtons& c, int v) { c.SetClearShortCut(TShortCut(v)); })
            .Default(46)
            .Property("OnLookupButtonClick", &TPzDbReferenceButtons::OnLookupButtonClick,
                      &TPzDbReferenceButtons::OnLookupButtonClick)
            .Property("OnClearButtonClick", &TPzDbReferenceButtons::OnClearButtonClick,
                      &TPzDbReferenceButtons::OnClearButtonClick));
    return info;
}

TPzDbReferenceButtons::TPzDbReferenceButtons(TComponent* owner)
    : TPzXBoundWinHost(owner), FDataLink(std::make_unique<TPzReferenceDataLink>(this))
{
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    // A virtual call made while constructing stops at this class, so a descendant's CreateButton
    // is not used for these two buttons.
    FLookupButton = CreateButton(LOOKUP_CAPTION(), QStringLiteral("PZ_RBELLIPSIS"), [this](TObject*) { LookupClick(); });
    // Must name the glyph just loaded, because UpdateButtons compares against it to decide whether
    // to load another.
    FImageName = QStringLiteral("PZ_RBELLIPSIS");
    FClearButton = CreateButton(CLEAR_CAPTION(), QStringLiteral("PZ_RBCLEAR"), [this](TObject*) { ClearClick(); });
    // The clear button stays out of the tab order and takes no focus when clicked, so of the two
    // only the lookup button matters to CanFocus.
    FClearButton->SetTabStop(false);
    FClearButton->ButtonWidget()->setFocusPolicy(Qt::NoFocus);
    SetBounds(Left(), Top(), 42, 21);
    SetCursor(crHandPoint);
    FLookupButton->SetCursor(crHandPoint);
    FClearButton->SetCursor(crHandPoint);
    SetParentColor(true);
    SetBorderStyle(TBorderStyle::bsNone);
    FBlobViewerPopUpMenu = new TReferenceButtonsPopUpMenu(this);
    FBlobViewerPopUpMenu->LookupItem->OnClick = [this](TObject*) { LookupClick(); };
    FBlobViewerPopUpMenu->ClearItem->OnClick = [this](TObject*) { ClearClick(); };
    SetPopupMenu(FBlobViewerPopUpMenu);
    UpdateButtons();
}

TPzDbReferenceButtons::~TPzDbReferenceButtons()
{
    // The handlers capture this, so they go before the source is detached; otherwise detaching
    // could run them on a control being destroyed. The link's overrides can still reach
    // UpdateButtons here, as the buttons exist until the body ends.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->SetDataSource(nullptr);
}

// Shared set-up for both buttons. The key handler passes the key by reference, so a key that
// KeyDown sets to 0 is consumed for the button as well.
TPzGlyphButton* TPzDbReferenceButtons::CreateButton(const QString& hint, const QString& resourceName,
                                                     TNotifyEvent onClick)
{
    auto* button = new TPzGlyphButton(this);
    button->SetParent(this);
    button->SetCaption(QString());
    button->SetHint(hint);
    button->SetGlyphName(resourceName);
    button->OnClick = std::move(onClick);
    // Keys pressed on a button are the control's.
    button->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { KeyDown(key, shift); };
    return button;
}

void TPzDbReferenceButtons::SetDataSource(TDataSource* value)
{
    // Returning early on the same source keeps the free notification from being removed and
    // registered again for nothing.
    if (value == FDataLink->DataSource())
        return;
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
    UpdateButtons();
}

void TPzDbReferenceButtons::SetDataField(const QString& value)
{
    FDataLink->SetFieldName(value);
    UpdateButtons();
}

void TPzDbReferenceButtons::SetReadOnly(bool value)
{
    FDataLink->SetReadOnly(value);
    UpdateButtons();
}

void TPzDbReferenceButtons::Notification(TComponent* component, TOperation operation)
{
    // Paired with FreeNotification in SetDataSource: when the source is destroyed the link lets go
    // of it instead of keeping a dangling pointer.
    TPzXBoundWinHost::Notification(component, operation);
    if (operation == TOperation::opRemove && FDataLink && component == FDataLink->DataSource())
        FDataLink->SetDataSource(nullptr);
}

bool TPzDbReferenceButtons::isEmpty() const
{
    return !Field() || Field()->IsNull();
}

void TPzDbReferenceButtons::ClearFieldContent()
{
    // Unlike ClearClick, this reports a refused edit mode as an exception and does not consult
    // OnClearButtonClick.
    if (!FDataLink->Edit())
        throw EDatabaseError(ERR_NO_EDITING_DATASET());
    if (Field())
        Field()->Clear();
}

void TPzDbReferenceButtons::LookupClick()
{
    // Edit mode is requested first, even with no handler assigned, so a handler that does run can
    // write the chosen reference at once.
    if (FDataLink->Edit() && OnLookupButtonClick)
        OnLookupButtonClick(this);
}

void TPzDbReferenceButtons::ClearClick()
{
    if (!FDataLink->Edit())
        return;
    // An assigned handler replaces the default clearing entirely, so it must clear the field
    // itself. The text is emptied directly only when there is no field.
    if (OnClearButtonClick)
        OnClearButtonClick(this);
    else if (Field())
        Field()->Clear();
    else
        SetText(QString());
}

void TPzDbReferenceButtons::UpdateButtons()
{
    TField* field = Field();
    // ReadOnly() is the link's flag, not the edit's, so merely being outside edit mode does not
    // disable the buttons.
    if (!field || !field->DataSet() || !field->DataSet()->Active() || ReadOnly()) {
        FLookupButton->SetEnabled(false);
        FClearButton->SetEnabled(false);
        return;
    }
    // A required field shows a different lookup glyph. The strip is reloaded only when the wanted
    // name differs from the current one.
    const QString wanted = field->Required() ? QStringLiteral("PZ_RBFIND") : QStringLiteral("PZ_RBELLIPSIS");
    if (FImageName.compare(wanted, Qt::CaseInsensitive) != 0) {
        FLookupButton->SetGlyphName(wanted);
        FImageName = wanted;
    }
    FLookupButton->SetEnabled(true);
    // An active, writable field that is null leaves lookup enabled and clear disabled.
    FClearButton->SetEnabled(!field->IsNull());
}

void TPzDbReferenceButtons::KeyDown(TWord& key, const TShiftState& shift)
{
    // The base runs first so that it can consume the key by setting it to 0, which skips the
    // handling below.
    TPzXBoundWinHost::KeyDown(key, shift);
    if (key == 0)
        return;
    // Order decides conflicts: Escape comes before both shortcuts, and clear wins if both
    // shortcuts are equal. Modifiers count, so the default 46 matches that key pressed alone, not
    // with Ctrl.
    if (key == VK_ESCAPE) {
        FDataLink->Reset();
        SelectAll();
        key = 0;
    } else if (ShortCut(key, shift) == FClearShortCut) {
        ClearClick();
        key = 0;
    } else if (ShortCut(key, shift) == FLookupShortCut) {
        LookupClick();
        key = 0;
    }
}

bool TPzDbReferenceButtons::CanFocus() const
{
    if (FLookupButton && FLookupButton->Focused())
        return false;
    return TPzXBoundWinHost::CanFocus();
}

void TPzDbReferenceButtons::DoExit()
{
    try {
        // Pending text is written before the exit completes. If that throws, focus returns to the
        // control, the error goes on to the caller and the base DoExit is skipped.
        FDataLink->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    TPzXBoundWinHost::DoExit();
}

void TPzDbReferenceButtons::Resize()
{
    TPzXBoundWinHost::Resize();
    // Resizing can happen before the constructor has made both buttons.
    if (!FLookupButton || !FClearButton)
        return;
    // Integer division: a client width of 42 gives two buttons of 21, and so does 43, with the
    // last pixel column uncovered.
    const int half = ClientWidth() / 2;
    FLookupButton->SetBounds(0, 0, half, ClientHeight());
    FClearButton->SetBounds(half, 0, half, ClientHeight());
}

void TPzDbReferenceButtons::Change()
{
    // Tells the link that the edit holds a change to write back, before the base announces it.
    FDataLink->Modified();
    TPzXBoundWinHost::Change();
}

void TPzDbReferenceButtons::DataChange()
{
    TField* field = Field();
    if (field && field->CanModify()) {
        SetText(field->Text());
        // A maximum length of 0 means no limit; in the designer the configured value is left
        // alone.
        if (!ComponentState().Contains(TComponentStateFlag::csDesigning))
            SetMaxLength(0);
    }
}

void TPzDbReferenceButtons::EditingChange()
{
    // Qualified on purpose: this class's own SetReadOnly sets the link's flag, which would disable
    // both buttons whenever the dataset is not being edited.
    TCustomEdit::SetReadOnly(!FDataLink->Editing());
}

void TPzDbReferenceButtons::UpdateData()
{
    // Counterpart of DataChange. An exception from the field's conversion during UpdateRecord
    // reaches the catch in DoExit.
    if (Field())
        Field()->SetText(Text());
}
