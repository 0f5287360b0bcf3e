#include "notifications/NotificationApi.h"

#include "notifications/CompanionCall.h"
#include "platform/core/PercentEncoding.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"

namespace {

std::optional<CompanionCall::QueryItems> historyItems(const CompanionCall &companion, int startLimit, int endLimit)
{
    const std::optional<QString> key = companion.userKey();
    if (!key)
        return std::nullopt;
    CompanionCall::QueryItems items = {
        {QStringLiteral("userKey"), *key},
        {QStringLiteral("limit"), QString::number(endLimit)},
        {QStringLiteral("offset"), QString::number(startLimit)},
    };
    items.append(companion.siteItems());
    return items;
}

} // namespace

QString NotificationApi::historyQuery() const
{
    const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
    const std::optional<CompanionCall::QueryItems> items =
        historyItems(CompanionCall(siteAddress(), user.get()), startLimit, endLimit);
    return items ? QStringLiteral("?") + QString::fromLatin1(platform::PercentEncoding::query(*items)) : QString();
}

RestPromise NotificationApi::getNotificationsHistory(QObject *context) const
{
    const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
    const CompanionCall companion(siteAddress(), user.get());
    const std::optional<CompanionCall::QueryItems> items = historyItems(companion, startLimit, endLimit);
    RestCall call = companion.call(context, "GET",
                                   companion.url(QStringLiteral("/NotificationsHistory"),
                                                 items.value_or(CompanionCall::QueryItems())));
    call.log(QStringLiteral("Get Notifications Rest API :"));
    if (!items)
        return RestPromise::rejected(
            RestApi::refuse(call, QStringLiteral("The signed-in user has no key the companion component knows")));
    if (!call.request.url.isValid())
        return RestPromise::rejected(RestApi::refuse(call, QStringLiteral("The companion component has no valid address")));
    return RestApi::json(call);
}
