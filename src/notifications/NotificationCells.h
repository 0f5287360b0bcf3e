#pragma once

#include "platform/ui/TableViewCell.h"

class CustomImageView;
class QLabel;
class QWidget;

namespace platform {
class SRCopyableLabel;
}

// One row of the notifications list: the avatar of who acted, the title, the message and
// the relative date, over a thin line at the bottom.
class NotificationCells : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString reuseIdentifier() { return QStringLiteral("cell"); }

    explicit NotificationCells(QWidget *parent = nullptr);

    QLabel *labelNotificationCreatedDate = nullptr;
    platform::SRCopyableLabel *labelNotificationName = nullptr;
    platform::SRCopyableLabel *labelNotificationStatus = nullptr;
    CustomImageView *imageViewNotification = nullptr;

    // The row's texts; a text the notification lacks takes no room, as the row's height
    // leaves none for it.
    void showTexts(const QString &title, const QString &message, const QString &createdDate);

    // The content view's background: the new-notification tint or none.
    void setTinted(bool tinted);
    bool isTinted() const { return tinted_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *bottomLine_ = nullptr;
    bool tinted_ = false;
};
