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
    // The platform's drawing of the item, even while an owner-draw handler
    // is assigned: the handler is put back afterwards, also on a failure.
    void DefaultDrawItem(int index, const QRect& rect, TOwnerDrawState state);
};

class TPzXMemo : public TPzXBoundWinHost<TMemo, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXMemo(TComponent* owner);
    // Blanks and control characters at both ends do not count.
    bool IsEmpty() const;
};

#include "StyledButton.h"

// A label drawn without a background of its own.
class TPzXLabel : public TLabel
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXLabel(TComponent* owner);
};

// What the check box and the radio button share: transparency and a size
// that follows the caption (see AdjustBounds).
template <class TBase>
class TPzXAutoSizeButton : public TBase
{
public:
    explicit TPzXAutoSizeButton(TComponent* owner) : TBase(owner) { SetTransparent(true); }

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value)
    {
        if (value == FAutoSize)
            return;
        FAutoSize = value;
        if (value)
            AdjustBounds();
    }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value)
    {
        FTransparent = value;
        if (this->Widget())
            this->Widget()->setAutoFillBackground(!value);
    }
    void SetText(const QString& value) override
    {
        TBase::SetText(value);
        AdjustBounds();
    }
    void Loaded() override
    {
        TBase::Loaded();
        AdjustBounds();
    }

    // With a parent, outside reading and with AutoSize: the room for "W"
    // and the caption plus the box; a text left of the box keeps the right
    // edge where it is.
    virtual void AdjustBounds()
    {
        if (!this->Parent() || this->ComponentState().Contains(TComponentStateFlag::csReading) || !FAutoSize)
            return;
        QRect r(0, 0, this->ClientWidth(), this->ClientHeight());
        CalcCaptionRect(r, this->Caption(), this->Font());
        const int g = BoxRoom();
        int x = this->Left();
        if (TextOnLeft())
            x = this->Left() + this->Width() - (r.width() + g);
        this->SetBounds(x, this->Top(), r.width() + g, r.height());
    }

protected:
    virtual int BoxRoom() const = 0;
    virtual bool TextOnLeft() const { return false; }
    void FontChanged() override
    {
        TBase::FontChanged();
        AdjustBounds();
    }
    void ParentFontChanged() override
    {
        TBase::ParentFontChanged();
        AdjustBounds();
    }

private:
    bool FAutoSize = true;
    bool FTransparent = true;
};

class TPzXCheckBox : public TPzXAutoSizeButton<TCheckBox>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXCheckBox(TComponent* owner);

protected:
    // Twice the character height of the font.
    int BoxRoom() const override { return -2 * Font()->Height(); }
    bool TextOnLeft() const override { return Alignment() == TAlignment::taLeftJustify; }
};

class TPzXRadioButton : public TPzXAutoSizeButton<TRadioButton>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXRadioButton(TComponent* owner);

protected:
    int BoxRoom() const override { return 16; }
};

class TPzXGroupBox : public TGroupBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXGroupBox(TComponent* owner);
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool value) { FParentBackground = value; }

private:
    bool FParentBackground = false;
};

// A styled push button. A class can register a default appearance that
// replaces the classic Windows normal look for every button made without
// an appearance of its own.
class TPzXButton : public TStyledButton
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXButton(TComponent* owner);
    TPzXButton(TComponent* owner, const QString& family, const QString& styleClass, const QString& appearance);

    static void RegisterDefaultAppearance(const QString& family, const QString& styleClass,
                                          const QString& appearance);
    static const QString& RegisteredFamily();
    static const QString& RegisteredClass();
    static const QString& RegisteredAppearance();
    static TPzXButton* CreateStyled(TComponent* owner, const QString& family, const QString& styleClass,
                                    const QString& appearance);
    bool UsingDefaultAppearance() const { return FUsingDefaultAppearance; }

private:
    bool FUsingDefaultAppearance = false;
};
