/*
 * Drives a bundle's rows through a real window and table view. A test lays out a bundle with
 * chosen row limits, presses the add and delete buttons of the rows on screen, and compares the
 * widgets shown with the records in the engine's stack view. Rows and alerts may arrive after the
 * click returns, so the tests poll with a time limit and fetch the row widgets again after a
 * change. The fixture owns the table and lends it to the stack view, which must let go of it
 * before the table is deleted.
 */
#include "FormEngineFixture.h"

#include "form/engine/BundleFieldView.h"
#include "form/engine/BundleFieldViewWidget.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "support/UiDriver.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

using platform::Json;

// A bundle of the extender form on a phone-wide form, its rows' buttons pressed by the user.
class BundleRowsUiTest : public FormEngineFixture {
protected:
    void SetUp() override
    {
        onSite(kCloud);
        // With animations off, the polling below does not have to outlast transitions.
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        app = std::make_unique<platform::Application>();
        window = std::make_unique<platform::Window>();
        window->setRootViewController(new platform::ViewController);
        window->makeKeyAndVisible();
        table = new platform::TableView;
        table->resize(platform::Window::defaultWidth, 700);
        engine->stackView->setTableView(table);
        table->show();
    }

    void TearDown() override
    {
        // The stack view is detached first, so it is not left pointing at a deleted table.
        engine->stackView->setTableView(nullptr);
        delete table;
        window.reset();
        app.reset();
    }

    // The members of limits are set on top of the base bundle: {"minRows":1,"maxRows":2} adds both
    // limits, while {} leaves the bundle without them.
    void layOut(const char *limits)
    {
        Json bundle = parsed(R"({"id":7,"name":"Devices","subfields":{
            "model":{"type":"input","label":{"visible":true,"value":"Model"}}},"layout":[{"i":"model"}]})");
        const Json extra = parsed(limits);
        for (const auto &[key, value] : extra.members())
            bundle.set(key, value);
        engine->buildFieldsFromCreatemeta(
            nullptr, Json::object().set("fields", Json::array().append(Json::object().set("fieldId", Json("cf")).set("bundledFields", bundle))),
            Json::array(), QStringLiteral("10"), QStringLiteral("7"), QStringLiteral("3"));
        // One turn of the event loop lets posted layout work run before a test looks for rows.
        QTest::qWait(0);
    }

    QList<BundleFieldViewWidget *> rowsOnScreen() const
    {
        // findChildren also returns hidden widgets, and not in screen order, so the list is
        // filtered by visibility and sorted by global y. After that, index 0 is the topmost row.
        QList<BundleFieldViewWidget *> shown;
        for (auto *row : table->viewport()->findChildren<BundleFieldViewWidget *>()) {
            if (row->isVisible())
                shown.append(row);
        }
        std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        return shown;
    }

    // Polls for up to three seconds and returns null when no alert came, so a caller must check
    // the pointer before using it.
    platform::AlertController *waitForAlert()
    {
        platform::AlertController *alert = nullptr;
        // The caller checks what came: no alert is a failure it reports in its own words.
        (void)QTest::qWaitFor([&] { return (alert = platform::AlertController::topAlert(window.get())) != nullptr; }, 3000);
        return alert;
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromUtf8(key)); }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<platform::Window> window;
    platform::TableView *table = nullptr;
};

TEST_F(BundleRowsUiTest, AddingAndRemovingRowsWithTheRowsButtonsAsksBeforeRemoving)
{
    layOut(R"({"minRows":1,"maxRows":2})");
    auto rows = rowsOnScreen();
    // The minimum of one row is there without a click. At the minimum the row offers add but not
    // delete; at the maximum of two this turns round.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->bundleLabel()->text(), QStringLiteral("Devices"));
    EXPECT_TRUE(rows[0]->addButton()->isVisible());
    EXPECT_FALSE(rows[0]->deleteButton()->isVisible());

    ASSERT_TRUE(UiDriver::click(rows[0]->addButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOnScreen().size() == 2; }, 3000));
    rows = rowsOnScreen();
    for (auto *row : rows) {
        EXPECT_FALSE(row->addButton()->isVisible()) << "the bundle is full";
        EXPECT_TRUE(row->deleteButton()->isVisible());
    }

    // Removing asks first; "Cancel" keeps the row.
    ASSERT_TRUE(UiDriver::click(rows[1]->deleteButton()));
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), text("deleteBundleRowTitle"));
    ASSERT_NE(alert->action(text("cancel")), nullptr);
    ASSERT_NE(alert->action(text("delete")), nullptr);
    EXPECT_EQ(alert->action(text("delete"))->style(), platform::AlertAction::Style::Destructive);
    ASSERT_TRUE(alert->triggerAction(text("cancel")));
    // The event loop gets a turn so that a removal wrongly started by "Cancel" could show before
    // the rows are counted.
    QTest::qWait(0);
    EXPECT_EQ(rowsOnScreen().size(), 2);
    EXPECT_EQ(engine->stackView->count(), 2);

    rows = rowsOnScreen();
    ASSERT_TRUE(UiDriver::click(rows[1]->deleteButton()));
    alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(alert->triggerAction(text("delete")));
    // The record and its widget are waited for separately, as the table may catch up later than
    // the stack view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->stackView->count() == 1; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOnScreen().size() == 1; }, 3000));
    rows = rowsOnScreen();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]->addButton()->isVisible());
    EXPECT_FALSE(rows[0]->deleteButton()->isVisible());
}

TEST_F(BundleRowsUiTest, ABundleWithoutRowsShowsItsTitleAndAdd)
{
    // Without limits the bundle starts with no rows, and the one widget on screen stands in for
    // them.
    layOut("{}");
    auto rows = rowsOnScreen();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->bundleLabel()->text(), QStringLiteral("Devices"));
    EXPECT_TRUE(rows[0]->addButton()->isVisible());
    EXPECT_FALSE(rows[0]->deleteButton()->isVisible());
    ASSERT_TRUE(UiDriver::click(rows[0]->addButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->stackView->count() == 1 && !engine->stackView->at(0)->kind().endsWith(QStringLiteral("NoRows")); }, 3000));
    ASSERT_EQ(engine->stackView->count(), 1);
    auto *row = qobject_cast<BundleFieldView *>(engine->stackView->at(0).get());
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isRowless());
    EXPECT_EQ(row->bundleStackView->count(), 1);
}

} // namespace
