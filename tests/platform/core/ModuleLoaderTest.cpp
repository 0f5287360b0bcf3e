#include "platform/core/ModuleLoader.h"
#include "platform/core/VideoModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using platform::ModuleLoader;
using platform::VideoModule;

// The video module of the build, beside the programs.
QString videoModulePath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libkelvaron-video.so"));
}

ModuleLoader videoLoader(const QString &iid = QStringLiteral(KelvaronVideoModule_iid))
{
    return ModuleLoader(QStringLiteral("kelvaron-video"), QStringLiteral("KELVARON_TEST_NO_SUCH_VARIABLE"), iid,
                        QStringLiteral("video"));
}

TEST(ModuleLoaderTest, LooksInTheSetPathOrElseBesideTheProgram)
{
    ModuleLoader loader = videoLoader();
    EXPECT_EQ(loader.moduleFileName(), u"libkelvaron-video.so");
    EXPECT_TRUE(loader.candidatePaths().contains(videoModulePath())) << "the build keeps modules in ../bin";
    loader.setModulePath(QStringLiteral("/elsewhere/libkelvaron-video.so"));
    EXPECT_EQ(loader.candidatePaths(), QStringList{QStringLiteral("/elsewhere/libkelvaron-video.so")});
}

TEST(ModuleLoaderTest, AMissingOrWrongLibraryIsAFailureTheLoaderRemembersUntilPointedElsewhere)
{
    QTemporaryDir dir;
    const QString notALibrary = dir.filePath(QStringLiteral("libkelvaron-video.so"));
    {
        QFile file(notALibrary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an ELF file");
    }
    struct Case {
        const char *what;
        QString path;
        QString iid;
        const char *reason;
    };
    const Case cases[] = {
        {"no file", dir.filePath(QStringLiteral("none.so")), QStringLiteral(KelvaronVideoModule_iid), "not found"},
        {"no library", notALibrary, QStringLiteral(KelvaronVideoModule_iid), "libkelvaron-video.so"},
        {"another interface", videoModulePath(), QStringLiteral("org.kelvaron.platform.PdfModule/1"), "not a video module"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModuleLoader loader = videoLoader(c.iid);
        loader.setModulePath(c.path);
        EXPECT_EQ(loader.instance(), nullptr);
        EXPECT_FALSE(loader.isLoaded());
        EXPECT_TRUE(loader.failure().contains(QLatin1String(c.reason))) << loader.failure().toStdString();
        // Remembered: a second call answers the same without trying again.
        const QString first = loader.failure();
        EXPECT_EQ(loader.instance(), nullptr);
        EXPECT_EQ(loader.failure(), first);
        loader.setModulePath(videoModulePath());
        EXPECT_TRUE(loader.failure().isEmpty()) << "pointing it elsewhere forgets the failure";
        if (c.iid == QLatin1String(KelvaronVideoModule_iid)) {
            EXPECT_NE(loader.module<VideoModule>(), nullptr) << loader.failure().toStdString();
            EXPECT_TRUE(loader.isLoaded());
        }
    }
}

TEST(ModuleLoaderTest, AModuleLoadedOnAWorkerThreadBelongsToTheApplicationsThread)
{
    ModuleLoader loader = videoLoader();
    loader.setModulePath(videoModulePath());
    QObject *entry = nullptr;
    QThread *worker = QThread::create([&] { entry = loader.instance(); });
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    ASSERT_NE(entry, nullptr) << loader.failure().toStdString();
    EXPECT_EQ(entry->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(loader.instance(), entry) << "loaded once";
}

} // namespace
