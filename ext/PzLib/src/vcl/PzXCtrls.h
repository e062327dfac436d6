#pragma once

#include "PzXBoundHost.h"

#include "StdCtrls.h"

// The single-line edit with a bound label; it paints itself in the focus
// colour while it has the focus and takes back the colour it had on entry.
class TPzXEdit : public TPzXBoundWinHost<TEdit, true, false>, public IPzXFocusColorHost
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXEdit(TComponent* owner);

    virtual bool IsEmpty() const { return Text().isEmpty(); }
    TColor OriginalColor() const override { return FOriginalColor; }
    void SetOriginalColor(TColor value) override { FOriginalColor = value; }

private:
    TColor FOriginalColor;
};

class TPzXComboBox : public TPzXBoundWinHost<TComboBox, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXComboBox(TComponent* owner);
    bool IsEmpty() const { return Text().isEmpty(); }
};

class TPzXListBox : public TPzXBoundWinHost<TListBox, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXListBox(TComponent* owner);
    // The control's own text, not the selected item.
    bool IsEmpty() const { return Text().isEmpty(); }
    // The items joined by ";" (no separator while the text built so far is
    // empty); writing splits at every ";", a non-empty rest is the last item.
    QString TextDelimited() const;
    void SetTextDelimited(const QString& value);
};

class TPzXMemo : public TPzXBoundWinHost<TMemo, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXMemo(TComponent* owner);
    // Blanks and control characters at both ends do not count.
    bool IsEmpty() const;
};
