/*
 * Shows the picture whose file name is stored in a data field, and lets the user choose another by
 * double click or Insert, or clear it with Delete. Data link events and the setters for field and
 * folder lead to ShowImage, which turns the field's text into a path, loads the child image and
 * sets caption and hint. Choosing runs the other way: LoadImageFromFile starts editing,
 * SelectImageFile runs the dialog and may copy the file, and SetImageField stores the name. With
 * an images folder in use the field holds a bare name, so reading and writing must agree on that
 * folder.
 */
#include "PzXDbImage.h"

#include "PzGraphicUtils.h"
#include "PzLibMessages.h"
#include "PzMultiLanguage.h"
#include "PzStrUtils.h"
#include "PzWin32.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "Keys.h"
#include "Reflection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>

namespace {

QString CONFIRM_REPLACE_IMAGE()
{
    return GetMsgMultiLanguage(QStringLiteral("PzLibMessages"), QStringLiteral("CONFIRM_REPLACE_IMAGE"),
                               QStringLiteral("Nella cartella c'è già un'altra immagine \"%s\": sostituirla?"),
                               QStringLiteral("The folder already holds another picture \"%s\": replace it?"));
}

// A file that cannot be opened counts as different, so the caller asks before replacing it.
// Comparing sizes first avoids reading files that cannot match.
bool SameBytes(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll();
}

[[noreturn]] void RaiseNoChangeDir(int helpContext)
{
    EInOutError error(PzLibMessages::ERR_NO_CHANGE_DIR());
    error.SetHelpContext(helpContext);
    throw error;
}

} // namespace

TPzXImageDataLink::TPzXImageDataLink(TPzXDbImageLink* control) : FImageControl(control)
{
    SetControl(control);
    OnDataChange = [this](TObject*) { FImageControl->ShowImage(); };
    OnActiveChange = [this](TObject*) { FImageControl->ShowImage(); };
}

const TClassInfo& TPzXDbImageLink::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzXDbImageLink> b("TPzXDbImageLink");
        b.Parent<TCustomPanel>().Factory<TComponent*>();
        b.Property("BoundCaption", [](const TPzXDbImageLink& c) { return c.BoundCaption(); },
                   [](TPzXDbImageLink& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzXDbImageLink& c) { return c.BoundLabel(); });
        b.Property("DataField", &TPzXDbImageLink::DataField, &TPzXDbImageLink::SetDataField);
        b.Property("DataSource", &TPzXDbImageLink::DataSource, &TPzXDbImageLink::SetDataSource);
        b.Property("ReadOnly", &TPzXDbImageLink::ReadOnly, &TPzXDbImageLink::SetReadOnly).Default(false);
        // Reads the stored value rather than ImagesPath(), so an unset folder shows as empty
        // instead of as the default folder.
        b.Property("ImagesPath", [](const TPzXDbImageLink& c) { return c.FImagesPath; },
                   [](TPzXDbImageLink& c, const QString& v) { c.SetImagesPath(v); });
        b.Property("EmptyCaptionStyle", &TPzXDbImageLink::EmptyCaptionStyle, &TPzXDbImageLink::SetEmptyCaptionStyle)
            .Default(TDbImageLinkEmptyCaptionStyle::csDisplayLabel);
        return b;
    }());
    return info;
}

TPzXDbImageLink::TPzXDbImageLink(TComponent* owner)
    : TPzXBoundHost(owner), FDataLink(std::make_unique<TPzXImageDataLink>(this))
{
    FImage = CreateImage();
    SetParentBackground(false);
    SetCursor(crHandPoint);
    SetParentColor(true);
    SetBevelOuter(TBevelCut::bvLowered);
    SetBorderWidth(4);
    SetTabStop(true);
    OnDblClick = [this](TObject*) { LoadImageFromFile(); };
}

TPzXDbImageLink::~TPzXDbImageLink()
{
    // The link's handlers call ShowImage on this control, so the link goes before the rest is torn
    // down.
    FDataLink.reset();
}

TImage* TPzXDbImageLink::CreateImage()
{
    auto* image = new TImage(this);
    image->SetAlign(TAlign::alClient);
    image->SetCenter(true);
    image->SetProportional(true);
    image->SetStretch(true);
    image->SetCursor(crHandPoint);
    // The image fills the client area and receives the clicks, so it hands focus to the panel,
    // whose KeyDown handles Delete and Insert.
    image->OnClick = [this](TObject*) {
        if (!Designing() && CanFocus())
            SetFocus();
    };
    image->OnDblClick = [this](TObject*) { LoadImageFromFile(); };
    image->SetParent(this);
    return image;
}

bool TPzXDbImageLink::Designing() const
{
    return ComponentState().Contains(TComponentStateFlag::csDesigning);
}

void TPzXDbImageLink::SetDataSource(TDataSource* value)
{
    if (value == FDataLink->DataSource())
        return;
    // The free notification follows the current source: dropped from the old one, requested from
    // the new one. Notification relies on it to clear the link when the source is destroyed.
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
}

void TPzXDbImageLink::SetDataField(const QString& value)
{
    FDataLink->SetFieldName(value);
    ShowImage();
}

void TPzXDbImageLink::Notification(TComponent* component, TOperation operation)
{
    TPzXBoundHost::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    if (FDataLink && component == FDataLink->DataSource())
        SetDataSource(nullptr);
    // The other methods test FImage for null, so the control outlives its child image.
    if (component == FImage)
        FImage = nullptr;
}

QString TPzXDbImageLink::ImagesPath() const
{
    return FImagesPath.isEmpty() ? GetDefaultImagesPath() : FImagesPath;
}

void TPzXDbImageLink::SetImagesPath(const QString& value)
{
    // Empty stays empty, which selects the default folder. Otherwise the path ends in a backslash,
    // because ImageFileName joins folder and name without adding a separator.
    FImagesPath = value.isEmpty() ? QString() : ToDirPathWithBackslash(NormalizePathDelimiters(value));
    ShowImage();
}

void TPzXDbImageLink::SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle value)
{
    FEmptyCaptionStyle = value;
    UpdateEmptyCaption();
}

// Returns an empty string when there is no field or no text, which callers take as "no picture".
// With the folder C:\Img\, "cat.png" gives C:\Img\cat.png, while D:\Other\cat.png is returned
// unchanged.
QString TPzXDbImageLink::ImageFileName() const
{
    TField* field = Field();
    const QString text = field ? field->Text() : QString();
    if (text.isEmpty())
        return QString();
    // A bare name belongs to the images folder; the current folder is
    // never searched for it.
    const QString folder = ImagesPath();
    if (!folder.isEmpty() && ExtractFilePath(text).isEmpty())
        return folder + text;
    return text;
}

QString TPzXDbImageLink::EmptyCaption() const
{
    switch (FEmptyCaptionStyle) {
    case TDbImageLinkEmptyCaptionStyle::csDisplayLabel: return Field() ? Field()->DisplayLabel() : QString();
    case TDbImageLinkEmptyCaptionStyle::csSize:
        // The border is taken off both sides: a 200 by 100 client area with border width 4 gives
        // "192x92".
        return QStringLiteral("%1x%2").arg(ClientWidth() - 2 * BorderWidth()).arg(ClientHeight() - 2 * BorderWidth());
    case TDbImageLinkEmptyCaptionStyle::csNone: break;
    }
    return QString();
}

bool TPzXDbImageLink::isEmpty() const
{
    return !FImage || FImage->Image().isNull();
}

// Each path without a loaded picture clears the image, so the previous record's picture never
// stays visible.
void TPzXDbImageLink::ShowImage()
{
    if (!FImage)
        return;
    if (!FDataLink->Active()) {
        FImage->SetImage(QImage());
        SetText(EmptyCaption());
        UpdateHint();
        return;
    }
    const QString name = ImageFileName();
    if (!name.isEmpty()) {
        QImage picture;
        // A file that exists but cannot be decoded ends in the same "not found" caption as a
        // missing one.
        if (FileExists(name) && picture.load(name)) {
            FImage->SetImage(picture);
            SetText(QString());
        } else {
            FImage->SetImage(QImage());
            SetText(Format(PzLibMessages::IMAGE_NOT_FOUND(), {ExtractFileName(name)}));
        }
    } else {
        FImage->SetImage(QImage());
        SetText(EmptyCaption());
    }
    UpdateHint();
}

void TPzXDbImageLink::ActiveChanged()
{
    ShowImage();
}

void TPzXDbImageLink::UpdateHint()
{
    const QString name = ImageFileName();
    QString hint;
    if (!name.isEmpty())
        hint = EmptyCaption() + QStringLiteral("\r\n") + name;
    else if (Field())
        hint = Field()->DisplayLabel();
    SetHint(hint);
    // The image covers the panel, so it needs the same hint.
    if (FImage)
        FImage->SetHint(hint);
}

void TPzXDbImageLink::UpdateEmptyCaption()
{
    // Both tests are needed: a named file that failed to load also leaves the image empty, and its
    // "not found" caption must stay.
    if (isEmpty() && ImageFileName().isEmpty())
        SetText(EmptyCaption());
}

void TPzXDbImageLink::Resize()
{
    TPzXBoundHost::Resize();
    // The csSize caption depends on the client size, so it is recomputed here.
    UpdateEmptyCaption();
}

void TPzXDbImageLink::SetParent(TWinControl* parent)
{
    TPzXBoundHost::SetParent(parent);
    if (Text().isEmpty() && isEmpty())
        SetText(EmptyCaption());
}

void TPzXDbImageLink::DoEnter()
{
    TPzXBoundHost::DoEnter();
    SetColor(GetStyledColor(clWindow));
}

void TPzXDbImageLink::DoExit()
{
    TPzXBoundHost::DoExit();
    SetParentColor(true);
}

void TPzXDbImageLink::KeyDown(TWord& key, const TShiftState& shift)
{
    TPzXBoundHost::KeyDown(key, shift);
    // The inherited handler runs first and receives the key by reference, so a key it changes is
    // not acted on here.
    if (key == VK_DELETE) {
        SetImageField(QString());
    } else if (key == VK_INSERT) {
        FDataLink->Edit();
        LoadImageFromFile();
    }
}

void TPzXDbImageLink::LoadImageFromFile()
{
    // Editing starts before the dialog opens, so nobody picks a file for a record that cannot be
    // changed.
    if (!FDataLink->Edit())
        DatabaseError(PzLibMessages::ERR_NO_EDITING_DATASET());
    QString name = ImageFileName();
    // A path with no file part opens the dialog in the images folder and makes it the copy target.
    if (name.isEmpty())
        name = ImagesPath();
    // SelectImageFile already shows the new picture before the field is set, so the old one is
    // kept to be restored if storing the name throws.
    const QImage kept = FImage ? FImage->Image() : QImage();
    if (!SelectImageFile(name, FImage, QString(), 2, 0))
        return;
    try {
        SetImageField(name);
        UpdateHint();
    } catch (...) {
        if (FImage)
            FImage->SetImage(kept);
        throw;
    }
}

void TPzXDbImageLink::SetImageField(const QString& fileName)
{
    const QString folder = ImagesPath();
    // Only the bare name is stored when a folder is in use, so a file elsewhere could not be found
    // again. The check comes before Edit and raises with the field untouched; an empty name skips
    // it and clears the field.
    if (!folder.isEmpty() && !fileName.isEmpty() && !SameExpandedFileName(ExtractFilePath(fileName), folder))
        RaiseNoChangeDir(2000);
    // A record that cannot be edited keeps its field.
    if (!FDataLink->Edit())
        return;
    if (TField* field = Field())
        field->SetAsString(folder.isEmpty() ? fileName : ExtractFileName(fileName));
    FDataLink->Modified();
}

bool SelectImageFile(QString& fileName, TImage* image, const QString& defaultFileName, int pathMode,
                     int helpContext)
{
    const QString folder = ExtractFilePath(fileName);
    TOpenDialog dialog(nullptr);
    dialog.InitialDir = folder;
    dialog.FileName = ExtractFileName(fileName);
    dialog.Filter = BuildPictureFilter(true);
    dialog.Options = TOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing};
    if (!dialog.Execute())
        return false;
    const QString chosen = dialog.FileName;
    if (pathMode != 0 && !folder.isEmpty() && !SameExpandedFileName(ExtractFilePath(chosen), folder)) {
        if (pathMode == 1)
            RaiseNoChangeDir(helpContext);
        const QString target = IncludeTrailingPathDelimiter(folder) + ExtractFileName(chosen);
        // Other records may show the picture already there under that name.
        if (FileExists(target) && !SameBytes(chosen, target)
            && MessageDlg(Format(CONFIRM_REPLACE_IMAGE(), {ExtractFileName(chosen)}), TMsgDlgType::mtConfirmation,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, helpContext)
                   != mrYes)
            return false;
        CopyFileIfChanged(chosen, target, false);
        fileName = target;
    } else {
        fileName = chosen;
    }
    // If neither the chosen file nor the default one loads, the image keeps its current picture
    // and the result is still true.
    if (image) {
        QImage picture;
        if (!ExtractFileName(fileName).isEmpty() && picture.load(fileName))
            image->SetImage(picture);
        else if (!defaultFileName.isEmpty() && picture.load(defaultFileName))
            image->SetImage(picture);
    }
    return true;
}

void RegisterPzXDbImageClasses()
{
    // The lookup makes repeated calls harmless.
    if (!FindClass(TPzXDbImageLink::ClassInfo().Name()))
        RegisterClass(TPzXDbImageLink::ClassInfo());
}
