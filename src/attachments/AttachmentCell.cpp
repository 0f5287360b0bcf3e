#include "attachments/AttachmentCell.h"

#include "attachments/AudioCell.h"
#include "attachments/DocumentCell.h"
#include "attachments/MediaCell.h"
#include "attachments/VideoCell.h"
#include "form/fields/FieldPopUps.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Style.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CommonFiles.h"
#include "session/CommonErrors.h"
#include "ui/DeleteButtonProtocol.h"
#include "ui/DocumentPreview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString badgeStyle(const char *hex)
{
    return QStringLiteral("QPushButton#buttonRetry { background: #%1; color: white; border: none; border-radius: 11px;"
                          " padding: 0; min-width: 22px; max-width: 22px; min-height: 22px; max-height: 22px; }")
        .arg(QLatin1StringView(hex));
}

// What went wrong, in the words the app's alerts use for the failure (the one mapping of
// failures to what the user sees): the site's own message when its answer carries a
// readable one, the app's text for the status, or, with no HTTP answer (or a success that
// lacked what was asked for), the failure's own description.
QString failureText(const HttpErrorHandler &error)
{
    const int status = error.statusCode.value_or(0);
    const QString own = error.httpErrorMassage.value_or(QString());
    const bool answered = status >= 300 || (status > 0 && status < 200);
    if (!answered && !own.isEmpty())
        return own;
    const CommonErrors::Decision decision = CommonErrors::decideError(error, false);
    switch (decision.kind) {
    case CommonErrors::Decision::Kind::Relogin:
        return Bundle::localized(QStringLiteral("unAuthorizedError"));
    case CommonErrors::Decision::Kind::Page:
        return Bundle::localized(QStringLiteral("unableToConnect"));
    case CommonErrors::Decision::Kind::Alert:
        break;
    }
    const QString message = decision.message.trimmed();
    if (!message.isEmpty())
        return message;
    // A status the app has no words of its own for, or a body that says nothing readable,
    // is named as the client described it.
    const bool wordless = decision.titleKey == QLatin1StringView("unableToConnect")
                          || decision.titleKey == QLatin1StringView("error");
    if (wordless && answered && !own.isEmpty())
        return own;
    return Bundle::localized(decision.titleKey);
}

} // namespace

AttachmentCell *AttachmentCell::make(const CreateAttachmentObject &item, QWidget *parent)
{
    const QString type = item.objectType.value_or(QString());
    if (type == QLatin1StringView("video") || type == QLatin1StringView("videoAsset"))
        return new VideoCell(item, parent);
    if (type == QLatin1StringView("audio"))
        return new AudioCell(item, parent);
    if (type == QLatin1StringView("document"))
        return new DocumentCell(item, parent);
    return new MediaCell(item, parent);
}

QString AttachmentCell::shownName(const CreateAttachmentObject &item)
{
    if (item.fileName && !item.fileName->isEmpty())
        return *item.fileName;
    if (item.objectAny && item.objectAny->canConvert<QUrl>()) {
        const QUrl url = item.objectAny->toUrl();
        if (url.isValid())
            return url.fileName();
    }
    return {};
}

AttachmentCell::AttachmentCell(const CreateAttachmentObject &item, const QString &name, QWidget *parent)
    : QFrame(parent), collectionItem(item), content_(new QVBoxLayout(this)), remove_(new QPushButton(this)),
      cancel_(new QPushButton(this)), badge_(new QPushButton(this)), progress_(new QProgressBar(this)), fetching_(new platform::ActivityIndicator(this))
{
    setObjectName(QStringLiteral("attachmentCell"));
    setFixedSize(width, height);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // An item without a name of its own is read as what it is part of.
    setAccessibleName(name.isEmpty() ? Bundle::localized(QStringLiteral("attachmentItems")) : name);
    content_->setContentsMargins(4, 4, 4, 4);
    content_->setSpacing(2);

    remove_->setObjectName(QStringLiteral("buttonRemove"));
    remove_->setFlat(true);
    remove_->setFixedSize(24, 24);
    remove_->setCursor(Qt::PointingHandCursor);
    remove_->setFont(platform::IconGlyphs::fontFor(QStringLiteral("remove"), 14));
    remove_->setText(platform::IconGlyphs::text(QStringLiteral("remove")));
    remove_->setAccessibleName(Bundle::localized(QStringLiteral("delete")) + QLatin1Char(' ') + accessibleName());
    platform::Style::setRole(remove_, platform::Style::Role::Link);
    remove_->move(width - remove_->width(), 0);

    cancel_->setObjectName(QStringLiteral("buttonCancelUpload"));
    cancel_->setText(Bundle::localized(QStringLiteral("cancel")));
    cancel_->setAccessibleName(Bundle::localized(QStringLiteral("cancelUpload")) + QLatin1Char(' ') + accessibleName());
    cancel_->setCursor(Qt::PointingHandCursor);
    cancel_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 11));
    // A small chip of its own over the item: the app's button height and padding would
    // cover the whole cell.
    cancel_->setStyleSheet(QStringLiteral("QPushButton#buttonCancelUpload { background: rgba(255, 255, 255, 230);"
                                          " color: #0220A2; border: 1px solid #0220A2; border-radius: 10px;"
                                          " padding: 0 8px; min-height: 20px; max-height: 20px; min-width: 0; }"));
    cancel_->adjustSize();
    cancel_->setFixedSize(qMin(cancel_->sizeHint().width(), width - 8), 20);
    cancel_->move(width - cancel_->width() - 2, 2);
    cancel_->hide();

    badge_->setObjectName(QStringLiteral("buttonRetry"));
    badge_->setFixedSize(22, 22);
    // Styled before anything shows: a button polished with the app's style keeps its least
    // height and padding, and would cover the name.
    badge_->setStyleSheet(badgeStyle("2E7B2F"));
    badge_->setFont(platform::IconGlyphs::fontFor(QStringLiteral("uploaded"), 16));
    // Top left, clear of the remove and edit buttons and of the bar at the bottom.
    badge_->move(4, 4);
    badge_->hide();

    progress_->setObjectName(QStringLiteral("progressView"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setFixedSize(width - 8, 4);
    progress_->move(4, height - 8);
    progress_->setFocusPolicy(Qt::NoFocus);
    progress_->setAccessibleName(Bundle::localized(QStringLiteral("uploading")));
    progress_->hide();
    fetching_->setObjectName(QStringLiteral("fetchIndicator"));
    fetching_->setIndicatorSize(30);

    connect(remove_, &QPushButton::clicked, this, [this] {
        if (deleteButtonDelegate)
            deleteButtonDelegate->deletePressed(this);
    });
    connect(cancel_, &QPushButton::clicked, this, &AttachmentCell::cancelUploadPressed);
    connect(badge_, &QPushButton::clicked, this, [this] {
        // Only a failure has something to say; a green badge takes no tap.
        if (failed_)
            handleRegister();
    });
}

void AttachmentCell::hideEditing() { remove_->hide(); }

void AttachmentCell::setEditingEnabled(bool enabled) { remove_->setEnabled(enabled); }

void AttachmentCell::applyUploadState(const CreateAttachmentObject &item)
{
    collectionItem.errorMessage = item.errorMessage;
    collectionItem.tempId = item.tempId;
    collectionItem.uploadProgress = item.uploadProgress;
    const bool picked = !item.isRemote.value_or(false);
    if (item.uploadProgress) {
        badge_->hide();
        progress_->setValue(qRound(qBound(0.0, *item.uploadProgress, 1.0) * 100));
        progress_->show();
        progress_->raise();
        if (picked) {
            remove_->hide();
            cancel_->show();
            cancel_->raise();
            cancelShown(true);
        }
        return;
    }
    if (!cancel_->isHidden()) {
        cancel_->hide();
        cancelShown(false);
        if (picked && deleteButtonDelegate)
            remove_->show();
    }
    if (!item.errorMessage && !item.tempId) {
        // Waiting again (an upload that was stopped): no outcome to show.
        badge_->hide();
        progress_->hide();
        failed_ = false;
        errorHandler.reset();
    }
    if (item.errorMessage)
        markUploadFailed(item.errorMessage);
    if (item.tempId)
        markUploaded();
}

void AttachmentCell::markUploaded()
{
    // Styled before it shows: shown first, the app's least button height would stretch it for good.
    badge_->setStyleSheet(badgeStyle("2E7B2F"));
    badge_->setText(platform::IconGlyphs::text(QStringLiteral("uploaded")));
    badge_->show();
    badge_->raise();
    progress_->hide();
    badge_->setAccessibleName(Bundle::localized(QStringLiteral("uploaded")));
    // A retry that succeeded leaves no old failure behind the green badge.
    failed_ = false;
    errorHandler.reset();
}

void AttachmentCell::markUploadFailed(const std::optional<HttpErrorHandler> &error)
{
    badge_->setStyleSheet(badgeStyle("a90000"));
    badge_->setText(platform::IconGlyphs::text(QStringLiteral("upload-failed")));
    badge_->show();
    badge_->raise();
    progress_->hide();
    errorHandler = error;
    badge_->setAccessibleName(Bundle::localized(QStringLiteral("uploadFailed")));
    failed_ = true;
}

platform::AlertController *AttachmentCell::failureAlert(const HttpErrorHandler &error)
{
    const QString message = failureText(error) + QStringLiteral("\n\n")
                            + Bundle::localized(QStringLiteral("uploadNotKept"));
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("uploadFailed")), message);
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
    return alert;
}

void AttachmentCell::handleRegister()
{
    if (!errorHandler)
        return;
    FieldPopUps::present(failureAlert(*errorHandler), currentVC);
}

QUrl AttachmentCell::siteAddress() const
{
    if (!collectionItem.isRemote.value_or(false) || !collectionItem.objectAny)
        return {};
    const QVariant &address = *collectionItem.objectAny;
    return address.canConvert<QUrl>() ? address.toUrl() : QUrl(address.toString(), QUrl::StrictMode);
}

void AttachmentCell::open()
{
    if (!collectionItem.isRemote.value_or(false)) {
        openPicked();
        return;
    }
    const QUrl address = siteAddress();
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return;
    if (fetching_->isAnimating())
        return;
    const CommonFiles files(entityInfo ? entityInfo : Common().entityInfo);
    // Only the signed-in site gets the session; another host's file opens in the browser.
    if (!files.isSiteFile(address)) {
        platform::DesktopHandoff::openOnDesktop(address);
        return;
    }
    fetching_->startAnimating();
    fetching_->raise();
    files.downloadFileIfNeeded(
        this, address, {},
        [this](const QString &message) {
            fetching_->stopAnimating();
            auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("error")), message);
            alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
            FieldPopUps::present(alert, currentVC);
        },
        [this](const QUrl &file) {
            fetching_->stopAnimating();
            openFile(file);
        });
}

void AttachmentCell::mousePressEvent(QMouseEvent *event)
{
    // The press is the cell's, so its release comes here wherever inside it began.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void AttachmentCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QFrame::mouseReleaseEvent(event);
}

void AttachmentCell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QFrame::keyPressEvent(event);
}
