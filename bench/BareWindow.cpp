// A bare Qt Widgets window of the app's size, with a label and a button: what any Qt
// Widgets program pays to show its first frame. With --share-opengl-contexts it sets what
// the app sets for its web pages, which makes Qt create an OpenGL context at start.
#include "platform/ui/FirstFrameReport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--share-opengl-contexts") == 0)
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::FirstFrameReport::installFromEnvironment();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    auto *layout = new QVBoxLayout(&window);
    layout->addStretch(1);
    layout->addWidget(new QLabel(QStringLiteral("A bare Qt Widgets window"), &window), 0, Qt::AlignHCenter);
    layout->addWidget(new QPushButton(QStringLiteral("Button"), &window));
    layout->addStretch(1);
    window.resize(390, 844);
    window.show();
    return QApplication::exec();
}
