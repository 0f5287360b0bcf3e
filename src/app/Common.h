#pragma once

#include "app/UserInfo.h"
#include "platform/core/Json.h"
#include "platform/core/Promise.h"
#include "session/HttpErrorHandler.h"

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
