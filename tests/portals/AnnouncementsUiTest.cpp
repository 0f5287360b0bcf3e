#include "ThemedPortalsTest.h"

#include "platform/core/UserDefaults.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StackView.h"
#include "portals/AnnouncementView.h"
#include "portals/AnnouncementViewController.h"
#include "portals/ClosedAnnouncements.h"
#include "ui/ReadMoreTextView.h"
#include "ui/WebviewController.h"
#include "platform/ui/AttributedTextLayout.h"

#include <memory>

#include <QPushButton>
#include <QToolButton>

namespace {

using testsite::Reply;
using namespace Qt::StringLiterals;

class AnnouncementsUiTest : public ThemedPortalsTest {
protected:
    // The announcement icon of the navigation bar, while it is shown.
    QToolButton *announcementIcon() const
    {
        for (QToolButton *button : window->findChildren<QToolButton *>())
            if (button->accessibleName() == text("announcement") && button->isVisible())
                return button;
        return nullptr;
    }

    AnnouncementViewController *openList()
    {
        QToolButton *icon = announcementIcon();
        if (!icon || !UiDriver::click(icon))
            return nullptr;
        (void)QTest::qWaitFor([&] { return qobject_cast<AnnouncementViewController *>(navigation()->topViewController()); });
        auto *list = qobject_cast<AnnouncementViewController *>(navigation()->topViewController());
        QTest::qWait(20);
        return list;
    }

    static QList<AnnouncementView *> banners(AnnouncementViewController *list)
    {
        QList<AnnouncementView *> out;
        for (QWidget *view : list->stackView->arrangedSubviews())
            if (auto *banner = qobject_cast<AnnouncementView *>(view))
                out.append(banner);
        return out;
    }

    static bool shows(const AnnouncementView *banner, const char *image)
    {
        return banner->alertImage->pixmap().toImage()
               == platform::Images::pixmap(QString::fromLatin1(image), QSize(24, 24)).toImage();
    }

    static bool bordered(const AnnouncementView *banner, const char *color)
    {
        return banner->containerView->styleSheet().contains(
            u"border: 1px solid "_s + platform::NamedColors::color(QString::fromLatin1(color)).name());
    }
};

TEST_F(AnnouncementsUiTest, TheWelcomeAnnouncementIsReadFromThePlaceOfTheSitesKind)
{
    const std::string noTheme = R"({"message":"none"})";
    signIn();
    // A server site reads "announcement"; the cloud keys mean nothing to it.
    load(site, noTheme, R"({"portals":[{"id":"1","name":"IT"},{"id":"2","name":"HR"}],"user":{},)"
                        R"("helpCenterBranding":{"userInitialAnnouncementHeader":"Cloud only"}})");
    EXPECT_TRUE(portals->announcementArray.isEmpty());
    EXPECT_EQ(announcementIcon(), nullptr);

    load(site, noTheme, R"({"portals":[{"id":"1","name":"IT"},{"id":"2","name":"HR"}],"user":{},)"
                        R"("announcement":{"header":"Maintenance tonight","message":"<p>The portal is <b>offline</b> from 22:00.</p>"}})");
    ASSERT_EQ(portals->announcementArray.size(), 1);
    const AnnouncementObject &record = portals->announcementArray.first();
    EXPECT_EQ(record.title->string(), u"Maintenance tonight"_s);
    EXPECT_EQ(record.description->string(), u"The portal is offline from 22:00."_s);
    EXPECT_EQ(record.closeable, false);
    EXPECT_EQ(record.type, std::nullopt);
    ASSERT_NE(announcementIcon(), nullptr);

    AnnouncementViewController *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), text("announcement"));
    const QList<AnnouncementView *> shown = banners(list);
    ASSERT_EQ(shown.size(), 1);
    // A general announcement: title, an empty line, the text; never closable.
    EXPECT_EQ(shown[0]->textViewAlertDesription->text(), u"Maintenance tonight\n\nThe portal is offline from 22:00."_s);
    EXPECT_TRUE(shows(shown[0], "infoAlert"));
    EXPECT_TRUE(bordered(shown[0], "MainColor"));
    EXPECT_TRUE(shown[0]->removeButton->isHidden());
    UiDriver::grab(window.get(), QCoreApplication::applicationDirPath() + u"/../components/announcements-general.png"_s);

    // A later load that fails leaves nothing behind the icon.
    navigation()->popViewController(false);
    site.clearScripts();
    site.script("POST", kModelsPath, Reply::html("<html><body>Internal error</body></html>", 500));
    const int before = loads;
    portals->refreshController->pull();
    ASSERT_TRUE(waitForLoads(before + 1));
    EXPECT_TRUE(portals->announcementArray.isEmpty());
    EXPECT_EQ(announcementIcon(), nullptr);
}

TEST_F(AnnouncementsUiTest, ACloudSiteReadsTheHelpCentresAnnouncementKeys)
{
    testsite::FakeSite &cloud = cloudSite();
    signIn(cloud, cloudUrl());
    // A header with an empty message still makes one announcement, with no text below it.
    load(cloud, R"({"message":"none"})",
         R"({"featuredAndSortedPortals":{"portals":[{"id":"1","name":"IT"},{"id":"2","name":"HR"}]},"user":{},)"
         R"("announcement":{"header":"Server key"},)"
         R"("helpCenterBranding":{"userInitialAnnouncementHeader":"Welcome aboard","userInitialAnnouncementMessageWiki":""}})");
    ASSERT_EQ(portals->announcementArray.size(), 1);
    EXPECT_EQ(portals->announcementArray.first().title->string(), u"Welcome aboard"_s);
    EXPECT_EQ(portals->announcementArray.first().description, std::nullopt);
}

TEST_F(AnnouncementsUiTest, ThemeBannersShowByTypeAndAClosedBannerStaysClosedOnItsSiteOnly)
{
    signIn();
    const QString otherSite = u"https://other.example.com"_s;
    // The same id closed on another site says nothing about this one.
    ClosedAnnouncements::add(otherSite, 12);
    const std::string bannerJson = R"([
        {"published":true,"id":11,"type":"alert","content":"Payroll is late","closeable":true},
        {"published":true,"id":12,"type":"warning","content":"<b>Wi-Fi</b> works on floor 2 only","closeable":true},
        {"published":true,"id":13,"type":"info","content":"New laptops arrive Monday","closeable":true},
        {"published":"true","id":14,"type":"info","content":"Not published as a boolean"},
        {"id":15,"type":"info","content":"Not published at all"},
        {"published":true,"id":16,"type":"Alert","content":"Type in another case","closeable":true},
        {"published":true,"id":"17","type":"info","content":"An id that is no number","closeable":true}])";
    load(site, R"({"globalJsdThemingActivated":true,"structures":[{"name":"Help","children":[{"itemType":"JSD","dataId":1,"name":"IT"},{"itemType":"JSD","dataId":2,"name":"HR"}]}],)"
               R"("announcementBanners":)"
                   + bannerJson + "}");
    ASSERT_EQ(portals->announcementArray.size(), 5);
    EXPECT_EQ(portals->announcementArray[4].id, std::nullopt);

    AnnouncementViewController *list = openList();
    ASSERT_NE(list, nullptr);
    QList<AnnouncementView *> shown = banners(list);
    ASSERT_EQ(shown.size(), 5);
    struct Expected {
        const char *text;
        const char *image;
        const char *border; // null: the banner's plain border
        bool closable;
    };
    const Expected expected[] = {
        {"Payroll is late", "dangerAlert", nullptr, true},
        {"Wi-Fi works on floor 2 only", "warningAlert", "AlertBackColor", true},
        {"New laptops arrive Monday", "infoAlert", nullptr, true},
        {"Type in another case", "announcement", nullptr, false},
        // Closable, but without an id a close could not be kept: no button.
        {"An id that is no number", "infoAlert", nullptr, false},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(shown[i]->textViewAlertDesription->text(), QString::fromLatin1(expected[i].text));
        EXPECT_TRUE(shows(shown[i], expected[i].image));
        EXPECT_EQ(bordered(shown[i], "AlertBackColor"), expected[i].border != nullptr);
        EXPECT_EQ(!shown[i]->removeButton->isHidden(), expected[i].closable);
    }
    UiDriver::grab(window.get(), QCoreApplication::applicationDirPath() + u"/../components/announcements-banners.png"_s);

    ASSERT_TRUE(UiDriver::click(shown[1]->removeButton));
    QTest::qWait(20);
    EXPECT_EQ(banners(list).size(), 4);
    EXPECT_EQ(ClosedAnnouncements::ids(serverUrl()), QList<qint64>{12});
    EXPECT_EQ(ClosedAnnouncements::ids(otherSite), QList<qint64>{12});
    EXPECT_EQ(services->defaults().mapList(u"AnnouncementRemovedViewsID"_s).size(), 2);

    // Back on the tab and in again: the closed banner is left out.
    navigation()->popViewController(false);
    list = openList();
    ASSERT_NE(list, nullptr);
    shown = banners(list);
    ASSERT_EQ(shown.size(), 4);
    for (AnnouncementView *banner : shown)
        EXPECT_NE(banner->textViewAlertDesription->text(), u"Wi-Fi works on floor 2 only"_s);
}

TEST_F(AnnouncementsUiTest, AGeneralAnnouncementShowsEvenWhenItsIdWasClosedAndAnEmptyListShowsNothing)
{
    signIn();
    ClosedAnnouncements::add(serverUrl(), 5);
    AnnouncementObject general;
    general.id = 5;
    general.description = platform::AttributedString(u"Read me"_s);
    AnnouncementObject closed;
    closed.id = 5;
    closed.type = u"info"_s;
    closed.closeable = true;
    closed.description = platform::AttributedString(u"Closed before"_s);
    for (const QList<AnnouncementObject> &records : {QList<AnnouncementObject>{general, closed}, QList<AnnouncementObject>{}}) {
        auto *list = new AnnouncementViewController;
        list->announcementArray = records;
        window->setRootViewController(new platform::NavigationController(list));
        window->makeKeyAndVisible();
        QTest::qWait(20);
        const QList<AnnouncementView *> shown = banners(list);
        ASSERT_EQ(shown.size(), records.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown[0]->textViewAlertDesription->text(), u"Read me"_s);
        }
    }
}

TEST_F(AnnouncementsUiTest, BannersFitAPhoneInEveryLanguage)
{
    signIn();
    AnnouncementObject banner;
    banner.id = 3;
    banner.type = u"warning"_s;
    banner.closeable = true;
    banner.description = platform::AttributedString(
        u"The VPN gateway is being replaced this weekend; expect short interruptions between 20:00 and 23:00."_s);
    for (const QString &language : Bundle::localizations()) {
        SCOPED_TRACE(language.toStdString());
        Bundle::setLanguage(language);
        auto *list = new AnnouncementViewController;
        list->announcementArray = {banner};
        window->setRootViewController(new platform::NavigationController(list));
        window->makeKeyAndVisible();
        QTest::qWait(20);
        const QList<AnnouncementView *> shown = banners(list);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_LE(shown[0]->removeButton->mapTo(window.get(), QPoint(shown[0]->removeButton->width(), 0)).x(),
                  window->width());
        EXPECT_GE(shown[0]->textViewAlertDesription->height(),
                  shown[0]->textViewAlertDesription->heightForWidth(shown[0]->textViewAlertDesription->width()));
        EXPECT_EQ(list->title(), text("announcement"));
    }
}

} // namespace

namespace {

// A web link of the site's announcement opens in the browser; one into the app itself is
// not the site's to follow and does nothing.
TEST_F(AnnouncementsUiTest, AWebLinkOpensInTheBrowserAndAnAppLinkDoesNothing)
{
    QList<QUrl> opened;
    WebviewController::setDesktopOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    signIn();
    load(site, R"({"message":"none"})",
         R"({"portals":[{"id":"1","name":"IT"}],"user":{},"announcement":{"header":"Status","message":)"
         R"("<p><a href=\"https://status.example.test/now\">Status page</a> or )"
         R"(<a href=\"kelvaron://open?baseurl=http://127.0.0.1:9&amp;issueKey=EV-1\">open in the app</a></p>"}})");
    AnnouncementViewController *list = openList();
    ASSERT_TRUE(list);
    const QList<AnnouncementView *> shown = banners(list);
    ASSERT_EQ(shown.size(), 1);
    ReadMoreTextView *view = shown[0]->textViewAlertDesription;
    view->layoutIfNeeded();
    const QString text = view->attributedText().string();
    const auto clickOn = [&](const QString &words) {
        const qsizetype at = text.indexOf(words);
        ASSERT_GE(at, 0) << text.toStdString();
        const auto layout = std::make_unique<platform::AttributedTextLayout>(view->attributedText(), view->textFont(),
                                                                            view->width());
        const QRectF box = layout->boundingRect(int(at), 2);
        ASSERT_FALSE(box.isNull());
        ASSERT_TRUE(UiDriver::click(view, box.center().toPoint()));
    };

    clickOn(u"Status page"_s);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://status.example.test/now"_s)});
    clickOn(u"open in the app"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 1) << "the app link went somewhere";
    WebviewController::setDesktopOpener({});
}

} // namespace
