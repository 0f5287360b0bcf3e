#include "form/fields/people/UserPickerWidget.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "platform/ui/Fonts.h"

#include <QLayout>
#include <QPointer>

UserPickerWidget::UserPickerWidget(UserPicker *record, QWidget *parent, const QFont &chipFont)
    : FieldWidgetOf(record, Remeasure::AnyChange, parent), chipList_(nullptr)
{
    QPointer<UserPicker> owner(record);
    chipList_ = new AssetChipList(chipFont, [owner](int row, const AssetChipList::Records &) {
        if (owner)
            owner->deleteChip(row);
    });
    connect(chipList_, &AssetChipList::heightChanged, this, &UserPickerWidget::chipsResized);
    setValueWidget(chipList_);
    setCursor(Qt::PointingHandCursor);
    showRecord();
}

QFont UserPickerWidget::defaultChipFont() { return platform::Fonts::systemFont(18); }

QSize UserPickerWidget::chipSize(const UserPickerDataHolder &record, int areaWidth)
{
    return AssetChipList::chipSize(record, defaultChipFont(), areaWidth);
}

void UserPickerWidget::showValue()
{
    chipList_->setRecords(record()->userPickerArrayDataHolder);
    // The accessory keeps its glyph: it opens the search whether or not chips show.
    const QString openList = ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList);
    if (record()->hasChoice())
        chrome()->showFilledStyle(openList);
    else
        chrome()->showEmptyStyle(openList);
    chrome()->setAccessoryShown(true);
}

void UserPickerWidget::chipsResized()
{
    if (!record())
        return;
    if (layout())
        layout()->activate();
    emit record()->layoutChanged();
}
