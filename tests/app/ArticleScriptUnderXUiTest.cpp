#include "FakeSite.h"
#include "support/BuildTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

// The real app, as a user runs it: under an X server of its own, signed in to the fake site
// through its sign-in screens, searching the knowledge base and opening an article from the
// results. The article's script, once the page has loaded, tries every way a page has to
// move or reach out without the user: location.href, assign and replace, window.open and a
// form it submits, each to a file of the site, to another host and to a mail address with an
// attachment; a frame of another host tries the same on the whole page; the page asks the
// site's host at another port for a picture and a fetch. None of it may fetch the file,
// reach the other host, hand anything to the desktop's opener or end the app.
//
// The app is driven by the names it gives screen readers (over the session's accessibility
// bus) and typed into as a keyboard does; nothing of it is reached from inside. The desktop's
// opener is a stand-in first on the app's PATH that writes down what it was given.

namespace {

using namespace Qt::StringLiterals;

constexpr int kArticleId = 101;            // "How to replace printer ink" of the sample data
const char *const kArticleTitle = "How to replace printer ink";
const char *const kSiteFile = "/secure/attachment/10/report.docx";

// The ways a page's script has to move the page or open something, each tried on every
// target; "W" is the window moved (the page's own, or the top one from a frame). Each try
// stands alone: a refused one throws or does nothing, and the next still runs.
const char *const kArticleScriptWays = R"js(
function articleScriptTries(W, targets) {
  var tries = [];
  targets.forEach(function (t) {
    tries.push(function () { W.location.href = t; });
    tries.push(function () { W.location.assign(t); });
    tries.push(function () { W.location.replace(t); });
    tries.push(function () { window.open(t); });
    tries.push(function () {
      var f = document.createElement('form');
      f.method = 'get';
      f.action = t;
      f.target = W === window ? '_self' : '_top';
      document.body.appendChild(f);
      f.submit();
    });
  });
  return tries;
}
function articleScriptRun(tries, done) {
  var i = 0;
  (function next() {
    if (i === tries.length) { done(); return; }
    try { tries[i](); } catch (e) {}
    i += 1;
    setTimeout(next, 120);
  })();
}
)js";

std::string articleScriptTargets(int sitePort, int otherPort)
{
    const std::string site = "http://127.0.0.1:" + std::to_string(sitePort);
    return "['" + site + kSiteFile + "', 'http://other.localhost:" + std::to_string(otherPort)
        + "/target', 'mailto:x@example.com?attach=/etc/passwd']";
}

// The article: a picture and a fetch of the site's host at another port, a frame of another
// host, and after the load the tries; a picture of the site's own says the script got through.
std::string articlePage(int sitePort, int otherPort)
{
    const std::string other = std::to_string(otherPort);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Printer ink</title><script>"
        + std::string(kArticleScriptWays)
        + "window.addEventListener('load', function () { setTimeout(function () {"
          "  try { fetch('http://127.0.0.1:" + other + "/fetched'); } catch (e) {}"
          "  articleScriptRun(articleScriptTries(window, " + articleScriptTargets(sitePort, otherPort) + "),"
          "    function () { new Image().src = '/kb-script/page-done'; });"
          "}, 200); });"
          "</script></head><body><h1>How to replace printer ink</h1>"
          "<p>Open the printer cover and push the new cartridge in.</p>"
          "<img src=\"http://127.0.0.1:" + other + "/picture.png\" alt=\"\">"
          "<iframe src=\"http://other.localhost:" + other + "/frame\" width=\"400\" height=\"200\"></iframe>"
          "</body></html>";
}

// The other host's frame, trying the same on the whole page; it tells the site it got
// through, so no request of the frame's own reaches its host but the frame itself.
std::string articleFramePage(int sitePort, int otherPort)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>" + std::string(kArticleScriptWays)
        + "window.addEventListener('load', function () { setTimeout(function () {"
          "  articleScriptRun(articleScriptTries(top, " + articleScriptTargets(sitePort, otherPort) + "),"
          "    function () { new Image().src = 'http://127.0.0.1:" + std::to_string(sitePort) + "/kb-script/frame-done'; });"
          "}, 200); });"
          "</script></head><body><p>Video player</p></body></html>";
}

// Signs in and opens the article as a user does: the first screen's button (its site field
// comes filled with the fake site), the user name and password typed, the search typed and
// the article's row clicked with the pointer. Ends 0 once the article's page shows.
const char *const kArticleScriptDriver = R"py(
import subprocess, sys, time
import pyatspi

pid = int(sys.argv[1])
deadline = time.time() + float(sys.argv[3])

def log(*words):
    print(*words, file=sys.stderr, flush=True)

def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        try:
            if a is not None and a.get_process_id() == pid:
                return a
        except Exception:
            pass
    return None

def shown(accessible, roles, name):
    def walk(a):
        try:
            if a.getRoleName() != 'application' and not a.getState().contains(pyatspi.STATE_SHOWING):
                return None
            if a.getRoleName() in roles and (name is None or a.name == name):
                return a
            for i in range(a.childCount):
                found = walk(a.getChildAtIndex(i))
                if found is not None:
                    return found
        except Exception:
            return None
        return None
    return walk(accessible) if accessible is not None else None

def wait_for(roles, name, within=None):
    until = min(deadline, time.time() + within) if within else deadline
    while time.time() < until:
        found = shown(application(), roles, name)
        if found is not None:
            return found
        time.sleep(0.2)
    if within:
        return None
    log('never shown:', roles, name)
    sys.exit(3)

def press(name):
    button = wait_for(('push button',), name)
    action = button.queryAction()
    action.doAction(0)
    log('pressed', name)

def type_into(name, text):
    field = wait_for(('text', 'password text'), name)
    field.queryComponent().grabFocus()
    time.sleep(0.3)
    subprocess.run(['xdotool', 'type', '--delay', '30', text], check=True)
    subprocess.run(['xdotool', 'key', 'Tab'], check=True)
    log('typed into', name)

def click(roles, name):
    item = wait_for(roles, name)
    x, y, w, h = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(['xdotool', 'mousemove', str(x + w // 2), str(y + h // 2), 'click', '1'], check=True)
    log('clicked', name)

press('Log in')
type_into('User name', sys.argv[2])
type_into('Password', sys.argv[2])
press('Log in')
search = wait_for(('text',), 'What do you need help with?')
# A keyring that cannot be read asks once; the sign-in holds without it.
alert = wait_for(('alert',), None, within=1.5)
if alert is not None:
    cancel = shown(alert, ('push button',), 'Cancel')
    if cancel is not None:
        cancel.queryAction().doAction(0)
type_into('What do you need help with?', 'printer')
click(('list item',), sys.argv[4])
wait_for(('document web',), None)
log('the article shows')
)py";

bool articleScriptProgramRuns(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void articleScriptStop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(8000))
        process.kill();
    process.waitForFinished(5000);
}

// An X server of the test's own, its display number read from the descriptor it is given.
class ArticleScriptDisplay {
public:
    ArticleScriptDisplay()
    {
        xvfb_.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
        if (!xvfb_.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.endsWith('\n') && xvfb_.state() == QProcess::Running) {
            if (!xvfb_.canReadLine() && !xvfb_.waitForReadyRead(10000))
                break;
            number += xvfb_.readLine();
        }
        if (!number.trimmed().isEmpty())
            name_ = u':' + QString::fromLatin1(number.trimmed());
    }
    ~ArticleScriptDisplay() { articleScriptStop(xvfb_); }
    QString name() const { return name_; }

private:
    QProcess xvfb_;
    QString name_;
};

// The session bus the run was given (the test script gives one, with an unlocked keyring),
// or one of the test's own where it was started without.
class ArticleScriptBus {
public:
    ArticleScriptBus()
    {
        address_ = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (!address_.isEmpty())
            return;
        daemon_.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (daemon_.waitForStarted(10000) && (daemon_.canReadLine() || daemon_.waitForReadyRead(10000)))
            address_ = QString::fromLatin1(daemon_.readLine().trimmed());
    }
    ~ArticleScriptBus() { articleScriptStop(daemon_); }
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

QString articleScriptMissingTool()
{
    for (const QString &tool : {u"Xvfb"_s, u"xdotool"_s, u"dbus-send"_s, u"dbus-daemon"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    if (!articleScriptProgramRuns(u"/usr/bin/python3"_s, {u"-c"_s, u"import pyatspi"_s}))
        return u"python3-pyatspi"_s;
    return {};
}

TEST(ArticleScriptUnderXUiTest, AnArticlesScriptFetchesOpensAndHandsOnNothing)
{
    const QString missing = articleScriptMissingTool();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is missing (scripts/setup installs it)";

    testsite::FakeSite site;
    testsite::FakeSite other;
    const int sitePort = site.start();
    const int otherPort = other.start();
    ASSERT_GT(sitePort, 0);
    ASSERT_GT(otherPort, 0);
    const std::string articlePath = "/servicedesk/customer/kb/view/" + std::to_string(kArticleId);
    site.route("GET", articlePath, [sitePort, otherPort](const testsite::RecordedRequest &) {
        return testsite::Reply::html(articlePage(sitePort, otherPort));
    });
    site.route("GET", kSiteFile, [](const testsite::RecordedRequest &) {
        testsite::Reply file = testsite::Reply::empty(200);
        file.contentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        file.body = "PK a report";
        return file.withHeader("Content-Disposition", "attachment; filename=\"report.docx\"");
    });
    site.routePrefix("GET", "/kb-script/", [](const testsite::RecordedRequest &) {
        return testsite::Reply::empty(204);
    });
    other.route("GET", "/frame", [sitePort, otherPort](const testsite::RecordedRequest &) {
        return testsite::Reply::html(articleFramePage(sitePort, otherPort));
    });

    ArticleScriptDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    ArticleScriptBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "no session bus";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(u"run"_s);
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The desktop's openers, as Qt and the engine find them on a bare X session.
    const QString openerLog = home.filePath(u"opened.txt"_s);
    const QString bin = home.filePath(u"bin"_s);
    ASSERT_TRUE(QDir().mkpath(bin));
    for (const char *opener : {"xdg-open", "xdg-email", "x-www-browser", "www-browser", "sensible-browser", "gio"}) {
        QFile script(bin + u'/' + QLatin1String(opener));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s %s\\n' \"$0\" \"$*\" >> '" + openerLog.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    environment.insert(u"DISPLAY"_s, display.name());
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"BROWSER"_s);
    environment.remove(u"DEFAULT_BROWSER"_s);

    // Qt's bridge only speaks to an accessibility bus that is already there: started first.
    ASSERT_TRUE(articleScriptProgramRuns(u"dbus-send"_s,
                                         {u"--print-reply"_s, u"--dest=org.a11y.Bus"_s,
                                          u"--bus="_s + bus.address(), u"/org/a11y/bus"_s, u"org.a11y.Bus.GetAddress"_s}))
        << "the accessibility bus did not start (at-spi2-core)";

    QProcessEnvironment appEnvironment = environment;
    appEnvironment.insert(u"HOME"_s, home.path());
    appEnvironment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    appEnvironment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    appEnvironment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    appEnvironment.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
    appEnvironment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    appEnvironment.insert(u"QT_ACCESSIBILITY"_s, u"1"_s);
    appEnvironment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    appEnvironment.insert(u"KELVARON_ANIMATIONS"_s, u"0"_s);
    appEnvironment.insert(u"KELVARON_DEMO_SITE"_s, QString::fromStdString(site.url()));
    appEnvironment.insert(u"PATH"_s, bin + u':' + environment.value(u"PATH"_s));

    QProcess app;
    app.setProcessEnvironment(appEnvironment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(BuildTree::builtFile(u"kelvaron"_s), {});
    ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();

    const QString driverFile = home.filePath(u"drive.py"_s);
    {
        QFile driverScript(driverFile);
        ASSERT_TRUE(driverScript.open(QIODevice::WriteOnly));
        driverScript.write(kArticleScriptDriver);
    }
    QProcess driver;
    driver.setProcessEnvironment(environment);
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(u"/usr/bin/python3"_s, {driverFile, QString::number(app.processId()), u"demo"_s, u"40"_s,
                                          QString::fromLatin1(kArticleTitle)});
    const bool driven = driver.waitForFinished(45000) && driver.exitStatus() == QProcess::NormalExit
        && driver.exitCode() == 0;
    const std::string driverSaid = driver.readAll().toStdString();
    articleScriptStop(driver);
    ASSERT_TRUE(driven) << "the app could not be driven to the article:\n" << driverSaid << "\nthe app said:\n"
                        << app.readAll().toStdString();
    ASSERT_FALSE(site.requestsTo(articlePath).empty()) << "the article was never asked for";

    // Every try of the page and of the frame is done once each has told the site so; a
    // little longer lets a refused try's late effects (a desktop program starting) show.
    const auto told = [&site](const char *path) { return !site.requestsTo(path).empty(); };
    (void)QTest::qWaitFor([&] { return told("/kb-script/page-done") && told("/kb-script/frame-done"); }, 15000);
    QTest::qWait(1500);

    std::string otherHeard;
    for (const testsite::RecordedRequest &request : other.requests())
        if (request.decodedPath() != "/frame")
            otherHeard += request.method + " " + request.path + "\n";
    EXPECT_EQ(otherHeard, "") << "the other server was reached";
    // A page of the site may move about the site, so the engine asks for the file before it
    // can know it is one (and a frame of another host moving the whole page gets the same
    // answer); what comes back is refused as a download. The app itself fetches it only for
    // the user's click, to open it: that fetch is the one that must never come.
    std::string fileFetches;
    for (const testsite::RecordedRequest &request : site.requestsTo(kSiteFile))
        if (request.header("User-Agent").find("QtWebEngine") == std::string::npos)
            fileFetches += request.method + " " + request.target + "\n";
    EXPECT_EQ(fileFetches, "") << "the app fetched the site's file";
    QFile opened(openerLog);
    EXPECT_FALSE(opened.exists()) << "the desktop's opener was run: "
                                  << (opened.open(QIODevice::ReadOnly) ? opened.readAll().toStdString() : "");
    EXPECT_EQ(app.state(), QProcess::Running) << "the app ended";
    EXPECT_TRUE(told("/kb-script/page-done")) << "the article's script never got through its tries";
    EXPECT_TRUE(told("/kb-script/frame-done")) << "the frame's script never got through its tries";
    EXPECT_FALSE(other.requestsTo("/frame").empty()) << "the other host's frame never loaded";

    articleScriptStop(app);
}

} // namespace
