#include "form/fields/choice/CascadingPickerWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/Fonts.h"

#include <QLabel>

CascadingPickerWidget::CascadingPickerWidget(CascadingPicker *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), value_(new QLabel)
{
    value_->setObjectName(QStringLiteral("labelValue"));
    value_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    value_->setWordWrap(true);
    value_->setMinimumHeight(24);
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    setValueWidget(value_);
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

void CascadingPickerWidget::showValue()
{
    value_->setText(record()->shownValue());
    if (record()->hasChoice())
        chrome()->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::Clear));
    else
        chrome()->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    chrome()->setAccessoryShown(true);
}
