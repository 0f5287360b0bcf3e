/*
 * Turns a page's EmptyStateApp case into drawable parts: the case gives string-table keys,
 * Bundle::localized turns them into text, and the static functions add font and colour. An absent
 * title, detail or image name is passed on as an empty optional, or as a null pixmap at the end,
 * so a caller can tell it from an empty text. Nothing is cached here, so a change of app,
 * otherIssues or imageStringName shows at the next call.
 */
#include "session/ConfigurationEmptyState.h"

#include "site/Bundle.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"

QFont ConfigurationEmptyState::titleFont() { return platform::Fonts::named(QStringLiteral("HelveticaNeue-Light"), 18); }
QColor ConfigurationEmptyState::titleColor() { return QColor(Qt::black); }

QFont ConfigurationEmptyState::detailFont(bool bold)
{
    return bold ? platform::Fonts::boldSystemFont(13) : platform::Fonts::systemFont(13);
}

QColor ConfigurationEmptyState::detailColor() { return QColor::fromRgbF(0.37f, 0.41f, 0.47f, 1.0f); }
QFont ConfigurationEmptyState::buttonFont() { return platform::Fonts::boldSystemFont(16); }
QColor ConfigurationEmptyState::buttonColor() { return QColor::fromRgbF(0.02f, 0.68f, 1.0f, 1.0f); }

std::optional<ConfigurationEmptyState::AttributedText> ConfigurationEmptyState::titleLabelString() const
{
    const std::optional<QString> key = app.titleKey();
    if (!key)
        return std::nullopt;
    return AttributedText{Bundle::localized(*key), titleFont(), titleColor()};
}

std::optional<ConfigurationEmptyState::AttributedText> ConfigurationEmptyState::detailLabelString() const
{
    // Handled before the key lookup because this case has no detail key: the lookup below would
    // give nothing even with otherIssues set.
    if (app == EmptyStateApp::otherIssue) {
        // The screen's own text, drawn like a title since the page has no other.
        if (!otherIssues)
            return std::nullopt;
        return AttributedText{*otherIssues, titleFont(), titleColor()};
    }
    const std::optional<QString> key = app.detailKey();
    // nonFeedData ends here: it has a title but no detail.
    if (!key)
        return std::nullopt;
    return AttributedText{Bundle::localized(*key), detailFont(app.detailIsBold()), detailColor()};
}

ConfigurationEmptyState::AttributedText ConfigurationEmptyState::buttonTitle() const
{
    return AttributedText{Bundle::localized(QStringLiteral("tapAgain")), buttonFont(), buttonColor()};
}

std::optional<QString> ConfigurationEmptyState::buttonBackgroundImageName(ControlState state) const
{
    if (!imageStringName)
        return std::nullopt;
    // With the stem "retry", Normal gives "retry_normal" and Highlighted "retry_highlight", while
    // Disabled and Selected share plain "retry".
    switch (state) {
    case ControlState::Normal:
        return *imageStringName + QStringLiteral("_normal");
    case ControlState::Highlighted:
        return *imageStringName + QStringLiteral("_highlight");
    default:
        return *imageStringName;
    }
}

QPixmap ConfigurationEmptyState::buttonBackgroundImage(ControlState state) const
{
    const std::optional<QString> name = buttonBackgroundImageName(state);
    if (!name)
        return {};
    return platform::Images::findPixmap(*name);
}
