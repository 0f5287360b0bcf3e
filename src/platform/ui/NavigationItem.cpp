#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"

namespace platform {

NavigationItem::NavigationItem(QObject *parent) : QObject(parent) {}

void NavigationItem::setTitle(const QString &title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget *view)
{
    titleView_ = view;
    emit changed();
}

QList<BarButtonItem *> NavigationItem::alive(const QList<QPointer<BarButtonItem>> &items)
{
    QList<BarButtonItem *> out;
    for (const auto &p : items)
        if (p)
            out.append(p);
    return out;
}

QList<BarButtonItem *> NavigationItem::leftBarButtonItems() const { return alive(left_); }
QList<BarButtonItem *> NavigationItem::rightBarButtonItems() const { return alive(right_); }

BarButtonItem *NavigationItem::leftBarButtonItem() const
{
    const auto items = leftBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

BarButtonItem *NavigationItem::rightBarButtonItem() const
{
    const auto items = rightBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    setLeftBarButtonItems(item ? QList<BarButtonItem *>{item} : QList<BarButtonItem *>{});
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    setRightBarButtonItems(item ? QList<BarButtonItem *>{item} : QList<BarButtonItem *>{});
}

void NavigationItem::watch(const QList<BarButtonItem *> &items)
{
    for (BarButtonItem *item : items) {
        if (!item->parent())
            item->setParent(this);
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
        connect(item, &QObject::destroyed, this, &NavigationItem::changed, Qt::UniqueConnection);
    }
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem *> &items)
{
    watch(items);
    left_.clear();
    for (BarButtonItem *item : items)
        left_.append(item);
    emit changed();
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem *> &items)
{
    watch(items);
    right_.clear();
    for (BarButtonItem *item : items)
        right_.append(item);
    emit changed();
}

void NavigationItem::setBackButtonTitle(const QString &title)
{
    backButtonTitle_ = title;
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    hidesBackButton_ = hides;
    emit changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool supplement)
{
    leftItemsSupplementBackButton_ = supplement;
    emit changed();
}

} // namespace platform
