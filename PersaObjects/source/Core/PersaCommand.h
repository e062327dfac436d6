#pragma once

// PQL, the framework's object query language: a command text parsed into a
// tree of nodes (one node class per grammar rule, each owning its children),
// the reader and writer of that tree, and the bases of the translators that
// turn a parsed command into a store's own statement text.
//
// Reading errors name the line and column of the text where they happened.

#include "PersaStreamable.h"
#include "PersaTypes.h"
#include "PersaTextFiler.h"
#include "Persistent.h"
#include "Set.h"

#include <QList>
#include <QString>
#include <QStringList>

class TPersaPQLReader;
class TPersaPQLWriter;
class TPersaPQLClassRef;
class TPersaPQLClause;
class TPersaPQLSpecifier;
class TPersaPQLStatementWriter;
class TPersaClassMetadata;
class TPersaAttributeMetadata;

TAVORIN_DECLARE_EXCEPTION(EPersaPQLError, EPersaError);

enum class TPersaPQLOperatorType {
    otEQ, otGT, otLT, otNE, otEN, otEG, otGE, otLE, otEL, otLike, otIs, otIn, otNotIn,
    otAdd, otSub, otOr, otXor,
    otMul, otDiv, otFDiv, otMod, otAnd
};
TAVORIN_ENUM_NAMES(TPersaPQLOperatorType, "otEQ", "otGT", "otLT", "otNE", "otEN", "otEG", "otGE", "otLE",
                   "otEL", "otLike", "otIs", "otIn", "otNotIn", "otAdd", "otSub", "otOr", "otXor", "otMul",
                   "otDiv", "otFDiv", "otMod", "otAnd");
using TPersaPQLOperatorTypes = TSet<TPersaPQLOperatorType>;

enum class TPersaPQLOrderDirection { odAsc, odDesc };
TAVORIN_ENUM_NAMES(TPersaPQLOrderDirection, "odAsc", "odDesc");

// The operator texts as read and as written; they differ only for otNotIn
// ("NOT_IN" read, "NOT IN" written, the form a SQL statement takes).
QString PersaPQLOperatorReadText(TPersaPQLOperatorType type);
QString PersaPQLOperatorWriteText(TPersaPQLOperatorType type);

// ---- Node base ----------------------------------------------------------------------------

class TPersaPQLObject : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    // Registers the node with its owner, which then owns it.
    explicit TPersaPQLObject(TPersaPQLObject* owner = nullptr);
    // Leaves the owner's list and destroys every child.
    ~TPersaPQLObject() override;
    TPersaPQLObject(const TPersaPQLObject&) = delete;
    TPersaPQLObject& operator=(const TPersaPQLObject&) = delete;

    TPersaPQLObject* Owner() const { return FOwner; }
    // The topmost owner, or this node.
    TPersaPQLObject* Root();
    int ObjectCount() const { return FObjectList.size(); }
    TPersaPQLObject* Objects(int index) const { return FObjectList.at(index); }

    // The node written by a plain writer / the node read from `value`.
    QString Text() const;
    void SetText(const QString& value);

    // Does the reader stand at an instance of T? Never consumes text; false
    // for a nullptr reader or at the end of the text.
    template <class T>
    static bool AtInstance(TPersaPQLReader* reader);

    // Destroys every child, then resets the node's own fields.
    void Clear();
    // Clear, then the reader reads this node unless the text is used up.
    void Read(TPersaPQLReader* reader);
    void Write(TPersaPQLWriter* writer) const;

    // The node's own syntax (the reader and writer call these).
    virtual void ReadObject(TPersaPQLReader& reader);
    virtual void WriteObject(TPersaPQLWriter& writer) const;

    // The probe of this class; false in the base.
    static bool InternalAtInstance(TPersaPQLReader& reader);

protected:
    virtual void ClearObject();

    // Tries the classes in order; the first whose probe succeeds is created
    // under this node, stored in `field` and read. False when none matches
    // (`field` unchanged).
    template <class... Ts, class F>
    bool ReadChildObject(F*& field, TPersaPQLReader& reader);
    // Writes `child` when there is one, after a blank when `leadingBlank`.
    bool WriteChildObject(const TPersaPQLObject* child, TPersaPQLWriter& writer, bool leadingBlank) const;
    // "(" `child` ")".
    void WriteBracketed(const TPersaPQLObject* child, TPersaPQLWriter& writer) const;

    // The rest of a chain of operands: an operator of class TOp in `op`
    // and, when there is one, the next link in `next`; written each after a
    // blank.
    template <class TOp, class TNext>
    void ReadChain(TOp*& op, TNext*& next, TPersaPQLReader& reader);
    void WriteChain(const TPersaPQLObject* op, const TPersaPQLObject* next, TPersaPQLWriter& writer) const;
    // The rest of a list: after a ",", the next item in `next`; written
    // after ", ".
    template <class TNext>
    void ReadListRest(TNext*& next, TPersaPQLReader& reader);
    void WriteListRest(const TPersaPQLObject* next, TPersaPQLWriter& writer) const;

    // "SELECT [DISTINCT] <specifier> FROM <class> [WHERE <clause>]", the
    // head a command and a subquery share; a missing specifier or class is
    // an EPersaPQLError.
    void ReadSelect(TPersaPQLReader& reader, bool& distinct, TPersaPQLSpecifier*& specifier,
                    TPersaPQLClassRef*& classRef, TPersaPQLClause*& clause);
    // "SELECT [DISTINCT] <specifier> FROM <class>"; nothing, and false,
    // without a specifier.
    bool WriteSelect(TPersaPQLWriter& writer, bool distinct, const TPersaPQLObject* specifier,
                     const TPersaPQLObject* classRef) const;

    // "Token non valido '%s'" unless `token` is a letter or underscore
    // followed by letters, digits or underscores.
    static void CheckIdentifier(TPersaPQLReader& reader, const QString& token);
    // "Token '%s' inatteso. Previsto token '%s'" unless `token` is the
    // expected one (one of them, the message joining the list with "|").
    static void CheckToken(TPersaPQLReader& reader, const QString& token, const QString& expected, bool ignoreCase = true);
    static void CheckTokens(TPersaPQLReader& reader, const QString& token, const QStringList& expected, bool ignoreCase = true);

private:
    QList<TPersaPQLObject*> FObjectList;
    TPersaPQLObject* FOwner = nullptr;
};

// ---- Operators ------------------------------------------------------------------------------

class TPersaPQLOperator : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;

    TPersaPQLOperatorType OperatorType() const { return FOperatorType; }
    void SetOperatorType(TPersaPQLOperatorType value) { FOperatorType = value; }

    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;
    // Reads the tokens of an operator of `types` (see the .cpp).
    void ReadOperator(TPersaPQLReader& reader, const TPersaPQLOperatorTypes& types);
    static bool AtOperator(TPersaPQLReader& reader, const TPersaPQLOperatorTypes& types);

private:
    TPersaPQLOperatorType FOperatorType = TPersaPQLOperatorType::otEQ;
};

class TPersaPQLRelOp : public TPersaPQLOperator
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLOperator::TPersaPQLOperator;
    static TPersaPQLOperatorTypes OperatorTypes();
    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
};

class TPersaPQLAddOp : public TPersaPQLOperator
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLOperator::TPersaPQLOperator;
    static TPersaPQLOperatorTypes OperatorTypes();
    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
};

class TPersaPQLMulOp : public TPersaPQLOperator
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLOperator::TPersaPQLOperator;
    static TPersaPQLOperatorTypes OperatorTypes();
    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
};

class TPersaPQLSignOp : public TPersaPQLOperator
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLOperator::TPersaPQLOperator;
    static TPersaPQLOperatorTypes OperatorTypes();
    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
};

// ---- Factors and operands ------------------------------------------------------------------

class TPersaPQLExpression;
class TPersaPQLSubquery;

class TPersaPQLParameters : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
    TPersaPQLExpression* Expression() const { return FExpression; }
    TPersaPQLParameters* NextParameters() const { return FNextParameters; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLExpression* FExpression = nullptr;
    TPersaPQLParameters* FNextParameters = nullptr;
};

class TPersaPQLFactor : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
};

class TPersaPQLClauseFactor : public TPersaPQLFactor
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLFactor::TPersaPQLFactor;
    TPersaPQLClause* Clause() const { return FClause; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLClause* FClause = nullptr;
};

class TPersaPQLNotFactor : public TPersaPQLFactor
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLFactor::TPersaPQLFactor;
    TPersaPQLFactor* Factor() const { return FFactor; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLFactor* FFactor = nullptr;
};

class TPersaPQLOperand : public TPersaPQLFactor
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLFactor::TPersaPQLFactor;
};

class TPersaPQLPath : public TPersaPQLOperand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLOperand::TPersaPQLOperand;

    QString Attributes(int index) const { return FAttributeList.at(index); }
    int AttributeCount() const { return FAttributeList.size(); }
    bool HasAttributes() const { return !FAttributeList.isEmpty(); }
    // The names up to and including `index`, joined by dots.
    QString SubPath(int index) const;

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    QStringList FAttributeList;
};

class TPersaPQLConstant : public TPersaPQLOperand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLOperand::TPersaPQLOperand;

    // The constant exactly as written.
    const QString& Value() const { return FValue; }
    void SetValue(const QString& value) { FValue = value; }
    // SELF (any case) or "*".
    bool IsSelf() const;

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    QString FValue;
};

class TPersaPQLBaseFunction : public TPersaPQLOperand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLOperand::TPersaPQLOperand;
    const QString& FunctionName() const { return FFunctionName; }

protected:
    void ClearObject() override;

    QString FFunctionName;
};

class TPersaPQLFunction : public TPersaPQLBaseFunction
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLBaseFunction::TPersaPQLBaseFunction;
    TPersaPQLParameters* Parameters() const { return FParameters; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLParameters* FParameters = nullptr;
};

class TPersaPQLSubqueryFunction : public TPersaPQLBaseFunction
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLBaseFunction::TPersaPQLBaseFunction;
    TPersaPQLSubquery* Subquery() const { return FSubquery; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLSubquery* FSubquery = nullptr;
};

class TPersaPQLParam : public TPersaPQLOperand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLOperand::TPersaPQLOperand;
    const QString& ParamName() const { return FParamName; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    QString FParamName;
};

// ---- Conditions ------------------------------------------------------------------------------

class TPersaPQLCondition : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
};

class TPersaPQLTerm : public TPersaPQLCondition
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLCondition::TPersaPQLCondition;
    TPersaPQLFactor* Factor() const { return FFactor; }
    TPersaPQLMulOp* MulOp() const { return FMulOp; }
    TPersaPQLTerm* NextTerm() const { return FNextTerm; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLFactor* FFactor = nullptr;
    TPersaPQLMulOp* FMulOp = nullptr;
    TPersaPQLTerm* FNextTerm = nullptr;
};

class TPersaPQLExpression : public TPersaPQLCondition
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLCondition::TPersaPQLCondition;
    TPersaPQLAddOp* AddOp() const { return FAddOp; }
    TPersaPQLExpression* NextExpression() const { return FNextExpression; }
    TPersaPQLSignOp* SignOp() const { return FSignOp; }
    TPersaPQLTerm* Term() const { return FTerm; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLAddOp* FAddOp = nullptr;
    TPersaPQLExpression* FNextExpression = nullptr;
    TPersaPQLSignOp* FSignOp = nullptr;
    TPersaPQLTerm* FTerm = nullptr;
};

class TPersaPQLClause : public TPersaPQLCondition
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLCondition::TPersaPQLCondition;
    TPersaPQLExpression* Expression() const { return FExpression; }
    TPersaPQLClause* NextClause() const { return FNextClause; }
    TPersaPQLRelOp* RelOp() const { return FRelOp; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLExpression* FExpression = nullptr;
    TPersaPQLClause* FNextClause = nullptr;
    TPersaPQLRelOp* FRelOp = nullptr;
};

// ---- Order ---------------------------------------------------------------------------------------

class TPersaPQLOrderSpec : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
    TPersaPQLExpression* Expression() const { return FExpression; }
    TPersaPQLOrderDirection OrderDirection() const { return FOrderDirection; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLExpression* FExpression = nullptr;
    TPersaPQLOrderDirection FOrderDirection = TPersaPQLOrderDirection::odAsc;
};

class TPersaPQLOrder : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
    TPersaPQLOrder* NextOrder() const { return FNextOrder; }
    TPersaPQLOrderSpec* OrderSpec() const { return FOrderSpec; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLOrder* FNextOrder = nullptr;
    TPersaPQLOrderSpec* FOrderSpec = nullptr;
};

// ---- Statements ------------------------------------------------------------------------------

class TPersaPQLSpecifier : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
    TPersaPQLOperand* Operand() const { return FOperand; }
    bool IsPath() const;

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLOperand* FOperand = nullptr;
};

class TPersaPQLClassRef : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
    bool Any() const { return FAny; }
    const QString& ObjectClassName() const { return FObjectClassName; }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    bool FAny = false;
    QString FObjectClassName;
};

class TPersaPQLCommand : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
    TPersaPQLClassRef* ClassRef() const { return FClassRef; }
    TPersaPQLClause* Clause() const { return FClause; }
    bool Distinct() const { return FDistinct; }
    TPersaPQLOrder* Order() const { return FOrder; }
    TPersaPQLSpecifier* Specifier() const { return FSpecifier; }
    bool Any() const { return FClassRef && FClassRef->Any(); }
    QString ObjectClassName() const { return FClassRef ? FClassRef->ObjectClassName() : QString(); }
    // The object class name here.
    virtual QString GetResultClassName() const;
    QString ResultClassName() const { return GetResultClassName(); }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLClassRef* FClassRef = nullptr;
    TPersaPQLClause* FClause = nullptr;
    bool FDistinct = false;
    TPersaPQLOrder* FOrder = nullptr;
    TPersaPQLSpecifier* FSpecifier = nullptr;
};

class TPersaPQLSubquery : public TPersaPQLObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLObject::TPersaPQLObject;
    TPersaPQLClassRef* ClassRef() const { return FClassRef; }
    TPersaPQLClause* Clause() const { return FClause; }
    bool Distinct() const { return FDistinct; }
    TPersaPQLSpecifier* Specifier() const { return FSpecifier; }
    TPersaPQLOperand* UsingAttribute() const { return FUsingAttribute; }
    bool Any() const { return FClassRef && FClassRef->Any(); }

    static bool InternalAtInstance(TPersaPQLReader& reader);
    void ReadObject(TPersaPQLReader& reader) override;
    void WriteObject(TPersaPQLWriter& writer) const override;

protected:
    void ClearObject() override;

private:
    TPersaPQLClassRef* FClassRef = nullptr;
    TPersaPQLClause* FClause = nullptr;
    bool FDistinct = false;
    TPersaPQLSpecifier* FSpecifier = nullptr;
    TPersaPQLOperand* FUsingAttribute = nullptr;
};

// A command whose class is a class of the global model.
class TPersaQueryCommand : public TPersaPQLCommand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaPQLCommand::TPersaPQLCommand;

    // EPersaError "Classe %s non registrata" when the model has no such class.
    TPersaClassMetadata* ObjectClassMetadata() const;
    // Walks a dotted path from the command's class; parts and references
    // lead on to their object class. EPersaError "Attributo '%s' non trovato
    // per la classe %s " for a name the class does not have.
    TPersaAttributeMetadata* FindAttributeMetadata(const QString& path) const;
    // The object class of an element named by a path specifier, else the
    // command's class.
    QString GetResultClassName() const override;
};

// ---- Reader and writer -----------------------------------------------------------------------

class TPersaPQLReader : public TPersaTextReader
{
public:
    using TPersaTextReader::TPersaTextReader;

    // Before, the node's own ReadObject, after; nothing for nullptr. The
    // node is not cleared first (TPersaPQLObject::Read does that).
    void ReadObject(TPersaPQLObject* object);

    // `message` followed by the line and column of `pos`.
    static QString MessageAt(const QString& message, const TPersaTextPos& pos);

protected:
    virtual void BeforeReadObject(TPersaPQLObject* object);
    virtual void InternalReadObject(TPersaPQLObject* object);
    virtual void AfterReadObject(TPersaPQLObject* object);

private:
    int FDepth = 0;
};

class TPersaPQLWriter : public TPersaTextWriter
{
public:
    using TPersaTextWriter::TPersaTextWriter;

    // Before, the node's own WriteObject, after; nothing for nullptr.
    void WriteObject(const TPersaPQLObject* object);
    // Before, the keyword and one blank, after.
    void WriteKeyword(const QString& keyword);
    void WriteSpace(int count = 1);

protected:
    virtual void AfterWriteKeyword(const QString& keyword);
    virtual void AfterWriteObject(const TPersaPQLObject* object);
    virtual void BeforeWriteKeyword(const QString& keyword);
    virtual void BeforeWriteObject(const TPersaPQLObject* object);
    virtual void InternalWriteKeyword(const QString& keyword);
    virtual void InternalWriteObject(const TPersaPQLObject* object);
};

// ---- Template definitions ------------------------------------------------------------------

template <class T>
bool TPersaPQLObject::AtInstance(TPersaPQLReader* reader)
{
    if (!reader)
        return false;
    const TPersaTextPos saved = reader->Position();
    struct Restore {
        TPersaPQLReader* reader;
        TPersaTextPos pos;
        ~Restore() { reader->SetPosition(pos); }
    } restore{reader, saved};
    if (reader->SkipSpace())
        return false;
    return T::InternalAtInstance(*reader);
}

template <class... Ts, class F>
bool TPersaPQLObject::ReadChildObject(F*& field, TPersaPQLReader& reader)
{
    bool found = false;
    // The first class whose probe succeeds; the fold stops there.
    (void)((AtInstance<Ts>(&reader)
                ? (found = true, [&] {
                      auto* child = new Ts(this);
                      field = child;
                      child->Read(&reader);
                  }(), true)
                : false)
           || ...);
    return found;
}

template <class TOp, class TNext>
void TPersaPQLObject::ReadChain(TOp*& op, TNext*& next, TPersaPQLReader& reader)
{
    if (ReadChildObject<TOp>(op, reader))
        ReadChildObject<TNext>(next, reader);
}

// ---- Translators ------------------------------------------------------------------------------

// Turns a command text into a store's own form. Assigning a new CommandText
// parses it into a command that lives only while it is translated.
class TPersaPQLCommandTranslator : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TPersaPQLCommandTranslator();
    ~TPersaPQLCommandTranslator() override;

    const QString& CommandText() const { return FCommandText; }
    // Nothing for the current text; else CreateCommand, parse, Clear,
    // BeforeTranslate, Translate, AfterTranslate, and only then the new text
    // is kept. The command is freed in every case.
    void SetCommandText(const QString& value);
    QString ResultClassName() const { return GetResultClassName(); }
    TPersaLoadMode RequestedLoadMode() const { return FRequestedLoadMode; }
    void SetRequestedLoadMode(TPersaLoadMode value) { FRequestedLoadMode = value; }
    TPersaLoadMode ActualLoadMode() const { return FActualLoadMode; }

    // EPersaError "Comando dell'oggetto non assegnato" outside a translation.
    TPersaPQLCommand* Command() const;

protected:
    virtual void AfterTranslate();
    virtual void BeforeTranslate();
    virtual void Clear();
    virtual QString GetResultClassName() const;
    virtual TPersaPQLCommand* CreateCommand();
    virtual void Translate();

    TPersaLoadMode FActualLoadMode = TPersaLoadMode::lmKeysFirst;

private:
    TPersaPQLCommand* FCommand = nullptr;
    QString FCommandText;
    TPersaLoadMode FRequestedLoadMode = TPersaLoadMode::lmKeysFirst;
};

// Writes the command through a statement writer bound to this translator,
// which offers every keyword and node to the translator first.
class TPersaPQLTranslator : public TPersaPQLCommandTranslator
{
    TAVORIN_CLASS_INFO

public:
    TPersaPQLTranslator();
    ~TPersaPQLTranslator() override;

    const QString& StatementText() const { return FStatementText; }

    // True when the translator wrote it; false here.
    virtual bool TranslateKeyword(const QString& keyword, TPersaPQLStatementWriter& writer);
    virtual bool TranslateObject(const TPersaPQLObject* object, TPersaPQLStatementWriter& writer);
    // The correlation condition of a subquery with USING, in the target
    // statement's column names. The base has none and raises EPersaPQLError
    // "Impossibile ottenere i metadati per l'attributo USING ('%s')".
    virtual void WriteUsingCondition(const TPersaPQLSubquery& subquery, TPersaPQLStatementWriter& writer);

protected:
    void Translate() override;

private:
    QString FStatementText;
};

class TPersaPQLStatementWriter : public TPersaPQLWriter
{
public:
    // EPersaPQLError "Traduttore non assegnato" for a nullptr translator.
    TPersaPQLStatementWriter(TPersaPQLTranslator* translator, TStream* stream, bool freeStream = false);

    TPersaPQLTranslator* Translator() const { return FTranslator; }

protected:
    void InternalWriteKeyword(const QString& keyword) override;
    void InternalWriteObject(const TPersaPQLObject* object) override;

private:
    TPersaPQLTranslator* FTranslator;
};
