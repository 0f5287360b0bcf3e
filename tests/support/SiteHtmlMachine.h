#pragma once

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

// What site HTML may name of this machine and of the network, for the tests that show it: a
// folder of this machine with a style sheet and a picture in a colour of their own and a FIFO,
// /dev/zero, and addresses of the site and of another host. Each resource is a piece of HTML
// with "{D}" for the folder, "{P}" for the site's port and "{Q}" for the other host's.

// The colour the machine's style sheet and picture would give what they touch.
inline const QColor kSiteHtmlMachineColour(0xb4, 0x1e, 0xc8);
inline const QString kSiteHtmlShownWords = QStringLiteral("Shown words");
// Set in the child that reads /dev/zero under a memory limit.
inline constexpr const char *kSiteHtmlChildVariable = "KELVARON_SITE_HTML_SWEEP_CHILD";

inline bool siteHtmlSweepTinted(const QColor &colour)
{
    return colour.isValid() && std::abs(colour.red() - kSiteHtmlMachineColour.red()) <= 6
        && std::abs(colour.green() - kSiteHtmlMachineColour.green()) <= 6
        && std::abs(colour.blue() - kSiteHtmlMachineColour.blue()) <= 6;
}

inline bool siteHtmlSweepTinted(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (siteHtmlSweepTinted(image.pixelColor(x, y)))
                return true;
    return false;
}

struct SiteHtmlResource {
    const char *id;
    // "{D}" the machine's folder, "{P}" the site's port, "{Q}" the other host's port.
    const char *html;
    bool fromTheFolder = false;  // a relative address, resolved in the machine's folder
    bool inChild = false;        // read under a memory limit, in a child
};

inline const SiteHtmlResource kSiteHtmlResources[] = {
    {"LocalStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="{D}/style.css">)h"},
    {"FileStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="file://{D}/style.css">)h"},
    {"RelativeStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="style.css">)h", true},
    {"ImportedStyleSheet", R"h(<style>@import url({D}/style.css);</style>)h"},
    {"FilePicture", R"h(<img src="file://{D}/picture.png">)h"},
    {"LocalPicture", R"h(<img src="{D}/picture.png">)h"},
    {"RelativePicture", R"h(<img src="picture.png">)h", true},
    {"BackgroundPicture", R"h(<p style="background-image: url({D}/picture.png)">back</p>)h"},
    {"TableBackground", R"h(<table background="{D}/picture.png"><tr><td>cell</td></tr></table>)h"},
    {"FifoStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="{D}/pipe">)h"},
    {"FifoPicture", R"h(<img src="{D}/pipe">)h"},
    {"DevZeroStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="/dev/zero">)h", false, true},
    {"DevZeroPicture", R"h(<img src="/dev/zero">)h", false, true},
    {"OtherHostPicture", R"h(<img src="http://localhost:{Q}/pictures/other.png">)h"},
    {"OtherHostStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="http://localhost:{Q}/styles/other.css">)h"},
    {"SiteStyleSheet", R"h(<link rel="stylesheet" type="text/css" href="http://127.0.0.1:{P}/styles/site.css">)h"},
    {"SitePicture", R"h(<img src="http://127.0.0.1:{P}/pictures/site.png">)h"},
};

// The machine's folder: a style sheet and a picture that would colour what they touch, and a
// FIFO. While watched, every open of a file of the folder is noted, and the FIFO has a writer
// that answers every open at once and closes: the watchdog that lets a read of the FIFO end at
// once instead of hanging the test.
class SiteHtmlMachine {
public:
    SiteHtmlMachine()
    {
        QFile style(folder_.filePath(QStringLiteral("style.css")));
        if (style.open(QIODevice::WriteOnly))
            style.write("* { color: #b41ec8; background-color: #b41ec8; }\n"
                        "p, span, body, td { color: #b41ec8; background-color: #b41ec8; }\n");
        style.close();
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(kSiteHtmlMachineColour);
        ready_ = folder_.isValid() && picture.save(folder_.filePath(QStringLiteral("picture.png")))
              && ::mkfifo(QFile::encodeName(pipe()).constData(), 0600) == 0;
    }
    ~SiteHtmlMachine() { stopWatching(); }
    SiteHtmlMachine(const SiteHtmlMachine &) = delete;
    SiteHtmlMachine &operator=(const SiteHtmlMachine &) = delete;

    bool ready() const { return ready_; }
    QString path() const { return folder_.path(); }
    QString pipe() const { return folder_.filePath(QStringLiteral("pipe")); }
    QString expand(const char *html, int sitePort, int otherPort) const
    {
        return QString::fromUtf8(html)
            .replace(QStringLiteral("{D}"), folder_.path())
            .replace(QStringLiteral("{P}"), QString::number(sitePort))
            .replace(QStringLiteral("{Q}"), QString::number(otherPort));
    }

    void watch()
    {
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(watch_, QFile::encodeName(folder_.path()).constData(), IN_OPEN | IN_ACCESS);
        done_ = false;
        finished_ = false;
        const QByteArray fifo = QFile::encodeName(pipe());
        writer_ = std::thread([this, fifo] {
            while (!done_) {
                const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            finished_ = true;
        });
    }

    // The files of the folder opened since watch().
    QStringList stopWatching()
    {
        QStringList found;
        if (watch_ < 0)
            return found;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && !found.contains(QString::fromLocal8Bit(event->name)))
                    found << QString::fromLocal8Bit(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch_);
        watch_ = -1;
        done_ = true;
        // The writer waits in open() for a reader: this one lets it go.
        const QByteArray fifo = QFile::encodeName(pipe());
        while (!finished_) {
            const int fd = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        writer_.join();
        return found;
    }

private:
    QTemporaryDir folder_;
    bool ready_ = false;
    int watch_ = -1;
    std::atomic<bool> done_{false};
    std::atomic<bool> finished_{false};
    std::thread writer_;
};

// Whether this program is the child a row runs in (see siteHtmlRunRowInChild).
inline bool siteHtmlInChild() { return qEnvironmentVariableIsSet(kSiteHtmlChildVariable); }

// The current test again in a child of this program whose memory is limited, so a reader that
// reads /dev/zero fails its row instead of taking the whole run's memory: the child must end
// in time and pass.
inline void siteHtmlRunRowInChild()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromUtf8(kSiteHtmlChildVariable), QStringLiteral("1"));
    // glibc reserves an arena of 64 MB of address space for each thread that allocates, up to
    // eight a core: on a machine of many cores a busy child ran out of its limit starting a
    // thread. Two arenas keep its own mappings well inside it.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer maps terabytes of shadow memory, which no limit of address space
    // admits: there the child runs unlimited, and a reader that read /dev/zero still fails
    // only its own row when its allocation fails.
    const QString command = QStringLiteral("exec \"$0\" \"$1\"");
#else
    // 3.5 GB of address space: the program's own mappings fit, a read of gigabytes does not.
    const QString command = QStringLiteral("ulimit -v 3500000 && exec \"$0\" \"$1\"");
#endif
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, QCoreApplication::applicationFilePath(), filter});
    ASSERT_TRUE(child.waitForStarted());
    // Well inside the case's own limit, with room for a busy machine and the sanitizers.
    const bool ended = child.waitForFinished(60000);
    if (!ended)
        child.kill();
    child.waitForFinished();
    const QString output = QString::fromLocal8Bit(child.readAll()).right(3000);
    EXPECT_TRUE(ended) << "the row did not end in time\n" << qPrintable(output);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
}
