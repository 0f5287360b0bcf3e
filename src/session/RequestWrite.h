#pragma once

#include "session/RequestWrites.h"

#include <QObject>
#include <QPointer>
#include <QString>

// One change the user started on a request, from its start to its end: what it goes to (the
// request's key), what it is, who started it, and what it carries that a user would miss if
// it were lost (a comment's text and files, a transition's comment). Two writes of one request
// are two of these, so each ends once and each draft closes only with its own write.
class RequestWrite : public QObject {
    Q_OBJECT
public:
    RequestWrite(const QString &requestKey, RequestWrites::Kind kind, QObject *starter, QObject *parent);

    QString requestKey() const { return requestKey_; }
    RequestWrites::Kind kind() const { return kind_; }
    // The screen or box that started it; null once it has gone.
    QObject *starter() const { return starter_; }
    bool startedBy(const QObject *who) const { return who && starter_ == who; }

    // What the write carries; kept by the session's writes while no screen shows it.
    QObject *draft() const { return draft_; }
    void setDraft(QObject *draft);

    // What the write asks when that is more than its kind (a subscription's action key).
    QString action() const { return action_; }
    void setAction(const QString &action) { action_ = action; }

    bool hasEnded() const { return ended_; }
    RequestWrites::Outcome outcome() const { return outcome_; }
    // The site's own words for a refusal; empty when it gave none.
    QString siteWords() const { return siteWords_; }

    // A screen has told the user how the write ended: the app's banner need not.
    void markSaid() { said_ = true; }
    bool wasSaid() const { return said_; }

private:
    friend class RequestWrites;

    QString requestKey_;
    RequestWrites::Kind kind_;
    QPointer<QObject> starter_;
    QPointer<QObject> draft_;
    QString action_;
    bool ended_ = false;
    RequestWrites::Outcome outcome_ = RequestWrites::Outcome::NoAnswer;
    QString siteWords_;
    bool said_ = false;
};
