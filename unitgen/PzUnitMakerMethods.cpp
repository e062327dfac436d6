/*
 * Turns a class descriptor into the Pascal text of that class's standard methods, one method per
 * call and either as declaration or as body. GetClassMethod chooses the text: it tests whether the
 * class needs the method, collects fragments from the attribute list, and wraps them through
 * TMethodText or a line list. An empty string means the class gets no such method, and that
 * decision does not depend on isBody, so asking once for the declaration and once for the body
 * gives a matching pair. The directive and some types depend on whether the class derives straight
 * from the framework's base, and captions depend on whether the generator is a master.
 */
#include "PzUnitMakerMethods.h"

#include "FormatSettings.h"
#include "Numbers.h"
#include "PzStrUtils.h"
#include "Strings.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString Num(int value)
{
    return QString::number(value);
}

// A descriptor outside a generator has no maker and counts as no master, so its captions are
// written as literals instead of identifiers.
bool IsMaster(const TPzPOClass& c)
{
    const TPzUnitMaker* m = c.Maker();
    return m && m->isMasterClass();
}

// Gives an empty prefix when the descriptor belongs to no generator, so callers need no null test
// of their own.
QString ChildPrefixOf(const TPzPOClass& c)
{
    const TPzUnitMaker* m = c.Maker();
    return m ? m->ChildPrefix() : QString();
}

// Methods that only the component library's base declares: a class derived
// straight from the framework's base declares them as its own.
QString LibraryOverride(const TPzPOClass& c)
{
    return c.BaseIsPersaObject() ? QString() : QStringLiteral(" override;");
}

// Counts the attributes that have a master attribute and are of type atReferences; either
// condition alone is not enough. BeforeDispose, DetailReferencesCount and GetDetailReference all
// test this same number, so a change here moves the three together.
int DetailReferencesContainerCount(const TPzPOAttributes& list)
{
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        n += !list.Items(i)->AttributeMasterAttr().isEmpty()
             && list.Items(i)->AttributeType() == TPOAttributeType::atReferences;
    return n;
}

// Declaration: the keyword, the signature and the directive; body: the
// keyword, the class name, "." and the signature, then the lines.
struct TMethodText
{
    // Held by reference: a TMethodText must not outlive the descriptor it was built from. Here it
    // is used as a local inside one call.
    const TPzPOClass& c;
    bool isBody;

    QString Head(const QString& keyword, const QString& signature) const
    {
        // The class name goes between keyword and signature in a body only. For a class TOrder,
        // "class function " and "GetIDSize : integer;" give "class function TOrder.GetIDSize :
        // integer;"; the declaration leaves out "TOrder.".
        return keyword + (isBody ? c.POClassName() + u'.' : QString()) + signature;
    }
    // Builds a whole method whose signature fits on one line. Methods with a signature of several
    // lines assemble their text by hand instead.
    QString Simple(const QString& keyword, const QString& signature, const QString& directive,
                   std::initializer_list<QString> lines) const
    {
        // The directive belongs to the declaration alone; Pascal does not repeat override in the
        // implementation. The body lines are ignored here, although the caller has already built
        // them as arguments.
        if (!isBody)
            return Head(keyword, signature) + directive;
        TLines t;
        t << Head(keyword, signature) << QStringLiteral("begin");
        for (const QString& l : lines)
            t << l;
        t << QStringLiteral("end;");
        return t.Text();
    }
};

// Reads through the public caption getters, so an edit caption or column title may be a fallback
// text. CaptionMethod filters with isDescAvailable first, which keeps such fallbacks out of the
// generated chain.
QString CaptionText(const TPzPOAttribute& a, TDescPropertyType kind)
{
    switch (kind) {
    case TDescPropertyType::dpDisplayLabel:
        return a.AttributeDesc();
    case TDescPropertyType::dpEditCaption:
        return a.AttributeEditCaption();
    case TDescPropertyType::dpColumnTitle:
        return a.AttributeColumnTitle();
    }
    // Reached only by a value outside the enumeration; the return also gives the function a result
    // on every path.
    return QString();
}

// What a caption method returns: the resources unit's identifier, which
// only a master writes; any other generator returns the text itself.
QString CaptionReference(const TPzPOAttribute& a, TDescPropertyType kind, bool master)
{
    if (!master)
        return PascalLiteral(CaptionText(a, kind));
    switch (kind) {
    case TDescPropertyType::dpDisplayLabel:
        return a.GetDisplayLabelIdentifier();
    case TDescPropertyType::dpEditCaption:
        return a.GetEditCaptionIdentifier();
    case TDescPropertyType::dpColumnTitle:
        return a.GetColumnTitleIdentifier();
    }
    return QString();
}

// Builds one of the three caption lookups as an if/else chain over the property names. The
// declaration is written for every class, even one without captions, so the body must also be
// complete when the chain is empty.
QString CaptionMethod(const TPzPOClass& c, bool isBody, TDescPropertyType kind)
{
    const QString name = QStringLiteral("Get") + DescPropertyName(kind);
    const QString signature = name + QStringLiteral("(const PropertyName: string): string;");
    const TMethodText m{c, isBody};
    if (!isBody)
        return m.Head(QStringLiteral("class function "), signature) + LibraryOverride(c);
    const TPzPOAttributes& list = *c.AttributeList();
    const bool master = IsMaster(c);
    QString chain;
    for (int i = 0; i < list.Count(); ++i) {
        const TPzPOAttribute& a = *list.Items(i);
        // Only a stored caption gets a branch. An attribute without one keeps the result set
        // before the chain, which is the inherited text or an empty string.
        if (!a.isDescAvailable(kind))
            continue;
        const QString ref = CaptionReference(a, kind, master);
        // A blank reference would leave "Result := " without an expression. A literal has at least
        // its two apostrophes, so this can only skip a master's identifier.
        if (Trim(ref).isEmpty())
            continue;
        // Pascal allows no semicolon before else, so the branches are joined without one and the
        // single ";" is added after the last. Two attributes give "if ... then Result := A else if
        // ... then Result := B;".
        chain += (chain.isEmpty() ? QStringLiteral("  ") : CRLF + QStringLiteral("  else "))
                 + QStringLiteral("if SameText(PropertyName, ") + Apostrophes(a.AttributeName()) + QStringLiteral(") then")
                 + CRLF + QStringLiteral("    Result := ") + ref;
    }
    TLines t;
    t << m.Head(QStringLiteral("class function "), signature) << QStringLiteral("begin");
    // Without an inherited text the result starts empty, so that a name
    // outside the chain reads as no caption.
    t << (c.BaseIsPersaObject() ? QStringLiteral("  Result := '';")
                                : QStringLiteral("  Result := inherited ") + name + QStringLiteral("(PropertyName);"));
    // Closes the chain. With no branches this is a lone ";", which Pascal accepts as an empty
    // statement.
    t << chain + u';' << QStringLiteral("end;");
    return t.Text();
}

// Builds AfterContentChange for additions or BeforeContentChange for removals. Both tests come
// before isBody is looked at, so a class without details, or whose details yield no code, gets
// neither declaration nor body.
QString ContentChange(const TPzPOClass& c, bool isBody, bool add)
{
    const TPzPOAttributes& list = *c.AttributeList();
    if (list.AttributeDetailsCount() <= 0)
        return QString();
    const QString fragment = list.GetMasterAttributes(add ? TContentOperation::coAdd : TContentOperation::coRemove);
    if (fragment.isEmpty())
        return QString();
    const QString first = add ? QStringLiteral("AfterContentChange(Container: TPersaContainer;")
                              : QStringLiteral("BeforeContentChange( Container: TPersaContainer;");
    // The second signature line is shared by declaration and body, so the parameter lists cannot
    // drift apart; the declaration only indents it further.
    const QString second = QStringLiteral("  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);");
    if (!isBody)
        return QStringLiteral("procedure ") + first + CRLF + QStringLiteral("    ") + second + QStringLiteral(" override;");
    TLines t;
    // The fragment runs inside a begin/end block guarded by the change type, after the inherited
    // call, so other kinds of change pass through to the base untouched.
    t << QStringLiteral("procedure ") + c.POClassName() + u'.' + first << second << QStringLiteral("begin")
      << QStringLiteral("  inherited;")
      << (add ? QStringLiteral("  if ChangeType = ctAdd then") : QStringLiteral("  if ChangeType = ctRemove then"))
      << QStringLiteral("  begin") << fragment << QStringLiteral("  end;") << QStringLiteral("end;");
    return t.Text();
}

// Uses the same test as LibraryOverride. The parameter types and the override directive therefore
// change together, as they must: an override has to repeat the parameter types of the method it
// replaces.
QString AttributeClassPrefix(const TPzPOClass& c)
{
    return c.BaseIsPersaObject() ? QStringLiteral("TPersa") : QStringLiteral("TPzPersa");
}

} // namespace

// Quotes a string for Pascal source, doubling each apostrophe inside it: O'Brien becomes
// 'O''Brien', and an empty string becomes ''. The first branch merely saves the replacement when
// there is nothing to double.
QString Apostrophes(const QString& s)
{
    if (!s.contains(u'\''))
        return u'\'' + s + u'\'';
    return u'\'' + ReplaceAllOccurrences(s, QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

// A Pascal string literal cannot span lines, so each line is quoted separately and joined with
// #13#10. "A", a line feed and "B" become 'A'#13#10'B', which Pascal reads as one constant.
QString PascalLiteral(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return Apostrophes(text);
    // The two-character break must come first in the alternation; otherwise a carriage return with
    // its line feed would count as two breaks and add an empty line. All three kinds of break end
    // up as #13#10.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    QString s;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            s += QStringLiteral("#13#10");
        // Empty parts are kept, so a text ending in a break ends in #13#10'' and loses nothing.
        s += Apostrophes(lines[i]);
    }
    return s;
}

// Writes the assignments for one attribute that go into AfterCreateAttributes. A class straight on
// the framework's base gets none, nor does an attribute outside a class. Each statement brings its
// own ";" and line end, so the results of several attributes can simply be appended.
QString GetAttributeSettings(const TPzPOAttribute& a)
{
    const TPzPOClass* c = a.OwnerClass();
    if (!c || c->BaseIsPersaObject())
        return QString();
    const QString n = a.AttributeName();
    const QString f = QStringLiteral("  _") + n;
    // The comparison ignores case. For the Id attribute most settings below are left out; ReadOnly
    // and Required are still written when they apply.
    const bool isId = SameText(n, QStringLiteral("Id"));
    const TPOAttributeType type = a.AttributeType();
    const bool text = type == TPOAttributeType::atString || type == TPOAttributeType::atMemo;
    // Only these attribute classes know limits and a display size.
    const bool limits = type == TPOAttributeType::atInteger || type == TPOAttributeType::atFloat
                        || type == TPOAttributeType::atCurrency || type == TPOAttributeType::atDateTime;
    const bool displaySize = type != TPOAttributeType::atParts && type != TPOAttributeType::atReferences;
    QString s;
    auto line = [&](const QString& statement) { s += statement + u';' + CRLF; };
    // The position is the attribute's index in the collection, inherited attributes included, so
    // reordering the descriptors changes the generated positions.
    if (!isId)
        line(f + QStringLiteral(".Position := ") + Num(a.Index()));
    // An inherited attribute does not repeat ReadOnly or Required, while the settings without this
    // test, such as Position or Visible, are written for it too.
    if (!a.AttributeInherited() && a.AttributeReadOnly())
        line(f + QStringLiteral(".ReadOnly := True"));
    if (!a.AttributeInherited() && a.AttributeRequired())
        line(f + QStringLiteral(".Required := True"));
    // Both limits at zero means no limits. If either differs from zero both are written: a range
    // of 0 to 100 gives MinValue := 0 as well as MaxValue := 100.
    if (!isId && limits && (a.AttributeMinValue() != 0 || a.AttributeMaxValue() != 0)) {
        // Source code takes "." whatever the regional settings say.
        const TFormatSettings invariant = TFormatSettings::Invariant();
        // An integer attribute's limits are integers: a fractional limit
        // becomes the nearest whole number inside the range, so that the
        // values the attribute takes stay the same.
        auto limit = [&](double value, bool minimum) {
            // The mask writes at most two decimals and drops trailing zeros, so 2.5 stays 2.5 and
            // 3 is written as 3.
            if (type != TPOAttributeType::atInteger)
                return FormatFloat(QStringLiteral("0.##"), value, invariant);
            // The minimum rounds up and the maximum down: 0.5 to 9.5 becomes 1 to 9. Clamping to
            // the 32-bit range comes before the conversion to an integer, because converting a
            // double that is too large for the target type is undefined; a maximum of 1e12 ends as
            // 2147483647.
            const double whole = std::clamp(minimum ? std::ceil(value) : std::floor(value), -2147483648.0,
                                            2147483647.0);
            return QString::number(qint64(whole));
        };
        line(f + QStringLiteral(".MinValue := ") + limit(a.AttributeMinValue(), true));
        line(f + QStringLiteral(".MaxValue := ") + limit(a.AttributeMaxValue(), false));
    }
    // Zero stands for no display size, so no statement is written and the attribute keeps what it
    // had.
    if (!isId && displaySize && a.AttributeDisplaySize() != 0)
        line(f + QStringLiteral(".DisplaySize := ") + Num(a.AttributeDisplaySize()));
    if (!isId && a.AttributeHidden())
        line(f + QStringLiteral(".Visible := False"));
    // Letter case is written for string and memo attributes only; ccNormal needs no statement.
    if (!isId && text && a.AttributeCharCase() == TPzCharCase::ccUpperCase)
        line(f + QStringLiteral(".CharCase := ccUpperCase"));
    if (!isId && text && a.AttributeCharCase() == TPzCharCase::ccLowerCase)
        line(f + QStringLiteral(".CharCase := ccLowerCase"));
    if (!isId && a.AttributeTranslate() == TAttributeTranslate::atMasterField)
        line(f + QStringLiteral(".IsMultiLanguage := True"));
    if (a.AttributeTranslate() == TAttributeTranslate::atTranslateField) {
        // The master attribute's name is cut out of the translation's own name, from position 5
        // on; AttributeMasterField is not consulted. The remainder must name an attribute of the
        // class, because it is used as a field identifier in the next statements.
        const QString m = CopyFromPos(n, 5);
        line(f + QStringLiteral(".IsTranslation := True"));
        line(f + QStringLiteral(".OwnerMultiLangAttr := _") + m);
        // Links the pair in both directions: the translation points to its owner, and the owner's
        // table, indexed by language, points back. Two translations of one attribute with the same
        // language would assign the same entry.
        line(QStringLiteral("  _") + m + QStringLiteral(".MultiLangTrxAttributes[") + EnumName(a.AttributeTrxLang())
             + QStringLiteral("] := _") + n);
    }
    return s;
}

QString GetClassMethod(TPOClassMethod method, const TPzPOClass& c, bool isBody)
{
    const TPzPOAttributes& list = *c.AttributeList();
    const TMethodText m{c, isBody};
    const QString cn = c.POClassName();
    // lib suits methods the framework's base lacks and is empty for a class straight on that base.
    // ovr is for the hooks that are overridden whatever the base is. Picking the wrong one gives a
    // declaration that does not match its ancestor.
    const QString lib = LibraryOverride(c);
    const QString ovr = QStringLiteral(" override;");
    const bool support64 = c.Maker() && c.Maker()->Support64Bit();

    switch (method) {
    // The created objects have to exist before the base continues, so inherited comes last here;
    // the other hooks built in this function call it first.
    case TPOClassMethod::BeforeCreateAttributes: {
        const QString statements = list.GetCreateStatement();
        if (statements.isEmpty())
            return QString();
        return m.Simple(QStringLiteral("procedure "), QStringLiteral("BeforeCreateAttributes;"), ovr,
                        {statements, QStringLiteral("  inherited;")});
    }
    case TPOClassMethod::BeforeDispose: {
        // Asks for atReferences details in particular, whereas AfterAssign goes by
        // AttributeDetailsCount. The fragment is tested as well, so no method without content is
        // written.
        if (DetailReferencesContainerCount(list) <= 0)
            return QString();
        const QString fragment = list.GetMasterAttributes(TContentOperation::coDispose);
        if (fragment.isEmpty())
            return QString();
        return m.Simple(QStringLiteral("procedure "), QStringLiteral("BeforeDispose;"), ovr, {QStringLiteral("  inherited;"), fragment});
    }
    case TPOClassMethod::AfterAssign: {
        if (list.AttributeDetailsCount() <= 0)
            return QString();
        const QString fragment = list.GetMasterAttributes(TContentOperation::coAssign);
        if (fragment.isEmpty())
            return QString();
        return m.Simple(QStringLiteral("procedure "), QStringLiteral("AfterAssign;"), ovr, {QStringLiteral("  inherited;"), fragment});
    }
    // Written for every class, even when no attribute contributes a setting; the body then only
    // calls inherited.
    case TPOClassMethod::AfterCreateAttributes: {
        QString settings;
        for (int i = 0; i < list.Count(); ++i)
            settings += GetAttributeSettings(*list.Items(i));
        return m.Simple(QStringLiteral("procedure "), QStringLiteral("AfterCreateAttributes;"), ovr,
                        {QStringLiteral("  inherited;"), settings});
    }
    case TPOClassMethod::CheckValues: {
        // Exact, case-sensitive comparison: only a class whose direct base is one of these two
        // gets CheckValues, and a class derived from any other base gets none, whatever its
        // attributes require.
        if (c.BaseClass() != QStringLiteral("TPzPersaObject") && c.BaseClass() != QStringLiteral("TPzSelectObject"))
            return QString();
        const QString statements = list.GetCheckValidStatement();
        if (statements.isEmpty())
            return QString();
        return m.Simple(QStringLiteral("procedure "), QStringLiteral("CheckValues( ErrorList : TStringList );"), ovr,
                        {QStringLiteral("  inherited;"), statements});
    }
    case TPOClassMethod::BeforeContentChange:
        return ContentChange(c, isBody, false);
    case TPOClassMethod::AfterContentChange:
        return ContentChange(c, isBody, true);
    // This method, ReferenceToMasterCount and GetReferenceToMasterName share the test on
    // ReferenceContainerCount, so a class has all three or none.
    case TPOClassMethod::GetReferenceToMaster: {
        if (list.ReferenceContainerCount() <= 0)
            return QString();
        const QString second = QStringLiteral("  out MasterReference : ") + AttributeClassPrefix(c)
                               + QStringLiteral("Reference; out MasterContainerName : string);");
        if (!isBody)
            return QStringLiteral("procedure GetReferenceToMaster(Index: integer;") + CRLF + QStringLiteral("    ") + second + lib;
        TLines t;
        // The branches come from the attribute list. The else branch sets both out parameters, so
        // an index without a branch yields nil and an empty name.
        t << QStringLiteral("procedure ") + cn + QStringLiteral(".GetReferenceToMaster(Index: integer;") << second
          << QStringLiteral("begin") << QStringLiteral("  case Index of") << list.GetReferencesToMaster()
          << QStringLiteral("  else begin MasterReference := nil; MasterContainerName := ''; end;") << QStringLiteral("  end;")
          << QStringLiteral("end;");
        return t.Text();
    }
    // Gives the class its own Retrieve that returns the class's type, so callers need no cast.
    // Both the declaration and the body sit inside the same conditional block; guarding only one
    // would break the unit on the other platforms.
    case TPOClassMethod::Retrieve: {
        if (!support64)
            return QString();
        // The three signature lines serve declaration and body alike. The default values appear in
        // both, and Pascal requires them to be equal there.
        const QString l1 = QStringLiteral("Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;");
        const QString l2 = QStringLiteral("  ARefresh: Boolean = False; AConnector: TComponent = nil;");
        const QString l3 = QStringLiteral("  const AObjectData: TPersaAbstractObjectData = nil): ") + cn + u';';
        const QString four = QStringLiteral("    ");
        // The result type differs from the inherited one, so the method cannot be an override;
        // reintroduce hides the older one without a compiler warning, and virtual lets descendants
        // build on it.
        if (!isBody)
            return QStringLiteral("{$IFDEF WINLINUX64}") + CRLF + four + QStringLiteral("class function ") + l1 + CRLF + four + l2
                   + CRLF + four + l3 + QStringLiteral(" reintroduce; virtual;") + CRLF + four + QStringLiteral("{$ENDIF}");
        TLines t;
        // The as cast raises an exception when the object is of another class, and lets nil
        // through unchanged.
        t << QStringLiteral("{$IFDEF WINLINUX64}") << QStringLiteral("class function ") + cn + u'.' + l1 << l2 << l3
          << QStringLiteral("begin") << QStringLiteral("  Result := inherited Retrieve(AObjectId,")
          << QStringLiteral("    CreateIfMissing, ARefresh, AConnector, AObjectData) as ") + cn + u';' << QStringLiteral("end;")
          << QStringLiteral("{$ENDIF}");
        return t.Text();
    }
    case TPOClassMethod::ReferenceToMasterCount:
        if (list.ReferenceContainerCount() <= 0)
            return QString();
        return m.Simple(QStringLiteral("class function "), QStringLiteral("ReferenceToMasterCount : integer;"), lib,
                        {QStringLiteral("  Result := ") + Num(list.ReferenceContainerCount()) + u';'});
    case TPOClassMethod::GetReferenceToMasterName: {
        if (list.ReferenceContainerCount() <= 0)
            return QString();
        const QString signature =
            QStringLiteral("GetReferenceToMasterName(Index: integer; out AClassName: string; out AAttributeName: string);");
        if (!isBody)
            return m.Head(QStringLiteral("class procedure "), signature) + lib;
        TLines t;
        // The child prefix is handed on because the class names reported here depend on it; it is
        // empty for a generator that is no master.
        t << m.Head(QStringLiteral("class procedure "), signature) << QStringLiteral("begin") << QStringLiteral("  case Index of")
          << list.GetReferencesToMasterName(ChildPrefixOf(c));
        t.EmptyLine();
        t << QStringLiteral("    else begin") << QStringLiteral("      AClassName := '';") << QStringLiteral("      AAttributeName := '';")
          << QStringLiteral("    end;") << QStringLiteral("  end;") << QStringLiteral("end;");
        return t.Text();
    }
    case TPOClassMethod::DetailReferencesCount: {
        const int count = DetailReferencesContainerCount(list);
        if (count <= 0)
            return QString();
        // The statement carries no ";" because it stands directly before end, where Pascal needs
        // no separator.
        return m.Simple(QStringLiteral("class function "), QStringLiteral("DetailReferencesCount: integer;"), lib,
                        {QStringLiteral("  Result := ") + Num(count)});
    }
    case TPOClassMethod::ContainerCount:
        if (list.AttributeContainerCount() <= 0)
            return QString();
        return m.Simple(QStringLiteral("class function "), QStringLiteral("ContainerCount: integer;"), lib,
                        {QStringLiteral("  Result := ") + Num(list.AttributeContainerCount()) + u';'});
    case TPOClassMethod::GetDetailReference: {
        if (DetailReferencesContainerCount(list) <= 0)
            return QString();
        const QString second = QStringLiteral("  out References: ") + AttributeClassPrefix(c)
                               + QStringLiteral("References; out MasterAttribName: string);");
        if (!isBody)
            return QStringLiteral("procedure GetDetailReference(Index: integer;") + CRLF + QStringLiteral("    ") + second + lib;
        TLines t;
        t << QStringLiteral("procedure ") + cn + QStringLiteral(".GetDetailReference(Index: integer;") << second
          << QStringLiteral("begin") << QStringLiteral("  case Index of") << list.GetDetailReferences()
          << QStringLiteral("  else References := nil") << QStringLiteral("  end;") << QStringLiteral("end;");
        return t.Text();
    }
    // Shares its test with ContainerCount, so the count and the accessor appear together. An index
    // without a branch returns nil.
    case TPOClassMethod::GetDetailContainer:
        if (list.AttributeContainerCount() <= 0)
            return QString();
        return m.Simple(QStringLiteral("function "), QStringLiteral("GetDetailContainer(Index: integer) : TPersaContainer;"), lib,
                        {QStringLiteral("  case Index of"), list.GetDetailContainers(), QStringLiteral("  else Result := nil"),
                         QStringLiteral("  end;")});
    // A master refers to the constant of the resources unit, so TOrder returns
    // ORDER_CLASS_DESCRIPTION; any other generator writes the description itself as a literal.
    case TPOClassMethod::GetClassDescription:
        return m.Simple(QStringLiteral("class function "), QStringLiteral("GetClassDescription : string;"), lib,
                        {QStringLiteral("  Result := ")
                         + (IsMaster(c) ? c.GetClassDescIdentifier() : PascalLiteral(c.POClassDesc())) + u';'});
    case TPOClassMethod::GetPropHelpContext: {
        const QString signature = QStringLiteral("GetPropHelpContext(const PropertyName : string) : integer;");
        if (!isBody)
            return m.Head(QStringLiteral("class function "), signature) + lib;
        TLines t;
        t << m.Head(QStringLiteral("class function "), signature) << QStringLiteral("begin");
        // Without detailed help a single number answers for every property name, and the
        // attributes' own help contexts are not used.
        if (c.HelpContextDetailed()) {
            QString s = c.BaseIsPersaObject() ? QStringLiteral("  Result := 0;")
                                              : QStringLiteral("  Result := inherited GetPropHelpContext(PropertyName);");
            // An empty property name asks for the class's own help context. As this branch always
            // opens the chain, every attribute branch can start with else.
            s += CRLF + QStringLiteral("  if PropertyName = '' then ") + CRLF + QStringLiteral("    Result := ") + Num(c.HelpContext());
            for (int i = 0; i < list.Count(); ++i) {
                const TPzPOAttribute& a = *list.Items(i);
                // An attribute without a help context gets no branch, so the value set at the
                // start, inherited or 0, remains the answer for it.
                if (a.AttributeHelpContext() == 0)
                    continue;
                s += CRLF + QStringLiteral("  else if SameText(PropertyName, ") + Apostrophes(a.AttributeName())
                     + QStringLiteral(") then") + CRLF + QStringLiteral("    Result := ") + Num(a.AttributeHelpContext());
            }
            t << s + u';';
        } else
            t << QStringLiteral("  Result := ") + Num(c.HelpContext()) + u';';
        t << QStringLiteral("end;");
        return t.Text();
    }
    case TPOClassMethod::GetDisplayLabel:
        return CaptionMethod(c, isBody, TDescPropertyType::dpDisplayLabel);
    case TPOClassMethod::GetEditCaption:
        return CaptionMethod(c, isBody, TDescPropertyType::dpEditCaption);
    case TPOClassMethod::GetColumnTitle:
        return CaptionMethod(c, isBody, TDescPropertyType::dpColumnTitle);
    case TPOClassMethod::GetIDSize: {
        int size = 0;
        // Looks for the exact storage name "ID", not the attribute name, and takes its display
        // size, not AttributeSize. A class without that column, or with a size of 32, gets no
        // method.
        if (!list.GetPODisplaySize(QStringLiteral("ID"), size) || size == 32)
            return QString();
        return m.Simple(QStringLiteral("class function "), QStringLiteral("GetIDSize : integer;"), lib,
                        {QStringLiteral("  Result := ") + Num(size) + u';'});
    }
    // The method can only answer True. When the flag is off it is left out, which leaves the
    // answer to the base; the two language flags further down work the same way.
    case TPOClassMethod::isDictionarySystemClass:
        if (!c.isSystemClass())
            return QString();
        return m.Simple(QStringLiteral("class function "), QStringLiteral("isDictionarySystemClass : boolean;"), lib,
                        {QStringLiteral("  Result := True;")});
    case TPOClassMethod::GetAttribute: {
        QString chain;
        for (int i = 0; i < list.Count(); ++i) {
            const TPzPOAttribute& a = *list.Items(i);
            // Inherited attributes need no branch: the inherited call that opens the body finds
            // them, and the chain then replaces the result only for the class's own names.
            if (a.AttributeInherited())
                continue;
            chain += (chain.isEmpty() ? QStringLiteral("  ") : CRLF + QStringLiteral(" else "))
                     + QStringLiteral("if SameText(PropertyName, ") + Apostrophes(a.AttributeName()) + QStringLiteral(") then")
                     + CRLF + QStringLiteral("    Result := _") + a.AttributeName();
        }
        if (chain.isEmpty())
            return QString();
        // On the framework's base the result starts as nil, so an unknown name yields nil there.
        // The ";" added to the chain ends the whole if/else statement.
        return m.Simple(QStringLiteral("function "), QStringLiteral("GetAttribute(const PropertyName : string) : TPersaAttribute;"), lib,
                        {c.BaseIsPersaObject() ? QStringLiteral("  Result := nil;")
                                               : QStringLiteral("  Result := inherited GetAttribute(PropertyName);"),
                         chain + u';'});
    }
    case TPOClassMethod::HasMultiLanguageAttributes:
        if (!c.HasMultiLangAttr())
            return QString();
        return m.Simple(QStringLiteral("class function "), QStringLiteral("HasMultiLanguageAttributes : boolean;"), lib,
                        {QStringLiteral("  Result := True;")});
    case TPOClassMethod::HasDescriptionLocalized:
        if (!c.HasDescriptionLocalized())
            return QString();
        return m.Simple(QStringLiteral("class function "), QStringLiteral("HasDescriptionLocalized : boolean;"), lib,
                        {QStringLiteral("  Result := True;")});
    }
    // Reached only by a method value that no case handles; the empty text then reads as "no such
    // method". A new enumerator needs its own case, or it silently produces nothing.
    return QString();
}
