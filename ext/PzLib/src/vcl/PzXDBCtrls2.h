#pragma once

#include "PzXBoundHost.h"
#include "PzXCtrls.h"

#include "DBNavigator.h"
#include "DBStdCtrls.h"
#include "Dialogs.h"
#include "Menus.h"

#include <functional>

class TField;

// The operations a control offers on its whole content, each as a handler
// bound to the control; the editor pop-up menu shows them.
class IEditorContentOperations
{
public:
    virtual ~IEditorContentOperations() = default;
    virtual TNotifyEvent GetLoadFromFileEvent() = 0;
    virtual TNotifyEvent GetSaveToFileEvent() = 0;
    virtual TNotifyEvent GetShowContentEvent() = 0;
    virtual TNotifyEvent GetDeleteContentEvent() = 0;
};

// The pop-up menu of a control with content operations: load, save, show
// and delete, with the shared action images.
class TPzXEditorPopUpMenu : public TPopupMenu
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXEditorPopUpMenu(TComponent* owner);

private:
    void AddItem(const QString& caption, const TNotifyEvent& handler, const QString& imageName);
};

// The default file extension a content control offers when saving.
using TGetTextFileExt = std::function<QString(TField* field)>;

// A combo box that shows Items while it stores Values, index by index.
class TPzXDBComboBox : public TPzXBoundWinHost<TDBComboBox, false, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBComboBox(TComponent* owner);
    ~TPzXDBComboBox() override;

    bool IsEmpty() const;
    TStrings* Values() const { return FValues.get(); }
    void SetValues(TStrings* value) { FValues->Assign(value); }
    // The shown text of a stored value, and back.
    QString ValueToDisplay(const QString& value) const;
    QString DisplayToValue(const QString& text) const;
    // The first entry of `list` equal to `text`, else the shown item equal
    // to it with case ignored; -1 when none.
    int SearchText(const QString& text, const TStrings* list) const;
    // The text the combo shows now (edit text, or the chosen item).
    QString ComboText() const;

protected:
    void DoExit() override;

private:
    void ComboDataChange();
    void ComboUpdateData();
    void ShowComboText(const QString& text);
    // Whether the link is editing or could start editing now.
    bool CanEnterEdit() const;

    std::unique_ptr<TStringList> FValues;
};

class TPzXDBListBox : public TPzXBoundWinHost<TDBListBox, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBListBox(TComponent* owner);
    bool IsEmpty() const;
};

// A memo that loads its field from a text file, saves its text, edits it
// in the text-editor window and clears it, from its pop-up menu.
class TPzXDBMemo : public TPzXBoundWinHost<TDBMemo, true, false>, public IEditorContentOperations
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBMemo(TComponent* owner);

    bool IsEmpty() const;
    // The stored folder, or the program's default initial folder.
    QString InitialDir() const;
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    const TOpenOptions& OpenDialogOptions() const { return FOpenDialogOptions; }
    void SetOpenDialogOptions(const TOpenOptions& value) { FOpenDialogOptions = value; }
    const TOpenOptions& SaveDialogOptions() const { return FSaveDialogOptions; }
    void SetSaveDialogOptions(const TOpenOptions& value) { FSaveDialogOptions = value; }
    const QString& DialogFilters() const { return FDialogFilters; }
    TPzXEditorPopUpMenu* EditorPopUpMenu() const { return FEditorPopUpMenu; }
    TGetTextFileExt OnGetTextFileExt;

    // Read-only control or no edit state: EDatabaseError before any dialog.
    void LoadFromFile();
    void SaveToFile();
    void ShowContent();
    void DeleteContent();

    TNotifyEvent GetLoadFromFileEvent() override;
    TNotifyEvent GetSaveToFileEvent() override;
    TNotifyEvent GetShowContentEvent() override;
    TNotifyEvent GetDeleteContentEvent() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QString FInitialDir;
    TOpenOptions FOpenDialogOptions;
    TOpenOptions FSaveDialogOptions;
    QString FDialogFilters;
    TPzXEditorPopUpMenu* FEditorPopUpMenu = nullptr;
};

// A rich edit that loads its field from a file, saves its rich text, edits
// it in the rich-text editor window and clears it, from its pop-up menu.
class TPzXDBRichEdit : public TPzXBoundWinHost<TDBRichEdit, true, false>, public IEditorContentOperations
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBRichEdit(TComponent* owner);

    // The text of the lines, trimmed, is empty (formatting alone is empty).
    bool IsEmpty() const;
    QString InitialDir() const;
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    const TOpenOptions& OpenDialogOptions() const { return FOpenDialogOptions; }
    void SetOpenDialogOptions(const TOpenOptions& value) { FOpenDialogOptions = value; }
    const TOpenOptions& SaveDialogOptions() const { return FSaveDialogOptions; }
    void SetSaveDialogOptions(const TOpenOptions& value) { FSaveDialogOptions = value; }
    const QString& DialogFilters() const { return FDialogFilters; }
    TPzXEditorPopUpMenu* EditorPopUpMenu() const { return FEditorPopUpMenu; }
    TGetTextFileExt OnGetTextFileExt;

    void LoadFromFile();
    // Writes the rich text, so that loading the file gives the same content.
    void SaveToFile();
    void ShowContent();
    void DeleteContent();
    void EditorDblClick(TObject* sender) { ShowContent(); }

    TNotifyEvent GetLoadFromFileEvent() override;
    TNotifyEvent GetSaveToFileEvent() override;
    TNotifyEvent GetShowContentEvent() override;
    TNotifyEvent GetDeleteContentEvent() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QString FInitialDir;
    TOpenOptions FOpenDialogOptions;
    TOpenOptions FSaveDialogOptions;
    QString FDialogFilters;
    TPzXEditorPopUpMenu* FEditorPopUpMenu = nullptr;
};

// A data-aware image with a bound label; the picture is stretched.
class TPzXDBImage : public TPzXBoundHost<TDBImage, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBImage(TComponent* owner);
};

class TPzXDBLookupListBox : public TPzXBoundWinHost<TDBLookupListBox, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBLookupListBox(TComponent* owner);
    bool IsEmpty() const;
};

// A lookup combo with a bound label that shows 15 rows when dropped down.
class TPzXDBLookupComboBox : public TPzXBoundWinHost<TDBLookupComboBox, false, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBLookupComboBox(TComponent* owner);
    bool IsEmpty() const;
};

class TPzXDBText : public TDBText
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBText(TComponent* owner);
};

// A data-aware label in a window-coloured box with a dark frame; its height
// follows the text.
class TPzXDBLabel : public TPzXBoundHost<TPzXDBText, false, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBLabel(TComponent* owner);

    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool value);
    QRect ClientRect() const override;
    void Loaded() override;
    void SetParent(TWinControl* parent) override;
    void SetText(const QString& value) override;

protected:
    void FontChanged() override;
    bool HasPaint() const override { return true; }
    void Paint(TCanvas* canvas) override;
    void AlignmentChanged() override;
    void BiDiModeChanged() override;

private:
    void AdjustHeight();
    void PlaceText();

    bool FAutoHeight = true;
};

// A data-aware check box that writes a click into the field at once.
class TPzXDBCheckBox : public TPzXAutoSizeButton<TDBCheckBox>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBCheckBox(TComponent* owner);

    bool ImmediateUpdate() const { return FImmediateUpdate; }
    void SetImmediateUpdate(bool value) { FImmediateUpdate = value; }
    TColor BoxColor() const { return FBoxColor; }
    // Only the width follows the caption; top and height stay.
    void AdjustBounds() override;

protected:
    int BoxRoom() const override { return 16; }
    bool TextOnLeft() const override { return Alignment() == TAlignment::taLeftJustify; }
    void Click() override;

private:
    bool FImmediateUpdate = true;
    TColor FBoxColor = clWindow;
};

// A data-aware radio group that writes a click into the field at once.
class TPzXDBRadioGroup : public TDBRadioGroup
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBRadioGroup(TComponent* owner);

    bool ImmediateUpdate() const { return FImmediateUpdate; }
    void SetImmediateUpdate(bool value) { FImmediateUpdate = value; }

protected:
    void Click() override;

private:
    bool FImmediateUpdate = true;
};

enum class TButtonsStyle { bsDefault, bsLinux };
TAVORIN_ENUM_NAMES(TButtonsStyle, "bsDefault", "bsLinux");
enum class TNavInsMode { imInsert, imAppend };
TAVORIN_ENUM_NAMES(TNavInsMode, "imInsert", "imAppend");

// A record navigator that can append instead of insert and can take a
// second set of button images.
class TPzXDBNavigator : public TDBNavigator
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBNavigator(TComponent* owner);

    TButtonsStyle ButtonsStyle() const { return FButtonsStyle; }
    // Loads the twelve images of the style; a missing one raises
    // EResNotFound, keeping the images already loaded and the old style.
    void SetButtonsStyle(TButtonsStyle value);
    TNavInsMode InsertMode() const { return FInsertMode; }
    void SetInsertMode(TNavInsMode value) { FInsertMode = value; }
    QToolButton* GetButton(TNavigateBtn index) const { return Button(index); }
    // The resource name of a button's image in a style.
    static QString GlyphResourceName(TButtonsStyle style, TNavigateBtn button);

    void BtnClick(TNavigateBtn index) override;

private:
    void LoadGlyphs(TButtonsStyle style);

    TButtonsStyle FButtonsStyle = TButtonsStyle::bsDefault;
    TNavInsMode FInsertMode = TNavInsMode::imInsert;
};

void RegisterPzXDBControlClasses();
