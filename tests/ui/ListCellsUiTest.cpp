#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ComponentGrab.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "support/QtPrinters.h"
#include "support/UiDriver.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/DeleteButtonProtocol.h"
#include "ui/SelectTableViewCell.h"
#include "ui/TableViewCells.h"
#include "ui/TableViewWithDescription.h"

using namespace platform;

namespace {

const QString kLong = u"A printer on the third floor that jams whenever somebody prints on both sides of the page"_qs;

// One list that shows each kind of row, like the pick lists build them.
class Options : public TableViewDataSource, public TableViewDelegate {
public:
    enum class Kind { Plain, Described, Select };
    Kind kind = Kind::Plain;
    QStringList titles{u"Hardware"_qs, kLong, u"Software"_qs};

    int numberOfRows(TableView *, int) override { return int(titles.size()); }
    QWidget *cellForRow(TableView *table, const IndexPath &p) override
    {
        const QString title = titles[p.row];
        switch (kind) {
        case Kind::Plain: {
            auto *c = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
            if (!c)
                c = new TableViewCells(TableViewCell::Style::Subtitle);
            c->textLabel()->setText(title);
            return c;
        }
        case Kind::Described: {
            auto *c = qobject_cast<TableViewWithDescription *>(
                table->dequeueReusableCell(TableViewWithDescription::cellIdentifier()));
            if (!c)
                c = new TableViewWithDescription(TableViewCell::Style::Value1);
            c->textLabel()->setText(title);
            c->detailTextLabel()->setText(u"IT help desk"_qs);
            return c;
        }
        case Kind::Select: {
            auto *c = new SelectTableViewCell;
            const bool on = p.row == 0;
            c->imageViewCheckBox()->setPixmap(IconGlyphs::pixmap(on ? u"radio-on"_qs : u"radio-off"_qs, QSize(20, 20),
                                                                 NamedColors::color(u"SecondaryColor"_qs)));
            c->labelTitle()->setText(title);
            return c;
        }
        }
        return nullptr;
    }
};

class ListFixture : public ::testing::Test {
protected:
    void show(Options::Kind kind)
    {
        options.kind = kind;
        host.resize(390, 360);
        auto *box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        table = new TableView(&host);
        box->addWidget(table);
        table->setDataSource(&options);
        table->setDelegate(&options);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    TableViewCell *cell(int r) const { return qobject_cast<TableViewCell *>(table->cellForRow({0, r})); }

    QWidget host;
    TableView *table = nullptr;
    Options options;
};

TEST_F(ListFixture, PlainRowsKeepTheirStyleAndWrapLongTitles)
{
    show(Options::Kind::Plain);
    TableViewCell *shortRow = cell(0);
    TableViewCell *longRow = cell(1);
    ASSERT_TRUE(shortRow && longRow);
    EXPECT_EQ(shortRow->style(), TableViewCell::Style::Value1) << "a subtitle was asked for";
    EXPECT_EQ(shortRow->reuseIdentifier(), u"tableViewCells"_qs);
    EXPECT_EQ(shortRow->textLabel()->palette().color(QPalette::WindowText), QColor(0x42, 0x52, 0x6E));
    EXPECT_EQ(shortRow->selectionStyle(), TableViewCell::SelectionStyle::None);
    EXPECT_GT(longRow->height(), shortRow->height() + 10) << "the long title wraps onto more lines";
    EXPECT_LE(longRow->textLabel()->width(), table->viewport()->width());
    EXPECT_TRUE(UiDriver::grab(table, componentPicture(u"list-cells-plain"_qs)));
}

TEST_F(ListFixture, DescribedRowsCarryACheckMarkWhileSelected)
{
    show(Options::Kind::Described);
    TableViewCell *first = cell(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->style(), TableViewCell::Style::Subtitle) << "a value-1 row was asked for";
    EXPECT_EQ(first->reuseIdentifier(), u"tableViewWithDescription"_qs);
    ASSERT_TRUE(UiDriver::click(first));
    EXPECT_EQ(first->accessoryType(), TableViewCell::Accessory::Checkmark);
    ASSERT_TRUE(first->accessoryView());
    EXPECT_TRUE(first->accessoryView()->isVisible());
    EXPECT_TRUE(UiDriver::grab(table, componentPicture(u"list-cells-described-selected"_qs)));
    ASSERT_TRUE(UiDriver::click(cell(2)));
    EXPECT_EQ(first->accessoryType(), TableViewCell::Accessory::None) << "choosing another row drops the mark";
    EXPECT_EQ(first->accessoryView(), nullptr);
    EXPECT_EQ(cell(2)->accessoryType(), TableViewCell::Accessory::Checkmark);
}

TEST_F(ListFixture, SelectRowsShowTheirMarkBeforeTheText)
{
    show(Options::Kind::Select);
    auto *row = qobject_cast<SelectTableViewCell *>(cell(1));
    ASSERT_TRUE(row);
    EXPECT_LT(row->imageViewCheckBox()->geometry().right(), row->labelTitle()->geometry().left());
    EXPECT_GT(row->labelTitle()->height(), row->labelTitle()->fontMetrics().height() * 1.5) << "wraps";
    EXPECT_TRUE(UiDriver::grab(table, componentPicture(u"list-cells-select"_qs)));
}

class Owner : public DeleteButtonProtocol {
public:
    QList<QWidget *> deleted;
    void deletePressed(QWidget *cell) override { deleted << cell; }
};

TEST(ChipCollectionViewCellTest, RemoveButtonTellsTheOwnerOnceWithThatChip)
{
    QWidget host;
    host.resize(390, 120);
    auto *flow = new FlowLayout(&host);
    Owner owner;
    QList<ChipCollectionViewCell *> chips;
    for (const QString &t : {u"Laptop"_qs, u"Printer on floor 3"_qs, u"VPN"_qs, u"Monitor"_qs}) {
        auto *chip = new ChipCollectionViewCell;
        chip->labelTitle()->setText(t);
        chip->setDeleteButtonDelegate(&owner);
        flow->addWidget(chip);
        chips << chip;
    }
    chips[3]->buttonRemove()->hide();
    chips[3]->setConstraintToCellFromLabel(0);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_TRUE(UiDriver::grab(&host, componentPicture(u"chips"_qs)));

    ASSERT_TRUE(UiDriver::click(chips[1]->buttonRemove()));
    EXPECT_EQ(owner.deleted, QList<QWidget *>{chips[1]});
    ASSERT_TRUE(UiDriver::click(chips[1]->labelTitle()));
    EXPECT_EQ(owner.deleted.size(), 1) << "a tap on the title removes nothing";
    EXPECT_FALSE(chips[1]->labelTitle()->textInteractionFlags() & Qt::TextEditable);

    EXPECT_LT(chips[3]->sizeHint().width(), chips[0]->sizeHint().width()) << "no room kept for a hidden button";
    chips[2]->setDeleteButtonDelegate(nullptr);
    EXPECT_TRUE(UiDriver::click(chips[2]->buttonRemove())) << "a chip without an owner ignores the press";
    EXPECT_EQ(owner.deleted.size(), 1);
}

} // namespace
