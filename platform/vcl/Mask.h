#pragma once

#include "MaskUtils.h"
#include "StdCtrls.h"

// The Qt input mask that enters text as `mask` lays it out: the same
// positions, literals and cases, and the mask's blank. Unfilled positions
// before the entered ones ("!") are laid out by Text, not by the keys.
QString EditMaskToInputMask(const TEditMask& mask);

// A single-line edit whose text follows an edit mask ("body;save;blank").
// Text is the field text: the entered characters, with the literals when
// the mask saves them; EditText is what the edit shows, blanks included.
class TCustomMaskEdit : public TCustomEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomMaskEdit(TComponent* owner);

    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& value);
    bool IsMasked() const { return FMask.IsMasked(); }
    QString EditText() const;
    void SetEditText(const QString& value);

    QString GetText() const override;
    void SetText(const QString& value) override;

protected:
    // A character the position at the caret refuses is dropped, instead of
    // going to a later position that would take it.
    void KeyPress(QChar& key) override;

private:
    QString FEditMask;
    TEditMask FMask;
};

class TMaskEdit : public TCustomMaskEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TMaskEdit(TComponent* owner);
};
