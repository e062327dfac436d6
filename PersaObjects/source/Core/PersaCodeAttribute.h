#pragma once

// Attributes of the source-code model: the type processors that read the
// type part of an attribute line of a class metadata comment, and the
// translation between attribute types and the Pascal types of their values.

#include "PersaCode.h"
#include "PersaMetadata.h"
#include "PersaTypes.h"

#include <QString>

class TStringList;

// ---- Type processors ------------------------------------------------------------------

// Reads what follows the type name of an attribute line, as far as it belongs
// to the type: the parenthesised argument list and, for the complex types,
// their storage options. One shared instance per registered type name; it
// keeps the reader and metadata of the last call.
class TTypeProcessor : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TTypeProcessor() = default;
    ~TTypeProcessor() override;
    TTypeProcessor(const TTypeProcessor&) = delete;
    TTypeProcessor& operator=(const TTypeProcessor&) = delete;

    // Stores both and runs Process.
    void Read(TPersaCodeReader* reader, TPersaAttributeMetadata* metadata);

    TPersaCodeReader* Reader() const { return FReader; }
    TPersaAttributeMetadata* Metadata() const { return FMetadata; }

    // One option of the line owned by this type, its keyword already read and
    // given in lower case: reads the option's value and answers true; answers
    // false, reading nothing, for a keyword it does not own. The attribute
    // line reader offers the options it does not know itself here.
    virtual bool ProcessOption(const QString& option);

protected:
    // The argument list: ProcessArgument(n, token) for each argument in
    // parentheses, ProcessArgument(0, "") when none follows.
    virtual void Process();
    // Index 0 (no argument list) is accepted; a positive index raises "Too
    // many arguments".
    virtual void ProcessArgument(int index, const QString& value);
    // The owned options that follow the arguments, until ";" or the first
    // keyword that is not owned, which stays unread for the line reader.
    void ProcessOptions();

    // The reader's error with `msg` at the reader's position.
    [[noreturn]] void Error(const QString& msg);

    TPersaCodeReader* FReader = nullptr;
    TPersaAttributeMetadata* FMetadata = nullptr;
};

// "Boolean", "Integer", "Blob", "Graphic": no arguments.
class TSimpleTypeProcessor : public TTypeProcessor
{
    TAVORIN_CLASS_INFO
};

class TFloatTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO
};

class TCurrencyTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO
};

// "String", "Memo": one argument, the size.
class TStringTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO

protected:
    void ProcessArgument(int index, const QString& value) override;
};

// "DateTime", "Date", "Time": one argument, the edit mask (a quoted mask is
// taken without its quotes).
class TDateTimeTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO

protected:
    void ProcessArgument(int index, const QString& value) override;
};

// "Enum": one argument, the enumeration type name; further ones are ignored.
class TEnumTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO

protected:
    void ProcessArgument(int index, const QString& value) override;
};

// The types that name a class: one argument, required, the class name.
class TComplexTypeProcessor : public TTypeProcessor
{
    TAVORIN_CLASS_INFO

protected:
    void ProcessArgument(int index, const QString& value) override;
};

// "Reference": options "stored", "external" and "foreignkeyfields".
class TObjectTypeProcessor : public TComplexTypeProcessor
{
    TAVORIN_CLASS_INFO

public:
    bool ProcessOption(const QString& option) override;

protected:
    void Process() override;
};

// "Part": as a reference.
class TPartTypeProcessor : public TObjectTypeProcessor
{
    TAVORIN_CLASS_INFO
};

// "Parts", "References": options "stored", "default", "external", "virtual".
// "default" followed by a quoted value is the default value and is left to
// the line reader; alone it makes the container the class's default one.
class TContainerTypeProcessor : public TComplexTypeProcessor
{
    TAVORIN_CLASS_INFO

public:
    bool ProcessOption(const QString& option) override;

protected:
    void Process() override;
};

// The registry: the type names, in their order of creation, with their
// processors as objects; looked up ignoring case. nullptr outside start-up.
extern TStringList* PersaCodeTypeProcessors;

// Builds the registry (16 names, one processor each); frees every processor
// and then the list. Run by PersaCodeStartup and PersaCodeShutdown.
void PersaCodeCreateTypeProcessors();
void PersaCodeDestroyTypeProcessors();

// Start-up and shut-down of the source-code model. A counter makes repeated
// calls do the work once: the first start-up builds, the last shut-down frees.
void PersaCodeStartup();
void PersaCodeShutdown();

// The processor registered under `name` (ignoring case); nullptr when none.
TTypeProcessor* PersaCodeFindTypeProcessor(const QString& name);

// The Pascal type of an attribute's value ("Integer", "Double", "string",
// "TDateTime"...); empty for the types whose value is an object or an
// enumeration.
QString PersaCodeAttributeTypeToPropTypeName(TPersaAttributeType attributeType);
// The attribute type whose value type is `name` (ignoring case); atUnknown
// when none. "string" gives atString.
TPersaAttributeType PersaCodePropTypeNameToAttributeType(const QString& name);
