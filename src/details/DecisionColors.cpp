#include "details/DecisionColors.h"

#include "platform/ui/Color.h"
#include "platform/ui/NamedColors.h"

std::pair<QColor, QColor> DecisionColors::decisionColors(const QString &decision)
{
    const QString lowered = decision.toLower();
    if (lowered == QStringLiteral("rejected"))
        return {platform::NamedColors::color(QStringLiteral("RejectedTextColor")),
                platform::Color::fromHexString(QStringLiteral("#f2cccc"), 1.0)};
    if (lowered == QStringLiteral("approved"))
        return {platform::NamedColors::color(QStringLiteral("ApprovedTextColor")),
                platform::Color::fromHexString(QStringLiteral("#cdecd6"), 1.0)};
    return {QColor(Qt::black), QColor(Qt::white)};
}
