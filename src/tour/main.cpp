#include "ScreenTour.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

// kelvaron-screens <output folder>: renders the tour there (offscreen is the caller's
// choice: QT_QPA_PLATFORM=offscreen).
int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaron"));
    // The version row of the profile shows it.
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    const QStringList args = QApplication::arguments();
    const QString out = args.size() > 1 ? args.at(1) : QDir::currentPath() + QStringLiteral("/screens");

    ScreenTour tour(out);
    bool ok = tour.walk({QStringLiteral("phone"), platform::Device::Idiom::Phone, QSize(390, 844)}, QStringLiteral("en"));
    ok = tour.walk({QStringLiteral("tablet"), platform::Device::Idiom::Tablet, QSize(1024, 768)}, QStringLiteral("en")) && ok;
    // The longest of the eleven languages, at the narrowest width.
    ok = tour.walk({QStringLiteral("phone"), platform::Device::Idiom::Phone, QSize(390, 844)}, QStringLiteral("de")) && ok;
    // The profile and the language screen in languages of other scripts and lengths.
    for (const QString &language : {QStringLiteral("ru"), QStringLiteral("tr"), QStringLiteral("zh-Hans")})
        ok = tour.walkProfile({QStringLiteral("phone"), platform::Device::Idiom::Phone, QSize(390, 844)}, language) && ok;
    ok = tour.writeIndex() && ok;
    std::printf("screens: %lld pictures in %s/index.html\n", qlonglong(tour.shots().size()), qPrintable(out));
    return ok ? 0 : 1;
}
