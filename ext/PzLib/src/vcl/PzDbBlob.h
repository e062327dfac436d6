#pragma once

// The data-aware panel for a blob or memo field. It does not show the field
// itself: it makes viewers from the registered viewer classes, asks each in
// turn to show the field's content and keeps the first that can. It loads
// the field from a file, saves it to one, opens it in an outside program
// and clears it, from its pop-up menu, the keyboard (Insert, Delete), a
// double click or the generic viewer's buttons.
//
// Viewer classes are found by name in the platform's class registry, whose
// factories make them with the panel as owner. Three come with the unit and
// are registered by StartPzDbBlob: the image viewer (first), the generic
// viewer (four buttons) and, for memo fields, the text viewer.
//
// For the auto-layout panel: make it with `new TPzDbBlob(owner)`, then
// SetParent, SetDataSource, SetDataField; `TPzDbBlob::IsHTMLViewerRegistered()`
// chooses it for HTML memo fields; SetIconFontsImageList hands it the glyphs.

#include "PzDbBlobPicture.h"
#include "PzGraphicUtils.h"
#include "PzXBoundHost.h"

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FieldDataLink.h"
#include "Menus.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QByteArray;
class TCustomImageList;
class TDataSource;
class TField;
class TMemo;
class TPzDbBlob;
class TPzDbBlobCustomViewer;
class TPzXBitBtn;
class TPzXPanel;
class TStream;
class TStringList;

enum class TBlobFileOperation { boBeforeLoad, boAfterLoad, boBeforeSave, boAfterSave, boBeforeShow, boAfterShow,
                                boBeforeDelete, boAfterDelete };
TAVORIN_ENUM_NAMES(TBlobFileOperation, "boBeforeLoad", "boAfterLoad", "boBeforeSave", "boAfterSave", "boBeforeShow",
                   "boAfterShow", "boBeforeDelete", "boAfterDelete");

// The default extension the generic viewer offers when saving.
using TGetBlobFileExt = std::function<QString(TField* Field)>;
// Fired before and after each file operation; FileName may be changed by
// the "before" events of loading, saving and showing.
using TBlobFileOperationEvent =
    std::function<void(TPzDbBlob* Sender, TBlobFileOperation Operation, QString& FileName)>;

// The panel's data link: activation, data events and the other
// notifications reach the panel.
class TPzBlobDataLink : public TFieldDataLink
{
public:
    explicit TPzBlobDataLink(TPzDbBlob* blob);
    TPzDbBlob* DbBlob() const { return FDbBlob; }

protected:
    void ActiveChanged() override;
    // A scroll reaches the panel as a change of the data set.
    void DataSetChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;

private:
    TPzDbBlob* FDbBlob;
};

// The panel's pop-up menu: load, save, show and delete.
class TBlobViewerPopUpMenu : public TPopupMenu
{
    TAVORIN_CLASS_INFO

public:
    explicit TBlobViewerPopUpMenu(TComponent* owner);
    TMenuItem* LoadItem = nullptr;
    TMenuItem* SaveItem = nullptr;
    TMenuItem* ShowItem = nullptr;
    TMenuItem* DeleteItem = nullptr;

private:
    TMenuItem* AddItem(const QString& caption, TNotifyEvent onClick);
};

class TPzDbBlob : public TPzXBoundHost<TCustomPanel, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDbBlob(TComponent* owner);
    ~TPzDbBlob() override;

    // True without a blob field or while the field is null.
    bool IsEmpty() const;
    TField* Field() const { return FDataLink->Field(); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& value);
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    // The panel's cursor, given to the showing control of every viewer too.
    void SetCursor(TCursor value);
    // The stored folder of the file dialogs, or the program's default.
    QString InitialDir() const;
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    const TOpenOptions& OpenDialogOptions() const { return FOpenDialogOptions; }
    void SetOpenDialogOptions(const TOpenOptions& value) { FOpenDialogOptions = value; }
    const TOpenOptions& SaveDialogOptions() const { return FSaveDialogOptions; }
    void SetSaveDialogOptions(const TOpenOptions& value) { FSaveDialogOptions = value; }
    // Only the generic viewer may show the content.
    bool UseOnlyGenericViewer() const { return FUseOnlyGenericViewer; }
    void SetUseOnlyGenericViewer(bool value);
    // The glyphs of the generic viewer's buttons; forgotten when freed.
    TCustomImageList* IconFontsImageList() const { return FIconFontsImageList; }
    void SetIconFontsImageList(TCustomImageList* value);

    TPzBlobDataLink* DataLink() const { return FDataLink.get(); }
    // The viewer that shows the content now, or nullptr.
    TPzDbBlobCustomViewer* CurrentViewer() const { return FCurrentViewer; }
    // One line per viewer class name, its object the viewer.
    const TStringList* ViewerList() const { return FViewerList.get(); }
    int ViewerCount() const;
    TPzDbBlobCustomViewer* Viewers(int index) const;
    // The open-dialog filters of all viewers.
    const QString& OpenDialogFilters() const { return FOpenDialogFilters; }
    TBlobViewerPopUpMenu* BlobViewerPopUpMenu() const { return FBlobViewerPopUpMenu; }

    TGetBlobFileExt OnGetBlobFileExt;
    TBlobFileOperationEvent OnBlobFileOperation;

    // Read-only panel: ERR_READONLY_FIELD; no edit state: ERR_NO_EDITING_DATASET;
    // both before any dialog or event. Then the open dialog, and the chosen
    // file becomes the field's value.
    virtual void LoadBlobFromFile();
    // The save dialog with the current viewer's filter; the field's value
    // becomes the chosen file.
    virtual void SaveBlobToFile();
    // No edit state: ERR_NO_EDITING_DATASET; then the field is emptied.
    virtual void ClearBlobContent();
    // Opens the content in the program the desktop chooses: through the
    // current viewer, or from a new file in the user's temporary folder.
    // UNSUPPORTED_FILE when no extension can be named.
    void ShowBlobContent(TObject* Sender);
    // Chooses and shows the viewer for the field's content.
    void RefreshViewers();

    // The viewer classes by name: registered also with the class registry;
    // a name already listed (ASCII case ignored) is kept once; new names go
    // to the head of their list.
    static void RegisterViewerClass(const TClassInfo& BlobViewerClass);
    static void RegisterTextViewerClass(const TClassInfo& TextViewerClass);
    static void RegisterHTMLViewerClass(const TClassInfo& HTMLViewerClass);
    static void UnregisterViewerClass(const TClassInfo& BlobViewerClass);
    static void UnRegisterTextViewerClass(const TClassInfo& TextViewerClass);
    static void UnRegisterHTMLViewerClass(const TClassInfo& HTMLViewerClass);
    static bool IsViewerRegistered();
    static bool IsTextViewerRegistered();
    static bool IsHTMLViewerRegistered();
    // The lists' class names, in order (empty for a list not made).
    static QStringList ViewerClassNames();
    static QStringList TextViewerClassNames();
    static QStringList HTMLViewerClassNames();
    // The image list every panel made afterwards takes.
    static void RegisterBlobViewerImageList(TCustomImageList* AImageList);
    static TCustomImageList* RegisteredBlobViewerImageList();

    void SetParent(TWinControl* parent) override;
    // After the platform: Delete empties the field, Insert loads a file.
    void KeyDown(TWord& key, const TShiftState& shift) override;

    // The bytes a file of the field holds: a memo's text as UTF-8, any other
    // blob as it is. Reading follows the text rule for memos.
    static QByteArray FieldFileBytes(TField* field);
    static void LoadFieldFromBytes(TField* field, const QByteArray& bytes);

protected:
    // Notifications of the data link.
    virtual void DataLayoutChanged() {}
    virtual void DataRecordChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataActiveChanged();
    virtual void DataUpdateData() {}
    virtual void DataEditingChanged() {}

    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TPzBlobDataLink;
    friend class TPzDbBlobCustomViewer;

    bool Designing() const;
    bool HasActiveBlobField() const;
    // Makes the viewers the field asks for; false when none can be chosen.
    bool ChooseViewerClasses();
    void CreateViewers(const QStringList& classNames);
    void DataEvent();
    void FileOperation(TBlobFileOperation operation, QString& fileName);
    void CheckCanEdit();
    quintptr OwnerWindow() const;

    std::unique_ptr<TPzBlobDataLink> FDataLink;
    std::unique_ptr<TStringList> FViewerList;
    QString FOpenDialogFilters;
    TBlobViewerPopUpMenu* FBlobViewerPopUpMenu = nullptr;
    TPzDbBlobCustomViewer* FCurrentViewer = nullptr;
    TCustomImageList* FIconFontsImageList = nullptr;
    QString FInitialDir;
    TOpenOptions FOpenDialogOptions;
    TOpenOptions FSaveDialogOptions;
    bool FUseOnlyGenericViewer = false;
};

// A viewer: never shown itself, it makes the control that shows the
// content, placed on its panel and filling it. The panel makes each viewer
// through its class's factory and then calls InitViewer.
class TPzDbBlobCustomViewer : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    // `owner` is the panel.
    explicit TPzDbBlobCustomViewer(TComponent* owner);
    ~TPzDbBlobCustomViewer() override;

    TPzDbBlob* DbBlob() const { return FDbBlob; }
    // The control that shows the content (nullptr before InitViewer).
    TControl* Viewer() const { return FViewer; }
    // Makes and places the showing control.
    void InitViewer();

    // The filter this viewer adds to the open dialog.
    virtual QString GetOpenDialogFilter() = 0;
    // The filter and default extension for saving; the base takes the
    // extension from the panel's OnGetBlobFileExt when assigned.
    virtual QString GetSaveDialogFilter(QString& DefaultExt);
    virtual void ViewerResized() {}
    // Opens the content outside the program; true when done.
    virtual bool ShowInExternalProgram(TField* Field, const QString& FileName);
    // Loads the field into the showing control, visible exactly when shown.
    bool UpdateBlobViewer();
    void HideBlobViewer();

protected:
    virtual TControl* CreateViewer() = 0;
    // Shows the content read from the stream; true when shown.
    virtual bool LoadViewer(TStream* Stream) = 0;
    virtual bool ClearViewer() = 0;
    void Notification(TComponent* component, TOperation operation) override;

    TControl* FViewer = nullptr;

private:
    TPzDbBlob* FDbBlob;
};

// Pictures: the format comes from the first bytes; the picture is decoded
// by Qt's reader of that format. Without a reader, or for bytes that do not
// decode, the picture is emptied and the viewer answers false.
class TPzDbBlobImageViewer : public TPzDbBlobCustomViewer
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDbBlobImageViewer(TComponent* owner);
    TImage* Image() const { return static_cast<TImage*>(FViewer); }
    TGraphicFileFormat FileFormatLoaded() const { return FFileFormatLoaded; }

    QString GetOpenDialogFilter() override;
    QString GetSaveDialogFilter(QString& DefaultExt) override;
    // For a blob whose picture format is known: the bytes, unchanged, go to
    // FileName with the format's extension, or else to a new file in the
    // user's temporary folder, which the desktop then opens.
    bool ShowInExternalProgram(TField* Field, const QString& FileName) override;

protected:
    TControl* CreateViewer() override;
    bool LoadViewer(TStream* Stream) override;
    bool ClearViewer() override;

private:
    TGraphicFileFormat FFileFormatLoaded = TGraphicFileFormat::gffUnknown;
};

// Text in a read-only memo with both scroll bars and the panel's menu.
class TPzDbBlobTextViewer : public TPzDbBlobCustomViewer
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDbBlobTextViewer(TComponent* owner);
    TMemo* Memo() const;

    QString GetOpenDialogFilter() override;
    QString GetSaveDialogFilter(QString& DefaultExt) override;

protected:
    TControl* CreateViewer() override;
    bool LoadViewer(TStream* Stream) override;
    bool ClearViewer() override;
};

// Four buttons: load, save, view, delete. A blob that starts like a PDF
// document takes the registered ".pdf" file type, if there is one.
class TPzDbBlobGenericViewer : public TPzDbBlobCustomViewer
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDbBlobGenericViewer(TComponent* owner);
    ~TPzDbBlobGenericViewer() override;

    // The file types: one line "DefaultExt=FileDesc" each, FileDesc a
    // complete filter pair ("PDF documents|*.pdf").
    static void AddFileType(const QString& DefaultExt, const QString& FileDesc);
    static void RemoveFileType(const QString& DefaultExt);
    static QStringList FileTypes();

    QString GetOpenDialogFilter() override;
    QString GetSaveDialogFilter(QString& DefaultExt) override;
    void ViewerResized() override;

    TPzXPanel* ButtonsPanel() const { return FButtonsPanel; }
    TPzXBitBtn* LoadButton() const { return FLoadButton; }
    TPzXBitBtn* SaveButton() const { return FSaveButton; }
    TPzXBitBtn* ViewButton() const { return FViewButton; }
    TPzXBitBtn* EmptyButton() const { return FEmptyButton; }
    // The index of the recognised file type, -1 for none.
    int CurrentFileType() const { return FCurrentFileType; }
    // The glyph name the view button shows.
    const QString& ViewGlyphName() const { return FViewGlyphName; }
    // Draws the buttons' glyphs again from the panel's image list.
    void UpdateGlyphs();

protected:
    TControl* CreateViewer() override;
    bool LoadViewer(TStream* Stream) override;
    bool ClearViewer() override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual TPzXBitBtn* CreateButton(const QString& Caption, const QString& Hint, const QString& GlyphName,
                                     TNotifyEvent OnClick);

private:
    void ArrangeButtons();
    void SetGlyph(TPzXBitBtn* button, const QString& glyphName);
    QImage GlyphImage(const QString& glyphName) const;
    bool FieldCanModify() const;

    TPzXPanel* FButtonsPanel = nullptr;
    TPzXBitBtn* FLoadButton = nullptr;
    TPzXBitBtn* FSaveButton = nullptr;
    TPzXBitBtn* FViewButton = nullptr;
    TPzXBitBtn* FEmptyButton = nullptr;
    int FCurrentFileType = -1;
    QString FViewGlyphName;
};

// Writes `bytes` to a new file "YYYYMMDDHHNNSS" + extension in `folder`
// (a counter "-N" before the extension when the name is taken): created
// exclusively, never through an existing name or link, readable by the
// user only. Returns the path; EFCreateError / EInOutError name the file.
QString SaveBytesToTimestampFile(const QString& folder, const QString& extension, const QByteArray& bytes);

// Registers the classes with the class registry; StartPzDbBlob fills the
// viewer lists and offers the file opener as PDF viewer; FinishPzDbBlob
// takes the unit's classes out again.
void RegisterPzDbBlobClasses();
void StartPzDbBlob();
void FinishPzDbBlob();
