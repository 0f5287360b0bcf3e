#include "ScreenTour.h"

#include "platform/ui/AccessibilityAudit.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

// kelvaron-screens <output folder>: renders the tour there (offscreen is the caller's
// choice: QT_QPA_PLATFORM=offscreen).
// kelvaron-screens --accessibility <output folder>: walks the tour once (phone, English)
// and fails when a stop shows a control, field or picture a screen reader cannot name.
// kelvaron-screens --accessibility --share <k>/<n> <output folder>: the same for the k-th
// of n parts of the walk only (counted from 0), so that the walk runs in n programs at once.
int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaron"));
    // The version row of the profile shows it.
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QStringList args = QApplication::arguments();
    const bool audit = args.removeAll(QStringLiteral("--accessibility")) > 0;
    int share = 0;
    int shares = 1;
    if (const qsizetype at = args.indexOf(QStringLiteral("--share")); at > 0 && at + 1 < args.size()) {
        const QStringList split = args.at(at + 1).split(u'/');
        bool shareRead = false;
        bool sharesRead = false;
        share = split.value(0).toInt(&shareRead);
        shares = split.value(1).toInt(&sharesRead);
        // More shares than parts would leave one with no stop, which would pass on nothing.
        if (split.size() != 2 || !shareRead || !sharesRead || shares < 1 || share < 0 || share >= shares
            || shares > ScreenTour::parts()) {
            std::fprintf(stderr, "screens: --share takes <k>/<n>, 0 <= k < n <= %d\n", ScreenTour::parts());
            return 2;
        }
        args.remove(at, 2);
    }
    const QString out = args.size() > 1 ? args.at(1) : QDir::currentPath() + QStringLiteral("/screens");
    QDir().mkpath(out);

    ScreenTour tour(out);
    if (audit) {
        int problems = 0;
        tour.setLook([&problems](const ScreenTour::Shot &shot, QWidget *window) {
            for (const QString &problem : platform::AccessibilityAudit::unnamed(window)) {
                ++problems;
                std::fprintf(stderr, "accessibility: %s / %s: %s\n", qPrintable(shot.screen), qPrintable(shot.state),
                             qPrintable(problem));
            }
        });
        const bool walked = tour.walk({QStringLiteral("phone"), platform::Device::Idiom::Phone, QSize(390, 844)},
                                      QStringLiteral("en"), share, shares);
        std::printf("accessibility: %lld stops, %d problems\n", qlonglong(tour.shots().size()), problems);
        return walked && problems == 0 && !tour.shots().isEmpty() ? 0 : 1;
    }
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
