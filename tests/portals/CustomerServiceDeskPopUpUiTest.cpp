/*
 * Shows the request-type pick list and checks its filter, the marking of the choice and the
 * avatars. show() fills two sections of two rows, sets the row checked beforehand and records the
 * callbacks in chosen; the tests then type in the search bar or tap cells and read the table back.
 * Row indices count what is on display, so a filter shifts them: "Change" is row 1 of section 0 at
 * first and row 0 once "chan" is typed.
 */
#include "PortalsScreenTest.h"

#include "portals/CustomerServiceDeskPopUp.h"
#include "ui/ImageViewExtension.h"
#include "ui/SearchView.h"
#include "ui/TableViewWithDescription.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

// A null id or name leaves that field at its default, which is how a row that cannot be chosen is
// built. The introduction always has text: "About Incident" for a named row, "About nothing"
// without a name.
RequestListDataHolder requestType(const char *id, const char *name, std::optional<QString> icon = std::nullopt)
{
    RequestListDataHolder row;
    if (id)
        row.id = QString::fromUtf8(id);
    if (name)
        row.name = QString::fromUtf8(name);
    row.icon = std::move(icon);
    row.introHtml = platform::AttributedString(QStringLiteral("About ") + QString::fromUtf8(name ? name : "nothing"));
    return row;
}

const char *kCustomerServiceDeskPopUpAvatarPath = "/servicedesk/customershim/secure/viewavatar";

} // namespace

// The request-type pick list, shown on its own in a phone-sized window.
class CustomerServiceDeskPopUpUiTest : public PortalsScreenTest {
protected:
    void show(std::optional<RequestListDataHolder> checked = std::nullopt)
    {
        popUp = new CustomerServiceDeskPopUp;
        popUp->requestListDataArray = {{requestType("1", "Incident"), requestType("2", "Change")},
                                       {requestType("3", "Printer incident", u"10500"_qs), requestType(nullptr, "No id")}};
        // The second title is a number, not a text; the tests look up "Problems" alone.
        popUp->sectionGroupName = {u"Problems"_qs, 42};
        popUp->checkedValues = std::move(checked);
        // Stores a call even when it brings no row, so the size of chosen counts the calls.
        popUp->selection = [this](const std::optional<RequestListDataHolder> &row) { chosen.append(row); };
        window->setRootViewController(popUp);
        window->makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->tableView() && popUp->tableView()->isVisible(); }));
    }

    // Titles of the rows of each section as shown.
    QList<QStringList> shown() const
    {
        QList<QStringList> sections;
        platform::TableView *table = popUp->tableView();
        for (int section = 0; section < table->numberOfSections(); ++section) {
            QStringList names;
            for (int row = 0; row < table->numberOfRows(section); ++row) {
                // A row out of sight may have no cell, so each is scrolled into view before it is
                // read. A missing cell or one of another class shows up as "<no cell>" in the
                // comparison.
                table->scrollToRow({section, row}, platform::TableView::ScrollPosition::None);
                auto *cell = qobject_cast<TableViewWithDescription *>(table->cellForRow({section, row}));
                names.append(cell ? cell->textLabel()->text() : QStringLiteral("<no cell>"));
            }
            sections.append(names);
        }
        return sections;
    }

    QLineEdit *bar() const { return popUp->searchViewer->searchBar(); }

    CustomerServiceDeskPopUp *popUp = nullptr;
    QList<std::optional<RequestListDataHolder>> chosen;
};

TEST_F(CustomerServiceDeskPopUpUiTest, FiltersByNameOnEveryKeystrokeKeepingEmptySections)
{
    signIn();
    show();
    EXPECT_EQ(shown(), (QList<QStringList>{{u"Incident"_qs, u"Change"_qs}, {u"Printer incident"_qs, u"No id"_qs}}));
    EXPECT_NE(UiDriver::findByText(window.get(), u"Problems"_qs), nullptr);

    // "INC" finds "Incident" and "Printer incident" alike: case does not matter and the match may
    // start anywhere in the name.
    ASSERT_TRUE(UiDriver::type(bar(), u"INC"_qs));
    EXPECT_TRUE(popUp->searchActive);
    EXPECT_EQ(shown(), (QList<QStringList>{{u"Incident"_qs}, {u"Printer incident"_qs}}));
    // "Printer incident" contains both "ident" and "p", but not in this order, so it must not
    // match: the text is searched as one piece, not word by word.
    ASSERT_TRUE(UiDriver::type(bar(), u"ident p"_qs));
    EXPECT_EQ(shown(), (QList<QStringList>{{}, {}})) << "sections without a match stay, empty";
    EXPECT_NE(UiDriver::findByText(window.get(), u"Problems"_qs), nullptr) << "with their titles";

    bar()->clear();
    EXPECT_FALSE(popUp->searchActive);
    // value(0) gives an empty list if no section came back, so the expectation fails instead of
    // reading past the end.
    EXPECT_EQ(shown().value(0).size(), 2) << "an emptied text shows everything again without a cancel";
}

TEST_F(CustomerServiceDeskPopUpUiTest, ATapReportsTheTappedRowAndRowsWithoutIdAreIgnored)
{
    signIn();
    show();
    ASSERT_TRUE(UiDriver::type(bar(), u"printer"_qs));
    // "printer" empties section 0, yet the row is still addressed in section 1, because sections
    // without a match keep their place.
    ASSERT_TRUE(UiDriver::click(popUp->tableView()->cellForRow({1, 0})));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first()->id, u"3"_qs);
    EXPECT_EQ(popUp->checkedValues->id, u"3"_qs);

    bar()->clear();
    // With the filter gone, row 1 of section 1 is "No id". The tap must neither reach the callback
    // nor replace the checked row.
    ASSERT_TRUE(UiDriver::click(popUp->tableView()->cellForRow({1, 1})));
    EXPECT_EQ(chosen.size(), 1) << "a row without an id is no choice";
    EXPECT_EQ(popUp->checkedValues->id, u"3"_qs);
    EXPECT_EQ(window->rootViewController(), popUp) << "the list stays on screen";
}

TEST_F(CustomerServiceDeskPopUpUiTest, TheChoiceIsMarkedAlsoAmongResultsAndCancelKeepsTheText)
{
    signIn();
    // The checked row is a second object built from the same id and name, so the list has to
    // recognise it by content, not by identity.
    show(requestType("2", "Change"));
    EXPECT_TRUE(popUp->tableView()->isRowSelected({0, 1}));
    ASSERT_TRUE(UiDriver::type(bar(), u"chan"_qs));
    EXPECT_TRUE(popUp->tableView()->isRowSelected({0, 0}));

    QToolButton *cancel = popUp->searchViewer->cancelButton();
    ASSERT_TRUE(cancel->isVisible());
    ASSERT_TRUE(UiDriver::click(cancel));
    EXPECT_FALSE(popUp->searchActive);
    EXPECT_EQ(bar()->text(), u"chan"_qs) << "the text stays";
    EXPECT_EQ(shown().value(0).size(), 2) << "but the whole list is back";
    EXPECT_FALSE(cancel->isVisible());
}

TEST_F(CustomerServiceDeskPopUpUiTest, ARowWithAnIconShowsTheRequestTypesAvatar)
{
    signIn();
    show();
    auto *withIcon = qobject_cast<TableViewWithDescription *>(popUp->tableView()->cellForRow({1, 0}));
    ASSERT_NE(withIcon, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(kCustomerServiceDeskPopUpAvatarPath).empty(); }));
    // The row's icon value "10500" ends up as avatarId. The same path and query are expected as
    // the image view's loading address further down, there with the server address in front.
    EXPECT_EQ(site.requestsTo(kCustomerServiceDeskPopUpAvatarPath)[0].target,
              "/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&format=png&avatarId=10500");
    EXPECT_EQ(withIcon->detailTextLabel()->text(), u"About Printer incident"_qs);
    EXPECT_EQ(ImageViewExtension::loadingAddress(withIcon->imageView()),
              serverUrl() + u"/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&format=png&avatarId=10500"_qs);
    auto *plain = qobject_cast<TableViewWithDescription *>(popUp->tableView()->cellForRow({0, 0}));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(ImageViewExtension::loadingAddress(plain->imageView()).isEmpty()) << "no icon, the placeholder stays";
    EXPECT_FALSE(plain->imageView()->pixmap().isNull());
}
