#include "session/SpecialTextFieldsDesign.h"

#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/ViewBorder.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

namespace {
SpecialTextFieldsDesign::PageOpener &pageOpener()
{
    static SpecialTextFieldsDesign::PageOpener opener;
    return opener;
}
} // namespace

SpecialTextFieldsDesign::SpecialTextFieldsDesign(const QPixmap &image, const QString &kind, const QString &placeholder,
                                                 Selection handler, QWidget *parent)
    : QWidget(parent)
{
    contentView = new QFrame(this);
    contentView->setObjectName(QStringLiteral("contentView"));
    auto *row = new QHBoxLayout(contentView);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    imageField = new QLabel(contentView);
    imageField->setObjectName(QStringLiteral("imageField"));
    imageField->setFixedSize(25, 25);
    imageField->setAlignment(Qt::AlignCenter);
    imageField->installEventFilter(this);
    textField = new QLineEdit(contentView);
    textField->setObjectName(QStringLiteral("textField"));
    textField->setFrame(false);
    textField->installEventFilter(this);
    row->addWidget(imageField);
    row->addWidget(textField, 1);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(contentView);
    platform::ViewBorder::setBorderWidth(contentView, 1);
    platform::ViewBorder::setCornerRadius(contentView, 4);
    setMinimumHeight(44);

    // The white glyphs need a ground to be seen on.
    imageField->setAutoFillBackground(true);
    QPalette iconPalette = imageField->palette();
    iconPalette.setColor(QPalette::Window, platform::NamedColors::color(QStringLiteral("MainColor")));
    imageField->setPalette(iconPalette);
    imageField->setPixmap(image);

    fieldType = kind;
    selection = std::move(handler);
    configure(placeholder);
    connect(textField, &QLineEdit::returnPressed, this, [this] {
        textViewDidEndEditing();
        emit editingDidEndOnExit();
    });
}

void SpecialTextFieldsDesign::configure(const QString &placeholder)
{
    textField->setPlaceholderText(placeholder);
    textField->setText(QString());
    QPalette palette = textField->palette();
    palette.setColor(QPalette::PlaceholderText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    textField->setPalette(palette);
    tapsIcon_ = false;
    if (fieldType == u"url") {
        tapsIcon_ = true;
        imageField->setCursor(Qt::PointingHandCursor);
        textField->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    } else if (fieldType == u"email") {
        textField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    } else if (fieldType == u"password") {
        textField->setEchoMode(QLineEdit::Password);
        textField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        imageTag_ = maskedTag;
        tapsIcon_ = true;
        imageField->setCursor(Qt::PointingHandCursor);
    }
}

void SpecialTextFieldsDesign::textViewDidEndEditing()
{
    if (selection)
        selection(textField->text());
}

void SpecialTextFieldsDesign::imagePressed()
{
    const QString address = platform::Services::current().settings
                                ? platform::Services::current().settings->siteAddressHelpURL()
                                : QString();
    const QUrl page(address, QUrl::StrictMode);
    if (!page.isValid() || page.scheme().isEmpty())
        return;
    if (pageOpener())
        pageOpener()(page);
    else
        QDesktopServices::openUrl(page);
}

void SpecialTextFieldsDesign::passwordImagePressed()
{
    if (imageTag_ == maskedTag) {
        textField->setEchoMode(QLineEdit::Normal);
        imageTag_ = visibleTag;
        setGlyph(QStringLiteral("text-visible"));
    } else if (imageTag_ == visibleTag) {
        textField->setEchoMode(QLineEdit::Password);
        imageTag_ = maskedTag;
        setGlyph(QStringLiteral("text-masked"));
    }
}

bool SpecialTextFieldsDesign::isMasked() const
{
    return textField->echoMode() != QLineEdit::Normal;
}

void SpecialTextFieldsDesign::setPageOpener(PageOpener opener)
{
    pageOpener() = std::move(opener);
}

void SpecialTextFieldsDesign::setGlyph(const QString &name)
{
    imageField->setPixmap(platform::IconGlyphs::pixmap(name, QSize(glyphSize, glyphSize), Qt::white));
    imageField->setProperty("glyph", name);
}

bool SpecialTextFieldsDesign::eventFilter(QObject *watched, QEvent *event)
{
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
