#include "ChoiceFieldsFixture.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/ValidationErrorArea.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/choice/SingleSelectWidget.h"
#include "platform/ui/NamedColors.h"
#include "ui/SearchView.h"
#include "ui/TableViewWithDescription.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using platform::Json;

const char *kPriority = R"({"fieldId":"priority","name":"Priority","values":[
    {"id":"1","value":"high"},{"id":"2","value":"Medium"},{"id":"10042","value":"Low"},{"name":"Header only"}]})";

class SingleSelectUiTest : public ChoiceFieldsFixture {
protected:
    // Taps the field as a user would and waits for its list.
    SingleSelectPopUp *openList(SingleSelect *field)
    {
        auto *row = rowOf<SingleSelectWidget>(field);
        if (!row || !UiDriver::click(row->chrome()->labelTitle()))
            return nullptr;
        platform::AlertController *alert = waitForAlert();
        if (!alert)
            return nullptr;
        auto *list = qobject_cast<SingleSelectPopUp *>(alert->contentViewController());
        if (list)
            (void)QTest::qWaitFor([&] { return list->tableView() && list->tableView()->isVisible(); }, 3000);
        return list;
    }

    static QStringList shownLabels(SingleSelectPopUp *list)
    {
        QStringList labels;
        for (int row = 0; row < list->tableView()->numberOfRows(0); ++row)
            if (auto *cell = qobject_cast<TableViewWithDescription *>(list->tableView()->cellForRow({0, row})))
                labels.append(cell->textLabel()->text());
        return labels;
    }

    void search(SingleSelectPopUp *list, const QString &typed)
    {
        QLineEdit *bar = list->searchView()->searchBar();
        bar->clear();
        ASSERT_TRUE(UiDriver::type(bar, typed));
        services->clock().advance(SearchView::debounceMs);
        QCoreApplication::processEvents();
    }
};

TEST_F(SingleSelectUiTest, ATapOnAnOptionTakesItAtOnceAndClosesTheList)
{
    auto field = singleSelect(parse(kPriority));
    auto *row = rowOf<SingleSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
    EXPECT_TRUE(reports.isEmpty());

    SingleSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    platform::AlertController *alert = platform::AlertController::topAlert(window.get());
    EXPECT_EQ(alert->message(), text("selectOption"));
    EXPECT_EQ(alert->preferredStyle(), platform::AlertController::Style::ActionSheet);
    ASSERT_EQ(alert->actions().size(), 1);
    EXPECT_EQ(alert->actions().first()->title(), text("select"));
    EXPECT_EQ(shownLabels(list), (QStringList{u"high"_qs, u"Medium"_qs, u"Low"_qs, u"Header only"_qs}));

    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 2})));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first()["value"], Json("10042"));
    EXPECT_EQ(row->textViewValue()->text(), u"Low"_qs);
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::filledTitleTop);

    // Opened again, the choice is marked; "select" alone changes nothing.
    list = openList(field.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->tableView()->isRowSelected({0, 2}));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("select")));
    ASSERT_TRUE(waitForNoAlert());
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(SingleSelectUiTest, TheSearchMatchesLabelsWhateverTheCaseThenValues)
{
    auto field = singleSelect(parse(kPriority));
    SingleSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);

    search(list, u"HIGH"_qs);
    EXPECT_EQ(shownLabels(list), QStringList{u"high"_qs});
    search(list, u"medi"_qs);
    EXPECT_EQ(shownLabels(list), QStringList{u"Medium"_qs});
    // A text only in an option's value (its id) finds it.
    search(list, u"0042"_qs);
    EXPECT_EQ(shownLabels(list), QStringList{u"Low"_qs});

    // A tap in the searched list takes the searched option, not the full list's first row.
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first()["value"], Json("10042"));
}

TEST_F(SingleSelectUiTest, AnOptionWithoutValueIsListedButCannotBeChosen)
{
    auto field = singleSelect(parse(kPriority));
    SingleSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 3})));
    QCoreApplication::processEvents();
    EXPECT_NE(platform::AlertController::topAlert(window.get()), nullptr) << "the list stays open";
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(field->hasChoice());
    EXPECT_FALSE(list->tableView()->isRowSelected({0, 3}));
}

TEST_F(SingleSelectUiTest, TheAccessoryClearsAFilledFieldAndOpensTheListOfAnEmptyOne)
{
    auto field = singleSelect(parse(R"({"fieldId":"customfield_1","name":"Team","values":[
        {"id":"1","value":"Blue","selected":true},{"id":"2","value":"Red"}]})"));
    // No host asked to open anything: the accessory opens the list itself.
    field->action = nullptr;
    auto *row = rowOf<SingleSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(row->textViewValue()->text(), u"Blue"_qs);

    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports.last().isNull()) << "the cleared field reports no value";
    EXPECT_EQ(row->textViewValue()->text(), QString());
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);

    // A tap on the field itself does nothing without the host's action.
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);

    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(qobject_cast<SingleSelectPopUp *>(alert->contentViewController()), nullptr);
}

TEST_F(SingleSelectUiTest, ARecordDroppedUnderItsOpenListClosesItAndWritesNothing)
{
    auto field = singleSelect(parse(kPriority));
    SingleSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    QPointer<SingleSelectPopUp> guard(list);
    auto handler = list->selection;

    // The form is rebuilt: its records go while the list is on screen.
    records.clear();
    field.reset();
    ASSERT_TRUE(waitForNoAlert());
    // A tap that was already on its way finds no record to write to.
    handler(MultiSingleSelectDataHolder{u"1"_qs, u"high"_qs, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SingleSelectUiTest, AFailingRuleOpensTheErrorAreaInTheAlertColour)
{
    auto field = singleSelect(parse(R"({"fieldId":"f","name":"Impact","values":[{"id":"1","value":"Wide"}],
        "validations":[{"name":"required"}]})"));
    auto *row = rowOf<SingleSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ValidationErrorArea *area = row->chrome()->viewError();
    EXPECT_FALSE(area->isVisible());

    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->height(), ValidationErrorArea::shownHeight);
    EXPECT_EQ(area->validationFirstMessage()->text(), text("isRequiredMessage"));
    EXPECT_FALSE(area->validationButton()->isVisible());
    EXPECT_EQ(row->chrome()->lineView()->palette().color(QPalette::Window),
              platform::NamedColors::color(QStringLiteral("AlertBackColor")));
    EXPECT_EQ(row->chrome()->labelTitle()->accessibleName(), u"Impact *"_qs);

    // A choice mends it, and the row gives the area's room back.
    QCoreApplication::processEvents();
    const int withError = row->height();
    field->optionChosen(field->arrayValues.first());
    field->refreshDynamicValidation();
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->isVisible());
    EXPECT_LT(row->height(), withError);
    EXPECT_EQ(row->chrome()->lineView()->palette().color(QPalette::Window),
              platform::NamedColors::color(QStringLiteral("CreateTitleColor")));

    // Three failures: the first message, a comma, and a button for the two others.
    auto three = singleSelect(parse(R"({"fieldId":"g","name":"Sites","values":[],"validations":[
        {"name":"minItemsCount","details":"1"},{"name":"minItemsCount","details":"2"},{"name":"required"}]})"));
    EXPECT_FALSE(three->checkIfDynamicFieldsValid());
    auto *threeRow = rowOf<SingleSelectWidget>(three.get());
    ASSERT_NE(threeRow, nullptr);
    ValidationErrorArea *threeArea = threeRow->chrome()->viewError();
    EXPECT_TRUE(threeArea->validationFirstMessage()->text().endsWith(QLatin1Char(',')));
    ASSERT_TRUE(threeArea->validationButton()->isVisible());
    EXPECT_EQ(threeArea->validationButton()->text(), QStringLiteral("2 ") + text("moreErrors"));
}

TEST_F(SingleSelectUiTest, TheOrganisationFieldShowsItsGlyphBesideTheChoice)
{
    auto field = singleSelect(parse(R"({"fieldId":"organizations",
        "userOrganisations":[{"id":4,"name":"Acme"},{"id":9,"name":"Beta"}]})"),
                              true);
    auto *row = rowOf<SingleSelectWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chrome()->labelTitle()->accessibleName(), text("shareWith"));
    SingleSelectPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownLabels(list), (QStringList{u"Acme"_qs, u"Beta"_qs, text("privateRequest")}));
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 2})));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first()["value"], Json(""));
    EXPECT_EQ(row->textViewValue()->text(), text("privateRequest"));
    EXPECT_TRUE(row->viewimage()->isVisible());
    EXPECT_FALSE(row->viewimage()->pixmap().isNull());
}

TEST_F(SingleSelectUiTest, OnATabletTheListIsAPopoverOverTheMiddleOfTheWindow)
{
    platform::Device::setIdiomOverride(platform::Device::Idiom::Tablet);
    window->resize(1024, 768);
    auto field = singleSelect(parse(kPriority));
    ASSERT_NE(openList(field.get()), nullptr);
    platform::AlertController *alert = platform::AlertController::topAlert(window.get());
    EXPECT_TRUE(alert->isPopover());
    const QRect card = alert->card()->geometry();
    const QPoint middle = window->rootViewController()->view()->rect().center();
    EXPECT_LE(std::abs(card.center().x() - middle.x()), 2);
}

TEST_F(SingleSelectUiTest, OnTheEditScreenTheListComesFromTheScreenOrNotAtAll)
{
    auto orphan = std::make_shared<SingleSelect>(parse(kPriority), false, std::nullopt, std::nullopt, nullptr, true);
    records.append(orphan);
    orphan->installSelection([this](const Json &value) { reports.append(value); });
    orphan->presentOptionsPopUp();
    orphan->showDescription();
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);

    auto *screen = window->rootViewController();
    auto edit = std::make_shared<SingleSelect>(parse(kPriority), false, std::nullopt, std::nullopt, screen, true);
    records.append(edit);
    edit->presentOptionsPopUp();
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->presentingViewController(), screen);
}

} // namespace
