#include "platform/core/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter::NotificationCenter(QObject *parent) : QObject(parent) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Holds nothing but observations tied to living objects, so one per process is safe
    // for tests as well: an observer whose screen is gone simply drops out.
    static NotificationCenter center;
    return center;
}

quint64 NotificationCenter::addObserver(const QString &name, QObject *context, Handler handler)
{
    if (!context || !handler)
        return 0;
    prune();
    const quint64 id = nextId_++;
    observers_.append({id, name, QPointer<QObject>(context), context, std::move(handler)});
    return id;
}

bool NotificationCenter::isObserving(const QObject *context, const QString &name) const
{
    return std::any_of(observers_.cbegin(), observers_.cend(), [&](const Observer &o) {
        return o.context && o.contextKey == context && (name.isEmpty() || o.name == name);
    });
}

void NotificationCenter::removeObserver(quint64 id)
{
    observers_.removeIf([id](const Observer &o) { return o.id == id; });
}

void NotificationCenter::removeObserver(const QObject *context, const QString &name)
{
    observers_.removeIf([&](const Observer &o) {
        return o.contextKey == context && (name.isEmpty() || o.name == name);
    });
}

void NotificationCenter::post(const QString &name, const QVariantMap &userInfo)
{
    // A handler may add or remove observers; work on the ids known now and skip those
    // removed meanwhile.
    QList<quint64> ids;
    for (const Observer &o : std::as_const(observers_))
        if (o.name == name)
            ids.append(o.id);
    for (quint64 id : std::as_const(ids)) {
        auto it = std::find_if(observers_.begin(), observers_.end(), [id](const Observer &o) { return o.id == id; });
        if (it == observers_.end() || !it->context)
            continue;
        Handler handler = it->handler;
        handler(userInfo);
    }
    prune();
    emit posted(name, userInfo);
}

int NotificationCenter::observerCount(const QString &name) const
{
    return int(std::count_if(observers_.cbegin(), observers_.cend(),
                             [&](const Observer &o) { return o.context && o.name == name; }));
}

void NotificationCenter::prune()
{
    observers_.removeIf([](const Observer &o) { return o.context.isNull(); });
}

} // namespace platform
