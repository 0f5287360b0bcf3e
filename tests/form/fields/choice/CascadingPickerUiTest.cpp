#include "ChoiceFieldsFixture.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/CascadingPickerWidget.h"
#include "form/fields/choice/CascadingPopUp.h"
#include "platform/ui/TableViewCell.h"

#include <QLabel>
#include <QPushButton>

namespace {

using platform::Json;

const char *kCascadingPickerDevices = R"({"fieldId":"customfield_40","label":"Device","values":[
    {"id":"A","value":"Hardware","children":[{"id":"A1","value":"Laptop"},{"id":"A2","value":"Printer"}]},
    {"id":"B","value":"Software","children":[{"id":"B1","value":"Email"}]},
    {"id":"C","value":"Other"}]})";

class CascadingPickerUiTest : public ChoiceFieldsFixture {
protected:
    CascadingPopUp *openColumns(CascadingPicker *field)
    {
        auto *widget = rowOf<CascadingPickerWidget>(field);
        if (!widget || !UiDriver::click(widget->chrome()->labelTitle()))
            return nullptr;
        platform::AlertController *alert = waitForAlert();
        auto *columns = alert ? qobject_cast<CascadingPopUp *>(alert->contentViewController()) : nullptr;
        if (columns)
            (void)QTest::qWaitFor([&] { return columns->childColumn() && columns->childColumn()->isVisible(); }, 3000);
        return columns;
    }

    static QStringList rows(platform::TableView *column)
    {
        QStringList labels;
        for (int row = 0; row < column->numberOfRows(0); ++row)
            if (auto *cell = qobject_cast<platform::TableViewCell *>(column->cellForRow({0, row})))
                labels.append(cell->textLabel()->text());
        return labels;
    }

    static bool tap(platform::TableView *column, int row) { return UiDriver::click(column->cellForRow({0, row})); }

    static QString pair(const Json &report)
    {
        if (report.isNull())
            return u"nil"_qs;
        const auto one = [](const Json &record) { return record.isNull() ? u"nil"_qs : record["value"].stringValue(); };
        return one(report[0]) + u"/"_qs + one(report[1]);
    }
};

TEST_F(CascadingPickerUiTest, TwoColumnsApplyEveryChangeAtOnce)
{
    auto field = cascading(kCascadingPickerDevices, std::nullopt, true);
    auto *widget = rowOf<CascadingPickerWidget>(field.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);

    CascadingPopUp *columns = openColumns(field.get());
    ASSERT_NE(columns, nullptr);
    platform::AlertController *alert = platform::AlertController::topAlert(window.get());
    EXPECT_EQ(alert->alertTitle(), text("selectOption"));
    EXPECT_EQ(alert->message(), QString());
    ASSERT_EQ(alert->actions().size(), 1);
    EXPECT_EQ(alert->actions().first()->title(), text("done"));
    EXPECT_EQ(rows(columns->parentColumn()),
              (QStringList{text("none"), u"Hardware"_qs, u"Software"_qs, u"Other"_qs}));
    EXPECT_TRUE(rows(columns->childColumn()).isEmpty()) << "the none parent has no children";
    EXPECT_TRUE(columns->parentColumn()->isRowSelected({0, 0}));
    EXPECT_TRUE(reports.isEmpty()) << "opening reports nothing";

    ASSERT_TRUE(tap(columns->parentColumn(), 1));
    EXPECT_EQ(rows(columns->childColumn()), (QStringList{text("none"), u"Laptop"_qs, u"Printer"_qs}));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(pair(reports.last()), u"A/nil"_qs);
    EXPECT_EQ(widget->labelValue()->text(), u"Hardware"_qs);

    // The right column alone: the same parent, the new child.
    ASSERT_TRUE(tap(columns->childColumn(), 2));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(pair(reports.last()), u"A/A2"_qs);
    EXPECT_EQ(widget->labelValue()->text(), u"Hardware - Printer"_qs);
    EXPECT_EQ(widget->chrome()->labelTitleTop(), FieldChrome::filledTitleTop);

    // A parent with fewer children: the right column falls back to its none.
    ASSERT_TRUE(tap(columns->parentColumn(), 2));
    EXPECT_EQ(rows(columns->childColumn()), (QStringList{text("none"), u"Email"_qs}));
    EXPECT_EQ(pair(reports.last()), u"B/nil"_qs);
    EXPECT_TRUE(columns->childColumn()->isRowSelected({0, 0}));
    ASSERT_TRUE(tap(columns->childColumn(), 1));
    // ... and keeps its row while the next parent has one there.
    ASSERT_TRUE(tap(columns->parentColumn(), 1));
    EXPECT_EQ(pair(reports.last()), u"A/A1"_qs);

    // A parent without children in its JSON offers its none alone.
    ASSERT_TRUE(tap(columns->parentColumn(), 3));
    EXPECT_EQ(rows(columns->childColumn()), QStringList{text("none")});
    EXPECT_EQ(pair(reports.last()), u"C/nil"_qs);

    // The none parent: nothing chosen.
    ASSERT_TRUE(tap(columns->parentColumn(), 0));
    EXPECT_TRUE(reports.last().isNull());
    EXPECT_EQ(field->fieldValues().toText(), uR"({"parentValue":"","childValue":""})"_qs);
    EXPECT_EQ(widget->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);

    const qsizetype before = reports.size();
    ASSERT_TRUE(alert->triggerAction(text("done")));
    ASSERT_TRUE(waitForNoAlert());
    EXPECT_EQ(reports.size(), before) << "closing changes nothing";
}

TEST_F(CascadingPickerUiTest, TheColumnsOpenOnTheirFirstRowsAndTheAccessoryClears)
{
    auto field = cascading(kCascadingPickerDevices, QList<MultiSingleSelectDataHolder>{option(u"B"_qs, u"Software"_qs),
                                                                       option(u"B1"_qs, u"Email"_qs)}, true);
    auto *widget = rowOf<CascadingPickerWidget>(field.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->labelValue()->text(), u"Software , Email"_qs);
    CascadingPopUp *columns = openColumns(field.get());
    ASSERT_NE(columns, nullptr);
    EXPECT_TRUE(columns->parentColumn()->isRowSelected({0, 0}));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("done")));
    ASSERT_TRUE(waitForNoAlert());
    EXPECT_EQ(pair(reports.last()), u"B/B1"_qs) << "looking without turning keeps the choice";

    ASSERT_TRUE(UiDriver::click(widget->chrome()->buttonAccessorie()));
    EXPECT_TRUE(reports.last().isNull());
    EXPECT_EQ(widget->labelValue()->text(), QString());
    // Empty now, the accessory opens the columns.
    ASSERT_TRUE(UiDriver::click(widget->chrome()->buttonAccessorie()));
    EXPECT_NE(waitForAlert(), nullptr);
}

TEST_F(CascadingPickerUiTest, NoOptionsLeaveOnlyTheNoneParent)
{
    auto field = cascading(R"({"fieldId":"f","label":"Device","values":[]})", std::nullopt, true);
    CascadingPopUp *columns = openColumns(field.get());
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(rows(columns->parentColumn()), QStringList{text("none")});
    EXPECT_EQ(columns->childColumn()->numberOfRows(0), 0);
}

} // namespace
