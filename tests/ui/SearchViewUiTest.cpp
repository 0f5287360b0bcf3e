#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ComponentGrab.h"
#include "platform/ui/AccessibilityAudit.h"
#include "site/Bundle.h"
#include "support/QtPrinters.h"
#include "support/TestServices.h"
#include "support/UiDriver.h"
#include "ui/SearchView.h"

namespace {

QString shown(const std::optional<QString> &t) { return t ? u'"' + *t + u'"' : u"none"_qs; }

class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bundle::setLanguage(u"en"_qs);
        host.resize(390, 120);
        auto *box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        box->setAlignment(Qt::AlignTop);
        view = make(false);
        box->addWidget(view);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override { Bundle::setLanguage({}); }

    SearchView *make(bool addButton)
    {
        return new SearchView(
            addButton, [this](const std::optional<QString> &t) { reports << shown(t); },
            Bundle::localized(SearchView::placeholderKey()), &host);
    }
    void key(const QString &text, qint64 thenWaitMs)
    {
        UiDriver::type(view->searchBar(), text);
        services.clock().advance(thenWaitMs);
    }
    void backspace(qint64 thenWaitMs)
    {
        QTest::keyClick(view->searchBar(), Qt::Key_Backspace);
        services.clock().advance(thenWaitMs);
    }

    TestServices services;
    QWidget host;
    SearchView *view = nullptr;
    QStringList reports;
};

TEST_F(SearchFixture, ABurstOfKeysGivesOneReportHalfASecondAfterTheLast)
{
    key(u"a"_qs, 200);
    key(u"b"_qs, 499);
    key(u"c"_qs, 499);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u", "_qs).toStdString();
    services.clock().advance(1);
    EXPECT_EQ(reports, QStringList{u"\"abc\""_qs});
    services.clock().advance(2000);
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(SearchFixture, DeletingToEmptyReportsNoneAndDropsTheWaitingText)
{
    key(u"ab"_qs, 600);
    ASSERT_EQ(reports, QStringList{u"\"ab\""_qs});
    backspace(100);
    backspace(0);
    EXPECT_EQ(reports, (QStringList{u"\"ab\""_qs, u"none"_qs})) << "an empty field is no filter, at once";
    services.clock().advance(2000);
    EXPECT_EQ(reports, (QStringList{u"\"ab\""_qs, u"none"_qs})) << "the pending \"a\" never arrives";
}

TEST_F(SearchFixture, CancelDuringTheWaitReportsOnlyNone)
{
    key(u"abc"_qs, 200);
    view->setShowsCancelButton(true);
    ASSERT_TRUE(UiDriver::click(view->cancelButton()));
    EXPECT_EQ(reports, QStringList{u"none"_qs});
    EXPECT_TRUE(view->searchBar()->text().isEmpty());
    EXPECT_FALSE(view->cancelButton()->isVisible());
    services.clock().advance(2000);
    EXPECT_EQ(reports, QStringList{u"none"_qs}) << "the cancelled text is not reported later";

    key(u"x"_qs, 100);
    QTest::keyClick(view->searchBar(), Qt::Key_Escape);
    services.clock().advance(2000);
    EXPECT_EQ(reports, (QStringList{u"none"_qs, u"none"_qs})) << "Escape cancels the same way";
}

TEST_F(SearchFixture, TextIsReportedAsTyped)
{
    key(u"  "_qs, 500);
    key(u"Printer A"_qs, 500);
    EXPECT_EQ(reports, (QStringList{u"\"  \""_qs, u"\"  Printer A\""_qs})) << "no trimming, no case change";
}

TEST_F(SearchFixture, BeginningToTypeHidesTheCancelButton)
{
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    view->searchBar()->clearFocus();
    view->setShowsCancelButton(true);
    ASSERT_TRUE(view->cancelButton()->isVisible());
    view->searchBar()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->cancelButton()->isVisible());
}

TEST_F(SearchFixture, AddButtonTakesItsRoomOnlyWhenAsked)
{
    auto gap = [](SearchView *v) {
        return v->width() - v->searchBar()->mapTo(v, QPoint(v->searchBar()->width(), 0)).x();
    };
    EXPECT_EQ(view->searchBar()->placeholderText(), u"Search"_qs);
    EXPECT_FALSE(view->buttonAdd()->isVisible());
    EXPECT_EQ(view->constraintFromSearchToView(), 0);
    const int plain = gap(view);
    EXPECT_TRUE(UiDriver::grab(view, componentPicture(u"search-view-empty"_qs)));
    key(u"printer"_qs, 0);
    EXPECT_TRUE(UiDriver::grab(view, componentPicture(u"search-view-typed"_qs)));

    SearchView *withAdd = make(true);
    host.layout()->addWidget(withAdd);
    QCoreApplication::processEvents();
    ASSERT_TRUE(withAdd->buttonAdd()->isVisible());
    EXPECT_FALSE(withAdd->buttonAdd()->isEnabled());
    EXPECT_EQ(withAdd->constraintFromSearchToView(), SearchView::addButtonSpace);
    EXPECT_EQ(gap(withAdd) - plain, 47);
    EXPECT_FALSE(UiDriver::click(withAdd->buttonAdd())) << "disabled until the owner has something to add";
    withAdd->buttonAdd()->setEnabled(true);
    EXPECT_TRUE(UiDriver::grab(withAdd, componentPicture(u"search-view-add-button"_qs)));
}

TEST_F(SearchFixture, PlaceholderComesFromTheChosenLanguage)
{
    Bundle::setLanguage(u"de"_qs);
    SearchView german(false, {}, Bundle::localized(SearchView::placeholderKey()));
    EXPECT_EQ(german.searchBar()->placeholderText(), u"Suchen"_qs);
}

TEST_F(SearchFixture, AScreenReaderMeetsEveryButtonOfTheBarByName)
{
    key(u"printer"_qs, 600);
    ASSERT_EQ(reports.size(), 1);
    // Typing shows the line edit's own clear button; nothing of the bar stays unnamed.
    EXPECT_EQ(platform::AccessibilityAudit::unnamed(&host), QStringList());
    QAccessibleInterface *clear = nullptr;
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(view->searchBar());
    for (int i = 0; bar && i < bar->childCount(); ++i) {
        if (bar->child(i)->text(QAccessible::Name) == Bundle::localized(u"clearSearch"_qs))
            clear = bar->child(i);
    }
    ASSERT_NE(clear, nullptr);
    clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(view->searchBar()->text().isEmpty());
}

TEST_F(SearchFixture, ADeletedViewNeverReports)
{
    key(u"abc"_qs, 100);
    delete view;
    view = nullptr;
    services.clock().advance(2000);
    EXPECT_TRUE(reports.isEmpty());
}

} // namespace
