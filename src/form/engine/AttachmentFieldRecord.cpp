#include "form/engine/AttachmentFieldRecord.h"

AttachmentFieldRecord::AttachmentFieldRecord(const QString &id, const platform::Json &definition, const QString &kind)
    : FieldRecord(id, definition, kind)
{
}

AttachmentFieldRecord::~AttachmentFieldRecord() = default;

void AttachmentFieldRecord::addItem(const CreateAttachmentObject &item)
{
    collectionViewContentArray.append(item);
    reportItems();
}

void AttachmentFieldRecord::takeBackItems(const QList<CreateAttachmentObject> &items)
{
    collectionViewContentArray = items;
    reportItems();
}

void AttachmentFieldRecord::removeItem(int index)
{
    if (index < 0 || index >= collectionViewContentArray.size())
        return;
    collectionViewContentArray.removeAt(index);
    reportItems();
}

void AttachmentFieldRecord::reportItems()
{
    const qsizetype count = collectionViewContentArray.size();
    setValue(count == 0 ? platform::Json() : platform::Json(qint64(count)));
}

platform::Json AttachmentFieldRecord::fieldValues() const
{
    return platform::Json::object().set("empty", platform::Json(collectionViewContentArray.isEmpty()));
}

QStringList AttachmentFieldRecord::temporaryIds() const
{
    QStringList ids;
    for (const CreateAttachmentObject &item : collectionViewContentArray) {
        if (item.tempId)
            ids.append(*item.tempId);
    }
    return ids;
}
