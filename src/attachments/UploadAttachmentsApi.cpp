#include "attachments/UploadAttachmentsApi.h"

#include "attachments/AttachmentField.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"
#include "site/Bundle.h"
#include "site/CommonMedia.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent>

#include <memory>

using platform::Json;
using platform::MultipartPart;
using platform::UrlBuilder;
using ItemResolver = platform::Resolver<Json, HttpErrorHandler>;
using Settled = platform::Settled<Json, HttpErrorHandler>;

namespace {

const platform::HttpHeaders kSiteHeaders = {{"X-Atlassian-Token", "no-check"}, {"X-ExperimentalApi", "opt-in"}};

// A failure found before anything went out: no status, no answer; described by key.
HttpErrorHandler unsent(const QString &why, const char *key = "uploadFileUnreadable")
{
    return HttpErrorHandler::fromOtherError(why, Bundle::localized(QString::fromLatin1(key)));
}

// Watches one upload for progress: when neither a byte goes out nor one comes back for the
// stall interval, the request is cut and the upload fails as having had no answer.
class StallWatch {
public:
    StallWatch(QObject *context, qint64 intervalMs, const SentRequest &sent)
        : context_(context), intervalMs_(intervalMs), sent_(sent)
    {
    }
    ~StallWatch() { stop(); }

    void moved()
    {
        platform::Clock *clock = platform::Services::current().clock;
        if (stopped_ || !clock || !context_ || intervalMs_ <= 0)
            return;
        if (timer_)
            clock->cancel(timer_);
        clock_ = clock;
        // The timer holds the watch weakly: a settled upload's watch goes with it.
        std::weak_ptr<bool> alive = alive_;
        timer_ = clock->singleShot(intervalMs_, context_, [this, alive] {
            if (alive.expired())
                return;
            timer_ = 0;
            stalled_ = true;
            sent_.cancel();
        });
    }
    void stop()
    {
        stopped_ = true;
        if (timer_ && clock_)
            clock_->cancel(timer_);
        timer_ = 0;
    }
    bool stalled() const { return stalled_; }

private:
    QPointer<QObject> context_;
    qint64 intervalMs_;
    SentRequest sent_;
    platform::Clock *clock_ = nullptr;
    quint64 timer_ = 0;
    bool stopped_ = false;
    bool stalled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A cut stalled upload: no answer, whatever the cancellation looked like to the client.
HttpErrorHandler uploadAttachmentsApiNoAnswer(const HttpErrorHandler &cut)
{
    HttpErrorHandler error = cut;
    error.statusCode.reset();
    error.responseHeader.reset();
    error.json.reset();
    error.httpErrorMassage = Bundle::localized(QStringLiteral("httpErrorNoAnswer"));
    return error;
}

qint64 stallIntervalMs()
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    const qint64 seconds = settings ? settings->number(QStringLiteral("uploadStallSeconds"), UploadAttachmentsApi::defaultStallSeconds)
                                    : UploadAttachmentsApi::defaultStallSeconds;
    return seconds * 1000;
}

// The one outcome of one item. Every road (sent, refused, the field or the export gone)
// ends here, and a road that drops its last copy unsettled still rejects the promise, so
// whoever walks the items never waits for good.
class ItemOutcome {
public:
    ItemOutcome(AttachmentField *field, quint64 token, const ItemResolver &resolver)
        : state_(std::make_shared<State>(field, token, resolver))
    {
    }

    AttachmentField *field() const { return state_->field.data(); }

    void succeed(const QString &tempId, const Json &answer) const
    {
        if (state_->resolver.isSettled())
            return;
        if (state_->field)
            state_->field->setItemUploadResult(state_->token, tempId, std::nullopt);
        state_->resolver.fulfil(answer);
    }

    void fail(const HttpErrorHandler &error) const
    {
        if (state_->resolver.isSettled())
            return;
        if (state_->field)
            state_->field->setItemUploadResult(state_->token, std::nullopt, error);
        state_->resolver.reject(error);
    }

    // The outcome of a request that wrote the item itself: only the promise is settled.
    void follow(const RestPromise &request) const
    {
        request.observe([state = state_](const Settled &settled) {
            if (settled.value)
                state->resolver.fulfil(*settled.value);
            else
                state->resolver.reject(*settled.error);
        });
    }

private:
    struct State {
        State(AttachmentField *field, quint64 token, const ItemResolver &resolver)
            : field(field), token(token), resolver(resolver)
        {
        }
        ~State()
        {
            if (!resolver.isSettled())
                resolver.reject(unsent(QStringLiteral("The upload ended without an answer"), "httpErrorNoAnswer"));
        }
        QPointer<AttachmentField> field;
        // The item is found by its token: the list may have moved since the upload began.
        quint64 token;
        ItemResolver resolver;
    };
    std::shared_ptr<State> state_;
};

} // namespace

QString UploadAttachmentsApi::photoFileName()
{
    const platform::Clock *clock = platform::Services::current().clock;
    const QDateTime now = (clock ? clock->now() : QDateTime::currentDateTime()).toLocalTime();
    QString app = QGuiApplication::applicationDisplayName();
    if (app.isEmpty())
        app = QStringLiteral("Kelvaron");
    // The POSIX locale keeps the name ASCII whatever the user's language writes for "PM".
    return QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd_AP_HH-mm-ss")) + QLatin1Char('_')
           + app.replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".jpg");
}

QByteArray UploadAttachmentsApi::photoJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(photoQuality);
    if (image.isNull())
        return {};
    // JPEG has no transparency: a transparent ground would arrive black, and black lines
    // drawn on it with it. The picture goes as it looks on a page.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.setDevicePixelRatio(image.devicePixelRatio());
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        return writer.write(flat) ? bytes : QByteArray();
    }
    if (!writer.write(image))
        return {};
    return bytes;
}

MultipartPart UploadAttachmentsApi::filePart(const QString &path)
{
    MultipartPart part;
    part.name = "file";
    part.filePath = path;
    part.fileName = QFileInfo(path).fileName();
    part.contentType = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
    return part;
}

RestPromise UploadAttachmentsApi::uploadTemporaryFile(AttachmentField *field, int index, const QString &serviceDeskId,
                                                      const SentRequest &sent) const
{
    auto [promise, resolver] = RestPromise::pending();
    if (!field || index < 0 || index >= field->collectionViewContentArray.size()) {
        resolver.reject(HttpErrorHandler::fromOtherError(QStringLiteral("no such item"), QStringLiteral("There is an error")));
        return promise;
    }
    const quint64 token = field->itemTokenAt(index);
    const CreateAttachmentObject item = field->collectionViewContentArray.at(index);
    const QString kind = item.objectType.value_or(QString());
    const ItemOutcome outcome(field, token, resolver);
    const UploadAttachmentsApi api = *this;

    if (kind == QLatin1String("image")) {
        // The item holds its file and a small picture: the whole one is read on the worker
        // that encodes it, and lives only as long as that.
        const QString file = item.objectURL && item.objectURL->isLocalFile() ? item.objectURL->toLocalFile() : QString();
        const QImage held = item.objectAny && item.objectAny->canConvert<QImage>() ? item.objectAny->value<QImage>() : QImage();
        if (file.isEmpty() && held.isNull()) {
            outcome.fail(unsent(QStringLiteral("The photo has no picture")));
            return promise;
        }
        // An animation would go up as its first picture: it goes as the file it is.
        if (!file.isEmpty() && !AttachmentField::ownsFile(item)) {
            QImageReader probe(file);
            if (probe.supportsAnimation() && probe.imageCount() > 1) {
                field->setItemUploadProgress(token, 0.0);
                outcome.follow(postTemporaryFile(field, token, serviceDeskId, filePart(file), sent));
                return promise;
            }
        }
        field->setItemUploadProgress(token, 0.0);
        MultipartPart part;
        part.name = "file";
        part.fileName = photoFileName();
        part.contentType = "image/jpeg";
        // A camera photo takes a while to encode; the window keeps drawing meanwhile. The
        // watcher goes with the field, and the outcome with it.
        auto *watcher = new QFutureWatcher<QByteArray>(field);
        QObject::connect(watcher, &QFutureWatcher<QByteArray>::finished, watcher,
                         [watcher, api, part, serviceDeskId, sent, outcome, token]() mutable {
                             watcher->deleteLater();
                             part.data = watcher->result();
                             if (part.data.isEmpty()) {
                                 outcome.fail(unsent(QStringLiteral("The photo cannot be encoded")));
                                 return;
                             }
                             outcome.follow(api.postTemporaryFile(outcome.field(), token, serviceDeskId, part, sent));
                         });
        watcher->setFuture(QtConcurrent::run([file, held] {
            const QImage whole = file.isEmpty() ? held : AttachmentField::readPhoto(file, AttachmentField::uploadBounds());
            return photoJpeg(whole.isNull() ? held : whole);
        }));
        return promise;
    }

    if (kind == QLatin1String("audio") || kind == QLatin1String("document")) {
        const QUrl url = item.objectAny && item.objectAny->canConvert<QUrl>() ? item.objectAny->toUrl() : QUrl();
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) {
            outcome.fail(unsent(QStringLiteral("The file is not on this computer")));
            return promise;
        }
        field->setItemUploadProgress(token, 0.0);
        outcome.follow(postTemporaryFile(field, token, serviceDeskId, filePart(url.toLocalFile()), sent));
        return promise;
    }

    if (kind == QLatin1String("video") || kind == QLatin1String("videoAsset")) {
        // A recorded video is its own file; a picked one keeps its file beside its poster.
        QUrl source;
        if (kind == QLatin1String("videoAsset"))
            source = item.objectURL.value_or(QUrl());
        else if (item.objectAny && item.objectAny->canConvert<QUrl>())
            source = item.objectAny->toUrl();
        field->setItemUploadProgress(token, 0.0);
        VideoUpload upload;
        upload.uploadTemporaryVideo = [api, outcome, token, serviceDeskId, sent](const std::optional<QString> &path) {
            if (!path) {
                outcome.fail(unsent(QStringLiteral("The video cannot be converted")));
                return;
            }
            const QString exported = *path;
            // The export is ours alone; it goes once its upload has ended, either way.
            const RestPromise request = api.postTemporaryFile(outcome.field(), token, serviceDeskId, filePart(exported), sent);
            request.observe([exported](const Settled &) { QFile::remove(exported); });
            outcome.follow(request);
        };
        upload.cellGone = [outcome] { outcome.fail(unsent(QStringLiteral("The field went before its video was converted"), "uploadFailed")); };
        CommonMedia::exportVideoToMp4(source, field, upload);
        return promise;
    }

    resolver.reject(HttpErrorHandler::fromOtherError(QStringLiteral("unknown kind"), QStringLiteral("There is an error")));
    return promise;
}

RestPromise UploadAttachmentsApi::postTemporaryFile(AttachmentField *field, quint64 itemToken, const QString &serviceDeskId,
                                                    const MultipartPart &part, const SentRequest &sent) const
{
    auto [promise, resolver] = RestPromise::pending();
    if (!field) {
        resolver.reject(unsent(QStringLiteral("The field is gone"), "uploadFailed"));
        return promise;
    }
    const ItemOutcome outcome(field, itemToken, resolver);
    // Stopped while its file was still being made ready (the item no longer going up):
    // nothing goes.
    const int index = field->indexOfItem(itemToken);
    if (index >= 0 && !field->collectionViewContentArray.at(index).uploadProgress) {
        outcome.fail(unsent(QStringLiteral("The upload was stopped before it went out"), "httpErrorCancelled"));
        return promise;
    }
    RestCall call(field, "POST",
                  UrlBuilder(siteAddress())
                      .segments({QStringLiteral("rest"), QStringLiteral("servicedeskapi"), QStringLiteral("servicedesk"),
                                 serviceDeskId, QStringLiteral("attachTemporaryFile")})
                      .build());
    call.headers(kSiteHeaders);
    call.request.body = platform::HttpRequest::Body::Multipart;
    call.request.parts = {part};
    call.request.progressContext = field;
    // A large file on a slow link takes as long as it takes: only an upload that stops
    // moving fails, as having no answer, after the stall interval.
    call.request.timeoutMs = 0;
    const auto watch = std::make_shared<StallWatch>(field, stallIntervalMs(), sent);
    QPointer<AttachmentField> guard(field);
    call.request.onUploadProgress = [guard, itemToken, watch](qint64 done, qint64 total) {
        watch->moved();
        if (guard && total > 0)
            guard->setItemUploadProgress(itemToken, double(done) / double(total));
    };
    call.request.onDownloadProgress = [watch](qint64, qint64) { watch->moved(); };
    // The failure group names the address only: the file's bytes have no place in the log.
    call.requestInLog = LogValue(call.request.url);
    call.successMessage.clear();
    sent.attach(call);
    watch->moved();
    RestApi::judgedJson(call).observe([outcome, watch](const platform::Settled<JudgedAnswer, HttpErrorHandler> &settled) {
        watch->stop();
        if (settled.error) {
            outcome.fail(watch->stalled() ? uploadAttachmentsApiNoAnswer(*settled.error) : *settled.error);
            return;
        }
        const JudgedAnswer &answer = *settled.value;
        const std::optional<QString> id = answer.json["temporaryAttachments"][0]["temporaryAttachmentId"].string();
        if (answer.isSuccessStatus() && id && !id->isEmpty()) {
            outcome.succeed(*id, answer.json);
            return;
        }
        HttpErrorHandler error;
        error.statusCode = answer.status;
        if (answer.isSuccessStatus()) {
            // A success that names no file: what the site said is no reason a person can read.
            error.httpErrorMassage = Bundle::localized(QStringLiteral("uploadAnswerWithoutFile"));
        } else {
            // The site said no in JSON: the item fails with what the site said.
            error.httpErrorMassage = Bundle::localized(QStringLiteral("httpErrorStatus")).arg(answer.status);
            error.json = answer.json.dump();
        }
        outcome.fail(error);
    });
    return promise;
}

RestPromise UploadAttachmentsApi::attachTemporaryFiles(QObject *context, const std::optional<QStringList> &ids,
                                                       const QString &issueKey, const std::optional<QString> &comment) const
{
    Json body = Json::object();
    if (ids)
        body.set("temporaryAttachmentIds", Json::fromStringList(*ids));
    body.set("public", Json(true));
    if (comment) {
        Json additional = Json::object();
        additional.set("body", Json(*comment));
        body.set("additionalComment", additional);
    }
    RestCall call(context, "POST",
                  UrlBuilder(siteAddress())
                      .segments({QStringLiteral("rest"), QStringLiteral("servicedeskapi"), QStringLiteral("request"),
                                 issueKey, QStringLiteral("attachment")})
                      .build());
    call.json(body);
    call.request.headers.append(kSiteHeaders);
    call.log(QStringLiteral("Send Comment With Attachment Rest API :"), LogValue(call.request.url));
    call.successLogsAnswer = true;
    call.failureParameters = LogValue(body);
    return RestApi::json(call);
}
