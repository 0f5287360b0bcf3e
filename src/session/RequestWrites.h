#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class HttpErrorHandler;
namespace platform {
class Banner;
class ViewController;
}
class RequestWrite;

// The changes the user started on requests (a comment with its files, a transition with its
// comment, an approval decision, a subscription, a share, a participant's removal, a request's
// creation or edit, the interface language chosen with the site) belong to the signed-in
// session, not to the screen they were started on: each is a RequestWrite of its own, runs to
// its end whichever way that screen goes, and ends once in one of three ways: done, refused
// (with the site's words), or with no answer (the site may have done it: the user looks at the
// request before sending again). Every screen of the request hears the end by the request's
// key (settled); the screen that shows the request then says it, and when none does the app's
// banner says it. Only the write's own draft closes on success. A screen that goes while a
// write is on its way may leave with the registry what the write, or the user, still needs
// (the comment box with its text and files, the creation's form with what it held), for the request's next screen to take. Sign-out
// is the one way of leaving that drops them: it asks first while one is on its way (see
// running()), as closing the window and every switch of the window's root do.
class RequestWrites : public QObject {
    Q_OBJECT
public:
    enum class Kind { Comment, Transition, Approval, Subscription, Share, Creation, Edit, Participant, Language };
    Q_ENUM(Kind)
    enum class Outcome { Done, Refused, NoAnswer };
    Q_ENUM(Outcome)

    // The signed-in session's registry; made on first use, beside the HTTP client (so each
    // test's services have their own). Null without a client.
    static RequestWrites *session();
    // The session ends: what was kept goes, and the next sign-in starts with an empty registry.
    static void endSession();

    // How a failed call ended: no answer when nothing whole arrived, else refused.
    static Outcome outcomeOf(const HttpErrorHandler &error);
    // What the site said when it refused: its "errorMessage" (or those of its "errors"), else
    // the failure's own description.
    static QString siteWordsOf(const HttpErrorHandler &error);
    // Whether the screen that asked says a failed call itself, as only it can (signing in
    // again, the site's words under its own title): while the user sees it, and when the
    // site answered whole. Else the write's end says it as every write's end is said: on the
    // screen that shows the request, or in the app's banner, and an answer that never came
    // whole as no answer.
    static bool askerSays(platform::ViewController *asker, const HttpErrorHandler &error);

    ~RequestWrites() override;

    // A write starts on the request (by its key). Its REST calls take the returned write as
    // their context, which lives until the write ends (or the session does); end() with it
    // says how it went.
    RequestWrite *begin(const QString &requestKey, Kind kind, QObject *starter = nullptr);
    void end(QObject *write, Outcome outcome, const QString &siteWords = QString());
    void end(QObject *write, bool succeeded);
    // The same from a failed call's error: refused with the site's words, or no answer.
    void endWithError(QObject *write, const HttpErrorHandler &error);

    // The app's banner says how a write of the request ended: when nobody showed the request,
    // or when what a screen said goes with the window's root.
    static platform::Banner *sayInBanner(const QString &requestKey, Kind kind, Outcome outcome,
                                         const QString &siteWords);

    bool isRunning(const QString &requestKey, Kind kind) const;
    // Any write of the request on its way: a screen of it, whenever built, shows it.
    bool isRunning(const QString &requestKey) const;
    // Writes on their way, of every request.
    int running() const;

    // Keeps thing (a widget too) for the request's next screen; the registry deletes it when
    // the session ends unless a screen has taken it. Every kept thing is kept: two boxes of
    // one request that go together leave both.
    void keep(const QString &requestKey, Kind kind, QObject *thing);
    // The oldest kept thing of the request and kind.
    QObject *kept(const QString &requestKey, Kind kind) const;
    // Nobody showed the request: the app's banner says how the write ended. A draft that
    // offers more than the words (its form again) says it itself, on the banner this gives.
    static platform::Banner *sayInBanner(const RequestWrite *write);
    // Nothing of a write reached the site (its screen went before it could be sent): the
    // app's banner says so in words.
    static platform::Banner *sayNotSentInBanner(const QString &requestKey, const QString &words);

    // Every kept thing of the request and kind, oldest first.
    QList<QObject *> keptAll(const QString &requestKey, Kind kind) const;
    bool isKept(const QObject *thing) const;
    // Hands a kept thing over (the caller owns it from now on): the oldest of the request and
    // kind, or this very one; null when there is none.
    QObject *take(const QString &requestKey, Kind kind);
    QObject *take(QObject *thing);

signals:
    void started(const QString &requestKey, RequestWrites::Kind kind);
    // The write has ended (write->outcome()); it goes after this. A screen that tells the user
    // marks it said.
    void settled(RequestWrite *write);
    // After settled, when no screen of the request told the user: a list that shows the
    // request's row may (and marks it said); else the app's banner does.
    void settledUnsaid(RequestWrite *write);
    // After settled, the write's context is gone.
    void ended(const QString &requestKey, RequestWrites::Kind kind, bool succeeded);

private:
    explicit RequestWrites(QObject *parent);
    friend class RequestWrite;
    void draftGone(RequestWrite *write, QObject *draft);

    struct Kept {
        QString key;
        Kind kind;
        QPointer<QObject> thing;
    };
    QList<QPointer<RequestWrite>> writes_;
    QList<Kept> kept_;
    bool closing_ = false;
};
