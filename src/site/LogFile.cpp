#include "site/LogFile.h"

#include "site/CoreDataStack.h"
#include "site/LogRedactor.h"
#include "site/UserInfo.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>

#include <array>
#include <atomic>
#include <cstdio>

#include <sys/utsname.h>

namespace {

// The logger's own console lines; never routed back into the file.
Q_LOGGING_CATEGORY(lcLogFile, "kelvaron.app.logfile")

const QString kCreationSuffix = QStringLiteral(".created");

// A log file or its stamp, owner-only from its first byte. Not synced to disk: a log is
// written all the time, often before the window's first frame, and a file cut short by a
// crash costs at most its last line (a stamp that does not read starts the day again).
bool writeOwnerOnly(const QString &path, const QByteArray &data)
{
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return file.write(data) == data.size();
}

// Medium styles: the locale's long date without the weekday and with short month names
// ("Jan 5, 2026"), and its short time with seconds ("3:04:05 PM").
QString mediumDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral(R"([,\s]*dddd[,\s]*)"));
    const QRegularExpressionMatch m = weekday.match(format);
    if (m.hasMatch()) {
        const bool atStart = m.capturedStart() == 0;
        const bool atEnd = m.capturedEnd() == format.size();
        format.replace(m.capturedStart(), m.capturedLength(), atStart || atEnd ? QString() : QStringLiteral(" "));
    }
    return format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM")).trimmed();
}

QString mediumTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("ss"))) {
        const qsizetype minutes = format.indexOf(QStringLiteral("mm"));
        if (minutes >= 0)
            format.insert(minutes + 2, QStringLiteral(":ss"));
    }
    return format;
}

platform::Clock &systemClock()
{
    static platform::SystemClock clock;
    return clock;
}

// The handler that routes Qt messages into a log file.
std::atomic<LogFile *> captureTarget{nullptr};
QtMessageHandler previousHandler = nullptr;

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("DEBUG");
    case QtInfoMsg:
        return QStringLiteral("INFO");
    case QtWarningMsg:
        return QStringLiteral("WARNING");
    case QtCriticalMsg:
        return QStringLiteral("CRITICAL");
    case QtFatalMsg:
        return QStringLiteral("FATAL");
    }
    return {};
}

void routeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString clean = LogRedactor::redactText(message);
    const QLatin1StringView category(context.category ? context.category : "");
    const bool ours = category.startsWith(QLatin1StringView("kelvaron."));
    // An entry that logs while being written (a warning of the file code) must not recurse.
    thread_local bool writing = false;
    LogFile *target = captureTarget.load();
    if (target && ours && !writing && category != QLatin1StringView(lcLogFile().categoryName())) {
        writing = true;
        target->log(levelName(type), QString(category), clean);
        writing = false;
    }
    // The app's own lines are in the file; the console gets a copy only when asked for.
    if (ours && target && !target->printToConsole())
        return;
    if (previousHandler) {
        previousHandler(type, context, clean);
    } else {
        const QByteArray line = qFormatLogMessage(type, context, clean).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    }
}

} // namespace

LogFile &LogFile::shared()
{
    static LogFile instance;
    return instance;
}

LogFile::LogFile(platform::Clock *clock)
    : printToConsole_(qEnvironmentVariable("KELVARON_LOG_CONSOLE") == QLatin1StringView("1")), clock_(clock)
{
}

LogFile::~LogFile() { setCapturesQtMessages(false); }

platform::Clock &LogFile::clock() const
{
    if (clock_)
        return *clock_;
    if (platform::Clock *installed = platform::Services::current().clock)
        return *installed;
    return systemClock();
}

QString LogFile::defaultDirectory()
{
    const platform::AppPaths *paths = platform::Services::current().paths;
    const QString documents = paths ? paths->documentsDir() : platform::AppPaths().documentsDir();
    const QString dir = documents + QStringLiteral("/Logs");
    platform::AppPaths::ensurePrivateDir(dir);
    return dir;
}

QString LogFile::directory() const
{
    QMutexLocker lock(&mutex_);
    return directory_ ? *directory_ : defaultDirectory();
}

void LogFile::setDirectory(const QString &directory)
{
    QString path = directory;
    if (path == u"~" || path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    if (!QFileInfo::exists(path) && !platform::AppPaths::ensurePrivateDir(path))
        qCWarning(lcLogFile).noquote() << "Couldn't create directory at" << path;
    QMutexLocker lock(&mutex_);
    directory_ = path;
}

QString LogFile::name() const
{
    if (!name_.isEmpty())
        return name_;
    const QString app = QCoreApplication::applicationName();
    return app.isEmpty() ? QStringLiteral("Kelvaron") : app;
}

QString LogFile::fileName() const { return name() + QStringLiteral("-0.log"); }

QString LogFile::currentLogPath() const { return directory() + u'/' + fileName(); }

// File systems rarely keep a reliable creation time (and tests move a clock of their own),
// so the moment a file is begun is kept beside it in a hidden stamp file.
QString LogFile::stampPath(const QString &dir) const { return dir + QStringLiteral("/.") + fileName() + kCreationSuffix; }

std::optional<QDateTime> LogFile::creationDateIn(const QString &dir) const
{
    if (!QFile::exists(dir + u'/' + fileName()))
        return std::nullopt;
    QFile stamp(stampPath(dir));
    if (!stamp.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(QString::fromUtf8(stamp.readAll()).trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

std::optional<QDateTime> LogFile::creationDate() const
{
    QMutexLocker lock(&mutex_);
    return creationDateIn(directory());
}

QString LogFile::formatDate(const QDateTime &moment) const
{
    const QDateTime local = moment.toTimeZone(zone_);
    return locale_.toString(local.date(), mediumDateFormat(locale_)) + QStringLiteral(", ")
           + locale_.toString(local.time(), mediumTimeFormat(locale_));
}

void LogFile::removeIfOld(const QString &dir, const QDateTime &now)
{
    const std::optional<QDateTime> created = creationDateIn(dir);
    if (!created || *created >= now.addSecs(-maxAgeSeconds))
        return;
    QFile file(dir + u'/' + fileName());
    if (!file.remove()) {
        qCWarning(lcLogFile).noquote() << "Cannot cleanup the old files: " << file.errorString();
        return;
    }
    QFile::remove(stampPath(dir));
}

void LogFile::cleanupOldLogs()
{
    const QDateTime now = clock().now();
    QMutexLocker lock(&mutex_);
    removeIfOld(directory(), now);
}

void LogFile::append(const QString &entry)
{
    const QDateTime now = clock().now();
    const QByteArray bytes = LogRedactor::redactText(entry).toUtf8();

    QMutexLocker lock(&mutex_);
    const QString dir = directory();
    const QString path = dir + u'/' + fileName();
    // Old files go before the entry is written, so the entry that outlives the file opens
    // the next one instead of being deleted with it.
    removeIfOld(dir, now);
    // The folder may have been removed under us (the launch cleans old files): make it again.
    if (!QFileInfo::exists(dir))
        platform::AppPaths::ensurePrivateDir(dir);
    const QByteArray stamp = now.toUTC().toString(Qt::ISODateWithMs).toUtf8();
    if (!QFile::exists(path)) {
        if (!writeOwnerOnly(path, {}))
            return;
        writeOwnerOnly(stampPath(dir), stamp);
    } else if (!creationDateIn(dir)) {
        // A file without a readable stamp starts its day now rather than living forever.
        writeOwnerOnly(stampPath(dir), stamp);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(bytes);
    file.close();
    platform::AppPaths::restrictFile(path);
}

void LogFile::log(const LogValue &level, const LogValue &message, const LogValue &value)
{
    const QString date = formatDate(clock().now());
    append(u'[' + level.text() + u' ' + date + QStringLiteral("] : ") + message.text() + u' ' + value.text()
           + QStringLiteral("\n\n\n"));
}

void LogFile::logExceptionBlock(const QString &title, const std::optional<QString> &fileName,
                                const std::optional<QString> &postData, const std::optional<LogValue> &jsonReceived,
                                const std::optional<LogValue> &httpResponse,
                                const std::optional<LogValue> &errorReceived, const std::optional<QString> &exception)
{
    const auto optionalText = [](const std::optional<QString> &text) {
        return text ? LogValue(*text).optionalForm() : QStringLiteral("nil");
    };
    const auto optionalValue = [](const std::optional<LogValue> &value) {
        return value ? value->optionalForm() : QStringLiteral("nil");
    };
    const QString date = formatDate(clock().now());
    QString block;
    block += u'[' + date + QStringLiteral("]: ") + title + u'\n';
    block += QStringLiteral("=====> + ") + title + u'\n';
    block += QStringLiteral("=====>FILENAME<=====\n") + optionalText(fileName) + QStringLiteral("\n=====>FILENAME<===== \n");
    block += QStringLiteral("=====>POST_DATA<===== \n") + optionalText(postData) + QStringLiteral("\n=====>POST_DATA<=====");
    block += QStringLiteral("=====>JSON_DATA_RECEIVED<=====") + optionalValue(jsonReceived)
             + QStringLiteral("\n=====>JSON_DATA_RECEIVED<=====");
    block += QStringLiteral("=====>HTTPRESPONSE_RECEIVED<===== \n") + optionalValue(httpResponse) + u'\n';
    block += QStringLiteral("=====>ERROR_RECEIEVED<===== \n") + optionalValue(errorReceived)
             + QStringLiteral("\n=====>ERROR_RECEIEVED<===== \n");
    block += QStringLiteral("=====>EXCEPTION<===== \n") + optionalText(exception) + QStringLiteral("\n=====>EXCEPTION<===== \n");
    block += QStringLiteral("=====> + ") + title + QStringLiteral("\n\n\n");
    append(block);
}

QString LogFile::machineIdentifier()
{
    struct utsname info {};
    if (::uname(&info) != 0)
        return {};
    return QString::fromUtf8(info.machine);
}

QString LogFile::modelName(const QString &machineIdentifier)
{
    // Each row holds its identifiers itself: a braced list inside a pair would live only
    // until the row was built, and be read after it was gone.
    struct Model {
        const char *name;
        std::array<const char *, 4> identifiers;
    };
    static const QHash<QString, QString> names = [] {
        static constexpr Model table[] = {
            {"iPod Touch 5", {"iPod5,1"}},
            {"iPod Touch 6", {"iPod7,1"}},
            {"iPhone 4", {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
            {"iPhone 4s", {"iPhone4,1"}},
            {"iPhone 5", {"iPhone5,1", "iPhone5,2"}},
            {"iPhone 5c", {"iPhone5,3", "iPhone5,4"}},
            {"iPhone 5s", {"iPhone6,1", "iPhone6,2"}},
            {"iPhone 6", {"iPhone7,2"}},
            {"iPhone 6 Plus", {"iPhone7,1"}},
            {"iPhone 6s", {"iPhone8,1"}},
            {"iPhone 6s Plus", {"iPhone8,2"}},
            {"iPhone 7", {"iPhone9,1", "iPhone9,3"}},
            {"iPhone 7 Plus", {"iPhone9,2", "iPhone9,4"}},
            {"iPhone SE", {"iPhone8,4"}},
            {"iPad 2", {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}},
            {"iPad 3", {"iPad3,1", "iPad3,2", "iPad3,3"}},
            {"iPad 4", {"iPad3,4", "iPad3,5", "iPad3,6"}},
            {"iPad Air", {"iPad4,1", "iPad4,2", "iPad4,3"}},
            {"iPad Air 2", {"iPad5,3", "iPad5,4"}},
            {"iPad Mini", {"iPad2,5", "iPad2,6", "iPad2,7"}},
            {"iPad Mini 2", {"iPad4,4", "iPad4,5", "iPad4,6"}},
            {"iPad Mini 3", {"iPad4,7", "iPad4,8", "iPad4,9"}},
            {"iPad Mini 4", {"iPad5,1", "iPad5,2"}},
            {"iPad Pro", {"iPad6,3", "iPad6,4", "iPad6,7", "iPad6,8"}},
            {"Apple TV", {"AppleTV5,3"}},
            {"Simulator", {"i386", "x86_64"}},
        };
        QHash<QString, QString> byIdentifier;
        for (const auto &[name, identifiers] : table) {
            for (const char *identifier : identifiers)
                if (identifier)
                    byIdentifier.insert(QString::fromLatin1(identifier), QString::fromLatin1(name));
        }
        return byIdentifier;
    }();
    return names.value(machineIdentifier, machineIdentifier);
}

QString LogFile::deviceAndAppSpecs()
{
    QString resolution = QStringLiteral("{0, 0}");
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const qreal scale = screen->devicePixelRatio();
            const auto number = [](qreal v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
            resolution = u'{' + number(screen->geometry().width() * scale) + QStringLiteral(", ")
                         + number(screen->geometry().height() * scale) + u'}';
        }
    }

    CoreDataStack store;
    const std::shared_ptr<UserInfo> info = store.fetchOrCreate<UserInfo>();
    const std::optional<QString> jiraVersion = info ? info->jira_version : std::nullopt;
    const std::optional<QString> addonVersion = info ? info->addonVersion : std::nullopt;

    QString specs;
    specs += QStringLiteral("A:Device Specs\n");
    specs += QStringLiteral("1- OS Name:") + QSysInfo::prettyProductName() + u'\n';
    specs += QStringLiteral("2- Platform Name:") + shared().deviceModelName() + u'\n';
    specs += QStringLiteral("3- Platform Version:") + QSysInfo::productVersion() + u'\n';
    specs += QStringLiteral("4- Platform Modal:IOS\n");
    specs += QStringLiteral("5- Resolution (WxH):") + resolution + u'\n';
    specs += u'\n';
    specs += QStringLiteral("B:App Specs\n");
    specs += QStringLiteral("1- App Version:") + QCoreApplication::applicationVersion() + u'\n';
    specs += QStringLiteral("2- JIRA-Version: ") + jiraVersion.value_or(QString()) + u'\n';
    specs += QStringLiteral("3- Add-on Version: ") + addonVersion.value_or(QStringLiteral("Not Checked Yet")) + u'\n';
    return specs;
}

void LogFile::setCapturesQtMessages(bool on)
{
    if (on) {
        LogFile *expected = nullptr;
        if (captureTarget.compare_exchange_strong(expected, this))
            previousHandler = qInstallMessageHandler(routeMessage);
        else
            captureTarget.store(this);
    } else {
        LogFile *expected = this;
        if (captureTarget.compare_exchange_strong(expected, nullptr))
            qInstallMessageHandler(previousHandler);
    }
}

bool LogFile::capturesQtMessages() const { return captureTarget.load() == this; }
