#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {

// Which load of an owner is the newest. Every tap, page or sheet that waits on an answer
// takes a ticket of its lane; a newer ticket of the same lane makes every older one stale,
// and a stale ticket stays stale whatever order the answers then come in, so only the
// answer to the newest tap acts. The tickets of an owner are a child of it: once the owner
// is gone every ticket it handed out is stale.
class LoadTickets : public QObject {
    Q_OBJECT
public:
    class Ticket {
    public:
        Ticket() = default;
        // False for a ticket never taken, one a newer ticket of its lane replaced, and every
        // ticket of an owner that is gone.
        bool isCurrent() const;
        // Counts up over every lane of the owner; 0 for a ticket never taken.
        quint64 number() const { return number_; }

    private:
        friend class LoadTickets;
        QPointer<const LoadTickets> tickets_;
        QString lane_;
        quint64 number_ = 0;
    };

    explicit LoadTickets(QObject *owner);
    // The owner's tickets, made on its first use and gone with the owner.
    static LoadTickets &of(QObject *owner);
    // The owner's tickets when it has taken one, else null.
    static const LoadTickets *find(const QObject *owner);

    // A new ticket of lane; every earlier one of lane is stale from now on.
    Ticket take(const QString &lane);
    // The newest ticket of lane, current until the next take: what a later part of the same
    // load (a next page of the list shown) carries.
    Ticket newest(const QString &lane) const;
    bool isCurrent(const Ticket &ticket) const;

private:
    QHash<QString, quint64> newest_;
    quint64 taken_ = 0;
};

} // namespace platform
