// Twenty 12-megapixel photos picked at once under a size rule, as the user waits for the
// form: the longest the main thread is held while the field reads and measures them on its
// workers, against reading and measuring them on the main thread, which holds it for all of
// them at once. The goal is a stall of at most 50 ms.
#include "attachments/AttachmentField.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"

#include "BenchMain.h"
#include "BenchPhotos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPhotos = 20;
constexpr double kBudgetMs = 50.0;

const QStringList &photos()
{
    static QTemporaryDir folder;
    static const QStringList paths = writeBenchPhotos(folder.path(), kPhotos);
    return paths;
}

std::unique_ptr<AttachmentField> field()
{
    auto info = std::make_shared<UserInfo>();
    info->url = QStringLiteral("https://acme.atlassian.net");
    AttachmentField::Settings settings;
    settings.fieldId = QStringLiteral("attachment");
    settings.rules = {platform::Json::object().set("name", platform::Json("maxAttachmentSize")).set("details", platform::Json("900000"))};
    return std::make_unique<AttachmentField>(settings, info);
}

void PicksReadOnWorkers(benchmark::State &state)
{
    const QStringList paths = photos();
    double worst = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto f = field();
        bool settled = false;
        QObject::connect(f.get(), &AttachmentField::picksSettled, f.get(), [&settled] { settled = true; });
        QElapsedTimer timer;
        timer.start();
        f->addPickedAssets(paths);
        double longest = double(timer.nsecsElapsed()) / 1e6;
        // Each turn of the event loop is what the user waits through.
        while (!settled) {
            timer.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(timer.nsecsElapsed()) / 1e6);
            QThread::msleep(1);
        }
        state.SetIterationTime(longest / 1e3);
        worst = std::max(worst, longest);
        benchmark::DoNotOptimize(f->collectionViewContentArray.size());

        // The same photos read and measured on the main thread: one stall for all of them.
        timer.restart();
        for (const QString &path : paths) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            benchmark::DoNotOptimize(AttachmentField::jpegSizeText(reader.read()));
        }
        baseline = std::max(baseline, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["worstStallMs"] = worst;
    state.counters["mainThreadMs"] = baseline;
    state.counters["ratioToMainThread"] = baseline > 0 ? worst / baseline : 0;
    state.counters["within50ms"] = worst <= kBudgetMs ? 1 : 0;
}

BENCHMARK(PicksReadOnWorkers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::AppSettings settings;
    settings.set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net"));
    platform::Services services;
    services.settings = &settings;
    const platform::Services previous = platform::Services::install(services);
    const int status = BenchMain::run(argc, argv);
    platform::Services::install(previous);
    return status;
}
