// The desktop's file dialogs as a new user meets them: a fresh home, a phone-sized window.
#include "ScreenRecorder.h"
#include "platform/ui/FileDialogPicker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace platform;

class FileDialogPickerTest : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        root = screen(QStringLiteral("home"));
        window->setRootViewController(root);
        window->resize(Window::defaultWidth, Window::defaultHeight);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(top))
                dialog->reject();
        QCoreApplication::processEvents();
        ScreensFixture::TearDown();
        qputenv("HOME", oldHome);
    }

    // The dialog the picker opened, once it shows.
    static QFileDialog *shownDialog()
    {
        QFileDialog *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible())
                        found = dialog;
                return found != nullptr;
            },
            3000);
        return found;
    }

    FilePicker::Picked recordAnswer()
    {
        return [this](const QStringList &paths) {
            ++answers;
            answer = paths;
        };
    }

    QTemporaryDir home;
    QByteArray oldHome;
    RecordingScreen *root = nullptr;
    FileDialogPicker picker;
    int answers = 0;
    std::optional<QStringList> answer;
};

TEST_F(FileDialogPickerTest, TheDocumentDialogStartsInDocumentsWhereTheyExistElseAtHomeWithNothingTyped)
{
    struct Case {
        const char *what;
        bool documentsExist;
        QString expected;
    };
    const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
    for (const Case &c : {Case{"a fresh home", false, home.path()}, Case{"a home with Documents", true, documents}}) {
        SCOPED_TRACE(c.what);
        if (c.documentsExist)
            ASSERT_TRUE(QDir().mkpath(documents));
        picker.pickDocument(root->view(), recordAnswer());
        QFileDialog *dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(c.expected).canonicalPath());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString()) << "no folder name is typed for the user";
        dialog->reject();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(answers, 2);
}

TEST_F(FileDialogPickerTest, ADialogFitsThePhoneWindowAndClosesWithIt)
{
    // Opened as the create form opens it, with no screen of its own to hang from.
    picker.pickPhotosAndVideos(nullptr, recordAnswer());
    QPointer<QFileDialog> dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    const QRect area = window->geometry();
    EXPECT_LE(dialog->width(), area.width());
    EXPECT_LE(dialog->height(), area.height());
    EXPECT_TRUE(area.contains(dialog->geometry())) << "it stays over the window";
    EXPECT_EQ(answers, 0);

    // Closing the window leaves no dialog of the app behind to keep it running.
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, QStringList());
}
