#include "form/fields/datafeed/SingleSelectnFeedWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/datafeed/NFeedLoadingLook.h"
#include "platform/ui/Fonts.h"

#include <QLabel>

SingleSelectnFeedWidget::SingleSelectnFeedWidget(SingleSelectnFeed *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), value_(new QLabel)
{
    value_->setObjectName(QStringLiteral("textViewValue"));
    value_->setWordWrap(true);
    value_->setMinimumHeight(24);
    // The value is read, never edited: taps go to the field.
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    value_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setValueWidget(value_);
    loadingLook_ = std::make_unique<NFeedLoadingLook>(this, chrome()->buttonAccessorie());
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

SingleSelectnFeedWidget::~SingleSelectnFeedWidget() = default;

void SingleSelectnFeedWidget::showValue()
{
    value_->setText(record()->shownValue());
    if (record()->shownRestyled()) {
        value_->setFont(platform::Fonts::named(QStringLiteral("Palatino-Roman"), 16));
        value_->setStyleSheet(QStringLiteral("color: #42526E;"));
    } else {
        value_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
        value_->setStyleSheet(QString());
    }
    if (record()->hasChoice())
        chrome()->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::Clear));
    else
        chrome()->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    chrome()->setAccessoryShown(true);
    loadingLook_->show(record()->isLoading());
}
