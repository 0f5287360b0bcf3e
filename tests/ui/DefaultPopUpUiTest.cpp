#include "ComponentGrab.h"
#include "support/UiDriver.h"

#include "platform/ui/Animations.h"
#include "platform/ui/Images.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "ui/DefaultPopUp.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

DefaultDataHolder defaultPopUpRow(std::optional<QString> key, std::optional<QString> id, const QString &name)
{
    DefaultDataHolder r;
    r.key = std::move(key);
    r.id = std::move(id);
    r.name = name;
    return r;
}

class DefaultPopUpTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Animations::setEnabled(false); }

    // The pop-up shown at a phone's width, as an alert would hold it.
    DefaultPopUp *show(const QList<DefaultDataHolder> &rows)
    {
        popUp = std::make_unique<DefaultPopUp>(rows, [this](const std::optional<DefaultDataHolder> &chosen) {
            chosenRows.append(chosen);
        });
        QWidget *view = popUp->view();
        view->resize(360, view->height());
        view->show();
        QCoreApplication::processEvents();
        return popUp.get();
    }

    QWidget *cell(int r) { return popUp->tableView()->cellForRow({0, r}); }

    std::unique_ptr<DefaultPopUp> popUp;
    QList<std::optional<DefaultDataHolder>> chosenRows;
};

TEST_F(DefaultPopUpTest, ValidationRowsAreMarkedExactlyAndIgnoreTaps)
{
    show({defaultPopUpRow(QStringLiteral("valid"), std::nullopt, QStringLiteral("Filled in")),
          defaultPopUpRow(QStringLiteral("Valid"), std::nullopt, QStringLiteral("Other case")),
          defaultPopUpRow(QStringLiteral("unValid"), std::nullopt, QStringLiteral("Too long"))});
    const QColor green = cell(0)->property("markColor").value<QColor>();
    const QColor red = cell(2)->property("markColor").value<QColor>();
    EXPECT_GT(green.green(), green.red());
    EXPECT_GT(red.red(), red.green());
    EXPECT_EQ(cell(1)->property("markColor").value<QColor>(), red);
    for (int r = 0; r < 3; ++r)
        ASSERT_TRUE(UiDriver::click(cell(r)));
    EXPECT_TRUE(chosenRows.isEmpty());
    EXPECT_GT(popUp->preferredContentSize().height(), 0);
    UiDriver::grab(popUp->view(), componentPicture(QStringLiteral("default-pop-up-validation")));
}

TEST_F(DefaultPopUpTest, TransitionRowIsChosenWithItsIdAndName)
{
    show({defaultPopUpRow(QStringLiteral("js-trigger-customer-transition"), QStringLiteral("21"), QStringLiteral("Resolve")),
          defaultPopUpRow(std::nullopt, QStringLiteral("11"), QStringLiteral("No key"))});
    auto *transition = qobject_cast<platform::TableViewCell *>(cell(0));
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->imageView()->pixmap().toImage(),
              platform::Images::pixmap(QStringLiteral("transfer"), QSize(20, 20)).toImage());
    ASSERT_TRUE(UiDriver::click(cell(1)));
    EXPECT_TRUE(chosenRows.isEmpty());
    ASSERT_TRUE(UiDriver::click(cell(0)));
    ASSERT_EQ(chosenRows.size(), 1);
    EXPECT_EQ(chosenRows[0]->id, QStringLiteral("21"));
    EXPECT_EQ(chosenRows[0]->name, QStringLiteral("Resolve"));
    EXPECT_EQ(popUp->preferredContentSize().height(), popUp->tableView()->contentHeight());
    UiDriver::grab(popUp->view(), componentPicture(QStringLiteral("default-pop-up-transitions")));
}

TEST_F(DefaultPopUpTest, NoRowsMeanNoHeight)
{
    show({});
    EXPECT_EQ(popUp->preferredContentSize().height(), 0);
    EXPECT_EQ(popUp->view()->height(), 0);
}

} // namespace
