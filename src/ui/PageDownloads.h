#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace platform {
class ViewController;
class WebView;
} // namespace platform

// The files an in-app page links to (a field's HTML, an article naming
// "/secure/attachment/…/report.docx"): the web engine only reports the request, and this
// fetches the file with the session, keeps it in the app's downloads folder under the same
// rule as a request's attachments, and opens it as the request screen opens one. A file of
// another site opens in the desktop's browser, without the session. A failure is said in an
// alert over the page's screen.
class PageDownloads : public QObject {
    Q_OBJECT
public:
    // Listens to web for as long as both live; alerts and viewers come from screen.
    PageDownloads(platform::WebView *web, platform::ViewController *screen);

    // One request of the page, as the engine reported it.
    void download(const QUrl &url);

signals:
    // The file is on this machine and was handed to its viewer.
    void opened(const QUrl &file);
    void failed(const QString &message);

private:
    QPointer<platform::ViewController> screen_;
    QPointer<platform::WebView> web_;
    QUrl inFlight_;
};
