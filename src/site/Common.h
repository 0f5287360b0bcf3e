#pragma once

#include "site/LogValue.h"
#include "site/UserInfo.h"
#include "platform/core/Json.h"
#include "platform/core/Promise.h"
#include "site/HttpErrorHandler.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class CoreDataStack;
class QObject;

namespace platform {
class AlertController;
class ViewController;
}

// The shared service object every screen and REST client makes for itself.
class Common {
public:
    // One outcome of a join: a failure is always an error here, never an empty success.
    struct ResolvedPair {
        platform::Json json = platform::Json::array();
        std::optional<HttpErrorHandler> error;
    };
    using ResolvedPairs = std::array<ResolvedPair, 5>;
    using SplitCompletion = std::function<void(const ResolvedPairs &)>;

    // entityInfo is the stored UserInfo record of the store (of Services' folder by default).
    Common();
    explicit Common(CoreDataStack &store);

    std::shared_ptr<UserInfo> entityInfo;

    // Site rules. A cloud site is one whose address holds the setting cloudDomainSuffix,
    // case-sensitively, anywhere; with no suffix configured no site is a cloud site.
    static bool isCloudSite(const QString &address);
    // The part of a version text before its first "-" (empty pieces skipped): "4.20.3" of
    // "4.20.3-SNAPSHOT"; nothing when no piece is left.
    static std::optional<QString> versionKey(const std::optional<QString> &version);
    // Runs of digits compare by their value, anything else character by character; a text
    // that is a prefix of the other is lower ("4.0" < "4.0.0"). No locale is involved.
    static int compareVersions(const QString &a, const QString &b);

    // The path of the user search, to be appended to the site address; the portal id is
    // encoded as one path segment.
    QString userSearchPath(const QString &url, const QString &portalId) const;
    bool isCloudOrNewerThan400() const;

    // The request-editing add-on's configuration of a request type. completion gets the
    // answer, or nothing on failure; it and the promise's handlers run only while context
    // lives.
    using EditConfigCompletion = std::function<void(const std::optional<platform::Json> &)>;
    platform::Promise<platform::Json, HttpErrorHandler> getRequestEditConfig(QObject *context, const QString &projectId,
                                                                             const QString &requestTypeId,
                                                                             EditConfigCompletion completion = {}) const;

    // The result of a push-messaging token request: a token replaces the stored "token";
    // an error stores nothing.
    static void savePushToken(const std::optional<QString> &token, const std::optional<QString> &error);

    // The alert for an address where no service desk answers: title "help", a message of
    // the "wrongUrl" texts (the example addresses highlighted) and one "ok". Not shown yet;
    // the caller presents it.
    static platform::AlertController *wrongUrlAlert();

    // The group of log entries of a failed REST call (at the localised "error" level): the
    // request, status, message, underlying failure, the failure's own response headers (only
    // when header is given), parameters, body, and the request again.
    static void logResponseError(const LogValue &url, const HttpErrorHandler &error,
                                 const std::optional<LogValue> &header = std::nullopt,
                                 const std::optional<LogValue> &parameters = std::nullopt);

    // Unpacks the outcomes of a join (Promise::allSettled) into five pairs, in the order the
    // promises were given, and calls completion once before returning. A value gives
    // (value, no error); a rejection gives (empty array, its HttpErrorHandler); positions
    // without a result and results after the fifth give (empty array, no error).
    static void splitResolvedResults(const QList<platform::Settled<platform::Json, HttpErrorHandler>> &results,
                                     const SplitCompletion &completion);

    // The same for joins whose failures are not all HttpErrorHandlers (for instance a
    // std::variant<HttpErrorHandler, QString>): any other error becomes an HttpErrorHandler
    // without status that carries it, so the caller still sees the failure.
    template <typename E>
    static void splitResolvedResults(const QList<platform::Settled<platform::Json, E>> &results,
                                     const SplitCompletion &completion)
    {
        QList<platform::Settled<platform::Json, HttpErrorHandler>> converted;
        converted.reserve(results.size());
        for (const auto &result : results) {
            platform::Settled<platform::Json, HttpErrorHandler> one;
            one.value = result.value;
            if (result.error)
                one.error = asHttpErrorHandler(*result.error);
            converted.append(std::move(one));
        }
        splitResolvedResults(converted, completion);
    }

    static HttpErrorHandler asHttpErrorHandler(const HttpErrorHandler &error) { return error; }

    template <typename... Alternatives>
    static HttpErrorHandler asHttpErrorHandler(const std::variant<Alternatives...> &error)
    {
        return std::visit([](const auto &alternative) { return asHttpErrorHandler(alternative); }, error);
    }

    template <typename Other>
    static HttpErrorHandler asHttpErrorHandler(const Other &error)
    {
        QString description;
        if constexpr (std::is_convertible_v<Other, QString>)
            description = QString(error);
        else
            description = QString::fromLatin1(QMetaType::fromType<Other>().name());
        return HttpErrorHandler::fromOtherError(QVariant::fromValue(error), description);
    }
};
