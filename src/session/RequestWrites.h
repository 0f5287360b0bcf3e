#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// The changes the user started on requests (a comment with its files, a transition with its
// comment, an approval decision, a subscription, a share, a request's creation) belong to
// the signed-in session, not to the screen they were started on: each runs to its end
// whichever way that screen goes, and whatever screen shows the request then hears how it
// ended, by the request's key. A screen that goes while a write is on its way may leave with
// the registry what the write still needs (the comment box with its text and files), for the
// request's next screen to take. Sign-out is the one way of leaving that drops them: it asks
// first while one is on its way (see running()).
class RequestWrites : public QObject {
    Q_OBJECT
public:
    enum class Kind { Comment, Transition, Approval, Subscription, Share, Creation };
    Q_ENUM(Kind)

    // The signed-in session's registry; made on first use, beside the HTTP client (so each
    // test's services have their own). Null without a client.
    static RequestWrites *session();
    // The session ends: what was kept goes, and the next sign-in starts with an empty registry.
    static void endSession();

    ~RequestWrites() override;

    // A write starts on the request. Its REST calls take the returned context, which lives
    // until the write ends (or the session does); end() with it says how it went.
    QObject *begin(const QString &requestKey, Kind kind);
    void end(QObject *write, bool succeeded);

    bool isRunning(const QString &requestKey, Kind kind) const;
    // Writes on their way, of every request.
    int running() const;

    // Keeps thing (a widget too) for the request's next screen; the registry deletes it when
    // the session ends unless a screen has taken it. One per request and kind: an older one
    // goes.
    void keep(const QString &requestKey, Kind kind, QObject *thing);
    QObject *kept(const QString &requestKey, Kind kind) const;
    // Hands the kept thing over (the caller owns it from now on); null when there is none.
    QObject *take(const QString &requestKey, Kind kind);

signals:
    void started(const QString &requestKey, RequestWrites::Kind kind);
    // After ended, the write's context is gone.
    void ended(const QString &requestKey, RequestWrites::Kind kind, bool succeeded);

private:
    explicit RequestWrites(QObject *parent);

    struct Write {
        QString key;
        Kind kind;
        QPointer<QObject> context;
    };
    struct Kept {
        QString key;
        Kind kind;
        QPointer<QObject> thing;
    };
    QList<Write> writes_;
    QList<Kept> kept_;
};
