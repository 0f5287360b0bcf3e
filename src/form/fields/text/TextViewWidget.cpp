#include "form/fields/text/TextViewWidget.h"

#include "form/fields/FieldChrome.h"
#include "platform/ui/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cmath>

namespace {
const QString kTextViewWidgetClearGlyph = QStringLiteral("clear");
} // namespace

TextViewWidget::TextViewWidget(TextViewView *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::ErrorArea, parent), edit_(new QPlainTextEdit)
{
    edit_->setObjectName(QStringLiteral("textView"));
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setTabChangesFocus(true);
    edit_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    edit_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    edit_->document()->setDocumentMargin(2);
    setValueWidget(edit_);
    edit_->installEventFilter(this);
    edit_->viewport()->installEventFilter(this);

    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = edit_->toPlainText();
        chrome()->setAccessoryShown(!text.isEmpty());
        applyFittedHeight();
        if (this->record() && text != this->record()->text())
            this->record()->userEdited(text);
    });
    showRecord();
}

void TextViewWidget::accessoryPressed() { record()->clearByUser(); }

void TextViewWidget::contentPressed()
{
    if (edit_->toPlainText().isEmpty())
        chrome()->showFilledStyle(kTextViewWidgetClearGlyph);
    chrome()->setAccessoryShown(!edit_->toPlainText().isEmpty());
    edit_->show();
    edit_->setFocus(Qt::MouseFocusReason);
}

int TextViewWidget::fittedHeight() const
{
    QTextDocument *document = edit_->document();
    // A plain text edit's layout counts lines; the height is lines times the line height.
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int lineHeight = edit_->fontMetrics().lineSpacing();
    return std::max(1, lines) * lineHeight + int(std::ceil(2 * document->documentMargin())) + 2;
}

void TextViewWidget::applyFittedHeight()
{
    const int height = fittedHeight();
    if (edit_->minimumHeight() == height && edit_->maximumHeight() == height)
        return;
    edit_->setFixedHeight(height);
    if (record())
        emit record()->layoutChanged();
}

void TextViewWidget::showValue()
{
    if (edit_->toPlainText() != record()->text()) {
        const QSignalBlocker quiet(edit_);
        edit_->setPlainText(record()->text());
    }
    if (!record()->text().isEmpty())
        chrome()->showFilledStyle(kTextViewWidgetClearGlyph);
    else if (!editing_) {
        // The plainer empty look: the glyph stays as it was.
        chrome()->showEmptyStyle(kTextViewWidgetClearGlyph);
        chrome()->setAccessoryShown(false);
    }
}

bool TextViewWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            editing_ = true;
        } else if (event->type() == QEvent::FocusOut && editing_) {
            editing_ = false;
            if (record())
                record()->editingEnded(edit_->toPlainText());
        } else if (event->type() == QEvent::Resize) {
            applyFittedHeight();
        }
    } else if (watched == edit_->viewport() && event->type() == QEvent::Resize) {
        applyFittedHeight();
    }
    return FieldWidgetOf::eventFilter(watched, event);
}
