#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

namespace platform {

// What a screen shows as its tab: a title, an icon (and one for the selected state) and a
// badge text; an empty badge shows no badge.
class TabBarItem : public QObject {
    Q_OBJECT
public:
    explicit TabBarItem(QObject *parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString &title);
    QIcon icon() const { return icon_; }
    void setIcon(const QIcon &icon);
    QIcon selectedIcon() const { return selectedIcon_.isNull() ? icon_ : selectedIcon_; }
    void setSelectedIcon(const QIcon &icon);
    QString badgeValue() const { return badgeValue_; }
    void setBadgeValue(const QString &badge);

signals:
    void changed();

private:
    QString title_;
    QIcon icon_;
    QIcon selectedIcon_;
    QString badgeValue_;
};

} // namespace platform
