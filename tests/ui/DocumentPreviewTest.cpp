#include <gtest/gtest.h>

#include "support/TestServices.h"
#include "ui/DocumentPreview.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTemporaryDir>

namespace {

struct DesktopKindCase {
    const char *name;
    bool opensItself;  // false: only its folder is shown
    bool executable = false;
};

// A downloaded file goes to the desktop's opener only when its last suffix names a kind the
// desktop shows; everything else, whatever precedes that suffix, is shown in its folder.
const DesktopKindCase kDesktopKindCases[] = {
    {"report.pdf", true},
    {"Report.PDF", true},
    {"notes.txt", true},
    {"sheet.xlsx", true},
    {"letter.odt", true},
    {"photo.jpg", true},
    {"voice.m4a", true},
    {"clip.webm", true},
    {"bundle.tar.gz", true},
    {"logs.zip", true},
    {"README", false},
    {"report.pdf.", false},
    {"report.pdf ", false},
    {"launch.jnlp", false},
    {"app.flatpak", false},
    {"repo.flatpakrepo", false},
    {"tool.snap", false},
    {"script.ksh", false},
    {"script.zsh", false},
    {"window.pyw", false},
    {"task.rb", false},
    {"setup.desktop", false},
    {"report.pdf.desktop", false},
    {"install.sh", false},
    {"Tool.AppImage", false},
    {"page.html", false},
    {"drawing.svg", false},
    {"runnable.txt", false, true},
};

} // namespace

TEST(DocumentPreviewTest, OnlyKindsOnTheAllowListReachTheDesktopsOpenerAndTheRestShowTheirFolder)
{
    // Downloads are kept in the app's own folder, the only one the desktop is shown.
    TestServices services;
    const QDir folder(services.paths().privateDataDir() + QStringLiteral("/Downloads"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    QList<QUrl> handed;
    DocumentPreview::setDesktopOpener([&](const QUrl &url) {
        handed.append(url);
        return true;
    });
    for (const DesktopKindCase &c : kDesktopKindCases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        const QString path = folder.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Not a picture, so the in-app viewer does not take it first.
        file.write("[Desktop Entry]\nType=Application\nExec=sh -c true\n");
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (c.executable)
            permissions |= QFile::ExeOwner;
        ASSERT_TRUE(file.setPermissions(permissions));

        const DocumentPreview::Kind kind = DocumentPreview::show(QUrl::fromLocalFile(path), nullptr, nullptr);
        EXPECT_EQ(kind, c.opensItself ? DocumentPreview::Kind::Desktop : DocumentPreview::Kind::Folder);
        ASSERT_EQ(handed.size(), 1);
        const QString expected = c.opensItself ? QFileInfo(path).absoluteFilePath() : QFileInfo(path).absolutePath();
        EXPECT_EQ(handed.first().toLocalFile(), expected);
        QFile::remove(path);
    }
    DocumentPreview::setDesktopOpener({});
}

// A file outside the app's folders (a path a link named, never one the app fetched) goes to
// no program and its folder is not shown.
TEST(DocumentPreviewTest, AFileOutsideTheAppsFoldersReachesNoProgram)
{
    TestServices services;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString path = elsewhere.filePath(QStringLiteral("report.pdf.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    QList<QUrl> handed;
    DocumentPreview::setDesktopOpener([&](const QUrl &url) {
        handed.append(url);
        return true;
    });
    EXPECT_EQ(DocumentPreview::show(QUrl::fromLocalFile(path), nullptr, nullptr), DocumentPreview::Kind::Nothing);
    EXPECT_TRUE(handed.isEmpty()) << handed.value(0).toString().toStdString();
    DocumentPreview::setDesktopOpener({});
}
