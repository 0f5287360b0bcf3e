/*
 * Runs a CommentDetailView inside a real screen against local fake sites, and judges it by what
 * the reader sees and by which requests the sites recorded. The fixture signs in by saving a
 * session cookie before a view exists, swaps the call that hands URLs to the desktop for a
 * recorder, and finds links by their position so that taps go through real mouse events. From
 * there a link ends in one of a few ways: a local preview of a downloaded file, the in-app
 * browser, the desktop, or nothing. Downloads and previews finish later than the tap, so the tests
 * wait on the view's signals and compare counts before and after. A preview has to be closed
 * before the next one is checked.
 */
#include "session/SessionScreenTest.h"
#include "ui/ComponentGrab.h"

#include "AvatarRoutes.h"

#include "details/CommentDetailView.h"
#include "details/CommentTextDocument.h"
#include "details/CommentTextView.h"
#include "ui/PdfPreviewScreen.h"
#include "platform/core/ModuleLoader.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageViewer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PdfDocumentView.h"
#include "platform/ui/WebView.h"
#include "site/Bundle.h"
#include "site/CommonFiles.h"
#include "site/CookieStore.h"
#include "ui/WebviewController.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

namespace {

using Preview = CommentDetailView::Preview;

// Shared state is what one test leaves for its own later steps: the recorded desktop URLs and the
// answer the recorder gives. GoogleTest builds a new fixture object for each test, so neither
// carries over to the next one.
class CommentDetailViewTest : public SessionScreenTest {
protected:
    // The base set-up has to run first, because window, list, screen and site are used straight
    // after it. The cookie is saved before a view is built, since a view may ask for its pictures
    // as soon as it has its text.
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        window->resize(390, 800);
        list->hide();
        // The cast gives null if the screen's layout is of another kind, and comment() uses the
        // result without a check.
        column = qobject_cast<QVBoxLayout *>(screen->view()->layout());
        session = site.createSession("jane");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        // The host is taken without its port, as cookies are matched by host and path and not by
        // port. The path "/" makes the cookie go with pictures, attachments and pages alike.
        cookie.setDomain(QUrl(serverUrl()).host());
        cookie.setPath(QStringLiteral("/"));
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        CookieStore().saveCookies({cookie});
        // The lambda reads desktopTakes when it is called, not when it is installed, so a test can
        // change the desktop's answer halfway through.
        CommentDetailView::setDesktopOpener([this](const QUrl &url) {
            handedToDesktop.append(url);
            return desktopTakes;
        });
    }
    void TearDown() override
    {
        // The opener belongs to the class rather than to one view and holds this fixture's
        // address. It is taken out before the fixture is destroyed, or a later hand-over would
        // call into a dead object.
        CommentDetailView::setDesktopOpener({});
        SessionScreenTest::TearDown();
    }

    // Puts a comment on the screen. Adding it to the layout gives it a parent widget that owns it,
    // so the returned pointer is only borrowed. The pass through the event loop lets the layout
    // give the view its size, which link positions depend on.
    CommentDetailView *comment(const QString &html, const CommentDetailView::Media &media = {})
    {
        auto *view = new CommentDetailView(html, media, screen);
        column->addWidget(view);
        QCoreApplication::processEvents();
        return view;
    }

    // Links in the view carry absolute addresses, so a test that looks one up needs the server's
    // address in front. The path must begin with a slash.
    QString at(const char *path) const { return serverUrl() + QString::fromLatin1(path); }

    // Taps the link where the user sees it.
    bool tap(CommentDetailView *view, const QString &href)
    {
        // The position is in the view's coordinates. A null point means the link is not shown, and
        // the tap then reports false instead of clicking somewhere else.
        const QPoint where = view->linkPosition(href);
        if (where.isNull())
            return false;
        // The click is delivered to the inner text widget, so the point is translated first.
        // mapFrom needs the view to be an ancestor of that widget.
        return UiDriver::click(view->commentTextView, view->commentTextView->mapFrom(view, where));
    }

    // Flattens the previews into comparable words: kind pdf with a link ending in /2/b.pdf becomes
    // "pdf b.pdf". The order is kept, so one comparison checks both kinds and order.
    std::vector<QString> kinds(const CommentDetailView *view) const
    {
        std::vector<QString> out;
        for (const auto &[kind, link] : view->linkPreviews())
            out.push_back(kind + u' ' + link.fileName());
        return out;
    }

    // Waits for the next preview after the ones seen so far (it may come within the tap).
    static bool nextPreview(QSignalSpy &previews, qsizetype &seen)
    {
        // Compares sizes rather than calling the spy's own wait(), which needs a new emission
        // after it starts. A preview shown within the tap itself already makes the size larger
        // than seen, and the condition holds at once.
        const bool came = QTest::qWaitFor([&] { return previews.size() > seen; }, 10000);
        // The mark moves up to the current size even after a timeout. With seen at 1 and two more
        // previews recorded it becomes 3, so both count as consumed.
        seen = previews.size();
        return came;
    }

    // Searches the whole window by type, so it gives null once a closed viewer has really been
    // destroyed. Tests use that to know it is gone.
    platform::ImageViewer *imageViewer() const { return window->findChild<platform::ImageViewer *>(); }

    // Borrowed from the screen's view, set anew in SetUp().
    QVBoxLayout *column = nullptr;
    std::string session;
    // URLs in the order they were handed over; tests clear it when they want to index from the
    // next one.
    QList<QUrl> handedToDesktop;
    // What the recorder answers: false plays a desktop with no program for the URL.
    bool desktopTakes = true;
};

// The text is there at once; the slow picture follows, asked of the site with the session.
TEST_F(CommentDetailViewTest, ShowsTheTextAtOnceAndPicturesComeThroughTheSession)
{
    // The route is in place before the view is made, since loading starts with it. The delay of
    // 1500 ms leaves time for the checks on the text to run while the picture is still on its way.
    site.route("GET", "/pictures/slow.png", [](const testsite::RecordedRequest &) {
        testsite::Reply reply;
        reply.contentType = "image/png";
        reply.body = testsite::AvatarRoutes::picture({200, 30, 30}, 200);
        reply.delayMs = 1500;
        return reply;
    });
    CommentDetailView *view = comment(QStringLiteral("<p>The printer is back.</p><p><img src=\"/pictures/slow.png\"></p>"));
    EXPECT_TRUE(view->plainText().contains(QStringLiteral("The printer is back."))) << view->plainText().toStdString();
    // A picture still loading inside the text does not count as activity for the indicator.
    EXPECT_FALSE(view->activityIndicatorView->isAnimating());
    // Measured while the picture is still missing, as the base for the last check: at the same
    // width the text must be taller once the picture is in.
    const int heightBefore = view->commentTextView->heightForWidth(view->commentTextView->width());
    // Nothing pending is not enough by itself, as a picture that failed would also leave none
    // pending. The image has to be found too, here under the address as written in the comment and
    // further down under the absolute one.
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->textDocument()->picturesPending() == 0
                                                 && !view->textDocument()->resource(QTextDocument::ImageResource,
                                                        QUrl(QStringLiteral("/pictures/slow.png"))).isNull(); }, 10000));
    QTest::qWait(50);

    // The number of requests is kept as a base and is not required to be one. What matters is that
    // it is above zero and does not grow.
    const auto pictures = site.requestsTo("/pictures/slow.png");
    ASSERT_FALSE(pictures.empty());
    for (const auto &picture : pictures)
        EXPECT_EQ(site.sessionUser(picture), "jane");
    // Painting and laying out again asks nothing more of the site.
    view->commentTextView->repaint();
    // Marking the whole text as changed forces a new layout, which looks the picture up again. The
    // wait after it gives a repeated request time to reach the site and be counted.
    view->textDocument()->markContentsDirty(0, view->textDocument()->characterCount());
    view->commentTextView->repaint();
    QTest::qWait(100);
    EXPECT_EQ(site.requestsTo("/pictures/slow.png").size(), pictures.size()) << "the picture was asked for again";

    // Fitted into 160 x 60, its proportions kept.
    const QImage shown = view->textDocument()
                             ->resource(QTextDocument::ImageResource, QUrl(serverUrl() + QStringLiteral("/pictures/slow.png")))
                             .value<QImage>();
    // The source is 200 x 200. Width allows 160 / 200 = 0.8 and height 60 / 200 = 0.3; the smaller
    // factor wins and gives 60 x 60.
    EXPECT_EQ(shown.size(), QSize(60, 60));
    EXPECT_GT(view->commentTextView->heightForWidth(view->commentTextView->width()), heightBefore);
}

// Whoever wrote the comment chose its pictures: one of another host, or of the site's host
// over another scheme, would learn who reads the comment and when. It is not fetched; the
// reader sees a link to it, which leaves the app like any link off the site.
TEST_F(CommentDetailViewTest, PicturesOfAnotherOriginAreLinksTheReaderMayOpen)
{
    // A picture of the site's own origin serves as the control. Once it has been asked for, the
    // picture loading has demonstrably run, so silence at the other host means something.
    site.route("GET", "/pictures/here.png", [](const testsite::RecordedRequest &) {
        testsite::Reply reply;
        reply.contentType = "image/png";
        reply.body = testsite::AvatarRoutes::picture({200, 30, 30}, 40);
        return reply;
    });
    testsite::FakeSite &other = cloudSite();
    const QString pixel = cloudUrl() + QStringLiteral("/pixel.png?who=viewer");
    const QString photo = cloudUrl() + QStringLiteral("/photo.jpg");
    // Host and port are those of the site and only the scheme differs, so a comparison by host
    // alone would take this picture for the site's own.
    const QString otherScheme = QStringLiteral("https://127.0.0.1:%1/secure/attachment/9/lock.png").arg(site.port());
    CommentDetailView *view = comment(QStringLiteral("<p>Before <img src=\"/pictures/here.png\"> <img src=\"%1\"> "
                                                     "<img src=\"%2\"> after.</p><p><a href=\"%3\">their photo</a></p>")
                                          .arg(pixel, otherScheme, photo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->textDocument()->picturesPending() == 0 && !site.requestsTo("/pictures/here.png").empty(); }, 10000));
    QTest::qWait(100);
    view->commentTextView->repaint();

    EXPECT_TRUE(other.requests().empty()) << "another host heard that the comment was shown";
    EXPECT_TRUE(view->linkPreviews().isEmpty()) << "a thumbnail of another host's picture was fetched";
    EXPECT_EQ(site.requestsTo("/secure/attachment/9/lock.png").size(), 0u);
    // The name of the file shows up in the text in place of each picture that was not loaded,
    // which gives the reader something to tap.
    const QString text = view->plainText();
    EXPECT_TRUE(text.contains(QStringLiteral("pixel.png"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("lock.png"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("their photo"))) << text.toStdString();

    for (const QString &href : {pixel, otherScheme})
        ASSERT_TRUE(tap(view, QUrl(href).toString(QUrl::FullyEncoded))) << href.toStdString();
    QCoreApplication::processEvents();
    // Compares whole URLs, so the query ?who=viewer has to survive the change from picture to
    // link.
    EXPECT_EQ(handedToDesktop, (QList<QUrl>{QUrl(pixel), QUrl(otherScheme)}));
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(CommentDetailViewTest, HeightFollowsWidthAndNoHtmlGivesAnEmptyView)
{
    // About 420 characters, enough to wrap at both widths, with more lines at 200 than at 390.
    CommentDetailView *view = comment(QStringLiteral("<p>%1</p>").arg(QStringLiteral("A long comment line. ").repeated(20)));
    const int narrow = view->heightForWidth(200);
    const int wide = view->heightForWidth(390);
    EXPECT_GT(narrow, wide);
    EXPECT_GT(wide, 0);

    // Built by hand because comment() takes a QString, which cannot express that there is no HTML
    // at all.
    auto *empty = new CommentDetailView(std::nullopt, {}, screen);
    column->addWidget(empty);
    EXPECT_TRUE(empty->plainText().isEmpty());
    EXPECT_FALSE(empty->activityIndicatorView->isAnimating());
    EXPECT_TRUE(empty->linkPreviews().isEmpty());
}

// Thumbnails and marks follow the text in the order of the links, a slow picture holding the
// marks after it back, a failed picture leaving no hole; nothing is opened by showing them.
TEST_F(CommentDetailViewTest, LinkedFilesGetThumbnailsAndMarksInLinkOrder)
{
    // The extension is in capitals on purpose: kinds must be told apart without regard to case.
    // The 700 ms delay makes the first link the last to be ready.
    site.route("GET", "/secure/attachment/1/a.PNG", [](const testsite::RecordedRequest &) {
        testsite::Reply reply;
        reply.contentType = "image/png";
        reply.body = testsite::AvatarRoutes::picture({20, 90, 200}, 30);
        reply.delayMs = 700;
        return reply;
    });
    // This failure sits between b.pdf and c.mov, so the marks after it appear only if a failed
    // picture also lets the row go on.
    site.script("GET", "/secure/attachment/5/gone.png", testsite::Reply::empty(404));
    // Four of the seven links should give a preview: picture, PDF, video and sound. The 404 gives
    // none, and neither do the page without an extension and the mail address.
    CommentDetailView *view = comment(QStringLiteral(
        "<p><a href=\"/secure/attachment/1/a.PNG\">a</a> <a href=\"/secure/attachment/2/b.pdf\">b</a> "
        "<a href=\"/secure/attachment/5/gone.png\">gone</a> <a href=\"/secure/attachment/3/c.mov\">c</a> "
        "<a href=\"/secure/attachment/4/d.mp3\">d</a> <a href=\"/browse/DESK-1\">DESK-1</a> "
        "<a href=\"mailto:help@example.com\">mail</a></p><p><img src=\"/secure/attachment/7/inline.png\"></p>"));
    EXPECT_TRUE(view->linkPreviews().isEmpty()) << "the PDF mark came before the picture before it";
    EXPECT_TRUE(view->plainText().contains(QStringLiteral("DESK-1")));
    // The spy can be attached after the view was built because the slow first picture still holds
    // everything back.
    QSignalSpy added(view, &CommentDetailView::linkPreviewsAdded);
    ASSERT_TRUE(added.wait(10000));
    // Read right after the first signal, so the row has to be complete by then and not arrive mark
    // by mark.
    EXPECT_EQ(kinds(view), (std::vector<QString>{QStringLiteral("picture a.PNG"), QStringLiteral("pdf b.pdf"),
                                                 QStringLiteral("video c.mov"), QStringLiteral("sound d.mp3")}))
        << "the link put around a picture of the text is no link of the comment's own";
    EXPECT_TRUE(site.requestsTo("/secure/attachment/2/b.pdf").empty());
    EXPECT_TRUE(site.requestsTo("/secure/attachment/3/c.mov").empty());
    EXPECT_TRUE(handedToDesktop.isEmpty());
    // Thumbnails need the reader's session just as the pictures in the text do.
    EXPECT_EQ(site.sessionUser(site.requestsTo("/secure/attachment/1/a.PNG").front()), "jane");

    // The thumbnail is 100 x 100 and links to its file.
    const QString thumbnailLink = at("/secure/attachment/1/a.PNG");
    EXPECT_FALSE(view->linkPosition(thumbnailLink).isNull());
    // Saving a picture does not create missing folders. The result of the save is not checked, as
    // the image is a by-product and not part of the verdict.
    QDir().mkpath(QFileInfo(componentPicture(QStringLiteral("CommentDetailView"))).absolutePath());
    screen->view()->grab().save(componentPicture(QStringLiteral("CommentDetailView")));
}

// A tap downloads a file once and previews it by its kind; a second tap needs no download.
TEST_F(CommentDetailViewTest, ATapDownloadsOnceAndPreviewsByKind)
{
    CommentDetailView *view = comment(QStringLiteral(
        "<p><a href=\"/secure/attachment/2/b.pdf\">the report</a></p><p><a href=\"/secure/attachment/3/c.mov\">the clip</a></p>"
        "<p><img src=\"/secure/attachment/6/shot.png\"></p><p><a href=\"/secure/attachment/8/setup.desktop\">setup</a></p>"));
    QSignalSpy previews(view, &CommentDetailView::previewShown);
    // Carried through the whole test, so each step waits for a preview beyond those of earlier
    // steps.
    qsizetype seen = 0;

    ASSERT_TRUE(tap(view, at("/secure/attachment/2/b.pdf")));
    ASSERT_TRUE(nextPreview(previews, seen));
    // The signal's first argument is the kind of preview and its second the URL of the local copy,
    // which the folder check below relies on.
    EXPECT_EQ(previews.last().at(0).value<Preview>(), Preview::Pdf);
    auto *navigation = qobject_cast<platform::NavigationController *>(screen->presentedViewController());
    ASSERT_TRUE(navigation);
    auto *pdf = qobject_cast<PdfPreviewScreen *>(navigation->topViewController());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->title(), QStringLiteral("b.pdf"));
    // Stops here on failure, since the page count below would go through a screen with no PDF in
    // it.
    ASSERT_TRUE(pdf->pdfView()) << "the downloaded PDF did not open";
    EXPECT_GE(pdf->pageCount(), 1);
    // The wait that follows matters: the next PDF is presented on the same screen, and a preview
    // still closing would be mistaken for it.
    navigation->dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return screen->presentedViewController() == nullptr; }, 3000))
        << "the preview did not close";

    ASSERT_TRUE(tap(view, at("/secure/attachment/2/b.pdf")));
    ASSERT_TRUE(nextPreview(previews, seen));
    // The count is for the whole test, so 1 after two taps means that the second was served from
    // the local copy.
    EXPECT_EQ(site.requestsTo("/secure/attachment/2/b.pdf").size(), 1u) << "a file opened before was fetched again";
    EXPECT_EQ(site.sessionUser(site.requestsTo("/secure/attachment/2/b.pdf").front()), "jane");
    if (auto *again = qobject_cast<platform::NavigationController *>(screen->presentedViewController()))
        again->dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return screen->presentedViewController() == nullptr; }, 3000))
        << "the preview did not close";

    // A video goes to the desktop's player as the local copy.
    ASSERT_TRUE(tap(view, at("/secure/attachment/3/c.mov")));
    ASSERT_TRUE(nextPreview(previews, seen));
    EXPECT_EQ(previews.last().at(0).value<Preview>(), Preview::Desktop);
    ASSERT_EQ(handedToDesktop.size(), 1);
    EXPECT_TRUE(handedToDesktop.first().isLocalFile());
    // The desktop gets a file under the downloads folder, never the site's address, which its
    // player could not open without the session.
    EXPECT_TRUE(handedToDesktop.first().toLocalFile().startsWith(CommonFiles::downloadsFolder()));

    // A picture opens in the image viewer.
    ASSERT_TRUE(tap(view, at("/secure/attachment/6/shot.png")));
    ASSERT_TRUE(nextPreview(previews, seen));
    EXPECT_EQ(previews.last().at(0).value<Preview>(), Preview::Picture);
    ASSERT_TRUE(imageViewer());
    // The size of the picture the fake site serves, so the viewer holds the full file and not a
    // reduced thumbnail.
    EXPECT_EQ(imageViewer()->image().size(), QSize(64, 64));
    imageViewer()->closeViewer();

    // A file the desktop would run is only shown in its folder.
    handedToDesktop.clear();
    ASSERT_TRUE(tap(view, at("/secure/attachment/8/setup.desktop")));
    ASSERT_TRUE(nextPreview(previews, seen));
    EXPECT_EQ(previews.last().at(0).value<Preview>(), Preview::Folder);
    ASSERT_EQ(handedToDesktop.size(), 1);
    // For a copy at some/folder/setup.desktop the desktop gets some/folder. The file itself never
    // reaches it.
    EXPECT_EQ(handedToDesktop.first().toLocalFile(), QFileInfo(previews.last().at(1).toUrl().toLocalFile()).absolutePath());

    // Nothing on the desktop takes a file: its folder is shown.
    desktopTakes = false;
    // The clip was downloaded above, so this tap goes straight to the hand-over.
    handedToDesktop.clear();
    ASSERT_TRUE(tap(view, at("/secure/attachment/3/c.mov")));
    ASSERT_TRUE(nextPreview(previews, seen));
    EXPECT_EQ(previews.last().at(0).value<Preview>(), Preview::Nothing);
    // First the file is offered and refused, then its folder. The recorder refuses both, and the
    // preview reports Nothing.
    ASSERT_EQ(handedToDesktop.size(), 2);
    EXPECT_EQ(handedToDesktop.at(1).toLocalFile(), QFileInfo(handedToDesktop.at(0).toLocalFile()).absolutePath());
}

// Without the PDF module a PDF still downloads and its preview says PDFs cannot be shown.
TEST_F(CommentDetailViewTest, WithoutThePdfModuleThePreviewSaysPdfsCannotBeShown)
{
    // The loader is shared by the process, so the module can no longer be kept away once another
    // test has loaded it.
    platform::ModuleLoader &loader = platform::PdfDocumentView::loader();
    if (loader.isLoaded())
        GTEST_SKIP() << "the PDF module was loaded by an earlier test of this process";
    // A path where no library lies makes loading fail in the same way as a missing package would.
    loader.setModulePath(QDir::temp().filePath(QStringLiteral("no-such-module/libkelvaron-pdf.so")));
    CommentDetailView *view = comment(QStringLiteral("<p><a href=\"/secure/attachment/2/b.pdf\">the report</a></p>"));
    QSignalSpy previews(view, &CommentDetailView::previewShown);
    qsizetype seen = 0;
    ASSERT_TRUE(tap(view, at("/secure/attachment/2/b.pdf")));
    ASSERT_TRUE(nextPreview(previews, seen));
    auto *navigation = qobject_cast<platform::NavigationController *>(screen->presentedViewController());
    ASSERT_TRUE(navigation);
    auto *pdf = qobject_cast<PdfPreviewScreen *>(navigation->topViewController());
    ASSERT_TRUE(pdf);
    // The preview screen itself still opens; only the PDF view inside it is absent, and the
    // message takes its place.
    EXPECT_EQ(pdf->pdfView(), nullptr);
    // The list has to hold the localized sentence as one whole entry, so part of a longer text
    // would not do.
    EXPECT_TRUE(UiDriver::visibleTexts(pdf->view()).contains(Bundle::localizedString(QStringLiteral("pdfPreviewUnavailable"))))
        << UiDriver::visibleTexts(pdf->view()).join(u'|').toStdString();
    EXPECT_EQ(site.requestsTo("/secure/attachment/2/b.pdf").size(), 1u);
    navigation->dismiss(false);
    // The loader outlives this test, so the path that leads nowhere must not stay for those that
    // follow.
    loader.setModulePath(QString());
}

// Both files are called image.png and differ only in attachment id, 11 and 12, so local copies
// told apart by name alone would collide.
TEST_F(CommentDetailViewTest, TwoFilesOfOneNameOpenTheirOwnCopyAndAFailedDownloadLeavesNone)
{
    site.script("GET", "/secure/attachment/9/missing.pdf", testsite::Reply::empty(404));
    CommentDetailView *view = comment(QStringLiteral(
        "<p><a href=\"/secure/attachment/11/image.png\">first</a></p><p><a href=\"/secure/attachment/12/image.png\">second</a></p>"
        "<p><a href=\"/secure/attachment/9/missing.pdf\">missing</a></p>"));
    QSignalSpy previews(view, &CommentDetailView::previewShown);
    QSignalSpy failures(view, &CommentDetailView::downloadFailed);
    qsizetype seen = 0;

    QList<QImage> shown;
    for (const char *path : {"/secure/attachment/11/image.png", "/secure/attachment/12/image.png"}) {
        ASSERT_TRUE(tap(view, at(path))) << path;
        ASSERT_TRUE(nextPreview(previews, seen)) << path;
        EXPECT_EQ(previews.last().at(0).value<Preview>(), Preview::Picture);
        ASSERT_TRUE(imageViewer());
        // Copied out before the viewer closes, because the viewer goes away with its picture.
        shown.append(imageViewer()->image().toImage());
        imageViewer()->closeViewer();
        // Without this wait the second round could find the first viewer and compare a picture
        // with itself.
        ASSERT_TRUE(QTest::qWaitFor([this] { return imageViewer() == nullptr; }, 3000)) << "the viewer did not close";
    }
    ASSERT_EQ(previews.size(), 2);
    EXPECT_NE(previews.at(0).at(1).toUrl(), previews.at(1).at(1).toUrl()) << "two files of one name share a copy";
    ASSERT_EQ(shown.size(), 2);
    // The centre of a 64 x 64 picture. The site gives the two attachments different colours, so
    // equal pixels mean that one file was shown twice.
    EXPECT_NE(shown.at(0).pixel(32, 32), shown.at(1).pixel(32, 32)) << "the second tap showed the first file";

    ASSERT_TRUE(tap(view, at("/secure/attachment/9/missing.pdf")));
    // A failure has its own signal. It must also stop the indicator and show no preview, so the
    // count stays at the two pictures from above.
    ASSERT_TRUE(failures.wait(10000));
    EXPECT_FALSE(view->activityIndicatorView->isAnimating());
    EXPECT_EQ(previews.size(), 2) << "a failed download showed something";
    // The path is worked out from the URL and the attachment id, the 9 in the link. A file left
    // there could pass for a finished download at the next tap.
    EXPECT_FALSE(QFileInfo::exists(CommonFiles(CoreDataStack().fetchOrCreate<UserInfo>())
                                       .localPath(QUrl(at("/secure/attachment/9/missing.pdf")), QStringLiteral("9"))));
}

// Mail goes to the desktop, other hosts to the desktop's browser, other schemes nowhere.
TEST_F(CommentDetailViewTest, LinksOutsideTheSiteLeaveTheApp)
{
    CommentDetailView *view = comment(QStringLiteral(
        "<p><a href=\"mailto:help@example.com\">mail</a> <a href=\"https://other.example.com/guide\">guide</a> "
        "<a href=\"https://other.example.com/file.pdf\">their file</a> <a href=\"javascript:alert(1)\">script</a> "
        "<a href=\"file:///etc/passwd\">local</a></p>"));
    // Every tap has to hit its link, including the two that lead nowhere, or their silence would
    // prove nothing.
    for (const char *href : {"mailto:help@example.com", "https://other.example.com/guide", "https://other.example.com/file.pdf",
                             "javascript:alert(1)", "file:///etc/passwd"})
        ASSERT_TRUE(tap(view, QString::fromLatin1(href))) << href;
    QCoreApplication::processEvents();
    // Three of the five, in tap order. The other host's PDF is among them: the host decides before
    // the extension does, so it is not downloaded for a preview.
    EXPECT_EQ(handedToDesktop, (QList<QUrl>{QUrl(QStringLiteral("mailto:help@example.com")),
                                            QUrl(QStringLiteral("https://other.example.com/guide")),
                                            QUrl(QStringLiteral("https://other.example.com/file.pdf"))}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// A comment's links are reached by Tab and followed by Enter through the rules a click
// follows; a screen reader sees each as a link object.
TEST_F(CommentDetailViewTest, TheKeyboardAndAScreenReaderFollowLinksByTheClickRules)
{
    // Made before the comment so that it comes first in the tab order and one press of Tab leads
    // from it into the text.
    auto *before = new QPushButton(QStringLiteral("before"), screen->view());
    column->addWidget(before);
    CommentDetailView *view = comment(QStringLiteral(
        "<p>Read the <a href=\"https://other.example.com/drill\">fire drill page</a> or "
        "<a href=\"javascript:alert(1)\">run this</a>.</p>"));
    // Focus changes and key presses only work as for a user once the window is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The interface is owned by Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(view->commentTextView);
    ASSERT_EQ(text->childCount(), 2);
    EXPECT_EQ(text->child(0)->role(), QAccessible::Link);
    EXPECT_EQ(text->child(0)->text(QAccessible::Name), QStringLiteral("fire drill page"));
    EXPECT_EQ(text->child(1)->text(QAccessible::Name), QStringLiteral("run this"));

    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view->commentTextView);
    // One press of Tab brings both the widget and its first link into focus; no second press is
    // needed.
    EXPECT_TRUE(text->child(0)->state().focused);
    QTest::keyClick(view->commentTextView, Qt::Key_Return);
    EXPECT_EQ(handedToDesktop, QList<QUrl>{QUrl(QStringLiteral("https://other.example.com/drill"))});
    // The second link's scheme is one a click ignores: so do the keyboard and the reader.
    QTest::keyClick(view->commentTextView, Qt::Key_Tab);
    QTest::keyClick(view->commentTextView, Qt::Key_Return);
    text->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    text->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One entry from Return and one from the press action on the first link. The second link was
    // triggered both ways and added none.
    EXPECT_EQ(handedToDesktop, (QList<QUrl>{QUrl(QStringLiteral("https://other.example.com/drill")),
                                            QUrl(QStringLiteral("https://other.example.com/drill"))}));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// A site link without a file extension opens in the in-app browser, whose first request
// already carries the session.
TEST_F(CommentDetailViewTest, AnExtensionlessSiteLinkOpensSignedInInTheApp)
{
    // Web engine settings are read when the engine starts, so they are set before the tap that may
    // start it. Values already present in the environment are left alone.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-gpu --disable-background-networking --disable-component-update --no-first-run");
    CommentDetailView *view = comment(QStringLiteral("<p>See <a href=\"/browse/DESK-1\">DESK-1</a>.</p>"));
    QSignalSpy opened(view, &CommentDetailView::webPageOpened);
    ASSERT_TRUE(tap(view, at("/browse/DESK-1")));
    // There is no wait here: the page has to be opened within the tap itself.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(handedToDesktop.isEmpty());
    auto *navigation = qobject_cast<platform::NavigationController *>(screen->presentedViewController());
    ASSERT_TRUE(navigation);
    auto *browser = qobject_cast<WebviewController *>(navigation->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->page(), QUrl(at("/browse/DESK-1")));
    // Placed after the checks that need no engine, so routing to the in-app browser is still
    // tested on a machine that lacks one.
    if (!browser->wkWebView || !browser->wkWebView->isAvailable())
        GTEST_SKIP() << "no web engine here";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !site.requestsTo("/browse/DESK-1").empty(); }, 20000));
    // Looks at the very first request, because a later one could carry the session even if the
    // cookies had been set too late.
    EXPECT_EQ(site.sessionUser(site.requestsTo("/browse/DESK-1").front()), "jane")
        << "the page loaded before the session's cookies were in place";
    EXPECT_TRUE(site.requestsTo("/secure/attachment/").empty());
}

} // namespace
