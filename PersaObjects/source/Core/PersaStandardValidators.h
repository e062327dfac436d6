#pragma once

// The character-set validator: a metadata's ValidCharsString lists single
// characters and ranges (a..z); every character of a value must be in one of
// them. Backspace, line feed and carriage return are always accepted.

#include "List.h"
#include "PersaMetadata.h"

#include <QString>

class TPersaCharSetPieceValidator : public TObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaCharSetPieceValidator() override;

    QString ValidCharsAsString() const { return GetValidCharsAsString(); }
    virtual QString GetValidCharsAsString() const;
    virtual bool IsValidChar(QChar c) const = 0;
};

// Single characters, without duplicates.
class TPersaCharsPieceValidator : public TPersaCharSetPieceValidator
{
    TAVORIN_CLASS_INFO

public:
    TPersaCharsPieceValidator();
    ~TPersaCharsPieceValidator() override;

    QString GetValidCharsAsString() const override { return FValidChars; }
    bool IsValidChar(QChar c) const override { return FValidChars.contains(c); }
    void AddChar(QChar c);
    void RemoveLastChar();

private:
    QString FValidChars;
};

// The characters from FValidFrom to FValidTo.
class TPersaCharRangePieceValidator : public TPersaCharSetPieceValidator
{
    TAVORIN_CLASS_INFO

public:
    TPersaCharRangePieceValidator() = default;
    ~TPersaCharRangePieceValidator() override;

    // Stored in order, whichever comes first.
    void SetValidChars(QChar from, QChar to);
    QChar ValidFrom() const { return FValidFrom; }
    QChar ValidTo() const { return FValidTo; }
    QString GetValidCharsAsString() const override;
    bool IsValidChar(QChar c) const override { return FValidFrom <= c && c <= FValidTo; }

private:
    QChar FValidFrom;
    QChar FValidTo;
};

class TPersaCharSetValidator : public TPersaValidator
{
    TAVORIN_CLASS_INFO

public:
    TPersaCharSetValidator();
    ~TPersaCharSetValidator() override;

    int PieceCount() const { return FPieces.Count(); }
    TPersaCharSetPieceValidator* Pieces(int index) const
    {
        return static_cast<TPersaCharSetPieceValidator*>(FPieces.Items(index));
    }

    bool IsValid(TObject* attribute, const QString& value, QString& validationErrorText) override;

    // The class method "CreateValidator": nullptr without metadata or
    // without ValidCharsString.
    static TPersaValidator* CreateCharSetValidator(const TClassInfo& validatorClass,
                                                   TPersaAttributeMetadata* metadata);

private:
    void Parse(const QString& validChars);

    TObjectList FPieces;
};

// Registers / removes the standard validators with the factory.
void PersaStandardValidatorsStartup();
void PersaStandardValidatorsShutdown();
