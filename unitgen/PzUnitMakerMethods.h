#pragma once

#include "PzUnitMaker.h"

#include <QString>

// The methods a generated class overrides, in the order the declaration
// writer asks for them.
enum class TPOClassMethod {
    BeforeCreateAttributes,
    BeforeDispose,
    AfterAssign,
    AfterCreateAttributes,
    CheckValues,
    BeforeContentChange,
    AfterContentChange,
    GetReferenceToMaster,
    Retrieve,
    ReferenceToMasterCount,
    GetReferenceToMasterName,
    DetailReferencesCount,
    ContainerCount,
    GetDetailReference,
    GetDetailContainer,
    GetClassDescription,
    GetPropHelpContext,
    GetDisplayLabel,
    GetEditCaption,
    GetColumnTitle,
    GetIDSize,
    isDictionarySystemClass,
    GetAttribute,
    HasMultiLanguageAttributes,
    HasDescriptionLocalized
};

// Declaration (written after four blanks) or body (from column 1) of one
// class method; empty when the class has no such method.
QString GetClassMethod(TPOClassMethod method, const TPzPOClass& poClass, bool isBody);

// The statements of AfterCreateAttributes for one attribute.
QString GetAttributeSettings(const TPzPOAttribute& attribute);

// A Pascal string literal: apostrophes doubled, line breaks as #13#10.
QString PascalLiteral(const QString& text);
// A one-line text between apostrophes, its apostrophes doubled.
QString Apostrophes(const QString& text);

// Joins the lines of one generated text with CR LF; an empty piece writes
// nothing and a piece that already ends with a line break gets no second one.
class TLines
{
public:
    TLines& operator<<(const QString& piece)
    {
        if (piece.isEmpty())
            return *this;
        Break();
        FText += piece;
        return *this;
    }
    TLines& EmptyLine()
    {
        Break();
        FText += QStringLiteral("\r\n");
        return *this;
    }
    const QString& Text() const { return FText; }

private:
    void Break()
    {
        if (!FText.isEmpty() && !FText.endsWith(QStringLiteral("\r\n")))
            FText += QStringLiteral("\r\n");
    }
    QString FText;
};
