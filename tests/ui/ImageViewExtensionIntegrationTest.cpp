#include "ComponentGrab.h"
#include "PictureSiteTest.h"
#include "support/QtPrinters.h"

#include "platform/ui/Images.h"
#include "ui/CustomImageView.h"
#include "ui/ImageViewExtension.h"

#include <QHBoxLayout>
#include <QLabel>

#include <memory>
#include <vector>

namespace {

using testsite::AvatarRoutes;
using testsite::Reply;

const QSize kSide(30, 30);

class ImageViewExtensionIntegrationTest : public PictureSiteTest {
protected:
    static QImage shown(const QLabel &label) { return label.pixmap().toImage(); }
    static bool showsPlaceholder(const QLabel &label, const QString &name)
    {
        return !label.pixmap().isNull()
               && label.pixmap().toImage() == platform::Images::findPixmap(name, kSide).toImage();
    }
};

TEST_F(ImageViewExtensionIntegrationTest, AsksForTheAddressAsGivenAndDrawsThePictureToTheSizeOrAsItIs)
{
    const QString avatar = serverUrl() + u"/secure/useravatar?size=small&avatarId=10122"_qs;
    const QColor disc = colourOf(AvatarRoutes::colourOf(hostOf(site), "10122"));

    QLabel small;
    ImageViewExtension::loadImage(&small, avatar, u"default_user"_qs, kSide, false);
    settle();
    const auto asked = site.requestsTo("/secure/useravatar");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().target, "/secure/useravatar?size=small&avatarId=10122") << "no rewriting";
    EXPECT_EQ(small.pixmap().deviceIndependentSize().toSize(), kSide);
    EXPECT_EQ(centreOf(shown(small)), disc);

    // The cache keeps the picture as downloaded: unscaled it is the site's own 24 pixels.
    QLabel original;
    ImageViewExtension::loadImage(&original, avatar, u"default_user"_qs, kSide, true);
    EXPECT_EQ(shown(original).size(), QSize(24, 24)) << "shown before any event was handled";
    EXPECT_EQ(centreOf(shown(original)), disc);

    // One cache for both loaders: a picture CustomImageView fetched is not fetched again.
    site.script("GET", "/avatars/team.png", pictureReply({30, 150, 90}));
    CustomImageView row;
    row.loadImage(serverUrl() + u"/avatars/team.png"_qs);
    settle();
    QLabel pick;
    ImageViewExtension::loadImage(&pick, serverUrl() + u"/avatars/team.png"_qs, u"default_user"_qs, kSide, false);
    settle();
    EXPECT_EQ(site.requestsTo("/avatars/team.png").size(), 1u);
    EXPECT_EQ(centreOf(shown(pick)), QColor(30, 150, 90));

    // The pick-list row as a user sees it: the placeholder beside two avatars.
    QWidget list;
    auto *layout = new QHBoxLayout(&list);
    QLabel none;
    ImageViewExtension::loadImage(&none, QString(), u"default_user"_qs, kSide, false);
    for (QLabel *label : {&none, &small, &pick}) {
        label->setParent(&list);
        layout->addWidget(label);
    }
    list.show();
    EXPECT_TRUE(UiDriver::grab(&list, componentPicture(u"image-view-extension-30pt"_qs)));
    for (QLabel *label : {&none, &small, &pick})
        label->setParent(nullptr);
}

TEST_F(ImageViewExtensionIntegrationTest, AReusedViewShowsOnlyItsLastAddress)
{
    site.script("GET", "/avatars/first.png", pictureReply({200, 40, 40}, 400), 1);
    site.script("GET", "/avatars/second.png", pictureReply({40, 40, 200}), 1);
    QLabel label;
    ImageViewExtension::loadImage(&label, serverUrl() + u"/avatars/first.png"_qs, u"default_user"_qs, kSide, false);
    ImageViewExtension::loadImage(&label, serverUrl() + u"/avatars/second.png"_qs, u"default_user"_qs, kSide, false);
    settle();
    EXPECT_TRUE(sharedImageCache().contains(serverUrl() + u"/avatars/first.png"_qs)) << "the late answer is in";
    EXPECT_EQ(centreOf(shown(label)), QColor(40, 40, 200));

    // A view that goes before its answer comes is simply not there to show it.
    site.script("GET", "/avatars/gone.png", pictureReply({1, 2, 3}, 200), 1);
    auto gone = std::make_unique<QLabel>();
    ImageViewExtension::loadImage(gone.get(), serverUrl() + u"/avatars/gone.png"_qs, u"default_user"_qs, kSide, false);
    gone.reset();
    settle();
}

TEST_F(ImageViewExtensionIntegrationTest, AnAddressOnItsWayIsAskedForOnceAndShownByEveryViewGivenIt)
{
    site.script("GET", "/avatars/shared.png", pictureReply({20, 160, 60}, 300));
    const QString address = serverUrl() + u"/avatars/shared.png"_qs;
    QLabel first;
    QLabel second;
    auto third = std::make_unique<QLabel>();
    // The first view goes before the answer: the others still get it.
    auto asker = std::make_unique<QLabel>();
    for (QLabel *view : {asker.get(), &first, &second, third.get()})
        ImageViewExtension::loadImage(view, address, u"default_user"_qs, kSide, false);
    asker.reset();
    // A view given another address meanwhile does not show this one.
    ImageViewExtension::loadImage(third.get(), QString(), u"default_user"_qs, kSide, false);
    settle();
    EXPECT_EQ(site.requestsTo("/avatars/shared.png").size(), 1u);
    EXPECT_EQ(centreOf(shown(first)), QColor(20, 160, 60));
    EXPECT_EQ(centreOf(shown(second)), QColor(20, 160, 60));
    EXPECT_TRUE(showsPlaceholder(*third, u"default_user"_qs));

    // Once answered, the address is no longer on its way: a failed one is asked for again.
    site.script("GET", "/avatars/missing.png", Reply::json("{}", 404));
    QLabel missing;
    ImageViewExtension::loadImage(&missing, serverUrl() + u"/avatars/missing.png"_qs, u"default_user"_qs, kSide, false);
    settle();
    ImageViewExtension::loadImage(&missing, serverUrl() + u"/avatars/missing.png"_qs, u"default_user"_qs, kSide, false);
    settle();
    EXPECT_EQ(site.requestsTo("/avatars/missing.png").size(), 2u);
}

TEST_F(ImageViewExtensionIntegrationTest, AnythingButAPictureShowsThePlaceholder)
{
    struct Case {
        const char *what;
        QString address;
        Reply answer;  // for /avatars/a.png
    };
    const std::vector<Case> cases = {
        {"the sign-in page with 401", serverUrl() + u"/avatars/a.png"_qs,
         Reply::html("<html><body>You must log in</body></html>", 401)},
        {"an HTML page with 200", serverUrl() + u"/avatars/a.png"_qs, Reply::html("<html><body>Log in</body></html>")},
        {"no address", QString(), Reply::empty(500)},
        {"no web address", u"avatar of anna"_qs, Reply::empty(500)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.script("GET", "/avatars/a.png", c.answer);
        // A reused row: what it showed before must not stay.
        QLabel label;
        label.setPixmap(QPixmap::fromImage(QImage(30, 30, QImage::Format_RGB32)));
        ImageViewExtension::loadImage(&label, c.address, u"default_user"_qs, kSide, false);
        settle();
        EXPECT_TRUE(showsPlaceholder(label, u"default_user"_qs));
        EXPECT_EQ(sharedImageCache().count(), 0);
    }
}

} // namespace
