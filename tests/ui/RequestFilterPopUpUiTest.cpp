/*
 * Opens a pick list inside an action sheet and checks which rows reach the caller, and when. The
 * fixture puts up a 390 by 760 window; show() builds the sheet, routes its callback into reports
 * and presents it, after which tap() clicks rows and ticked() reads their boxes. With one choice a
 * tap lands in reports directly, while with several it changes only selectedItem() until the
 * "select" action is triggered. A test has to call show() before the other helpers, since the
 * sheet and the pick list come from it. The icon test also scripts site replies and reads back the
 * requests they drew.
 */
#include "ComponentGrab.h"
#include "PictureSiteTest.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Images.h"
#include "platform/ui/Animations.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "ui/AlertControllerExtension.h"
#include "ui/ImageViewExtension.h"
#include "ui/RequestFilterPopUp.h"

#include <QLabel>

#include <memory>
#include <set>

namespace {

// std::nullopt and QString() are different inputs: the first leaves the field missing, the second
// makes it present but empty. Picture and icon fields keep their defaults, so a test that needs
// them sets them on the returned row.
RquestListPickerData pick(const std::optional<QString> &label, const std::optional<QString> &value)
{
    RquestListPickerData row;
    row.label = label;
    row.value = value;
    return row;
}

QStringList valuesOf(const QList<RquestListPickerData> &rows)
{
    // A missing value turns into a marker text, so a row without a value cannot pass for one whose
    // value is empty.
    QStringList out;
    for (const RquestListPickerData &r : rows)
        out << r.value.value_or(QStringLiteral("<none>"));
    return out;
}

// The pick list inside an action sheet on a phone-wide window, tapped like a user does.
class RequestFilterPopUpUiTest : public PictureSiteTest {
protected:
    void SetUp() override
    {
        PictureSiteTest::SetUp();
        // Switched off before the first sheet is presented, so the tests need not wait for it to
        // slide in.
        platform::Animations::setEnabled(false);
        window = std::make_unique<platform::Window>();
        window->resize(390, 760);
        // show() presents on the root view controller, so the window needs one before a sheet can
        // open.
        window->setRootViewController(new platform::ViewController);
        window->show();
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the window goes while everything the base class
        // prepared still exists.
        window.reset();
        PictureSiteTest::TearDown();
    }

    RequestFilterPopUp *show(const QList<RquestListPickerData> &rows, const QList<RquestListPickerData> &preselected,
                             bool multiple)
    {
        alert = new platform::AlertController(QString(), QString(), platform::AlertController::Style::ActionSheet);
        // The callback appends to a member of this fixture, so a report is kept even when it comes
        // long after show() has returned.
        RequestFilterPopUp *pickList = AlertControllerExtension::setRequestFilterPopUp(
            alert, rows, preselected, multiple, [this](const QList<RquestListPickerData> &chosen) { reports.append(chosen); });
        alert->addAction(Bundle::localizedString(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
        platform::ViewController::presentOnRootViewController(alert, false, {}, false);
        // Lets posted layout and show events run, so that cells and heights can be read as soon as
        // this returns.
        QCoreApplication::processEvents();
        return pickList;
    }
    static platform::TableViewCell *cell(RequestFilterPopUp *pickList, int row)
    {
        // Gives null when there is no such cell, and ticked() uses the result unchecked, so the
        // row has to exist in section 0.
        return qobject_cast<platform::TableViewCell *>(pickList->tableView()->cellForRow({0, row}));
    }
    // The result does not say whether the row reacted: taps on inert rows are expected to return
    // true as well.
    static bool tap(RequestFilterPopUp *pickList, int row)
    {
        const bool clicked = UiDriver::click(cell(pickList, row));
        QCoreApplication::processEvents();
        return clicked;
    }
    // Three answers: nullopt when the cell has no accessory view, otherwise the state of its box.
    // A box without the "ticked" property would read as false.
    static std::optional<bool> ticked(RequestFilterPopUp *pickList, int row)
    {
        QWidget *box = cell(pickList, row)->accessoryView();
        if (!box)
            return std::nullopt;
        return box->property("ticked").toBool();
    }
    // Looked up by its localized title on each call, and null when the sheet has no such action,
    // as with one choice.
    platform::AlertAction *selectAction() const { return alert->action(Bundle::localizedString(QStringLiteral("select"))); }

    std::unique_ptr<platform::Window> window;
    // Becomes null by itself if the sheet is deleted, where a plain pointer would dangle.
    QPointer<platform::AlertController> alert;
    // One entry for each call of the callback, holding the whole list it was given, so the size
    // counts the calls.
    QList<QList<RquestListPickerData>> reports;
};

TEST_F(RequestFilterPopUpUiTest, OneChoiceReportsEveryTapAtOnceAndKeepsTheSheetOpen)
{
    RequestFilterPopUp *pickList = show({pick(u"Any status"_qs, QString()), pick(u"Open"_qs, u"open"_qs)}, {}, false);
    EXPECT_FALSE(selectAction()) << "one choice needs no confirming action";
    ASSERT_TRUE(tap(pickList, 1));
    ASSERT_TRUE(tap(pickList, 1));
    // The second tap on the same row reports it again: with one choice a tap selects and does not
    // toggle.
    ASSERT_EQ(reports.size(), 2);
    for (const auto &report : reports)
        EXPECT_EQ(valuesOf(report), QStringList{u"open"_qs});
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), alert.data()) << "the caller closes the sheet";
    // The empty value is a value: "any status" is a choice of its own.
    ASSERT_TRUE(tap(pickList, 0));
    // Had the empty value been lost on the way, valuesOf() would give its marker text here and the
    // comparison would fail.
    EXPECT_EQ(valuesOf(reports.last()), QStringList{QString()});
    EXPECT_EQ(ticked(pickList, 0), std::nullopt) << "one choice shows no boxes";
}

TEST_F(RequestFilterPopUpUiTest, SeveralChoicesReportThePreselectedRowsFirstAndSelectConfirmsTheLastList)
{
    // The preselected row is matched by value only: its own label stays in the reports.
    RequestFilterPopUp *pickList = show({pick(u"Open"_qs, u"open"_qs), pick(u"Closed"_qs, u"closed"_qs)},
                                        {pick(u"Open requests "_qs, u"open"_qs)}, true);
    ASSERT_TRUE(selectAction());
    EXPECT_FALSE(selectAction()->isEnabled()) << "nothing to confirm before a tick or an untick";
    // A disabled action refuses to be triggered, so the untouched preselection cannot be
    // confirmed.
    EXPECT_FALSE(alert->triggerAction(selectAction()));
    // Comparing with a plain bool also fails on nullopt, so these two lines prove that both rows
    // have a box.
    EXPECT_EQ(ticked(pickList, 0), true);
    EXPECT_EQ(ticked(pickList, 1), false);
    UiDriver::grab(alert->view(), componentPicture(u"request-filter-pop-up-several"_qs));

    // Each tick and untick reports the whole list to the sheet, which keeps it for "select".
    ASSERT_TRUE(tap(pickList, 1));
    // The preselected item opens the list as it was passed in, and the row just tapped follows it.
    EXPECT_EQ(valuesOf(pickList->selectedItem()), (QStringList{u"open"_qs, u"closed"_qs}));
    EXPECT_EQ(pickList->selectedItem()[0].label, u"Open requests "_qs);
    EXPECT_EQ(ticked(pickList, 1), true);
    EXPECT_TRUE(selectAction()->isEnabled());
    EXPECT_TRUE(reports.isEmpty()) << "nothing reaches the caller before \"select\"";

    ASSERT_TRUE(tap(pickList, 0));
    // The untick finds the preselected entry through the value "open", although its label differs
    // from that of the row.
    EXPECT_EQ(valuesOf(pickList->selectedItem()), QStringList{u"closed"_qs});
    EXPECT_EQ(ticked(pickList, 0), false);

    ASSERT_TRUE(alert->triggerAction(selectAction()));
    // The report may come after triggerAction() has returned, so the test waits for it before
    // reading the list.
    ASSERT_TRUE(UiDriver::waitUntil([&] { return reports.size() == 1; }));
    EXPECT_EQ(valuesOf(reports[0]), QStringList{u"closed"_qs});
}

TEST_F(RequestFilterPopUpUiTest, UntickingEverythingStillConfirmsTheEmptyList)
{
    RequestFilterPopUp *pickList = show({pick(u"Open"_qs, u"open"_qs)}, {pick(u"Open"_qs, u"open"_qs)}, true);
    ASSERT_TRUE(tap(pickList, 0));
    // What enables the action is a change, not a filled list: here one untick leaves nothing
    // chosen.
    ASSERT_TRUE(selectAction()->isEnabled());
    ASSERT_TRUE(alert->triggerAction(selectAction()));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return reports.size() == 1; }));
    EXPECT_TRUE(reports[0].isEmpty());
}

TEST_F(RequestFilterPopUpUiTest, RowsWithoutAValueOrLabelAreInertAndShowNoBox)
{
    // The box and the tick follow different rules. A value or a picture is enough for a box, but
    // only a row with both label and value can be ticked, so rows 1 and 2 show boxes that never
    // fill.
    RquestListPickerData withImage = pick(u"Pictured heading"_qs, std::nullopt);
    withImage.image = platform::Images::findPixmap(u"default_user"_qs, QSize(30, 30)).toImage();
    RequestFilterPopUp *pickList = show({pick(u"IT Support"_qs, std::nullopt), pick(std::nullopt, u"x"_qs), withImage,
                                         pick(u"Printer"_qs, u"3/12"_qs)},
                                        {}, true);
    EXPECT_EQ(ticked(pickList, 0), std::nullopt) << "a heading without value or picture has no box";
    EXPECT_EQ(ticked(pickList, 1), false) << "a row with a value has a box";
    EXPECT_EQ(ticked(pickList, 2), false) << "a row with a picture has a box";
    for (int row : {0, 1, 2})
        ASSERT_TRUE(tap(pickList, row));
    EXPECT_TRUE(pickList->selectedItem().isEmpty());
    EXPECT_FALSE(selectAction()->isEnabled());
    EXPECT_EQ(ticked(pickList, 2), false);
    ASSERT_TRUE(tap(pickList, 3));
    EXPECT_EQ(valuesOf(pickList->selectedItem()), QStringList{u"3/12"_qs});
    EXPECT_TRUE(selectAction()->isEnabled());
}

TEST_F(RequestFilterPopUpUiTest, IconsComeFromTheSiteAsPngsAtThirtyPoints)
{
    site.script("GET", "/icons/type.png", pictureReply({30, 150, 90}));
    RquestListPickerData asked = pick(u"Asked"_qs, u"a"_qs);
    // This address already has a query and must be requested unchanged, while the plain one below
    // gains format=png.
    asked.iconUrl = serverUrl() + u"/icons/type.png?x=1"_qs;
    RquestListPickerData plain = pick(u"Plain"_qs, u"b"_qs);
    plain.iconUrl = serverUrl() + u"/icons/type.png"_qs;
    RquestListPickerData avatar = pick(u"Avatar"_qs, u"c"_qs);
    avatar.imageString = u"10500"_qs;
    RequestFilterPopUp *pickList = show({asked, plain, avatar, pick(u"None"_qs, u"d"_qs)}, {}, false);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.requestsTo("/icons/type.png").size() >= 2; }));
    // A set, because the two requests may arrive in either order.
    std::set<std::string> targets;
    for (const auto &r : site.requestsTo("/icons/type.png"))
        targets.insert(r.target);
    EXPECT_EQ(targets, (std::set<std::string>{"/icons/type.png?x=1", "/icons/type.png?format=png"}));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !site.requestsTo("/servicedesk/customershim/secure/viewavatar").empty(); }));
    EXPECT_EQ(site.requestsTo("/servicedesk/customershim/secure/viewavatar").front().target,
              "/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&format=png&avatarId=10500");
    settle();
    QLabel *icon = cell(pickList, 0)->imageView();
    // A request seen by the site does not mean that the picture is on screen, so this polls the
    // label until its centre has the scripted colour.
    ASSERT_TRUE(UiDriver::waitUntil([&] { return centreOf(icon->pixmap().toImage()) == QColor(30, 150, 90); }));
    // Measured in points, so the check also holds on a screen with more than one pixel per point.
    EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(30, 30));
    QLabel *none = cell(pickList, 3)->findChild<QLabel *>(u"imageView"_qs);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isVisibleTo(cell(pickList, 3))) << "no icon, no room for one";
    EXPECT_EQ(pickList->preferredContentSize().height(), pickList->tableView()->contentHeight());
}

TEST_F(RequestFilterPopUpUiTest, NoRowsMeanNoHeight)
{
    RequestFilterPopUp *pickList = show({}, {}, false);
    EXPECT_EQ(pickList->preferredContentSize().height(), 0);
    EXPECT_EQ(pickList->view()->height(), 0);
}

} // namespace
