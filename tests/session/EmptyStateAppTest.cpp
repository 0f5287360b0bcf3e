#include "site/Bundle.h"
#include "platform/ui/Fonts.h"
#include "session/ConfigurationEmptyState.h"
#include "session/EmptyStateApp.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(EmptyStateAppTest, CasesAreBuiltFromTheirExactNamesOnly)
{
    const QList<EmptyStateApp> all = EmptyStateApp::allCases();
    ASSERT_EQ(all.size(), 13);
    for (const EmptyStateApp app : all) {
        const auto back = EmptyStateApp::fromRawValue(app.rawValue());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, app);
    }
    EXPECT_EQ(EmptyStateApp::fromRawValue(QStringLiteral("noInternet")), EmptyStateApp(EmptyStateApp::noInternet));
    EXPECT_FALSE(EmptyStateApp::fromRawValue(QStringLiteral("NoInternet")));
    EXPECT_FALSE(EmptyStateApp::fromRawValue(QStringLiteral("authorization")));
    EXPECT_FALSE(EmptyStateApp::fromRawValue(QString()));
    QSet<EmptyStateApp> set(all.begin(), all.end());
    EXPECT_EQ(set.size(), 13);
}

TEST(EmptyStateAppTest, EachPageDrawsItsOwnTexts)
{
    Bundle::setLanguage(QStringLiteral("en"));
    struct Row {
        EmptyStateApp::Case app;
        const char *title;
        const char *detail;
        bool bold;
    };
    const Row rows[] = {
        {EmptyStateApp::noInternet, "noConnectionTitle", "unableToConnect", false},
        {EmptyStateApp::Authorization, "authorizationTitle", "unAuthorizedError", false},
        {EmptyStateApp::customerRequestsError, "permissionTitle", "customerRequestsError", false},
        {EmptyStateApp::addOnIsNotInstalled, "addOnIsNotInstalledTitle", "addOnIsNotInstalled", true},
        {EmptyStateApp::noNotifications, "noNotificationTitle", "noNotification", true},
        {EmptyStateApp::noPortals, "noPortalsFound", "fieldNotFound", true},
        {EmptyStateApp::noRequests, "requestNotFound", "requestNotFound", true},
        {EmptyStateApp::internalServerError, "internalServerError", "internalServerError", true},
        {EmptyStateApp::noDetails, "nodetails", "nodetails", true},
        {EmptyStateApp::timeOut, "connectionTimedOut", "connectionTimedOut", false},
        {EmptyStateApp::nonFeedData, "nonFeed", nullptr, false},
        {EmptyStateApp::noRequestType, "noRequestTypes", "noRequestTypes", true},
    };
    for (const Row &row : rows) {
        ConfigurationEmptyState page;
        page.app = row.app;
        SCOPED_TRACE(page.app.rawValue().toStdString());
        const auto title = page.titleLabelString();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text, Bundle::localized(QString::fromUtf8(row.title)));
        EXPECT_NE(title->text, QString::fromUtf8(row.title)) << "every key has a text";
        EXPECT_EQ(title->font, ConfigurationEmptyState::titleFont());
        EXPECT_EQ(title->color, QColor(Qt::black));
        const auto detail = page.detailLabelString();
        if (!row.detail) {
            EXPECT_FALSE(detail);
            continue;
        }
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->text, Bundle::localized(QString::fromUtf8(row.detail)));
        EXPECT_EQ(detail->font, ConfigurationEmptyState::detailFont(row.bold));
        EXPECT_EQ(detail->font.pointSizeF(), platform::Fonts::systemFont(13).pointSizeF());
        EXPECT_EQ(detail->color.name(), QColor::fromRgbF(0.37f, 0.41f, 0.47f).name());
    }
    EXPECT_NE(ConfigurationEmptyState::detailFont(true), ConfigurationEmptyState::detailFont(false));
}

TEST(EmptyStateAppTest, TheOtherIssuePageShowsTheScreensTextAsItsOnlyText)
{
    ConfigurationEmptyState page;
    page.app = EmptyStateApp::otherIssue;
    EXPECT_FALSE(page.titleLabelString());
    EXPECT_FALSE(page.detailLabelString());
    page.otherIssues = QStringLiteral("noInternet");   // shown as it stands, never looked up
    const auto detail = page.detailLabelString();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->text, QStringLiteral("noInternet"));
    EXPECT_EQ(detail->font, ConfigurationEmptyState::titleFont());
    EXPECT_EQ(detail->color, QColor(Qt::black));
}

TEST(EmptyStateAppTest, TheButtonIsTheSameForEveryPageWithBackgroundsByState)
{
    Bundle::setLanguage(QStringLiteral("en"));
    ConfigurationEmptyState page;
    page.app = EmptyStateApp::Authorization;
    EXPECT_EQ(page.buttonTitle().text, Bundle::localized(QStringLiteral("tapAgain")));
    EXPECT_EQ(page.buttonTitle().font, ConfigurationEmptyState::buttonFont());
    EXPECT_EQ(page.buttonTitle().color.name(), QColor::fromRgbF(0.02f, 0.68f, 1.0f).name());

    using State = ConfigurationEmptyState::ControlState;
    EXPECT_FALSE(page.buttonBackgroundImageName(State::Normal));
    EXPECT_TRUE(page.buttonBackgroundImage(State::Normal).isNull()) << "no name, no background";
    page.imageStringName = QStringLiteral("Authorization");
    EXPECT_EQ(page.buttonBackgroundImageName(State::Normal), QStringLiteral("Authorization_normal"));
    EXPECT_EQ(page.buttonBackgroundImageName(State::Highlighted), QStringLiteral("Authorization_highlight"));
    EXPECT_EQ(page.buttonBackgroundImageName(State::Disabled), QStringLiteral("Authorization"));
    EXPECT_FALSE(page.buttonBackgroundImage(State::Normal).isNull());
    EXPECT_FALSE(page.buttonBackgroundImage(State::Highlighted).isNull());
    EXPECT_EQ(ConfigurationEmptyState::buttonCapInsets(), QMargins(10, 10, 10, 10));
    page.imageStringName = QStringLiteral("noSuchImage");
    EXPECT_TRUE(page.buttonBackgroundImage(State::Normal).isNull()) << "a missing image is simply not shown";
}

} // namespace
