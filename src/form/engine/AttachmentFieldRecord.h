#pragma once

#include "form/engine/FieldRecord.h"
#include "site/CreateAttachmentObject.h"

#include <QList>
#include <QString>

// What the form knows of its attachment field: the items in display order, each with the
// site's temporary id once its upload succeeded, and whether the field belongs to the
// extender add-on's form. The attachment field's own record derives from this one; the
// engine reads nothing else of it when the form is sent.
class AttachmentFieldRecord : public FieldRecord {
    Q_OBJECT
public:
    explicit AttachmentFieldRecord(const QString &id = {}, const platform::Json &definition = {},
                                   const QString &kind = QStringLiteral("attachment"));
    ~AttachmentFieldRecord() override;

    // The attachments in display order.
    QList<CreateAttachmentObject> collectionViewContentArray;
    // The field belongs to an extender form: its ids go to the extender value list.
    bool isDynamicCloud = false;
    // The add button's text, the field's label or name; also its title in the add-on's list.
    QString addAttachmentButtonTitle;

    // The temporary ids of the items uploaded so far, in display order.
    QStringList temporaryIds() const;

    // An item picked, or one taken away (an index outside the list changes nothing): the
    // field reports the change, so the conditions that read it are judged again.
    void addItem(const CreateAttachmentObject &item);
    void removeItem(int index);
    // The items of the field a rebuilt form replaced, in their order, uploaded ones with their
    // temporary ids: reported as one change.
    virtual void takeBackItems(const QList<CreateAttachmentObject> &items);

    // The position of the item named token; -1 when it is no longer in the list (or for 0).
    int indexOfItem(quint64 token) const;
    // The token of the item at index, given to it now when it came into the list without
    // one; 0 for an index outside the list.
    quint64 itemTokenAt(int index);

    // A token no item of this process has had before.
    static quint64 newItemToken();

    // {"empty": true} while no item is attached, {"empty": false} once one is.
    platform::Json fieldValues() const override;

protected:
    // The value reported: the number of items, null when there is none.
    void reportItems();
    // Gives item a token of its own as it enters the list (one it already has stays).
    void nameItem(CreateAttachmentObject &item);
};
