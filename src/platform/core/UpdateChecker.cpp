/*
 * Fetches a small JSON document and compares its version with the current one. checkForUpdates()
 * wraps the completion so that it runs only while its context lives, then answers through it on
 * every path: unusable address, failed request, or document read. Only a newer version fills the
 * Result and refreshes the product name and page address kept here.
 */
#include "platform/core/UpdateChecker.h"

#include <QPointer>
#include <QStringList>

#include "platform/core/HttpClient.h"
#include "platform/core/Json.h"

namespace platform {

namespace {
// "1.10" gives 1 and 10. One bad part spoils the whole version: "1..2" and "1.4-beta" give
// nothing.
std::optional<QList<qulonglong>> versionNumbers(const QString &version)
{
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<qulonglong> numbers;
    for (const QString &part : trimmed.split(u'.')) {
        bool ok = false;
        const qulonglong n = part.toULongLong(&ok);
        // toULongLong() accepts a leading plus sign, so "+1" has to be turned away separately.
        if (!ok || part.isEmpty() || part.startsWith(u'+'))
            return std::nullopt;
        numbers.append(n);
    }
    return numbers;
}

std::optional<QString> textOf(const Json &value)
{
    if (!value.isString() || value.stringValue().isEmpty())
        return std::nullopt;
    return value.stringValue();
}
} // namespace

UpdateChecker::UpdateChecker(HttpClient &http, QString documentAddress, QString currentVersion, QObject *parent)
    : QObject(parent), http_(http), address_(std::move(documentAddress)), current_(std::move(currentVersion))
{
}

bool UpdateChecker::isNewer(const QString &candidate, const QString &current)
{
    const auto a = versionNumbers(candidate);
    const auto b = versionNumbers(current);
    // The order matters: an unreadable candidate loses even to an unreadable current version,
    // while a readable one beats it.
    if (!a)
        return false;
    if (!b)
        return true;
    // Missing parts count as 0, so "1.4" and "1.4.0" are equal. For "1.10" against "1.9" the first
    // parts tie and 10 > 9 decides.
    for (qsizetype i = 0; i < qMax(a->size(), b->size()); ++i) {
        const qulonglong x = i < a->size() ? a->at(i) : 0;
        const qulonglong y = i < b->size() ? b->at(i) : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

void UpdateChecker::checkForUpdates(QObject *context, Completion completion)
{
    ++checks_;
    // A null context is treated like a deleted one: the completion is not called.
    QPointer<QObject> guard(context);
    auto finish = [guard, completion](const Result &result) {
        if (guard && completion)
            completion(result);
    };
    const QUrl url(address_, QUrl::StrictMode);
    if (address_.trimmed().isEmpty() || !url.isValid()
        || (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http"))) {
        // Always answer on a later turn, as a lookup would.
        QMetaObject::invokeMethod(this, [finish] { finish(Result{}); }, Qt::QueuedConnection);
        return;
    }
    HttpRequest request;
    request.url = url;
    request.timeoutMs = 30000;
    request.acceptContentTypes = {QByteArrayLiteral("application/json"), QByteArrayLiteral("text/*")};
    http_.send(request)
        .done(this, [this, finish](const HttpResponse &response) {
            bool ok = false;
            const Json document = response.json(&ok);
            Result result;
            const std::optional<QString> version = ok ? textOf(document["version"]) : std::nullopt;
            if (version && isNewer(*version, current_)) {
                result.updateAvailable = true;
                result.version = *version;
                result.releaseNotes = textOf(document["releaseNotes"]);
                // Set before finish(), so the completion can already read both values. A later
                // check without an offer leaves them as they are.
                productName_ = textOf(document["productName"]);
                const QUrl page(document["pageURL"].stringValue(), QUrl::StrictMode);
                const bool web = page.isValid() && !page.host().isEmpty()
                                 && (page.scheme() == QStringLiteral("https") || page.scheme() == QStringLiteral("http"));
                // An unusable page address clears the stored one but does not withdraw the offer.
                pageUrl_ = web ? page : QUrl();
            }
            finish(result);
        })
        .catchError(this, [finish](const HttpFailure &) { finish(Result{}); });
}

} // namespace platform
