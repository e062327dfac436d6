#pragma once

#include "PzXBoundHost.h"

#include "FieldDataLink.h"
#include "Menus.h"
#include "StdCtrls.h"

class TDataSource;
class TField;
class TPzDbReferenceButtons;

// A push button that shows a glyph strip of the library's artwork (its
// left glyph, the right one while disabled).
class TPzGlyphButton : public TButton
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzGlyphButton(TComponent* owner);
    const QString& GlyphName() const { return FGlyphName; }
    // Loads the strip of that name (EResNotFound for an unknown one).
    void SetGlyphName(const QString& value);

private:
    QString FGlyphName;
};

class TPzReferenceDataLink : public TFieldDataLink
{
public:
    explicit TPzReferenceDataLink(TPzDbReferenceButtons* control);

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;

private:
    TPzDbReferenceButtons* FButtons;
};

class TReferenceButtonsPopUpMenu : public TPopupMenu
{
    TAVORIN_CLASS_INFO

public:
    explicit TReferenceButtonsPopUpMenu(TComponent* owner);
    TMenuItem* LookupItem = nullptr;
    TMenuItem* ClearItem = nullptr;
};

// Two glyph buttons over an edit bound to a reference field: one asks the
// owner to look up the referenced object, one clears the reference.
class TPzDbReferenceButtons : public TPzXBoundWinHost<TCustomEdit, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDbReferenceButtons(TComponent* owner);
    ~TPzDbReferenceButtons() override;

    TField* Field() const { return FDataLink->Field(); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    const QString& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& value);
    // The data link's read-only flag.
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) override;
    TShortCut LookupShortCut() const { return FLookupShortCut; }
    void SetLookupShortCut(TShortCut value) { FLookupShortCut = value; }
    TShortCut ClearShortCut() const { return FClearShortCut; }
    void SetClearShortCut(TShortCut value) { FClearShortCut = value; }
    // True without a field or while the field is null.
    bool isEmpty() const;
    // False while the lookup button has the focus.
    bool CanFocus() const override;
    // Puts the link into edit mode (EDatabaseError ERR_NO_EDITING_DATASET
    // when it cannot) and clears the field.
    virtual void ClearFieldContent();

    TPzGlyphButton* LookupButton() const { return FLookupButton; }
    TPzGlyphButton* ClearButton() const { return FClearButton; }
    TPzReferenceDataLink* DataLink() const { return FDataLink.get(); }
    const QString& ImageName() const { return FImageName; }

    TNotifyEvent OnLookupButtonClick;
    TNotifyEvent OnClearButtonClick;

protected:
    friend class TPzReferenceDataLink;
    virtual TPzGlyphButton* CreateButton(const QString& hint, const QString& resourceName, TNotifyEvent onClick);
    virtual void DataLinkLayoutChanged() {}
    virtual void DataLinkRecordChanged() { UpdateButtons(); }
    virtual void DataLinkDataSetChanged() {}
    virtual void DataLinkActiveChanged() { UpdateButtons(); }
    virtual void DataLinkEditingChanged() {}

    void KeyDown(TWord& key, const TShiftState& shift) override;
    void DoExit() override;
    void Resize() override;
    void Change() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void LookupClick();
    void ClearClick();
    void UpdateButtons();
    void DataChange();
    void EditingChange();
    void UpdateData();

    TPzGlyphButton* FLookupButton = nullptr;
    TPzGlyphButton* FClearButton = nullptr;
    std::unique_ptr<TPzReferenceDataLink> FDataLink;
    TReferenceButtonsPopUpMenu* FBlobViewerPopUpMenu = nullptr;
    TShortCut FLookupShortCut = 114;
    TShortCut FClearShortCut = 46;
    QString FImageName;
};
