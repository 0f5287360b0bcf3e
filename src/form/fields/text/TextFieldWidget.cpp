#include "form/fields/text/TextFieldWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/text/TextFieldView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Style.h"

#include <QEvent>
#include <QLineEdit>
#include <QLayout>
#include <QVBoxLayout>

#include <limits>

namespace {
const QString kClearGlyph = QStringLiteral("clear");
const QString kOpenGlyph = QStringLiteral("open");
} // namespace

TextFieldWidget::TextFieldWidget(TextFieldView *record, QWidget *parent)
    : QWidget(parent), record_(record), chrome_(new FieldChrome(this)), edit_(new QLineEdit)
{
    setObjectName(record->id());
    edit_->setObjectName(QStringLiteral("textView"));
    platform::Style::setRole(edit_, platform::Style::Role::Bare);
    edit_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    if (record->numericKeyboard())
        edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Any text of any length: the rules, not the field, say what is wrong with it.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    chrome_->setValueWidget(edit_);
    if (record->textColor)
        chrome_->setTitleColor(*record->textColor);
    if (record->isPassword)
        chrome_->setDescriptionGlyph(QStringLiteral("password"));
    chrome_->setDescriptionButtonShown(record->hasDescription() || record->isPassword.has_value());
    edit_->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chrome_);

    connect(edit_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!record_)
            return;
        chrome_->setAccessoryShown(!text.isEmpty());
        record_->userEdited(text);
    });
    connect(chrome_, &FieldChrome::accessoryPressed, this, [this] {
        if (record_)
            record_->resetView();
    });
    connect(chrome_, &FieldChrome::descriptionPressed, this, [this] {
        if (record_)
            record_->showDescription();
    });
    connect(chrome_, &FieldChrome::showValidationListAlert, this, [this] {
        if (record_)
            record_->showValidationList();
    });
    connect(chrome_, &FieldChrome::contentPressed, this, &TextFieldWidget::textViewPressed);
    connect(record, &TextFamilyField::presentationChanged, this, &TextFieldWidget::showRecord);
    connect(record, &FieldRecord::valueErrorChanged, this, &TextFieldWidget::showRecord);
    showRecord();
}

void TextFieldWidget::showRecord()
{
    if (!record_)
        return;
    chrome_->setTitle(record_->titleLabel.value_or(QString()), record_->requiredMarkShown());
    if (edit_->text() != record_->text())
        edit_->setText(record_->text());
    edit_->setEchoMode(record_->secureTextEntry() ? QLineEdit::Password : QLineEdit::Normal);
    if (!record_->text().isEmpty())
        chrome_->showFilledStyle(kClearGlyph);
    else if (!editing_) {
        chrome_->showEmptyStyle(kOpenGlyph);
        chrome_->setAccessoryShown(false);
    }
    const int before = sizeHint().height();
    QList<platform::Json> results =
        record_->errorShown() ? record_->dynamicFieldCloudValidation : QList<platform::Json>();
    // A value that cannot be sent (a number that does not read) is told first, whatever the
    // add-on rules found: it is what keeps the form from being sent.
    if (!record_->valueError().isEmpty())
        results.prepend(platform::Json::object()
                            .set("key", platform::Json("value"))
                            .set("value", platform::Json(record_->valueError()))
                            .set("valid", platform::Json(false)));
    chrome_->displayValidation(results);
    // The error area comes and goes with its 25 pixels: the list measures the row again.
    if (layout())
        layout()->activate();
    if (sizeHint().height() != before)
        emit record_->layoutChanged();
}

void TextFieldWidget::textViewPressed()
{
    if (edit_->text().isEmpty()) {
        chrome_->showFilledStyle(kClearGlyph);
        chrome_->setAccessoryShown(false);
    }
    edit_->show();
    edit_->setFocus(Qt::MouseFocusReason);
}

bool TextFieldWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn)
            editing_ = true;
        else if (event->type() == QEvent::FocusOut && editing_)
            endEditing();
    }
    return QWidget::eventFilter(watched, event);
}

void TextFieldWidget::endEditing()
{
    editing_ = false;
    if (record_)
        record_->editingEnded(edit_->text());
}
