#pragma once

#include "PzXActnList.h"

#include "DataModule.h"
#include "ImgList.h"

#include <QByteArray>

// The shared data module: one ready instance of every action of the
// component library with translated captions and hints, the SVG icon
// collection and the icon list every window uses.
class TDmActionResources : public TDataModule
{
    TAVORIN_CLASS_INFO

public:
    explicit TDmActionResources(TComponent* owner);
    ~TDmActionResources() override;

    // The single module's collection and icon list, made on first use
    // (without owner) and freed when the program ends.
    static TSvgIconImageList* GetSingletonActionImageCollection();
    static TSvgIconImageList* GetSingletonActionImageList();
    static TDmActionResources* Singleton();

    TSvgIconImageList* ImageList() const { return ImagesSVG; }
    // Scales the icon list with the resolution: size × NewDPI ÷ OldDPI.
    void DpiChanged(TObject* sender, int oldDPI, int newDPI);
    void ImagesFontMissing(TObject* sender) {}

    TPzXActionList* ActionList = nullptr;
    TSvgIconImageList* SVGImageCollection = nullptr;
    TSvgIconImageList* ImagesSVG = nullptr;
    TPzDataSetSearch* PzDataSetSearch = nullptr;
    TPzDataSetFirst* PzDataSetFirst = nullptr;
    TPzDataSetPrior* PzDataSetPrior = nullptr;
    TPzDataSetNext* PzDataSetNext = nullptr;
    TPzDataSetLast* PzDataSetLast = nullptr;
    TPzDataSetInsert* PzDataSetInsert = nullptr;
    TPzDataSetDelete* PzDataSetDelete = nullptr;
    TPzDataSetEdit* PzDataSetEdit = nullptr;
    TPzDataSetPost* PzDataSetPost = nullptr;
    TPzDataSetCancel* PzDataSetCancel = nullptr;
    TPzDataSetRefresh* PzDataSetRefresh = nullptr;
    TPzClientDataSetApplyUpdates* PzClientDataSetApplyUpdates = nullptr;
    TPzClientDataSetCancelUpdates* PzClientDataSetCancelUpdates = nullptr;
    TPzClientDataSetSaveToFile* PzClientDataSetSaveToFile = nullptr;
    TPzCreate* PzCreate = nullptr;
    TPzDelete* PzDelete = nullptr;
    TPzSearch* PzSearch = nullptr;
    TPzStore* PzStore = nullptr;
    TPzModalResultOK* PzModalResultOK = nullptr;
    TPzModalResultCancel* PzModalResultCancel = nullptr;

protected:
    void DoCreate() override;
};

// The names of the icon collection, in collection order.
const QStringList& ActionResourceIconNames();
// The names of the icon list's own icons, in list order.
const QStringList& OwnIconNames();
// Registers the artwork of the action icons (once; the data module does it
// when it is made).
void RegisterActionResourceIcons();
// The SVG of a 24 x 24 line glyph whose shapes are `body`: strokes 2 wide
// with round ends in one colour; a shape that sets its own fill is filled.
QByteArray LineGlyphSvg(const char* body);
