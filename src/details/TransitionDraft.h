#pragma once

#include <QObject>
#include <QString>

// What a transition on its way carries that the user would miss: the chosen transition and
// the comment typed for it. Its screen leaves it with the session's writes when it goes
// before the answer; a refusal then finds it there, and choosing the same transition of the
// request again opens on the same comment.
class TransitionDraft : public QObject {
    Q_OBJECT
public:
    explicit TransitionDraft(QObject *parent = nullptr) : QObject(parent) {}

    QString transitionId;
    QString text;
};
