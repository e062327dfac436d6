/*
 * Builds a small demonstration form and lets callers change its captions, edit colours and
 * palette. The constructor creates every control, so the setters use the control pointers without
 * checks. An event filter on the normal button's widget swaps between three stored captions, which
 * SetCaptions can replace while the filter runs. The style name and the styling flag are only
 * stored when set; ShowStyled turns them into palettes, so set both before calling it.
 */
#include "PzVCLStylePreviewForm.h"

#include "Styles.h"

#include "Reflection.h"

#include <QEvent>
#include <QPushButton>
#include <QWidget>

// The normal button's captions follow the mouse: hot while over it,
// pressed while held down.
class TPzVCLPreviewForm::TButtonWatcher : public QObject
{
public:
    // The null parent means Qt does not delete the watcher; the form's destructor does.
    explicit TButtonWatcher(TPzVCLPreviewForm* form) : QObject(nullptr), FForm(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only the caption changes here. QObject::eventFilter returns false, so the button still
        // receives the event and reacts as usual.
        switch (e->type()) {
        case QEvent::Enter:
            FForm->ButtonNormal->SetCaption(FForm->FHotCaption);
            break;
        case QEvent::Leave:
            FForm->ButtonNormal->SetCaption(FForm->FNormalCaption);
            break;
        case QEvent::MouseButtonPress:
            FForm->ButtonNormal->SetCaption(FForm->FPressedCaption);
            break;
        // A release goes back to the hot caption, not the normal one; the normal one returns with
        // the Leave event.
        case QEvent::MouseButtonRelease:
            FForm->ButtonNormal->SetCaption(FForm->FHotCaption);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    TPzVCLPreviewForm* FForm;
};

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzVCLPreviewForm, TForm)

TPzVCLPreviewForm::TPzVCLPreviewForm(TComponent* owner) : TForm(owner)
{
    SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu});
    SetClientWidth(354);
    SetClientHeight(122);
    MainMenu = new TMainMenu(this);
    // SetCaptions finds these items by index, so their order must match its first four lines.
    for (const char* caption : {"File", "Edit", "View", "Help"}) {
        auto* item = new TMenuItem(this);
        item->SetCaption(QString::fromLatin1(caption));
        MainMenu->Items()->Add(item);
    }
    SetMenu(MainMenu);

    TabControl = new TTabControl(this);
    TabControl->SetParent(this);
    TabControl->SetAlign(TAlign::alClient);
    for (const char* tab : {"Page1", "Page2", "Page3"})
        TabControl->Tabs()->Add(QString::fromLatin1(tab));
    TabControl->SetTabIndex(0);

    // The form owns each edit, but the tab control is its parent, so left and top count from the
    // tab control. With a width of 100, lefts of 8, 120 and 232 leave gaps of 12.
    auto edit = [this](int left, int top, const char* text) {
        auto* e = new TEdit(this);
        e->SetParent(TabControl);
        e->SetBounds(left, top, 100, 21);
        e->SetText(QString::fromLatin1(text));
        return e;
    };
    TextEdit = edit(8, 32, "Normal");
    RequiredEdit = edit(120, 32, "Required");
    ReadOnlyEdit = edit(232, 32, "ReadOnly");
    ReadOnlyEdit->SetReadOnly(true);
    ButtonNormal = new TPzXButton(this);
    ButtonNormal->SetParent(TabControl);
    ButtonNormal->SetBounds(8, 62, 75, 25);
    ButtonNormal->SetCaption(FNormalCaption);
    ButtonDisabled = new TPzXButton(this);
    ButtonDisabled->SetParent(TabControl);
    ButtonDisabled->SetBounds(88, 62, 75, 25);
    ButtonDisabled->SetCaption(QStringLiteral("Disabled"));
    ButtonDisabled->SetEnabled(false);
    CheckBox = new TCheckBox(this);
    CheckBox->SetParent(TabControl);
    CheckBox->SetBounds(170, 66, 97, 17);
    CheckBox->SetCaption(QStringLiteral("Check"));
    CheckBox->SetChecked(true);

    FWatcher = new TButtonWatcher(this);
    ButtonNormal->Widget()->installEventFilter(FWatcher);
    OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    ReadState(QStringLiteral("TPzVCLPreviewForm"));
}

TPzVCLPreviewForm::~TPzVCLPreviewForm()
{
    // The button or its widget may already be gone. Detach the filter before deleting it.
    if (ButtonNormal && ButtonNormal->Widget())
        ButtonNormal->Widget()->removeEventFilter(FWatcher);
    delete FWatcher;
}

void TPzVCLPreviewForm::SetCaptions(const QString& captions)
{
    // A single final line break adds no caption: "A\n" splits into "A" and an empty string, which
    // is dropped. Empty input therefore changes nothing, while an empty line in the middle blanks
    // its caption.
    QStringList lines = captions.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    auto line = [&](int i, const std::function<void(const QString&)>& set) {
        if (i < lines.size())
            set(lines[i]);
    };
    for (int i = 0; i < 4; ++i)
        line(i, [&](const QString& s) { MainMenu->Items()->Items(i)->SetCaption(s); });
    line(4, [&](const QString& s) { TextEdit->SetText(s); });
    // The normal caption shows at once; the hot and pressed ones wait for the next mouse event.
    line(5, [&](const QString& s) {
        FNormalCaption = s;
        ButtonNormal->SetCaption(s);
    });
    line(6, [&](const QString& s) { FHotCaption = s; });
    line(7, [&](const QString& s) { FPressedCaption = s; });
    line(8, [&](const QString& s) { ButtonDisabled->SetCaption(s); });
    line(9, [&](const QString& s) { RequiredEdit->SetText(s); });
    line(10, [&](const QString& s) { ReadOnlyEdit->SetText(s); });
    line(11, [&](const QString& s) { CheckBox->SetCaption(s); });
    for (int i = 0; i < 3; ++i)
        line(12 + i, [&](const QString& s) { TabControl->Tabs()->SetStrings(i, s); });
}

void TPzVCLPreviewForm::SetEditColors(TColor requiredColor, TColor readonlyColor, TColor textColor)
{
    RequiredEdit->SetColor(requiredColor);
    RequiredEdit->Font()->SetColor(textColor);
    ReadOnlyEdit->SetColor(readonlyColor);
    ReadOnlyEdit->Font()->SetColor(textColor);
}

void TPzVCLPreviewForm::ShowStyled()
{
    if (FStyling && !FStyleName.isEmpty()) {
        const QPalette palette = TStyleManager::StylePalette(FStyleName);
        Widget()->setPalette(palette);
        // findChildren searches all levels, so controls inside the tab control are reached too.
        // The two coloured edits are skipped to keep the colours from SetEditColors.
        for (QWidget* child : Widget()->findChildren<QWidget*>()) {
            if (child == RequiredEdit->Widget() || child == ReadOnlyEdit->Widget())
                continue;
            child->setPalette(palette);
        }
    }
    SetVisible(true);
}
