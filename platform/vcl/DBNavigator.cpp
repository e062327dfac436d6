/*
 * Draws a row of tool buttons over a data source and turns a click into the matching data set
 * call. A button is known by its TNavigateBtn number, which also indexes the texts, hints, glyphs
 * and the enabled table, so these must keep the order of the enum. Clicks go through BtnClick; in
 * the other direction the data link reports data set events and UpdateButtons works out afresh
 * what is enabled. Layout is separate: ArrangeButtons runs when the size or the visible set
 * changes.
 */
#include "DBNavigator.h"

#include "ClientDataSet.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Reflection.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

namespace {

// Shown until a glyph is set.
const char* const ButtonTexts[TDBNavigator::ButtonCount] = {"|<", "<", ">", ">|", "+", "-", "^", "ok", "x", "@",
                                                            "apply", "undo"};
const char* const ButtonHints[TDBNavigator::ButtonCount] = {
    "First record", "Prior record", "Next record", "Last record", "Insert record", "Delete record", "Edit record",
    "Post edit", "Cancel edit", "Refresh data", "Apply updates", "Cancel updates"};

} // namespace

// Four data set events end in the same full recomputation, so no handler has to know what changed.
// The navigator owns the link and destroys it in its own destructor, so the plain FOwner pointer
// stays valid for as long as the link lives.
class TDBNavigator::TNavDataLink : public TDataLink
{
public:
    explicit TNavDataLink(TDBNavigator* owner) : FOwner(owner) {}

protected:
    void ActiveChanged() override { FOwner->UpdateButtons(); }
    void EditingChanged() override { FOwner->UpdateButtons(); }
    void DataSetChanged() override { FOwner->UpdateButtons(); }
    void DataSetScrolled(int) override { FOwner->UpdateButtons(); }

private:
    TDBNavigator* FOwner;
};

const TClassInfo& TDBNavigator::ClassInfo()
{
    // Built on the first call and kept from then on. The default of true belongs to ConfirmDelete,
    // the property just before it, and has to agree with the initial value of FConfirmDelete.
    static const TClassInfo info(
        TClassInfoBuilder<TDBNavigator>("TDBNavigator")
            .Parent<TWinControl>()
            .Factory<TComponent*>()
            .Property("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource)
            .Property("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons)
            .Property("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete)
            .Default(true));
    return info;
}

TDBNavigator::TDBNavigator(TComponent* owner)
    : TWinControl(owner, new TControlWidget<QWidget>(this)), FDataLink(std::make_unique<TNavDataLink>(this))
{
    for (int i = 0; i < ButtonCount; ++i) {
        // Qt's parent widget owns the button, so FButtons holds plain pointers that are not
        // deleted here.
        auto* button = new QToolButton(Widget());
        button->setText(QString::fromLatin1(ButtonTexts[i]));
        button->setToolTip(QString::fromLatin1(ButtonHints[i]));
        // Keyboard focus stays in the control being edited when a button is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        const auto which = TNavigateBtn(i);
        // The button is also the context object, so the connection ends with it.
        QObject::connect(button, &QToolButton::clicked, button,
                         [this, which] { GuardedCall([this, which] { BtnClick(which); }); });
        FButtons.append(button);
        FGlyphs.append(QImage());
    }
    // The ten buttons from nbFirst to nbRefresh show by default; nbApplyUpdates and
    // nbCancelUpdates, which act on a client data set alone, have to be switched on.
    for (int i = 0; i <= int(TNavigateBtn::nbRefresh); ++i)
        FVisibleButtons.Include(TNavigateBtn(i));
    // FButtons must be full by now: ArrangeButtons and UpdateButtons index it from 0 to 11.
    SetBoundsInternal(0, 0, 241, 25);
    ArrangeButtons();
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    // Dropped while the other members still exist. Left to member destruction, the link would
    // outlive FButtons, which UpdateButtons uses.
    FDataLink.reset();
}

TDataLink* TDBNavigator::NavLink() const
{
    return FDataLink.get();
}

TDataSource* TDBNavigator::DataSource() const
{
    return FDataLink->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource* value)
{
    if (value == FDataLink->DataSource())
        return;
    // The old source is reached through the link, so its notification has to be removed before the
    // link is switched.
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
    UpdateButtons();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // A source that is going away must not stay linked. The link is tested first because it is
    // null once the destructor has reset it.
    if (operation == TOperation::opRemove && FDataLink && component == FDataLink->DataSource())
        SetDataSource(nullptr);
}

void TDBNavigator::SetVisibleButtons(const TNavButtonSet& value)
{
    FVisibleButtons = value;
    ArrangeButtons();
}

void TDBNavigator::SetGlyph(TNavigateBtn button, const QImage& glyph)
{
    FGlyphs[int(button)] = glyph;
    QToolButton* b = Button(button);
    if (glyph.isNull()) {
        b->setIcon(QIcon());
        b->setText(QString::fromLatin1(ButtonTexts[int(button)]));
        return;
    }
    QIcon icon;
    const int h = glyph.height();
    // A 32x16 strip gives two 16x16 frames, the normal one from x = 0 and the disabled one from x
    // = 16. A 48x16 image is not a strip and is used whole.
    if (glyph.width() == 2 * h && h > 0) {
        icon.addPixmap(QPixmap::fromImage(glyph.copy(0, 0, h, h)), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(glyph.copy(h, 0, h, h)), QIcon::Disabled);
        b->setIconSize(QSize(h, h));
    } else {
        icon.addPixmap(QPixmap::fromImage(glyph));
        b->setIconSize(glyph.size());
    }
    b->setIcon(icon);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TDBNavigator::Resize()
{
    TWinControl::Resize();
    ArrangeButtons();
}

void TDBNavigator::ArrangeButtons()
{
    QList<QToolButton*> shown;
    for (int i = 0; i < ButtonCount; ++i) {
        const bool visible = FVisibleButtons.Contains(TNavigateBtn(i));
        FButtons[i]->setVisible(visible);
        if (visible)
            shown.append(FButtons[i]);
    }
    if (shown.isEmpty())
        return;
    // Whole pixels per button; the empty case has returned above, so this never divides by zero.
    // With 241 pixels and ten buttons w is 24, nine buttons take 216 and the last gets 25.
    const int w = Width() / int(shown.size());
    int x = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // The last button takes what the division leaves.
        const int bw = i + 1 == shown.size() ? Width() - x : w;
        shown[i]->setGeometry(x, 0, bw, Height());
        x += bw;
    }
}

void TDBNavigator::UpdateButtons()
{
    TDataSet* ds = FDataLink ? FDataLink->DataSet() : nullptr;
    const bool active = FDataLink && FDataLink->Active() && ds;
    const bool editing = active && FDataLink->Editing();
    const bool canModify = active && ds->CanModify();
    const bool upEnabled = active && !ds->Bof();
    const bool downEnabled = active && !ds->Eof();
    auto* cds = active ? dynamic_cast<TClientDataSet*>(ds) : nullptr;
    // An edit in progress counts as a change even while ChangeCount is still 0, so both update
    // buttons light up before the record is posted.
    const bool changes = cds && (cds->ChangeCount() > 0 || editing);
    // Listed in TNavigateBtn order, since the loop below pairs entry i with button i. The tests of
    // ds rely on the short circuit: canModify and active are false when ds is null.
    const bool enabled[ButtonCount] = {upEnabled,
                                       upEnabled,
                                       downEnabled,
                                       downEnabled,
                                       canModify,
                                       canModify && !ds->IsEmpty() && !editing,
                                       canModify && !editing && !ds->IsEmpty(),
                                       canModify && editing,
                                       canModify && editing,
                                       active,
                                       changes,
                                       changes};
    for (int i = 0; i < ButtonCount; ++i)
        FButtons[i]->setEnabled(enabled[i]);
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSource* source = DataSource();
    // Without an active data set the action and BeforeAction are skipped, but OnNavClick below
    // still fires.
    if (source && source->State() != TDataSetState::dsInactive && source->DataSet()) {
        if (BeforeAction && !Designing())
            BeforeAction(this, button);
        // Read after BeforeAction, so a handler that gives the source another data set has the
        // action run on the new one.
        TDataSet* ds = source->DataSet();
        switch (button) {
        case TNavigateBtn::nbFirst: ds->First(); break;
        case TNavigateBtn::nbPrior: ds->Prior(); break;
        case TNavigateBtn::nbNext: ds->Next(); break;
        case TNavigateBtn::nbLast: ds->Last(); break;
        case TNavigateBtn::nbInsert: ds->Insert(); break;
        case TNavigateBtn::nbEdit: ds->Edit(); break;
        case TNavigateBtn::nbCancel: ds->Cancel(); break;
        case TNavigateBtn::nbPost: ds->Post(); break;
        case TNavigateBtn::nbRefresh: ds->Refresh(); break;
        case TNavigateBtn::nbDelete:
            // Declining the question skips the delete but not OnNavClick, so that event is no
            // proof that a record went.
            if (!FConfirmDelete
                || MessageDlg(QStringLiteral("Delete record?"), TMsgDlgType::mtConfirmation,
                              TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 0)
                       == mrOk)
                ds->Delete();
            break;
        case TNavigateBtn::nbApplyUpdates:
            if (auto* cds = dynamic_cast<TClientDataSet*>(ds)) {
                // The button is also enabled during an edit, so browse mode is checked before the
                // updates are applied.
                cds->CheckBrowseMode();
                cds->ApplyUpdates(0);
            }
            break;
        case TNavigateBtn::nbCancelUpdates:
            if (auto* cds = dynamic_cast<TClientDataSet*>(ds))
                cds->CancelUpdates();
            break;
        }
    }
    if (OnNavClick && !Designing())
        OnNavClick(this, button);
}

void RegisterPlatformVclNavigatorClass()
{
    // Makes repeated calls harmless: a name that is already registered is left alone.
    if (!FindClass(TDBNavigator::ClassInfo().Name()))
        RegisterClass(TDBNavigator::ClassInfo());
}
