#include "session/SessionScreenTest.h"

#include "details/Details.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "ui/AttachmentPopUp.h"

#include <QAbstractButton>
#include <QDir>

namespace {

class DetailsActionsTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        window->resize(390, 844);
    }

    Details *load(const QString &key, const QString &portal)
    {
        auto *details = new Details;
        details->issueKey = key;
        details->issueId = key;
        details->portalId = portal;
        auto *navigation = new platform::NavigationController(details);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        EXPECT_TRUE(QTest::qWaitFor([details] { return !details->modelArray.isEmpty()
                                                         && !details->activityIndicatorView->isAnimating(); },
                                    10000));
        return details;
    }

    // The bar's button a screen reader reads by name.
    QAbstractButton *barButton(const QString &name) const
    {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->accessibleName() == name)
                return button;
        return nullptr;
    }

    static QStringList titles(AttachmentPopUp *list)
    {
        QStringList shown;
        for (int r = 0; r < list->tableView()->numberOfRows(0); ++r)
            if (auto *cell = qobject_cast<platform::TableViewCell *>(list->tableView()->cellForRow({0, r})))
                shown << cell->textLabel()->text();
        return shown;
    }
};

TEST_F(DetailsActionsTest, TheActionsButtonListsTheActionsAndAddCommentOpensTheCommentBox)
{
    Details *details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    QAbstractButton *actions = barButton(text("selectOption"));
    ASSERT_TRUE(actions);
    ASSERT_TRUE(UiDriver::click(actions));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), text("selectOption"));
    EXPECT_EQ(alert()->alertTitle(), QString());
    auto *list = qobject_cast<AttachmentPopUp *>(alert()->contentViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(titles(list), (QStringList{text("shareIssue"), text("addComment")}));
    EXPECT_NE(UiDriver::findByText(alert()->card(), text("selectOption")), nullptr);
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/../screens/details"));
    UiDriver::grab(window.get(), QCoreApplication::applicationDirPath()
                                     + QStringLiteral("/../screens/details/actions-sheet-phone.png"));

    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 1})));
    EXPECT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));
    EXPECT_EQ(details->navigationItem()->title(), text("addComment"));
}

} // namespace
