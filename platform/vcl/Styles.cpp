/*
 * Keeps a table of named palettes, filled with four entries on first use, and applies one of them
 * to the whole application over Qt's Fusion style. TrySetStyle does the switching: it looks the
 * name up, records it as active, sets the Qt style and palette, then tells the forms on Screen and
 * their controls. SetStyle turns a refusal into an exception. The table and the active name are
 * function-local statics shared by the methods, and since a switch touches QApplication and the
 * controls, it belongs on the GUI thread.
 */
#include "Styles.h"

#include "Controls.h"
#include "Forms.h"

#include "Strings.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <vector>

namespace {

struct TStyleEntry
{
    QString Name;
    QPalette Palette;
};

// Derives a palette from seven colours. The bevel roles are shades of the button colour, with
// factors in percent: a button value of 60 gives 90 for Light, 69 for Midlight, about 46 for Mid
// and about 37 for Dark.
QPalette MakePalette(QColor window, QColor base, QColor text, QColor button, QColor highlight, QColor tooltip,
                     QColor tooltipText)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, base.darker(105));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::ToolTipBase, tooltip);
    p.setColor(QPalette::ToolTipText, tooltipText);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(160));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Link, highlight);
    // A role set without a group is written to all groups, so the disabled colours have to follow
    // the lines above or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, text.lighter(250));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return p;
}

// The list is built once, on the first call. Callers get the live vector by reference and may grow
// or shrink it.
std::vector<TStyleEntry>& Styles()
{
    static std::vector<TStyleEntry> styles = [] {
        std::vector<TStyleEntry> list;
        list.push_back({QStringLiteral("Windows"),
                        MakePalette(QColor(240, 240, 240), QColor(255, 255, 255), QColor(0, 0, 0),
                                    QColor(240, 240, 240), QColor(0, 120, 215), QColor(255, 255, 225),
                                    QColor(0, 0, 0))});
        list.push_back({QStringLiteral("Windows10"),
                        MakePalette(QColor(248, 248, 248), QColor(255, 255, 255), QColor(30, 30, 30),
                                    QColor(230, 230, 230), QColor(0, 120, 215), QColor(255, 255, 240),
                                    QColor(30, 30, 30))});
        list.push_back({QStringLiteral("Windows10 Dark"),
                        MakePalette(QColor(43, 43, 43), QColor(30, 30, 30), QColor(240, 240, 240),
                                    QColor(60, 60, 60), QColor(0, 120, 215), QColor(70, 70, 70),
                                    QColor(240, 240, 240))});
        list.push_back({QStringLiteral("Windows11 Modern Dark"),
                        MakePalette(QColor(32, 32, 32), QColor(25, 25, 25), QColor(235, 235, 235),
                                    QColor(55, 55, 55), QColor(76, 194, 255), QColor(60, 60, 60),
                                    QColor(235, 235, 235))});
        return list;
    }();
    return styles;
}

QString& ActiveName()
{
    static QString name = QStringLiteral("Windows");
    return name;
}

// The result points into the vector, so it holds only until an entry is added or erased.
const TStyleEntry* FindStyle(const QString& name)
{
    for (const TStyleEntry& s : Styles())
        if (SameText(s.Name, name))
            return &s;
    return nullptr;
}

} // namespace

QStringList TStyleManager::StyleNames()
{
    QStringList names;
    for (const TStyleEntry& s : Styles())
        names << s.Name;
    return names;
}

bool TStyleManager::IsValidStyle(const QString& name)
{
    return FindStyle(name) != nullptr;
}

QString TStyleManager::ActiveStyleName()
{
    return ActiveName();
}

void TStyleManager::SetStyle(const QString& name)
{
    if (!TrySetStyle(name))
        throw EInvalidOperation(QStringLiteral("Style '%1' not found").arg(name));
}

bool TStyleManager::TrySetStyle(const QString& name)
{
    const TStyleEntry* style = FindStyle(name);
    if (!style)
        return false;
    // Takes the registered spelling: a request for "windows10 dark" makes ActiveStyleName return
    // "Windows10 Dark".
    ActiveName() = style->Name;
    // Without an application object, or with a plain QCoreApplication, the name is recorded but
    // there is no style or palette to set.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The style goes before the palette, because a change of style can reset the application's
        // palette. When Fusion is already running it is kept.
        if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(style->Palette);
    }
    // Told last, so that StyleChanged finds the new name and palette in place.
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* form = Screen->Forms(i);
            form->StyleChanged();
            form->ForEachControl([](TControl* c) { c->StyleChanged(); });
        }
    return true;
}

void TStyleManager::RegisterStyle(const QString& name, const QPalette& palette)
{
    // A replaced entry keeps its position and its first spelling. Only the table changes here; a
    // palette reaches the application through TrySetStyle.
    for (TStyleEntry& s : Styles())
        if (SameText(s.Name, name)) {
            s.Palette = palette;
            return;
        }
    Styles().push_back({name, palette});
}

bool TStyleManager::IsCustomStyleActive()
{
    return !SameText(ActiveName(), QStringLiteral("Windows"));
}

TColor StyleServicesGetSystemColor(TColor color)
{
    return IsSystemColor(color) ? ColorToRGB(color) : color;
}

QPalette TStyleManager::StylePalette(const QString& name)
{
    const TStyleEntry* style = FindStyle(name);
    if (!style)
        throw EInvalidOperation(QStringLiteral("Style '%1' not found").arg(name));
    return style->Palette;
}

bool TStyleManager::UnregisterStyle(const QString& name)
{
    // The active entry has to stay so that its name can still be looked up. Built-in entries other
    // than "Windows" can be removed like registered ones.
    if (SameText(name, QStringLiteral("Windows")) || SameText(name, ActiveName()))
        return false;
    auto& styles = Styles();
    for (auto it = styles.begin(); it != styles.end(); ++it)
        if (SameText(it->Name, name)) {
            // Erasing invalidates the iterator, so the loop ends here.
            styles.erase(it);
            return true;
        }
    return false;
}
