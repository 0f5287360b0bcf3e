#include "session/TextFieldsDesign.h"

#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "platform/ui/TappableImage.h"
#include "platform/ui/ViewBorder.h"
#include "platform/ui/VisualTabOrder.h"
#include "site/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "ui/WebviewController.h"

#include <QLoggingCategory>

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCredentialField, "kelvaron.session.credentialfield")

TextFieldsDesign::TextFieldsDesign(const QPixmap &image, const QString &kind, const QString &placeholder,
                                                 Selection handler, QWidget *parent)
    : QWidget(parent)
{
    contentView = new QFrame(this);
    contentView->setObjectName(QStringLiteral("contentView"));
    platform::Style::setRole(contentView, platform::Style::Role::Field);
    contentView->setFixedHeight(boxHeight);
    auto *row = new QHBoxLayout(contentView);
    row->setContentsMargins(10, 0, 14, 0);
    row->setSpacing(12);
    auto *icon = new platform::TappableImage(contentView);
    imageField = icon;
    imageField->setObjectName(QStringLiteral("imageField"));
    // The keyboard reaches the text first, then what its icon does.
    imageField->setProperty(platform::VisualTabOrder::tabLastProperty(), true);
    platform::Style::setRole(imageField, platform::Style::Role::FieldIcon);
    imageField->setFixedSize(32, 32);
    imageField->setAlignment(Qt::AlignCenter);
    imageField->installEventFilter(this);
    textField = new QLineEdit(contentView);
    textField->setObjectName(QStringLiteral("textField"));
    textField->setFrame(false);
    platform::Style::setRole(textField, platform::Style::Role::Bare);
    textField->installEventFilter(this);
    row->addWidget(imageField);
    row->addWidget(textField, 1);

    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    errorLabel->setTextFormat(Qt::PlainText);
    errorLabel->setWordWrap(true);
    errorLabel->setContentsMargins(4, 0, 4, 0);
    platform::Style::setRole(errorLabel, platform::Style::Role::Error);
    QPalette errorPalette = errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("AlertBackColor")));
    errorLabel->setPalette(errorPalette);
    errorLabel->hide();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    outer->addWidget(contentView);
    outer->addWidget(errorLabel);
    platform::ViewBorder::setBorderWidth(contentView, 1);
    platform::ViewBorder::setCornerRadius(contentView, platform::Style::cornerRadius);
    ownBorder_ = platform::NamedColors::color(QStringLiteral("SeparatorColor"));
    updateFrame();
    // The owners colour the box themselves; that colour is the one to return to.
    contentView->installEventFilter(this);
    setMinimumHeight(boxHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setIcon(image);

    fieldType = kind;
    selection = std::move(handler);
    configure(placeholder);
    connect(textField, &QLineEdit::returnPressed, this, [this] {
        textViewDidEndEditing();
        emit editingDidEndOnExit();
    });
}

void TextFieldsDesign::configure(const QString &placeholder)
{
    textField->setPlaceholderText(placeholder);
    // Screen readers name the field as the eye reads it: by its placeholder.
    textField->setAccessibleName(placeholder);
    textField->setText(QString());
    QPalette palette = textField->palette();
    palette.setColor(QPalette::PlaceholderText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    textField->setPalette(palette);
    tapsIcon_ = false;
    if (fieldType == u"url") {
        tapsIcon_ = true;
        textField->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    } else if (fieldType == u"email") {
        textField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    } else if (fieldType == u"password") {
        textField->setEchoMode(QLineEdit::Password);
        textField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        imageTag_ = maskedTag;
        tapsIcon_ = true;
    }
    static_cast<platform::TappableImage *>(imageField)->setTappable(tapsIcon_);
    nameIcon();
}

void TextFieldsDesign::nameIcon()
{
    if (fieldType == u"url")
        imageField->setAccessibleName(Bundle::localized(QStringLiteral("siteAddressHelp")));
    else if (fieldType == u"password")
        imageField->setAccessibleName(Bundle::localized(isMasked() ? QStringLiteral("showPassword")
                                                                   : QStringLiteral("hidePassword")));
    else
        // Only a mark of the field's kind, which the field's own name says.
        platform::Accessibility::setDecorative(imageField);
}

void TextFieldsDesign::setIcon(const QPixmap &image)
{
    // Every icon sits white on the field's coloured square, at one size, whatever colours
    // and size it came in.
    if (image.isNull()) {
        imageField->setPixmap(image);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    QPixmap white(QSize(iconSide, iconSide) * dpr);
    white.setDevicePixelRatio(dpr);
    white.fill(Qt::transparent);
    QPainter p(&white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRect(0, 0, iconSide, iconSide), image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(0, 0, iconSide, iconSide), Qt::white);
    p.end();
    imageField->setPixmap(white);
}

void TextFieldsDesign::setErrorMessage(const QString &message)
{
    const bool error = !message.isEmpty();
    errorLabel->setText(message);
    errorLabel->setVisible(error);
    textField->setAccessibleDescription(message);
    platform::Style::setError(contentView, error);
    updateFrame();
}

QString TextFieldsDesign::errorMessage() const { return errorLabel->text(); }

void TextFieldsDesign::updateFrame()
{
    // The owner's colour while at rest; the focus and the error state draw over it.
    const bool error = !errorLabel->text().isEmpty();
    std::optional<QColor> shown = ownBorder_;
    if (error)
        shown = platform::NamedColors::color(QStringLiteral("AlertBackColor"));
    else if (focused_)
        shown = platform::NamedColors::color(QStringLiteral("MainColor"));
    settingBorder_ = true;
    platform::ViewBorder::setBorderColor(contentView, shown);
    platform::ViewBorder::setBorderWidth(contentView, error || focused_ ? 2 : 1);
    settingBorder_ = false;
}

void TextFieldsDesign::textViewDidEndEditing()
{
    if (selection)
        selection(textField->text());
}

void TextFieldsDesign::imagePressed()
{
    const QString address = platform::Services::current().settings
                                ? platform::Services::current().settings->siteAddressHelpURL()
                                : QString();
    const QUrl page(address, QUrl::StrictMode);
    if (!page.isValid() || page.scheme().isEmpty())
        return;
    auto *window = qobject_cast<platform::Window *>(this->window());
    if (!window)
        window = platform::Window::keyWindow();
    platform::ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root) {
        qCWarning(lcCredentialField) << "no screen to show the help page over";
        return;
    }
    auto *browser = WebviewController::forPage(page);
    auto *navigation = new platform::NavigationController(browser);
    navigation->navigationBar()->setTitleTextColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    auto *back = new platform::BarButtonItem(u' ' + Bundle::localizedString(QStringLiteral("back")),
                                             [this] { goBack(); }, browser);
    back->setIcon(platform::Style::tintedIcon(QStringLiteral("arrowForBackButtonColored"), QStringLiteral("HeaderTextColor"),
                                              QSize(20, 20)));
    back->setAccessibleName(Bundle::localizedString(QStringLiteral("back")));
    browser->navigationItem()->setLeftBarButtonItem(back);
    if (navigationController && !navigationController->presentingViewController())
        navigationController->deleteLater();
    navigationController = navigation;
    root->present(navigation, platform::ViewController::ModalPresentationStyle::OverFullScreen, true);
}

void TextFieldsDesign::goBack()
{
    if (navigationController)
        navigationController->dismiss(true);
}

void TextFieldsDesign::passwordImagePressed()
{
    if (imageTag_ == maskedTag) {
        textField->setEchoMode(QLineEdit::Normal);
        imageTag_ = visibleTag;
        setGlyph(QStringLiteral("text-visible"));
        nameIcon();
    } else if (imageTag_ == visibleTag) {
        textField->setEchoMode(QLineEdit::Password);
        imageTag_ = maskedTag;
        setGlyph(QStringLiteral("text-masked"));
        nameIcon();
    }
}

bool TextFieldsDesign::isMasked() const
{
    return textField->echoMode() != QLineEdit::Normal;
}

void TextFieldsDesign::setGlyph(const QString &name)
{
    setIcon(platform::IconGlyphs::pixmap(name, QSize(glyphSize, glyphSize), Qt::white));
    imageField->setProperty("glyph", name);
}

bool TextFieldsDesign::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == contentView && event->type() == QEvent::DynamicPropertyChange && !settingBorder_) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        if (name == platform::ViewBorder::colorPropertyName()) {
            ownBorder_ = platform::ViewBorder::borderColor(contentView);
            updateFrame();
        }
    }
    if (watched == textField && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        focused_ = event->type() == QEvent::FocusIn;
        updateFrame();
    }
    if (watched == textField && event->type() == QEvent::FocusOut) {
        // A popup (a context menu of the field) is no end of editing.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            textViewDidEndEditing();
    } else if (watched == imageField && tapsIcon_ && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && imageField->rect().contains(mouse->position().toPoint())) {
            if (fieldType == u"url")
                imagePressed();
            else if (fieldType == u"password")
                passwordImagePressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
