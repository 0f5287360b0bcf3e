#include "form/fields/choice/SingleSelectWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"

#include <QHBoxLayout>
#include <QLabel>

SingleSelectWidget::SingleSelectWidget(SingleSelect *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::ErrorArea, parent), valueRow_(new QWidget), image_(new QLabel), value_(new QLabel)
{
    valueRow_->setObjectName(QStringLiteral("valueRow"));
    image_->setObjectName(QStringLiteral("viewimage"));
    image_->setFixedSize(glyphSide, glyphSide);
    // The glyph marks the kind of value (an organisation) that the value's text names.
    platform::Accessibility::setDecorative(image_);
    value_->setObjectName(QStringLiteral("textViewValue"));
    value_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 16));
    value_->setWordWrap(true);
    value_->setMinimumHeight(24);
    // The value is read, never edited: taps go to the field.
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    value_->setAttribute(Qt::WA_TransparentForMouseEvents);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    valueRow_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(valueRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(SingleSelect::organisationIndent - glyphSide);
    row->addWidget(image_, 0, Qt::AlignVCenter);
    row->addWidget(value_, 1);
    setValueWidget(valueRow_);
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

int SingleSelectWidget::leadingSpaceFromLabelValueToView() const
{
    return image_->isHidden() ? 0 : value_->geometry().left();
}

void SingleSelectWidget::showValue()
{
    value_->setText(record()->shownValue());
    const bool glyphShown = record()->leadingSpaceFromLabelValueToView() > 0;
    image_->setVisible(glyphShown);
    if (glyphShown && !record()->shownImage().isEmpty())
        image_->setPixmap(platform::IconGlyphs::pixmap(record()->shownImage(), QSize(glyphSide, glyphSide),
                                                       platform::NamedColors::color(QStringLiteral("DescriptionTextColor"))));
    else
        image_->clear();
    if (record()->hasChoice())
        chrome()->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::Clear));
    else
        chrome()->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    // The accessory opens the list on an empty field, so it always shows.
    chrome()->setAccessoryShown(true);
}
