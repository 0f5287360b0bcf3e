// Twenty 4000 × 3000 photos picked into an attachment field on screen: what the process
// grows by once they are in, and how long a later change to the list (a document added, one
// removed, the rules judged again) takes until the row has repainted. Beside it, the way the
// field worked before: each item holding its whole decoded picture, and every change making
// every cell again (each smooth-scaling its full picture). Goals: at most 60 MiB for the
// twenty, and a repaint within 16 ms.
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"

#include "BenchPhotos.h"
#include "BenchServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPhotos = 20;
constexpr double kMemoryGoalMiB = 60;
constexpr double kRepaintGoalMs = 16;
constexpr int kChanges = 10;

double residentMiB()
{
    // What the allocator keeps for later is not the process's to count.
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

QStringList photos(QTemporaryDir &folder)
{
    return writeBenchPhotos(folder.path(), kPhotos);
}

std::unique_ptr<AttachmentField> field()
{
    auto info = std::make_shared<UserInfo>();
    info->url = QStringLiteral("https://desk.example.com");
    AttachmentField::Settings settings;
    settings.fieldId = QStringLiteral("attachment");
    settings.title = QStringLiteral("Files");
    return std::make_unique<AttachmentField>(settings, info);
}

void waitForPicks(AttachmentField *f, const QStringList &paths)
{
    bool settled = false;
    QObject::connect(f, &AttachmentField::picksSettled, f, [&settled] { settled = true; });
    f->addPickedAssets(paths);
    while (!settled) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

struct Figures {
    double growthMiB = 0;
    double worstChangeMs = 0;
    double medianChangeMs = 0;
};

// One change and what follows it until the row has repainted what changed.
template <typename Change>
double timed(QWidget *window, Change change)
{
    QElapsedTimer timer;
    timer.start();
    change();
    QCoreApplication::processEvents();
    window->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

template <typename Change>
void timeChanges(QWidget *window, Figures &figures, Change change)
{
    QList<double> times;
    for (int i = 0; i < kChanges; ++i)
        times.append(timed(window, [&] { change(i); }));
    std::sort(times.begin(), times.end());
    figures.worstChangeMs = std::max(figures.worstChangeMs, times.last());
    figures.medianChangeMs = std::max(figures.medianChangeMs, times.at(times.size() / 2));
}

// What both ways are measured on: the growth once the photos are in, then a document added
// and removed by turns, and the rules judged again.
void measure(QWidget *window, AttachmentField *f, const QString &document, double before, Figures &figures)
{
    window->repaint();
    figures.growthMiB = residentMiB() - before;
    timeChanges(window, figures, [&](int i) {
        if (i % 2 == 0)
            f->addDocument(QUrl::fromLocalFile(document), QString(), false, QString());
        else
            f->removeAttachment(0);
    });
    timeChanges(window, figures, [&](int) { f->updateCloudValidations(); emit f->presentationChanged(); });
}

Figures theField(const QStringList &paths, const QString &document)
{
    Figures figures;
    QWidget window;
    window.resize(390, 300);
    auto *column = new QHBoxLayout(&window);
    window.show();
    QCoreApplication::processEvents();
    const double before = residentMiB();
    auto f = field();
    column->addWidget(f->makeWidget());
    waitForPicks(f.get(), paths);
    QCoreApplication::processEvents();
    measure(&window, f.get(), document, before, figures);
    return figures;
}

// The old way: whole pictures in the items, every cell made again on each change.
Figures theOldWay(const QStringList &paths, const QString &document)
{
    Figures figures;
    QWidget window;
    window.resize(390, 300);
    auto *row = new QHBoxLayout(&window);
    window.show();
    QCoreApplication::processEvents();
    const double before = residentMiB();
    auto f = field();
    f->readPick = [](const QString &path, bool, bool) {
        return QtConcurrent::run([path] {
            AttachmentField::PickedMedia media;
            QImageReader reader(path);
            reader.setAutoTransform(true);
            media.image = reader.read();
            return media;
        });
    };
    QList<AttachmentCell *> cells;
    const auto rebuild = [&] {
        qDeleteAll(cells);
        cells.clear();
        for (const CreateAttachmentObject &item : std::as_const(f->collectionViewContentArray)) {
            AttachmentCell *cell = AttachmentCell::make(item, &window);
            cell->applyUploadState(item);
            row->addWidget(cell);
            cells.append(cell);
        }
    };
    QObject::connect(f.get(), &AttachmentField::presentationChanged, &window, rebuild);
    waitForPicks(f.get(), paths);
    QCoreApplication::processEvents();
    measure(&window, f.get(), document, before, figures);
    qDeleteAll(cells);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchServices services;
    QTemporaryDir folder;
    const QStringList paths = photos(folder);
    const QString document = folder.filePath(QStringLiteral("report.pdf"));
    {
        QFile file(document);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(2000, 'd'));
    }
    // The field first: the old way's freed pictures would otherwise be counted against it.
    const Figures now = theField(paths, document);
    const Figures old = theOldWay(paths, document);
    std::printf("twenty 4000x3000 photos picked into a shown attachment field\n");
    std::printf("%-34s %12s %12s\n", "", "field", "old way");
    std::printf("%-34s %12.1f %12.1f\n", "process growth (MiB)", now.growthMiB, old.growthMiB);
    std::printf("%-34s %12.2f %12.2f\n", "median change to repaint (ms)", now.medianChangeMs, old.medianChangeMs);
    std::printf("%-34s %12.2f %12.2f\n", "worst change to repaint (ms)", now.worstChangeMs, old.worstChangeMs);
    std::printf("ratio field / old way: growth %.3f, worst change %.3f\n", old.growthMiB > 0 ? now.growthMiB / old.growthMiB : 0,
                old.worstChangeMs > 0 ? now.worstChangeMs / old.worstChangeMs : 0);
    const bool memory = now.growthMiB <= kMemoryGoalMiB;
    const bool repaint = now.worstChangeMs <= kRepaintGoalMs;
    std::printf("within %.0f MiB: %s; repaint within %.0f ms: %s\n", kMemoryGoalMiB, memory ? "yes" : "no", kRepaintGoalMs,
                repaint ? "yes" : "no");
    return memory && repaint ? 0 : 1;
}
