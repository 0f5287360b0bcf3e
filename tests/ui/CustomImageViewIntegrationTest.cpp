#include "ComponentGrab.h"
#include "PictureSiteTest.h"
#include "support/QtPrinters.h"

#include "platform/ui/NamedColors.h"
#include "ui/CustomImageView.h"

#include <QHBoxLayout>

#include <functional>
#include <vector>

namespace {

using testsite::AvatarRoutes;
using testsite::FakeSite;
using testsite::Reply;

class CustomImageViewIntegrationTest : public PictureSiteTest {
protected:
    static QColor centreOf(const CustomImageView &view) { return PictureSiteTest::centreOf(view.image()); }
};

TEST_F(CustomImageViewIntegrationTest, AvatarAddressesAreRewrittenToTheLargestPngAndOtherwiseSentAsGiven)
{
    struct Case {
        const char *what;
        QString given;            // after the site address
        std::string received;     // the raw target the site gets
        const char *shownAvatar;  // id of the picture shown, nullptr for the placeholder
    };
    const std::vector<Case> cases = {
        {"xlarge becomes xxxlarge", u"/secure/useravatar?size=xlarge&avatarId=10122"_qs,
         "/secure/useravatar?size=xxxlarge&avatarId=10122", "10122"},
        {"small becomes xxxlarge, and the size rule wins over the id rule",
         u"/secure/useravatar?size=small&ownerId=anna&avatarId=10123"_qs,
         "/secure/useravatar?size=xxxlarge&ownerId=anna&avatarId=10123", "10123"},
        {"an avatar id alone asks for PNG", u"/secure/useravatar?avatarId=10124"_qs,
         "/secure/useravatar?avatarId=10124&format=png", "10124"},
        {"a request-type avatar path asks for PNG",
         u"/rest/api/2/universal_avatar/view/type/SD_REQTYPE/id/10500"_qs,
         "/rest/api/2/universal_avatar/view/type/SD_REQTYPE/id/10500?format=png", "10500"},
        {"a request-type avatar path with a query keeps that query's last value",
         u"/rest/api/2/universal_avatar/view/type/SD_REQTYPE/id/10501?size=large"_qs,
         "/rest/api/2/universal_avatar/view/type/SD_REQTYPE/id/10501?size=large&format=png", "10501"},
        {"an encoded address is sent as it is",
         u"/secure/useravatar?ownerId=J%C3%BCrgen%20K%C3%B6nig%2Bco&avatarId=10125"_qs,
         "/secure/useravatar?ownerId=J%C3%BCrgen%20K%C3%B6nig%2Bco&avatarId=10125&format=png", "10125"},
        {"characters a URL cannot hold are escaped once",
         u"/secure/useravatar?ownerId=Jürgen König&avatarId=10126"_qs,
         "/secure/useravatar?ownerId=J%C3%BCrgen%20K%C3%B6nig&avatarId=10126&format=png", "10126"},
        {"any other address is left alone", u"/images/portal-logo.png?v=3"_qs, "/images/portal-logo.png?v=3",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        CustomImageView view;
        view.loadImage(serverUrl() + c.given, u"default_user"_qs);
        settle();

        const auto received = site.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received.front().target, c.received);
        EXPECT_EQ(view.imageUrlString(), CustomImageView::rewrittenAvatarAddress(serverUrl() + c.given));
        if (c.shownAvatar) {
            EXPECT_EQ(centreOf(view), colourOf(AvatarRoutes::colourOf(hostOf(site), c.shownAvatar)));
            EXPECT_TRUE(sharedImageCache().contains(*view.imageUrlString())) << "kept under the rewritten address";
        } else {
            EXPECT_TRUE(view.image().isNull());
            EXPECT_EQ(view.placeholderImageName(), u"default_user"_qs);
        }
    }
}

TEST_F(CustomImageViewIntegrationTest, APictureIsDownloadedOncePerFullAddressUntilTheCacheIsEmptied)
{
    const QString avatar = serverUrl() + u"/secure/useravatar?avatarId=10122"_qs;
    const QColor expected = colourOf(AvatarRoutes::colourOf(hostOf(site), "10122"));

    CustomImageView first;
    first.loadImage(avatar, u"default_user"_qs);
    settle();
    ASSERT_EQ(centreOf(first), expected);

    // A row filled again shows the picture at once, without asking the site.
    CustomImageView second;
    second.loadImage(avatar, u"default_user"_qs);
    EXPECT_EQ(centreOf(second), expected) << "shown before any event was handled";
    settle();
    EXPECT_EQ(site.requestsTo("/secure/useravatar").size(), 1u);

    // The same path and id on another site (signed in there now) is another picture.
    FakeSite &other = cloudSite();
    useSite(cloudUrl());
    keepSession({sessionCookie(sessionToken, u"127.0.0.1"_qs),
                 sessionCookie(other.createSession("demo"), QString::fromLatin1(cloudhost::kHost))});
    CustomImageView elsewhere;
    elsewhere.loadImage(cloudUrl() + u"/secure/useravatar?avatarId=10122"_qs, u"default_user"_qs);
    settle();
    EXPECT_EQ(other.requestsTo("/secure/useravatar").size(), 1u);
    EXPECT_EQ(centreOf(elsewhere), colourOf(AvatarRoutes::colourOf(hostOf(other, cloudhost::kHost), "10122")));
    EXPECT_NE(centreOf(elsewhere), expected);

    // Emptied (the profile's "delete cached images"), every picture is fetched again.
    useSite(serverUrl());
    sharedImageCache().removeAllObjects();
    CustomImageView again;
    again.loadImage(avatar, u"default_user"_qs);
    EXPECT_TRUE(again.image().isNull());
    settle();
    EXPECT_EQ(site.requestsTo("/secure/useravatar").size(), 2u);
    EXPECT_EQ(centreOf(again), expected);
}

TEST_F(CustomImageViewIntegrationTest, ARequestTypeIconComesFromTheSignedInSiteAndNeverFromTheSiteBefore)
{
    CustomImageView icon;
    icon.loadRequestTypeIcon(u"10500"_qs);
    settle();
    const auto asked = site.requestsTo("/servicedesk/customershim/secure/viewavatar");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().target,
              "/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&format=png&avatarId=10500");
    EXPECT_EQ(icon.imageUrlStringSpecialCase(), serverUrl() + QString::fromStdString(asked.front().target));
    EXPECT_EQ(icon.image().width(), 128) << "the xxxlarge rendition";
    EXPECT_EQ(centreOf(icon), colourOf(AvatarRoutes::colourOf(hostOf(site), "10500")));

    // The user moves to another site with request types of the same ids.
    FakeSite &other = cloudSite();
    keepSession({sessionCookie(other.createSession("demo"), QString::fromLatin1(cloudhost::kHost))});
    useSite(cloudUrl());
    CustomImageView next;
    next.loadRequestTypeIcon(u"10500"_qs);
    EXPECT_TRUE(next.image().isNull()) << "the first site's icon is not taken for this one";
    settle();
    EXPECT_EQ(other.requestsTo("/servicedesk/customershim/secure/viewavatar").size(), 1u);
    EXPECT_EQ(centreOf(next), colourOf(AvatarRoutes::colourOf(hostOf(other, cloudhost::kHost), "10500")));

    // An icon asked of a site left while it was on its way is not shown as the new site's.
    useSite(serverUrl());
    sharedImageCache().removeAllObjects();
    site.script("GET", "/servicedesk/customershim/secure/viewavatar", pictureReply({200, 40, 40}, 300), 1);
    CustomImageView late;
    late.loadRequestTypeIcon(u"10600"_qs);
    useSite(cloudUrl());
    settle();
    EXPECT_TRUE(late.image().isNull());
    EXPECT_EQ(late.placeholderImageName(), u"defaultProject"_qs);
}

TEST_F(CustomImageViewIntegrationTest, OnlyTheAnswerForTheLastAddressGivenToAViewIsShown)
{
    const Rgb firstColour{200, 40, 40};
    const Rgb secondColour{40, 40, 200};
    struct Case {
        const char *what;
        Reply first;            // the answer for the address the view was given first
        int secondDelayMs;      // how late the answer for the second comes
        bool secondIsIcon;      // the second fill is a request-type icon
    };
    const std::vector<Case> cases = {
        {"the earlier picture comes after the later one", pictureReply(firstColour, 400), 0, false},
        {"the earlier picture comes before the later one", pictureReply(firstColour), 400, false},
        {"a failure of the earlier address comes after the later picture",
         Reply::html("<html><body>Log in</body></html>", 401).withDelay(400), 0, false},
        {"the earlier picture comes after the icon the row shows now", pictureReply(firstColour, 400), 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sharedImageCache().removeAllObjects();
        site.clearScripts();
        site.script("GET", "/avatars/first.png", c.first, 1);
        const std::string secondPath =
            c.secondIsIcon ? "/servicedesk/customershim/secure/viewavatar" : "/avatars/second.png";
        site.script("GET", secondPath, pictureReply(secondColour, c.secondDelayMs), 1);

        CustomImageView view;
        const QString first = serverUrl() + u"/avatars/first.png"_qs;
        view.loadImage(first, u"default_user"_qs);
        if (c.secondIsIcon)
            view.loadRequestTypeIcon(u"10700"_qs);
        else
            view.loadImage(serverUrl() + QString::fromStdString(secondPath), u"default_user"_qs);

        if (c.secondDelayMs > 0) {
            // The first answer is in (its picture kept for its own address); the view still
            // waits for the second and shows neither the first picture nor the placeholder.
            ASSERT_TRUE(UiDriver::waitUntil([&] { return sharedImageCache().contains(first); }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(view.image().isNull());
            EXPECT_TRUE(view.placeholderImageName().isEmpty());
        }
        settle();
        EXPECT_EQ(centreOf(view), colourOf(secondColour));
        EXPECT_TRUE(view.placeholderImageName().isEmpty());
    }
}

TEST_F(CustomImageViewIntegrationTest, AnythingButAPictureShowsThePlaceholderAndIsNotKept)
{
    struct Case {
        const char *what;
        std::function<void(FakeSite &)> answer;  // how the site answers /avatars/a.png
    };
    const std::vector<Case> cases = {
        {"the sign-in page with 401", [](FakeSite &s) {
             s.script("GET", "/avatars/a.png", Reply::html("<html><body>You must log in</body></html>", 401));
         }},
        {"an HTML page with 200", [](FakeSite &s) {
             s.script("GET", "/avatars/a.png", Reply::html("<html><body>Log in</body></html>"));
         }},
        {"an empty answer", [](FakeSite &s) {
             Reply empty = Reply::empty(200);
             empty.contentType = "image/png";
             s.script("GET", "/avatars/a.png", empty);
         }},
        {"a cut-off picture", [](FakeSite &s) {
             Reply cut;
             cut.body = AvatarRoutes::picture({10, 200, 10}, 48).substr(0, 40);
             cut.contentType = "image/png";
             s.script("GET", "/avatars/a.png", cut);
         }},
        {"the connection is dropped", [](FakeSite &s) {
             Reply drop;
             drop.drop = true;
             s.script("GET", "/avatars/a.png", drop);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        c.answer(site);
        CustomImageView view;
        view.setImage(QImage(8, 8, QImage::Format_RGB32));  // what the row showed before
        view.loadImage(serverUrl() + u"/avatars/a.png"_qs, u"default_user"_qs);
        settle();
        EXPECT_TRUE(view.image().isNull());
        EXPECT_EQ(view.placeholderImageName(), u"default_user"_qs);
        EXPECT_EQ(sharedImageCache().count(), 0);
    }

    // A real avatar of a signed-out session: the site's own 401 page.
    site.endSessions();
    CustomImageView signedOut;
    signedOut.loadImage(serverUrl() + u"/secure/useravatar?avatarId=10122"_qs);
    settle();
    EXPECT_EQ(site.requestsTo("/secure/useravatar").back().header("Cookie"), "JSESSIONID=" + sessionToken);
    EXPECT_EQ(signedOut.placeholderImageName(), u"defaultProject"_qs) << "the placeholder when none is named";
    EXPECT_EQ(sharedImageCache().count(), 0);
}

TEST_F(CustomImageViewIntegrationTest, AddressesThatCannotBeSentShowThePlaceholderWithoutARequest)
{
    site.clearRequests();
    for (const QString &address : {QString(), u"   "_qs, u"not an address"_qs, u"ftp://127.0.0.1/a.png"_qs,
                                   u"javascript:alert(1)"_qs}) {
        SCOPED_TRACE(address.toStdString());
        CustomImageView view;
        view.loadImage(address, u"default_user"_qs);
        EXPECT_EQ(view.placeholderImageName(), u"default_user"_qs);
    }
    // No signed-in site, or no icon id: the icon's placeholder.
    CustomImageView noId;
    noId.loadRequestTypeIcon(QString());
    EXPECT_EQ(noId.placeholderImageName(), u"defaultProject"_qs);
    useSite(QString());
    CustomImageView noSite;
    noSite.loadRequestTypeIcon(u"10500"_qs);
    EXPECT_EQ(noSite.placeholderImageName(), u"defaultProject"_qs);
    // A placeholder the resources lack shows nothing at all.
    CustomImageView unknown;
    unknown.loadImage(QString(), u"noSuchPicture"_qs);
    EXPECT_TRUE(unknown.placeholderImageName().isEmpty());
    EXPECT_TRUE(unknown.image().isNull());

    settle();
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(CustomImageViewIntegrationTest, EachHostReceivesOnlyItsOwnCookies)
{
    // A picture of a host the session has no cookies for (a public avatar service) goes
    // without any.
    FakeSite &other = cloudSite();
    other.script("GET", "/public/avatar.png", pictureReply({40, 160, 40}));
    CustomImageView publicAvatar;
    publicAvatar.loadImage(cloudUrl() + u"/public/avatar.png"_qs);
    settle();
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests().front().header("Cookie"), "");
    EXPECT_EQ(centreOf(publicAvatar), QColor(40, 160, 40));

    // With cookies of both sites in the jar, the stored site gets its own session and the
    // other site nothing at all: only the signed-in site's origin receives cookies.
    other.clearRequests();
    const std::string otherToken = other.createSession("demo");
    QNetworkCookie theme("portalTheme", "dark");
    theme.setDomain(QString::fromLatin1(cloudhost::kHost));
    theme.setPath(u"/"_qs);
    const QList<QNetworkCookie> both = {sessionCookie(sessionToken, u"127.0.0.1"_qs),
                                        sessionCookie(otherToken, QString::fromLatin1(cloudhost::kHost)), theme};
    keepSession(both);

    CustomImageView here;
    here.loadImage(serverUrl() + u"/secure/useravatar?avatarId=10122"_qs);
    CustomImageView there;
    there.loadImage(cloudUrl() + u"/secure/useravatar?avatarId=10122"_qs);
    CustomImageView icon;
    icon.loadRequestTypeIcon(u"10500"_qs);
    settle();

    ASSERT_EQ(site.requests().size(), 2u);
    for (const auto &request : site.requests()) {
        SCOPED_TRACE(request.target);
        EXPECT_EQ(request.header("Cookie"), "JSESSIONID=" + sessionToken);
    }
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests().front().header("Cookie"), "") << "a site that is not the stored one";
    EXPECT_EQ(centreOf(here), colourOf(AvatarRoutes::colourOf(hostOf(site), "10122")));
    EXPECT_EQ(centreOf(icon), colourOf(AvatarRoutes::colourOf(hostOf(site), "10500")));

    // Signed in to the other site instead, it gets its own cookies and nothing of the first's,
    // and the first site gets none.
    site.clearRequests();
    other.clearRequests();
    sharedImageCache().removeAllObjects();
    useSite(cloudUrl());
    keepSession(both);
    CustomImageView oldSite;
    oldSite.loadImage(serverUrl() + u"/secure/useravatar?avatarId=10122"_qs);
    CustomImageView newSite;
    newSite.loadImage(cloudUrl() + u"/secure/useravatar?avatarId=10122"_qs);
    settle();
    ASSERT_EQ(site.requests().size(), 1u);
    EXPECT_EQ(site.requests().front().header("Cookie"), "") << "the site signed in to before";
    ASSERT_EQ(other.requests().size(), 1u);
    const std::string otherCookies = other.requests().front().header("Cookie");
    EXPECT_NE(otherCookies.find("JSESSIONID=" + otherToken), std::string::npos) << otherCookies;
    EXPECT_NE(otherCookies.find("portalTheme=dark"), std::string::npos) << otherCookies;
    EXPECT_EQ(otherCookies.find(sessionToken), std::string::npos) << "the first site's session stays with it";
    EXPECT_EQ(centreOf(newSite), colourOf(AvatarRoutes::colourOf(hostOf(other, cloudhost::kHost), "10122")));
}

// Round, as avatars are drawn: the picture fills the circle in the view's middle, and its
// square ground does not show past the circle: the corners are the row's own ground.
TEST_F(CustomImageViewIntegrationTest, ARoundViewShowsThePictureInItsCircleOnTheRowsGround)
{
    QWidget row;
    row.setAutoFillBackground(true);
    QPalette palette = row.palette();
    const QColor ground = platform::NamedColors::color(u"SurfaceColor"_qs);
    palette.setColor(QPalette::Window, ground);
    row.setPalette(palette);
    row.resize(100, 60);
    auto *avatar = new CustomImageView(&row);
    avatar->setGeometry(10, 10, 40, 40);
    avatar->setRound(true);
    row.show();
    avatar->loadImage(serverUrl() + u"/secure/useravatar?size=small&avatarId=10122"_qs, u"default_user"_qs);
    settle();
    ASSERT_FALSE(avatar->image().isNull());

    const QImage shown = row.grab().toImage();
    const qreal dpr = shown.devicePixelRatio();
    const auto at = [&](int x, int y) { return shown.pixelColor(int((10 + x) * dpr), int((10 + y) * dpr)).rgb(); };
    EXPECT_EQ(at(20, 20), colourOf(AvatarRoutes::colourOf(hostOf(site), "10122")).rgb()) << "the picture's middle";
    for (const QPoint corner : {QPoint(1, 1), QPoint(38, 1), QPoint(1, 38), QPoint(38, 38)})
        EXPECT_EQ(at(corner.x(), corner.y()), ground.rgb()) << corner.x() << "," << corner.y();
    EXPECT_NE(at(20, 1), ground.rgb()) << "the circle reaches the view's edge";
}

TEST_F(CustomImageViewIntegrationTest, APictureIsShownWholeAndCentredAndThePlaceholderAtTheViewsSize)
{
    // A list row's ground, so the placeholders' own pale ground shows against it.
    QWidget row;
    row.setAutoFillBackground(true);
    QPalette palette = row.palette();
    palette.setColor(QPalette::Window, platform::NamedColors::color(u"TableCellsSelectionColor"_qs));
    row.setPalette(palette);
    auto *layout = new QHBoxLayout(&row);
    auto *user = new CustomImageView(&row);
    auto *project = new CustomImageView(&row);
    auto *avatar = new CustomImageView(&row);
    auto *wide = new CustomImageView(&row);
    for (CustomImageView *view : {user, project, avatar})
        view->setFixedSize(60, 60);
    wide->setFixedSize(120, 60);
    for (CustomImageView *view : {user, project, avatar, wide})
        layout->addWidget(view);
    row.resize(390, 80);
    row.show();

    user->loadImage(serverUrl() + u"/avatars/missing.png"_qs, u"default_user"_qs);
    project->loadRequestTypeIcon(QString());
    avatar->loadImage(serverUrl() + u"/secure/useravatar?size=small&avatarId=10122"_qs, u"default_user"_qs);
    wide->loadImage(serverUrl() + u"/secure/useravatar?size=small&avatarId=10122"_qs, u"default_user"_qs);
    settle();
    ASSERT_EQ(user->placeholderImageName(), u"default_user"_qs);
    ASSERT_EQ(project->placeholderImageName(), u"defaultProject"_qs);
    ASSERT_FALSE(avatar->image().isNull());

    EXPECT_TRUE(UiDriver::grab(&row, componentPicture(u"custom-image-view-states"_qs)));
    const QColor disc = colourOf(AvatarRoutes::colourOf(hostOf(site), "10122"));
    const QImage shown = avatar->grab().toImage();
    EXPECT_EQ(shown.pixelColor(30 * shown.width() / 60, 30 * shown.height() / 60).rgb(), disc.rgb());
    // The wide view shows the square picture in its middle, with its ground at the sides.
    const QImage wideShown = wide->grab().toImage();
    const qreal dpr = wideShown.devicePixelRatio();
    EXPECT_EQ(wideShown.pixelColor(int(60 * dpr), int(30 * dpr)).rgb(), disc.rgb());
    EXPECT_NE(wideShown.pixelColor(int(5 * dpr), int(30 * dpr)).rgb(), disc.rgb());
    // The placeholders are drawn, not left blank.
    const QImage placeholder = user->grab().toImage();
    bool drawn = false;
    for (int y = 0; y < placeholder.height() && !drawn; ++y)
        for (int x = 0; x < placeholder.width() && !drawn; ++x)
            drawn = placeholder.pixelColor(x, y).rgb() != palette.color(QPalette::Window).rgb();
    EXPECT_TRUE(drawn);
}

} // namespace
