// Writes the object files of the sample dictionary into a folder that holds
// its hand-written files: generate_orders_sample <folder>
// (samples/Orders after its XML folders are removed, or a copy of it).

#include "OrdersSample.h"

#include "DictModel.h"
#include "Exceptions.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"

#include <QCoreApplication>
#include <QTextStream>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterSrcDictionaryClasses();

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        err << "usage: generate_orders_sample <folder>\n";
        return 2;
    }
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcDictionaryClasses();
    PersaPersistenceStartup();
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    PersaCreateObjectNotifiers();
    int result = 0;
    try {
        GenerateOrdersSample(arguments.at(1));
    } catch (const Exception& e) {
        err << e.Message() << '\n';
        result = 1;
    }
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
    return result;
}
