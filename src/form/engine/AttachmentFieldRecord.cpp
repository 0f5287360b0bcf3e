#include "form/engine/AttachmentFieldRecord.h"

AttachmentFieldRecord::AttachmentFieldRecord(const QString &id, const platform::Json &definition, const QString &kind)
    : FieldRecord(id, definition, kind)
{
}

AttachmentFieldRecord::~AttachmentFieldRecord() = default;

void AttachmentFieldRecord::addItem(const CreateAttachmentObject &item)
{
    CreateAttachmentObject named = item;
    nameItem(named);
    collectionViewContentArray.append(named);
    reportItems();
}

void AttachmentFieldRecord::nameItem(CreateAttachmentObject &item)
{
    // A token brought along that no item here holds stays: tokens are never handed out twice.
    if (item.itemToken != 0 && indexOfItem(item.itemToken) < 0)
        return;
    item.itemToken = newItemToken();
}

int AttachmentFieldRecord::indexOfItem(quint64 token) const
{
    if (token == 0)
        return -1;
    for (qsizetype i = 0; i < collectionViewContentArray.size(); ++i)
        if (collectionViewContentArray.at(i).itemToken == token)
            return int(i);
    return -1;
}

quint64 AttachmentFieldRecord::itemTokenAt(int index)
{
    if (index < 0 || index >= collectionViewContentArray.size())
        return 0;
    CreateAttachmentObject &item = collectionViewContentArray[index];
    if (item.itemToken == 0)
        item.itemToken = newItemToken();
    return item.itemToken;
}

void AttachmentFieldRecord::takeBackItems(const QList<CreateAttachmentObject> &items)
{
    // The items keep their tokens, which no later item is handed.
    collectionViewContentArray = items;
    reportItems();
}

quint64 AttachmentFieldRecord::newItemToken()
{
    // Only the main thread adds items.
    static quint64 last = 0;
    return ++last;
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
