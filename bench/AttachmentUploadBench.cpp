// What an attachment's upload costs against the plain work it rests on: a 200 MB document
// sent to the fake site (in a process of its own) by the upload client, against the same
// file posted as a bare multipart request of the HTTP client, with the resident memory the
// upload adds (the goal: under 32 MB, so the file is streamed, and within 1.1x the bare
// post's time); and a 12-megapixel photo encoded as the upload sends it, against a bare
// QImageWriter (the goal: under 400 ms, within 1.2x). And the uploader's walk over twenty
// 5 MB files against the same uploads sent back to back by the upload client alone (the
// goal: within 1.1x, under 20 ms from one file's end to the next file's start).
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentUploader.h"
#include "attachments/UploadAttachmentsApi.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"

#include "BenchMain.h"
#include "BenchServices.h"
#include "SiteProcess.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Compares the upload client, the photo encoder and the uploader's walk each with a plainer way of
// doing the same work. Before handing over to the benchmarks, main starts the site process, fills
// gSite and gFolder and saves the site's address in the store; the benchmarks rely on that order.
// Test files are written into the shared folder on first use and reused after that. Uploads finish
// through the event loop, so the benchmarks that send wait in waitNotingMemory, which turns the
// loop and samples memory between turns.
constexpr qint64 kDocumentBytes = qint64(200) * 1024 * 1024;

// Both are set by main before any benchmark runs. gFolder is borrowed from BenchServices, which
// stays alive until main returns, so it must not be deleted here.
QString gSite;
QTemporaryDir *gFolder = nullptr;

QString document()
{
    // The file is written on the first call only. Callers ask for the path before their loop,
    // which keeps the writing out of the measured time.
    static const QString path = [] {
        const QString made = gFolder->filePath(QStringLiteral("large.bin"));
        QFile file(made);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1024 * 1024, 'k');
        // Written as 200 blocks of 1 MiB, so this process never holds the whole document and the
        // later memory figures are not raised by it.
        for (qint64 written = 0; written < kDocumentBytes; written += block.size())
            file.write(block);
        return made;
    }();
    return path;
}

// The resident set of this process in kilobytes.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   51200 kB" loses its six-character key, is trimmed and split at the
    // space, which gives 51200. Zero means the figure could not be read.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Waits in the event loop until done, noting the highest resident set seen meanwhile.
template <typename Done>
qint64 waitNotingMemory(Done done)
{
    // Sampled once before the first test, so work that is already done still returns a real
    // figure.
    qint64 highest = residentKb();
    while (!done()) {
        // Replies arrive only while events are processed. Five milliseconds caps a turn, not a
        // sleep: the loop spins when nothing is pending, and a peak that rises and falls within
        // one turn is not seen.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        highest = std::max(highest, residentKb());
    }
    return highest;
}

void DocumentThroughUploadClient(benchmark::State &state)
{
    const QString path = document();
    double growthMb = 0;
    for (auto _ : state) {
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        AttachmentField field(settings);
        CreateAttachmentObject item;
        item.objectType = QStringLiteral("document");
        item.objectAny = QVariant(QUrl::fromLocalFile(path));
        field.collectionViewContentArray.append(item);
        UploadAttachmentsApi api;
        // Taken after the field and the client exist, so the growth covers the upload and not its
        // setup.
        const qint64 before = residentKb();
        const RestPromise upload = api.uploadTemporaryFile(&field, 0, QStringLiteral("1"));
        const qint64 highest = waitNotingMemory([&] { return !upload.isPending(); });
        if (!upload.isFulfilled())
            state.SkipWithError("the upload failed");
        // Keeps the worst iteration, converted from kilobytes: a rise from 51200 to 61440 gives
        // 10.0.
        growthMb = std::max(growthMb, double(highest - before) / 1024.0);
    }
    state.counters["rss_growth_MB"] = growthMb;
}

void DocumentAsBareMultipartPost(benchmark::State &state)
{
    const QString path = document();
    for (auto _ : state) {
        platform::HttpRequest request;
        request.method = "POST";
        request.url = QUrl(gSite + QStringLiteral("/rest/servicedeskapi/servicedesk/1/attachTemporaryFile"));
        request.headers = {{"X-Atlassian-Token", "nocheck"}, {"X-ExperimentalApi", "opt-in"}};
        request.body = platform::HttpRequest::Body::Multipart;
        // The part names the document by its path and leaves the content member empty, so this
        // code never loads the 200 MB itself.
        request.parts = {platform::MultipartPart{"file", QStringLiteral("large.bin"), path, {}, "application/octet-stream"}};
        const auto reply = platform::Services::current().http->send(request);
        // The memory figure is dropped, but the same loop is used so that both ways pay the same
        // cost for waiting and sampling.
        waitNotingMemory([&] { return !reply.isPending(); });
        if (!reply.isFulfilled())
            state.SkipWithError("the post failed");
    }
}

QImage twelveMegapixels()
{
    // The image starts with undefined pixels; the gradient then covers all 12,000,000 of them, so
    // every run encodes the same picture.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(photo.rect(), gradient);
    painter.fillRect(QRect(1000, 800, 1600, 900), QColor(0xb0, 0x7a, 0x45));
    return photo;
}

void PhotoAsTheUploadEncodesIt(benchmark::State &state)
{
    const QImage photo = twelveMegapixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(UploadAttachmentsApi::photoJpeg(photo).size());
}

void PhotoThroughBareImageWriter(benchmark::State &state)
{
    const QImage photo = twelveMegapixels();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // Quality comes from the upload client's own constant, so a change there keeps the two
        // encoders comparable.
        writer.setQuality(UploadAttachmentsApi::photoQuality);
        writer.write(photo);
        benchmark::DoNotOptimize(bytes.size());
    }
}

constexpr int kWalkFiles = 20;

const QStringList &walkFiles()
{
    static const QStringList paths = [] {
        QStringList made;
        // One 5 MiB buffer serves all twenty files, which together take 100 MiB on disk.
        const QByteArray bytes(5 * 1024 * 1024, 'w');
        for (int i = 0; i < kWalkFiles; ++i) {
            const QString path = gFolder->filePath(QStringLiteral("walk-%1.bin").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            made.append(path);
        }
        return made;
    }();
    return paths;
}

std::shared_ptr<AttachmentField> walkField()
{
    // Each call builds a new field whose items carry only a type and a file URL, so no upload
    // state passes from one iteration to the next.
    AttachmentField::Settings settings;
    settings.fieldId = QStringLiteral("attachment");
    auto field = std::make_shared<AttachmentField>(settings);
    for (const QString &path : walkFiles()) {
        CreateAttachmentObject item;
        item.objectType = QStringLiteral("document");
        item.objectAny = QVariant(QUrl::fromLocalFile(path));
        field->collectionViewContentArray.append(item);
    }
    return field;
}

// The longest time from one item's settling to the next item's start, in milliseconds.
class GapWatch {
public:
    explicit GapWatch(AttachmentField *field)
    {
        timer_.start();
        // The connection lasts as long as the field but captures this watch, so the field must not
        // report upload changes after the watch is gone.
        QObject::connect(field, &AttachmentField::uploadStateChanged, field, [this, field](int index) {
            const auto &item = field->collectionViewContentArray.at(index);
            // Progress of exactly 0.0 marks a start and absent progress marks an end. With an end
            // at 80 ms and the next start at 95 ms, the gap is 15. The initial -1 in lastEnd_
            // keeps the first file's start from being counted, as nothing has ended before it.
            if (item.uploadProgress && *item.uploadProgress == 0.0 && lastEnd_ >= 0)
                longest_ = std::max(longest_, double(timer_.nsecsElapsed() - lastEnd_) / 1e6);
            if (!item.uploadProgress)
                lastEnd_ = timer_.nsecsElapsed();
        });
    }
    double longest() const { return longest_; }

private:
    QElapsedTimer timer_;
    qint64 lastEnd_ = -1;
    double longest_ = 0;
};

void WalkOfTwentyFiles(benchmark::State &state)
{
    double gap = 0;
    for (auto _ : state) {
        auto field = walkField();
        GapWatch watch(field.get());
        AttachmentUploader uploader;
        uploader.attachmentType = field;
        uploader.portalId = QStringLiteral("1");
        // Empty until the callback runs, which tells a walk still going from one that ended in
        // failure. The uploader needs its field and portal id before the walk is started.
        std::optional<bool> outcome;
        uploader.retryUploadAttachments(0, [&outcome](bool success) { outcome = success; });
        waitNotingMemory([&] { return outcome.has_value(); });
        if (!outcome.value_or(false))
            state.SkipWithError("the walk failed");
        gap = std::max(gap, watch.longest());
    }
    state.counters["longest_gap_ms"] = gap;
}

void TwentyFilesBackToBack(benchmark::State &state)
{
    double gap = 0;
    for (auto _ : state) {
        auto field = walkField();
        GapWatch watch(field.get());
        UploadAttachmentsApi api;
        for (int i = 0; i < kWalkFiles; ++i) {
            // The next upload begins only once this one is no longer pending, so one file is in
            // flight at a time, with no uploader logic between them.
            const RestPromise upload = api.uploadTemporaryFile(field.get(), i, QStringLiteral("1"));
            waitNotingMemory([&] { return !upload.isPending(); });
        }
        gap = std::max(gap, watch.longest());
    }
    state.counters["longest_gap_ms"] = gap;
}

// Wall time is used for the uploads because much of their cost is waiting for another process,
// which CPU time would leave out.
BENCHMARK(WalkOfTwentyFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(TwentyFilesBackToBack)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DocumentThroughUploadClient)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DocumentAsBareMultipartPost)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PhotoAsTheUploadEncodesIt)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PhotoThroughBareImageWriter)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when it is constructed.
    BenchMain::offscreen();
    QApplication app(argc, argv);
    BenchServices services;
    gFolder = &services.folder();
    const SiteProcess site(QStringLiteral(KELVARON_TESTSITE_BINARY));
    // No address means there is no site to send to, so the run ends with a failing status before
    // any benchmark starts.
    if (site.address().isEmpty())
        return 1;
    gSite = site.address();
    {
        // The fields in these benchmarks are made without a UserInfo, so the address is saved as
        // the stored one. The inner scope ends this stack before the run begins.
        CoreDataStack store;
        auto info = store.fetchOrCreate<UserInfo>();
        info->url = gSite;
        store.saveContext();
    }

    const int status = BenchMain::run(argc, argv);
    CoreDataStack::closeAll();
    return status;
}
