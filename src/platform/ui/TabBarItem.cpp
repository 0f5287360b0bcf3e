/*
 * Holds what a tab shows and emits changed() from its setters, which TabBarController answers by
 * refreshing its bar.
 */
#include "platform/ui/TabBarItem.h"

namespace platform {

TabBarItem::TabBarItem(QObject *parent) : QObject(parent) {}

void TabBarItem::setTitle(const QString &title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit changed();
}

// QIcon has no equality operator, so setting an icon emits each time.
void TabBarItem::setIcon(const QIcon &icon)
{
    icon_ = icon;
    emit changed();
}

void TabBarItem::setSelectedIcon(const QIcon &icon)
{
    selectedIcon_ = icon;
    emit changed();
}

void TabBarItem::setBadgeValue(const QString &badge)
{
    if (badgeValue_ == badge)
        return;
    badgeValue_ = badge;
    emit changed();
}

} // namespace platform
