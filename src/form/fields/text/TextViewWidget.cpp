#include "form/fields/text/TextViewWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/text/TextViewView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Style.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kClearGlyph = QStringLiteral("clear");
} // namespace

TextViewWidget::TextViewWidget(TextViewView *record, QWidget *parent)
    : QWidget(parent), record_(record), chrome_(new FieldChrome(this)), edit_(new QPlainTextEdit)
{
    setObjectName(record->id());
    edit_->setObjectName(QStringLiteral("textView"));
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setTabChangesFocus(true);
    edit_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    edit_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    edit_->document()->setDocumentMargin(2);
    chrome_->setValueWidget(edit_);
    chrome_->setDescriptionButtonShown(record->hasDescription());
    edit_->installEventFilter(this);
    edit_->viewport()->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chrome_);

    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = edit_->toPlainText();
        chrome_->setAccessoryShown(!text.isEmpty());
        applyFittedHeight();
        if (record_ && text != record_->text())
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
    connect(chrome_, &FieldChrome::contentPressed, this, [this] {
        if (edit_->toPlainText().isEmpty())
            chrome_->showFilledStyle(kClearGlyph);
        chrome_->setAccessoryShown(!edit_->toPlainText().isEmpty());
        edit_->show();
        edit_->setFocus(Qt::MouseFocusReason);
    });
    connect(record, &TextFamilyField::presentationChanged, this, &TextViewWidget::showRecord);
    showRecord();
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
    if (record_)
        emit record_->layoutChanged();
}

void TextViewWidget::showRecord()
{
    if (!record_)
        return;
    chrome_->setTitle(record_->titleLabel.value_or(QString()), record_->requiredMarkShown());
    if (edit_->toPlainText() != record_->text()) {
        const QSignalBlocker quiet(edit_);
        edit_->setPlainText(record_->text());
    }
    if (!record_->text().isEmpty())
        chrome_->showFilledStyle(kClearGlyph);
    else if (!editing_) {
        // The plainer empty look: the glyph stays as it was.
        chrome_->showEmptyStyle(kClearGlyph);
        chrome_->setAccessoryShown(false);
    }
    const bool errorWasShown = chrome_->errorShown();
    chrome_->displayValidation(record_->errorShown() ? record_->dynamicFieldCloudValidation : QList<platform::Json>());
    applyFittedHeight();
    if (chrome_->errorShown() != errorWasShown)
        emit record_->layoutChanged();
}

bool TextViewWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            editing_ = true;
        } else if (event->type() == QEvent::FocusOut && editing_) {
            editing_ = false;
            if (record_)
                record_->editingEnded(edit_->toPlainText());
        } else if (event->type() == QEvent::Resize) {
            applyFittedHeight();
        }
    } else if (watched == edit_->viewport() && event->type() == QEvent::Resize) {
        applyFittedHeight();
    }
    return QWidget::eventFilter(watched, event);
}
