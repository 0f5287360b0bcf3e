#include "platform/ui/QrScannerScreen.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/QrCodeReader.h"
#include "platform/ui/ScannerModule.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {
// Frames come much faster than a code can be read; a few reads a second find it as soon.
constexpr qint64 decodeIntervalMs = 250;

QPushButton *kitButton(const QString &text, const QString &glyph, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(Fonts::named(QStringLiteral("Montserrat-Medium"), 15));
    button->setIcon(QIcon(IconGlyphs::pixmap(glyph, QSize(20, 20), Qt::white)));
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px;"
                                         " padding: 8px 14px; }")
                              .arg(NamedColors::color(QStringLiteral("MainColor")).name()));
    return button;
}
} // namespace

QrScannerScreen::QrScannerScreen(Texts texts, QObject *parent) : ViewController(parent), texts_(std::move(texts))
{
    setTitle(texts_.title);
    chooser_ = [this](QWidget *parentWidget) {
        return QFileDialog::getOpenFileName(parentWidget, texts_.choosePicture, QString(),
                                            texts_.pictureFiles + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    };
}

QrScannerScreen::~QrScannerScreen() { stopCamera(); }

bool QrScannerScreen::hasCamera()
{
    ScannerModule *scanner = QrCodeReader::module();
    return scanner && scanner->hasCamera();
}

bool QrScannerScreen::isCameraRunning() const { return camera_ && camera_->isActive(); }

QWidget *QrScannerScreen::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("qrScannerKit"));
    view->setAttribute(Qt::WA_StyledBackground, true);
    view->setStyleSheet(QStringLiteral("#qrScannerKit { background: white; }"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(texts_.title, view);
    title->setObjectName(QStringLiteral("qrScannerTitle"));
    title->setWordWrap(true);
    title->setFont(Fonts::named(QStringLiteral("Montserrat-Bold"), 18));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColors::color(QStringLiteral("HeaderTextColor")).name()));
    top->addWidget(title, 1);
    auto *close = new QPushButton(texts_.close, view);
    close->setObjectName(QStringLiteral("qrScannerClose"));
    close->setFlat(true);
    close->setFont(Fonts::named(QStringLiteral("Montserrat-Medium"), 15));
    close->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(NamedColors::color(QStringLiteral("MainColor")).name()));
    connect(close, &QPushButton::clicked, this, [this] {
        stopCamera();
        if (onDismiss)
            onDismiss(this);
    });
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    preview_ = new QLabel(view);
    preview_->setObjectName(QStringLiteral("qrScannerPreview"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumHeight(200);
    preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    preview_->setPixmap(IconGlyphs::pixmap(QStringLiteral("qr-code"), QSize(120, 120),
                                           NamedColors::color(QStringLiteral("DescriptionTextColor"))));
    column->addWidget(preview_, 1);

    status_ = new QLabel(view);
    status_->setObjectName(QStringLiteral("qrScannerStatus"));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignCenter);
    status_->setFont(Fonts::named(QStringLiteral("Montserrat-Regular"), 14));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColors::color(QStringLiteral("DescriptionTextColor")).name()));
    status_->hide();
    column->addWidget(status_);

    auto *picture = kitButton(texts_.choosePicture, QStringLiteral("picture"), view);
    picture->setObjectName(QStringLiteral("qrScannerPicture"));
    connect(picture, &QPushButton::clicked, this, &QrScannerScreen::choosePicture);
    column->addWidget(picture);

    cameraButton_ = kitButton(texts_.useCamera, QStringLiteral("camera"), view);
    cameraButton_->setObjectName(QStringLiteral("qrScannerCamera"));
    cameraButton_->setVisible(hasCamera());
    connect(cameraButton_, &QPushButton::clicked, this, &QrScannerScreen::startCamera);
    column->addWidget(cameraButton_);
    if (!QrCodeReader::isAvailable()) {
        picture->setEnabled(false);
        say(texts_.unavailable);
    }
    return view;
}

void QrScannerScreen::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated)
    stopCamera();
}

void QrScannerScreen::choosePicture()
{
    const QString path = chooser_ ? chooser_(view()) : QString();
    if (!path.isEmpty())
        readPicture(path);
}

void QrScannerScreen::readPicture(const QString &path)
{
    QImage image(path);
    if (image.isNull()) {
        if (onError)
            onError(this, QStringLiteral("The file is no picture"));
        say(texts_.noCode);
        return;
    }
    readImage(image);
}

void QrScannerScreen::readImage(const QImage &image)
{
    if (preview_ && !image.isNull())
        preview_->setPixmap(QPixmap::fromImage(image).scaled(preview_->size().boundedTo(QSize(320, 320)),
                                                             Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (!QrCodeReader::isAvailable()) {
        if (onError)
            onError(this, QStringLiteral("the QR scanner module could not be loaded"));
        say(texts_.unavailable);
        return;
    }
    if (const std::optional<QString> code = QrCodeReader::read(image)) {
        report(*code);
        return;
    }
    say(texts_.noCode);
}

void QrScannerScreen::say(const QString &text)
{
    status_->setText(text);
    status_->show();
}

void QrScannerScreen::report(const QString &code)
{
    // One code per opening: the camera keeps delivering the same code until it stops.
    if (reported_)
        return;
    reported_ = true;
    stopCamera();
    if (onCode)
        onCode(this, code);
}

void QrScannerScreen::startCamera()
{
    ScannerModule *scanner = QrCodeReader::module();
    if (camera_ || !scanner)
        return;
    CameraFeed::Listener listener;
    // The feed lives no longer than this screen (stopCamera in the destructor).
    listener.frame = [this](const QImage &image) { frameArrived(image); };
    listener.error = [this](const QString &why) {
        if (onError)
            onError(this, why);
    };
    camera_.reset(scanner->startCamera(std::move(listener)));
}

void QrScannerScreen::stopCamera() { camera_.reset(); }

void QrScannerScreen::frameArrived(const QImage &image)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (preview_ && !image.isNull())
        preview_->setPixmap(QPixmap::fromImage(image).scaled(preview_->size(), Qt::KeepAspectRatio));
    if (now - lastDecode_ < decodeIntervalMs)
        return;
    lastDecode_ = now;
    if (const std::optional<QString> code = QrCodeReader::read(image))
        report(*code);
}

} // namespace platform
