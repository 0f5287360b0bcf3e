#include "form/fields/text/TextFieldWidget.h"

#include "form/fields/FieldChrome.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Style.h"

#include <QEvent>
#include <QLineEdit>

#include <limits>

namespace {
const QString kTextFieldWidgetClearGlyph = QStringLiteral("clear");
const QString kTextFieldWidgetOpenGlyph = QStringLiteral("open");
} // namespace

TextFieldWidget::TextFieldWidget(TextFieldView *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::ErrorArea, parent), edit_(new QLineEdit)
{
    edit_->setObjectName(QStringLiteral("textView"));
    platform::Style::setRole(edit_, platform::Style::Role::Bare);
    edit_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    if (record->numericKeyboard())
        edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Any text of any length: the rules, not the field, say what is wrong with it.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    setValueWidget(edit_);
    if (record->textColor)
        chrome()->setTitleColor(*record->textColor);
    if (record->isPassword)
        chrome()->setDescriptionGlyph(QStringLiteral("password"));
    chrome()->setDescriptionButtonShown(record->hasDescription() || record->isPassword.has_value());
    edit_->installEventFilter(this);

    connect(edit_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!this->record())
            return;
        chrome()->setAccessoryShown(!text.isEmpty());
        this->record()->userEdited(text);
    });
    connect(record, &FieldRecord::valueErrorChanged, this, &TextFieldWidget::showRecord);
    showRecord();
}

void TextFieldWidget::showValue()
{
    if (edit_->text() != record()->text())
        edit_->setText(record()->text());
    edit_->setEchoMode(record()->secureTextEntry() ? QLineEdit::Password : QLineEdit::Normal);
    if (!record()->text().isEmpty())
        chrome()->showFilledStyle(kTextFieldWidgetClearGlyph);
    else if (!editing_) {
        chrome()->showEmptyStyle(kTextFieldWidgetOpenGlyph);
        chrome()->setAccessoryShown(false);
    }
}

QList<platform::Json> TextFieldWidget::shownResults() const
{
    QList<platform::Json> results = FieldWidgetOf::shownResults();
    // A value that cannot be sent (a number that does not read) is told first, whatever the
    // add-on rules found: it is what keeps the form from being sent.
    if (!record()->valueError().isEmpty())
        results.prepend(platform::Json::object()
                            .set("key", platform::Json("value"))
                            .set("value", platform::Json(record()->valueError()))
                            .set("valid", platform::Json(false)));
    return results;
}

void TextFieldWidget::accessoryPressed() { record()->clearByUser(); }

void TextFieldWidget::contentPressed()
{
    if (edit_->text().isEmpty()) {
        chrome()->showFilledStyle(kTextFieldWidgetClearGlyph);
        chrome()->setAccessoryShown(false);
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
    return FieldWidgetOf::eventFilter(watched, event);
}

void TextFieldWidget::endEditing()
{
    editing_ = false;
    if (record())
        record()->editingEnded(edit_->text());
}
