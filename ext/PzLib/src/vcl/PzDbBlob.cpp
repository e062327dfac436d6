/*
 * Shows a blob field inside a panel and lets the user load, save, clear or open its content.
 * Notices of a changed data set or field end in RefreshViewers, which picks the class names
 * registered for the kind of field, creates missing viewers and shows the first one that accepts
 * the content. That viewer then supplies the save filter and the file extension. The registries
 * and the registered image list are shared by all panels, so viewer classes must be registered, as
 * StartPzDbBlob does, before a panel can choose among them.
 */
#include "PzDbBlob.h"

#include "CVPDFUtils.h"
#include "PzCommonMessages.h"
#include "PzFields.h"
#include "PzLibMessages.h"
#include "PzLibVclResources.h"
#include "PzMultiLanguage.h"
#include "PzWin32.h"
#include "PzXButtons.h"
#include "PzXExtCtrls.h"

#include "CodePage1252.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "Forms.h"
#include "ImgList.h"
#include "Keys.h"
#include "Reflection.h"
#include "StdCtrls.h"
#include "Streams.h"
#include "StringList.h"
#include "Strings.h"

#include <QDateTime>
#include <QFile>
#include <QPixmap>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// --- Unit-wide registries --------------------------------------------------

std::unique_ptr<QStringList>& ViewerClasses()
{
    // A null list means that nothing is registered. The static lives inside the function, so it is
    // built on first use and does not depend on the start order of other source files.
    static std::unique_ptr<QStringList> list;
    return list;
}

std::unique_ptr<QStringList>& TextViewerClasses()
{
    static std::unique_ptr<QStringList> list;
    return list;
}

std::unique_ptr<QStringList>& HTMLViewerClasses()
{
    static std::unique_ptr<QStringList> list;
    return list;
}

std::unique_ptr<TStringList>& GenericFileTypes()
{
    static std::unique_ptr<TStringList> list;
    return list;
}

TCustomImageList*& RegisteredImageList()
{
    // Callers get a reference to the pointer itself, so they can replace it as well as read it.
    // The image list is not owned here.
    static TCustomImageList* list = nullptr;
    return list;
}

// Forgets the registered image list when it is freed.
class TImageListWatcher : public TComponent
{
public:
    TImageListWatcher() : TComponent(nullptr) {}

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove && component == RegisteredImageList())
            RegisteredImageList() = nullptr;
    }
};

std::unique_ptr<TImageListWatcher>& ImageListWatcher()
{
    static std::unique_ptr<TImageListWatcher> watcher;
    return watcher;
}

// Adds a class name once, compared without regard to case, and makes the class known to FindClass,
// through which CreateViewers later builds it. New names go to the front: after the generic and
// then the image viewer the list reads image, generic.
void RegisterIn(std::unique_ptr<QStringList>& list, const TClassInfo& info)
{
    if (list)
        for (const QString& name : *list)
            if (SameText(name, info.Name()))
                return;
    if (!FindClass(info.Name()))
        RegisterClass(info);
    if (!list)
        list = std::make_unique<QStringList>();
    list->prepend(info.Name());
}

void UnregisterFrom(std::unique_ptr<QStringList>& list, const TClassInfo& info)
{
    if (!list)
        return;
    for (int i = 0; i < list->size(); ++i)
        if (SameText(list->at(i), info.Name())) {
            list->removeAt(i);
            break;
        }
    if (list->isEmpty())
        list.reset();
}

QStringList Names(const std::unique_ptr<QStringList>& list)
{
    return list ? *list : QStringList();
}

bool IsMemo(const TField* field)
{
    return field && field->InheritsFrom(TMemoField::ClassInfo());
}

bool IsPzMemo(const TField* field)
{
    return field
           && (field->InheritsFrom(TPzMemoField::ClassInfo()) || field->InheritsFrom(TPzWideMemoField::ClassInfo()));
}

// Turns "pdf" into ".pdf" and leaves ".pdf" and an empty text alone, so a file name can be built
// by plain joining.
QString NormalExtension(const QString& extension)
{
    if (extension.isEmpty() || extension.startsWith(u'.'))
        return extension;
    return u'.' + extension;
}

// The generic viewer answers *.* for content it does not recognise, so that counts as no extension
// too.
bool NoExtension(const QString& extension)
{
    return extension.isEmpty() || extension == QLatin1String("*.*");
}

QString INI_FILTER()
{
    return GetMsgMultiLanguage(QStringLiteral("PzCommonMessages"), QStringLiteral("INI_FILTER"),
                               QStringLiteral("File di configurazione (*.ini)|*.ini"),
                               QStringLiteral("Configuration files (*.ini)|*.ini"));
}

const TOpenOptions NoOptions{};

} // namespace

// --- Files of the temporary folder -----------------------------------------

QString SaveBytesToTimestampFile(const QString& folder, const QString& extension, const QByteArray& bytes)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString base = IncludeTrailingPathDelimiter(folder) + stamp;
    const QString ext = NormalExtension(extension);
    // Names are tried in order: the stamp alone, then stamp-1 up to stamp-999, so files made
    // within one second get different names. Only a name that already exists leads to the next
    // try; another failure to create raises at once.
    for (int n = 0; n <= 999; ++n) {
        const QString name = n == 0 ? base + ext : base + QStringLiteral("-%1").arg(n) + ext;
        const QByteArray native = QFile::encodeName(name);
        // O_EXCL: a name that exists, a link included, is never opened.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        }
        const char* data = bytes.constData();
        qint64 left = bytes.size();
        // The system may take fewer bytes than asked for, so the loop advances by what was
        // written. An interrupted call is repeated.
        while (left > 0) {
            const ssize_t written = ::write(fd, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // The error number is saved first, because close and unlink can overwrite it
                // before the message is made.
                const int error = errno;
                ::close(fd);
                ::unlink(native.constData());
                throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2")
                                      .arg(name, QString::fromLocal8Bit(std::strerror(error))),
                                  error);
            }
            data += written;
            left -= written;
        }
        // A delayed write error may surface only on closing, so a failed close also removes the
        // file and raises.
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(native.constData());
            throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2")
                                  .arg(name, QString::fromLocal8Bit(std::strerror(error))),
                              error);
        }
        return name;
    }
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". No free name is left").arg(base + ext));
}

// --- TPzBlobDataLink --------------------------------------------------------

TPzBlobDataLink::TPzBlobDataLink(TPzDbBlob* blob) : FDbBlob(blob)
{
    SetControl(blob);
}

void TPzBlobDataLink::ActiveChanged()
{
    // The base call comes first so that the link has settled its field before the panel looks at
    // it. The other notices keep the same order.
    TFieldDataLink::ActiveChanged();
    FDbBlob->DataActiveChanged();
}

void TPzBlobDataLink::DataSetChanged()
{
    TFieldDataLink::DataSetChanged();
    FDbBlob->DataSetChanged();
    FDbBlob->DataEvent();
}

void TPzBlobDataLink::EditingChanged()
{
    TFieldDataLink::EditingChanged();
    FDbBlob->DataEditingChanged();
}

void TPzBlobDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    FDbBlob->DataLayoutChanged();
    FDbBlob->DataEvent();
}

void TPzBlobDataLink::RecordChanged(TField* field)
{
    TFieldDataLink::RecordChanged(field);
    FDbBlob->DataRecordChanged();
    // Whole-record notices (entering edit mode) leave the content as it is.
    if (field && field == Field())
        FDbBlob->DataEvent();
}

// --- TBlobViewerPopUpMenu ---------------------------------------------------

const TClassInfo& TBlobViewerPopUpMenu::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TBlobViewerPopUpMenu>("TBlobViewerPopUpMenu").Parent<TPopupMenu>().Factory<TComponent*>());
    return info;
}

TBlobViewerPopUpMenu::TBlobViewerPopUpMenu(TComponent* owner) : TPopupMenu(owner)
{
    // With an owner that is no blob panel the pointer is null and the items do nothing. The cast
    // already works while the panel's constructor body makes this menu, because the object counts
    // as a TPzDbBlob by then.
    auto* blob = dynamic_cast<TPzDbBlob*>(owner);
    auto run = [blob](void (TPzDbBlob::*operation)()) -> TNotifyEvent {
        return [blob, operation](TObject*) {
            if (blob)
                (blob->*operation)();
        };
    };
    LoadItem = AddItem(PzCommonMessages::LOAD_FROM_FILE(), run(&TPzDbBlob::LoadBlobFromFile));
    SaveItem = AddItem(PzCommonMessages::SAVE_TO_FILE(), run(&TPzDbBlob::SaveBlobToFile));
    ShowItem = AddItem(PzCommonMessages::SHOW_CONTENT(), [blob](TObject* sender) {
        if (blob)
            blob->ShowBlobContent(sender);
    });
    DeleteItem = AddItem(PzCommonMessages::DELETE_CONTENT(), run(&TPzDbBlob::ClearBlobContent));
}

TMenuItem* TBlobViewerPopUpMenu::AddItem(const QString& caption, TNotifyEvent onClick)
{
    // An item that cannot be added is freed; the failure goes on.
    auto item = std::make_unique<TMenuItem>(this);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    Items()->Add(item.get());
    return item.release();
}

// --- TPzDbBlob --------------------------------------------------------------

const TClassInfo& TPzDbBlob::ClassInfo()
{
    static const TClassInfo info([] {
        TClassInfoBuilder<TPzDbBlob> b("TPzDbBlob");
        b.Parent<TCustomPanel>().Factory<TComponent*>();
        b.Property("IsEmpty", [](const TPzDbBlob& c) { return c.IsEmpty(); }).Stored(false);
        b.Property("BoundCaption", [](const TPzDbBlob& c) { return c.BoundCaption(); },
                   [](TPzDbBlob& c, const QString& v) { c.SetBoundCaption(v); });
        b.Property("BoundLabel", [](const TPzDbBlob& c) { return c.BoundLabel(); });
        b.Property("Field", [](const TPzDbBlob& c) { return c.Field(); }).Stored(false);
        b.Property("DataField", &TPzDbBlob::DataField, &TPzDbBlob::SetDataField);
        b.Property("DataSource", &TPzDbBlob::DataSource, &TPzDbBlob::SetDataSource);
        b.Property("ReadOnly", &TPzDbBlob::ReadOnly, &TPzDbBlob::SetReadOnly).Default(false);
        b.Property("Cursor", [](const TPzDbBlob& c) { return c.Cursor(); },
                   [](TPzDbBlob& c, TCursor v) { c.SetCursor(v); })
            .Default(crHandPoint);
        b.Property("BevelOuter", [](const TPzDbBlob& c) { return c.BevelOuter(); },
                   [](TPzDbBlob& c, TBevelCut v) { c.SetBevelOuter(v); })
            .Default(TBevelCut::bvLowered);
        // The getter reads the member itself, not InitialDir(), so that the fallback folder is not
        // taken for a value that was set.
        b.Property("InitialDir", [](const TPzDbBlob& c) { return c.FInitialDir; },
                   [](TPzDbBlob& c, const QString& v) { c.SetInitialDir(v); });
        b.Property("OpenDialogOptions", [](const TPzDbBlob& c) { return c.OpenDialogOptions(); },
                   [](TPzDbBlob& c, const TOpenOptions& v) { c.SetOpenDialogOptions(v); });
        b.Property("SaveDialogOptions", [](const TPzDbBlob& c) { return c.SaveDialogOptions(); },
                   [](TPzDbBlob& c, const TOpenOptions& v) { c.SetSaveDialogOptions(v); });
        b.Property("UseOnlyGenericViewer", &TPzDbBlob::UseOnlyGenericViewer, &TPzDbBlob::SetUseOnlyGenericViewer)
            .Default(false);
        b.Property("IconFontsImageList", &TPzDbBlob::IconFontsImageList, &TPzDbBlob::SetIconFontsImageList);
        return b;
    }());
    return info;
}

TPzDbBlob::TPzDbBlob(TComponent* owner)
    : TPzXBoundHost(owner), FDataLink(std::make_unique<TPzBlobDataLink>(this)),
      FViewerList(std::make_unique<TStringList>())
{
    SetParentBackground(false);
    TControl::SetCursor(crHandPoint);
    SetParentColor(true);
    SetBevelOuter(TBevelCut::bvLowered);
    SetBorderWidth(4);
    SetTabStop(true);
    OnClick = [this](TObject*) {
        if (!Designing() && CanFocus())
            SetFocus();
    };
    OnDblClick = [this](TObject*) { LoadBlobFromFile(); };
    FBlobViewerPopUpMenu = new TBlobViewerPopUpMenu(this);
    SetPopupMenu(FBlobViewerPopUpMenu);
    // The registered list is read only at creation, so a list registered later does not reach
    // panels that already exist.
    if (TCustomImageList* list = RegisteredImageList())
        SetIconFontsImageList(list);
}

TPzDbBlob::~TPzDbBlob()
{
    // The destroying state set here makes RefreshViewers return at once from now on.
    Destroying();
    // No notice of the data set may reach a panel being taken apart.
    FDataLink.reset();
    FCurrentViewer = nullptr;
    // The viewers go with their showing controls, before the panel's
    // children are freed.
    while (FViewerList->Count() > 0) {
        TObject* viewer = FViewerList->Objects(FViewerList->Count() - 1);
        // The entry leaves the list before its viewer is deleted, so the removal notice finds no
        // entry pointing to it. Deleting null, which a slot without a viewer holds, has no effect.
        FViewerList->Delete(FViewerList->Count() - 1);
        delete viewer;
    }
    if (FIconFontsImageList)
        FIconFontsImageList->RemoveFreeNotification(this);
}

bool TPzDbBlob::Designing() const
{
    return ComponentState().Contains(TComponentStateFlag::csDesigning);
}

// A missing field and a field that is no blob count as empty, so callers need no check of their
// own.
bool TPzDbBlob::IsEmpty() const
{
    TField* field = Field();
    return !field || !field->IsBlob() || field->IsNull();
}

// This is the condition for opening a blob stream: the field is a blob and its data set is open.
// The link itself is tested because the destructor frees it before the viewers.
bool TPzDbBlob::HasActiveBlobField() const
{
    TField* field = FDataLink ? FDataLink->Field() : nullptr;
    return field && field->IsBlob() && field->DataSet() && field->DataSet()->Active();
}

void TPzDbBlob::SetDataSource(TDataSource* value)
{
    if (value == FDataLink->DataSource())
        return;
    // The notice of the old source is cancelled before the link changes, since the old source is
    // known only through the link.
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
    RefreshViewers();
}

void TPzDbBlob::SetDataField(const QString& value)
{
    FDataLink->SetFieldName(value);
    RefreshViewers();
}

// The viewers' controls fill the panel, so each of them needs the cursor as well.
void TPzDbBlob::SetCursor(TCursor value)
{
    TControl::SetCursor(value);
    for (int i = 0; i < ViewerCount(); ++i)
        if (TPzDbBlobCustomViewer* viewer = Viewers(i); viewer && viewer->Viewer())
            viewer->Viewer()->SetCursor(value);
}

QString TPzDbBlob::InitialDir() const
{
    return FInitialDir.isEmpty() ? GetDefaultInitialDir() : FInitialDir;
}

void TPzDbBlob::SetUseOnlyGenericViewer(bool value)
{
    if (value == FUseOnlyGenericViewer)
        return;
    FUseOnlyGenericViewer = value;
    RefreshViewers();
}

void TPzDbBlob::SetIconFontsImageList(TCustomImageList* value)
{
    if (value == FIconFontsImageList)
        return;
    if (FIconFontsImageList)
        FIconFontsImageList->RemoveFreeNotification(this);
    FIconFontsImageList = value;
    if (value)
        value->FreeNotification(this);
    // This renews all four glyphs. RefreshViewers alone sets at most the glyph of the view button.
    for (int i = 0; i < ViewerCount(); ++i)
        if (auto* generic = dynamic_cast<TPzDbBlobGenericViewer*>(Viewers(i)))
            generic->UpdateGlyphs();
    RefreshViewers();
}

int TPzDbBlob::ViewerCount() const
{
    return FViewerList->Count();
}

// The static cast holds because CreateViewers stores nothing but viewers. The result may be null:
// a name keeps its slot when its class is unknown or its viewer has been freed.
TPzDbBlobCustomViewer* TPzDbBlob::Viewers(int index) const
{
    return static_cast<TPzDbBlobCustomViewer*>(FViewerList->Objects(index));
}

void TPzDbBlob::Notification(TComponent* component, TOperation operation)
{
    TPzXBoundHost::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    if (FDataLink && component == FDataLink->DataSource())
        SetDataSource(nullptr);
    if (component == FIconFontsImageList) {
        FIconFontsImageList = nullptr;
        for (int i = 0; i < ViewerCount(); ++i)
            if (auto* generic = dynamic_cast<TPzDbBlobGenericViewer*>(Viewers(i)))
                generic->UpdateGlyphs();
    }
    if (component == FBlobViewerPopUpMenu)
        FBlobViewerPopUpMenu = nullptr;
    if (FViewerList)
        for (int i = FViewerList->Count() - 1; i >= 0; --i)
            if (FViewerList->Objects(i) == component) {
                // The name stays and only the object is cleared, so the order is kept and
                // CreateViewers can fill the slot again.
                FViewerList->PutObject(i, nullptr);
                if (FCurrentViewer == component)
                    FCurrentViewer = nullptr;
            }
}

void TPzDbBlob::SetParent(TWinControl* parent)
{
    // ChooseViewerClasses refuses to work without a parent, so a field that was set earlier gets
    // its viewers here.
    TPzXBoundHost::SetParent(parent);
    if (parent)
        RefreshViewers();
}

void TPzDbBlob::DoEnter()
{
    TPzXBoundHost::DoEnter();
    SetColor(GetStyledColor(clWindow));
    if (FBoundLabel)
        ApplyFocusColor(this, FBoundLabel);
}

void TPzDbBlob::DoExit()
{
    TPzXBoundHost::DoExit();
    SetParentColor(true);
    if (FBoundLabel)
        RestoreFocusColor(this, FBoundLabel);
}

void TPzDbBlob::DataActiveChanged()
{
    RefreshViewers();
}

void TPzDbBlob::DataEvent()
{
    RefreshViewers();
}

// Goes from the most special kind of field to the most general. When no viewer is registered for
// one kind, the later tests still get their turn; false means that no registry fits or that parent
// or field is missing.
bool TPzDbBlob::ChooseViewerClasses()
{
    if (!Parent())
        return false;
    TField* field = Field();
    if (!field)
        return false;
    if (IsPzMemo(field) && IsHTMLViewerRegistered()) {
        // For plain and rich text the text viewers are created first, so in a fresh list they
        // stand before the HTML viewers and get the first try.
        const TExtMemoFieldType kind = GetFieldExtMemoFieldType(field);
        if (kind == TExtMemoFieldType::mftText || kind == TExtMemoFieldType::mftRichText)
            CreateViewers(TextViewerClassNames());
        CreateViewers(HTMLViewerClassNames());
        return true;
    }
    if (IsMemo(field) && IsTextViewerRegistered()) {
        CreateViewers(TextViewerClassNames());
        return true;
    }
    if (field->IsBlob() && IsViewerRegistered()) {
        CreateViewers(ViewerClassNames());
        return true;
    }
    return false;
}

void TPzDbBlob::CreateViewers(const QStringList& classNames)
{
    for (const QString& name : classNames) {
        // A viewer that exists is reused. An unknown class, or one that is no viewer, leaves its
        // name with a null object and is looked up again next time.
        int index = FViewerList->IndexOf(name);
        if (index < 0)
            index = FViewerList->AddObject(name, nullptr);
        if (FViewerList->Objects(index))
            continue;
        const TClassInfo* info = FindClass(name);
        if (!info || !info->InheritsFrom(TPzDbBlobCustomViewer::ClassInfo()))
            continue;
        // Until release this pointer owns the new object, so it is freed if InitViewer raises.
        std::unique_ptr<TObject> made(info->CreateWith<TComponent*>(this));
        auto* viewer = dynamic_cast<TPzDbBlobCustomViewer*>(made.get());
        if (!viewer)
            continue;
        // InitViewer runs after construction because it calls CreateViewer, and a virtual call
        // from the base constructor would not reach the derived class.
        viewer->InitViewer();
        made.release();
        FViewerList->PutObject(index, viewer);
    }
    // All viewers in the list contribute, not only the one shown, so a picture can be picked while
    // the generic buttons are visible.
    QStringList filters;
    for (int i = 0; i < ViewerCount(); ++i)
        if (TPzDbBlobCustomViewer* viewer = Viewers(i))
            filters << viewer->GetOpenDialogFilter();
    FOpenDialogFilters = filters.join(u'|');
}

void TPzDbBlob::RefreshViewers()
{
    if (ComponentState().Contains(TComponentStateFlag::csDestroying) || !FDataLink)
        return;
    // Choosing comes before the caption, as it may create the viewers that ViewerCount counts.
    // With no viewers at all the caption tells whether the field holds anything.
    const bool chosen = HasActiveBlobField() && ChooseViewerClasses();
    SetCaption(ViewerCount() > 0 ? QString() : IsEmpty() ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"));
    if (!HasActiveBlobField()) {
        FCurrentViewer = nullptr;
        for (int i = 0; i < ViewerCount(); ++i)
            if (TPzDbBlobCustomViewer* viewer = Viewers(i))
                viewer->HideBlobViewer();
        return;
    }
    if (!chosen)
        return;
    FCurrentViewer = nullptr;
    // The first viewer to accept wins. With the start-up registrations and an empty blob the image
    // viewer goes first and declines, then the generic viewer accepts and shows its buttons. With
    // a readable picture the image viewer accepts and the generic one is hidden.
    for (int i = 0; i < ViewerCount(); ++i) {
        TPzDbBlobCustomViewer* viewer = Viewers(i);
        if (!viewer)
            continue;
        // A viewer passed over is hidden too: the viewers overlap.
        if (FCurrentViewer || (FUseOnlyGenericViewer && !viewer->InheritsFrom(TPzDbBlobGenericViewer::ClassInfo()))) {
            viewer->HideBlobViewer();
            continue;
        }
        if (viewer->UpdateBlobViewer())
            FCurrentViewer = viewer;
    }
}

void TPzDbBlob::FileOperation(TBlobFileOperation operation, QString& fileName)
{
    if (OnBlobFileOperation)
        OnBlobFileOperation(this, operation, fileName);
}

void TPzDbBlob::CheckCanEdit()
{
    // DatabaseError raises, so the code after a call of this method runs only when the data set
    // has gone into edit mode.
    if (!FDataLink->Edit())
        DatabaseError(PzLibMessages::ERR_NO_EDITING_DATASET());
}

quintptr TPzDbBlob::OwnerWindow() const
{
    // effectiveWinId gives the native window that holds the widget without making the widget
    // itself native, as winId would.
    return Widget() ? quintptr(Widget()->effectiveWinId()) : 0;
}

// Memo text is written as UTF-8 whatever form the field keeps it in; other blobs go out byte for
// byte. LoadFieldFromBytes is the way back and decodes the text before storing it.
QByteArray TPzDbBlob::FieldFileBytes(TField* field)
{
    if (!field || !field->IsBlob())
        return QByteArray();
    if (IsMemo(field))
        return field->AsString().toUtf8();
    return field->AsBytes();
}

void TPzDbBlob::LoadFieldFromBytes(TField* field, const QByteArray& bytes)
{
    if (!field || !field->IsBlob())
        return;
    if (IsMemo(field))
        field->SetAsString(DecodeText(bytes));
    else
        field->SetAsBytes(bytes);
}

void TPzDbBlob::LoadBlobFromFile()
{
    // Refused before any dialog or event.
    if (ReadOnly())
        DatabaseError(PzLibMessages::ERR_READONLY_FIELD());
    CheckCanEdit();
    QString fileName;
    FileOperation(TBlobFileOperation::boBeforeLoad, fileName);
    TOpenDialog dialog(nullptr);
    dialog.Options = FOpenDialogOptions;
    dialog.Filter = FOpenDialogFilters;
    dialog.InitialDir = InitialDir();
    dialog.FileName = fileName;
    // A cancelled dialog ends the operation after boBeforeLoad, so a handler must not count on a
    // matching boAfterLoad.
    if (!dialog.Execute())
        return;
    fileName = dialog.FileName;
    // The file is read whole before the field changes.
    const QByteArray bytes = LoadBytesFromFile(fileName);
    LoadFieldFromBytes(Field(), bytes);
    RefreshViewers();
    FileOperation(TBlobFileOperation::boAfterLoad, fileName);
}

void TPzDbBlob::SaveBlobToFile()
{
    QString fileName;
    FileOperation(TBlobFileOperation::boBeforeSave, fileName);
    TSaveDialog dialog(nullptr);
    dialog.Options = FSaveDialogOptions;
    QString ext;
    // GetSaveDialogFilter returns the filter and fills ext through its reference, so it has to run
    // before ext is read below.
    if (FCurrentViewer)
        dialog.Filter = FCurrentViewer->GetSaveDialogFilter(ext);
    dialog.DefaultExt = NoExtension(ext) ? QString() : ext;
    dialog.InitialDir = InitialDir();
    dialog.FileName = fileName;
    if (!dialog.Execute())
        return;
    fileName = dialog.FileName;
    if (TField* field = Field(); field && field->IsBlob())
        SaveBytesToFile(fileName, FieldFileBytes(field));
    FileOperation(TBlobFileOperation::boAfterSave, fileName);
}

void TPzDbBlob::ClearBlobContent()
{
    CheckCanEdit();
    QString fileName;
    FileOperation(TBlobFileOperation::boBeforeDelete, fileName);
    if (TField* field = Field())
        field->Clear();
    FileOperation(TBlobFileOperation::boAfterDelete, fileName);
}

void TPzDbBlob::ShowBlobContent(TObject*)
{
    if (!FCurrentViewer)
        return;
    // Only the extension is wanted here, so the returned filter is dropped. When the viewer knows
    // none, the handler of boBeforeShow can name a file: "report.doc" gives ".doc". Without such
    // an answer the content counts as unsupported.
    QString ext;
    FCurrentViewer->GetSaveDialogFilter(ext);
    QString fileName;
    if (NoExtension(ext)) {
        FileOperation(TBlobFileOperation::boBeforeShow, fileName);
        if (!fileName.isEmpty())
            ext = ExtractFileExt(fileName);
    }
    if (NoExtension(ext))
        throw EComponentError(PzCommonMessages::UNSUPPORTED_FILE());
    // The viewer gets the first chance. When it declines, the content goes to a new timestamped
    // file in the temporary folder, and that copy is opened. Nothing reads it back, so changes
    // made there do not reach the field.
    if (FCurrentViewer->ShowInExternalProgram(Field(), fileName)) {
        RefreshViewers();
    } else {
        const QString shown = SaveBytesToTimestampFile(GetUserTempPath(), ext, FieldFileBytes(Field()));
        ShellOpenFile(OwnerWindow(), shown);
    }
    FileOperation(TBlobFileOperation::boAfterShow, fileName);
}

void TPzDbBlob::KeyDown(TWord& key, const TShiftState& shift)
{
    // The base call takes the key by reference and may change it, in which case neither branch
    // below runs. The delete key clears the field directly, without the events of
    // ClearBlobContent.
    TPzXBoundHost::KeyDown(key, shift);
    if (key == VK_DELETE) {
        CheckCanEdit();
        if (TField* field = Field())
            field->Clear();
    } else if (key == VK_INSERT) {
        CheckCanEdit();
        LoadBlobFromFile();
    }
}

// Takes effect at a panel's next refresh, since ChooseViewerClasses reads the registry each time.
void TPzDbBlob::RegisterViewerClass(const TClassInfo& BlobViewerClass)
{
    RegisterIn(ViewerClasses(), BlobViewerClass);
}

void TPzDbBlob::RegisterTextViewerClass(const TClassInfo& TextViewerClass)
{
    RegisterIn(TextViewerClasses(), TextViewerClass);
}

void TPzDbBlob::RegisterHTMLViewerClass(const TClassInfo& HTMLViewerClass)
{
    RegisterIn(HTMLViewerClasses(), HTMLViewerClass);
}

void TPzDbBlob::UnregisterViewerClass(const TClassInfo& BlobViewerClass)
{
    UnregisterFrom(ViewerClasses(), BlobViewerClass);
}

void TPzDbBlob::UnRegisterTextViewerClass(const TClassInfo& TextViewerClass)
{
    UnregisterFrom(TextViewerClasses(), TextViewerClass);
}

void TPzDbBlob::UnRegisterHTMLViewerClass(const TClassInfo& HTMLViewerClass)
{
    UnregisterFrom(HTMLViewerClasses(), HTMLViewerClass);
}

bool TPzDbBlob::IsViewerRegistered()
{
    return ViewerClasses() && !ViewerClasses()->isEmpty();
}

bool TPzDbBlob::IsTextViewerRegistered()
{
    return TextViewerClasses() && !TextViewerClasses()->isEmpty();
}

bool TPzDbBlob::IsHTMLViewerRegistered()
{
    return HTMLViewerClasses() && !HTMLViewerClasses()->isEmpty();
}

// Hands out a copy, so CreateViewers can walk the names even if the registry changes meanwhile. A
// null registry gives an empty list.
QStringList TPzDbBlob::ViewerClassNames()
{
    return Names(ViewerClasses());
}

QStringList TPzDbBlob::TextViewerClassNames()
{
    return Names(TextViewerClasses());
}

QStringList TPzDbBlob::HTMLViewerClassNames()
{
    return Names(HTMLViewerClasses());
}

void TPzDbBlob::RegisterBlobViewerImageList(TCustomImageList* AImageList)
{
    // The watcher is made once and asks the registered list for a notice of its end. The request
    // to the previous list is cancelled before the pointer is replaced, as that list could not be
    // reached from here afterwards.
    if (!ImageListWatcher())
        ImageListWatcher() = std::make_unique<TImageListWatcher>();
    if (RegisteredImageList())
        RegisteredImageList()->RemoveFreeNotification(ImageListWatcher().get());
    RegisteredImageList() = AImageList;
    if (AImageList)
        AImageList->FreeNotification(ImageListWatcher().get());
}

TCustomImageList* TPzDbBlob::RegisteredBlobViewerImageList()
{
    return RegisteredImageList();
}

// --- TPzDbBlobCustomViewer --------------------------------------------------

const TClassInfo& TPzDbBlobCustomViewer::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzDbBlobCustomViewer>("TPzDbBlobCustomViewer").Parent<TWinControl>());
    return info;
}

TPzDbBlobCustomViewer::TPzDbBlobCustomViewer(TComponent* owner)
    : TWinControl(owner), FDbBlob(dynamic_cast<TPzDbBlob*>(owner))
{
    // Past this check the panel pointer is not null, so the methods below use it without testing.
    if (!FDbBlob)
        throw EComponentError(QStringLiteral("A blob viewer needs a blob panel as its owner (%1)")
                                  .arg(owner ? owner->ClassName() : QStringLiteral("nil")));
}

TPzDbBlobCustomViewer::~TPzDbBlobCustomViewer()
{
    // The showing control goes with its viewer: it calls back into it.
    if (TControl* viewer = FViewer) {
        FViewer = nullptr;
        delete viewer;
    }
}

// Makes the showing control once and wires it to the panel. The handlers capture the panel, since
// a click on the control stands for a click on the panel it covers.
void TPzDbBlobCustomViewer::InitViewer()
{
    if (FViewer)
        return;
    FViewer = CreateViewer();
    if (!FViewer)
        return;
    TPzDbBlob* blob = FDbBlob;
    FViewer->SetAlign(TAlign::alClient);
    FViewer->SetCursor(blob->Cursor());
    FViewer->OnClick = [blob](TObject*) {
        if (!blob->Designing() && blob->CanFocus())
            blob->SetFocus();
    };
    FViewer->OnDblClick = [blob](TObject*) { blob->LoadBlobFromFile(); };
    // The control is hidden before it gets a parent, so it does not appear until it has accepted
    // some content.
    FViewer->SetVisible(false);
    FViewer->SetParent(blob);
}

void TPzDbBlobCustomViewer::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FViewer)
        FViewer = nullptr;
}

// Gives the handler the last word on the extension: derived viewers fill in their own first and
// then call this, and an assigned handler overwrites it. The returned filter is empty, for viewers
// that have none.
QString TPzDbBlobCustomViewer::GetSaveDialogFilter(QString& DefaultExt)
{
    if (FDbBlob->OnGetBlobFileExt)
        DefaultExt = FDbBlob->OnGetBlobFileExt(FDbBlob->Field());
    return QString();
}

bool TPzDbBlobCustomViewer::ShowInExternalProgram(TField*, const QString&)
{
    return false;
}

// Returns true when this viewer takes the content, and shows or hides its control to match. An
// empty stream goes to ClearViewer, whose answer says whether the viewer wants to stand for an
// empty field.
bool TPzDbBlobCustomViewer::UpdateBlobViewer()
{
    bool shown = false;
    if (FDbBlob->HasActiveBlobField()) {
        TCursorGuard hourglass(crHourGlass);
        TField* field = FDbBlob->Field();
        // HasActiveBlobField has made sure of the field and its data set. The stream is opened for
        // reading, so the data set need not be in edit mode.
        std::unique_ptr<TStream> stream = field->DataSet()->CreateBlobStream(field, TBlobStreamMode::bmRead);
        stream->SetPosition(0);
        shown = stream->Size() == 0 ? ClearViewer() : LoadViewer(stream.get());
        if (FViewer)
            FViewer->SetVisible(shown);
        return shown;
    }
    shown = ClearViewer();
    if (FViewer)
        FViewer->SetVisible(false);
    return shown;
}

// ClearViewer also drops the content, so a viewer passed over does not hold on to an earlier
// record. Its answer does not matter here.
void TPzDbBlobCustomViewer::HideBlobViewer()
{
    ClearViewer();
    if (FViewer)
        FViewer->SetVisible(false);
}

// --- TPzDbBlobImageViewer ---------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzDbBlobImageViewer, TPzDbBlobCustomViewer)

TPzDbBlobImageViewer::TPzDbBlobImageViewer(TComponent* owner) : TPzDbBlobCustomViewer(owner) {}

TControl* TPzDbBlobImageViewer::CreateViewer()
{
    // The image belongs to the panel, not to this object, which is why the base destructor deletes
    // it explicitly.
    auto* image = new TImage(DbBlob());
    image->SetCenter(true);
    image->SetProportional(true);
    image->SetStretch(true);
    image->SetTransparent(false);
    return image;
}

bool TPzDbBlobImageViewer::LoadViewer(TStream* Stream)
{
    Stream->SetPosition(0);
    const QByteArray bytes = Stream->ReadBytes(Stream->Size());
    QImage picture;
    TGraphicFileFormat format = TGraphicFileFormat::gffUnknown;
    const bool decoded = DecodeBlobPicture(bytes, picture, format);
    // The format is remembered for the save dialog. Returning false for an undecoded blob hands it
    // to the next viewer.
    FFileFormatLoaded = decoded ? format : TGraphicFileFormat::gffUnknown;
    if (TImage* image = Image()) {
        image->Picture()->SetGraphic(nullptr);
        // Without a decoded picture nothing of the previous record stays.
        image->SetImage(picture);
    }
    return decoded;
}

bool TPzDbBlobImageViewer::ClearViewer()
{
    FFileFormatLoaded = TGraphicFileFormat::gffUnknown;
    if (TImage* image = Image()) {
        image->Picture()->SetGraphic(nullptr);
        image->SetImage(QImage());
    }
    return false;
}

QString TPzDbBlobImageViewer::GetOpenDialogFilter()
{
    return BuildPictureFilter(true);
}

QString TPzDbBlobImageViewer::GetSaveDialogFilter(QString& DefaultExt)
{
    if (FFileFormatLoaded == TGraphicFileFormat::gffUnknown)
        return TPzDbBlobCustomViewer::GetSaveDialogFilter(DefaultExt);
    // The picture's own extension goes in first so that the handler can still replace it. The
    // filter stays that of the recognised format.
    DefaultExt = GetPictureFileExt(FFileFormatLoaded);
    const QString filter = GetPictureFileFilter(FFileFormatLoaded);
    TPzDbBlobCustomViewer::GetSaveDialogFilter(DefaultExt);
    return filter;
}

bool TPzDbBlobImageViewer::ShowInExternalProgram(TField* Field, const QString& FileName)
{
    if (!Field || !Field->InheritsFrom(TBlobField::ClassInfo()) || IsMemo(Field))
        return false;
    const QByteArray bytes = Field->AsBytes();
    TMemoryStream stream;
    if (!bytes.isEmpty())
        stream.WriteBuffer(bytes);
    // The test leaves the stream where the picture starts, and that position tells how many
    // leading bytes to cut off: at position 8 the first eight bytes are dropped.
    const TGraphicFileFormat format = GetGraphicFileFormat(&stream);
    if (format == TGraphicFileFormat::gffUnknown)
        return false;
    // The picture's own bytes, as stored (a bitmap without its 8-byte header).
    const QByteArray picture = bytes.mid(int(stream.Position()));
    // A given name keeps its folder and base name but takes the extension of the real format, so a
    // picture meant for "photo.dat" does not keep the ending .dat. Without a name a temporary file
    // is made.
    QString shown;
    if (!FileName.isEmpty()) {
        shown = ChangeFileExt(FileName, GetPictureFileExt(format));
        SaveBytesToFile(shown, picture);
    } else {
        shown = SaveBytesToTimestampFile(GetUserTempPath(), GetPictureFileExt(format), picture);
    }
    ShellOpenFile(0, shown);
    return true;
}

// --- TPzDbBlobTextViewer ----------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzDbBlobTextViewer, TPzDbBlobCustomViewer)

TPzDbBlobTextViewer::TPzDbBlobTextViewer(TComponent* owner) : TPzDbBlobCustomViewer(owner) {}

TMemo* TPzDbBlobTextViewer::Memo() const
{
    return static_cast<TMemo*>(FViewer);
}

TControl* TPzDbBlobTextViewer::CreateViewer()
{
    auto* memo = new TMemo(DbBlob());
    memo->SetReadOnly(true);
    memo->SetScrollBars(TScrollStyle::ssBoth);
    // The memo covers the panel, so it is given the panel's menu to keep that within reach.
    memo->SetPopupMenu(DbBlob()->BlobViewerPopUpMenu());
    return memo;
}

bool TPzDbBlobTextViewer::LoadViewer(TStream* Stream)
{
    Stream->SetPosition(0);
    const QByteArray bytes = Stream->ReadBytes(Stream->Size());
    QString text;
    // The stream of a memo field is read as two-byte UTF-16 units, so ten bytes make five
    // characters and an odd last byte is left out. QString copies them, so the text outlives the
    // byte array. Other blobs are decoded from their bytes.
    if (IsMemo(DbBlob()->Field()))
        text = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    else
        text = DecodeText(bytes);
    if (TMemo* memo = Memo()) {
        memo->SetText(text);
        memo->SetVisible(true);
    }
    return true;
}

bool TPzDbBlobTextViewer::ClearViewer()
{
    if (TMemo* memo = Memo()) {
        memo->Clear();
        memo->SetVisible(false);
    }
    // An empty field is declined, so the next viewer in the list may show it.
    return false;
}

QString TPzDbBlobTextViewer::GetOpenDialogFilter()
{
    return PzCommonMessages::TEXT_FILTER() + u'|' + INI_FILTER() + u'|' + PzCommonMessages::ALL_FILES_FILTER();
}

QString TPzDbBlobTextViewer::GetSaveDialogFilter(QString& DefaultExt)
{
    DefaultExt = QStringLiteral(".txt");
    TPzDbBlobCustomViewer::GetSaveDialogFilter(DefaultExt);
    return PzCommonMessages::TEXT_FILTER();
}

// --- TPzDbBlobGenericViewer -------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzDbBlobGenericViewer, TPzDbBlobCustomViewer)

TPzDbBlobGenericViewer::TPzDbBlobGenericViewer(TComponent* owner) : TPzDbBlobCustomViewer(owner) {}

TPzDbBlobGenericViewer::~TPzDbBlobGenericViewer()
{
    // The resize handler captures this object, and the base destructor frees the panel only after
    // this part is gone, so the handler is taken off first.
    if (FButtonsPanel)
        FButtonsPanel->OnResize = nullptr;
}

// An entry is one line of the form extension=description. The extension needs its dot, since masks
// are built as * plus extension and a PDF is looked up as .pdf. The description has to be a
// complete filter part, such as PDF files|*.pdf, because it is passed to the dialogs unchanged.
void TPzDbBlobGenericViewer::AddFileType(const QString& DefaultExt, const QString& FileDesc)
{
    if (!GenericFileTypes())
        GenericFileTypes() = std::make_unique<TStringList>();
    GenericFileTypes()->Add(DefaultExt + u'=' + FileDesc);
}

void TPzDbBlobGenericViewer::RemoveFileType(const QString& DefaultExt)
{
    std::unique_ptr<TStringList>& types = GenericFileTypes();
    if (!types)
        return;
    const int index = types->IndexOfName(DefaultExt);
    if (index >= 0)
        types->Delete(index);
    if (types->Count() == 0)
        types.reset();
}

QStringList TPzDbBlobGenericViewer::FileTypes()
{
    return GenericFileTypes() ? GenericFileTypes()->ToStringList() : QStringList();
}

TControl* TPzDbBlobGenericViewer::CreateViewer()
{
    // The panel is made first because CreateButton uses it as the parent of the buttons. They call
    // the same methods of the blob panel as the menu items do.
    FButtonsPanel = new TPzXPanel(DbBlob());
    FButtonsPanel->SetCaption(QString());
    FButtonsPanel->SetBevelOuter(TBevelCut::bvNone);
    FButtonsPanel->OnResize = [this](TObject*) { ArrangeButtons(); };
    TPzDbBlob* blob = DbBlob();
    FLoadButton = CreateButton(PzCommonMessages::LOAD_CAPTION(), PzCommonMessages::LOAD_FROM_FILE(),
                               QStringLiteral("BTN_LOAD_FILE"), [blob](TObject*) { blob->LoadBlobFromFile(); });
    FSaveButton = CreateButton(PzCommonMessages::SAVE_CAPTION(), PzCommonMessages::SAVE_TO_FILE(),
                               QStringLiteral("BTN_SAVE_FILE"), [blob](TObject*) { blob->SaveBlobToFile(); });
    FViewButton = CreateButton(PzCommonMessages::SHOW_CAPTION(), PzCommonMessages::SHOW_CONTENT(),
                               QStringLiteral("BTN_VIEW"), [blob](TObject* sender) { blob->ShowBlobContent(sender); });
    FEmptyButton = CreateButton(PzCommonMessages::DELETE_CAPTION(), PzCommonMessages::DELETE_CONTENT(),
                                QStringLiteral("BTN_DELETE"), [blob](TObject*) { blob->ClearBlobContent(); });
    FViewGlyphName = QStringLiteral("BTN_VIEW");
    ArrangeButtons();
    return FButtonsPanel;
}

TPzXBitBtn* TPzDbBlobGenericViewer::CreateButton(const QString& Caption, const QString& Hint,
                                                 const QString& GlyphName, TNotifyEvent OnClick)
{
    auto* button = new TPzXBitBtn(this);
    button->SetLayout(TButtonLayout::blGlyphLeft);
    button->SetParent(FButtonsPanel);
    button->SetCaption(Caption);
    button->SetHint(Hint);
    button->SetShowHint(true);
    SetGlyph(button, GlyphName);
    button->OnClick = std::move(OnClick);
    return button;
}

void TPzDbBlobGenericViewer::Notification(TComponent* component, TOperation operation)
{
    TPzDbBlobCustomViewer::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    if (component == FButtonsPanel)
        FButtonsPanel = nullptr;
    if (component == FLoadButton)
        FLoadButton = nullptr;
    if (component == FSaveButton)
        FSaveButton = nullptr;
    if (component == FViewButton)
        FViewButton = nullptr;
    if (component == FEmptyButton)
        FEmptyButton = nullptr;
}

// Looks in the image list by name first and falls back to the bitmap resource, so a list that
// lacks one name still leaves the other glyphs complete.
QImage TPzDbBlobGenericViewer::GlyphImage(const QString& glyphName) const
{
    if (auto* svg = dynamic_cast<TSvgIconImageList*>(DbBlob()->IconFontsImageList())) {
        const int index = svg->IndexOfName(glyphName);
        if (index >= 0)
            return svg->GetImage(index);
    }
    try {
        return LoadBitmapResource(glyphName);
    } catch (const EResNotFound&) {
        // A file type without artwork of its own shows no glyph.
        return QImage();
    }
}

void TPzDbBlobGenericViewer::SetGlyph(TPzXBitBtn* button, const QString& glyphName)
{
    if (!button)
        return;
    const QImage glyph = GlyphImage(glyphName);
    if (QPushButton* widget = button->ButtonWidget()) {
        // An empty icon removes the glyph of an earlier file type.
        widget->setIcon(glyph.isNull() ? QIcon() : QIcon(QPixmap::fromImage(glyph)));
        if (!glyph.isNull())
            widget->setIconSize(glyph.size());
    }
}

void TPzDbBlobGenericViewer::UpdateGlyphs()
{
    SetGlyph(FLoadButton, QStringLiteral("BTN_LOAD_FILE"));
    SetGlyph(FSaveButton, QStringLiteral("BTN_SAVE_FILE"));
    SetGlyph(FViewButton, FViewGlyphName.isEmpty() ? QStringLiteral("BTN_VIEW") : FViewGlyphName);
    SetGlyph(FEmptyButton, QStringLiteral("BTN_DELETE"));
}

void TPzDbBlobGenericViewer::ArrangeButtons()
{
    if (!FButtonsPanel)
        return;
    // The buttons form a grid of two by two with one pixel between them: a client area of 201 by
    // 101 gives cells of 100 by 50, the second column at 101 and the second row at 51.
    const int w = FButtonsPanel->ClientWidth() / 2;
    const int h = FButtonsPanel->ClientHeight() / 2;
    if (FLoadButton)
        FLoadButton->SetBounds(0, 0, w, h);
    if (FSaveButton)
        FSaveButton->SetBounds(w + 1, 0, w, h);
    if (FViewButton)
        FViewButton->SetBounds(0, h + 1, w, h);
    if (FEmptyButton)
        FEmptyButton->SetBounds(w + 1, h + 1, w, h);
}

void TPzDbBlobGenericViewer::ViewerResized()
{
    ArrangeButtons();
}

bool TPzDbBlobGenericViewer::FieldCanModify() const
{
    TField* field = DbBlob()->Field();
    return field && field->CanModify();
}

bool TPzDbBlobGenericViewer::LoadViewer(TStream* Stream)
{
    FCurrentFileType = -1;
    // FCurrentFileType becomes the index of the .pdf entry when the content is a PDF and that type
    // has been added; otherwise it stays -1. The glyph name follows from it, so .pdf looks for a
    // glyph called .PDF.
    if (GenericFileTypes() && IsPDFStream(Stream)) {
        const TStringList& types = *GenericFileTypes();
        for (int i = 0; i < types.Count(); ++i)
            if (SameText(types.Names(i), QLatin1String(".pdf"))) {
                FCurrentFileType = i;
                break;
            }
    }
    FViewGlyphName = FCurrentFileType < 0 ? QStringLiteral("BTN_VIEW")
                                          : GenericFileTypes()->Names(FCurrentFileType).toUpper();
    SetGlyph(FViewButton, FViewGlyphName);
    const bool m = FieldCanModify();
    if (FLoadButton)
        FLoadButton->SetEnabled(m && FCurrentFileType < 0);
    for (TPzXBitBtn* button : {FSaveButton, FViewButton, FEmptyButton})
        if (button)
            button->SetEnabled(m);
    // Any content is accepted, so viewers behind this one in the list are not reached.
    return true;
}

bool TPzDbBlobGenericViewer::ClearViewer()
{
    // Nothing is held: no file type stays recognised.
    FCurrentFileType = -1;
    if (FViewGlyphName != QLatin1String("BTN_VIEW")) {
        FViewGlyphName = QStringLiteral("BTN_VIEW");
        SetGlyph(FViewButton, FViewGlyphName);
    }
    if (FLoadButton)
        FLoadButton->SetEnabled(FieldCanModify());
    for (TPzXBitBtn* button : {FSaveButton, FViewButton, FEmptyButton})
        if (button)
            button->SetEnabled(false);
    // Returning true keeps the buttons visible for an empty field, so that content can be loaded
    // into it.
    return true;
}

QString TPzDbBlobGenericViewer::GetOpenDialogFilter()
{
    const std::unique_ptr<TStringList>& types = GenericFileTypes();
    if (!types || types->Count() == 0)
        return PzCommonMessages::ALL_FILES_FILTER();
    QStringList descriptions;
    QStringList masks;
    for (int i = 0; i < types->Count(); ++i) {
        descriptions << types->ValueFromIndex(i);
        masks << u'*' + types->Names(i);
    }
    QString result = descriptions.join(u'|');
    // Two types .pdf and .doc give the joined mask *.pdf;*.doc, which is passed for both arguments
    // of the all-documents entry, and that entry comes first. A single type needs no such entry.
    if (types->Count() > 1) {
        const QString all = masks.join(u';');
        result = Format(PzCommonMessages::ALL_DOCS_FILTER(), {all, all}) + u'|' + result;
    }
    return result;
}

QString TPzDbBlobGenericViewer::GetSaveDialogFilter(QString& DefaultExt)
{
    QString filter;
    const std::unique_ptr<TStringList>& types = GenericFileTypes();
    // Types may have been removed since the content was loaded, so the index is checked against
    // the list again. The *.* tells callers that no extension is known.
    if (FCurrentFileType < 0 || !types || FCurrentFileType >= types->Count()) {
        filter = PzCommonMessages::ALL_FILES_FILTER();
        DefaultExt = QStringLiteral("*.*");
    } else {
        filter = types->ValueFromIndex(FCurrentFileType);
        DefaultExt = types->Names(FCurrentFileType);
    }
    TPzDbBlobCustomViewer::GetSaveDialogFilter(DefaultExt);
    return filter;
}

// --- Unit start and end ------------------------------------------------------

void RegisterPzDbBlobClasses()
{
    // Classes that FindClass already knows, such as viewers entered by StartPzDbBlob, are passed
    // over.
    for (const TClassInfo* info : {&TPzDbBlob::ClassInfo(), &TBlobViewerPopUpMenu::ClassInfo(),
                                   &TPzDbBlobCustomViewer::ClassInfo(), &TPzDbBlobImageViewer::ClassInfo(),
                                   &TPzDbBlobTextViewer::ClassInfo(), &TPzDbBlobGenericViewer::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    // The bound label takes the panel's font.
    AcceptEditControlFontClass(QStringLiteral("TPzDbBlob"));
}

void StartPzDbBlob()
{
    // The lists start empty, so names left from an earlier start do not disturb the order.
    ViewerClasses().reset();
    TextViewerClasses().reset();
    HTMLViewerClasses().reset();
    TPzDbBlob::RegisterTextViewerClass(TPzDbBlobTextViewer::ClassInfo());
    // The order matters: a registration goes to the front, so the image viewer, entered last, is
    // tried before the generic one, which accepts anything and would otherwise leave it no turn.
    TPzDbBlob::RegisterViewerClass(TPzDbBlobGenericViewer::ClassInfo());
    TPzDbBlob::RegisterViewerClass(TPzDbBlobImageViewer::ClassInfo());
    RegisterPDFViewer([](const QString& fileName) { ShellOpenFile(0, fileName); }, false);
}

void FinishPzDbBlob()
{
    TPzDbBlob::UnRegisterTextViewerClass(TPzDbBlobTextViewer::ClassInfo());
    TPzDbBlob::UnregisterViewerClass(TPzDbBlobGenericViewer::ClassInfo());
    TPzDbBlob::UnregisterViewerClass(TPzDbBlobImageViewer::ClassInfo());
    // The image list may outlive the watcher, so its link to the watcher is cut before the watcher
    // is destroyed.
    if (RegisteredImageList() && ImageListWatcher())
        RegisteredImageList()->RemoveFreeNotification(ImageListWatcher().get());
    RegisteredImageList() = nullptr;
    ImageListWatcher().reset();
}
