#include "FuzzSupport.h"
#include "GeneratedInputs.h"

#include "platform/core/AppPaths.h"
#include "platform/core/AppSettings.h"
#include "platform/core/HttpClient.h"
#include "platform/core/ManualClock.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <cstdlib>

namespace {

// Readers log what they drop; millions of such lines would only slow the run down.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

// The process services the readers may ask for, in a private folder of the run.
struct RunServices {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/kelvaron-fuzz-XXXXXX")};
    platform::AppPaths paths{dir.path() + QStringLiteral("/data")};
    platform::AppSettings settings;
    platform::UserDefaults defaults{paths.privateDataDir() + QStringLiteral("/user-defaults.ini")};
    platform::ManualClock clock;
    platform::HttpClient http;
    platform::MemoryKeychain keychain;

    RunServices()
    {
        // Nothing a reader does may reach the network.
        http.setHostFilter(&platform::HttpClient::isLoopbackHost);
        platform::Services::install({&paths, &settings, &defaults, &clock, &http, &keychain});
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    // Text formats and fonts need a GUI application; it lives as long as the process and is
    // never destroyed: a static one would run Qt's post routines at exit, after the SQL
    // module's own statics (made later, on first use) are already gone.
    new QApplication(*argc, *argv);
    static RunServices services;
    // scripts/fuzz asks for the generated inputs as files, to hold them to the fuzzer's limits.
    const QString folder = qEnvironmentVariable("KELVARON_FUZZ_WRITE_GENERATED");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        for (const GeneratedInput &input : GeneratedInput::of(KELVARON_FUZZ_TARGET)) {
            QFile file(folder + u'/' + QString::fromLatin1(input.name));
            if (!file.open(QIODevice::WriteOnly) || file.write(input.make()) < 0)
                std::exit(1);
        }
        std::exit(0);
    }
    return 0;
}

namespace fuzz {

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QList<QByteArray> pieces(const QByteArray &input, int count)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    while (out.size() < count - 1) {
        const qsizetype nul = input.indexOf('\0', start);
        if (nul < 0)
            break;
        out.append(input.mid(start, nul - start));
        start = nul + 1;
    }
    out.append(start <= input.size() ? input.mid(start) : QByteArray());
    while (out.size() < count)
        out.append(QByteArray());
    return out;
}

void broken(const char *what, const QByteArray &detail)
{
    std::fprintf(stderr, "broken promise: %s\n%s\n", what, detail.left(2000).constData());
    std::abort();
}

void signInTo(bool cloud)
{
    static std::optional<bool> current;
    if (current == cloud)
        return;
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    user->url = cloud ? QStringLiteral("https://desk.atlassian.net") : QStringLiteral("https://desk.example.com/jira");
    user->isLoggedIn = true;
    store.saveContext();
    current = cloud;
}

} // namespace fuzz
