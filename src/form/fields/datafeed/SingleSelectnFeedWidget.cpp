/*
 * Shows the record's choice in one label and turns presses into calls on the record. showValue()
 * sets the text, font, accessory and loading look from the record each time it runs. Whether links
 * can be followed is settled once, in the constructor; if so, the label takes mouse events itself
 * and eventFilter() tells a press on a link from a press on the field.
 */
#include "form/fields/datafeed/SingleSelectnFeedWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/datafeed/NFeedLoadingLook.h"
#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "platform/ui/AttributedHtml.h"
#include "platform/ui/Fonts.h"
#include "site/CommonLinks.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

SingleSelectnFeedWidget::SingleSelectnFeedWidget(SingleSelectnFeed *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), value_(new QLabel)
{
    value_->setObjectName(QStringLiteral("textViewValue"));
    value_->setWordWrap(true);
    value_->setMinimumHeight(24);
    // The value is read, never edited: taps go to the field.
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    // With mouse events passed through, a press on the text lands on the widget behind it.
    value_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (record->showsLinks()) {
        // Its links are followed; a press beside them is a tap on the field.
        value_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        value_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The label now receives the presses itself, so the filter has to hand those beside a link
        // to the field.
        value_->installEventFilter(this);
        connect(value_, &QLabel::linkHovered, this, [this](const QString &link) { hoveredLink_ = link; });
        connect(value_, &QLabel::linkActivated, this, [this](const QString &link) {
            if (this->record())
                this->record()->openLink(QUrl(link));
        });
    }
    setValueWidget(value_);
    // showValue() uses loadingLook_, so it must exist before the record is first shown.
    loadingLook_ = std::make_unique<NFeedLoadingLook>(this, chrome()->buttonAccessorie());
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

SingleSelectnFeedWidget::~SingleSelectnFeedWidget() = default;

bool SingleSelectnFeedWidget::eventFilter(QObject *watched, QEvent *event)
{
    // hoveredLink_ is empty unless the pointer is on a link, so a left button released over a link
    // does not open the list as well.
    if (watched == value_ && event->type() == QEvent::MouseButtonRelease && hoveredLink_.isEmpty()
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && record())
        contentPressed();
    return FieldWidgetOf::eventFilter(watched, event);
}

void SingleSelectnFeedWidget::showValue()
{
    const std::optional<NFeedSelectDataHolder> &chosen = record()->singleSelectDataHolder;
    // Rich text needs a field that shows links, a restyled value and a label held as HTML; without
    // one of them the value shows as plain text.
    if (record()->showsLinks() && record()->shownRestyled() && chosen && chosen->labelHtml) {
        platform::AttributedString text = NFeedOptionLabel::linked(*chosen->labelHtml, CommonLinks(record()->nFeedApi.entityInfo));
        NFeedOptionLabel::restyle(text);
        value_->setTextFormat(Qt::RichText);
        value_->setText(platform::AttributedHtml::of(text));
        value_->setAccessibleName(text.string());
    } else {
        // The label may still be in rich text from the value before, and markup characters in a
        // plain value must show as they are.
        value_->setTextFormat(Qt::PlainText);
        value_->setText(record()->shownValue());
    }
    if (record()->shownRestyled()) {
        value_->setFont(platform::Fonts::named(QStringLiteral("Palatino-Roman"), 16));
        value_->setStyleSheet(QStringLiteral("color: #42526E;"));
    } else {
        value_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
        // The empty sheet removes the colour that a restyled value left on this same label.
        value_->setStyleSheet(QString());
    }
    // The glyph has to match what the accessory does: clear a choice, or open the list when there
    // is none.
    if (record()->hasChoice())
        chrome()->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::Clear));
    else
        chrome()->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    chrome()->setAccessoryShown(true);
    loadingLook_->show(record()->isLoading());
}
