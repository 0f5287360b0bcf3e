#include "form/fields/datafeed/SingleSelectnFeedWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr qreal kLoadingOpacity = 0.5;

} // namespace

SingleSelectnFeedWidget::SingleSelectnFeedWidget(SingleSelectnFeed *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), value_(new QLabel), spinner_(nullptr)
{
    value_->setObjectName(QStringLiteral("textViewValue"));
    value_->setWordWrap(true);
    value_->setMinimumHeight(24);
    // The value is read, never edited: taps go to the field.
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    value_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setValueWidget(value_);
    spinner_ = new platform::ActivityIndicator(chrome()->buttonAccessorie());
    spinner_->setObjectName(QStringLiteral("loadingIndicator"));
    spinner_->setHidesWhenStopped(true);
    spinner_->setCentred(true);
    spinner_->setColor(platform::NamedColors::color(QStringLiteral("MainColor")));
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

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

    const bool loading = record()->isLoading();
    QPushButton *accessory = chrome()->buttonAccessorie();
    accessory->setEnabled(!loading);
    spinner_->setGeometry(accessory->rect());
    if (loading)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    // Dimmed while loading; the row takes no taps then (the record refuses them too).
    if (loading) {
        auto *dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(kLoadingOpacity);
        setGraphicsEffect(dim);
    } else {
        setGraphicsEffect(nullptr);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, loading);
}
