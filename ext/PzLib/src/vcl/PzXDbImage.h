#pragma once

#include "PzXBoundHost.h"

#include "ExtCtrls.h"
#include "FieldDataLink.h"

#include <memory>

class TField;
class TDataSource;
class TPzXDbImageLink;

enum class TDbImageLinkEmptyCaptionStyle { csDisplayLabel, csSize, csNone };
TAVORIN_ENUM_NAMES(TDbImageLinkEmptyCaptionStyle, "csDisplayLabel", "csSize", "csNone");

// The data link of an image link panel: activation and data events reach
// the panel.
class TPzXImageDataLink : public TFieldDataLink
{
public:
    explicit TPzXImageDataLink(TPzXDbImageLink* control);
    TPzXDbImageLink* ImageControl() const { return FImageControl; }

private:
    TPzXDbImageLink* FImageControl;
};

// Shows the picture whose file name a string field holds: a full path, or,
// with an images folder, the bare name of a file in that folder. A double
// click or Insert picks another picture (copied into the folder when it
// lies elsewhere); Delete empties the field.
class TPzXDbImageLink : public TPzXBoundHost<TCustomPanel, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDbImageLink(TComponent* owner);
    ~TPzXDbImageLink() override;

    TField* Field() const { return FDataLink->Field(); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& value);
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    // The folder, or the program's default images folder when none is set.
    QString ImagesPath() const;
    // Kept with the platform's separator and one at its end.
    void SetImagesPath(const QString& value);
    TDbImageLinkEmptyCaptionStyle EmptyCaptionStyle() const { return FEmptyCaptionStyle; }
    void SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle value);
    TImage* Image() const { return FImage; }
    TPzXImageDataLink* DataLink() const { return FDataLink.get(); }

    // The file the field names: empty without a text; a bare name lies in
    // the images folder when there is one; any other text stands as it is.
    QString ImageFileName() const;
    // Picks a picture (refused before the dialog when the record cannot be
    // edited) and stores its name; on failure the old picture comes back.
    void LoadImageFromFile();
    // Stores the name; a file outside the images folder raises EInOutError.
    void SetImageField(const QString& fileName);
    bool isEmpty() const;
    // The caption shown while there is no picture.
    QString EmptyCaption() const;
    void ShowImage();

protected:
    virtual TImage* CreateImage();
    virtual void ActiveChanged();
    bool Designing() const;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

public:
    void SetParent(TWinControl* parent) override;
    // After the platform: Delete empties the field, Insert picks a picture.
    void KeyDown(TWord& key, const TShiftState& shift) override;

private:
    void UpdateHint();
    void UpdateEmptyCaption();

    std::unique_ptr<TPzXImageDataLink> FDataLink;
    TImage* FImage = nullptr;
    QString FImagesPath;
    TDbImageLinkEmptyCaptionStyle FEmptyCaptionStyle = TDbImageLinkEmptyCaptionStyle::csDisplayLabel;
};

// The picture-open dialog in the folder of `fileName`. PathMode 0 takes any
// file; 1 refuses one from another folder (EInOutError with helpContext);
// 2 copies it into the folder of `fileName` first, asking before it
// replaces a different file of that name (No answers false). The picture is
// loaded into `image` from the result, else from `defaultFileName`; load
// failures are ignored. False when the user cancels.
bool SelectImageFile(QString& fileName, TImage* image, const QString& defaultFileName, int pathMode,
                     int helpContext);

void RegisterPzXDbImageClasses();
