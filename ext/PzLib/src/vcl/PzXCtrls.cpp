#include "PzXCtrls.h"

#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

// The published members every host adds, declared the same way by each class.
#define PZX_BOUND_PROPERTIES(Class)                                                                    \
    .Property("BoundCaption", [](const Class& c) { return c.BoundCaption(); },                        \
              [](Class& c, const QString& v) { c.SetBoundCaption(v); })                               \
        .Property("BoundLabel", [](const Class& c) { return c.BoundLabel(); })

#define PZX_ISEMPTY_PROPERTY(Class) .Property("IsEmpty", [](const Class& c) { return c.IsEmpty(); }).Stored(false)

const TClassInfo& TPzXEdit::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXEdit>("TPzXEdit")
                                     .Parent<TEdit>()
                                     .Factory<TComponent*>()
                                     PZX_ISEMPTY_PROPERTY(TPzXEdit)
                                     PZX_BOUND_PROPERTIES(TPzXEdit)
                                     .Property("OriginalColor", [](const TPzXEdit& c) { return c.OriginalColor(); },
                                               [](TPzXEdit& c, TColor v) { c.SetOriginalColor(v); })
                                     .Stored(false));
    return info;
}

TPzXEdit::TPzXEdit(TComponent* owner) : TPzXBoundWinHost(owner), FOriginalColor(Color()) {}

const TClassInfo& TPzXComboBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXComboBox>("TPzXComboBox")
                                     .Parent<TComboBox>()
                                     .Factory<TComponent*>()
                                     PZX_ISEMPTY_PROPERTY(TPzXComboBox)
                                     PZX_BOUND_PROPERTIES(TPzXComboBox));
    return info;
}

TPzXComboBox::TPzXComboBox(TComponent* owner) : TPzXBoundWinHost(owner) {}

const TClassInfo& TPzXListBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXListBox>("TPzXListBox")
                                     .Parent<TListBox>()
                                     .Factory<TComponent*>()
                                     PZX_ISEMPTY_PROPERTY(TPzXListBox)
                                     PZX_BOUND_PROPERTIES(TPzXListBox)
                                     .Property("TextDelimited", &TPzXListBox::TextDelimited,
                                               &TPzXListBox::SetTextDelimited));
    return info;
}

TPzXListBox::TPzXListBox(TComponent* owner) : TPzXBoundWinHost(owner) {}

QString TPzXListBox::TextDelimited() const
{
    QString result;
    for (int i = 0; i < Items()->Count(); ++i) {
        if (!result.isEmpty())
            result += QLatin1Char(';');
        result += Items()->Strings(i);
    }
    return result;
}

void TPzXListBox::SetTextDelimited(const QString& value)
{
    Items()->BeginUpdate();
    try {
        Items()->Clear();
        QString rest = value;
        for (int at = rest.indexOf(QLatin1Char(';')); at >= 0; at = rest.indexOf(QLatin1Char(';'))) {
            Items()->Add(rest.left(at));
            rest = rest.mid(at + 1);
        }
        if (!rest.isEmpty())
            Items()->Add(rest);
    } catch (...) {
        Items()->EndUpdate();
        throw;
    }
    Items()->EndUpdate();
}

const TClassInfo& TPzXMemo::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXMemo>("TPzXMemo")
                                     .Parent<TMemo>()
                                     .Factory<TComponent*>()
                                     PZX_ISEMPTY_PROPERTY(TPzXMemo)
                                     PZX_BOUND_PROPERTIES(TPzXMemo));
    return info;
}

TPzXMemo::TPzXMemo(TComponent* owner) : TPzXBoundWinHost(owner) {}

bool TPzXMemo::IsEmpty() const
{
    return Trim(Lines()->Text()).isEmpty();
}
