#include "form/engine/AttachmentFieldRecord.h"

AttachmentFieldRecord::AttachmentFieldRecord(const QString &id, const platform::Json &definition, const QString &kind)
    : FieldRecord(id, definition, kind)
{
}

AttachmentFieldRecord::~AttachmentFieldRecord() = default;

void AttachmentFieldRecord::addItem(const CreateAttachmentObject &item)
{
    collectionViewContentArray.append(item);
    if (!collectionViewContentArray.last().itemToken)
        collectionViewContentArray.last().itemToken = newItemToken();
    reportItems();
}

quint64 AttachmentFieldRecord::newItemToken()
{
    // Only the main thread adds items.
    static quint64 last = 0;
    return ++last;
}

int AttachmentFieldRecord::indexOfItem(quint64 token) const
{
    for (qsizetype i = 0; i < collectionViewContentArray.size(); ++i) {
        if (collectionViewContentArray.at(i).itemToken == token)
            return int(i);
    }
    return -1;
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
