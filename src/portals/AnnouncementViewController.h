#pragma once

#include "platform/ui/ViewController.h"
#include "site/AnnouncementObject.h"
#include "site/UserInfo.h"

#include <QList>
#include <QtGlobal>

#include <memory>

namespace platform {
class StackView;
}

// The announcements of a screen as a column of banners: general announcements with their
// title and text, and typed banners (alert, warning, info) that the customer may close.
// Banners closed before on this site are left out.
class AnnouncementViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit AnnouncementViewController(QObject *parent = nullptr);

    // Set by the opener before the view loads.
    QList<AnnouncementObject> announcementArray;
    platform::StackView *stackView = nullptr;
    // The banners closed on the signed-in site, read when the screen is made.
    QList<qint64> announcementRemovedViewsID;
    std::shared_ptr<UserInfo> entityInfo;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    QString site() const;
};
