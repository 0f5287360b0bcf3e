#include "LabelPickerFixture.h"

#include "support/CloudHost.h"
#include "FakeSite.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/choice/LabelPickerPopUp.h"
#include "form/fields/choice/LabelPickerWidget.h"
#include "platform/ui/ActivityIndicator.h"
#include "site/CookieStore.h"
#include "ui/ChipCollectionViewCell.h"
#include "ui/SearchView.h"
#include "ui/TableViewCells.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkCookie>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <string>

namespace {

using platform::Json;
using testsite::FakeSite;
using testsite::Reply;

const char *kServerSuggest = "/servicedesk/customershim/rest/api/1.0/labels/suggest";
const char *kCloudSuggest = "/rest/servicedesk/1/customer/portal/7/requestType/12/labels/suggest";
const char *kTags = R"({"fieldId":"customfield_10100","label":"Tags","portalId":"7","requestTypeId":"12",
    "defaultValue":[{"label":"vpn"}]})";

// The labels field against the fake site, signed in with a live session.
class LabelPickerUiTest : public LabelPickerFixture {
protected:
    void SetUp() override
    {
        LabelPickerFixture::SetUp();
        services->settings().set(QStringLiteral("cloudDomainSuffix"), QString::fromLatin1(cloudhost::kSuffix));
        ASSERT_GT(site.start(0), 0);
        signInToSite(site, QString::fromStdString(site.url("127.0.0.1")));
    }

    void TearDown() override
    {
        LabelPickerFixture::TearDown();
        site.stop();
        if (cloud)
            cloud->stop();
    }

    FakeSite &cloudSite()
    {
        if (!cloud) {
            FakeSite::Options options;
            options.cloud = true;
            cloud = std::make_unique<FakeSite>(options);
            EXPECT_GT(cloud->start(0), 0);
        }
        signInToSite(*cloud, QString::fromStdString(cloud->url(cloudhost::kHost)));
        return *cloud;
    }

    static void signInToSite(FakeSite &on, const QString &url)
    {
        signInTo(url);
        if (!on.hasUser("jane"))
            on.addUser("jane", "secret");
        QNetworkCookie cookie(FakeSite::kSessionCookie, QByteArray::fromStdString(on.createSession("jane")));
        cookie.setDomain(QUrl(url).host());
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
    }

    // Taps the field as a user would and waits for the suggestions asked on opening.
    LabelPickerPopUp *openList(LabelPicker *field)
    {
        auto *row = rowOf<LabelPickerWidget>(field);
        if (!row || !UiDriver::click(row->chrome()->labelTitle()))
            return nullptr;
        platform::AlertController *alert = waitForAlert();
        auto *list = alert ? qobject_cast<LabelPickerPopUp *>(alert->contentViewController()) : nullptr;
        if (list)
            (void)QTest::qWaitFor([&] { return list->tableView() && list->tableView()->isVisible(); }, 3000);
        return list;
    }

    static bool settled(LabelPickerPopUp *list)
    {
        return QTest::qWaitFor([&] { return !list->isLoading(); }, 5000);
    }

    void search(LabelPickerPopUp *list, const QString &typed)
    {
        QLineEdit *bar = list->searchView()->searchBar();
        // Typed over the text before, so no empty text is reported in between.
        bar->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(bar, Qt::Key_Backspace);
        else
            ASSERT_TRUE(UiDriver::type(bar, typed));
        services->clock().advance(SearchView::debounceMs);
        QCoreApplication::processEvents();
    }

    static QStringList rows(LabelPickerPopUp *list)
    {
        QStringList texts;
        for (int row = 0; row < list->tableView()->numberOfRows(0); ++row)
            if (auto *cell = qobject_cast<TableViewCells *>(list->tableView()->cellForRow({0, row})))
                texts.append(cell->textLabel()->text());
        return texts;
    }

    static bool ticked(LabelPickerPopUp *list, int row)
    {
        QLabel *mark = list->markOfRow(row);
        return list->tableView()->isRowSelected({0, row}) && mark && mark->property("checked").toBool();
    }

    static bool tick(LabelPickerPopUp *list, int row)
    {
        QWidget *cell = list->tableView()->cellForRow({0, row});
        return cell && UiDriver::click(cell);
    }

    platform::AlertAction *selectAction() const
    {
        platform::AlertController *alert = platform::AlertController::topAlert(window.get());
        return alert ? alert->action(text("select")) : nullptr;
    }

    static QStringList chipTextsOf(LabelPickerWidget *row)
    {
        QStringList texts;
        for (ChipCollectionViewCell *chip : row->chips())
            texts.append(chip->labelTitle()->text());
        return texts;
    }

    // The queries of the suggestions the site was asked for, in order.
    static QStringList queriesTo(const FakeSite &on, const char *path)
    {
        QStringList queries;
        for (const auto &request : on.requestsTo(path))
            queries.append(QString::fromStdString(request.query));
        return queries;
    }

    FakeSite site;
    std::unique_ptr<FakeSite> cloud;
};

TEST_F(LabelPickerUiTest, OpeningAsksTheCloudSiteTicksTheChipsAndSelectHandsTheTicksOver)
{
    FakeSite &on = cloudSite();
    auto field = labelPicker(kTags, std::nullopt, true);
    auto *row = rowOf<LabelPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(chipTextsOf(row), QStringList{u"vpn"_qs});
    ASSERT_EQ(reports.size(), 1) << "the default is sent";

    on.clearRequests();
    LabelPickerPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settled(list));
    const auto sent = on.requestsTo(kCloudSuggest);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().target, std::string(kCloudSuggest) + "?query=&customFieldId=10100");
    EXPECT_NE(sent.front().header("Cookie").find(FakeSite::kSessionCookie), std::string::npos);
    EXPECT_FALSE(list->searchView()->buttonAdd()->isEnabled()) << "nothing typed";
    EXPECT_FALSE(selectAction()->isEnabled());
    EXPECT_EQ(list->tableView()->numberOfRows(0), 14);
    const int vpn = int(rows(list).indexOf(u"vpn"_qs));
    ASSERT_GE(vpn, 0);
    EXPECT_TRUE(ticked(list, vpn)) << "the field's chip opens ticked";

    // Typed words reach the site joined by "+", a typed "+" escaped.
    search(list, u"c++"_qs);
    ASSERT_TRUE(settled(list));
    EXPECT_EQ(rows(list), QStringList{u"c++"_qs});
    EXPECT_TRUE(list->searchView()->buttonAdd()->isEnabled());
    search(list, u"a b"_qs);
    ASSERT_TRUE(settled(list));
    EXPECT_EQ(queriesTo(on, kCloudSuggest),
              (QStringList{u"query=&customFieldId=10100"_qs, u"query=c%2B%2B&customFieldId=10100"_qs,
                           u"query=a+b&customFieldId=10100"_qs}));
    ASSERT_EQ(rows(list), QStringList{u"a b&c=d;e"_qs});
    ASSERT_TRUE(tick(list, 0));
    EXPECT_TRUE(ticked(list, 0));
    EXPECT_TRUE(selectAction()->isEnabled());
    EXPECT_EQ(reports.size(), 1) << "the field hears nothing while the list is open";

    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("select")));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reportedLabels(reports.last()), (QStringList{u"vpn"_qs, u"a b&c=d;e"_qs}));
    EXPECT_EQ(chipTextsOf(row), (QStringList{u"vpn"_qs, u"a b&c=d;e"_qs}));
}

TEST_F(LabelPickerUiTest, TheAddButtonTakesTheTypedTextTrimmedOnceAndClosesTheList)
{
    auto field = labelPicker(kTags, std::nullopt, true);
    auto *row = rowOf<LabelPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    struct Case {
        QString typed;
        QStringList chips;
        bool closes;
    };
    const QList<Case> cases{
        {u"  wifi "_qs, {u"vpn"_qs, u"wifi"_qs}, true},
        // Added again: still one chip, and the list closes as asked.
        {u"wifi"_qs, {u"vpn"_qs, u"wifi"_qs}, true},
        {u"   "_qs, {u"vpn"_qs, u"wifi"_qs}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        reports.clear();
        LabelPickerPopUp *list = openList(field.get());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(settled(list));
        search(list, c.typed);
        ASSERT_TRUE(settled(list));
        const bool clicked = UiDriver::click(list->searchView()->buttonAdd());
        if (c.closes) {
            ASSERT_TRUE(clicked);
            ASSERT_TRUE(waitForNoAlert());
            ASSERT_EQ(reports.size(), 1);
            EXPECT_EQ(reportedLabels(reports.last()), c.chips);
        } else {
            EXPECT_TRUE(reports.isEmpty());
            ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("cancel")));
            ASSERT_TRUE(waitForNoAlert());
        }
        EXPECT_EQ(chipTextsOf(row), c.chips);
    }
    // The server site's one path.
    EXPECT_EQ(queriesTo(site, kServerSuggest).first(), u"query=&customFieldId=10100"_qs);
}

TEST_F(LabelPickerUiTest, OnlyTheNewestTextsSuggestionsFillTheRows)
{
    auto field = labelPicker(kTags, std::nullopt, true);
    LabelPickerPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settled(list));
    // "ne" is answered slowly, after "net" was typed.
    site.script("GET", kServerSuggest, Reply::json(R"({"suggestions":[{"label":"stale","html":"stale"}]})").withDelay(400), 1);
    search(list, u"ne"_qs);
    EXPECT_TRUE(list->isLoading());
    EXPECT_TRUE(list->activityIndicator()->isVisible());
    search(list, u"net"_qs);
    ASSERT_TRUE(settled(list));
    EXPECT_EQ(rows(list), QStringList{u"network"_qs});
    QTest::qWait(600); // the slow answer's own time on the wire
    EXPECT_EQ(rows(list), QStringList{u"network"_qs});
    EXPECT_FALSE(list->failureLine()->isVisible()) << "a dropped question is no failure";
    EXPECT_FALSE(list->isLoading());
}

TEST_F(LabelPickerUiTest, AFailureSaysSoInPlaceOfTheRowsAndTheAddButtonStillWorks)
{
    auto field = labelPicker(R"({"fieldId":"labels","label":"Labels"})", std::nullopt, true);
    struct Case {
        const char *what;
        bool siteDown;
        const char *line;
    };
    const Case cases[] = {{"the site answers 500 with its message", false, nullptr},
                          {"nothing answers", true, "unableToConnect"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LabelPickerPopUp *list = openList(field.get());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(settled(list));
        ASSERT_FALSE(rows(list).isEmpty());
        if (c.siteDown)
            site.stop();
        else
            site.script("GET", kServerSuggest, Reply::json(R"({"errorMessage":"broken"})", 500), 1);
        search(list, u"printer"_qs);
        ASSERT_TRUE(settled(list));
        EXPECT_TRUE(rows(list).isEmpty()) << "no rows of an older text";
        EXPECT_TRUE(list->failureLine()->isVisible());
        // The site's own message where it gives one.
        EXPECT_EQ(list->failureLine()->text(), c.line ? text(c.line) : u"broken"_qs);
        QCoreApplication::processEvents();
        EXPECT_GE(list->failureLine()->height(), list->failureLine()->heightForWidth(list->failureLine()->width()))
            << "the whole line shows";
        ASSERT_TRUE(UiDriver::click(list->searchView()->buttonAdd()));
        ASSERT_TRUE(waitForNoAlert());
    }
    EXPECT_EQ(chipTexts(field->labelPickerArrayDataHolder), QStringList{u"printer"_qs});
}

TEST_F(LabelPickerUiTest, ALabelKnownByItsTextTakesTheLabelALaterSuggestionGivesIt)
{
    auto field = labelPicker(R"({"fieldId":"labels","label":"Labels"})", std::nullopt, true);
    site.script("GET", kServerSuggest, Reply::json(R"({"suggestions":[{"label":"","html":"<b>net</b>work"}]})"), 1);
    LabelPickerPopUp *list = openList(field.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settled(list));
    ASSERT_EQ(rows(list), QStringList{u"network"_qs}) << "a suggestion without a label shows its text";
    ASSERT_TRUE(tick(list, 0));
    search(list, u"netw"_qs);
    ASSERT_TRUE(settled(list));
    ASSERT_EQ(rows(list), QStringList{u"network"_qs});
    EXPECT_TRUE(ticked(list, 0));
    ASSERT_TRUE(platform::AlertController::topAlert(window.get())->triggerAction(text("select")));
    ASSERT_TRUE(waitForNoAlert());
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), Json::parse(R"([{"label":"network","html":"network","selected":false}])"));
}

TEST_F(LabelPickerUiTest, ChipsWrapAndARemovedChipIsReportedAtOnce)
{
    auto field = labelPicker(R"({"fieldId":"labels","label":"Labels","defaultList":["vpn",
        "a label far too long to stand on one line of a phone-wide form, so it wraps over several lines"]})",
                             std::nullopt, true);
    auto *row = rowOf<LabelPickerWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->chips().size(), 2);
    const int area = row->collectionView()->width();
    EXPECT_EQ(row->chips().at(0)->height(), LabelPickerWidget::sizing.height);
    EXPECT_EQ(row->chips().at(1)->width(), area);
    EXPECT_GT(row->chips().at(1)->height(), LabelPickerWidget::sizing.height);
    EXPECT_GT(row->chips().at(1)->y(), row->chips().at(0)->y());
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::filledTitleTop);

    reports.clear();
    ASSERT_TRUE(UiDriver::click(row->chips().at(0)->buttonRemove()));
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.last().size(), 1);
    ASSERT_TRUE(UiDriver::click(row->chips().at(0)->buttonRemove()));
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.last(), Json::array());
    EXPECT_TRUE(row->chips().isEmpty());
    EXPECT_EQ(row->collectionView()->height(), 0);
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
}

} // namespace
