#include "form/fields/datafeed/ReadOnlyNFeedFieldWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"

#include <QLabel>
#include <QPushButton>

ReadOnlyNFeedFieldWidget::ReadOnlyNFeedFieldWidget(ReadOnlyNFeedField *record, QWidget *parent)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), value_(new QLabel)
{
    value_->setObjectName(QStringLiteral("textViewInput"));
    value_->setWordWrap(true);
    value_->setMinimumHeight(24);
    // The value is read, never edited: taps go to the field.
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    value_->setFont(platform::Fonts::named(QStringLiteral("Palatino-Roman"), 16));
    value_->setStyleSheet(QStringLiteral("color: #42526E;"));
    setValueWidget(value_);
    loadingLook_ = std::make_unique<NFeedLoadingLook>(this, chrome()->buttonAccessorie());
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

ReadOnlyNFeedFieldWidget::~ReadOnlyNFeedFieldWidget() = default;

void ReadOnlyNFeedFieldWidget::showValue()
{
    const ReadOnlyNFeedField *field = record();
    value_->setText(field->attributedValue().string());
    const QString glyph = ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList);
    if (field->hasShownText())
        chrome()->showFilledStyle(glyph);
    else
        chrome()->showEmptyStyle(glyph);

    const bool loading = field->isLoading();
    using Accessory = ReadOnlyNFeedField::Accessory;
    const Accessory accessory = field->accessory();
    const QString view = Bundle::localized(QStringLiteral("view"));
    chrome()->setAccessoryTitle(loading || accessory == Accessory::Blank ? QString() : view,
                                accessory == Accessory::ViewPage
                                    ? platform::NamedColors::color(QStringLiteral("MainColor"))
                                    : QColor(Qt::lightGray));
    if (loading || accessory == Accessory::Blank)
        chrome()->buttonAccessorie()->setAccessibleName(view);
    chrome()->setAccessoryShown(loading || accessory != Accessory::Blank);
    loadingLook_->show(loading);
    // Deaf to taps until the first answer, as while a load runs.
    if (!loading)
        setAttribute(Qt::WA_TransparentForMouseEvents, !field->takesTaps());
}
