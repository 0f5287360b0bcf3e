#include "form/screen/CreateScreenFixture.h"

#include "AttachmentUploadRoutes.h"
#include "UrlText.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldMakers.h"
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentFieldWidget.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/choice/SingleSelectWidget.h"
#include "platform/ui/Banner.h"
#include "platform/ui/RefreshControl.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using platform::Json;
using testsite::AttachmentUploadRoutes;
using testsite::Reply;

constexpr const char *kAttachmentUploadCreateUploadPath = "/rest/servicedeskapi/servicedesk/2/attachTemporaryFile";
const std::string kDemoWebForm = "/servicedesk/customer/portal/2/create/7";

// The demo's request type with photos and files, on a server site of a given version.
class AttachmentUploadCreateUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        AttachmentFieldMakers::install(FieldViewMakers::shared());
        requestType = QStringLiteral("7");
    }

    CreateFields *openWithTwoFiles(const std::optional<QString> &version = std::nullopt)
    {
        if (version) {
            // The stores opened so far read the site again.
            CoreDataStack::closeAll();
            storeSite(serverUrl(), version);
        }
        CreateFields *screen = open();
        countBuilds(screen);
        EXPECT_TRUE(waitBuilt(screen));
        EXPECT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Dented parcel")));
        field = qobject_cast<AttachmentField *>(screen->commonCreateFunc->fieldView(QStringLiteral("attachment")).get());
        EXPECT_NE(field, nullptr);
        if (field) {
            for (const char *name : {"delivery-note.pdf", "box.txt"}) {
                QFile file(folder.filePath(QString::fromLatin1(name)));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(name);
                file.close();
                field->addDocument(QUrl::fromLocalFile(file.fileName()), QString(), false, std::nullopt);
            }
        }
        return screen;
    }

    bool waitDetails(CreateFields *screen)
    {
        return QTest::qWaitFor([&] { return shownDetails(screen) != nullptr; }, 10000);
    }

    static std::vector<std::string> formValues(const testsite::RecordedRequest &request, const std::string &name)
    {
        std::vector<std::string> values;
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (key == name)
                values.push_back(value);
        return values;
    }

    QPointer<AttachmentField> field;
    QTemporaryDir folder;
};

TEST_F(AttachmentUploadCreateUiTest, TheWebFormCarriesBothUploadedIdsAndTheNextFormStartsEmpty)
{
    CreateFields *screen = openWithTwoFiles();
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen));
    EXPECT_EQ(shownDetails(screen)->issueKey, QStringLiteral("SD-7"));

    EXPECT_EQ(site.requestsTo(kAttachmentUploadCreateUploadPath).size(), 2u);
    const auto posts = site.requestsTo(kDemoWebForm);
    ASSERT_EQ(posts.size(), 1u);
    // The field lists the newest first; the ids go in that order.
    EXPECT_EQ(formValues(posts[0], "filetoconvert"), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(AttachmentUploadRoutes::filesOf(site, "SD-7").size(), 2u);
    for (const auto &request : site.requestsTo("/rest/servicedeskapi/request/SD-7/attachment"))
        EXPECT_EQ(request.method, "GET") << "nothing is attached after a web form";
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->collectionViewContentArray.isEmpty()) << "the files went with the request";
}

// After a REST creation (the web form refused) a server up to 4.0.0 gets the files attached
// to the new request before it opens; a newer one took them with the creation.
struct RestCreation {
    const char *version;
    int attachStatus;  // 0: no attach call is expected
    bool warned;
};

class AttachmentUploadAfterRestUiTest : public AttachmentUploadCreateUiTest,
                                        public ::testing::WithParamInterface<RestCreation> {};

TEST_P(AttachmentUploadAfterRestUiTest, TheFilesAreAttachedBeforeTheRequestOpensOnOlderServers)
{
    const RestCreation c = GetParam();
    site.script("POST", kDemoWebForm, Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
    if (c.attachStatus == 500)
        site.script("POST", "/rest/servicedeskapi/request/SD-8/attachment", Reply::html("<html>down</html>", 500), 1);
    CreateFields *screen = openWithTwoFiles(QString::fromLatin1(c.version));
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen));
    EXPECT_EQ(shownDetails(screen)->issueKey, QStringLiteral("SD-8"));
    EXPECT_EQ(site.requestsTo(kRestCreate).size(), 1u) << "one creation";
    EXPECT_EQ(site.requestsTo(kAttachmentUploadCreateUploadPath).size(), 2u) << "uploaded once, before the form went";
    std::vector<testsite::RecordedRequest> attached;
    for (const auto &request : site.requestsTo("/rest/servicedeskapi/request/SD-8/attachment"))
        if (request.method == "POST")
            attached.push_back(request);
    ASSERT_EQ(attached.size(), c.attachStatus ? 1u : 0u);
    if (c.attachStatus) {
        const Json body = bodyOf(attached[0]);
        EXPECT_EQ(body["temporaryAttachmentIds"].size(), 2);
        EXPECT_FALSE(body.contains("additionalComment"));
    }
    if (c.warned) {
        ASSERT_TRUE(waitAlert());
        EXPECT_EQ(alert()->alertTitle(), text("requestCreatedWithoutAttachments"));
    }
    // The files leave the form once they went with the request, attached after it or carried
    // by its REST body; files the attach call refused stay.
    ASSERT_TRUE(field);
    EXPECT_EQ(field->collectionViewContentArray.isEmpty(), c.attachStatus != 500);
}

INSTANTIATE_TEST_SUITE_P(Versions, AttachmentUploadAfterRestUiTest,
                         ::testing::Values(RestCreation{"4.0.0", 200, false}, RestCreation{"4.0.0", 500, true},
                                           RestCreation{"4.1.0", 0, false}));

TEST_F(AttachmentUploadCreateUiTest, ASecondRequestAfterARestCreationSendsOnlyItsOwnFiles)
{
    site.script("POST", kDemoWebForm, Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
    CreateFields *screen = openWithTwoFiles(QStringLiteral("4.1.0"));
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen));
    auto rest = site.requestsTo(kRestCreate);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(bodyOf(rest[0])["requestFieldValues"]["attachment"].toText(), Json::parse(R"(["t1","t2"])").toText());

    // Back on the same form: a new summary and a file of its own.
    screen->presentedViewController()->dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->presentedViewController() == nullptr; }, 5000));
    ASSERT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Second parcel")));
    ASSERT_TRUE(field);
    QFile file(folder.filePath(QStringLiteral("second-note.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("second");
    file.close();
    field->addDocument(QUrl::fromLocalFile(file.fileName()), QString(), false, std::nullopt);
    ASSERT_EQ(field->collectionViewContentArray.size(), 1) << "the first request's files went with it";
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kRestCreate).size() == 2u; }, 10000));
    rest = site.requestsTo(kRestCreate);
    EXPECT_EQ(site.requestsTo(kAttachmentUploadCreateUploadPath).size(), 3u) << "the new file went up before the second request";
    EXPECT_EQ(bodyOf(rest[1])["requestFieldValues"]["attachment"].toText(), Json::parse(R"(["t3"])").toText())
        << "no id of the first request is sent again";
}

TEST_F(AttachmentUploadCreateUiTest, AFailedUploadKeepsTheFormAndRetrySendsOnlyThatFile)
{
    CreateFields *screen = openWithTwoFiles();
    site.script("POST", kAttachmentUploadCreateUploadPath, Reply::json(R"({"errorMessage":"too large"})", 413), 1);
    pressCreate(screen);
    auto *row = UiDriver::findByName<AttachmentFieldWidget>(screen->scrollView->viewport(), QStringLiteral("attachment"));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->buttonRetry()->isVisible() && row->buttonRetry()->isEnabled(); }, 10000));
    EXPECT_TRUE(site.requestsTo(kDemoWebForm).empty());
    EXPECT_FALSE(screen->createButton->isEnabled()) << "nothing goes with a failed file";
    EXPECT_EQ(site.requestsTo(kAttachmentUploadCreateUploadPath).size(), 2u);

    ASSERT_TRUE(UiDriver::click(row->buttonRetry()));
    ASSERT_TRUE(waitDetails(screen));
    EXPECT_EQ(site.requestsTo(kAttachmentUploadCreateUploadPath).size(), 3u) << "only the failed file again";
    const auto posts = site.requestsTo(kDemoWebForm);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(formValues(posts[0], "filetoconvert"), (std::vector<std::string>{"t2", "t1"}));
}

// Files whose upload failed, then a pull: the rebuilt form still offers the retry, which
// sends each file still listed once and the request with all of their ids; a file the user
// took off after the pull is neither uploaded nor sent.
TEST_F(AttachmentUploadCreateUiTest, ARetryAfterAPullSendsEachListedFileOnceWithTheRequest)
{
    struct Case {
        const char *what;
        int failedUploads;  // the newest file fails first
        bool removeTheNewest;
    };
    const Case cases[] = {
        {"both failed", 2, false},
        {"both failed, the newest taken off after the pull", 2, true},
        {"the newest failed", 1, false},
        {"the newest failed and was taken off after the pull", 1, true},
    };
    // A document keeps its file's address with its item.
    const auto fileOf = [](const CreateAttachmentObject &item) {
        return item.objectAny ? item.objectAny->toUrl().fileName().toStdString() : std::string();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.clearRequests();
        builds = 0;
        const std::size_t keptBefore = AttachmentUploadRoutes::temporaryFiles(site).size();
        CreateFields *screen = openWithTwoFiles();
        ASSERT_TRUE(field);
        site.script("POST", kAttachmentUploadCreateUploadPath, Reply::json(R"({"errorMessage":"busy"})", 503),
                    c.failedUploads);
        pressCreate(screen);
        auto *row = UiDriver::findByName<AttachmentFieldWidget>(screen->scrollView->viewport(), QStringLiteral("attachment"));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->buttonRetry()->isVisible() && row->buttonRetry()->isEnabled(); }, 10000));
        const std::size_t uploadsBefore = site.requestsTo(kAttachmentUploadCreateUploadPath).size();
        ASSERT_EQ(uploadsBefore, 2u);

        screen->refreshController->pull();
        ASSERT_TRUE(waitBuilt(screen, 2));
        row = UiDriver::findByName<AttachmentFieldWidget>(screen->scrollView->viewport(), QStringLiteral("attachment"));
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->cells().size(), 2) << "the files come back with the form";
        EXPECT_TRUE(row->buttonRetry()->isVisible() && row->buttonRetry()->isEnabled()) << "the retry is still offered";
        EXPECT_FALSE(screen->createButton->isEnabled()) << "nothing goes with a failed file";
        auto *files = qobject_cast<AttachmentFieldRecord *>(screen->attachmentView.get());
        ASSERT_NE(files, nullptr);
        if (c.removeTheNewest) {
            ASSERT_TRUE(UiDriver::click(row->cells().first()->removeButton()));
            ASSERT_EQ(files->collectionViewContentArray.size(), 1);
        }
        std::vector<std::string> listed;
        for (const CreateAttachmentObject &item : std::as_const(files->collectionViewContentArray))
            listed.push_back(fileOf(item));
        const long waiting = std::count_if(files->collectionViewContentArray.cbegin(), files->collectionViewContentArray.cend(),
                                           [](const CreateAttachmentObject &item) { return !item.tempId; });

        ASSERT_TRUE(UiDriver::click(row->buttonRetry()));
        ASSERT_TRUE(waitDetails(screen));
        EXPECT_EQ(site.requestsTo(kAttachmentUploadCreateUploadPath).size(), uploadsBefore + std::size_t(waiting))
            << "only the listed files without an id go up again";
        // What the site kept, by file: each listed file once, the one taken off never.
        std::map<std::string, std::string> kept;
        const auto temporaries = AttachmentUploadRoutes::temporaryFiles(site);
        for (auto temporary = temporaries.cbegin() + long(keptBefore); temporary != temporaries.cend(); ++temporary) {
            EXPECT_EQ(kept.count(temporary->file.fileName), 0u) << temporary->file.fileName << " went up twice";
            kept[temporary->file.fileName] = temporary->id;
        }
        std::vector<std::string> expectedIds;
        for (const std::string &name : listed) {
            ASSERT_EQ(kept.count(name), 1u) << name;
            expectedIds.push_back(kept[name]);
        }
        const auto posts = site.requestsTo(kDemoWebForm);
        ASSERT_EQ(posts.size(), 1u);
        std::vector<std::string> sent = formValues(posts[0], "filetoconvert");
        std::sort(sent.begin(), sent.end());
        std::sort(expectedIds.begin(), expectedIds.end());
        EXPECT_EQ(sent, expectedIds) << "the request carries exactly the listed files";
        platform::ViewController *root = window->rootViewController();
        root->dismiss(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->presentedViewController() == nullptr; }, 3000));
    }
}

TEST_F(AttachmentUploadCreateUiTest, LeavingTheScreenCutsItsUploadAndFailsTheItem)
{
    CreateFields *screen = openWithTwoFiles();
    Reply hanging = Reply::json("{}");
    hanging.hang = true;
    site.script("POST", kAttachmentUploadCreateUploadPath, hanging, 1);
    pressCreate(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(kAttachmentUploadCreateUploadPath).empty(); }, 10000));
    ASSERT_EQ(services->http().inFlight().size(), 1);
    navigation->popViewController(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return services->http().inFlight().isEmpty(); }, 5000)) << "the upload is cut";
    QTest::qWait(200);
    EXPECT_TRUE(site.requestsTo(kDemoWebForm).empty());
    EXPECT_EQ(site.requestsTo(kAttachmentUploadCreateUploadPath).size(), 1u) << "the walk stops with its screen";
    EXPECT_EQ(alert(), nullptr);
    // Nothing reached the site: the banner says the request was not sent (no refusal), and
    // the form of the request type opens again with what the user gave it.
    const auto *said = window->findChild<platform::Banner *>(QStringLiteral("requestWriteBanner"));
    ASSERT_TRUE(said) << "the banner says the request was not sent";
    EXPECT_EQ(said->title(), text("createNotSent"));
    bool gone = false;
    navigation->dismiss(false, [&] { gone = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone; }));
    CreateFields *again = open();
    countBuilds(again);
    ASSERT_TRUE(waitBuilt(again, builds + 1));
    EXPECT_EQ(shownText(again, QStringLiteral("summary")), QStringLiteral("Dented parcel"));
    auto *files = qobject_cast<AttachmentFieldRecord *>(again->attachmentView.get());
    ASSERT_TRUE(files);
    EXPECT_EQ(files->collectionViewContentArray.size(), 2);
}

// The demo's parcel form (request type 71): the server rules show where the water came
// from (its default "N/A") and require photos only for water damage.
class ParcelFormUiTest : public AttachmentUploadCreateUiTest {
protected:
    static inline const std::string kParcelWebForm = "/servicedesk/customer/portal/2/create/71";

    CreateFields *openParcelForm(const QString &version)
    {
        CoreDataStack::closeAll();
        storeSite(serverUrl(), version);
        requestType = QStringLiteral("71");
        CreateFields *screen = open();
        countBuilds(screen);
        EXPECT_TRUE(waitBuilt(screen));
        EXPECT_TRUE(typeInto(screen, QStringLiteral("summary"), QStringLiteral("Wet parcel")));
        field = qobject_cast<AttachmentField *>(screen->commonCreateFunc->fieldView(QStringLiteral("attachment")).get());
        EXPECT_NE(field, nullptr);
        return screen;
    }

    bool choose(CreateFields *screen, const QString &fieldId, int option)
    {
        auto *row = UiDriver::findByName<SingleSelectWidget>(screen->scrollView->viewport(), fieldId);
        if (!row || !UiDriver::click(row->chrome()->labelTitle()) || !waitAlert())
            return false;
        auto *list = qobject_cast<SingleSelectPopUp *>(alert()->contentViewController());
        if (!list || !QTest::qWaitFor([&] { return list->tableView() && list->tableView()->isVisible(); }, 3000))
            return false;
        if (!UiDriver::click(list->tableView()->cellForRow({0, option})))
            return false;
        return QTest::qWaitFor([&] { return alert() == nullptr; }, 3000);
    }

    void addPhoto()
    {
        QFile file(folder.filePath(QStringLiteral("wet-box.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("wet");
        file.close();
        ASSERT_TRUE(field);
        field->addDocument(QUrl::fromLocalFile(file.fileName()), QString(), false, std::nullopt);
    }

    static bool hidden(CreateFields *screen, const QString &fieldId)
    {
        return screen->commonCreateFunc->fieldView(fieldId)->isHidden();
    }
};

TEST_F(ParcelFormUiTest, PhotosTheRulesRequireAreTheAttachmentFieldsValue)
{
    CreateFields *screen = openParcelForm(QStringLiteral("4.1.0"));
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_10090"), 1));
    ASSERT_FALSE(hidden(screen, QStringLiteral("attachment")));
    EXPECT_TRUE(screen->commonCreateFunc->dynamicRequiredFieldsIDServer.contains(QStringLiteral("attachment")));
    addPhoto();
    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen)) << (alert() ? alert()->alertTitle().toStdString() : std::string());
    const auto posts = site.requestsTo(kParcelWebForm);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(formValues(posts[0], "filetoconvert"), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(formValues(posts[0], "customfield_10090"), (std::vector<std::string>{"10902"}));
}

// Both roads of a creation, on a server that attaches files after a REST creation.
class HiddenParcelFieldsUiTest : public ParcelFormUiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HiddenParcelFieldsUiTest, HiddenFieldsSendNothingAndTheirFilesStayHome)
{
    const bool byRest = GetParam();
    if (byRest)
        site.script("POST", kParcelWebForm, Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
    CreateFields *screen = openParcelForm(QStringLiteral("4.0.0"));
    EXPECT_TRUE(hidden(screen, QStringLiteral("customfield_10091")));
    EXPECT_FALSE(screen->commonCreateFunc->paramArrayWithWebApi.contains("customfield_10091"))
        << "hidden from the start, its default is not recorded";

    // Photos chosen for water damage, then the damage turns out to be a dent.
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_10090"), 1));
    addPhoto();
    ASSERT_TRUE(choose(screen, QStringLiteral("customfield_10090"), 0));
    ASSERT_TRUE(hidden(screen, QStringLiteral("attachment")));
    ASSERT_TRUE(hidden(screen, QStringLiteral("customfield_10091")));

    pressCreate(screen);
    ASSERT_TRUE(waitDetails(screen)) << (alert() ? alert()->alertTitle().toStdString() : std::string());
    EXPECT_TRUE(site.requestsTo(kAttachmentUploadCreateUploadPath).empty()) << "a hidden field's files are not uploaded";
    const auto posts = site.requestsTo(kParcelWebForm);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(formValues(posts[0], "filetoconvert").empty());
    EXPECT_TRUE(formValues(posts[0], "customfield_10091").empty());
    EXPECT_EQ(formValues(posts[0], "customfield_10090"), (std::vector<std::string>{"10901"}));
    const auto rest = site.requestsTo(kRestCreate);
    ASSERT_EQ(rest.size(), byRest ? 1u : 0u);
    if (byRest) {
        const Json values = bodyOf(rest[0])["requestFieldValues"];
        EXPECT_FALSE(values.contains("customfield_10091")) << values.toText().toStdString();
        EXPECT_FALSE(values.contains("attachment"));
        for (const auto &request : site.requestsTo("/rest/servicedeskapi/request/SD-8/attachment"))
            EXPECT_NE(request.method, "POST") << "nothing is attached after the creation";
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, HiddenParcelFieldsUiTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "ByRest" : "ByWebForm");
                         });

} // namespace
