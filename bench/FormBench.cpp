// A form of 300 fields from its answer to the first frame a user can type into: records in
// a list that builds only the rows on screen, against building every field's widget into one
// stacked column.
#include "form/engine/CreateFunc.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

#include "BenchMain.h"
#include "ManualTimes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFields = 300;
constexpr double kBudgetMs = 50.0;

QByteArray answerText()
{
    QByteArray text = R"({"requestTypeFields":[)";
    for (int i = 0; i < kFields; ++i)
        text += (i ? "," : "") + QByteArray(R"({"fieldId":"customfield_)") + QByteArray::number(10000 + i)
                + R"(","name":"Asset tag )" + QByteArray::number(i)
                + R"(","required":false,"descriptionHtml":"<p>Printed on the label</p>","jiraSchema":{"type":"string"}})";
    return text + "]}";
}

// A text field row: title above a line edit that writes back to the record.
QWidget *textRow(const QString &title, const QString &value, FieldRecord *record)
{
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(16, 8, 16, 8);
    column->addWidget(new QLabel(title));
    auto *edit = new QLineEdit(value);
    column->addWidget(edit);
    if (record) {
        QPointer<FieldRecord> self(record);
        QObject::connect(edit, &QLineEdit::textEdited, row, [self](const QString &text) {
            if (self)
                self->setValue(platform::Json(text));
        });
    }
    return row;
}

class TextRecord : public FieldRecord {
public:
    using FieldRecord::FieldRecord;
    QWidget *makeWidget() override { return textRow(definition()["name"].stringValue(), value().stringValue(), this); }
};

QList<FieldRecordList::Record> recordsOf(const platform::Json &answer)
{
    QList<FieldRecordList::Record> records;
    for (const platform::Json &field : answer["requestTypeFields"].elements())
        records.append(std::make_shared<TextRecord>(field["fieldId"].stringValue(), field, QStringLiteral("textfield")));
    return records;
}

// The stacked column: every field's widget is made before the form can be shown.
qint64 buildStackedColumn(const QByteArray &text)
{
    QElapsedTimer timer;
    timer.start();
    const platform::Json answer = platform::Json::parse(text);
    QScrollArea area;
    area.resize(390, 600);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    for (const platform::Json &field : answer["requestTypeFields"].elements())
        column->addWidget(textRow(field["name"].stringValue(), QString(), nullptr));
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.show();
    QApplication::processEvents();
    // The first frame is drawn too: the form is usable once it is on screen.
    area.viewport()->repaint();
    const qint64 ns = timer.nsecsElapsed();
    return ns;
}

void StackedColumnOf300Fields(benchmark::State &state)
{
    const QByteArray text = answerText();
    for (auto _ : state)
        state.SetIterationTime(double(buildStackedColumn(text)) / 1e9);
}

void RecordsOf300FieldsInAList(benchmark::State &state)
{
    const QByteArray text = answerText();
    // The stacked column, timed here too, so the run prints the ratio the budget is read against.
    constexpr int kBaselineRuns = 5;
    TimeSamples baseline;
    for (int i = 0; i < kBaselineRuns; ++i)
        baseline.add(TimeSamples::ms(buildStackedColumn(text)));

    ManualTimes times(state);
    int live = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        CreateFunc engine;
        platform::TableView table;
        table.resize(390, 600);
        engine.stackView->setTableView(&table);
        engine.stackView->append(recordsOf(platform::Json::parse(text)));
        table.show();
        QApplication::processEvents();
        table.viewport()->repaint();
        times.add(TimeSamples::msSince(timer));
        live = table.liveCellCount();
        engine.stackView->setTableView(nullptr);
    }
    state.counters["liveCells"] = live;
    times.reportWorst();
    times.reportAgainst("stackedColumnMs", baseline.meanMs(), "ratioToStackedColumn");
    times.reportWithin("withinFiftyMs", kBudgetMs);
}

BENCHMARK(StackedColumnOf300Fields)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RecordsOf300FieldsInAList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QApplication app(argc, argv);
    return BenchMain::run(argc, argv);
}
