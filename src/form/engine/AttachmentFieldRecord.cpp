#include "form/engine/AttachmentFieldRecord.h"

AttachmentFieldRecord::AttachmentFieldRecord(const QString &id, const platform::Json &definition, const QString &kind)
    : FieldRecord(id, definition, kind)
{
}

AttachmentFieldRecord::~AttachmentFieldRecord() = default;

QStringList AttachmentFieldRecord::temporaryIds() const
{
    QStringList ids;
    for (const CreateAttachmentObject &item : collectionViewContentArray) {
        if (item.tempId)
            ids.append(*item.tempId);
    }
    return ids;
}
