// The create screen from the arrival of a recorded 300-field form (portal models, field list,
// Insight configuration) to the moment a user can work with it: the rows on screen painted
// and both request bodies collectable. Beside it, the same records with every field's widget
// made up front in one stacked column, the way a form without a row list would be shown.
#include "form/engine/CreateFunc.h"
#include "form/fields/text/TextFieldMakers.h"
#include "form/screen/CreateFields.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

#include "BenchMain.h"
#include "ManualTimes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

constexpr double kBudgetMs = 50.0;

// The screen without its own first load: the recorded answer is handed in instead.
class RecordedCreateFields : public CreateFields {
public:
    void loadForm(bool) override {}
};

platform::Json recorded()
{
    QFile file(QStringLiteral(KELVARON_BENCH_DATA "/create-form-300.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the recorded form is missing");
    return platform::Json::parse(file.readAll());
}

CreateFields::Results resultsOf(const platform::Json &answer)
{
    CreateFields::Results results;
    for (const char *key : {"models", "fieldList", "insightConfiguration"}) {
        platform::Settled<platform::Json, HttpErrorHandler> one;
        one.value = answer[key];
        results.append(one);
    }
    return results;
}

// From the answers to painted rows and both bodies; the time of the screen's own set-up
// before the answers is not counted.
qint64 formOnScreen(const CreateFields::Results &results, int *liveCells)
{
    RecordedCreateFields screen;
    QWidget *view = screen.view();
    view->resize(390, 760);
    view->show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    screen.readFormResponses(results, true);
    QApplication::processEvents();
    view->repaint();
    const auto bodies = screen.commonCreateFunc->validateAndCollectValues(false);
    const qint64 ns = timer.nsecsElapsed();
    if (!bodies || !bodies->rest["requestFieldValues"].isObject() || screen.commonCreateFunc->records().size() < 300)
        qFatal("the form was not built");
    if (liveCells)
        *liveCells = screen.scrollView->liveCellCount();
    return ns;
}

// The same records, every one of their widgets made and stacked before the first frame.
qint64 stackedColumn(const CreateFields::Results &results)
{
    RecordedCreateFields screen;
    screen.view()->resize(390, 760);
    screen.readFormResponses(results, true);
    QElapsedTimer timer;
    timer.start();
    QScrollArea area;
    area.resize(390, 760);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    for (const auto &record : screen.commonCreateFunc->records())
        column->addWidget(record->makeWidget());
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.show();
    QApplication::processEvents();
    area.viewport()->repaint();
    return timer.nsecsElapsed();
}

void CreateFormFrom300FieldAnswer(benchmark::State &state)
{
    const CreateFields::Results results = resultsOf(recorded());
    constexpr int kBaselineRuns = 3;
    TimeSamples baseline;
    for (int i = 0; i < kBaselineRuns; ++i)
        baseline.add(TimeSamples::ms(stackedColumn(results)));

    ManualTimes times(state);
    int live = 0;
    for (auto _ : state)
        times.add(TimeSamples::ms(formOnScreen(results, &live)));
    state.counters["liveCells"] = live;
    times.reportWorst();
    times.reportAgainst("stackedColumnMs", baseline.meanMs(), "ratioToStackedColumn");
    times.reportWithin("withinFiftyMs", kBudgetMs);
}

BENCHMARK(CreateFormFrom300FieldAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QApplication app(argc, argv);
    return BenchMain::run(argc, argv);
}
