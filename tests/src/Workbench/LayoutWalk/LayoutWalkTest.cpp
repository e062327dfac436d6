// Every window of the program opened on a 1280 x 800 screen with DejaVu Sans
// 9 pt: no two visible sibling controls overlap, no control lies outside its
// visible parent unless a scroll area reaches it, no one-line caption is
// wider than its control, and every icon a window asks for has artwork.

#include "FGryphelNv.h"
#include "PzPersaExplorer.h"
#include "PzXDbGrid.h"

#include "WorkspaceTestSupport.h"

#include "Dialogs.h"

#include "FAboutGryphel.h"
#include "FDBStructureNv.h"
#include "FDbManagerFireDAC.h"
#include "FDefIndiceNv.h"
#include "FElencoCampiNv.h"
#include "FElencoModelliNv.h"
#include "FElencoTabelleNv.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "GryGlobalAppearance.h"

#include "DPzXActionResourcesVCL.h"
#include "FPzXRicercaVCL.h"
#include "FRichEditor.h"
#include "FTextEditor.h"
#include "PzWin32.h"

#include "Forms.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "Font.h"
#include "ImgList.h"
#include "StringList.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// The screen is the offscreen platform's, configured before the application
// starts: one screen of 1280 x 800 at 96 dots per inch.
struct TLayoutScreen
{
    // Both strings stay empty until their item exists on disk, which is how the destructor knows
    // what to remove.
    std::string Folder;
    std::string File;
    // LayoutScreen is a global object, so this runs during static initialisation, while the
    // platform variable can still take effect.
    TLayoutScreen()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X's in place,
        // hence the writable string.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavorin-layout-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        Folder = pattern;
        File = Folder + "/screen.json";
        if (FILE* f = std::fopen(File.c_str(), "w")) {
            std::fputs("{ \"screens\": [ { \"name\": \"layout\", \"x\": 0, \"y\": 0, \"width\": 1280, "
                       "\"height\": 800, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n",
                       f);
            std::fclose(f);
        }
        // The last argument overwrites a platform already chosen in the environment, so the
        // measurements do not depend on the caller's display.
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + File).c_str(), 1);
    }
    ~TLayoutScreen()
    {
        // The file goes first, because rmdir removes only an empty folder.
        if (!File.empty())
            std::remove(File.c_str());
        if (!Folder.empty())
            rmdir(Folder.c_str());
    }
} LayoutScreen;

// The window of each top widget walked, whose components name its widgets.
QHash<const QWidget*, TComponent*>& ControlOwners()
{
    // Whoever walks a window inserts its widget here first. The keys are bare addresses, and
    // inserting again replaces the entry, so a new window at a reused address gets its own owner.
    // A widget not found yields null, and the walk then goes on without component names.
    static QHash<const QWidget*, TComponent*> owners;
    return owners;
}

// The names of the window's controls, by their widgets.
QHash<const QWidget*, QString>& ControlNames()
{
    // Holds one window's names at a time: LayoutFaults empties and refills it at the start of each
    // walk.
    static QHash<const QWidget*, QString> names;
    return names;
}

// Follows component ownership, not the widget tree, and descends into each component even if it
// has no widget or name of its own, so the controls of nested owners are named too.
void NameControls(TComponent* owner)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (auto* control = dynamic_cast<TControl*>(c); control && control->Widget() && !control->Name().isEmpty())
            ControlNames().insert(control->Widget(), control->Name());
        NameControls(c);
    }
}

// Builds the path from the widget upwards, leaving out `top` itself: a button in a panel of the
// window reads "Panel/Button". For `top` the result is empty.
QString WidgetPath(const QWidget* w, const QWidget* top)
{
    QStringList names;
    for (; w && w != top; w = w->parentWidget()) {
        const QString name = ControlNames().value(w);
        // The component's name comes first, then Qt's object name, then the class name, so each
        // step of the path has something to show.
        names.prepend(!name.isEmpty() ? name
                      : w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                  : w->objectName());
    }
    return names.join(u'/');
}

// Gives the caption as drawn, without its mnemonic marks. Doubled ampersands are parked as \x01
// first, or the removal would take them as well: "Save && &Close" becomes "Save \x01 &Close", then
// "Save \x01 Close", then "Save & Close".
QString Plain(const QString& caption)
{
    QString text = caption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Climbs from the widget's parent to `top`, looking for the viewport of a scroll area. Testing for
// the viewport matters: scroll bars are also children of the area, but they do not scroll with its
// contents.
bool InScrollArea(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

// Widgets whose children are Qt's own parts, placed by the widget itself.
bool Composite(const QWidget* w)
{
    // The casts accept derived classes too, so text editors and item views count as scroll areas.
    // LayoutFaults skips the bounds and overlap checks for the direct children of these widgets
    // but still descends into them.
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractScrollArea*>(w)
           || qobject_cast<const QToolButton*>(w) || qobject_cast<const QPushButton*>(w);
}

// A label without text or picture draws nothing.
bool Empty(const QWidget* w)
{
    auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().isEmpty() && label->pixmap().isNull() && !label->movie();
}

// How wide a one-line caption needs its control to be; 0 for a control
// without one.
int CaptionWidth(const QWidget* w)
{
    // Measured in the widget's own font, which may differ from the application's. A result of 0
    // never exceeds a width, so the caller needs no separate case for controls without a caption.
    const QFontMetrics fm(w->font());
    QStyle* style = w->style();
    // The indicator and its gap take room beside the text. With a text of 80 pixels, an indicator
    // of 13 and a gap of 6, the box needs 99 pixels, and one 95 wide is reported.
    if (auto* check = qobject_cast<const QCheckBox*>(w))
        return check->text().isEmpty() ? 0
                                       : fm.horizontalAdvance(Plain(check->text()))
                                             + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
                                             + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    if (auto* radio = qobject_cast<const QRadioButton*>(w))
        return radio->text().isEmpty() ? 0
                                       : fm.horizontalAdvance(Plain(radio->text()))
                                             + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w)
                                             + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
    if (auto* push = qobject_cast<const QPushButton*>(w)) {
        if (push->text().isEmpty())
            return 0;
        // A text of 50 pixels with a 16-pixel icon needs 50 + 6 + 16 + 4 = 76 pixels; without the
        // icon, 56.
        return fm.horizontalAdvance(Plain(push->text())) + 6 + (push->icon().isNull() ? 0 : push->iconSize().width() + 4);
    }
    if (auto* tool = qobject_cast<const QToolButton*>(w)) {
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly
            || (tool->toolButtonStyle() != Qt::ToolButtonTextOnly && !tool->icon().isNull() && false))
            return 0;
        const int text = fm.horizontalAdvance(Plain(tool->text()).section(u'\n', 0, 0));
        // A tool button's caption may hold line breaks, so its widest line decides.
        int widest = 0;
        for (const QString& line : Plain(tool->text()).split(u'\n'))
            widest = std::max(widest, int(fm.horizontalAdvance(line)));
        (void)text;
        // Only an icon beside the text adds to the width; one above it shares the same columns.
        return widest + 4
               + (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? tool->iconSize().width() + 4 : 0);
    }
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        // These labels have no single line to measure. For automatic format the text is put to
        // Qt::mightBeRichText, so markup is not measured as if it were drawn literally.
        if (label->wordWrap() || label->text().isEmpty() || label->text().contains(u'\n')
            || label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return 0;
        const QMargins m = label->contentsMargins();
        // A label's indent is -1 until it is set, so it is clamped to 0 and cannot shorten the
        // need.
        return fm.horizontalAdvance(Plain(label->text())) + m.left() + m.right() + 2 * label->margin()
               + std::max(0, label->indent());
    }
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title().isEmpty() ? 0 : fm.horizontalAdvance(Plain(group->title())) + 16;
    return 0;
}

// Every fault of the window's visible controls, one line each.
QStringList LayoutFaults(QWidget* top)
{
    // Walks the widget tree from `top` downwards, checking the children of one parent together
    // before descending into each of them. It reads geometry as it stands, so the window must be
    // laid out first: callers run Settle beforehand.
    QStringList faults;
    // Names left from an earlier window could otherwise match a new widget at the same address.
    ControlNames().clear();
    if (TComponent* owner = ControlOwners().value(top))
        NameControls(owner);
    // A std::function, since the lambda has to call itself by name.
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        QList<QWidget*> kids;
        // Visibility is judged relative to `top`, so pages behind the active tab drop out, and a
        // caller must activate each page it wants checked. Child windows such as popups are left
        // out because their position is not relative to the parent.
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(top)
                                                     && w->width() > 0 && w->height() > 0 && !Empty(w))
                kids << w;
        const bool composite = Composite(parent);
        for (QWidget* w : kids) {
            // Geometry is in the parent's coordinates and edges count as inside: in a parent 100
            // pixels wide, a child 100 wide fits at x = 0 and is reported at x = 1. Contents of a
            // scroll area may exceed the viewport, as scrolling reaches them.
            if (!composite && !InScrollArea(w, top) && !parent->rect().contains(w->geometry()))
                faults << QStringLiteral("%1 lies outside its parent (%2,%3 %4x%5 in %6x%7)")
                              .arg(WidgetPath(w, top))
                              .arg(w->x())
                              .arg(w->y())
                              .arg(w->width())
                              .arg(w->height())
                              .arg(parent->width())
                              .arg(parent->height());
            if (const int need = CaptionWidth(w); need > w->width())
                faults << QStringLiteral("%1: its caption needs %2 pixels, it has %3")
                              .arg(WidgetPath(w, top))
                              .arg(need)
                              .arg(w->width());
            // Tabs are painted by the bar and are not child widgets, so the walk would not meet
            // them; their captions are measured here against their rectangles.
            if (auto* tabs = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < tabs->count(); ++i) {
                    // A hidden tab has a null rectangle, and its caption would be reported as too
                    // wide.
                    if (!tabs->isTabVisible(i))
                        continue;
                    const int need = QFontMetrics(tabs->font()).horizontalAdvance(Plain(tabs->tabText(i)))
                                     + (tabs->tabIcon(i).isNull() ? 0 : tabs->iconSize().width());
                    if (need > tabs->tabRect(i).width())
                        faults << QStringLiteral("%1: tab \"%2\" needs %3 pixels, it has %4")
                                      .arg(WidgetPath(w, top), tabs->tabText(i))
                                      .arg(need)
                                      .arg(tabs->tabRect(i).width());
                }
        }
        // The rich-text editor's indent markers sit on the ruler's line, the
        // first-line marker over the left one while a paragraph has no
        // first-line indent.
        const bool markers = ControlNames().value(parent) == QLatin1String("Ruler");
        // Starting j after i reports each pair once. Touching is not overlapping: a control at x =
        // 0 and 50 wide ends at pixel 49, so a neighbour at x = 50 passes.
        if (!composite && !markers)
            for (int i = 0; i < kids.size(); ++i)
                for (int j = i + 1; j < kids.size(); ++j)
                    if (kids[i]->geometry().intersects(kids[j]->geometry()))
                        faults << QStringLiteral("%1 overlaps %2").arg(WidgetPath(kids[i], top), WidgetPath(kids[j], top));
        // Also goes into the parts of composite widgets: controls placed on a scroll area's
        // viewport are compared with one another when the viewport is the parent.
        for (QWidget* w : kids)
            walk(w);
    };
    walk(top);
    return faults;
}

// Adds to what `lists` already holds. The duplicate test lets IconFaults gather from the window
// and from the shared data module without checking a list twice.
void CollectImageLists(TComponent* owner, QList<TSvgIconImageList*>& lists)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (auto* list = dynamic_cast<TSvgIconImageList*>(c); list && !lists.contains(list))
            lists << list;
        CollectImageLists(c, lists);
    }
}

// Needs no duplicate test: a component has one owner, so a single descent meets it once.
void CollectActions(TComponent* owner, QList<TCustomAction*>& actions)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (auto* a = dynamic_cast<TCustomAction*>(c))
            actions << a;
        CollectActions(c, actions);
    }
}

void CollectToolButtons(TComponent* owner, QList<TToolButton*>& buttons)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (auto* b = dynamic_cast<TToolButton*>(c))
            buttons << b;
        CollectToolButtons(c, buttons);
    }
}

// The icon names a window asks for that have no artwork, and its actions
// and tool buttons that show no icon although they name one.
QStringList IconFaults(TComponent* window)
{
    // Gathers the three kinds of component by ownership, so the window need not be visible. One
    // action can give two lines: one for missing artwork and one for an icon it does not show.
    QStringList faults;
    QList<TSvgIconImageList*> lists;
    CollectImageLists(window, lists);
    // The shared data module may not exist, as for a window made alone; then only the window's own
    // lists count.
    if (dmTavorin)
        CollectImageLists(dmTavorin, lists);
    for (TSvgIconImageList* list : lists)
        for (int i = 0; i < list->Count(); ++i)
            if (!HasRegisteredSvgIcon(list->Names(i)))
                faults << QStringLiteral("%1 asks for \"%2\", which has no artwork").arg(list->Name(), list->Names(i));
    QList<TCustomAction*> actions;
    CollectActions(window, actions);
    for (TCustomAction* a : actions) {
        if (a->ImageName().isEmpty())
            continue;
        if (!HasRegisteredSvgIcon(a->ImageName()))
            faults << QStringLiteral("action %1 asks for \"%2\", which has no artwork").arg(a->Name(), a->ImageName());
        auto* images = a->ActionList() ? a->ActionList()->Images() : nullptr;
        // The tests run from left to right: the list must exist and the index be in range before
        // the name at that index is read. The name found there must equal the one the action asks
        // for, ignoring case, so an index pointing to another picture is a fault too.
        if (!images || a->ImageIndex() < 0 || a->ImageIndex() >= images->Count()
            || !SameText(images->Names(a->ImageIndex()), a->ImageName()))
            faults << QStringLiteral("action %1 does not show its icon \"%2\"").arg(a->Name(), a->ImageName());
    }
    QList<TToolButton*> buttons;
    CollectToolButtons(window, buttons);
    for (TToolButton* b : buttons) {
        // Null for a button without an action, or with one of another class; the icon check then
        // does not apply.
        auto* a = dynamic_cast<TCustomAction*>(b->Action());
        if (a && !a->ImageName().isEmpty() && b->ButtonWidget()->icon().isNull())
            faults << QStringLiteral("tool button %1 shows no icon").arg(b->Name());
        // Separators and dividers need no tooltip, as they offer nothing to click.
        const bool separator = b->Style() == TToolButtonStyle::tbsSeparator || b->Style() == TToolButtonStyle::tbsDivider;
        if (!separator && b->ButtonWidget()->toolTip().isEmpty())
            faults << QStringLiteral("tool button %1 has no tooltip").arg(b->Name());
    }
    return faults;
}

// Showing or resizing a window queues layout work, and handling that can queue more, so the loop
// is turned several times before geometry is read.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The application font of the walk.
void UseTestFont()
{
    // Caption widths depend on the font, so it is set before any window is made. AppFont gets the
    // same values when it exists, to keep the two in step.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
    if (AppFont) {
        AppFont->SetName(QStringLiteral("DejaVu Sans"));
        AppFont->SetSize(9);
    }
}

} // namespace

// ---- Icons ----------------------------------------------------------------

TEST(LayoutWalkIcons, EveryNameOfTheSharedCollectionsHasOneColourArtworkOnTheIconGrid)
{
    TDmActionResources::Singleton();
    QStringList names = ActionResourceIconNames();
    names << OwnIconNames();
    for (const QString& name : names) {
        // Names the icon in a failure message. A failed ASSERT below ends the whole test, so the
        // icons after it are not looked at.
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(HasRegisteredSvgIcon(name));
        QSvgRenderer renderer(SvgIconData(name));
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 24, 24));
        // Drawn in one colour: a tint leaves the shape as it was.
        const QImage plain = RenderSvgIcon(name, 24);
        // Counts every pixel that is not fully transparent, while `colours` takes only opaque
        // ones: the colour read back from a half-transparent edge can be off by rounding and would
        // look like a second colour.
        int drawn = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QColor c = plain.pixelColor(x, y);
                if (c.alpha() == 0)
                    continue;
                ++drawn;
                if (c.alpha() == 255)
                    colours.insert(c.rgb());
            }
        // Out of 576 pixels more than 20 must be drawn, so artwork that parses but renders blank
        // fails.
        EXPECT_GT(drawn, 20);
        // Zero colours are accepted: fine strokes may leave no pixel fully opaque.
        EXPECT_LE(colours.size(), 1);
    }
}

TEST(LayoutWalkIcons, ADatabaseWindowMadeAloneShowsEveryIconItNames)
{
    UseTestFont();
    // Declared before the window, so the folder is removed only after the window is destroyed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDictionaryPath(dir.path() + u'/');
    std::unique_ptr<TfmDbManagerFireDAC> console(NewForm<TfmDbManagerFireDAC>(nullptr));
    const QStringList faults = IconFaults(console.get());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// ---- The main window --------------------------------------------------------

// The main window on a copy of the sample, in Italian.
class LayoutWalkFixture : public WorkspaceTest
{
protected:
    // Font and language are set before the window is created, so it is built with both in force.
    // The sample is then opened through the program's own folder command, with the dialog answered
    // by the hook.
    void SetUp() override
    {
        UseTestFont();
        WorkspaceTest::SetUp();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        TDialogTestHook::Reset();
        form.reset(NewForm<TfmGryphelNv>(nullptr));
        form->FirstTime = true;
        form->ShowSplash = false;
        // Stands in for the user: it picks the sample's folder and accepts. The cast holds only
        // while CambiaDir opens folder dialogs and no other common dialog.
        TCommonDialog::SetTestHook([this](TCommonDialog& dialog) {
            static_cast<TFolderDialog&>(dialog).Directory = root;
            return true;
        });
        form->CambiaDir(false);
        // Removed at once, so that no later dialog of another kind reaches the cast above.
        TCommonDialog::SetTestHook(nullptr);
        ASSERT_TRUE(dm->Connected());
        dm->SetModuleFilterEnabled(false);
    }
    void TearDown() override
    {
        // The hook holds `this`. It is cleared here as well, in case opening the dictionary threw
        // before SetUp could do so.
        TCommonDialog::SetTestHook(nullptr);
        TDialogTestHook::Reset();
        // The window goes before the base class clears up the workspace it was opened on.
        form.reset();
        WorkspaceTest::TearDown();
    }

    // Created without an owner, so this pointer alone frees it.
    std::unique_ptr<TfmGryphelNv> form;
};

class LayoutWalkMainWindow : public LayoutWalkFixture
{
protected:
    void SetUp() override
    {
        LayoutWalkFixture::SetUp();
        form->Show();
        Settle();
        ControlOwners().insert(form->Widget(), form.get());
    }
    // Every page the side bar's contexts show, with the faults found there.
    QStringList WalkPages()
    {
        QStringList faults;
        // Clicking a context changes which tabs are visible, so the pages are looked through anew
        // after each click. Each visible page is made active before the walk, because LayoutFaults
        // sees only what is shown.
        for (int context = 0; context < form->SideBar->ButtonCount(); ++context) {
            form->SideBar->Buttons(context)->Click();
            Settle();
            for (int i = 0; i < form->pcMain->PageCount(); ++i) {
                TTabSheet* page = form->pcMain->Pages(i);
                if (!page->TabVisible())
                    continue;
                form->pcMain->SetActivePage(page);
                Settle();
                ControlOwners().insert(form->Widget(), form.get());
                for (const QString& fault : LayoutFaults(form->Widget()))
                    faults << page->Name() + QStringLiteral(": ") + fault;
            }
        }
        // A page shown in several contexts gives the same lines again. A fault outside the pages,
        // such as one in the tool bar, still appears once for each page name.
        faults.removeDuplicates();
        return faults;
    }
};

TEST_F(LayoutWalkMainWindow, OpensMaximizedOnTheWholeScreenAndKeepsItsMinimumSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Confirms that the screen configuration took effect; the sizes expected below mean nothing on
    // another screen.
    ASSERT_EQ(screen.size(), QSize(1280, 800));
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(form->Widget()->frameGeometry().size(), screen.size());
    EXPECT_EQ(form->Widget()->minimumSize(), QSize(1200, 800));
}

TEST_F(LayoutWalkMainWindow, EveryPageOfEveryContextFitsItsControls)
{
    const QStringList faults = WalkPages();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(LayoutWalkMainWindow, LargeIconsGrowTheToolBarAndStillFit)
{
    // Read before the action runs, as the measure that the large icons must exceed.
    const int small = form->toFile->Height();
    form->ActionByName(QStringLiteral("acSetBigIcons"))->Execute();
    Settle();
    EXPECT_GT(form->toFile->Height(), small);
    for (int i = 0; i < form->toFile->ButtonCount(); ++i) {
        QToolButton* b = form->toFile->Buttons(i)->ButtonWidget();
        EXPECT_LE(b->geometry().bottom(), form->toFile->Widget()->rect().bottom()) << i;
    }
    const QStringList faults = LayoutFaults(form->Widget());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    form->ActionByName(QStringLiteral("acSetSmallIcons"))->Execute();
}

TEST_F(LayoutWalkMainWindow, ANarrowWindowSendsTheButtonsThatDoNotFitToTheOverflowMenu)
{
    form->SetWindowState(TWindowState::wsNormal);
    // The window's minimum of 1200 x 800 would otherwise stop it from shrinking to 600 x 600.
    form->Widget()->setMinimumSize(0, 0);
    form->Widget()->resize(600, 600);
    Settle();
    QToolButton* overflow = form->toFile->OverflowButton();
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->isVisible());
    int hidden = 0;
    for (int i = 0; i < form->toFile->ButtonCount(); ++i)
        if (form->toFile->Buttons(i)->Overflowed())
            ++hidden;
    EXPECT_GT(hidden, 0);
    // Emits the signal by hand, so that whatever prepares the menu on showing runs without a popup
    // being opened.
    overflow->menu()->aboutToShow();
    int items = 0;
    for (QAction* a : overflow->menu()->actions())
        if (!a->isSeparator())
            ++items;
    EXPECT_GT(items, 0);
    // Not an equality: `hidden` counts overflowed buttons of whatever style, while separators are
    // left out of `items`.
    EXPECT_LE(items, hidden);
    // The bar itself: what it shows fits, side by side.
    ControlOwners().insert(form->toFile->Widget(), form.get());
    // The walk starts at the bar, so the rest of the window is not judged at this narrow width.
    // The bar is registered with the form as owner because the form's components hold the button
    // names.
    const QStringList faults = LayoutFaults(form->toFile->Widget());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(LayoutWalkMainWindow, TheCaptionSaysTheTitleOnceAndMenuLinesCarryNoText)
{
    form->UpdateMainCaption();
    ASSERT_NE(Application, nullptr);
    // The platform adds a display name to every window's caption.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), Application->Title());
    EXPECT_EQ(form->Widget()->windowTitle(), form->Caption());
    // Descends through submenus. The text of a separator matters because some styles draw it as a
    // heading.
    std::function<void(QMenu*)> lines = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                EXPECT_TRUE(a->text().isEmpty()) << a->text().toStdString();
            }
            if (a->menu())
                lines(a->menu());
        }
    };
    auto* bar = form->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions())
        if (a->menu())
            lines(a->menu());
}

TEST_F(LayoutWalkMainWindow, ACaptionShowsOnlyWithItsEditor)
{
    auto* recordType = form->EditorByName(QStringLiteral("deRecordType"));
    auto* label = dynamic_cast<TControl*>(form->FindComponent(QStringLiteral("lbdeRecordType")));
    ASSERT_NE(recordType, nullptr);
    ASSERT_NE(label, nullptr);
    const bool shown = recordType->Visible();
    // Going from hidden to shown forces at least one change whatever the starting state; the last
    // value puts the editor back as it was.
    for (bool visible : {false, true, shown}) {
        recordType->SetVisible(visible);
        EXPECT_EQ(label->Visible(), visible);
    }
}

TEST_F(LayoutWalkMainWindow, EveryIconTheWindowAsksForHasArtworkAndEveryButtonItsTooltip)
{
    const QStringList faults = IconFaults(form.get());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// ---- The other windows ---------------------------------------------------------

class LayoutWalkWindows : public LayoutWalkFixture
{
protected:
    // The base opens the dictionary first; only then does `dm` have a folder to hand to the
    // global.
    void SetUp() override
    {
        LayoutWalkFixture::SetUp();
        ::DictionaryDir = dm->DictionaryDir();
    }
    void TearDown() override
    {
        // Closes the progress window before the main window goes, also when the test ended early.
        EndProgress();
        LayoutWalkFixture::TearDown();
    }
    // The window is shown only for the time of its checks and hidden before the next one; freeing
    // it is left to the caller.
    static QStringList Walk(TForm* window)
    {
        window->Show();
        Settle();
        ControlOwners().insert(window->Widget(), window);
        QStringList faults = LayoutFaults(window->Widget());
        faults << IconFaults(window);
        window->Hide();
        return faults;
    }
};

TEST_F(LayoutWalkWindows, EveryWindowFitsItsControlsAndShowsItsIcons)
{
    struct TWindow
    {
        const char* Name;
        std::function<TForm*()> Make;
    };
    // Each entry creates its window only when called, so the loop below has one of them alive at a
    // time.
    const TWindow windows[] = {
        {"structure", [] { return NewForm<TfmDBStructureNv>(nullptr); }},
        {"console", [] { return NewForm<TfmDbManagerFireDAC>(nullptr); }},
        {"log", [] { return NewForm<TfmLogResult>(nullptr); }},
        {"login", [] { return NewForm<TfmLoginDB>(nullptr); }},
        {"about", [] { return NewForm<TfmAboutTavorin>(nullptr); }},
        {"index fields", [] { return NewForm<TfmDefIndice>(nullptr); }},
        {"fields picker", [] { return NewForm<TfmElencoCampi>(nullptr); }},
        {"modules picker", [] { return NewForm<TfmElencoModelli>(nullptr); }},
        {"tables picker", [] { return NewForm<TfmElencoTabelle>(nullptr); }},
        {"search", [] { return NewForm<TfmRicerca>(nullptr); }},
        {"text editor", [] { return NewForm<TfmTextEditor>(nullptr); }},
        {"rich-text editor", [] { return NewForm<TfmRichEditor>(nullptr); }},
    };
    QStringList faults;
    for (const TWindow& w : windows) {
        std::unique_ptr<TForm> window(w.Make());
        for (const QString& fault : Walk(window.get()))
            faults << QString::fromLatin1(w.Name) + QStringLiteral(": ") + fault;
    }
    // The progress window is reached through a global and opened by these calls, so it does not
    // fit the table. Both the main and the detail progress are started, so that the parts of each
    // are on show for the walk.
    StartProgress(QStringLiteral("Operazione"), 10, true, 0, 1, true);
    StartDetailProgress(QStringLiteral("Dettaglio"), 10, true, 0);
    Settle();
    ControlOwners().insert(fmProgressForm->Widget(), fmProgressForm);
    for (const QString& fault : LayoutFaults(fmProgressForm->Widget()))
        faults << QStringLiteral("progress: ") + fault;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
TEST_F(LayoutWalkMainWindow, TheClassesGridShowsTheOrderItIsSortedBy)
{
    EXPECT_TRUE(form->dgTables->ShowSortOrder());
    ASSERT_TRUE(form->dgTables->OnSortedField);
    // Calls the grid's handler directly. `order` starts as soNone, so a handler that leaves it
    // alone reads as an unsorted column.
    auto shown = [this](const char* name) {
        TPzSortOrder order = TPzSortOrder::soNone;
        form->dgTables->OnSortedField(form->dgTables, dm->tbTables->FieldByName(QString::fromLatin1(name)), order);
        return order;
    };
    // A click on a column title sorts by it, and the column says so.
    dm->SetCurrentTableIndexField(QStringLiteral("TabLgName"));
    ASSERT_TRUE(dm->tbTables->Sorted());
    EXPECT_EQ(shown("TabLgName"), TPzSortOrder::soAscending);
    EXPECT_EQ(shown("Id_Help"), TPzSortOrder::soNone);
    // Changing the field must also clear the mark on the earlier one, hence both columns are asked
    // again.
    dm->SetCurrentTableIndexField(QStringLiteral("Id_Help"));
    EXPECT_EQ(shown("Id_Help"), TPzSortOrder::soAscending);
    EXPECT_EQ(shown("TabLgName"), TPzSortOrder::soNone);
}

TEST_F(LayoutWalkMainWindow, TheModuleExplorerTreeFillsItsPanel)
{
    // The context's value serves as the button's index, so the side bar's buttons must keep the
    // order of the enumeration.
    form->SideBar->Buttons(int(TTavContext::cxModelli))->Click();
    Settle();
    form->ActionsUpdate();
    Settle();
    TPzPersaExplorer* explorer = form->ieDictClassList;
    ASSERT_TRUE(explorer->Visible());
    // Fatal, since the first control is read next.
    ASSERT_GT(explorer->ControlCount(), 0);
    // The tree part (the only one shown) takes the whole explorer.
    TControl* tree = explorer->Controls(0);
    EXPECT_EQ(tree->Widget()->size(), explorer->Widget()->size());
    // Narrowing the panel by 40 pixels shows that the tree follows its explorer and did not merely
    // match it at the opening size.
    form->paExplorer->SetWidth(form->paExplorer->Width() - 40);
    Settle();
    EXPECT_EQ(tree->Widget()->size(), explorer->Widget()->size());
}
