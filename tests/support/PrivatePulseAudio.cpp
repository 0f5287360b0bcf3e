/*
 * Runs a PulseAudio server as a child process whose socket and state live in a temporary folder.
 * start() must succeed before speak() or feed() is called, because it finds the tools and makes
 * the folder they use. A test then has speak() write a phrase to a file and feed() play it into
 * the sink that the microphone source listens to.
 */
#include "support/PrivatePulseAudio.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

PrivatePulseAudio::~PrivatePulseAudio()
{
    // The server is asked to stop, and killed if it has not within three seconds. The folder goes
    // last, as the server uses files in it until it ends.
    if (server_) {
        server_->terminate();
        if (!server_->waitForFinished(3000))
            server_->kill();
        server_->waitForFinished(1000);
    }
    delete server_;
    delete folder_;
}

bool PrivatePulseAudio::start()
{
    const QString pulse = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    paplay_ = QStandardPaths::findExecutable(QStringLiteral("paplay"));
    espeak_ = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (pulse.isEmpty() || paplay_.isEmpty() || espeak_.isEmpty()) {
        skipReason = "pulseaudio, paplay and espeak-ng are needed (scripts/setup installs them)";
        return false;
    }
    folder_ = new QTemporaryDir;
    const QString socket = folder_->filePath(QStringLiteral("native"));
    // Set before the server's environment is copied from this process, so the server, paplay and
    // the app all see the same paths.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toLocal8Bit());
    qputenv("PULSE_RUNTIME_PATH", folder_->filePath(QStringLiteral("run")).toLocal8Bit());
    qputenv("PULSE_STATE_PATH", folder_->filePath(QStringLiteral("state")).toLocal8Bit());
    server_ = new QProcess;
    server_->setProcessChannelMode(QProcess::MergedChannels);
    // A server on a session bus claims the bus's one sound-server name and quits when another
    // test's server holds it; tests run side by side in one session, so each keeps off the bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    server_->setProcessEnvironment(environment);
    // With -n the server loads no default script, so it has just the modules named here. It stays
    // in the foreground, so that server_ is the server itself and can be stopped. The line sink
    // has to be loaded before the remap source that takes its monitor.
    server_->start(pulse, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                           QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                           QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                           QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=speakers"),
                           QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=line"),
                           QStringLiteral("-L"), QStringLiteral("module-remap-source master=line.monitor source_name=microphone"),
                           QStringLiteral("-L"), QStringLiteral("module-always-sink")});
    // A started process does not listen yet; the socket file shows that clients can connect.
    if (!server_->waitForStarted(5000) || !QTest::qWaitFor([&] { return QFile::exists(socket); }, 5000)) {
        skipReason = "the private PulseAudio server did not start: " + server_->readAll().toStdString();
        return false;
    }
    return true;
}

QString PrivatePulseAudio::speak(const QString &name, const QString &text)
{
    const QString path = folder_->filePath(name);
    // Waits for espeak-ng to end. A failure to launch or a crash gives a negative code and is
    // caught here as well.
    if (QProcess::execute(espeak_, {QStringLiteral("-w"), path, text}) != 0) {
        skipReason = "espeak-ng could not speak the test phrase";
        return {};
    }
    return path;
}

QProcess *PrivatePulseAudio::feed(const QString &wav, bool repeat) const
{
    auto *voice = new QProcess;
    // The shell gets paplay's path as $0 and the WAV file as $1, so paths with spaces stay whole.
    const QString once = QStringLiteral("\"$0\" --latency-msec=20 -d line \"$1\"");
    voice->start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), repeat ? QStringLiteral("while true; do %1; done").arg(once) : once, paplay_, wav});
    voice->waitForStarted(3000);
    // The caller owns the process and has to end and delete it.
    return voice;
}
