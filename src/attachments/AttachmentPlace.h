#pragma once

#include "site/CreateAttachmentObject.h"

#include <QFrame>

class QPushButton;

// One item of the attachment row: a 120 × 80 place with the glyph of its kind, its name and
// a remove button (none for a request's own attachments, which are only shown).
class AttachmentPlace : public QFrame {
    Q_OBJECT
public:
    static constexpr int width = 120;
    static constexpr int height = 80;

    explicit AttachmentPlace(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    // The name shown: the item's own, else the file's, else its kind's.
    static QString shownName(const CreateAttachmentObject &item);

    QPushButton *removeButton() const { return remove_; }

signals:
    void removePressed();

private:
    QPushButton *remove_ = nullptr;
};
