#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

// A file of this machine shown inside the app on the surface colour, titled with the file's
// name: each kind of screen puts its own view of the file there, or a centred notice in its
// place when it cannot show the file.
class FilePreviewScreen : public platform::ViewController {
    Q_OBJECT
public:
    QString filePath() const { return filePath_; }

protected:
    // screenName names the screen's root for tests and the screen tour.
    FilePreviewScreen(const QString &filePath, const QString &screenName, QObject *parent);

    // What fills the screen: a view of the file, or (without one) a notice under its name.
    struct Content {
        QWidget *view = nullptr;
        QString notice;
        QString noticeName;
    };
    // Makes the view of the file as a child of root.
    virtual Content makeContent(QWidget *root) = 0;

    QWidget *loadView() final;

private:
    QString filePath_;
    QString screenName_;
};
