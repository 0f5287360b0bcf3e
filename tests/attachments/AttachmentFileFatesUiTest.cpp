#include "AttachmentSiteFixture.h"
#include "AttachmentUploadRoutes.h"
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/AttachmentUploader.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Services.h"
#include "platform/core/VideoTranscoder.h"
#include "platform/ui/ViewController.h"
#include "site/CommonMedia.h"
#include "support/MediaSamples.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace {

using testsite::AttachmentUploadRoutes;
using testsite::RecordedRequest;
using testsite::Reply;

constexpr const char *kFileFatesUploadPath = "/rest/servicedeskapi/servicedesk/1/attachTemporaryFile";

enum class FileKind { Photo, TransparentPicture, Document, Audio, Recording, Video, RecordedVideo };
// What happens to the picked file before it is sent.
enum class FileFate { AsPicked, Moved, Deleted, OtherKind, Grown, Unreadable };
// Where the user presses the item's Cancel.
enum class CancelStage { Never, Reading, Converting, Uploading };

// The names of the cases, in the order of their enumerations.
constexpr const char *kFileKindNames[] = {"photo", "transparent picture", "document", "audio",
                                          "recording", "video", "recorded video"};
constexpr const char *kFileFateNames[] = {"as picked", "moved", "deleted", "replaced by another kind", "grown",
                                          "unreadable"};
constexpr const char *kCancelStageNames[] = {"no cancel", "cancel while reading", "cancel while converting",
                                             "cancel while uploading"};

bool isPicture(FileKind kind) { return kind == FileKind::Photo || kind == FileKind::TransparentPicture; }
bool isVideo(FileKind kind) { return kind == FileKind::Video || kind == FileKind::RecordedVideo; }

// Every kind of attachment, through the uploader the comment box and the create screen use,
// against the fake site, whatever became of its file between the pick and the send and
// wherever the user cancels. One invariant: the site gets the file as it is, or the user is
// told why not; Cancel ends the run at once.
class AttachmentFileFatesUiTest : public AttachmentSiteFixture {
protected:
    // A fresh uploader for each case: a case that failed half-way leaves no run behind.
    void renewUploader()
    {
        uploader = std::make_unique<AttachmentUploader>();
        uploader->attachmentType = field;
        uploader->portalId = QStringLiteral("1");
        uploader->currentViewController = host;
    }

    void TearDown() override
    {
        uploader.reset();
        // A conversion left running by a cancelled case ends before the folders go.
        UiDriver::waitUntil([] { return CommonMedia::conversionsRunning() == 0; }, 60000);
        AttachmentSiteFixture::TearDown();
    }

    // The picked file of kind, written where the user keeps it (a recording in the app's own
    // folder), and its item in the field, read as a pick is.
    QString pick(FileKind kind, int n)
    {
        const QString stem = QStringLiteral("case%1").arg(n);
        QString path;
        CreateAttachmentObject item;
        switch (kind) {
        case FileKind::Photo: {
            path = folder.filePath(stem + QStringLiteral(".jpg"));
            QImage photo(1200, 900, QImage::Format_RGB32);
            photo.fill(QColor(30, 90, 160));
            photo.save(path, "JPEG");
            break;
        }
        case FileKind::TransparentPicture: {
            path = folder.filePath(stem + QStringLiteral(".png"));
            QImage picture(400, 300, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            for (int x = 0; x < 400; ++x)
                picture.setPixelColor(x, 150, Qt::black);
            picture.save(path, "PNG");
            break;
        }
        case FileKind::Document: {
            path = folder.filePath(stem + QStringLiteral(".pdf"));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("%PDF-1.4 " + QByteArray(4000, 'd'));
            file.close();
            field->addPickedDocument(QUrl::fromLocalFile(path));
            settle();
            return path;
        }
        case FileKind::Audio:
        case FileKind::Recording:
            path = (kind == FileKind::Recording ? platform::Services::current().paths->tempDir() : folder.path())
                   + u'/' + stem + QStringLiteral(".wav");
            MediaSamples::writeWavTone(path, 8000, 0.3);
            item.objectType = QStringLiteral("audio");
            item.objectAny = QVariant(QUrl::fromLocalFile(path));
            break;
        case FileKind::Video:
        case FileKind::RecordedVideo:
            path = folder.filePath(stem + QStringLiteral(".avi"));
            MediaSamples::writeAviClip(path, 160, 120, 10, 10, 8000);
            if (kind == FileKind::RecordedVideo) {
                item.objectType = QStringLiteral("video");
                item.objectAny = QVariant(QUrl::fromLocalFile(path));
            }
            break;
        }
        if (isPicture(kind) || kind == FileKind::Video) {
            field->addPickedAssets({path});
        } else {
            item.isRemote = false;
            field->collectionViewContentArray.append(item);
            emit field->presentationChanged();
        }
        settle();
        return path;
    }

    // Until the pick is in and its cell shows.
    void settle()
    {
        EXPECT_TRUE(UiDriver::waitUntil([&] {
            const QList<AttachmentCell *> cells = row()->cells();
            return std::none_of(field->collectionViewContentArray.cbegin(), field->collectionViewContentArray.cend(),
                                &AttachmentField::isPending)
                   && !cells.isEmpty() && cells.at(0)->isVisible();
        }, 30000));
    }

    // What happens to the file at path before the send.
    void befall(const QString &path, FileFate fate)
    {
        switch (fate) {
        case FileFate::AsPicked:
            break;
        case FileFate::Moved:
            QFile::rename(path, path + QStringLiteral(".moved"));
            break;
        case FileFate::Deleted:
            QFile::remove(path);
            break;
        case FileFate::OtherKind: {
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write("plain text where a picture, a sound or a film was");
            break;
        }
        case FileFate::Grown: {
            QFile file(path);
            file.open(QIODevice::Append);
            file.write(QByteArray(2048, '\0'));
            break;
        }
        case FileFate::Unreadable:
            QFile::remove(path);
            QDir().mkpath(path);
            break;
        }
    }

    AttachmentFieldWidget *row() { return rowOf<AttachmentFieldWidget>(field.get()); }
    std::vector<RecordedRequest> uploads() const { return site.requestsTo(kFileFatesUploadPath); }

    void walkFates(const std::vector<FileKind> &kinds);

    std::unique_ptr<AttachmentUploader> uploader;
    std::vector<bool> outcomes;
    QTemporaryDir folder;
};

// Every fate of each of kinds, and a Cancel at every stage a kind goes through.
void AttachmentFileFatesUiTest::walkFates(const std::vector<FileKind> &kinds)
{
    struct Case {
        FileKind kind;
        FileFate fate;
        CancelStage cancel;
    };
    std::vector<Case> cases;
    for (FileKind kind : kinds) {
        for (FileFate fate : {FileFate::AsPicked, FileFate::Moved, FileFate::Deleted, FileFate::OtherKind,
                              FileFate::Grown, FileFate::Unreadable})
            cases.push_back({kind, fate, CancelStage::Never});
        if (isPicture(kind))
            cases.push_back({kind, FileFate::AsPicked, CancelStage::Reading});
        if (isVideo(kind))
            cases.push_back({kind, FileFate::AsPicked, CancelStage::Converting});
        cases.push_back({kind, FileFate::AsPicked, CancelStage::Uploading});
    }

    // One case's walk; a failed assertion ends only its case.
    const auto walk = [&](const Case &c, int n) {
        renewUploader();
        field->collectionViewContentArray.clear();
        emit field->presentationChanged();
        site.clearRequests();
        outcomes.clear();
        const std::size_t keptBefore = AttachmentUploadRoutes::temporaryFiles(site).size();
        const QString path = pick(c.kind, n);
        ASSERT_EQ(field->collectionViewContentArray.size(), 1);
        befall(path, c.fate);
        QByteArray asItIs;
        if (QFile file(path); file.open(QIODevice::ReadOnly))
            asItIs = file.readAll();
        if (c.cancel == CancelStage::Uploading)
            site.script("POST", kFileFatesUploadPath, Reply{.hang = true}, 1);

        uploader->retryUploadAttachments(0, [this](bool success) { outcomes.push_back(success); });
        if (c.cancel != CancelStage::Never) {
            if (c.cancel == CancelStage::Uploading)
                ASSERT_TRUE(UiDriver::waitUntil([&] { return uploads().size() == 1u; }, 60000));
            AttachmentCell *cell = row()->cells().value(0);
            ASSERT_NE(cell, nullptr);
            ASSERT_TRUE(cell->cancelButton()->isVisible()) << "the item going up offers its Cancel";
            const bool converting = CommonMedia::conversionsRunning() > 0;
            cell->cancelButton()->click();
            if (c.cancel == CancelStage::Uploading)
                ASSERT_TRUE(UiDriver::waitUntil([&] { return !outcomes.empty(); }, 2000));
            // Nothing the file is being made ready by may hold the run: it ended with the press.
            ASSERT_EQ(outcomes.size(), 1u) << "the run went on after Cancel";
            EXPECT_FALSE(outcomes[0]);
            if (c.cancel == CancelStage::Converting)
                EXPECT_TRUE(converting) << "the case cancelled no conversion";
            EXPECT_TRUE(row()->buttonRetry()->isVisible());
            EXPECT_TRUE(row()->buttonAddAttachment()->isEnabled());
            EXPECT_FALSE(field->collectionViewContentArray.at(0).uploadProgress);
            // What the stopped item was being made ready for never goes afterwards.
            ASSERT_TRUE(UiDriver::waitUntil([] { return CommonMedia::conversionsRunning() == 0; }, 60000));
            QTest::qWait(50);
            EXPECT_EQ(uploads().size(), c.cancel == CancelStage::Uploading ? 1u : 0u);
            EXPECT_EQ(AttachmentUploadRoutes::temporaryFiles(site).size(), keptBefore);
            EXPECT_TRUE(QDir(CommonMedia::exportFolder()).entryList({QStringLiteral("*.mp4")}, QDir::Files).isEmpty());
            return;
        }

        ASSERT_TRUE(UiDriver::waitUntil([&] { return !outcomes.empty(); }, 30000));
        const CreateAttachmentObject &item = field->collectionViewContentArray.at(0);
        const bool gone = c.fate == FileFate::Moved || c.fate == FileFate::Deleted || c.fate == FileFate::Unreadable
                          || (c.fate == FileFate::OtherKind && (isPicture(c.kind) || isVideo(c.kind)));
        if (gone) {
            EXPECT_FALSE(outcomes[0]) << "nothing of what was picked is there to send";
            ASSERT_TRUE(item.errorMessage) << "the user is told why";
            EXPECT_FALSE(item.errorMessage->httpErrorMassage.value_or(QString()).isEmpty());
            EXPECT_TRUE(row()->buttonRetry()->isVisible());
            EXPECT_EQ(AttachmentUploadRoutes::temporaryFiles(site).size(), keptBefore) << "the site kept nothing";
            return;
        }
        ASSERT_TRUE(outcomes[0]) << item.errorMessage.value_or(HttpErrorHandler()).httpErrorMassage.value_or(QString()).toStdString();
        ASSERT_EQ(uploads().size(), 1u);
        const auto parts = AttachmentUploadRoutes::partsOf(uploads().at(0));
        ASSERT_EQ(parts.size(), 1u);
        const QByteArray sent = QByteArray::fromStdString(parts[0].data);
        if (isPicture(c.kind)) {
            EXPECT_EQ(QImage::fromData(sent).size(), QImage(path).size()) << "the picture itself, not its thumbnail";
        } else if (isVideo(c.kind)) {
            EXPECT_EQ(parts[0].contentType, "video/mp4");
            EXPECT_EQ(sent.mid(4, 4), "ftyp");
        } else {
            EXPECT_EQ(sent, asItIs) << "the file as it is when sent";
        }
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(kFileKindNames[int(c.kind)]) + ", " + kFileFateNames[int(c.fate)] + ", "
                     + kCancelStageNames[int(c.cancel)]);
        walk(c, ++n);
    }
}

TEST_F(AttachmentFileFatesUiTest, EveryKindGoesAsItIsOrSaysWhyAndCancelEndsTheRunAtEveryStage)
{
    walkFates({FileKind::Photo, FileKind::TransparentPicture, FileKind::Document, FileKind::Audio, FileKind::Recording});
}

// A film goes up as the site plays it, so its rows need the video module: without it they
// are reported as not run rather than passed.
TEST_F(AttachmentFileFatesUiTest, EveryVideoKindGoesConvertedOrSaysWhyAndCancelEndsTheRunAtEveryStage)
{
    if (!platform::VideoTranscoder::available())
        GTEST_SKIP() << "the video module is not built here: the rows of a picked and a recorded video did not run";
    walkFates({FileKind::Video, FileKind::RecordedVideo});
}

} // namespace
