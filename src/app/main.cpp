#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaron"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvaron"));
    window.resize(390, 844);
    window.show();
    return app.exec();
}
