#include "session/RequestWrites.h"

#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"

#include <QWidget>

namespace {

void release(QObject *thing)
{
    if (!thing)
        return;
    // A widget kept here has no parent widget; anything else is the registry's child.
    if (auto *widget = qobject_cast<QWidget *>(thing))
        widget->deleteLater();
    else
        thing->deleteLater();
}

} // namespace

RequestWrites::RequestWrites(QObject *parent) : QObject(parent) {}

RequestWrites::~RequestWrites()
{
    for (const Kept &k : std::as_const(kept_))
        delete k.thing.data();
}

RequestWrites *RequestWrites::session()
{
    platform::HttpClient *http = platform::Services::current().http;
    if (!http)
        return nullptr;
    if (auto *found = http->findChild<RequestWrites *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new RequestWrites(http);
}

void RequestWrites::endSession()
{
    platform::HttpClient *http = platform::Services::current().http;
    if (!http)
        return;
    if (auto *found = http->findChild<RequestWrites *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Gone from the search at once, so that the next sign-in's writes start afresh.
        found->setParent(nullptr);
        found->deleteLater();
    }
}

QObject *RequestWrites::begin(const QString &requestKey, Kind kind)
{
    auto *context = new QObject(this);
    writes_.append({requestKey, kind, context});
    emit started(requestKey, kind);
    return context;
}

void RequestWrites::end(QObject *write, bool succeeded)
{
    for (qsizetype i = 0; i < writes_.size(); ++i) {
        if (writes_[i].context != write)
            continue;
        const Write done = writes_.takeAt(i);
        // A write that went through leaves nothing to send again.
        if (succeeded)
            release(take(done.key, done.kind));
        if (done.context)
            done.context->deleteLater();
        emit ended(done.key, done.kind, succeeded);
        return;
    }
}

bool RequestWrites::isRunning(const QString &requestKey, Kind kind) const
{
    for (const Write &w : writes_)
        if (w.key == requestKey && w.kind == kind && w.context)
            return true;
    return false;
}

int RequestWrites::running() const
{
    int count = 0;
    for (const Write &w : writes_)
        if (w.context)
            ++count;
    return count;
}

void RequestWrites::keep(const QString &requestKey, Kind kind, QObject *thing)
{
    if (!thing)
        return;
    QObject *older = take(requestKey, kind);
    if (older && older != thing)
        release(older);
    if (auto *widget = qobject_cast<QWidget *>(thing)) {
        widget->hide();
        widget->setParent(nullptr);
    } else {
        thing->setParent(this);
    }
    kept_.append({requestKey, kind, thing});
}

QObject *RequestWrites::kept(const QString &requestKey, Kind kind) const
{
    for (const Kept &k : kept_)
        if (k.key == requestKey && k.kind == kind && k.thing)
            return k.thing;
    return nullptr;
}

QObject *RequestWrites::take(const QString &requestKey, Kind kind)
{
    for (qsizetype i = 0; i < kept_.size(); ++i) {
        if (kept_[i].key != requestKey || kept_[i].kind != kind)
            continue;
        QObject *thing = kept_.takeAt(i).thing;
        if (thing && !qobject_cast<QWidget *>(thing))
            thing->setParent(nullptr);
        return thing;
    }
    return nullptr;
}
