#include "attachments/AttachmentCell.h"
#include "attachments/FileCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/DocumentCell.h"
#include "attachments/MediaCell.h"
#include "attachments/VideoCell.h"
#include "platform/ui/ImageEditor.h"
#include "platform/ui/ImageViewer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Style.h"
#include "support/FieldViewsFixture.h"
#include "ui/DocumentPreview.h"
#include "ui/PdfPreviewScreen.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using platform::Json;

// Hands every edit back unchanged and counts the openings.
class CountingEditor : public platform::ImageEditor {
public:
    int opened = 0;
    void edit(QWidget *, const QImage &image, const Texts &, Edited done) override
    {
        ++opened;
        // Answers before edit returns, so an edit is already over when the click that started it
        // comes back.
        done(image);
    }
};

class AttachmentCellsUiTest : public FieldViewsFixture {
protected:
    void SetUp() override
    {
        FieldViewsFixture::SetUp();
        platform::ImageEditor::setShared(&editor);
        // Addresses meant for the desktop are recorded instead of opened; returning true reports
        // the opening as done.
        DocumentPreview::setDesktopOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener holds this fixture's address and the shared editor is its member, so both are
        // taken out before the fixture goes.
        DocumentPreview::setDesktopOpener({});
        platform::ImageEditor::setShared(nullptr);
        FieldViewsFixture::TearDown();
    }

    std::shared_ptr<AttachmentField> placed(const QList<Json> &rules = {})
    {
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        settings.rules = rules;
        return place(std::make_shared<AttachmentField>(settings));
    }
    // Handles pending events first, so that changes to the field have reached the row. It looks at
    // the first record, which fits tests that place one field at a time, and gives an empty list
    // when there is no row. The pointers belong to the row's present state; call again after a
    // change rather than keep them.
    QList<AttachmentCell *> cells()
    {
        QCoreApplication::processEvents();
        auto *row = rowOf<AttachmentFieldWidget>(records.at(0).get());
        return row ? row->cells() : QList<AttachmentCell *>();
    }
    // Writes a file of exactly that many bytes; it is flushed and closed when the QFile goes out
    // of scope, before the field reads it.
    QUrl fileOf(const QString &name, qint64 bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        return QUrl::fromLocalFile(file.fileName());
    }
    // The width tells the pictures apart; nothing else about them differs.
    static CreateAttachmentObject photo(int width, bool remote = false)
    {
        CreateAttachmentObject item;
        item.objectType = QStringLiteral("image");
        item.objectAny = QVariant(QImage(width, 20, QImage::Format_RGB32));
        item.isRemote = remote;
        return item;
    }
    // An absent body stands for an answer without content, and an absent status for no answer at
    // all.
    static HttpErrorHandler failure(const char *message, const std::optional<QByteArray> &body,
                                    std::optional<int> status = 400)
    {
        HttpErrorHandler error;
        error.statusCode = status;
        error.httpErrorMassage = QString::fromUtf8(message);
        error.json = body;
        return error;
    }
    // What a failed upload's alert says after what went wrong.
    static QString afterwards(const QString &what) { return what + QStringLiteral("\n\n") + text("uploadNotKept"); }

    CountingEditor editor;
    QList<QUrl> opened;
    QTemporaryDir folder;
};

TEST_F(AttachmentCellsUiTest, CellsStandNewestFirstAndARemovedOneGoesAlone)
{
    // The limit of 900 leaves room for the three files, which come to 600, so none is refused.
    auto field = placed({Json::object().set("name", Json("maxAttachmentSize")).set("details", Json("900"))});
    field->addPickedDocument(fileOf(QStringLiteral("first.txt"), 100000));
    field->addPickedDocument(fileOf(QStringLiteral("middle.txt"), 200000));
    field->addPickedDocument(fileOf(QStringLiteral("last.txt"), 300000));
    // The sum counts in thousands of bytes: 100000, 200000 and 300000 bytes make 100 + 200 + 300.
    EXPECT_EQ(field->dynamicValidationSize, 600);
    QList<AttachmentCell *> shown = cells();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(0)->accessibleName(), QStringLiteral("last.txt"));
    EXPECT_EQ(shown.at(2)->accessibleName(), QStringLiteral("first.txt"));
    EXPECT_LT(shown.at(0)->x(), shown.at(2)->x()) << "the newest at the start of the row";
    // Position 0 is last.txt. Its upload badge is what must survive the removal of its neighbour.
    field->setUploadResult(0, QStringLiteral("t-1"), std::nullopt);
    // Forgets the reports of the three additions, so that the count at the end covers the removal
    // alone.
    reports.clear();

    // While the field uploads nothing goes; afterwards exactly the middle one.
    field->isUploading = true;
    // The click does reach the button; it is the field's uploading state that keeps the item.
    ASSERT_TRUE(UiDriver::click(cells().at(1)->removeButton()));
    EXPECT_EQ(cells().size(), 3);
    field->isUploading = false;
    ASSERT_TRUE(UiDriver::click(cells().at(1)->removeButton()));
    shown = cells();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0)->accessibleName(), QStringLiteral("last.txt"));
    EXPECT_TRUE(shown.at(0)->buttonRetry()->isVisible()) << "the other cells keep their looks";
    EXPECT_EQ(shown.at(1)->accessibleName(), QStringLiteral("first.txt"));
    // middle.txt gives back its 200, so a later pick has that room again.
    EXPECT_EQ(field->dynamicValidationSize, 400);
    // One report in all: the click during the upload made none.
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(AttachmentCellsUiTest, TheBadgeFollowsTheUploadStateInEveryRowBuilt)
{
    // The app's own style: its buttons' least height must not stretch the round badge.
    platform::Style::install();
    auto field = placed();
    // Added first, the site's picture ends up last, at position 5, once five photos are put before
    // it.
    field->addImage(QUrl(QStringLiteral("https://acme.atlassian.net/secure/attachment/1/site.png")), true,
                    QString());
    // The last one prepended stands first: position 0 is 50 wide and position 4 is 10 wide.
    for (int width : {10, 20, 30, 40, 50})
        field->collectionViewContentArray.prepend(photo(width));
    // The photos went straight into the list without passing through the field, so the row has to
    // be told by hand.
    emit field->presentationChanged();
    const HttpErrorHandler tooBig = failure("Bad request", QByteArray(R"({"errorMessage":"Too big"})"));
    field->setUploadResult(1, std::nullopt, tooBig);           // failed
    field->setUploadResult(2, QStringLiteral("t-2"), std::nullopt);   // uploaded
    // With both a token and an error, the token decides: the badge is green, as for a plain
    // success.
    field->setUploadResult(3, QStringLiteral("t-3"), tooBig);   // retried: both
    field->setUploadProgress(4, 0.4);                       // in flight

    // What one cell should look like; the colour is a piece of the badge's style sheet and is read
    // only where a badge is expected.
    struct Look {
        bool badge;
        const char *colour;
        bool bar;
    };
    // In the order of the cells: untouched, failed, uploaded, retried, in flight, from the site.
    const Look looks[] = {{false, "", false}, {true, "a90000", false}, {true, "2E7B2F", false},
                          {true, "2E7B2F", false}, {false, "", true}, {false, "", false}};
    // The second round reads a row built afresh, which shows that the looks come from the field's
    // items and not from what a cell remembers.
    for (int build = 0; build < 2; ++build) {
        const QList<AttachmentCell *> shown = cells();
        ASSERT_EQ(shown.size(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(shown.at(i)->buttonRetry()->isVisible(), looks[i].badge) << build << "/" << i;
            EXPECT_EQ(shown.at(i)->progressView()->isVisible(), looks[i].bar) << build << "/" << i;
            if (looks[i].badge) {
                EXPECT_TRUE(shown.at(i)->buttonRetry()->styleSheet().contains(QLatin1StringView(looks[i].colour)))
                    << build << "/" << i;
                EXPECT_EQ(shown.at(i)->buttonRetry()->size(), QSize(22, 22))
                    << "a round badge in the app's style: " << build << "/" << i;
            }
        }
        // The bar counts in hundredths: 0.4 becomes 40.
        EXPECT_EQ(shown.at(4)->progressView()->value(), 40);
        // The site's photo is only shown.
        EXPECT_FALSE(shown.at(5)->removeButton()->isVisible());
        EXPECT_FALSE(qobject_cast<MediaCell *>(shown.at(5))->buttonEdit()->isVisible());
        EXPECT_TRUE(qobject_cast<MediaCell *>(shown.at(0))->buttonEdit()->isVisible());

        // A green badge says nothing; the red one the failure's reason.
        ASSERT_TRUE(UiDriver::click(shown.at(3)->buttonRetry()));
        // Gives an alert the chance to appear; without this the check for none would prove little.
        QCoreApplication::processEvents();
        EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr) << build;
        ASSERT_TRUE(UiDriver::click(shown.at(1)->buttonRetry()));
        platform::AlertController *alert = waitForAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->alertTitle(), text("uploadFailed"));
        EXPECT_EQ(alert->message(), afterwards(QStringLiteral("Too big")));
        // The alert must be gone before the next round, whose green badge is checked by there
        // being no alert on top.
        ASSERT_TRUE(alert->triggerAction(text("ok")));
        (void)QTest::qWaitFor([this] { return platform::AlertController::topAlert(window.get()) == nullptr; }, 2000);
        // The row scrolled away and back.
        records.clear();
        place(field);
    }

    // The edit button opens the editor on its own photo.
    ASSERT_TRUE(UiDriver::click(qobject_cast<MediaCell *>(cells().at(2))->buttonEdit()));
    EXPECT_EQ(editor.opened, 1);
    // The field marks the item being edited for as long as the editor is open.
    EXPECT_FALSE(field->editedItemToken) << "the editor answered: the edit has ended";
    EXPECT_FALSE(field->collectionViewContentArray.at(2).tempId) << "an edited photo is sent again";
}

// Whatever went wrong, the alert says so in the app's words for that failure, and that the
// site kept nothing and a retry sends the file.
TEST_F(AttachmentCellsUiTest, TheFailureAlertSaysWhatWentWrongAndThatARetrySendsTheFile)
{
    struct Case {
        const char *label;
        HttpErrorHandler error;
        QString what;
    };
    // The cases show which source wins. A JSON errorMessage is used even with status 413, and
    // other JSON texts are joined by line breaks. Without usable texts, 500 and 403 have wordings
    // of their own; otherwise the error's own message is shown, and if that is empty too, the
    // alert says that no connection could be made.
    const Case cases[] = {
        {"the site's message", failure("x", QByteArray(R"({"errorMessage":"Too big"})"), 413), QStringLiteral("Too big")},
        {"the site's texts", failure("x", QByteArray(R"({"a":"x","b":"y"})")), QStringLiteral("x\ny")},
        {"an error page", failure("x", QByteArray("<html><body>500</body></html>"), 500), text("internalServerError")},
        {"refused", failure("x", std::nullopt, 403), text("noPermission")},
        {"a body that says nothing", failure("The site answered with status 400.", QByteArray("{}")),
         QStringLiteral("The site answered with status 400.")},
        {"a success without the file's id", failure("x", std::nullopt, 201), QStringLiteral("x")},
        {"no answer at all", failure("Cannot connect to the site.", std::nullopt, std::nullopt),
         QStringLiteral("Cannot connect to the site.")},
        {"nothing known", failure("", std::nullopt, std::nullopt), text("unableToConnect")},
    };
    for (const Case &c : cases) {
        // The alert comes back without being shown, and the test owns it; the unique_ptr deletes
        // it after each case.
        std::unique_ptr<platform::AlertController> alert(AttachmentCell::failureAlert(c.error));
        ASSERT_NE(alert, nullptr) << c.label;
        EXPECT_EQ(alert->alertTitle(), text("uploadFailed")) << c.label;
        EXPECT_EQ(alert->message(), afterwards(c.what)) << c.label;
        // One button, so the retry that the text speaks of is not offered in the alert itself.
        ASSERT_EQ(alert->actions().size(), 1) << c.label;
    }
}

// A document's badge shows beside its name, round, however the cell came to show it: drawn
// first while the file went up and then settled, or settled before it was drawn.
TEST_F(AttachmentCellsUiTest, TheBadgeOfADocumentStaysRoundAndClearOfItsName)
{
    platform::Style::install();
    auto field = placed();
    field->addPickedDocument(fileOf(QStringLiteral("lunch-receipt-march.txt"), 100));
    field->addPickedDocument(fileOf(QStringLiteral("train-ticket-march.txt"), 100));
    // Progress is set before the cells are first read, so they are drawn with a bar and have to
    // change to a badge later.
    field->setUploadProgress(0, 0.5);
    field->setUploadProgress(1, 0.5);
    // More than a count: this call has the cells drawn while both files are still in flight.
    ASSERT_EQ(cells().size(), 2);
    // The train ticket, added last, is at 0 and succeeds; the lunch receipt at 1 fails. Both badge
    // colours are thus measured.
    field->setUploadResult(0, QStringLiteral("t-1"), std::nullopt);
    field->setUploadResult(1, std::nullopt, failure("Cannot connect to the site.", std::nullopt, std::nullopt));
    // The first round looks at cells that changed from bar to badge, the second at cells built
    // when the results were already known.
    for (int build = 0; build < 2; ++build) {
        const QList<AttachmentCell *> shown = cells();
        ASSERT_EQ(shown.size(), 2);
        for (AttachmentCell *cell : shown) {
            auto *file = qobject_cast<FileCell *>(cell);
            ASSERT_NE(file, nullptr);
            EXPECT_TRUE(cell->buttonRetry()->isVisible()) << build;
            EXPECT_EQ(cell->buttonRetry()->size(), QSize(22, 22)) << build;
            EXPECT_FALSE(cell->buttonRetry()->geometry().intersects(file->labelAudioTitle()->geometry()))
                << "the badge leaves the name readable: " << build;
        }
        records.clear();
        place(field);
    }
}

TEST_F(AttachmentCellsUiTest, NamesAndSizesReadAsTheUserExpects)
{
    // The default locale holds for the whole process, so it is pinned here and put back after the
    // German check; the sizes read from the cells further down rely on it.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The unit steps up above 1024, not at it: 1024 still reads as bytes, while 2048 / 1024 gives
    // 2.00 KB. Zero gives an empty text.
    const std::pair<double, const char *> sizes[] = {
        {2048, "2.00 KB"}, {1024, "1,024.00Byte"}, {512, "512.00Byte"}, {0, ""},
        {3.5 * 1024 * 1024, "3.50 MB"}, {1024.0 * 1024 * 1024 * 2, "2.00 GB"}};
    for (const auto &[bytes, shown] : sizes)
        EXPECT_EQ(AttachmentField::readableSize(bytes), QString::fromUtf8(shown)) << bytes;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(AttachmentField::readableSize(2048), QStringLiteral("2,00 KB")) << "in the current locale";
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));

    auto field = placed();
    // 1536 bytes are 1.5 times 1024, and a local document shows that with one decimal, unlike the
    // two of readableSize. In this test the name text means this address, not the fixture's helper
    // for the app's wordings.
    const QUrl text = fileOf(QStringLiteral("a.txt"), 1536);
    field->addDocument(text, QString(), false, QString());
    // The name is free in the temporary folder, whatever an earlier run left there.
    QFile::remove(QDir(services->paths().tempDir()).filePath(QStringLiteral("visit.wav")));
    const QUrl recording = fileOf(QStringLiteral("recording-1.wav"), 10);
    // The title has no ending, and the cell is expected to read visit.wav, with the ending of the
    // recording.
    field->addAudio(recording, QStringLiteral("visit"), false, std::nullopt);
    // For a file on the site the size comes as a text of bytes, here "2048", and is shown as 2.00
    // KB.
    field->addAudio(QUrl(QStringLiteral("https://acme.atlassian.net/a/2")), QStringLiteral("call.wav"), true,
                    QStringLiteral("2048"));
    const QList<AttachmentCell *> shown = cells();
    ASSERT_EQ(shown.size(), 3);
    // Finds a label by its object name and reads its tooltip rather than the text drawn in it.
    const auto line = [](AttachmentCell *cell, const char *name) {
        return cell->findChild<QLabel *>(QString::fromLatin1(name))->toolTip();
    };
    EXPECT_EQ(line(shown.at(0), "labelAudioTitle"), QStringLiteral("call.wav"));
    EXPECT_EQ(line(shown.at(0), "labelSize"), QStringLiteral("2.00 KB"));
    EXPECT_FALSE(shown.at(0)->removeButton()->isVisible());
    EXPECT_EQ(line(shown.at(1), "labelAudioTitle"), QStringLiteral("visit.wav"));
    // Clears away the named copy from the temporary folder, so that a later run finds the name
    // free.
    QFile::remove(QDir(services->paths().tempDir()).filePath(QStringLiteral("visit.wav")));
    EXPECT_EQ(line(shown.at(2), "labelAudioTitle"), QStringLiteral("a.txt"));
    EXPECT_EQ(line(shown.at(2), "labelSize"), QStringLiteral("1.5 KB"));
}

TEST_F(AttachmentCellsUiTest, APickedDocumentOpensAsACommentsAttachmentDoes)
{
    auto field = placed();
    QFile pdf(folder.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n%%EOF\n");
    // Closed before the field gets the address, so the bytes are on disk when the preview reads
    // them.
    pdf.close();
    // Added in this order, the cells stand the other way round: site.pdf at 0, run.sh at 1, a.txt
    // at 2 and report.pdf at 3.
    field->addDocument(QUrl::fromLocalFile(pdf.fileName()), QString(), false, QString());
    field->addDocument(fileOf(QStringLiteral("a.txt"), 10), QString(), false, QString());
    field->addDocument(fileOf(QStringLiteral("run.sh"), 10), QString(), false, QString());
    field->addDocument(QUrl(QStringLiteral("https://files.example.org/secure/attachment/3/site.pdf")),
                       QStringLiteral("site.pdf"), true, QStringLiteral("10"));

    // Opened from the keyboard as from the mouse.
    QList<AttachmentCell *> shown = cells();
    // The key goes to the cell itself, so the cell takes the focus first, as it would when reached
    // by tabbing.
    shown.at(1)->setFocus();
    QTest::keyClick(shown.at(1), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toLocalFile(), folder.path()) << "a file that would run is only shown in its folder";
    UiDriver::click(shown.at(2));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("a.txt"))));
    UiDriver::click(shown.at(0));
    ASSERT_EQ(opened.size(), 3) << "a file of another host goes to the desktop's browser, without the session";
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("https://files.example.org/secure/attachment/3/site.pdf")));
    // Takes the site's address out again, leaving two entries; the count at the end then shows
    // that the local PDF did not go to the desktop.
    opened.removeLast();

    UiDriver::click(shown.at(3));
    // The screen may need some turns of the event loop to appear, so both casts are tried until
    // they succeed; the first is checked for null because the top layer may not yet be a
    // navigation.
    EXPECT_TRUE(UiDriver::waitUntil([this] {
        auto *navigation = qobject_cast<platform::NavigationController *>(window->topLayer());
        return navigation && qobject_cast<PdfPreviewScreen *>(navigation->topViewController());
    })) << "a PDF in the app's own screen";
    EXPECT_EQ(opened.size(), 2);
}

} // namespace
