#include "PeoplePickerFixture.h"

#include "form/fields/people/AssetChipList.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/CustomImageView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace {

class AssetChipListUiTest : public PeoplePickerFixture {
protected:
    void SetUp() override
    {
        PeoplePickerFixture::SetUp();
        host.resize(platform::Window::defaultWidth, 300);
        list = new AssetChipList(font, [this](int row, const AssetChipList::Records &rest) {
            removals.append({row, rest});
        }, &host);
        list->resize(host.width() - 20, 0);
        host.show();
    }

    static UserPickerDataHolder object(const char *id, const char *name, const char *avatar = nullptr)
    {
        UserPickerDataHolder o;
        o.Id = QString::fromUtf8(id);
        o.displayName = QString::fromUtf8(name);
        if (avatar)
            o.avatar = QString::fromUtf8(avatar);
        return o;
    }

    // The titles as a screen reader reads them.
    QStringList titles() const
    {
        QStringList shown;
        for (ChipCollectionViewWithImage *chip : list->chips())
            shown.append(QAccessible::queryAccessibleInterface(chip->labelTitle())->text(QAccessible::Name));
        return shown;
    }

    QFont font = platform::Fonts::named(QStringLiteral("Helvetica"), 16);
    QWidget host;
    AssetChipList *list = nullptr;
    QList<QPair<int, AssetChipList::Records>> removals;
};

TEST_F(AssetChipListUiTest, ChipsShowNameOrIdAndAreCutToTheListsWidth)
{
    const std::string avatar = site.url("127.0.0.1") + "/secure/useravatar?avatarId=10122";
    list->setRecords({object("IT-1", "Printer", avatar.c_str()), object("IT-2", ""),
                      object("IT-3", "The large colour printer on the second floor of the east wing by the kitchen")});
    EXPECT_EQ(titles(), (QStringList{u"Printer"_qs, u"IT-2"_qs,
                                     u"The large colour printer on the second floor of the east wing by the kitchen"_qs}));
    const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(u"IT-2"_qs)));
    EXPECT_EQ(list->chips().at(1)->size(), QSize(width + AssetChipList::chipPadding, AssetChipList::chipHeight));
    EXPECT_EQ(list->chips().at(2)->size(), QSize(list->width(), AssetChipList::chipHeight));
    // The cut chip shows the start of its text and an ellipsis, inside the chip beside its
    // button, and Copy on it copies the whole title; the short ones show theirs whole.
    platform::SRCopyableLabel *long_ = list->chips().at(2)->labelTitle();
    const QString cut = long_->shownText();
    EXPECT_TRUE(cut.startsWith(u"The large"_qs) && cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(long_->geometry().right(), list->chips().at(2)->buttonRemove()->geometry().left());
    QApplication::clipboard()->clear();
    long_->showContextMenu(long_->mapToGlobal(QPoint(4, 4)));
    ASSERT_TRUE(long_->isMenuVisible());
    long_->menu()->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), titles().at(2)) << "Copy copies the whole title";
    EXPECT_EQ(list->chips().at(0)->labelTitle()->shownText(), u"Printer"_qs);
    EXPECT_GE(list->contentHeight(), 2 * AssetChipList::chipHeight);
    // Only the chip with an address asks for a picture; the others show the placeholder.
    EXPECT_EQ(list->chips().at(1)->imageView()->placeholderImageName(), u"default_user"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/secure/useravatar").empty(); }, 3000));
    QTest::qWait(50);
    EXPECT_EQ(site.requests().size(), 1u);
    EXPECT_EQ(site.requests().front().target, "/secure/useravatar?avatarId=10122&s=48&format=png");
}

TEST_F(AssetChipListUiTest, ARemovedChipTellsTheHostWhatIsLeftInOrder)
{
    list->setRecords({object("a", "A"), object("b", "B"), object("c", "C")});
    ChipCollectionViewWithImage *middle = list->chips().at(1);
    ASSERT_TRUE(UiDriver::click(middle->buttonRemove()));
    // A second tap on the chip going does nothing.
    list->deletePressed(middle);
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals.first().first, 1);
    EXPECT_EQ(idsOf(removals.first().second), (QStringList{u"a"_qs, u"c"_qs}));
    EXPECT_EQ(titles(), (QStringList{u"A"_qs, u"C"_qs}));

    list->setRecords({object("only", "Only")});
    ASSERT_TRUE(UiDriver::click(list->chips().at(0)->buttonRemove()));
    ASSERT_EQ(removals.size(), 2);
    EXPECT_TRUE(removals.last().second.isEmpty());
    EXPECT_EQ(list->contentHeight(), 0);
}

// A chip is as wide as the text it shows, whether that is the name or the id, and whether
// or not the record has an id.
TEST_F(AssetChipListUiTest, AChipIsMeasuredOnTheTextItShows)
{
    UserPickerDataHolder unnamed;
    unnamed.Id = u"IT-7"_qs;
    UserPickerDataHolder withoutId;
    withoutId.displayName = u"Printer on floor 3"_qs;
    list->setRecords({object("IT-1", "Printer"), unnamed, withoutId});
    const QStringList shown{u"Printer"_qs, u"IT-7"_qs, u"Printer on floor 3"_qs};
    ASSERT_EQ(titles(), shown);
    for (int i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown.at(i).toStdString());
        const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(shown.at(i))));
        EXPECT_EQ(list->chips().at(i)->size(), QSize(width + AssetChipList::chipPadding, AssetChipList::chipHeight));
        EXPECT_EQ(list->chips().at(i)->labelTitle()->text(), shown.at(i)) << "shown whole, not cut";
    }
}

} // namespace
