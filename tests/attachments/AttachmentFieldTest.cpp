/*
 * Checks the attachment field's own state without building its row: the item list, the kilobyte
 * total, the results of the add-on's rules and the value handed to the form. Fields come from one
 * fixture helper that picks the site and the rules and counts reported changes. Adding or removing
 * an item updates the list and the total, and the results are judged from those two. The remaining
 * tests cover the helpers that feed this path: sorting files by kind, turning bytes into kilobytes
 * and naming recordings on disk.
 */
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"

#include "site/Bundle.h"
#include "support/TestServices.h"
#include "support/ValidationRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Json;

constexpr const char *kCloud = "https://acme.atlassian.net";
constexpr const char *kServer = "https://desk.example.com";

QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

class AttachmentFieldTest : public ::testing::Test {
protected:
    // This suffix is what makes kCloud count as a cloud site while kServer does not. It has to be
    // set before a field is made, since the rules are already turned into results when field()
    // returns.
    void SetUp() override
    {
        services.settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net"));
        Bundle::setLanguage(QStringLiteral("en"));
    }

    // The callback captures the fixture to count changes, so a field must not outlive the test
    // that made it. The default site is the cloud one because rules are dropped on a server site.
    std::unique_ptr<AttachmentField> field(const QList<Json> &rules = {}, const char *site = kCloud)
    {
        auto info = std::make_shared<UserInfo>();
        info->url = QString::fromLatin1(site);
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        settings.rules = rules;
        auto made = std::make_unique<AttachmentField>(settings, info);
        made->selection = [this](const Json &) { ++reports; };
        return made;
    }

    // The limit has to be text: a JSON number is not read as a limit, and the field would fall
    // back to 1000.
    static QList<Json> bothRules() { return {rule("required"), rule("maxAttachmentSize", Json("500"))}; }

    // Whether the result of the rule named key holds, as the field judged it last.
    static std::optional<bool> validOf(const AttachmentField &f, const char *key)
    {
        // A rule without a result gives nullopt, which equals neither true nor false, so an
        // expectation on a dropped rule fails instead of passing by chance.
        for (const Json &result : f.dynamicFieldCloudValidation) {
            if (result["key"].string() == QLatin1StringView(key))
                return result["valid"].boolean();
        }
        return std::nullopt;
    }

    static QUrl document(const char *name) { return QUrl::fromLocalFile(QStringLiteral("/files/") + QString::fromLatin1(name)); }

    TestServices services;
    int reports = 0;
};

TEST_F(AttachmentFieldTest, ItsValueSaysWhetherItHoldsAnItemAndEveryChangeIsReported)
{
    auto f = field();
    EXPECT_EQ(f->fieldValues().toText(), Json::parse(R"({"empty":true})").toText());
    f->addDocument(document("a.pdf"), QString(), false, QString());
    EXPECT_EQ(f->fieldValues().toText(), Json::parse(R"({"empty":false})").toText());
    f->removeAttachment(3);
    EXPECT_EQ(f->collectionViewContentArray.size(), 1);
    f->removeAttachment(0);
    EXPECT_EQ(f->fieldValues().toText(), Json::parse(R"({"empty":true})").toText());
    EXPECT_EQ(reports, 2) << "one report per change, none for an index outside the list";
}

TEST_F(AttachmentFieldTest, ARequestsAttachmentsAreListedNewestFirstByTheirKind)
{
    struct Case {
        const char *name;
        const char *kind;
    };
    // The last extension alone decides, in upper or lower case: scan.pdf.zip is judged by zip and
    // becomes other, while sheet.XLSX is excel. A name without a dot is other as well.
    for (const Case c : {Case{"notes.txt", "other"}, Case{"sheet.XLSX", "excel"}, Case{"letter.docm", "word"},
                         Case{"deck.ppsx", "powerPoint"}, Case{"photo.JPG", "images"}, Case{"memo.mp3", "audios"},
                         Case{"subtitles.SRT", "videos"}, Case{"README", "other"}, Case{"archive.tar.gz", "other"},
                         Case{"invoice.PDF", "pdf"}, Case{"scan.pdf", "pdf"}, Case{"scan.pdf.zip", "other"}})
        EXPECT_EQ(AttachmentField::kindOfFile(QString::fromLatin1(c.name)), QString::fromLatin1(c.kind)) << c.name;

    auto f = field();
    // Each item goes to the front of the list, so the calls in the order image, audio, video,
    // document are read back reversed.
    f->categorizeAttachments(QStringLiteral("images"), QStringLiteral("https://desk/a.png"), QStringLiteral("a.png"), 10,
                             QStringLiteral("https://desk/thumb/a"));
    f->categorizeAttachments(QStringLiteral("audios"), QStringLiteral("https://desk/b.mp3"), QStringLiteral("b.mp3"), 2048,
                             QString());
    f->categorizeAttachments(QStringLiteral("videos"), QStringLiteral("https://desk/c.mov"), QStringLiteral("c.mov"), 99,
                             QString());
    f->categorizeAttachments(QStringLiteral("other"), QStringLiteral("https://desk/d.txt"), QStringLiteral("d.txt"), 7,
                             QString());
    f->categorizeAttachments(QStringLiteral("other"), QStringLiteral("http://[bad"), QStringLiteral("e.txt"), 1, QString());

    const QList<CreateAttachmentObject> &items = f->collectionViewContentArray;
    ASSERT_EQ(items.size(), 4) << "the link that is no address is skipped";
    struct Shown {
        const char *type;
        const char *name;
        std::optional<QString> size;
        const char *thumbnail;
    };
    // The image reads back without its name and without the size of 10 it was given, but with a
    // thumbnail; the other kinds keep name and size.
    const Shown expected[] = {{"document", "d.txt", QStringLiteral("7"), ""},
                              {"video", "c.mov", QStringLiteral("99"), ""},
                              {"audio", "b.mp3", QStringLiteral("2048"), ""},
                              {"image", "", std::nullopt, "https://desk/thumb/a"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].objectType, QString::fromLatin1(expected[i].type)) << i;
        EXPECT_EQ(items[i].fileName.value_or(QString()), QString::fromLatin1(expected[i].name)) << i;
        EXPECT_EQ(items[i].fileSize, expected[i].size) << i;
        EXPECT_EQ(items[i].imageThumbnails.value_or(QString()), QString::fromLatin1(expected[i].thumbnail)) << i;
        EXPECT_TRUE(items[i].isRemote.value_or(false)) << i;
    }
    EXPECT_EQ(reports, 0) << "a request's own attachments are shown, not reported";
    EXPECT_TRUE(f->dynamicFieldCloudValidation.isEmpty());
}

TEST_F(AttachmentFieldTest, TheRequiredAndSizeRulesFollowTheItems)
{
    auto f = field(bothRules());
    ASSERT_EQ(f->dynamicFieldCloudValidation.size(), 2);
    EXPECT_TRUE(f->isRequired()) << "a required rule marks the field";
    EXPECT_EQ(f->dynamicFieldCloudValidation[1]["value"].stringValue(), text("fieldExceedSize").arg(QStringLiteral("500")));
    EXPECT_FALSE(f->checkIfDynamicFieldsValid()) << "nothing attached";
    EXPECT_EQ(validOf(*f, "required"), false);
    EXPECT_EQ(validOf(*f, "maxAttachmentSize"), true);

    f->addDocument(document("a.pdf"), QString(), false, QStringLiteral("300"));
    f->addDocument(document("b.pdf"), QString(), false, QStringLiteral("200"));
    EXPECT_EQ(f->dynamicValidationSize, 500);
    EXPECT_TRUE(f->checkIfDynamicFieldsValid()) << "a total equal to the limit holds";
    // 300 + 200 = 500 is still allowed, and one more kilobyte gives 501. The result is read before
    // checkIfDynamicFieldsValid is called again, so the add itself has to refresh it.
    f->addDocument(document("c.pdf"), QString(), false, QStringLiteral("1"));
    EXPECT_EQ(validOf(*f, "maxAttachmentSize"), false) << "judged at the change itself";
    EXPECT_FALSE(f->checkIfDynamicFieldsValid());

    // New documents go to the front, so index 0 is c.pdf with its 1 kilobyte, and 501 - 1 brings
    // the total back to 500.
    f->removeAttachment(0);
    EXPECT_EQ(f->dynamicValidationSize, 500);
    EXPECT_TRUE(f->checkIfDynamicFieldsValid());
    while (!f->collectionViewContentArray.isEmpty())
        f->removeAttachment(0);
    EXPECT_EQ(f->dynamicValidationSize, 0);
    EXPECT_EQ(validOf(*f, "maxAttachmentSize"), true);
    EXPECT_EQ(validOf(*f, "required"), false);
}

TEST_F(AttachmentFieldTest, TheSizeRuleReadsItsLimitAsWholeKilobytes)
{
    struct Case {
        const char *label;
        Json details;
        const char *limit;
        qint64 total;
        bool valid;
    };
    // The limit text is kept as given, but only a whole number can be compared with. A JSON number
    // or missing details give the default text 1000; 1.5, empty text and letters give a limit that
    // even 1 kilobyte exceeds. A plus sign is accepted, so +20 allows a total of 20.
    const Case cases[] = {
        {"a number is not a limit text", Json(500), "1000", 1000, true},
        {"no details", Json(), "1000", 1001, false},
        {"a fraction", Json("1.5"), "1.5", 1, false},
        {"empty", Json(""), "", 1, false},
        {"letters", Json("abc"), "abc", 1, false},
        {"signed", Json("+20"), "+20", 20, true},
    };
    for (const Case &c : cases) {
        auto f = field({rule("maxAttachmentSize", c.details)});
        ASSERT_EQ(f->sizeLimit(), QString::fromLatin1(c.limit)) << c.label;
        EXPECT_EQ(f->dynamicFieldCloudValidation[0]["size"].stringValue(), QString::fromLatin1(c.limit)) << c.label;
        // A total of 0 passes even where the limit text is no whole number, so such a limit blocks
        // a field only after something has been counted.
        EXPECT_TRUE(f->checkIfDynamicFieldsValid()) << c.label << ": nothing counted holds any limit";
        f->addDocument(document("a.pdf"), QString(), false, QString::number(c.total));
        EXPECT_EQ(f->checkIfDynamicFieldsValid(), c.valid) << c.label;
    }
}

TEST_F(AttachmentFieldTest, RulesCountOnCloudSitesOnlyAndHoldWithoutTheFormsFlag)
{
    auto server = field(bothRules(), kServer);
    EXPECT_TRUE(server->dynamicFieldCloudValidation.isEmpty());
    EXPECT_FALSE(server->sizeLimit());
    EXPECT_TRUE(server->checkIfDynamicFieldsValid());
    server->addDocument(document("a.pdf"), QString(), false, QString());
    EXPECT_EQ(server->dynamicValidationSize, 0);

    auto unknown = field({rule("minItemsCount", Json("2")), Json::object().set("name", Json(3))});
    EXPECT_TRUE(unknown->dynamicFieldCloudValidation.isEmpty());
    EXPECT_TRUE(unknown->checkIfDynamicFieldsValid());

    // A portal form's field (not the extender's): the engine refreshes nothing, and still a
    // required field holding a file can be sent.
    auto portal = field({rule("required")});
    portal->isDynamicCloud = false;
    portal->addDocument(document("a.pdf"), QString(), false, QString());
    EXPECT_TRUE(portal->checkIfDynamicFieldsValid());
}

TEST_F(AttachmentFieldTest, KilobytesAreCountedWhateverTheLocale)
{
    const QLocale before;
    // These locales group thousands in different ways, and a grouped text could not be read back
    // as a plain whole number. 1234000 / 1000 must come out as 1234 under each of them.
    for (const char *name : {"en_US", "de_DE", "fr_FR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(AttachmentField::kilobyteText(1234000), QStringLiteral("1234")) << name;
    }
    QLocale::setDefault(before);
    // A kilobyte is 1000 bytes here and rounding goes to the nearest: 500.499 gives 500, 500.5
    // gives 501.
    EXPECT_EQ(AttachmentField::kilobyteText(500499), QStringLiteral("500"));
    EXPECT_EQ(AttachmentField::kilobyteText(500500), QStringLiteral("501"));

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("clip.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234000, 'x'));
    file.close();
    EXPECT_EQ(AttachmentField::fileSizeInKB(file.fileName()), QStringLiteral("1234"));
    // A file that cannot be measured counts as 10000 kilobytes, above both the default limit of
    // 1000 and the 500 used in these tests, so it breaks such a rule rather than counting as
    // nothing.
    EXPECT_EQ(AttachmentField::fileSizeInKB(dir.filePath(QStringLiteral("gone.bin"))), QStringLiteral("10000"));
    EXPECT_EQ(AttachmentField::fileSizeInKB(dir.path()), QStringLiteral("10000")) << "a folder has no size";
}

TEST_F(AttachmentFieldTest, ARecordingIsNamedInsideTheTemporaryFolder)
{
    const QString folder = services.paths().tempDir();
    QTemporaryDir recordings;
    // The named recordings land in the services' temporary folder, not in the test's own, so a
    // fresh tag keeps them from meeting files of an earlier run; a leftover would turn the
    // expected name into one with (2).
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto recording = [&](const QString &name) {
        QFile file(recordings.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        return QUrl::fromLocalFile(file.fileName());
    };
    auto shownFile = [](const AttachmentField &f) { return f.collectionViewContentArray.first().objectAny->toUrl().toLocalFile(); };

    struct Case {
        QString typed;
        QString expected;
    };
    // The slash in the second name becomes an underscore, so ../x- turns into .._x- and the file
    // stays directly in the temporary folder instead of one above it.
    const Case cases[] = {
        {QStringLiteral("visit-") + tag, QDir(folder).filePath(QStringLiteral("visit-") + tag + QStringLiteral(".wav"))},
        {QStringLiteral("../x-") + tag, QDir(folder).filePath(QStringLiteral(".._x-") + tag + QStringLiteral(".wav"))},
    };
    for (const Case &c : cases) {
        auto f = field();
        f->addAudio(recording(QStringLiteral("take.wav")), c.typed, false, std::nullopt);
        ASSERT_EQ(f->collectionViewContentArray.size(), 1);
        EXPECT_EQ(shownFile(*f), c.expected) << c.typed.toStdString();
        EXPECT_EQ(QFileInfo(shownFile(*f)).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_TRUE(QFileInfo::exists(c.expected));
        EXPECT_EQ(reports, 1);
        reports = 0;
    }
    // The same name twice: the second recording goes as "name (2)", and the first file
    // stays as it was.
    auto f = field();
    const QUrl second = recording(QStringLiteral("second.wav"));
    f->addAudio(second, cases[0].typed, false, std::nullopt);
    const QString twice = QDir(folder).filePath(QStringLiteral("visit-") + tag + QStringLiteral(" (2).wav"));
    EXPECT_EQ(shownFile(*f), twice);
    EXPECT_EQ(AttachmentCell::shownName(f->collectionViewContentArray.first()), QFileInfo(twice).fileName());
    EXPECT_TRUE(QFileInfo::exists(twice));
    EXPECT_TRUE(QFileInfo::exists(cases[0].expected));
    QFile::remove(twice);
    // No name: the recording's own file, no name shown.
    f->addAudio(recording(QStringLiteral("third.wav")), QString(), false, std::nullopt);
    // The name is present but empty, since an absent optional would not equal an empty string. The
    // newest item comes first, so this is the recording just added, with the (2) one behind it.
    EXPECT_EQ(f->collectionViewContentArray.first().fileName, QString());
    EXPECT_EQ(f->collectionViewContentArray.size(), 2);
    for (const Case &c : cases)
        QFile::remove(c.expected);
}

} // namespace
