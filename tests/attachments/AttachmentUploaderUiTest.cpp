#include "AttachmentUploadRoutes.h"
#include "BodyCuts.h"
#include "FakeSite.h"
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/AttachmentUploader.h"
#include "attachments/MediaCell.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageEditor.h"
#include "platform/ui/NavigationItem.h"
#include "support/FieldViewsFixture.h"
#include "ui/PressAnimation.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsite::AttachmentUploadRoutes;
using testsite::FakeSite;
using testsite::RecordedRequest;
using testsite::Reply;

constexpr const char *kAttachmentUploaderUploadPath = "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile";
constexpr const char *kAttachPath = "/rest/servicedeskapi/request/DESK-1/attachment";

// An image editor whose user finishes when the test says: the picture turned a quarter.
class HeldEditor : public platform::ImageEditor {
public:
    int opened = 0;
    Edited pending;
    void edit(QWidget *, const QImage &image, const Texts &, Edited done) override
    {
        ++opened;
        turned = image.transformed(QTransform().rotate(90));
        pending = std::move(done);
    }
    void finish()
    {
        if (Edited done = std::exchange(pending, {}))
            done(turned);
        QCoreApplication::processEvents();
    }
    QImage turned;
};

// The comment box's road through the uploader against the fake site: a field row on screen,
// a host screen with its right button, and what the uploader reported at each end.
class AttachmentUploaderUiTest : public FieldViewsFixture {
protected:
    void SetUp() override
    {
        FieldViewsFixture::SetUp();
        ASSERT_GT(site.start(), 0);
        signInTo(QString::fromStdString(site.url()));
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        field = place(std::make_shared<AttachmentField>(settings));
        host = new platform::ViewController;
        send = new platform::BarButtonItem(QStringLiteral("Send"), [] {}, host);
        host->navigationItem()->setRightBarButtonItem(send);
        uploader = std::make_unique<AttachmentUploader>();
        uploader->attachmentType = field;
        uploader->portalId = QStringLiteral("1");
        uploader->issueId = QStringLiteral("DESK-1");
        uploader->currentViewController = host;
    }

    void TearDown() override
    {
        uploader.reset();
        delete host;
        site.stop();
        FieldViewsFixture::TearDown();
    }

    // Items named in list order, each a small local file.
    void addDocuments(const QStringList &names)
    {
        for (const QString &name : names) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
            CreateAttachmentObject item;
            item.objectType = QStringLiteral("document");
            item.objectAny = QVariant(QUrl::fromLocalFile(file.fileName()));
            field->collectionViewContentArray.append(item);
        }
        emit field->presentationChanged();
        QCoreApplication::processEvents();
    }

    // The n-th upload the site receives (from 1) fails with a page.
    void failUpload(int n)
    {
        site.routePrefix("POST", "/rest/servicedeskapi/servicedesk/",
                         [this, n](FakeSite &self, const RecordedRequest &request) {
                             if (++uploadsSeen == n)
                                 return Reply::html("<html>busy</html>", 500);
                             return AttachmentUploadRoutes::keepTemporaryFile(self, request);
                         });
    }

    UploadAttachment::Completion recorder()
    {
        return [this](bool success) { outcomes.push_back(success); };
    }

    // The bound is generous: a file of megabytes goes up slowly through the fake site on a
    // loaded machine or a sanitized build, and a passing test never waits it out.
    bool waitForOutcomes(std::size_t count)
    {
        return UiDriver::waitUntil([&] { return outcomes.size() >= count; }, 60000);
    }

    std::vector<std::string> uploadedNames() const
    {
        std::vector<std::string> names;
        for (const RecordedRequest &request : site.requestsTo(kAttachmentUploaderUploadPath))
            for (const auto &part : AttachmentUploadRoutes::partsOf(request))
                names.push_back(part.fileName);
        return names;
    }

    AttachmentFieldWidget *row() { return rowOf<AttachmentFieldWidget>(field.get()); }

    FakeSite site;
    std::shared_ptr<AttachmentField> field;
    platform::ViewController *host = nullptr;
    platform::BarButtonItem *send = nullptr;
    std::unique_ptr<AttachmentUploader> uploader;
    std::vector<bool> outcomes;
    std::atomic<int> uploadsSeen{0};
    QTemporaryDir folder;
};

TEST_F(AttachmentUploaderUiTest, AFailedItemTurnsRedAndRetrySendsOnlyItThenAllAreAttachedWithTheComment)
{
    addDocuments({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")});
    failUpload(2);
    uploader->textView = QStringLiteral("hello");
    uploader->uploadAttachments(0, recorder());
    // The run locks the field and the host's button while it lasts.
    EXPECT_FALSE(row()->buttonAddAttachment()->isEnabled());
    EXPECT_FALSE(send->isEnabled());
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_FALSE(outcomes[0]);

    EXPECT_EQ(uploadedNames(), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf"}));
    EXPECT_TRUE(field->collectionViewContentArray.at(1).errorMessage);
    EXPECT_EQ(field->collectionViewContentArray.at(1).errorMessage->statusCode, 500);
    const QList<AttachmentCell *> cells = row()->cells();
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells.at(1)->buttonRetry()->accessibleName(), Bundle::localized(QStringLiteral("uploadFailed")));
    EXPECT_EQ(cells.at(2)->buttonRetry()->accessibleName(), Bundle::localized(QStringLiteral("uploaded")));
    EXPECT_TRUE(row()->buttonRetry()->isVisible());
    EXPECT_TRUE(row()->buttonRetry()->isEnabled());
    EXPECT_TRUE(row()->buttonAddAttachment()->isEnabled());
    EXPECT_FALSE(send->isEnabled()) << "nothing goes with a failed file";
    EXPECT_TRUE(site.requestsTo(kAttachPath).empty());

    ASSERT_TRUE(UiDriver::click(row()->buttonRetry()));
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_TRUE(outcomes[1]);
    EXPECT_EQ(uploadedNames(), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf", "b.pdf"}));
    const auto attached = site.requestsTo(kAttachPath);
    ASSERT_EQ(attached.size(), 1u);
    // The ids in list order: the second item got its id last.
    EXPECT_EQ(attached[0].body,
              R"({"temporaryAttachmentIds":["t1","t3","t2"],"public":true,"additionalComment":{"body":"hello"}})");
    EXPECT_FALSE(row()->buttonRetry()->isVisible());
    EXPECT_TRUE(send->isEnabled());
    EXPECT_TRUE(row()->buttonAddAttachment()->isEnabled());
}

// A comment without items goes by the site's comment call (the attach call refuses a body
// without ids); with items it goes with their ids.
TEST_F(AttachmentUploaderUiTest, ACommentWithoutItemsIsPostedAloneAndUploadedItemsAreNotSentAgain)
{
    struct Case {
        const char *what;
        QStringList uploadedItems;
        const char *path;
        const char *body;
    };
    const std::vector<Case> cases = {
        {"no items", {}, "/rest/servicedeskapi/request/DESK-1/comment", R"({"body":"hi","public":true})"},
        {"every item has its id", {QStringLiteral("t7"), QStringLiteral("t8")}, kAttachPath,
         R"({"temporaryAttachmentIds":["t7","t8"],"public":true,"additionalComment":{"body":"hi"}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        outcomes.clear();
        field->collectionViewContentArray.clear();
        addDocuments(QStringList{QStringLiteral("x.pdf"), QStringLiteral("y.pdf")}.mid(0, c.uploadedItems.size()));
        for (int i = 0; i < c.uploadedItems.size(); ++i)
            field->collectionViewContentArray[i].tempId = c.uploadedItems.at(i);
        uploader->textView = QStringLiteral("hi");
        site.script("POST", c.path, Reply::json("{}"), 1);
        uploader->uploadAttachments(0, recorder());
        ASSERT_TRUE(waitForOutcomes(1));
        EXPECT_TRUE(outcomes[0]);
        EXPECT_TRUE(uploadedNames().empty());
        const auto attached = site.requestsTo(c.path);
        ASSERT_EQ(attached.size(), 1u);
        EXPECT_EQ(attached[0].body, c.body);
        EXPECT_EQ(site.requests().size(), 1u) << "nothing else went";
    }
}

TEST_F(AttachmentUploaderUiTest, ASecondStartWhileARunGoesOnChangesNothing)
{
    addDocuments({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    uploader->retryUploadAttachments(0, recorder());
    uploader->retryUploadAttachments(0, recorder());
    ASSERT_TRUE(waitForOutcomes(1));
    QTest::qWait(50);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(uploadedNames(), (std::vector<std::string>{"a.pdf", "b.pdf"}));
    EXPECT_TRUE(site.requestsTo(kAttachPath).empty()) << "the create screen's road attaches nothing";
    EXPECT_EQ(field->temporaryIds(), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
}

TEST_F(AttachmentUploaderUiTest, RemovalIsRefusedWhileTheFilesGoUp)
{
    addDocuments({QStringLiteral("a.pdf")});
    Reply slow = Reply::json(R"({"temporaryAttachments":[{"temporaryAttachmentId":"t1"}]})", 201);
    slow.delayMs = 300;
    site.script("POST", kAttachmentUploaderUploadPath, slow, 1);
    uploader->retryUploadAttachments(0, recorder());
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !site.requestsTo(kAttachmentUploaderUploadPath).empty(); }));
    field->deletePressed(row()->cells().at(0));
    EXPECT_EQ(field->collectionViewContentArray.size(), 1);
    ASSERT_TRUE(waitForOutcomes(1));
    field->deletePressed(row()->cells().at(0));
    EXPECT_TRUE(field->collectionViewContentArray.isEmpty());
}

TEST_F(AttachmentUploaderUiTest, APhotoIsNotEditedWhileTheFilesGoUpWhicheverCameFirst)
{
    HeldEditor editor;
    platform::ImageEditor::setShared(&editor);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    CreateAttachmentObject photo;
    photo.objectType = QStringLiteral("image");
    photo.objectAny = QVariant(picture);
    photo.isRemote = false;
    field->collectionViewContentArray.append(photo);
    emit field->presentationChanged();
    QCoreApplication::processEvents();
    const auto editButton = [this] {
        auto *cell = qobject_cast<MediaCell *>(row()->cells().value(0));
        return cell ? cell->buttonEdit() : nullptr;
    };
    const auto shownSize = [this] { return field->collectionViewContentArray.at(0).objectAny->value<QImage>().size(); };

    // The editor was open when the upload began; its picture comes back while it runs.
    ASSERT_TRUE(UiDriver::click(editButton()));
    ASSERT_EQ(editor.opened, 1);
    Reply slow = Reply::json(R"({"temporaryAttachments":[{"temporaryAttachmentId":"t1"}]})", 201);
    slow.delayMs = 400;
    site.script("POST", kAttachmentUploaderUploadPath, slow, 1);
    uploader->retryUploadAttachments(0, recorder());
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !site.requestsTo(kAttachmentUploaderUploadPath).empty(); }));
    editor.finish();
    EXPECT_EQ(shownSize(), QSize(30, 20)) << "the picture being sent stays the one on screen";

    // The edit button pressed while the upload runs opens nothing.
    ASSERT_NE(editButton(), nullptr);
    UiDriver::click(editButton());
    EXPECT_EQ(editor.opened, 1);

    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_TRUE(outcomes[0]);
    EXPECT_EQ(field->collectionViewContentArray.at(0).tempId, QStringLiteral("t1"));
    EXPECT_EQ(shownSize(), QSize(30, 20));
    const auto parts = AttachmentUploadRoutes::partsOf(site.requestsTo(kAttachmentUploaderUploadPath).at(0));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(parts[0].data)).size(), QSize(30, 20))
        << "the site holds the picture the item shows";

    // Once the run is over the photo is the user's to edit again, and goes up again.
    ASSERT_TRUE(UiDriver::click(editButton()));
    ASSERT_EQ(editor.opened, 2);
    editor.finish();
    EXPECT_EQ(shownSize(), QSize(20, 30));
    EXPECT_FALSE(field->collectionViewContentArray.at(0).tempId);
    platform::ImageEditor::setShared(nullptr);
}

TEST_F(AttachmentUploaderUiTest, TheRetryButtonShrinksWhenPressedAndGrowsBack)
{
    addDocuments({QStringLiteral("a.pdf")});
    failUpload(1);
    uploader->uploadAttachments(0, recorder());
    ASSERT_TRUE(waitForOutcomes(1));
    auto *press = qobject_cast<PressAnimation *>(row()->buttonRetry()->graphicsEffect());
    ASSERT_NE(press, nullptr);
    platform::Animations::setEnabled(true);
    ASSERT_TRUE(UiDriver::click(row()->buttonRetry()));
    struct Moment {
        int atMs;
        double width;
        double height;
    };
    int now = 0;
    for (const Moment &m : {Moment{100, 0.97, 0.965}, Moment{200, 0.94, 0.93}, Moment{300, 0.97, 0.965}, Moment{400, 1, 1}}) {
        services->clock().advance(m.atMs - now);
        now = m.atMs;
        EXPECT_NEAR(press->widthScale(), m.width, 0.01) << m.atMs;
        EXPECT_NEAR(press->heightScale(), m.height, 0.01) << m.atMs;
    }
    EXPECT_FALSE(press->isRunning());
    platform::Animations::setEnabled(false);
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_TRUE(outcomes[1]);
}

TEST_F(AttachmentUploaderUiTest, APhotoStillBeingReadHoldsTheWalkUntilItIsIn)
{
    QPromise<AttachmentField::PickedMedia> reading;
    field->readPick = [&reading](const QString &, bool, bool) {
        reading.start();
        return reading.future();
    };
    field->addPickedAssets({folder.filePath(QStringLiteral("parcel.jpg"))});
    ASSERT_EQ(field->collectionViewContentArray.size(), 1);
    uploader->retryUploadAttachments(0, recorder());
    QTest::qWait(100);
    EXPECT_TRUE(uploadedNames().empty()) << "nothing to send yet";
    EXPECT_TRUE(outcomes.empty());

    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    reading.addResult(AttachmentField::PickedMedia{picture, std::nullopt});
    reading.finish();
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_TRUE(outcomes[0]);
    ASSERT_EQ(uploadedNames().size(), 1u);
    EXPECT_EQ(uploadedNames()[0].substr(uploadedNames()[0].size() - 4), ".jpg");
}

// The list stays as it is sent while its files go up: every control that adds or removes
// an item rests, and an item a picker hands in late is still sent, once, with its own id.
TEST_F(AttachmentUploaderUiTest, TheListRestsWhileItsFilesGoUpAndALateItemGoesOnceWithItsOwnId)
{
    addDocuments({QStringLiteral("lunch.txt")});
    site.hold("POST", kAttachmentUploaderUploadPath);
    uploader->textView = QStringLiteral("receipts");
    uploader->uploadAttachments(0, recorder());
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.heldAnswers("POST", kAttachmentUploaderUploadPath) == 1; }));
    for (QPushButton *button : {row()->buttonAddAttachment(), row()->photoLibraryButton(), row()->cameraButton(),
                                row()->cells().at(0)->removeButton()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // The menu's way in, reached otherwise than by its disabled button, opens nothing.
    field->addAttachmentPressed();
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);

    // A document dialog opened before the run answers now: its file stands at the front.
    QFile late(folder.filePath(QStringLiteral("train.txt")));
    ASSERT_TRUE(late.open(QIODevice::WriteOnly));
    late.write("train");
    late.close();
    field->addPickedDocument(QUrl::fromLocalFile(late.fileName()));
    ASSERT_EQ(field->collectionViewContentArray.size(), 2);
    site.release("POST", kAttachmentUploaderUploadPath);

    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_TRUE(outcomes[0]);
    std::vector<std::string> names = uploadedNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lunch.txt", "train.txt"})) << "each file went up once";
    EXPECT_EQ(field->collectionViewContentArray.at(0).tempId, QStringLiteral("t2"));
    EXPECT_EQ(field->collectionViewContentArray.at(1).tempId, QStringLiteral("t1"));
    const auto attached = site.requestsTo(kAttachPath);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].body,
              R"({"temporaryAttachmentIds":["t2","t1"],"public":true,"additionalComment":{"body":"receipts"}})");
    std::vector<std::string> kept;
    for (const auto &file : AttachmentUploadRoutes::filesOf(site, "DESK-1"))
        kept.push_back(file.file.fileName);
    EXPECT_EQ(kept, (std::vector<std::string>{"train.txt", "lunch.txt"}));
    EXPECT_TRUE(row()->cells().at(0)->removeButton()->isEnabled()) << "the list is the user's again";
}

// An upload that hangs can be stopped from its cell: the walk ends there, nothing is
// attached, the item keeps no id, and the retry button sends it and the rest.
TEST_F(AttachmentUploaderUiTest, CancelOnTheCellGoingUpStopsTheWalkAndARetrySendsTheRest)
{
    addDocuments({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    site.script("POST", kAttachmentUploaderUploadPath, Reply{.hang = true}, 1);
    uploader->uploadAttachments(0, recorder());
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.requestsTo(kAttachmentUploaderUploadPath).size() == 1u; }));
    AttachmentCell *going = row()->cells().at(0);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return going->cancelButton()->isVisible(); }));
    EXPECT_FALSE(going->removeButton()->isVisible());
    EXPECT_TRUE(going->cancelButton()->accessibleName().endsWith(QStringLiteral("a.pdf")));
    EXPECT_FALSE(row()->cells().at(1)->cancelButton()->isVisible()) << "only the item going up";

    ASSERT_TRUE(UiDriver::click(going->cancelButton()));
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_FALSE(outcomes[0]);
    EXPECT_EQ(site.requestsTo(kAttachmentUploaderUploadPath).size(), 1u) << "the walk went no further";
    EXPECT_TRUE(site.requestsTo(kAttachPath).empty());
    for (const CreateAttachmentObject &item : field->collectionViewContentArray) {
        EXPECT_FALSE(item.tempId);
        EXPECT_FALSE(item.errorMessage) << "stopped, not failed";
        EXPECT_FALSE(item.uploadProgress);
    }
    AttachmentCell *stopped = row()->cells().at(0);
    EXPECT_FALSE(stopped->cancelButton()->isVisible());
    EXPECT_FALSE(stopped->progressView()->isVisible());
    EXPECT_FALSE(stopped->buttonRetry()->isVisible());
    EXPECT_TRUE(stopped->removeButton()->isVisible());
    EXPECT_TRUE(row()->buttonRetry()->isVisible());
    EXPECT_TRUE(row()->buttonRetry()->isEnabled());
    EXPECT_TRUE(row()->buttonAddAttachment()->isEnabled());

    ASSERT_TRUE(UiDriver::click(row()->buttonRetry()));
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_TRUE(outcomes[1]);
    EXPECT_EQ(uploadedNames(), (std::vector<std::string>{"a.pdf", "a.pdf", "b.pdf"}));
    const auto attached = site.requestsTo(kAttachPath);
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].body, R"({"temporaryAttachmentIds":["t1","t2"],"public":true})");
}

// A site that takes the file and never answers: after the stall interval without a byte
// moving, the upload fails as having had no answer and the walk goes on.
TEST_F(AttachmentUploaderUiTest, AnUploadThatStopsMovingFailsAsNoAnswerAfterTheStallInterval)
{
    services->settings().set(QStringLiteral("uploadStallSeconds"), QStringLiteral("20"));
    addDocuments({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    site.script("POST", kAttachmentUploaderUploadPath, Reply{.hang = true}, 1);
    uploader->uploadAttachments(0, recorder());
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.requestsTo(kAttachmentUploaderUploadPath).size() == 1u; }));
    // The last progress report comes once the whole file is with the site.
    ASSERT_TRUE(UiDriver::waitUntil([&] { return field->collectionViewContentArray.at(0).uploadProgress == 1.0; }));
    QTest::qWait(50);
    services->clock().advance(19000);
    QTest::qWait(50);
    EXPECT_TRUE(field->collectionViewContentArray.at(0).uploadProgress) << "still going up within the interval";
    EXPECT_TRUE(outcomes.empty());

    services->clock().advance(1000);
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_FALSE(outcomes[0]);
    const CreateAttachmentObject &first = field->collectionViewContentArray.at(0);
    ASSERT_TRUE(first.errorMessage);
    EXPECT_EQ(first.errorMessage->httpErrorMassage, text("httpErrorNoAnswer"));
    EXPECT_FALSE(first.errorMessage->statusCode);
    EXPECT_EQ(field->collectionViewContentArray.at(1).tempId, QStringLiteral("t1")) << "the walk went on";
    EXPECT_EQ(uploadedNames(), (std::vector<std::string>{"a.pdf", "b.pdf"}));
    EXPECT_TRUE(row()->buttonRetry()->isEnabled());
}

// A connection that drops while the file is on its way fails the item at once: the file
// is not sent a second time unasked, and the retry sends it once more.
TEST_F(AttachmentUploaderUiTest, AnUploadCutOnItsWayFailsOnceAndGoesAgainOnlyOnRetry)
{
    QFile big(folder.filePath(QStringLiteral("scan.pdf")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(6 * 1024 * 1024, 'p'));
    big.close();
    CreateAttachmentObject item;
    item.objectType = QStringLiteral("document");
    item.objectAny = QVariant(QUrl::fromLocalFile(big.fileName()));
    field->collectionViewContentArray.append(item);
    emit field->presentationChanged();
    testsite::BodyCuts::cutNext(site, "POST", kAttachmentUploaderUploadPath);
    uploader->uploadAttachments(0, recorder());
    ASSERT_TRUE(waitForOutcomes(1));
    EXPECT_FALSE(outcomes[0]);
    EXPECT_EQ(site.requestsTo(kAttachmentUploaderUploadPath).size(), 1u) << "one press, one upload";
    EXPECT_TRUE(field->collectionViewContentArray.at(0).errorMessage);
    EXPECT_TRUE(AttachmentUploadRoutes::temporaryFiles(site).empty());

    ASSERT_TRUE(UiDriver::click(row()->buttonRetry()));
    ASSERT_TRUE(waitForOutcomes(2));
    EXPECT_TRUE(outcomes[1]);
    EXPECT_EQ(site.requestsTo(kAttachmentUploaderUploadPath).size(), 2u);
    ASSERT_EQ(AttachmentUploadRoutes::temporaryFiles(site).size(), 1u);
    EXPECT_EQ(AttachmentUploadRoutes::temporaryFiles(site)[0].file.size, std::size_t(6 * 1024 * 1024));
}

// A second Cancel, pressed before the row shows the stop, or a Cancel on items whose
// answers came while the comment is being attached, stops nothing more: one stop, one
// outcome, the ids kept, one attach. While the chip shows, the glyph it would cut is gone.
TEST_F(AttachmentUploaderUiTest, ASecondCancelOrOneAfterTheAnswerChangesNothing)
{
    addDocuments({QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    site.script("POST", kAttachmentUploaderUploadPath, Reply{.hang = true}, 1);
    uploader->uploadAttachments(0, recorder());
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.requestsTo(kAttachmentUploaderUploadPath).size() == 1u; }));
    AttachmentCell *going = row()->cells().at(0);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return going->cancelButton()->isVisible(); }));
    const auto glyph = [this](int cell) { return row()->cells().at(cell)->findChild<QLabel *>(QStringLiteral("imageAudioType")); };
    ASSERT_TRUE(glyph(0));
    EXPECT_TRUE(glyph(0)->pixmap().isNull()) << "the chip would cut the glyph";
    going->cancelButton()->click();
    going->cancelButton()->click();
    ASSERT_TRUE(waitForOutcomes(1));
    QTest::qWait(100);
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(field->collectionViewContentArray.size(), 2);
    EXPECT_FALSE(glyph(0)->pixmap().isNull());
    EXPECT_EQ(site.requestsTo(kAttachmentUploaderUploadPath).size(), 1u);

    site.hold("POST", kAttachPath);
    ASSERT_TRUE(UiDriver::click(row()->buttonRetry()));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.heldAnswers("POST", kAttachPath) == 1; }));
    for (AttachmentCell *cell : row()->cells())
        cell->cancelButton()->click();
    site.release("POST", kAttachPath);
    ASSERT_TRUE(waitForOutcomes(2));
    QTest::qWait(100);
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
    EXPECT_EQ(field->collectionViewContentArray.at(0).tempId, QStringLiteral("t1"));
    EXPECT_EQ(field->collectionViewContentArray.at(1).tempId, QStringLiteral("t2"));
    EXPECT_EQ(site.requestsTo(kAttachPath).size(), 1u);
    EXPECT_EQ(uploadedNames(), (std::vector<std::string>{"a.pdf", "a.pdf", "b.pdf"}));
}

} // namespace
