#include "form/engine/CreateFunc.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "platform/ui/TableView.h"
#include "support/UiDriver.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::IndexPath;
using platform::Json;

// A text field as the field kinds build theirs: the widget reads the record when it is made
// and writes every keystroke back.
class TextRecord : public FieldRecord {
public:
    using FieldRecord::FieldRecord;
    int widgetsMade = 0;
    bool checked = false;

    QWidget *makeWidget() override
    {
        ++widgetsMade;
        auto *row = new QWidget;
        row->setFixedHeight(60);
        auto *edit = new QLineEdit(row);
        edit->setObjectName(id());
        edit->setText(value().stringValue());
        auto *column = new QVBoxLayout(row);
        column->addWidget(edit);
        QPointer<TextRecord> self(this);
        QObject::connect(edit, &QLineEdit::textEdited, row, [self](const QString &text) {
            if (self)
                self->setValue(Json(text));
        });
        return row;
    }
    void resetView() override { setValue(Json(), true); }
    void requiredField(bool required) override { setRequired(required); }
    bool checkIfDynamicFieldsValid() override
    {
        checked = true;
        return !value().stringValue().isEmpty();
    }
    Json fieldValues() const override { return Json::object().set("checked", Json(value().stringValue())); }
};

class FieldRecordListUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.resize(390, 600);
        records.setTableView(&table);
        table.show();
    }

    std::shared_ptr<TextRecord> addText(const QString &id)
    {
        auto record = std::make_shared<TextRecord>(id, Json::object().set("fieldId", Json(id)), QStringLiteral("textfield"));
        records.append(record);
        return record;
    }

    QLineEdit *editOnScreen(const QString &id) { return UiDriver::findByName<QLineEdit>(table.viewport(), id); }

    platform::TableView table;
    FieldRecordList records;
};

TEST_F(FieldRecordListUiTest, ThreeHundredFieldsBuildOnlyTheVisibleRowsAndScrollingKeepsWhatWasTyped)
{
    for (int i = 0; i < 300; ++i)
        addText(QStringLiteral("customfield_%1").arg(10000 + i));
    QTest::qWait(0);
    EXPECT_EQ(table.numberOfRows(0), 300);
    EXPECT_GT(table.liveCellCount(), 0);
    EXPECT_LT(table.liveCellCount(), 25) << "only the rows on screen (and a margin) exist";

    QLineEdit *first = editOnScreen(QStringLiteral("customfield_10000"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(UiDriver::type(first, QStringLiteral("Printer on fire")));
    EXPECT_EQ(records.at(0)->value().stringValue(), QStringLiteral("Printer on fire"));

    table.scrollToRow(IndexPath{0, 299}, platform::TableView::ScrollPosition::Bottom);
    QTest::qWait(0);
    EXPECT_EQ(editOnScreen(QStringLiteral("customfield_10000")), nullptr) << "the first row's widget is gone";
    EXPECT_LT(table.liveCellCount(), 25);
    ASSERT_TRUE(editOnScreen(QStringLiteral("customfield_10299")));

    table.scrollToRow(IndexPath{0, 0}, platform::TableView::ScrollPosition::Top);
    QTest::qWait(0);
    QLineEdit *again = editOnScreen(QStringLiteral("customfield_10000"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), QStringLiteral("Printer on fire"));

    // Every value is there without a widget.
    int withValue = 0;
    for (const auto &record : records.records())
        withValue += record->value().isNull() ? 0 : 1;
    EXPECT_EQ(withValue, 1);
}

TEST_F(FieldRecordListUiTest, LookupFindsTheFirstOfDuplicatesAndNothingForAnEmptyOrNonTextId)
{
    auto summary = addText(QStringLiteral("summary"));
    auto untitled = std::make_shared<FieldRecord>();
    records.append(untitled);
    auto duplicate = addText(QStringLiteral("summary"));
    auto due = addText(QStringLiteral("duedate"));

    EXPECT_EQ(records.fieldView(QStringLiteral("summary")), summary);
    EXPECT_EQ(records.fieldView(QStringLiteral("duedate")), due);
    // An insertion above moves positions; the index follows.
    auto earlier = addText(QStringLiteral("x"));
    records.remove(earlier);
    auto top = std::make_shared<TextRecord>(QStringLiteral("duedate"));
    records.insert(0, top);
    EXPECT_EQ(records.fieldView(QStringLiteral("duedate")), top);
    records.remove(summary);
    EXPECT_EQ(records.fieldView(QStringLiteral("summary")), duplicate);

    for (const Json &id : {Json(QString()), Json(12), Json(), Json::object()}) {
        SCOPED_TRACE(id.toText().toStdString());
        const auto found = records.fieldView(id);
        ASSERT_TRUE(found);
        EXPECT_EQ(records.indexOf(found.get()), -1) << "a record in no form";
        EXPECT_NE(found, untitled);
    }
}

TEST_F(FieldRecordListUiTest, AHiddenRecordLeavesTheRowsAndComesBackInPlaceWithItsValue)
{
    auto a = addText(QStringLiteral("a"));
    auto b = addText(QStringLiteral("b"));
    auto c = addText(QStringLiteral("c"));
    b->setValue(Json("kept"), false);
    b->setHidden(true);
    QTest::qWait(0);
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_EQ(records.recordAtRow(1), c);
    EXPECT_EQ(editOnScreen(QStringLiteral("b")), nullptr);
    EXPECT_EQ(records.fieldView(QStringLiteral("b")), b) << "hidden records are still found";

    b->setHidden(false);
    QTest::qWait(0);
    EXPECT_EQ(table.numberOfRows(0), 3);
    EXPECT_EQ(records.recordAtRow(1), b);
    ASSERT_TRUE(editOnScreen(QStringLiteral("b")));
    EXPECT_EQ(editOnScreen(QStringLiteral("b"))->text(), QStringLiteral("kept"));
    Q_UNUSED(a)
}

TEST(FieldRecordTest, ThePlainRowAndTheDetachedRecordAnswerTheDefaults)
{
    CreateFunc engine;
    const auto detached = engine.fieldView(QStringLiteral("customfield_404"));
    for (const auto &record : {std::make_shared<FieldRecord>(QStringLiteral("spacer")), detached}) {
        record->resetView();
        record->requiredField(true);
        record->resetNFeedValues();
        bool called = false;
        record->nFeedOptionApiWithNFeedStringFieldsValues(Json::object(), [&](bool) { called = true; });
        EXPECT_FALSE(called);
        EXPECT_TRUE(record->checkIfDynamicFieldsValid());
        EXPECT_TRUE(record->fieldValues().isObject());
        EXPECT_EQ(record->fieldValues().size(), 0);
        EXPECT_FALSE(record->isRequired());
    }
    // Fresh state: every body and map is there and empty.
    EXPECT_TRUE(engine.paramArray.isObject() && engine.paramArray.size() == 0);
    EXPECT_TRUE(engine.valuesAssignedByUser.isObject() && engine.valuesAssignedByUser.size() == 0);
    EXPECT_TRUE(engine.bundleFieldCondition.isObject());
    EXPECT_TRUE(engine.requestTypeId.isEmpty());
    EXPECT_EQ(engine.stackView->count(), 0);
}

TEST(FieldRecordTest, AValueReachesTheHandlerOnlyWhenAskedAndTheWidgetAlways)
{
    TextRecord record(QStringLiteral("summary"));
    QList<Json> handled;
    QList<Json> shown;
    record.selection = [&](const Json &value) { handled << value; };
    QObject::connect(&record, &FieldRecord::valueChanged, &record, [&](const Json &value) { shown << value; });
    record.setValue(Json("from before"), false);
    record.setValue(Json("typed"));
    record.resetView();
    EXPECT_EQ(handled, (QList<Json>{Json("typed"), Json()}));
    EXPECT_EQ(shown, (QList<Json>{Json("from before"), Json("typed"), Json()}));
}

} // namespace
