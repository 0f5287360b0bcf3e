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
    if (item.itemToken != 0 && indexOfItem(item.itemToken) < 0) {
        // A token brought along that no item here holds stays, and is never handed out again.
        lastItemToken_ = qMax(lastItemToken_, item.itemToken);
        return;
    }
    item.itemToken = ++lastItemToken_;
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
    if (item.itemToken == 0) {
        // Tokens of items put in directly may be anywhere: the new one must meet none of them.
        for (const CreateAttachmentObject &other : std::as_const(collectionViewContentArray))
            lastItemToken_ = qMax(lastItemToken_, other.itemToken);
        item.itemToken = ++lastItemToken_;
    }
    return item.itemToken;
}

void AttachmentFieldRecord::takeBackItems(const QList<CreateAttachmentObject> &items)
{
    collectionViewContentArray = items;
    // The items keep their tokens: no later item may be handed one of them.
    for (const CreateAttachmentObject &item : items)
        lastItemToken_ = qMax(lastItemToken_, item.itemToken);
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
