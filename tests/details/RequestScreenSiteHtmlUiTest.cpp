/*
 * Writes hostile texts into a private copy of one request's sample data, loads that request's
 * screen and checks that the words show while the resources named beside them are left alone. The
 * environment variable ties the parts together: the data base class points it at the copy before
 * the fixture is built, and the test body rewrites the JSON there before loading. Three records
 * then decide the result: files opened on this machine, requests to the second server, and
 * requests to the site itself.
 */
#include "DetailsScreenFixture.h"

#include "support/SiteHtmlMachine.h"
#include "support/UiDriver.h"

#include "platform/ui/Window.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <filesystem>

// A request's screen over the fake site, its texts written by a customer who names this
// machine's files and other hosts in them: the summary, a field's title, a field's styled text
// and the reporter's name.

namespace {

constexpr const char *kRequestScreenDataVariable = "KELVARON_TESTSITE_DATA";

// The sample data the fixture's site is made from, copied so that a test may write a request
// of its own: set before the site is made (it reads where its data lies when made).
class RequestScreenSiteHtmlData {
protected:
    RequestScreenSiteHtmlData()
        : hadData_(qEnvironmentVariableIsSet(kRequestScreenDataVariable)), data_(qgetenv(kRequestScreenDataVariable))
    {
        // A temporary site tells where the data lies, so this has to run before the variable is
        // pointed at the still empty copy.
        const std::string source = testsite::FakeSite().dataDir();
        std::filesystem::copy(source, QFile::encodeName(copy_.path()).toStdString(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        qputenv(kRequestScreenDataVariable, QFile::encodeName(copy_.path()));
    }
    ~RequestScreenSiteHtmlData()
    {
        // qgetenv gives an empty array for an unset variable too, so the flag decides between
        // restoring a value and unsetting it.
        if (hadData_)
            qputenv(kRequestScreenDataVariable, data_);
        else
            qunsetenv(kRequestScreenDataVariable);
    }

    QString requestFile() const { return copy_.filePath(QStringLiteral("models/reqDetails-DESK-1.json")); }

private:
    // Both are read in the initializer list, before the constructor body overwrites the variable.
    bool hadData_;
    QByteArray data_;
    QTemporaryDir copy_;
};

} // namespace

// The data class must stay the first base: bases are built in order, so the variable is set before
// the fixture's members exist, and is restored after they are destroyed.
class RequestScreenSiteHtmlTest : private RequestScreenSiteHtmlData,
                                  public DetailsScreenFixture<Details>,
                                  public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        DetailsScreenFixture<Details>::SetUp();
        ASSERT_GT(other.start(0), 0);
        ASSERT_TRUE(machine.ready());
    }
    void TearDown() override
    {
        other.stop();
        DetailsScreenFixture<Details>::TearDown();
    }

    // The request as the site gives it, with the customer's texts in it.
    void writeRequest(const QString &resource)
    {
        QFile file(requestFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject details = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonObject issue = details[QStringLiteral("issue")].toObject();
        issue[QStringLiteral("summary")] = kSiteHtmlShownWords + QStringLiteral(" in the summary") + resource;
        QJsonArray fields = issue[QStringLiteral("fields")].toArray();
        for (QJsonValueRef entry : fields) {
            QJsonObject field = entry.toObject();
            const QString id = field[QStringLiteral("id")].toString();
            // The resource is appended after arg() has run, so a percent sequence in it is not
            // taken for a place marker.
            if (id == u"customfield_10303")
                field[QStringLiteral("value")] = QJsonObject{
                    {QStringLiteral("text"), QStringLiteral("<p><span>%1 in a field</span></p>").arg(kSiteHtmlShownWords) + resource}};
            else if (id == u"customfield_10300")
                field[QStringLiteral("label")] = kSiteHtmlShownWords + QStringLiteral(" as a title") + resource;
            // toObject() gave a copy, so without this assignment the changed field would be lost;
            // the array and the issue are put back below for the same reason.
            entry = field;
        }
        issue[QStringLiteral("fields")] = fields;
        details[QStringLiteral("issue")] = issue;
        QJsonObject reporter = details[QStringLiteral("reporter")].toObject();
        reporter[QStringLiteral("displayName")] = kSiteHtmlShownWords + QStringLiteral(" as a name") + resource;
        details[QStringLiteral("reporter")] = reporter;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(details).toJson());
    }

    SiteHtmlMachine machine;
    testsite::FakeSite other;
};

TEST_P(RequestScreenSiteHtmlTest, ShowsTheCustomersTextsReadingNothingOfThisMachine)
{
    const SiteHtmlResource &resource = kSiteHtmlResources[GetParam()];
    // The parent process stops here for such a row, and the child, where siteHtmlInChild() holds,
    // goes on to the checks.
    if (resource.inChild && !siteHtmlInChild()) {
        siteHtmlRunRowInChild();
        return;
    }
    writeRequest(machine.expand(resource.html, site.port(), other.port()));
    // Watching starts after writeRequest, so the test's own file access there is not counted.
    machine.watch();
    const QString before = QDir::currentPath();
    // Relative names resolve against the current folder, so from here they would reach the
    // machine's files.
    if (resource.fromTheFolder)
        QDir::setCurrent(machine.path());
    load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    const QStringList wanted = {QStringLiteral(" in the summary"), QStringLiteral(" in a field"),
                                QStringLiteral(" as a title"), QStringLiteral(" as a name")};
    const auto shows = [&](const QString &part) {
        return UiDriver::visibleTexts(window.get()).join(u'\n').contains(kSiteHtmlShownWords + part);
    };
    // EXPECT rather than ASSERT: a missing text must not return early, before the current folder
    // is restored and the watch stopped.
    for (const QString &part : wanted)
        EXPECT_TRUE(QTest::qWaitFor([&] { return shows(part); }, 10000))
            << qPrintable(part) << " does not show: " << qPrintable(UiDriver::visibleTexts(window.get()).join(u'\n'));
    const QImage look = window->grab().toImage();
    QDir::setCurrent(before);
    // Runs the event loop a little longer, so that a late read or request is still recorded.
    QTest::qWait(100);
    const QStringList opened = machine.stopWatching();

    EXPECT_TRUE(opened.isEmpty()) << "opened on this machine: " << qPrintable(opened.join(u", "));
    EXPECT_FALSE(siteHtmlSweepTinted(look)) << "the machine's style sheet or picture shows";
    // The message is evaluated only on failure, when the list has an entry, so front() is never
    // called on an empty one.
    EXPECT_TRUE(other.requests().empty()) << "another host was asked: " << other.requests().front().target;
    for (const testsite::RecordedRequest &request : site.requests())
        EXPECT_FALSE(QString::fromStdString(request.path).endsWith(u".css")) << "the site was asked for " << request.target;
}

// Range leaves out its end, so the parameters are the table's valid indexes; each id becomes part
// of a test name and must be unique.
INSTANTIATE_TEST_SUITE_P(EveryResource, RequestScreenSiteHtmlTest,
                         ::testing::Range(0, int(std::size(kSiteHtmlResources))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kSiteHtmlResources[info.param].id); });
