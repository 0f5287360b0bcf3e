#include "form/fields/DescriptionCreateViewsPopUp.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Fonts.h"
#include "site/Bundle.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

DescriptionCreateViewsPopUp::DescriptionCreateViewsPopUp(QObject *parent)
    : platform::ViewController(parent), textView_(new QTextEdit)
{
    textView_->setObjectName(QStringLiteral("descriptionTextView"));
    textView_->setAccessibleName(Bundle::localized(QStringLiteral("description")));
}

void DescriptionCreateViewsPopUp::setDescriptionContent(platform::AlertController *alert,
                                                        const std::optional<platform::AttributedString> &description)
{
    if (!alert)
        return;
    auto *content = new DescriptionCreateViewsPopUp;
    content->descriptionString = description;
    alert->setContentViewController(content);
}

QWidget *DescriptionCreateViewsPopUp::loadView()
{
    textView_->setReadOnly(true);
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                       Qt::LinksAccessibleByMouse);
    textView_->viewport()->setAutoFillBackground(false);
    textView_->setAttribute(Qt::WA_TranslucentBackground);
    textView_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));

    // The text is built from runs only: nothing in it names a resource, so showing a
    // description never reaches out to the site or anywhere else.
    QTextDocument *document = textView_->document();
    document->clear();
    QTextCursor cursor(document);
    const QFont font = platform::Fonts::systemFont(16);
    if (descriptionString) {
        const QString &text = descriptionString->string();
        for (const auto &range : descriptionString->formats()) {
            QTextCharFormat format = range.format;
            // The face and its weight and slant are the pop-up's; colours and links are the text's.
            format.setFont(font, QTextCharFormat::FontPropertiesAll);
            cursor.insertText(text.mid(range.start, range.length), format);
        }
    }
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    QTextCharFormat face;
    face.setFont(font, QTextCharFormat::FontPropertiesAll);
    all.mergeCharFormat(face);

    textView_->installEventFilter(this);
    fitHeight();
    return textView_;
}

bool DescriptionCreateViewsPopUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == textView_ && event->type() == QEvent::Resize)
        fitHeight();
    return platform::ViewController::eventFilter(watched, event);
}

void DescriptionCreateViewsPopUp::fitHeight()
{
    QTextDocument *document = textView_->document();
    const int width = std::max(textView_->viewport()->width(), 200);
    document->setTextWidth(width);
    const int height = int(std::ceil(document->size().height())) + 2;
    const int shown = std::min(height, maximumShownHeight);
    if (textView_->minimumHeight() != shown || textView_->maximumHeight() != shown)
        textView_->setFixedHeight(shown);
}
