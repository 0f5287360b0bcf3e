#include "session/RequestWrite.h"

RequestWrite::RequestWrite(const QString &requestKey, RequestWrites::Kind kind, QObject *starter, QObject *parent)
    : QObject(parent), requestKey_(requestKey), kind_(kind), starter_(starter)
{
}

void RequestWrite::setDraft(QObject *draft)
{
    if (draft_ == draft)
        return;
    if (draft_)
        disconnect(draft_, &QObject::destroyed, this, nullptr);
    draft_ = draft;
    if (!draft)
        return;
    // A draft that goes before its write has ended takes its calls with it: whether the site
    // got them is not known.
    connect(draft, &QObject::destroyed, this, [this](QObject *gone) {
        if (auto *writes = qobject_cast<RequestWrites *>(parent()))
            writes->draftGone(this, gone);
    });
}
