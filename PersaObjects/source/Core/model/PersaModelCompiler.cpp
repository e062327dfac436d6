// Builds the embedded class model: reads the readable model source and
// writes the binary object stream of its class metadatas.
//
// Source lines (blank lines and lines starting with "#" are skipped):
//   class <name>            starts a class metadata
//   attribute <name>        starts an attribute metadata of the current class
//   <Property> <value>      sets a published property of the current item;
//                           the value is the rest of the line, or the text
//                           between double quotes when it is quoted (so that
//                           it may begin or end with blanks)
// Properties are set in the order of the lines (UseNull, IsRequired and
// IsPrimaryKey clear each other); the stream order is the class's own.

#include "Numbers.h"
#include "PersaMetadata.h"
#include "PersaStreamable.h"
#include "Reflection.h"
#include "Streams.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

[[noreturn]] void fail(const QString& file, int line, const QString& message)
{
    throw Exception(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message));
}

void setProperty(TPersistent& item, const QString& name, const QString& value)
{
    const TPropInfo& prop = FindPropInfo(item, name);
    switch (prop.Kind()) {
    case TTypeKind::tkEnumeration:
        if (prop.PropType().Name() == QLatin1String("Boolean")) {
            if (value != QLatin1String("True") && value != QLatin1String("False"))
                throw EConvertError(QStringLiteral("'%1' is not True or False").arg(value));
            SetOrdProp(item, prop, value == QLatin1String("True") ? 1 : 0);
        } else {
            SetEnumProp(item, prop, value);
        }
        break;
    case TTypeKind::tkInteger:
        SetOrdProp(item, prop, StrToInt(value));
        break;
    default:
        SetStrProp(item, prop, value);
        break;
    }
}

void compile(const QString& sourceName, const QString& outputName)
{
    QFile source(sourceName);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open %1").arg(sourceName));
    const QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));

    TPersaClassMetadatas classes;
    TPersaClassMetadata* currentClass = nullptr;
    TPersistent* current = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString key = blank < 0 ? line : line.left(blank);
        QString value = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        try {
            if (key == QLatin1String("class")) {
                if (classes.Find(value))
                    fail(sourceName, i + 1, QStringLiteral("class %1 given twice").arg(value));
                currentClass = classes.Add();
                currentClass->SetName(value);
                current = currentClass;
            } else if (key == QLatin1String("attribute")) {
                if (!currentClass)
                    fail(sourceName, i + 1, QStringLiteral("attribute outside a class"));
                if (currentClass->AttributeMetadatas()->Find(value))
                    fail(sourceName, i + 1, QStringLiteral("attribute %1 given twice").arg(value));
                TPersaAttributeMetadata* attribute = currentClass->AttributeMetadatas()->Add();
                attribute->SetName(value);
                current = attribute;
            } else {
                if (!current)
                    fail(sourceName, i + 1, QStringLiteral("property outside a class"));
                setProperty(*current, key, value);
            }
        } catch (const Exception& e) {
            if (e.Message().startsWith(sourceName))
                throw;
            fail(sourceName, i + 1, e.Message());
        }
    }

    TBytesStream data;
    PersaWriteObjectToStream(&data, &classes);
    TMemoryStream output;
    output.WriteBuffer(data.Bytes());
    output.SaveToFile(outputName);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <model source> <output stream>\n", argv[0]);
        return 2;
    }
    try {
        RegisterPlatformRtlClasses();
        RegisterPersaObjectsCoreClasses();
        compile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
