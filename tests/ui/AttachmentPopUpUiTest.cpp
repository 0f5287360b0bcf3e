#include "ComponentGrab.h"
#include "support/UiDriver.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "ui/AlertControllerExtension.h"
#include "ui/AttachmentPopUp.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

DefaultDataHolder attachmentPopUpRow(std::optional<QString> name, const QString &glyph = QStringLiteral("share"))
{
    DefaultDataHolder r;
    r.name = std::move(name);
    r.key = QStringLiteral("key-") + r.name.value_or(QStringLiteral("none"));
    r.imageFontAwsome = platform::IconGlyphs::text(glyph);
    return r;
}

QList<DefaultDataHolder> rows(int count)
{
    QList<DefaultDataHolder> out;
    for (int i = 0; i < count; ++i)
        out << attachmentPopUpRow(QStringLiteral("Transition %1").arg(i + 1), QStringLiteral("transition"));
    return out;
}

QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

class AttachmentPopUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        app = std::make_unique<platform::Application>();
    }
    void TearDown() override
    {
        window.reset();
        popUp.reset();
        app.reset();
        platform::Device::setIdiomOverride(std::nullopt);
    }

    // The list alone at a phone's width, as a sheet holds it.
    AttachmentPopUp *show(const QList<DefaultDataHolder> &tableValue,
                          const std::optional<DefaultDataHolder> &selected = std::nullopt)
    {
        popUp = std::make_unique<AttachmentPopUp>(tableValue, selected,
                                                  [this](const DefaultDataHolder &chosen) { chosenRows << chosen; });
        QWidget *view = popUp->view();
        view->resize(360, view->height());
        view->show();
        QCoreApplication::processEvents();
        return popUp.get();
    }

    // A window of the given device with the list presented in its sheet.
    platform::AlertController *present(platform::Device::Idiom idiom, const QSize &size,
                                       const QList<DefaultDataHolder> &tableValue)
    {
        platform::Device::setIdiomOverride(idiom);
        window = std::make_unique<platform::Window>();
        window->setRootViewController(new platform::ViewController);
        window->resize(size);
        window->makeKeyAndVisible();
        platform::AlertController *sheet = AlertControllerExtension::presentChoiceList(
            window->rootViewController(), tableValue, text("selectOption"), [this](const DefaultDataHolder &chosen) {
                chosenRows << chosen;
                sheetGoneAtChoice = platform::AlertController::topAlert(window.get()) == nullptr;
            });
        QCoreApplication::processEvents();
        return sheet;
    }

    QWidget *cell(int r) { return popUp->tableView()->cellForRow({0, r}); }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<AttachmentPopUp> popUp;
    QList<DefaultDataHolder> chosenRows;
    bool sheetGoneAtChoice = false;
};

TEST_F(AttachmentPopUpTest, ATapChoosesItsRowOnceAndANamelessRowDoesNothing)
{
    show({attachmentPopUpRow(QStringLiteral("a")), attachmentPopUpRow(QStringLiteral("b"), QStringLiteral("subscribe")), attachmentPopUpRow(std::nullopt)});
    auto *second = qobject_cast<platform::TableViewCell *>(cell(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->textLabel()->text(), QStringLiteral("b"));
    const QImage icon = second->imageView()->pixmap().toImage();
    EXPECT_EQ(icon.size() / icon.devicePixelRatio(), QSize(20, 20));
    bool darkGrey = false;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            darkGrey = darkGrey || (icon.pixelColor(x, y).alpha() > 200 && icon.pixelColor(x, y).rgb() == qRgb(0x55, 0x55, 0x55));
    EXPECT_TRUE(darkGrey) << "the icon is drawn in dark grey";

    ASSERT_TRUE(UiDriver::click(cell(2)));
    EXPECT_TRUE(chosenRows.isEmpty()) << "a row without a title stands for nothing";
    EXPECT_FALSE(popUp->selectedItem());

    ASSERT_TRUE(UiDriver::click(cell(1)));
    ASSERT_EQ(chosenRows.size(), 1);
    EXPECT_EQ(chosenRows[0].name, QStringLiteral("b"));
    EXPECT_EQ(chosenRows[0].key, QStringLiteral("key-b"));
    ASSERT_TRUE(popUp->selectedItem());
    EXPECT_EQ(popUp->selectedItem()->name, QStringLiteral("b"));
    EXPECT_EQ(popUp->preferredContentSize().height(), popUp->tableView()->contentHeight());
    EXPECT_EQ(popUp->view()->height(), popUp->tableView()->contentHeight()) << "as high as its rows";
    UiDriver::grab(popUp->view(), componentPicture(QStringLiteral("attachment-pop-up")));
}

struct PreselectionCase {
    const char *name;
    std::optional<QString> preselected;
    std::optional<int> selectedRow;
};

class AttachmentPopUpPreselection : public AttachmentPopUpTest,
                                    public ::testing::WithParamInterface<PreselectionCase> {};

TEST_P(AttachmentPopUpPreselection, MarksTheRowOfTheSameTitle)
{
    const PreselectionCase &c = GetParam();
    show({attachmentPopUpRow(QStringLiteral("a")), attachmentPopUpRow(QStringLiteral("b")), attachmentPopUpRow(std::nullopt)}, attachmentPopUpRow(c.preselected));
    const std::optional<platform::IndexPath> selected = popUp->tableView()->indexPathForSelectedRow();
    ASSERT_EQ(selected.has_value(), c.selectedRow.has_value());
    if (selected) {
        EXPECT_EQ(selected->row, *c.selectedRow);
    }
    EXPECT_TRUE(chosenRows.isEmpty()) << "a preselection is no choice";
}

INSTANTIATE_TEST_SUITE_P(Titles, AttachmentPopUpPreselection,
                         ::testing::Values(PreselectionCase{"equal", QStringLiteral("b"), 1},
                                           PreselectionCase{"none_equal", QStringLiteral("z"), std::nullopt},
                                           PreselectionCase{"both_without_title", std::nullopt, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AttachmentPopUpTest, WithoutRowsTheSheetShowsItsMessageAndCancelOnly)
{
    platform::AlertController *sheet = present(platform::Device::Idiom::Phone, QSize(390, 844), {});
    ASSERT_EQ(platform::AlertController::topAlert(window.get()), sheet);
    auto *list = qobject_cast<AttachmentPopUp *>(sheet->contentViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->preferredContentSize().height(), 0);
    EXPECT_EQ(list->view()->height(), 0);
    EXPECT_EQ(sheet->alertTitle(), QString());
    EXPECT_EQ(sheet->message(), text("selectOption"));
    ASSERT_EQ(sheet->actions().size(), 1);
    EXPECT_EQ(sheet->actions().first()->title(), text("cancel"));
    EXPECT_TRUE(UiDriver::clickText(window.get(), text("cancel")));
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);
    EXPECT_TRUE(chosenRows.isEmpty());
}

TEST_F(AttachmentPopUpTest, ALongListScrollsInsideTheSheetAndCancelStaysOnTheWindow)
{
    platform::AlertController *sheet = present(platform::Device::Idiom::Phone, QSize(390, 844), rows(30));
    auto *list = qobject_cast<AttachmentPopUp *>(sheet->contentViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->view()->height(), AttachmentPopUp::maximumShownHeight);
    EXPECT_GT(list->preferredContentSize().height(), AttachmentPopUp::maximumShownHeight);
    EXPECT_GT(list->tableView()->verticalScrollBar()->maximum(), 0) << "the rest is scrolled to";
    QWidget *cancel = UiDriver::findByText(window.get(), text("cancel"));
    ASSERT_TRUE(cancel);
    const QRect onWindow(cancel->mapTo(window.get(), QPoint(0, 0)), cancel->size());
    EXPECT_TRUE(window->rect().contains(onWindow)) << "cancel at " << onWindow.y() << " of " << window->height();
    UiDriver::grab(window.get(), componentPicture(QStringLiteral("attachment-pop-up-long")));

    // The last row, scrolled to, is chosen: the sheet is gone before the choice goes on.
    list->tableView()->scrollToRow({0, 29}, platform::TableView::ScrollPosition::Bottom);
    QCoreApplication::processEvents();
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, 29})));
    ASSERT_EQ(chosenRows.size(), 1);
    EXPECT_EQ(chosenRows[0].name, QStringLiteral("Transition 30"));
    EXPECT_TRUE(sheetGoneAtChoice);
}

TEST_F(AttachmentPopUpTest, OnATabletTheSheetOpensAtTheWindowCentre)
{
    window = nullptr;
    platform::AlertController *sheet = present(platform::Device::Idiom::Tablet, QSize(1024, 768), rows(3));
    EXPECT_TRUE(sheet->isPopover());
    // The card's own centre, in the coordinates it is placed in, against the root's.
    QWidget *root = window->rootViewController()->view();
    const QPoint rootCentre = sheet->card()->parentWidget()->mapFromGlobal(root->mapToGlobal(root->rect().center()));
    const QPoint centre = sheet->card()->geometry().center();
    EXPECT_NEAR(centre.x(), rootCentre.x(), 2);
    EXPECT_NEAR(centre.y(), rootCentre.y(), 2);
    UiDriver::grab(window.get(), componentPicture(QStringLiteral("attachment-pop-up-tablet")));
}

} // namespace
