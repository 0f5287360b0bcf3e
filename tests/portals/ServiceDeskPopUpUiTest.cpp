#include "PortalsScreenTest.h"

#include "portals/KnowledgeBaseTableCell.h"
#include "portals/ServiceDeskPopUp.h"
#include "ui/ImageViewExtension.h"
#include "ui/ReadMoreTextView.h"
#include "ui/SearchView.h"
#include "ui/TableViewWithDescription.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

PortalDataHolder portal(const char *id, const char *key, const char *name, std::optional<QString> logo = std::nullopt)
{
    PortalDataHolder p;
    if (id)
        p.portalId = QString::fromUtf8(id);
    p.projectKey = QString::fromUtf8(key);
    p.projectName = QString::fromUtf8(name);
    p.logoUrl = std::move(logo);
    return p;
}

} // namespace

// The service-desk pick list, shown on its own in a phone-sized window.
class ServiceDeskPopUpUiTest : public PortalsScreenTest {
protected:
    void show(QList<PortalDataHolder> portals, std::optional<PortalDataHolder> checked = std::nullopt)
    {
        popUp = new ServiceDeskPopUp;
        popUp->arrayPortals = std::move(portals);
        popUp->checkedValues = std::move(checked);
        popUp->selection = [this](const std::optional<PortalDataHolder> &p) { chosen.append(p); };
        window->setRootViewController(popUp);
        window->makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->tableView() && popUp->tableView()->isVisible(); }));
    }

    QStringList shownKeys() const
    {
        QStringList keys;
        for (int row = 0; row < popUp->tableView()->numberOfRows(0); ++row)
            if (auto *cell = qobject_cast<TableViewWithDescription *>(popUp->tableView()->cellForRow({0, row})))
                keys.append(cell->textLabel()->text());
        return keys;
    }

    QWidget *rowWidget(int row) const { return popUp->tableView()->cellForRow({0, row}); }
    QLineEdit *bar() const { return popUp->searchView()->searchBar(); }

    ServiceDeskPopUp *popUp = nullptr;
    QList<std::optional<PortalDataHolder>> chosen;
};

TEST_F(ServiceDeskPopUpUiTest, FiltersOnEveryKeystrokeByNameOrKeyIgnoringCase)
{
    show({portal("1", "SUP", "IT Support"), portal("2", "HRIT", "People"), portal("3", "FAC", "Building")});
    EXPECT_EQ(shownKeys(), (QStringList{u"SUP"_qs, u"HRIT"_qs, u"FAC"_qs}));
    ASSERT_TRUE(UiDriver::type(bar(), QStringLiteral("i")));
    EXPECT_EQ(shownKeys(), (QStringList{u"SUP"_qs, u"HRIT"_qs, u"FAC"_qs})) << "no wait for the typing to pause";
    ASSERT_TRUE(UiDriver::type(bar(), QStringLiteral("T")));
    EXPECT_TRUE(popUp->searchActive);
    EXPECT_EQ(shownKeys(), (QStringList{u"SUP"_qs, u"HRIT"_qs}));

    // While searching a tap chooses among the matches.
    ASSERT_TRUE(UiDriver::click(rowWidget(1)));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first()->portalId, u"2"_qs);

    bar()->clear();
    EXPECT_FALSE(popUp->searchActive);
    EXPECT_EQ(shownKeys().size(), 3);
}

TEST_F(ServiceDeskPopUpUiTest, TheChoiceIsMarkedAndSurvivesACancelledSearch)
{
    show({portal("1", "SUP", "IT Support"), portal("2", "HR", "People")}, portal("2", "HR", "People"));
    auto *second = qobject_cast<TableViewWithDescription *>(rowWidget(1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isSelected());
    EXPECT_EQ(second->accessoryType(), platform::TableViewCell::Accessory::Checkmark);

    ASSERT_TRUE(UiDriver::type(bar(), QStringLiteral("sup")));
    EXPECT_EQ(shownKeys(), QStringList{u"SUP"_qs});
    ASSERT_TRUE(popUp->searchView()->cancelButton()->isVisible());
    ASSERT_TRUE(UiDriver::click(popUp->searchView()->cancelButton()));
    EXPECT_FALSE(popUp->searchActive);
    EXPECT_EQ(bar()->text(), u"sup"_qs) << "the typed text stays";
    EXPECT_EQ(shownKeys().size(), 2);
    EXPECT_EQ(popUp->checkedValues->portalId, u"2"_qs);
    EXPECT_TRUE(qobject_cast<TableViewWithDescription *>(rowWidget(1))->isSelected());
}

TEST_F(ServiceDeskPopUpUiTest, APortalWithoutAnIdCannotBeChosen)
{
    show({portal(nullptr, "NOID", "Nameless"), portal("2", "HR", "People")});
    ASSERT_TRUE(UiDriver::click(rowWidget(0)));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_FALSE(popUp->checkedValues);
    EXPECT_FALSE(qobject_cast<TableViewWithDescription *>(rowWidget(0))->isSelected());
}

TEST_F(ServiceDeskPopUpUiTest, LogosLoadFromTheSignedInSite)
{
    signIn();
    show({portal("1", "SUP", "IT Support",
                 QStringLiteral("https://other.example/jira/rest/api/2/universal_avatar/view/type/project/id/5")),
          portal("2", "HR", "People")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/rest/api/2/universal_avatar/view/type/project/id/5").empty(); }));
    auto *first = qobject_cast<TableViewWithDescription *>(rowWidget(0));
    EXPECT_EQ(ImageViewExtension::loadingAddress(first->imageView()),
              serverUrl() + QStringLiteral("/rest/api/2/universal_avatar/view/type/project/id/5"));
}

TEST(ServiceDeskPopUpTest, LogoAddressesGoOntoTheSite)
{
    const QString site = QStringLiteral("https://desk.example.com");
    struct Case {
        const char *logo;
        const char *address;
    };
    const QList<Case> cases = {
        {"https://cdn.example.net/a/rest/b/rest/avatar/1", "https://desk.example.com/rest/avatar/1"},
        {"/rest/api/2/universal_avatar/view/type/project/id/5",
         "https://desk.example.com/rest/api/2/universal_avatar/view/type/project/id/5"},
        {"/servicedesk/customer/portal/1/logo", "https://desk.example.com/servicedesk/customer/portal/1/logo"},
        {"https://cdn.example.net/logo.png", "https://cdn.example.net/logo.png"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceDeskPopUp::logoAddress(site, QString::fromUtf8(c.logo)), QString::fromUtf8(c.address)) << c.logo;
}

TEST_F(ServiceDeskPopUpUiTest, AKnowledgeBaseRowLinesItsTitleUpWithThePortalName)
{
    KnowledgeBaseTableCell cell;
    KnowledgeBaseObject article;
    article.title = QStringLiteral("How to reset your VPN password");
    article.portalName = QStringLiteral("IT Support");
    article.description = platform::AttributedString(QStringLiteral("Open the portal, choose Accounts, then..."));
    cell.configure(article);
    cell.resize(390, cell.heightForWidth(390) > 0 ? cell.heightForWidth(390) : 120);
    cell.show();
    QTest::qWait(20);
    EXPECT_EQ(cell.kbLinkLabel->text(), article.title);
    EXPECT_EQ(cell.kbPortalName->text(), u"IT Support"_qs);
    EXPECT_EQ(cell.kbLinkLabel->textContainerInset(), QMarginsF());
    EXPECT_EQ(cell.kbLinkLabel->lineFragmentPadding(), 0);
    EXPECT_EQ(cell.kbLinkLabel->mapTo(&cell, QPoint()).x(), cell.kbPortalName->mapTo(&cell, QPoint()).x());

    article.portalName.reset();
    cell.configure(article);
    EXPECT_TRUE(cell.kbPortalName->text().isEmpty());
    EXPECT_EQ(cell.kbDescriptionLabel->originalAttributedText()->string(), article.description->string());
}
