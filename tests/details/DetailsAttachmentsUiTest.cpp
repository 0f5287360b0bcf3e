#include "session/SessionScreenTest.h"

#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/DocumentCell.h"
#include "attachments/MediaCell.h"
#include "attachments/VideoCell.h"
#include "details/Details.h"
#include "platform/core/VideoTranscoder.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageViewer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StackView.h"
#include "site/CookieStore.h"
#include "ui/CustomImageView.h"
#include "support/MediaSamples.h"
#include "ui/DocumentPreview.h"

#include <QFile>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QPushButton>

namespace {

using platform::Json;
using namespace Qt::StringLiterals;

// The screen with its attachments section built from a reply given by hand.
class AttachmentsDetails : public Details {
public:
    using Details::addAttachmentsSection;
};

class DetailsAttachmentsTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        window->resize(390, 800);
        const std::string session = site.createSession(kUser);
        sessionCookie = std::string(testsite::FakeSite::kSessionCookie) + '=' + session;
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        cookie.setDomain(QUrl(serverUrl()).host());
        cookie.setPath(QStringLiteral("/"));
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        CookieStore().saveCookies({cookie});
        site.requireSession("/secure/");
        DocumentPreview::setDesktopOpener([this](const QUrl &url) {
            handedToDesktop.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        DocumentPreview::setDesktopOpener({});
        SessionScreenTest::TearDown();
    }

    template <class Screen = AttachmentsDetails>
    Screen *show(const QString &key, const QString &portal = QString())
    {
        auto *details = new Screen;
        details->issueKey = key;
        details->portalId = portal;
        bool shown = false;
        window->rootViewController()->present(new platform::NavigationController(details), false,
                                              [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        return details;
    }

    static QWidget *section(Details *details)
    {
        for (QWidget *row : details->detailStackView->arrangedSubviews())
            if (row->objectName() == u"attachmentsSection")
                return row;
        return nullptr;
    }
    static QList<AttachmentCell *> cells(Details *details)
    {
        QWidget *found = section(details);
        auto *list = found ? found->findChild<AttachmentFieldWidget *>() : nullptr;
        QCoreApplication::processEvents();
        return list ? list->cells() : QList<AttachmentCell *>();
    }
    static QStringList kinds(const QList<AttachmentCell *> &shown)
    {
        QStringList out;
        for (AttachmentCell *cell : shown)
            out << cell->objectName() + u' ' + cell->accessibleName();
        return out;
    }
    static Json file(const QString &name, const QString &address)
    {
        Json attachment = Json::object();
        attachment.set("filename", Json(name));
        Json links = Json::object();
        links.set("content", Json(address));
        attachment.set("_links", links);
        return attachment;
    }
    static Json reply(const QStringList &names)
    {
        Json values = Json::array();
        int id = 10740;
        for (const QString &name : names) {
            Json attachment = Json::object();
            attachment.set("filename", Json(name));
            attachment.set("size", Json(qint64(1000)));
            Json links = Json::object();
            links.set("content", Json(u"https://desk.example.com/secure/attachment/%1/"_s.arg(id++) + name));
            attachment.set("_links", links);
            values.append(attachment);
        }
        Json whole = Json::object();
        whole.set("values", values);
        return whole;
    }
    size_t requestsTo(const std::string &path) const { return site.requestsTo(path).size(); }
    platform::ImageViewer *imageViewer() const { return window->findChild<platform::ImageViewer *>(); }

    std::string sessionCookie;
    QList<QUrl> handedToDesktop;
};

TEST_F(DetailsAttachmentsTest, EachStoredFileBecomesTheCellOfItsKindNewestFirstAndReadOnly)
{
    struct Case {
        QStringList names;
        QStringList shown;
    };
    const Case cases[] = {
        {{u"photo.JPG"_s, u"notes.txt"_s, u"clip.mp4"_s},
         {u"videoCell "_s + text("video"), u"documentCell notes.txt"_s, u"mediaCell "_s + text("photo")}},
        {{u"budget.xlsx"_s, u"Report.Final.DOCX"_s, u"README"_s},
         {u"documentCell README"_s, u"documentCell Report.Final.DOCX"_s, u"documentCell budget.xlsx"_s}},
        {{u"talk.mp3"_s}, {u"audioCell talk.mp3"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.join(u',').toStdString());
        AttachmentsDetails *details = show(u"DESK-740"_s);
        details->addAttachmentsSection(reply(c.names));
        QWidget *found = section(details);
        ASSERT_TRUE(found);
        const auto *title = found->findChild<QLabel *>(u"attachmentsTitle"_s);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), u"Attachments"_s);
        const QList<AttachmentCell *> shown = cells(details);
        EXPECT_EQ(kinds(shown), c.shown);
        for (AttachmentCell *cell : shown) {
            EXPECT_TRUE(cell->isVisible());
            EXPECT_TRUE(cell->removeButton()->isHidden());
            EXPECT_TRUE(cell->buttonRetry()->isHidden()) << "no upload state on a stored file";
            if (auto *photo = qobject_cast<MediaCell *>(cell)) {
                EXPECT_TRUE(photo->buttonEdit()->isHidden());
            }
        }
        auto *list = found->findChild<AttachmentFieldWidget *>();
        EXPECT_TRUE(list->actionContainer()->isHidden()) << "nothing is added on the request's screen";
        window->rootViewController()->dismiss(false);
        QCoreApplication::processEvents();
    }
}

TEST_F(DetailsAttachmentsTest, NoStoredFileGivesNoSection)
{
    for (const char *text : {R"({"values": []})", R"({"size": 0})", R"({"values": {}})", "null"}) {
        SCOPED_TRACE(text);
        AttachmentsDetails *details = show(u"DESK-741"_s);
        const int before = int(details->detailStackView->arrangedSubviews().size());
        details->addAttachmentsSection(Json::parse(QByteArray(text)));
        EXPECT_EQ(int(details->detailStackView->arrangedSubviews().size()), before) << "no title, spacer or field";
        window->rootViewController()->dismiss(false);
        QCoreApplication::processEvents();
    }
}

// The sample request, loaded from the site: its files come after the field rows, the photo's
// thumbnail and the file itself are fetched with the session, the copy is fetched once.
TEST_F(DetailsAttachmentsTest, TheSampleRequestsFilesOpenSignedInAndAreFetchedOnce)
{
    Details *details = show<Details>(u"DESK-1"_s, u"1"_s);
    ASSERT_TRUE(QTest::qWaitFor([details] { return section(details) && !details->activityIndicatorView->isAnimating(); },
                                10000));
    const QList<QWidget *> rows = details->detailStackView->arrangedSubviews();
    const qsizetype at = rows.indexOf(section(details));
    EXPECT_EQ(at, rows.size() - 2) << "after the field rows";
    EXPECT_EQ(rows.last()->objectName(), u"waitingForApprovalView"_s) << "the approvals come after the files";

    const QList<AttachmentCell *> shown = cells(details);
    ASSERT_EQ(kinds(shown), QStringList({u"documentCell boot log.txt"_s, u"mediaCell "_s + text("photo")}));
    auto *document = qobject_cast<DocumentCell *>(shown.at(0));
    EXPECT_EQ(document->labelSize()->toolTip(), u"31.00Byte"_s);

    auto *photo = qobject_cast<MediaCell *>(shown.at(1));
    ASSERT_TRUE(photo->thumbnailView());
    ASSERT_TRUE(QTest::qWaitFor([photo] { return !photo->thumbnailView()->image().isNull(); }, 10000));
    const auto thumbnails = site.requestsTo("/secure/thumbnail/10100/_thumb_10100.png");
    ASSERT_EQ(thumbnails.size(), 1u);
    EXPECT_NE(thumbnails.front().header("Cookie").find(sessionCookie), std::string::npos);

    ASSERT_TRUE(UiDriver::click(photo));
    ASSERT_TRUE(QTest::qWaitFor([this] { return imageViewer() != nullptr; }, 10000)) << alertTitle().toStdString();
    EXPECT_EQ(imageViewer()->image().width(), 64) << "the file itself, not its thumbnail";
    const auto files = site.requestsTo("/secure/attachment/10100/screen.png");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files.front().header("Cookie").find(sessionCookie), std::string::npos);
    imageViewer()->closeViewer();
    QCoreApplication::processEvents();

    ASSERT_TRUE(UiDriver::click(photo));
    ASSERT_TRUE(QTest::qWaitFor([this] { return imageViewer() != nullptr; }, 10000));
    EXPECT_EQ(requestsTo("/secure/attachment/10100/screen.png"), 1u) << "the copy serves the second opening";
    imageViewer()->closeViewer();

    ASSERT_TRUE(UiDriver::click(document));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !handedToDesktop.isEmpty(); }, 10000));
    EXPECT_EQ(handedToDesktop.last().fileName(), u"boot log.txt"_s);
    EXPECT_TRUE(handedToDesktop.last().isLocalFile()) << "the session's copy, not the site's address";
    EXPECT_EQ(requestsTo("/secure/attachment/10101/boot log.txt"), 1u);
}

TEST_F(DetailsAttachmentsTest, AFileThatCannotBeFetchedSaysWhyAndOneElsewhereGoesToTheBrowser)
{
    site.script("GET", "/secure/attachment/10742/gone.png", testsite::Reply::json(R"({"errorMessages":["gone"]})", 404));
    AttachmentsDetails *details = show(u"DESK-742"_s);
    Json values = Json::array();
    values.append(file(u"gone.png"_s, serverUrl() + u"/secure/attachment/10742/gone.png"_s));
    values.append(file(u"elsewhere.pdf"_s, u"https://files.example.org/10743/elsewhere.pdf"_s));
    Json whole = Json::object();
    whole.set("values", values);
    details->addAttachmentsSection(whole);
    const QList<AttachmentCell *> shown = cells(details);
    ASSERT_EQ(shown.size(), 2);

    ASSERT_TRUE(UiDriver::click(shown.at(0)));
    EXPECT_TRUE(handedToDesktop == QList<QUrl>({QUrl(u"https://files.example.org/10743/elsewhere.pdf"_s)}));
    EXPECT_TRUE(site.requestsTo("/10743/elsewhere.pdf").empty());

    ASSERT_TRUE(UiDriver::click(shown.at(1)));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("error"));
    EXPECT_FALSE(alert()->message().isEmpty());
    EXPECT_FALSE(shown.at(1)->fetchIndicator()->isAnimating());
    EXPECT_EQ(imageViewer(), nullptr);
    EXPECT_EQ(requestsTo("/secure/attachment/10742/gone.png"), 1u);
}

// A site video's frame comes from its copy, fetched with the session; one that cannot be
// fetched keeps the play glyph, and neither leaves the spinner turning.
TEST_F(DetailsAttachmentsTest, ASiteVideoShowsItsFirstFrameOrItsPlayGlyph)
{
    QTemporaryDir folder;
    ASSERT_TRUE(MediaSamples::writeY4mClip(folder.filePath(u"clip.y4m"_s), 160, 120, 25, 10));
    QString error;
    if (!platform::VideoTranscoder::transcodeToMp4(folder.filePath(u"clip.y4m"_s), folder.filePath(u"clip.mp4"_s), &error))
        GTEST_SKIP() << "no MP4 encoder to make the clip: " << error.toStdString();
    QFile clip(folder.filePath(u"clip.mp4"_s));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string bytes = clip.readAll().toStdString();
    site.route("GET", "/secure/attachment/10744/clip.mp4", [bytes](const testsite::RecordedRequest &) {
        testsite::Reply reply;
        reply.contentType = "video/mp4";
        reply.body = bytes;
        return reply;
    });
    site.script("GET", "/secure/attachment/10745/lost.mp4", testsite::Reply::json("{}", 404));

    AttachmentsDetails *details = show(u"DESK-743"_s);
    Json values = Json::array();
    values.append(file(u"clip.mp4"_s, serverUrl() + u"/secure/attachment/10744/clip.mp4"_s));
    values.append(file(u"lost.mp4"_s, serverUrl() + u"/secure/attachment/10745/lost.mp4"_s));
    Json whole = Json::object();
    whole.set("values", values);
    details->addAttachmentsSection(whole);
    const QList<AttachmentCell *> shown = cells(details);
    ASSERT_EQ(shown.size(), 2);
    auto *lost = qobject_cast<VideoCell *>(shown.at(0));
    auto *served = qobject_cast<VideoCell *>(shown.at(1));
    ASSERT_TRUE(lost && served);

    ASSERT_TRUE(QTest::qWaitFor([served] { return !served->shownImage().isNull(); }, 10000));
    EXPECT_EQ(served->shownImage().size(), QSize(160, 120));
    EXPECT_FALSE(served->videoCellActivityIndicator()->isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([this] { return requestsTo("/secure/attachment/10745/lost.mp4") == 1; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([lost] { return !lost->videoCellActivityIndicator()->isAnimating(); }, 10000));
    EXPECT_TRUE(lost->shownImage().isNull());
    EXPECT_TRUE(lost->imageViewPlayVideo()->isVisible());
    const auto fetched = site.requestsTo("/secure/attachment/10744/clip.mp4");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_NE(fetched.front().header("Cookie").find(sessionCookie), std::string::npos);
}

} // namespace
