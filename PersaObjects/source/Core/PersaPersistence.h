#pragma once

// Process-wide services of the persistence framework: the persistent classes
// by name, the global class model, the default connector, type conversions,
// graphic-format detection, and the framework's start-up and shut-down.

#include "List.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "Variant.h"
#include "PersaTypes.h"

#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>

class TComponent;
class TStream;
class TPersaAttribute;

// Persistent objects, owned by the list.
class TPersaObjectList : public TObjectList
{
    TAVORIN_CLASS_INFO

public:
    TPersaObjectList() : TObjectList(true) {}
    ~TPersaObjectList() override;

    TPersaObject* Items(int index) const { return static_cast<TPersaObject*>(TObjectList::Items(index)); }
    TPersaObject* operator[](int index) const { return Items(index); }
    int Add(TPersaObject* object) { return TObjectList::Add(object); }

    // Starts before the first item; MoveNext answers whether it advanced.
    class TEnumerator
    {
    public:
        explicit TEnumerator(const TPersaObjectList& list) : FList(list) {}
        bool MoveNext()
        {
            if (FIndex >= FList.Count() - 1)
                return false;
            ++FIndex;
            return true;
        }
        // EListError for an index outside the list.
        TPersaObject* Current() const { return FList.Items(FIndex); }

    private:
        const TPersaObjectList& FList;
        int FIndex = -1;
    };
    TEnumerator GetEnumerator() const { return TEnumerator(*this); }

protected:
    // Owning a persistent object is holding one of its references: the list
    // gives it back with Free, so an object still held elsewhere lives on.
    void Notify(void* item, TListNotification action) override;
};

// The value of an attribute as a Variant of its own kind.
Variant PersaAttributeToVariant(TPersaAttribute* attribute);

// The attribute reached by a dotted attribute path ("Detail.Text"), stepping
// from part and reference attributes into their objects (loaded on demand).
// Nil for an empty path or a nil object, and when a step is missing (or the
// EPersaError of AttributeByName when `raiseWhenMissing`); when a step's
// element has no object, that element attribute.
TPersaAttribute* PersaFindAttribute(const QString& path, TPersaObject* object, bool raiseWhenMissing);

// Always "T": the prefix that turns a table name into a class name.
QString PersaClassNamePrefix();

// Registers the class with the class registry and lists it once.
void PersaRegisterClass(const TClassInfo& aClass);
void PersaRegisterClasses(std::initializer_list<const TClassInfo*> classes);
// The registered class of that name when it derives from TPersaObject.
const TClassInfo* PersaFindClass(const QString& className);
// EPersaError "Classe %s non registrata" when there is none.
const TClassInfo& PersaGetClass(const QString& className);
// Appends every registered class that derives from `aClass` (TPersaObject
// when nullptr), in registration order; nothing for a nullptr list.
void PersaGetRegisteredClasses(QList<const TClassInfo*>* list, const TClassInfo* aClass = nullptr);
QString PersaAddClassPrefix(const QString& name);
QString PersaRemoveClassPrefix(const QString& name);

// The global model, created on first use.
TPersaModel* PersaModel();
TPersaClassMetadata* PersaFindClassMetadata(const QString& name);
// EPersaError "Classe %s non registrata" when there is none.
TPersaClassMetadata* PersaGetClassMetadata(const QString& name);
// The storage maps of every stored class merged by table (of the global
// model when nullptr); owned by the caller.
TPersaAttributeMaps* PersaCreateStorageMaps(TPersaClassMetadatas* classMetadatas = nullptr);

// Connectors. The connector classes themselves come later; the default
// connector is whatever component was made the default.
TComponent* PersaGetDefaultConnector();
void PersaSetDefaultConnector(TComponent* connector);
// The default connector when `connector` is nullptr; EPersaError
// "Connettore non assegnato" when there is still none.
TComponent* PersaResolveConnector(TComponent*& connector);
// EPersaError "Connessione non assegnata" for a nullptr connection.
void PersaRequireConnection(const TObject* connection);
QList<const TClassInfo*>& PersaConnectorClasses();

TPersaDataType PersaAttributeTypeToDataType(TPersaAttributeType attributeType, bool nonBinaryBlobs);
// The ordinal of the platform's field type; EPersaError
// "Datatype non supportato: %s" for dtEnum.
int PersaDataTypeToFieldType(TPersaDataType dataType, bool useUnicode);
// " WITH(NOLOCK)" when `flag`.
QString PersaNoLockHint(bool flag);

// The picture format of a blob stream: 0 unknown, 1 BMP, 2 TIFF, 3 JPEG,
// 4 PNG, 5 DCX, 6 PCX, 7 EMF or WMF, 8 GIF, 9 ICO.
int PersaGraphicFormat(TStream* stream);
// The graphic class registered at start-up for a format code (the bitmap,
// JPEG, PNG, metafile, GIF and icon classes); nullptr for the codes without
// one and outside start-up.
const TClassInfo* PersaGraphicClass(int code);

// Reads the global model from the first resource "PersaObjects.Model";
// nothing when there is none.
void PersaLoadModelResource();

// Start-up and shut-down of the framework, in the program's start-up order.
void PersaPersistenceStartup();
void PersaPersistenceShutdown();
