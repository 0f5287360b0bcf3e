#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace platform {

// In-process announcements by name ("ReceiveData", "FCMToken", ...). post() calls every
// observer of the name at once, in the order they registered, on the caller's thread (the
// main thread). Each observer is tied to a context object: once the context is gone it is
// never called again, and removeObserver() ends an observation early.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariantMap &userInfo)>;

    explicit NotificationCenter(QObject *parent = nullptr);
    ~NotificationCenter() override;

    // The centre the whole process posts to.
    static NotificationCenter &defaultCenter();

    // Returns an id for removeObserver(quint64). Observing the same name twice with the
    // same context keeps both observations, as each call asks for one.
    quint64 addObserver(const QString &name, QObject *context, Handler handler);
    // Whether context observes name (any name when name is empty).
    bool isObserving(const QObject *context, const QString &name = {}) const;
    void removeObserver(quint64 id);
    // Every observation of context, or only those of name.
    void removeObserver(const QObject *context, const QString &name = {});

    void post(const QString &name, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;

signals:
    // After the observers have been called.
    void posted(const QString &name, const QVariantMap &userInfo);

private:
    struct Observer {
        quint64 id;
        QString name;
        QPointer<QObject> context;
        const QObject *contextKey;
        Handler handler;
    };
    void prune();

    QList<Observer> observers_;
    quint64 nextId_ = 1;
};

} // namespace platform
