#pragma once

#include "Controls.h"
#include "Set.h"

#include <QImage>
#include <QList>
#include <functional>
#include <memory>

class QToolButton;
class TDataLink;
class TDataSource;

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                          nbRefresh, nbApplyUpdates, nbCancelUpdates };
TAVORIN_ENUM_NAMES(TNavigateBtn, "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit",
                   "nbPost", "nbCancel", "nbRefresh", "nbApplyUpdates", "nbCancelUpdates");
using TNavButtonSet = TSet<TNavigateBtn>;
using TNavClickEvent = std::function<void(TObject* sender, TNavigateBtn button)>;

// The bar of record buttons over a data source: moves, inserts, deletes,
// edits, posts, cancels and refreshes; a client data set also applies and
// cancels its logged changes. Buttons are enabled as the data set's state
// allows.
class TDBNavigator : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    static constexpr int ButtonCount = 12;

    explicit TDBNavigator(TComponent* owner);
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    const TNavButtonSet& VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(const TNavButtonSet& value);
    // Delete asks first.
    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool value) { FConfirmDelete = value; }
    QToolButton* Button(TNavigateBtn button) const { return FButtons.at(int(button)); }
    // The glyph of a button: a strip of two frames (normal, disabled) when
    // twice as wide as high, else one picture.
    void SetGlyph(TNavigateBtn button, const QImage& glyph);
    const QImage& Glyph(TNavigateBtn button) const { return FGlyphs.at(int(button)); }

    // BeforeAction (not while designing), the button's action, then OnClick.
    virtual void BtnClick(TNavigateBtn button);
    // Enables the buttons as the data set's state allows.
    void UpdateButtons();

    TNavClickEvent BeforeAction;
    TNavClickEvent OnNavClick;

protected:
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;
    bool Designing() const { return ComponentState().Contains(TComponentStateFlag::csDesigning); }
    TDataLink* NavLink() const;

private:
    class TNavDataLink;
    void ArrangeButtons();

    std::unique_ptr<TNavDataLink> FDataLink;
    QList<QToolButton*> FButtons;
    QList<QImage> FGlyphs;
    TNavButtonSet FVisibleButtons;
    bool FConfirmDelete = true;
};

void RegisterPlatformVclNavigatorClass();
