#pragma once

// Every setting of a class metadata and its attributes as one text, so that
// two metadatas compare field by field and a difference shows where it is.

#include "PersaMetadata.h"

#include <QString>
#include <QStringList>

inline QString PersaCodeAttributeMetadataText(const TPersaAttributeMetadata& m)
{
    QStringList fields;
    fields << m.Name() << m.AttributeTypeName() << m.DefaultValue() << QString::number(m.UseNull())
           << QString::number(m.DisplayWidth()) << m.DisplayLabel() << m.EditMask()
           << QString::number(m.IsDescription()) << QString::number(m.IsIndexed()) << QString::number(m.IsRequired())
           << QString::number(m.IsLocalized()) << QString::number(m.IsUnique()) << QString::number(m.IsPrimaryKey())
           << m.IndexName() << m.ObjectClassName() << QString::number(m.Size()) << m.StorageName()
           << m.ValidCharsString() << QString::number(int(m.StorageKind())) << m.ExternalStorageName()
           << m.ForeignKeyFields() << m.EnumName() << QString::number(m.IsDefault());
    return fields.join(u'|');
}

inline QString PersaCodeClassMetadataText(TPersaClassMetadata& m)
{
    QStringList lines;
    lines << m.Name() + u'|' + QString::number(int(m.Persistence())) + u'|' + m.StorageName() + u'|'
                 + m.DefaultContainerName();
    for (int i = 0; i < m.AttributeMetadataCount(); ++i)
        lines << PersaCodeAttributeMetadataText(*m.AttributeMetadatas()->Items(i));
    return lines.join(u'\n');
}
