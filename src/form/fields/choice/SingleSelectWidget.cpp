#include "form/fields/choice/SingleSelectWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/choice/SingleSelect.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

SingleSelectWidget::SingleSelectWidget(SingleSelect *record, QWidget *parent)
    : QWidget(parent), record_(record), chrome_(new FieldChrome(this)), valueRow_(new QWidget), image_(new QLabel),
      value_(new QLabel)
{
    setObjectName(record->id());
    valueRow_->setObjectName(QStringLiteral("valueRow"));
    image_->setObjectName(QStringLiteral("viewimage"));
    image_->setFixedSize(glyphSide, glyphSide);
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
    chrome_->setValueWidget(valueRow_);
    chrome_->setDescriptionButtonShown(record->hasDescription());
    setCursor(Qt::PointingHandCursor);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chrome_);

    connect(chrome_, &FieldChrome::accessoryPressed, this, [this] {
        if (record_)
            record_->buttonRemovePressed();
    });
    connect(chrome_, &FieldChrome::contentPressed, this, [this] {
        if (record_)
            record_->contentViewPressed();
    });
    record->followChromeButtons(chrome_);
    connect(record, &ChoiceField::presentationChanged, this, &SingleSelectWidget::showRecord);
    showRecord();
}

int SingleSelectWidget::leadingSpaceFromLabelValueToView() const
{
    return image_->isHidden() ? 0 : value_->geometry().left();
}

void SingleSelectWidget::showRecord()
{
    if (!record_)
        return;
    chrome_->setTitle(record_->shownTitle(), record_->requiredMarkShown());
    value_->setText(record_->shownValue());
    const bool glyphShown = record_->leadingSpaceFromLabelValueToView() > 0;
    image_->setVisible(glyphShown);
    if (glyphShown && !record_->shownImage().isEmpty())
        image_->setPixmap(platform::IconGlyphs::pixmap(record_->shownImage(), QSize(glyphSide, glyphSide),
                                                       platform::NamedColors::color(QStringLiteral("DescriptionTextColor"))));
    else
        image_->clear();
    if (record_->hasChoice())
        chrome_->showFilledStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::Clear));
    else
        chrome_->showEmptyStyle(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList));
    // The accessory opens the list on an empty field, so it always shows.
    chrome_->setAccessoryShown(true);
    const int before = sizeHint().height();
    chrome_->displayValidation(record_->errorShown() ? record_->dynamicFieldCloudValidation : QList<platform::Json>());
    // The error area comes and goes with its 25 pixels: the list measures the row again.
    if (layout())
        layout()->activate();
    if (sizeHint().height() != before)
        emit record_->layoutChanged();
}
