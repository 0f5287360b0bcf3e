#include "platform/ui/BarButtonItem.h"

namespace platform {

BarButtonItem::BarButtonItem(QObject *parent) : QObject(parent) {}

BarButtonItem::BarButtonItem(const QString &title, std::function<void()> handler, QObject *parent)
    : QObject(parent), title_(title), handler_(std::move(handler))
{
}

BarButtonItem::BarButtonItem(const QIcon &icon, std::function<void()> handler, QObject *parent)
    : QObject(parent), icon_(icon), handler_(std::move(handler))
{
}

BarButtonItem::~BarButtonItem()
{
    if (customView_)
        delete customView_.data();
}

BarButtonItem *BarButtonItem::withCustomView(QWidget *view, QObject *parent)
{
    auto *item = new BarButtonItem(parent);
    item->setCustomView(view);
    return item;
}

void BarButtonItem::setTitle(const QString &title)
{
    if (title_ == title)
        return;
    title_ = title;
    emit changed();
}

void BarButtonItem::setIcon(const QIcon &icon)
{
    icon_ = icon;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (customView_)
        customView_->setEnabled(enabled);
    emit changed();
}

void BarButtonItem::setHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    emit changed();
}

void BarButtonItem::setCustomView(QWidget *view)
{
    customView_ = view;
    if (view)
        view->setEnabled(enabled_);
    emit changed();
}

void BarButtonItem::setAccessibleName(const QString &name)
{
    accessibleName_ = name;
    emit changed();
}

void BarButtonItem::trigger()
{
    if (!enabled_)
        return;
    emit triggered();
    if (handler_) {
        auto handler = handler_;   // the handler may replace itself
        handler();
    }
}

} // namespace platform
