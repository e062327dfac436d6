/*
 * Checks a text value character by character against a notation such as "a..z0..9_".
 * CreateCharSetValidator builds a validator only for metadata that has such a notation and hands
 * the string to Parse, which splits it into one piece for single characters and one piece per
 * range. IsValid then accepts a character as soon as one piece does and reports the first
 * character that none accepts. The start-up and shut-down routines add the class to the validator
 * factory and take it out again.
 */
#include "PersaStandardValidators.h"

#include "Format.h"
#include "PersaValidation.h"
#include "Reflection.h"

#include <memory>

const TClassInfo& TPersaCharSetPieceValidator::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaCharSetPieceValidator>("TPersaCharSetPieceValidator").Parent<TObject>());
    return info;
}

TPersaCharSetPieceValidator::~TPersaCharSetPieceValidator() = default;

QString TPersaCharSetPieceValidator::GetValidCharsAsString() const
{
    return QString();
}

const TClassInfo& TPersaCharsPieceValidator::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaCharsPieceValidator>("TPersaCharsPieceValidator")
                                     .Parent<TPersaCharSetPieceValidator>()
                                     .Factory());
    return info;
}

// These three characters are in the set before Parse adds anything, so a multi-line value passes
// even if the notation lists only letters.
TPersaCharsPieceValidator::TPersaCharsPieceValidator()
    : FValidChars(QString(QChar(8)) + QChar(10) + QChar(13))
{
}

TPersaCharsPieceValidator::~TPersaCharsPieceValidator() = default;

void TPersaCharsPieceValidator::AddChar(QChar c)
{
    if (!FValidChars.contains(c))
        FValidChars += c;
}

void TPersaCharsPieceValidator::RemoveLastChar()
{
    if (!FValidChars.isEmpty())
        FValidChars.chop(1);
}

const TClassInfo& TPersaCharRangePieceValidator::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaCharRangePieceValidator>("TPersaCharRangePieceValidator")
                                     .Parent<TPersaCharSetPieceValidator>()
                                     .Factory());
    return info;
}

TPersaCharRangePieceValidator::~TPersaCharRangePieceValidator() = default;

void TPersaCharRangePieceValidator::SetValidChars(QChar from, QChar to)
{
    // Ordering the ends here lets IsValidChar use a plain two-sided comparison: "z..a" accepts the
    // same characters as "a..z".
    FValidFrom = from <= to ? from : to;
    FValidTo = from <= to ? to : from;
}

QString TPersaCharRangePieceValidator::GetValidCharsAsString() const
{
    return QString(FValidFrom) + QStringLiteral("..") + FValidTo;
}

const TClassInfo& TPersaCharSetValidator::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaCharSetValidator>("TPersaCharSetValidator")
                                     .Parent<TPersaValidator>()
                                     .Factory()
                                     .ClassMethod("CreateValidator", &TPersaCharSetValidator::CreateCharSetValidator));
    return info;
}

TPersaCharSetValidator::TPersaCharSetValidator() : FPieces(true) {}

TPersaCharSetValidator::~TPersaCharSetValidator() = default;

TPersaValidator* TPersaCharSetValidator::CreateCharSetValidator(const TClassInfo& validatorClass,
                                                                TPersaAttributeMetadata* metadata)
{
    if (!metadata || metadata->ValidCharsString().isEmpty())
        return nullptr;
    // The unique_ptr frees the new validator if its class turns out not to be a character-set one,
    // or if Parse throws; ownership passes to the caller only at release().
    std::unique_ptr<TPersaValidator> created(DefaultCreateValidator(validatorClass, metadata));
    auto* validator = dynamic_cast<TPersaCharSetValidator*>(created.get());
    if (!validator)
        return nullptr;
    validator->Parse(metadata->ValidCharsString());
    return created.release();
}

void TPersaCharSetValidator::Parse(const QString& s)
{
    auto* chars = new TPersaCharsPieceValidator;
    FPieces.Add(chars);
    const qsizetype n = s.size();
    bool lastAddedSingle = false;
    // 1-based positions, as the notation is described.
    qsizetype i = 1;
    while (i <= n) {
        const QChar c = s.at(i - 1);
        // Two dots form a range only with a character on both sides. In "a..z" (n = 4) the test
        // holds at i = 2; in "a.." or "..a" the dots are taken as ordinary valid characters.
        if (c == QLatin1Char('.') && i > 1 && i < n - 1 && s.at(i) == QLatin1Char('.')) {
            auto* range = new TPersaCharRangePieceValidator;
            range->SetValidChars(s.at(i - 2), s.at(i + 1));
            FPieces.Add(range);
            // The range's first character was already added as a single one and is taken back,
            // unless it was a duplicate: in "aa..c" the second a added nothing, so removing would
            // drop the first. In "a..c..e" the c belongs to the previous range and was never
            // added.
            if (lastAddedSingle)
                chars->RemoveLastChar();
            lastAddedSingle = false;
            i += 3;
        } else {
            const int before = chars->ValidCharsAsString().size();
            chars->AddChar(c);
            lastAddedSingle = chars->ValidCharsAsString().size() > before;
            ++i;
        }
    }
}

bool TPersaCharSetValidator::IsValid(TObject* attribute, const QString& value, QString& validationErrorText)
{
    validationErrorText.clear();
    // An empty value has nothing to refuse and passes.
    for (const QChar c : value) {
        bool accepted = false;
        for (int p = 0; p < PieceCount() && !accepted; ++p)
            accepted = Pieces(p)->IsValidChar(c);
        if (accepted)
            continue;
        const QString attributeClass = attribute ? attribute->ClassName() : QString();
        const QString metadataName = Metadata() ? Metadata()->Name() : QString();
        // The message quotes the notation as written in the metadata, not the parsed pieces.
        const QString validChars = Metadata() ? Metadata()->ValidCharsString() : QString();
        validationErrorText = Format(QStringLiteral("Valore non valido \"%s\" per l'attributo %s('%s')"),
                                     {value, attributeClass, metadataName})
            + QStringLiteral("\r\n")
            + Format(QStringLiteral("Carattere non valido '%s' (#%d). Caratteri validi sono '%s'"),
                     {QString(c), int(c.unicode()), validChars});
        return false;
    }
    return true;
}

void PersaStandardValidatorsStartup()
{
    PersaValidatorFactory()->AddValidatorClass(TPersaCharSetValidator::ClassInfo());
}

void PersaStandardValidatorsShutdown()
{
    PersaValidatorFactory()->RemoveValidatorClass(TPersaCharSetValidator::ClassInfo());
}
