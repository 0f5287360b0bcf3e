#include "session/RequestWrites.h"

#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/ui/Banner.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "session/RequestWrite.h"
#include "site/Bundle.h"
#include "site/HttpErrorHandler.h"

#include <QWidget>

namespace {

void requestWritesRelease(QObject *thing)
{
    if (!thing)
        return;
    // A widget kept here has no parent widget; anything else is the registry's child.
    if (auto *widget = qobject_cast<QWidget *>(thing))
        widget->deleteLater();
    else
        thing->deleteLater();
}

QString requestWritesText(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

// The banner of a write's end, titled for its request when it has one. What failed stays
// until the user has seen it.
platform::Banner *requestWritesShowBanner(platform::Window *window, const QString &requestKey, QString title,
                                          const QString &subtitle, int style, bool passes)
{
    if (!requestKey.isEmpty())
        title = requestKey + QStringLiteral(": ") + title;
    auto *banner = new platform::Banner(title, subtitle, style);
    banner->setObjectName(QStringLiteral("requestWriteBanner"));
    banner->show(window, passes ? platform::Banner::defaultDurationMs : 0);
    return banner;
}

} // namespace

RequestWrites::RequestWrites(QObject *parent) : QObject(parent) {}

RequestWrites::~RequestWrites()
{
    // The session ends: nothing of it is told any more.
    closing_ = true;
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
        found->closing_ = true;
        found->setParent(nullptr);
        found->deleteLater();
    }
}

RequestWrites::Outcome RequestWrites::outcomeOf(const HttpErrorHandler &error)
{
    return error.outcomeUnknown() ? Outcome::NoAnswer : Outcome::Refused;
}

bool RequestWrites::askerSays(platform::ViewController *asker, const HttpErrorHandler &error)
{
    return asker && asker->isViewLoaded() && asker->view()->isVisible() && outcomeOf(error) == Outcome::Refused;
}

QString RequestWrites::siteWordsOf(const HttpErrorHandler &error)
{
    const platform::Json body = error.bodyJson();
    if (const std::optional<QString> message = body["errorMessage"].string(); message && !message->isEmpty())
        return *message;
    QStringList messages;
    if (body["errors"].isArray())
        for (const platform::Json &entry : body["errors"].elements())
            if (const std::optional<QString> message = entry["errorMessage"].string())
                messages << *message;
    return messages.isEmpty() ? error.httpErrorMassage.value_or(QString()) : messages.join(u'\n');
}

RequestWrite *RequestWrites::begin(const QString &requestKey, Kind kind, QObject *starter)
{
    auto *write = new RequestWrite(requestKey, kind, starter, this);
    writes_.append(write);
    emit started(requestKey, kind);
    return write;
}

void RequestWrites::end(QObject *write, bool succeeded) { end(write, succeeded ? Outcome::Done : Outcome::Refused); }

void RequestWrites::endWithError(QObject *write, const HttpErrorHandler &error)
{
    const Outcome outcome = outcomeOf(error);
    end(write, outcome, outcome == Outcome::Refused ? siteWordsOf(error) : QString());
}

void RequestWrites::end(QObject *write, Outcome outcome, const QString &siteWords)
{
    auto *done = qobject_cast<RequestWrite *>(write);
    if (!done || !writes_.removeOne(done) || done->ended_)
        return;
    done->ended_ = true;
    done->outcome_ = outcome;
    done->siteWords_ = siteWords;
    // A write that went through leaves nothing to send again; the draft of another write, or
    // of a box that sent nothing, stays.
    if (outcome == Outcome::Done && done->draft_ && isKept(done->draft_))
        requestWritesRelease(take(done->draft_.data()));
    done->deleteLater();
    if (!closing_) {
        emit settled(done);
        if (!done->said_)
            emit settledUnsaid(done);
        if (!done->said_)
            sayInBanner(done);
        emit ended(done->requestKey_, done->kind_, outcome == Outcome::Done);
    }
    done->setDraft(nullptr);
}

void RequestWrites::draftGone(RequestWrite *write, QObject *draft)
{
    Q_UNUSED(draft)
    end(write, Outcome::NoAnswer);
}

platform::Banner *RequestWrites::sayInBanner(const RequestWrite *write)
{
    return sayInBanner(write->requestKey_, write->kind_, write->outcome_, write->siteWords_);
}

platform::Banner *RequestWrites::sayInBanner(const QString &requestKey, Kind kind, Outcome outcome,
                                             const QString &siteWords)
{
    platform::Window *window = platform::Window::keyWindow();
    if (!window)
        return nullptr;
    QString title;
    QString subtitle;
    int style = platform::Banner::Success;
    switch (outcome) {
    case Outcome::Done:
        title = requestWritesText("writeDone");
        break;
    case Outcome::Refused:
        title = requestWritesText("writeRefused");
        subtitle = siteWords;
        style = platform::Banner::Danger;
        break;
    case Outcome::NoAnswer:
        title = requestWritesText("writeNoAnswer");
        // A creation has no request to look at yet: the user looks at the requests.
        subtitle = requestWritesText(kind == Kind::Creation ? "createOutcomeUnknown" : "writeNoAnswerLook");
        style = platform::Banner::Warning;
        break;
    }
    return requestWritesShowBanner(window, requestKey, title, subtitle, style, outcome == Outcome::Done);
}

platform::Banner *RequestWrites::sayNotSentInBanner(const QString &requestKey, const QString &words)
{
    platform::Window *window = platform::Window::keyWindow();
    return window ? requestWritesShowBanner(window, requestKey, words, QString(), platform::Banner::Warning, false)
                  : nullptr;
}

bool RequestWrites::isRunning(const QString &requestKey, Kind kind) const
{
    for (const QPointer<RequestWrite> &w : writes_)
        if (w && w->requestKey_ == requestKey && w->kind_ == kind)
            return true;
    return false;
}

bool RequestWrites::isRunning(const QString &requestKey) const
{
    for (const QPointer<RequestWrite> &w : writes_)
        if (w && !requestKey.isEmpty() && w->requestKey_ == requestKey)
            return true;
    return false;
}

int RequestWrites::running() const
{
    int count = 0;
    for (const QPointer<RequestWrite> &w : writes_)
        if (w)
            ++count;
    return count;
}

void RequestWrites::keep(const QString &requestKey, Kind kind, QObject *thing)
{
    if (!thing)
        return;
    take(thing);
    kept_.removeIf([](const Kept &k) { return k.thing.isNull(); });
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

QList<QObject *> RequestWrites::keptAll(const QString &requestKey, Kind kind) const
{
    QList<QObject *> things;
    for (const Kept &k : kept_)
        if (k.key == requestKey && k.kind == kind && k.thing)
            things.append(k.thing);
    return things;
}

bool RequestWrites::isKept(const QObject *thing) const
{
    for (const Kept &k : kept_)
        if (thing && k.thing == thing)
            return true;
    return false;
}

QObject *RequestWrites::take(const QString &requestKey, Kind kind)
{
    for (const Kept &k : kept_)
        if (k.key == requestKey && k.kind == kind && k.thing)
            return take(k.thing.data());
    return nullptr;
}

QObject *RequestWrites::take(QObject *thing)
{
    for (qsizetype i = 0; i < kept_.size(); ++i) {
        if (!thing || kept_[i].thing != thing)
            continue;
        kept_.removeAt(i);
        if (!qobject_cast<QWidget *>(thing))
            thing->setParent(nullptr);
        return thing;
    }
    return nullptr;
}
