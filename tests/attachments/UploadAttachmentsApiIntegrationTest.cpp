#include "session/RestSiteTest.h"

#include "AttachmentUploadRoutes.h"
#include "attachments/AttachmentField.h"
#include "attachments/UploadAttachmentsApi.h"
#include "platform/core/VideoTranscoder.h"
#include "site/Bundle.h"
#include "site/CommonMedia.h"
#include "site/CookieStore.h"
#include "support/JsonText.h"
#include "support/MediaSamples.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::AttachmentUploadRoutes;
using testsite::RecordedRequest;
using testsite::Reply;

constexpr const char *kUploadPath = "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile";

class UploadAttachmentsApiIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        Bundle::setLanguage(QStringLiteral("en"));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Kelvaron"));
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        field = std::make_unique<AttachmentField>(settings);
        // The client reads the stored site when it is made.
        api = UploadAttachmentsApi();
        QObject::connect(field.get(), &AttachmentField::uploadStateChanged, field.get(), [this](int index) {
            const auto progress = field->collectionViewContentArray.at(index).uploadProgress;
            if (progress)
                progressSeen.push_back(*progress);
        });
    }

    void TearDown() override
    {
        field.reset();
        RestSiteTest::TearDown();
    }

    void add(const QString &type, const QVariant &object, const std::optional<QUrl> &asset = std::nullopt)
    {
        CreateAttachmentObject item;
        item.objectType = type;
        item.objectAny = object;
        item.objectURL = asset;
        field->collectionViewContentArray.append(item);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    static QImage photo()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    // Uploads item index and waits until its promise settled.
    RestPromise upload(int index, const SentRequest &sent = {})
    {
        const RestPromise promise = api.uploadTemporaryFile(field.get(), index, QStringLiteral("1"), sent);
        EXPECT_TRUE(settled(promise));
        return promise;
    }

    const CreateAttachmentObject &item(int index) const { return field->collectionViewContentArray.at(index); }

    std::vector<RecordedRequest> uploads() const { return site.requestsTo(kUploadPath); }

    UploadAttachmentsApi api;
    std::unique_ptr<AttachmentField> field;
    std::vector<double> progressSeen;
    QTemporaryDir files;
};

TEST_F(UploadAttachmentsApiIntegrationTest, PhotoRecordingAndDocumentGoUpInTurnAsOneFilePartEach)
{
    services->clock().setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0), QTimeZone::systemTimeZone()));
    ASSERT_TRUE(MediaSamples::writeWavTone(files.filePath(QStringLiteral("voice.wav")), 8000, 0.5));
    const QByteArray document(300 * 1024, 'd');
    add(QStringLiteral("image"), QVariant(photo()));
    add(QStringLiteral("audio"), QVariant(QUrl::fromLocalFile(files.filePath(QStringLiteral("voice.wav")))));
    add(QStringLiteral("document"), QVariant(QUrl::fromLocalFile(writeFile(QStringLiteral("notes.pdf"), document))));

    for (int index = 0; index < 3; ++index) {
        const RestPromise promise = upload(index);
        EXPECT_TRUE(promise.isFulfilled()) << index;
        // One at a time: the next goes only once this one has settled.
        EXPECT_EQ(uploads().size(), std::size_t(index + 1));
    }
    EXPECT_EQ(item(0).tempId, QStringLiteral("t1"));
    EXPECT_EQ(item(1).tempId, QStringLiteral("t2"));
    EXPECT_EQ(item(2).tempId, QStringLiteral("t3"));
    for (int index = 0; index < 3; ++index) {
        EXPECT_FALSE(item(index).uploadProgress) << "settled items show no bar";
        EXPECT_FALSE(item(index).errorMessage);
    }

    const std::vector<RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 3u);
    for (const RecordedRequest &request : sent) {
        EXPECT_EQ(request.header("X-Atlassian-Token"), "no-check");
        EXPECT_EQ(request.header("X-ExperimentalApi"), "opt-in");
        const auto parts = AttachmentUploadRoutes::partsOf(request);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].name, "file");
    }
    const auto photoPart = AttachmentUploadRoutes::partsOf(sent[0])[0];
    EXPECT_EQ(photoPart.fileName, "2026-03-05_PM_14-30-00_Kelvaron.jpg");
    EXPECT_EQ(photoPart.contentType, "image/jpeg");
    const QImage decoded = QImage::fromData(QByteArray::fromStdString(photoPart.data), "JPEG");
    EXPECT_EQ(decoded.size(), QSize(40, 30));
    const auto voicePart = AttachmentUploadRoutes::partsOf(sent[1])[0];
    EXPECT_EQ(voicePart.fileName, "voice.wav");
    EXPECT_EQ(voicePart.contentType.rfind("audio/", 0), 0u) << voicePart.contentType;
    const auto documentPart = AttachmentUploadRoutes::partsOf(sent[2])[0];
    EXPECT_EQ(documentPart.fileName, "notes.pdf");
    EXPECT_EQ(documentPart.contentType, "application/pdf");
    EXPECT_EQ(documentPart.data, document.toStdString());

    // The bar starts empty and ends full on the item itself.
    ASSERT_FALSE(progressSeen.empty());
    EXPECT_EQ(progressSeen.front(), 0.0);
    EXPECT_EQ(*std::max_element(progressSeen.begin(), progressSeen.end()), 1.0);
    // The site kept what it was sent, under the ids it gave.
    const auto kept = AttachmentUploadRoutes::temporaryFiles(site);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[2].id, "t3");
    EXPECT_EQ(kept[2].serviceDeskId, "1");
    EXPECT_EQ(kept[2].file.size, std::size_t(document.size()));
}

// Pictures as users have them, picked from their files and sent: a phone's 48-megapixel
// photo, and a diagram of black lines on a transparent ground.
TEST_F(UploadAttachmentsApiIntegrationTest, PicturesGoUpAsTheyLookWhateverTheirSizeOrGround)
{
    {
        QImage huge(8000, 6000, QImage::Format_RGB32);
        huge.fill(QColor(40, 120, 200));
        ASSERT_TRUE(huge.save(files.filePath(QStringLiteral("IMG_0001.jpg")), "jpeg", 60));
    }
    QImage diagram(200, 100, QImage::Format_ARGB32);
    diagram.fill(Qt::transparent);
    for (int x = 0; x < 200; ++x)
        diagram.setPixel(x, 50, qRgba(0, 0, 0, 255));
    ASSERT_TRUE(diagram.save(files.filePath(QStringLiteral("diagram.png"))));

    // Two frames of one pixel each, black then white, looping.
    const QByteArray animation = QByteArray::fromHex("47494638396101000100800000000000ffffff21ff0b4e45545343415045322e30030100000021f9"
        "04040a0000002c000000000100010000020244010021f904040a0000002c00000000010001000002024c01003b");
    writeFile(QStringLiteral("wave.gif"), animation);

    QSignalSpy settledPicks(field.get(), &AttachmentField::picksSettled);
    field->addPickedAssets({files.filePath(QStringLiteral("IMG_0001.jpg")), files.filePath(QStringLiteral("diagram.png")),
                            files.filePath(QStringLiteral("wave.gif"))});
    ASSERT_TRUE(settledPicks.wait(30000));
    ASSERT_EQ(field->collectionViewContentArray.size(), 3) << "none is refused";
    for (int index = 0; index < 2; ++index) {
        const QImage held = item(index).objectAny->value<QImage>();
        EXPECT_LE(held.width(), AttachmentField::thumbnailBounds().width()) << "the item holds a small picture only";
        EXPECT_LE(held.height(), AttachmentField::thumbnailBounds().height());
    }

    ASSERT_TRUE(upload(0).isFulfilled());
    ASSERT_TRUE(upload(1).isFulfilled());
    ASSERT_TRUE(upload(2).isFulfilled());
    const std::vector<RecordedRequest> sent = uploads();
    ASSERT_EQ(sent.size(), 3u);
    const auto moving = AttachmentUploadRoutes::partsOf(sent[2])[0];
    EXPECT_EQ(moving.contentType, "image/gif") << "an animation goes as it is, not as its first picture";
    EXPECT_EQ(moving.fileName, "wave.gif");
    EXPECT_EQ(moving.data, animation.toStdString());
    const QImage photo = QImage::fromData(QByteArray::fromStdString(AttachmentUploadRoutes::partsOf(sent[0])[0].data), "JPEG");
    EXPECT_EQ(photo.size(), QSize(6000, 4500)) << "near full size, within what a picture may take";
    const QImage flat = QImage::fromData(QByteArray::fromStdString(AttachmentUploadRoutes::partsOf(sent[1])[0].data), "JPEG");
    ASSERT_EQ(flat.size(), QSize(200, 100));
    EXPECT_GE(qGray(flat.pixel(10, 10)), 245) << "the transparent ground arrives white";
    EXPECT_LE(qGray(flat.pixel(100, 50)), 60) << "and the lines stay black on it";
}

TEST_F(UploadAttachmentsApiIntegrationTest, OnlyAnIdInASuccessfulAnswerUploadsTheItem)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
        std::optional<QString> tempId;
        std::optional<int> status;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        {"two ids: the first", [this] {
             site.script("POST", kUploadPath, Reply::json(R"({"temporaryAttachments":[{"temporaryAttachmentId":"a1"},{"temporaryAttachmentId":"a2"}]})"), 1);
         }, QStringLiteral("a1"), std::nullopt, {}},
        {"500 with a page", [this] { site.script("POST", kUploadPath, Reply::html("<html>down</html>", 500), 1); },
         std::nullopt, 500, "<html>down</html>"},
        {"200 with the site's error", [this] { site.script("POST", kUploadPath, Reply::json(R"({"errorMessage":"x"})"), 1); },
         std::nullopt, 200, R"({"errorMessage":"x"})"},
        {"an id that is no text", [this] {
             site.script("POST", kUploadPath, Reply::json(R"({"temporaryAttachments":[{"temporaryAttachmentId":7}]})"), 1);
         }, std::nullopt, 200, R"({"temporaryAttachments":[{"temporaryAttachmentId":7}]})"},
        {"an empty 200", [this] { site.script("POST", kUploadPath, Reply::empty(200), 1); }, std::nullopt, 200, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        field->collectionViewContentArray.clear();
        add(QStringLiteral("document"), QVariant(QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt"), "abc"))));
        c.arrange();
        const RestPromise promise = upload(0);
        EXPECT_EQ(promise.isFulfilled(), c.tempId.has_value());
        EXPECT_EQ(item(0).tempId, c.tempId);
        EXPECT_EQ(item(0).errorMessage.has_value(), !c.tempId.has_value());
        if (item(0).errorMessage) {
            EXPECT_EQ(item(0).errorMessage->statusCode, c.status);
            // A success that names no file keeps no body to show: its message says what happened.
            EXPECT_EQ(item(0).errorMessage->json.value_or(QByteArray()), c.status == 200 ? QByteArray() : c.body);
            if (c.status == 200 && !c.body.isEmpty())
                EXPECT_EQ(item(0).errorMessage->httpErrorMassage, Bundle::localized(QStringLiteral("uploadAnswerWithoutFile")));
            ASSERT_TRUE(promise.isRejected());
            EXPECT_EQ(promise.error()->statusCode, c.status);
        }
    }
}

TEST_F(UploadAttachmentsApiIntegrationTest, NoServerOrACancelFailsTheItemWithoutAStatus)
{
    add(QStringLiteral("document"), QVariant(QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt"), "abc"))));
    add(QStringLiteral("document"), QVariant(QUrl::fromLocalFile(writeFile(QStringLiteral("b.txt"), "def"))));

    // Cancelled by its owner while the site holds the answer back.
    Reply hanging = Reply::json("{}");
    hanging.hang = true;
    site.script("POST", kUploadPath, hanging, 1);
    SentRequest sent;
    const RestPromise cancelled = api.uploadTemporaryFile(field.get(), 0, QStringLiteral("1"), sent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.id() != 0 && !site.requestsTo(kUploadPath).empty(); }, 5000));
    ASSERT_TRUE(sent.cancel());
    ASSERT_TRUE(settled(cancelled));
    EXPECT_TRUE(cancelled.isRejected());
    ASSERT_TRUE(item(0).errorMessage);
    EXPECT_FALSE(item(0).errorMessage->statusCode);
    EXPECT_FALSE(item(0).uploadProgress);

    site.stop();
    const RestPromise unreachable = upload(1);
    EXPECT_TRUE(unreachable.isRejected());
    ASSERT_TRUE(item(1).errorMessage);
    EXPECT_FALSE(item(1).errorMessage->statusCode);
    EXPECT_FALSE(item(1).errorMessage->responseHeader);
    EXPECT_FALSE(item(1).tempId);
}

TEST_F(UploadAttachmentsApiIntegrationTest, ItemsWithNothingToSendFailOrAreRefusedWithoutARequest)
{
    struct Case {
        const char *what;
        QString type;
        QVariant object;
        bool itemFails;   // false: refused, the item untouched
    };
    const std::vector<Case> cases = {
        {"a photo without a picture", QStringLiteral("image"), QVariant(QImage()), true},
        {"a photo given as an address", QStringLiteral("image"), QVariant(QUrl(QStringLiteral("https://x/y.png"))), true},
        {"a document that is gone", QStringLiteral("document"), QVariant(QUrl::fromLocalFile(files.filePath(QStringLiteral("gone.pdf")))), true},
        {"a recording on the site", QStringLiteral("audio"), QVariant(QUrl(QStringLiteral("https://x/a.wav"))), true},
        {"a kind nobody knows", QStringLiteral("sticker"), QVariant(photo()), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        field->collectionViewContentArray.clear();
        add(c.type, c.object);
        const RestPromise promise = upload(0);
        ASSERT_TRUE(promise.isRejected());
        EXPECT_EQ(item(0).errorMessage.has_value(), c.itemFails);
        EXPECT_FALSE(item(0).tempId);
        if (!c.itemFails) {
            EXPECT_EQ(promise.error()->httpErrorMassage, QStringLiteral("There is an error"));
        }
    }
    EXPECT_TRUE(uploads().empty());
}

TEST_F(UploadAttachmentsApiIntegrationTest, AVideoGoesAsItsMp4ExportWhichIsRemovedAfter)
{
    if (!platform::VideoTranscoder::available())
        GTEST_SKIP() << "the media libraries of this system have no H.264/MPEG-4 or AAC encoder";
    const QString clip = files.filePath(QStringLiteral("clip.y4m"));
    ASSERT_TRUE(MediaSamples::writeY4mClip(clip, 64, 48, 10, 10));
    add(QStringLiteral("video"), QVariant(QUrl::fromLocalFile(clip)));
    add(QStringLiteral("videoAsset"), QVariant(photo()), QUrl::fromLocalFile(clip));

    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const RestPromise promise = api.uploadTemporaryFile(field.get(), index, QStringLiteral("1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !promise.isPending(); }, 60000));
        EXPECT_TRUE(promise.isFulfilled());
        EXPECT_TRUE(item(index).tempId);
    }
    for (const RecordedRequest &request : uploads()) {
        const auto parts = AttachmentUploadRoutes::partsOf(request);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].contentType, "video/mp4");
        EXPECT_EQ(parts[0].fileName.substr(parts[0].fileName.size() - 4), ".mp4");
        EXPECT_EQ(parts[0].data.substr(4, 4), "ftyp");
    }
    EXPECT_EQ(uploads().size(), 2u);
    EXPECT_TRUE(QDir(CommonMedia::exportFolder()).entryList({QStringLiteral("*.mp4")}, QDir::Files).isEmpty());
}

TEST_F(UploadAttachmentsApiIntegrationTest, AttachSendsTheIdsPublicWithTheCommentOnlyWhenGiven)
{
    constexpr const char *kAttachPath = "/rest/servicedeskapi/request/DESK-1/attachment";
    for (int uploaded = 0; uploaded < 2; ++uploaded) {
        field->collectionViewContentArray.clear();
        add(QStringLiteral("document"), QVariant(QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt"), "abc"))));
        upload(0);
    }
    struct Case {
        const char *what;
        std::optional<QStringList> ids;
        std::optional<QString> comment;
        QByteArray body;
        // The site attaches files; a body without any is refused as a real site refuses it.
        bool attached;
    };
    const std::vector<Case> cases = {
        {"ids and a comment", QStringList{QStringLiteral("t1"), QStringLiteral("t2")}, QStringLiteral("hello"),
         R"({"temporaryAttachmentIds":["t1","t2"],"public":true,"additionalComment":{"body":"hello"}})", true},
        {"no ids", std::nullopt, QStringLiteral("hi"), R"({"public":true,"additionalComment":{"body":"hi"}})", false},
        {"no comment", QStringList{QStringLiteral("t2")}, std::nullopt, R"({"temporaryAttachmentIds":["t2"],"public":true})",
         true},
        {"an empty comment", QStringList{}, QString(),
         R"({"temporaryAttachmentIds":[],"public":true,"additionalComment":{"body":""}})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise promise = api.attachTemporaryFiles(&context, c.ids, QStringLiteral("DESK-1"), c.comment);
        ASSERT_TRUE(settled(promise));
        EXPECT_EQ(promise.isFulfilled(), c.attached);
        if (!c.attached)
            EXPECT_EQ(promise.error()->statusCode, 400);
        const auto sent = site.requestsTo(kAttachPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(QByteArray::fromStdString(sent[0].body), c.body);
        EXPECT_EQ(sent[0].header("X-Atlassian-Token"), "no-check");
        EXPECT_EQ(sent[0].header("X-ExperimentalApi"), "opt-in");
    }
    const auto files = AttachmentUploadRoutes::filesOf(site, "DESK-1");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].id, "t1");
    EXPECT_TRUE(logText().contains(QStringLiteral("Send Comment With Attachment Rest API :")));
    EXPECT_TRUE(logText().contains(QStringLiteral("======> Response Success :")));
}

TEST_F(UploadAttachmentsApiIntegrationTest, AttachFailuresAreRejectedAndLoggedAndKeysAreOneSegment)
{
    site.script("POST", "/rest/servicedeskapi/request/DESK-1/attachment", Reply::json(R"({"errorMessage":"no"})", 400), 1);
    const RestPromise refused = api.attachTemporaryFiles(&context, QStringList{QStringLiteral("t9")}, QStringLiteral("DESK-1"),
                                                         QStringLiteral("a secret-free note"));
    ASSERT_TRUE(settled(refused));
    ASSERT_TRUE(refused.isRejected());
    EXPECT_EQ(refused.error()->statusCode, 400);
    const QString log = logText();
    const qsizetype failure = log.lastIndexOf(QStringLiteral("a secret-free note"));
    EXPECT_GT(failure, log.indexOf(QStringLiteral("Send Comment With Attachment Rest API :"))) << "the body is the failure's parameters";

    const RestPromise odd = api.attachTemporaryFiles(&context, std::nullopt, QStringLiteral("R&D 1"), std::nullopt);
    ASSERT_TRUE(settled(odd));
    EXPECT_EQ(path(site.requests().back().target), "/rest/servicedeskapi/request/R%26D%201/attachment");
    EXPECT_TRUE(AttachmentUploadRoutes::filesOf(site, "R&D 1").empty());
}

TEST_F(UploadAttachmentsApiIntegrationTest, TheSessionGoesToTheSiteButNeverIntoTheLog)
{
    const std::string secret = site.createSession("demo");
    QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(secret));
    cookie.setDomain(QStringLiteral("127.0.0.1"));
    cookie.setPath(QStringLiteral("/"));
    CookieStore().saveCookies({cookie});
    add(QStringLiteral("document"), QVariant(QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt"), "abc"))));
    site.script("POST", kUploadPath, Reply::html("<html>down</html>", 500), 1);
    site.script("POST", "/rest/servicedeskapi/request/DESK-1/attachment", Reply::json(R"({"errorMessage":"no"})", 400), 1);

    EXPECT_TRUE(upload(0).isRejected());
    EXPECT_TRUE(upload(0).isFulfilled());
    const RestPromise attached = api.attachTemporaryFiles(&context, QStringList{QStringLiteral("t1")}, QStringLiteral("DESK-1"), {});
    ASSERT_TRUE(settled(attached));
    for (const RecordedRequest &request : site.requests())
        EXPECT_NE(request.header("Cookie").find(secret), std::string::npos) << request.target;
    EXPECT_FALSE(logText().isEmpty());
    EXPECT_FALSE(logText().contains(QString::fromStdString(secret)));
}

TEST_F(UploadAttachmentsApiIntegrationTest, TheSiteRefusesUploadsWithoutItsTwoHeaders)
{
    struct Case {
        platform::HttpHeaders headers;
        int status;
    };
    const std::vector<Case> cases = {
        {{}, 403},
        {{{"X-Atlassian-Token", "no-check"}}, 412},
        {{{"X-ExperimentalApi", "opt-in"}}, 403},
        // The old spelling is not the documented value.
        {{{"X-Atlassian-Token", "nocheck"}, {"X-ExperimentalApi", "opt-in"}}, 403},
        {{{"X-Atlassian-Token", "no-check"}, {"X-ExperimentalApi", "opt-in"}}, 201},
    };
    for (const Case &c : cases) {
        platform::HttpRequest request;
        request.method = "POST";
        request.url = QUrl(serverUrl() + QString::fromLatin1(kUploadPath));
        request.headers = c.headers;
        request.body = platform::HttpRequest::Body::Multipart;
        request.parts = {platform::MultipartPart{"file", QStringLiteral("a.txt"), {}, "abc", "text/plain"}};
        request.acceptStatus = [](int) { return true; };
        const auto reply = services->http().send(request);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reply.isPending(); }, 5000));
        ASSERT_TRUE(reply.isFulfilled());
        EXPECT_EQ(reply.value()->status, c.status);
    }
    EXPECT_EQ(AttachmentUploadRoutes::temporaryFiles(site).size(), 1u);
}

} // namespace
