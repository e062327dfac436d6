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
