#include "MultiSelectFixture.h"

#include "form/engine/CreateFunc.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/choice/ChoiceFieldMakers.h"
#include "form/fields/choice/ChoiceGlyphs.h"
#include "form/fields/choice/MultiSelectPopUp.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableView.h"
#include "form/fields/choice/MultiSelectWidget.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/SearchView.h"
#include "ui/TableViewCells.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace {

using platform::Json;

const char *kMultiSelectDevices = R"({"fieldId":"customfield_20","label":"Devices","values":[
    {"id":"1","value":"Phone"},{"id":"2","value":"Tablet"},{"id":"3","value":"laptop"},{"name":"Heading only"}]})";

class MultiSelectUiTest : public MultiSelectFixture {
protected:
    // Taps the field as a user would and waits for its list; every report of the list is
    // written down beside the box's own handling.
    MultiSelectPopUp *openList(MultiSelect *field)
    {
        auto *row = rowOf<MultiSelectWidget>(field);
        if (!row || !UiDriver::click(row->chrome()->labelTitle()))
            return nullptr;
        return listOfTopAlert();
    }

    MultiSelectPopUp *listOfTopAlert()
    {
        platform::AlertController *alert = waitForAlert();
        if (!alert)
            return nullptr;
        auto *list = qobject_cast<MultiSelectPopUp *>(alert->contentViewController());
        if (!list)
            return nullptr;
        (void)QTest::qWaitFor([&] { return list->tableView() && list->tableView()->isVisible(); }, 3000);
        // Heard beside the alert's box, as the user's ticks go by.
        auto box = list->selection;
        list->selection = [this, box](const std::optional<MultiSelect::Options> &checked) {
            listReports.append(checked.value_or(MultiSelect::Options()));
            if (box)
                box(checked);
        };
        return list;
    }

    bool tick(MultiSelectPopUp *list, int row)
    {
        QWidget *cell = list->tableView()->cellForRow({0, row});
        return cell && UiDriver::click(cell);
    }

    static bool ticked(MultiSelectPopUp *list, int row)
    {
        QLabel *mark = list->markOfRow(row);
        return list->tableView()->isRowSelected({0, row}) && mark && mark->property("checked").toBool();
    }

    static QStringList shownLabels(MultiSelectPopUp *list)
    {
        QStringList labels;
        for (int row = 0; row < list->tableView()->numberOfRows(0); ++row)
            if (auto *cell = qobject_cast<TableViewCells *>(list->tableView()->cellForRow({0, row})))
                labels.append(cell->textLabel()->text());
        return labels;
    }

    void search(MultiSelectPopUp *list, const QString &typed)
    {
        QLineEdit *bar = list->searchView()->searchBar();
        // Emptied as a user does it, so the field hears it.
        bar->selectAll();
        QTest::keyClick(bar, Qt::Key_Backspace);
        if (!typed.isEmpty()) {
            ASSERT_TRUE(UiDriver::type(bar, typed));
        }
        services->clock().advance(SearchView::debounceMs);
        QCoreApplication::processEvents();
    }

    platform::AlertAction *selectAction() const
    {
        platform::AlertController *alert = platform::AlertController::topAlert(window.get());
        return alert ? alert->action(text("select")) : nullptr;
    }

    static QStringList chipLabels(MultiSelectWidget *row)
    {
        QStringList labels;
        for (ChipCollectionViewCell *chip : row->chips())
            labels.append(chip->labelTitle()->text());
        return labels;
    }

    static int titlePixels(MultiSelectWidget *row)
    {
        const QFont font = row->chrome()->labelTitle()->font();
        return font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF());
    }

    QList<MultiSelect::Options> listReports;
};

TEST_F(MultiSelectUiTest, TicksReachTheFieldOnlyOnSelect)
{
    auto field = multiSelect(parse(kMultiSelectDevices));
    auto *row = rowOf<MultiSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->chips().isEmpty());
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);

    MultiSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    platform::AlertController *alert = platform::AlertController::topAlert(window.get());
    EXPECT_EQ(alert->message(), text("selectOption"));
    EXPECT_EQ(alert->preferredStyle(), platform::AlertController::Style::ActionSheet);
    ASSERT_EQ(alert->actions().size(), 2);
    EXPECT_EQ(alert->actions().at(0)->title(), text("select"));
    EXPECT_EQ(alert->actions().at(1)->title(), text("cancel"));
    EXPECT_EQ(alert->actions().at(1)->style(), platform::AlertAction::Style::Cancel);
    EXPECT_FALSE(selectAction()->isEnabled()) << "nothing ticked yet";
    EXPECT_EQ(shownLabels(list), (QStringList{u"Phone"_qs, u"Tablet"_qs, u"laptop"_qs, u"Heading only"_qs}));
    EXPECT_FALSE(ticked(list, 0));
    ASSERT_NE(list->markOfRow(0), nullptr);
    EXPECT_EQ(list->markOfRow(0)->size(), QSize(MultiSelectPopUp::markSide, MultiSelectPopUp::markSide));

    // Tick then untick: two reports, the second without it, and "select" comes alive.
    ASSERT_TRUE(tick(list, 1));
    EXPECT_TRUE(ticked(list, 1));
    ASSERT_TRUE(tick(list, 1));
    EXPECT_FALSE(ticked(list, 1));
    ASSERT_EQ(listReports.size(), 2);
    EXPECT_EQ(labelsOf(listReports.at(0)), QStringList{u"Tablet"_qs});
    EXPECT_TRUE(listReports.at(1).isEmpty());
    EXPECT_TRUE(selectAction()->isEnabled());
    EXPECT_TRUE(reports.isEmpty()) << "the field hears nothing while the list is open";

    // A row without a value takes no tick and reports nothing.
    ASSERT_TRUE(tick(list, 3));
    EXPECT_FALSE(ticked(list, 3));
    EXPECT_EQ(listReports.size(), 2);

    // Ticked in tap order.
    ASSERT_TRUE(tick(list, 2));
    ASSERT_TRUE(tick(list, 0));
    ASSERT_TRUE(alert->triggerAction(text("select")));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(valuesOf(reports.first()), (QStringList{u"3"_qs, u"1"_qs}));
    EXPECT_EQ(chipLabels(row), (QStringList{u"laptop"_qs, u"Phone"_qs}));
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::filledTitleTop);
    EXPECT_EQ(titlePixels(row), 14);
    EXPECT_EQ(texts(field->fieldValues()["checked"]), (QStringList{u"3"_qs, u"1"_qs}));
}

TEST_F(MultiSelectUiTest, TheListIsDrawnOnTheSheetsSurfaceNotOnTheDimmedScreen)
{
    platform::Style::install();
    auto field = multiSelect(parse(kMultiSelectDevices));
    MultiSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    platform::TableView *table = list->tableView();
    QTest::qWait(50);
    const QImage shown = window->grab().toImage();
    // Below the last option the list is empty: it shows what it is drawn on.
    const QPoint belowTheOptions = table->mapTo(window.get(), QPoint(table->width() / 2, table->height() - 8));
    const QPoint besideTheList = table->mapTo(window.get(), QPoint(-4, table->height() / 2));
    EXPECT_EQ(shown.pixelColor(belowTheOptions), shown.pixelColor(besideTheList));
}

TEST_F(MultiSelectUiTest, UntickingEverythingAndSelectingHandsOverAnEmptyList)
{
    auto field = multiSelect(parse(R"({"fieldId":"f","label":"Devices","values":[
        {"id":"1","value":"Phone","selected":true},{"id":"2","value":"Tablet"}]})"));
    auto *row = rowOf<MultiSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(chipLabels(row), QStringList{u"Phone"_qs});

    MultiSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(ticked(list, 0)) << "the chosen option opens ticked";
    ASSERT_TRUE(tick(list, 0));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("select")));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), Json::array());
    EXPECT_TRUE(row->chips().isEmpty());
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
    EXPECT_EQ(titlePixels(row), 16);
}

TEST_F(MultiSelectUiTest, CancelLeavesChipsAndValueAsTheyWere)
{
    auto field = multiSelect(parse(R"({"fieldId":"f","label":"Devices","values":[
        {"id":"1","value":"Phone","selected":true},{"id":"2","value":"Tablet"}]})"));
    auto *row = rowOf<MultiSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    const Json before = field->value();

    MultiSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tick(list, 1));
    ASSERT_TRUE(tick(list, 0));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("cancel")));
    ASSERT_TRUE(waitForNoAlert());
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(field->value(), before);
    EXPECT_EQ(chipLabels(row), QStringList{u"Phone"_qs});

    // Opened again, the list starts from the field's choice, not from the dropped ticks.
    list = openList(field.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(ticked(list, 0));
    EXPECT_FALSE(ticked(list, 1));
}

TEST_F(MultiSelectUiTest, TicksSurviveASearchAndTheSearchedRowIsTheOneTicked)
{
    auto field = multiSelect(parse(kMultiSelectDevices), MultiSelect::Options{option(u"3"_qs, u"laptop"_qs)});
    MultiSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(ticked(list, 2));

    // Upper case finds lower case; the ticked option stays ticked in the searched list.
    search(list, u"LAP"_qs);
    EXPECT_EQ(shownLabels(list), QStringList{u"laptop"_qs});
    EXPECT_TRUE(ticked(list, 0));
    // A text found only in a value lists its option; its row 0 is Tablet, not Phone.
    search(list, u"2"_qs);
    EXPECT_EQ(shownLabels(list), QStringList{u"Tablet"_qs});
    ASSERT_TRUE(tick(list, 0));
    ASSERT_EQ(listReports.size(), 1);
    EXPECT_EQ(labelsOf(listReports.first()), (QStringList{u"laptop"_qs, u"Tablet"_qs}));

    // Cleared, the whole list shows again with both ticks.
    search(list, QString());
    EXPECT_FALSE(list->searchActive);
    EXPECT_EQ(shownLabels(list).size(), 4);
    EXPECT_FALSE(ticked(list, 0));
    EXPECT_TRUE(ticked(list, 1));
    EXPECT_TRUE(ticked(list, 2));
}

TEST_F(MultiSelectUiTest, AnOptionChosenTwiceGoesWithOneUntick)
{
    auto field = multiSelect(parse(kMultiSelectDevices),
                             MultiSelect::Options{option(u"1"_qs, u"Phone"_qs), option(u"2"_qs, u"Tablet"_qs)});
    MultiSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    list->checkedValues->append(option(u"1"_qs, u"Phone"_qs));
    ASSERT_TRUE(tick(list, 0));
    ASSERT_EQ(listReports.size(), 1);
    EXPECT_EQ(labelsOf(listReports.first()), QStringList{u"Tablet"_qs});
}

TEST_F(MultiSelectUiTest, ChipsTakeTheirLabelsWidthOrTheWholeRowAndGoWithTheirButton)
{
    const QString wide = QStringLiteral("A component whose name is far too long to stand on one line of a phone");
    // A kept choice stands only while the site offers it: the wide one is one of the options.
    const QByteArray devices = QByteArray(kMultiSelectDevices).replace(R"({"name":"Heading only"})",
                                                            R"({"id":"9","value":")" + wide.toUtf8() + R"("})");
    auto field = multiSelect(parse(devices.constData()), MultiSelect::Options{option(u"1"_qs, u"Phone"_qs), option(u"9"_qs, wide)});
    auto *row = rowOf<MultiSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->chips().size(), 2);
    QCoreApplication::processEvents();
    const int area = row->collectionView()->width();
    ASSERT_GT(area, 200);

    const int phone = int(std::ceil(QFontMetricsF(platform::Fonts::systemFont(18)).horizontalAdvance(u"Phone"_qs)));
    EXPECT_EQ(row->chips().at(0)->size(), QSize(phone + MultiSelectWidget::chipPadding, MultiSelectWidget::chipHeight));
    const QSize wrapped = row->chips().at(1)->size();
    EXPECT_EQ(wrapped.width(), area);
    EXPECT_GE(wrapped.height(), MultiSelectWidget::wrappedChipHeight);
    EXPECT_TRUE(row->chips().at(1)->isVisible());
    // The chips wrap: the wide one stands under the first, and the area holds both.
    EXPECT_GT(row->chips().at(1)->y(), row->chips().at(0)->y());
    EXPECT_GE(row->collectionView()->height(), MultiSelectWidget::chipHeight + wrapped.height());

    // The remove buttons drop their option at once; the last one reports an empty list.
    ASSERT_EQ(reports.size(), 1);
    ASSERT_TRUE(UiDriver::click(row->chips().at(1)->buttonRemove()));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(valuesOf(reports.last()), QStringList{u"1"_qs});
    ASSERT_EQ(row->chips().size(), 1);
    ASSERT_TRUE(UiDriver::click(row->chips().at(0)->buttonRemove()));
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.last(), Json::array());
    EXPECT_TRUE(row->chips().isEmpty());
    EXPECT_EQ(row->collectionView()->height(), 0);
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
    EXPECT_EQ(titlePixels(row), 16);
}

TEST_F(MultiSelectUiTest, AScreenReaderHearsEachChipsRemoveButtonAndTheOptionItRemoves)
{
    auto field = multiSelect(parse(kMultiSelectDevices), MultiSelect::Options{option(u"1"_qs, u"Phone"_qs), option(u"2"_qs, u"Tablet"_qs)});
    auto *row = rowOf<MultiSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    QStringList heard;
    for (ChipCollectionViewCell *chip : row->chips()) {
        QAccessibleInterface *remove = QAccessible::queryAccessibleInterface(chip->buttonRemove());
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->role(), QAccessible::Button);
        heard.append(remove->text(QAccessible::Name) + u": "_qs + remove->text(QAccessible::Description));
    }
    EXPECT_EQ(heard, (QStringList{text("delete") + u": Phone"_qs, text("delete") + u": Tablet"_qs}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row->chrome()->buttonAccessorie())->text(QAccessible::Name),
              text("select"));
}

TEST_F(MultiSelectUiTest, TheAccessoryOpensTheOptionsAsATapDoes)
{
    auto field = multiSelect(parse(kMultiSelectDevices));
    auto *row = rowOf<MultiSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chrome()->buttonAccessorie()->text(),
              platform::IconGlyphs::text(ChoiceGlyphs::name(ChoiceGlyphs::Role::OpenList)));
    // A host that replaces the options before opening them (a data-feed column).
    int asked = 0;
    MultiSelect *raw = field.get();
    field->action = [&asked, raw](bool) {
        ++asked;
        raw->arrayValues = {MultiSingleSelectDataHolder{u"x"_qs, u"Fetched"_qs, false, std::nullopt, std::nullopt}};
        raw->presentOptionsPopUp();
    };
    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    MultiSelectPopUp *list = listOfTopAlert();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shownLabels(list), QStringList{u"Fetched"_qs});
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("cancel")));
    ASSERT_TRUE(waitForNoAlert());

    // Without a host nothing opens.
    field->action = nullptr;
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);
}

TEST_F(MultiSelectUiTest, ComponentsOnTheEditFormOpenFromTheScreen)
{
    FieldViewMakers makers;
    ChoiceFieldMakers::install(makers);
    CreateFunc engine;
    engine.viewMakers = &makers;
    platform::ViewController *screen = window->rootViewController();
    CreateFunc::Record record = engine.createSystemFieldView(
        screen, parse(R"({"id":"components"})"), u"10000"_qs, u"2"_qs, u"5"_qs,
        parse(R"([{"id":"10001","name":"Backend"}])"),
        parse(R"([{"fieldId":"components","label":"Components","allowedValues":[
            {"id":"10001","name":"Backend"},{"id":"10002","name":"Billing"}]}])"),
        parse("[]"));
    auto field = std::dynamic_pointer_cast<MultiSelect>(record);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isEdit);
    records.append(record);
    auto *row = rowOf<MultiSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(chipLabels(row), QStringList{u"Backend"_qs});

    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    MultiSelectPopUp *list = listOfTopAlert();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(platform::AlertController::topAlert(window.get())->presentingViewController(), screen);
    EXPECT_TRUE(ticked(list, 0));

    // Without its screen the edit form's field shows nothing.
    auto orphan = multiSelect(parse(kMultiSelectDevices), std::nullopt, true, nullptr, true);
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("cancel")));
    ASSERT_TRUE(waitForNoAlert());
    orphan->presentOptionsPopUp();
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);
}

TEST_F(MultiSelectUiTest, ARecordDroppedUnderItsOpenListClosesItAndWritesNothing)
{
    auto field = multiSelect(parse(kMultiSelectDevices));
    MultiSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tick(list, 0));
    platform::AlertAction *select = selectAction();
    ASSERT_NE(select, nullptr);
    const platform::AlertAction::Handler handler = select->handler();
    records.clear();
    field.reset();
    ASSERT_TRUE(waitForNoAlert());
    // A "select" that was already on its way finds no record to write to.
    handler(nullptr);
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
