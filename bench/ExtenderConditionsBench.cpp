// Typing into one field of a 300-field extender form whose conditions make 100 fields come
// and go: the dependency index judges the typed field's dependants (and theirs when they
// change state), against judging every conditioned field on every keystroke.
#include "form/engine/CreateFunc.h"
#include "form/engine/ExtenderConditions.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "platform/core/Json.h"

#include "BenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::Json;

constexpr int kFields = 300;
constexpr int kConditioned = 100;
constexpr int kDependantsOfTyped = 10;
const QString kTyped = QStringLiteral("customfield_10000");

// A text field: reports its text, and an emptied text after a reset.
class TextRecord : public FieldRecord {
public:
    using FieldRecord::FieldRecord;
    Json fieldValues() const override { return Json::object().set("checked", Json(value().stringValue())); }
    void resetView() override { setValue(Json(QString())); }
};

QString idOf(int i) { return QStringLiteral("customfield_%1").arg(10000 + i); }

Json condition(const char *type, const char *check, const QString &target, const Json &expected = Json())
{
    Json c = Json::object().set("targetType", Json(type)).set("checkFunction", Json(check)).set("targetId", Json(target));
    if (!expected.isNull())
        c.set("expectedValue", expected);
    return c;
}

std::optional<QList<Json>> single(const Json &condition) { return QList<Json>{Json::array().append(condition)}; }

// The conditions: fields 1-10 read the typed field (half need any text, half the text "ab"),
// fields 11-20 each read one of those, and 80 more read fields that are not typed into.
ExtenderConditions::Table conditions()
{
    ExtenderConditions::Table table;
    for (int i = 1; i <= kDependantsOfTyped; ++i)
        table.insert(idOf(i), single(i % 2 ? condition("textfield", "notempty", kTyped)
                                           : condition("textfield", "isequal", kTyped, Json("ab"))));
    for (int i = kDependantsOfTyped + 1; i <= 2 * kDependantsOfTyped; ++i)
        table.insert(idOf(i), single(condition("textfield", "notempty", idOf(i - kDependantsOfTyped))));
    for (int i = 2 * kDependantsOfTyped + 1, n = 2 * kDependantsOfTyped; n < kConditioned; i += 3, ++n)
        table.insert(idOf(i), single(condition("singleselect", "isequal", idOf(i + 1), Json("Hardware"))));
    return table;
}

QList<FieldRecordList::Record> records()
{
    QList<FieldRecordList::Record> out;
    for (int i = 0; i < kFields; ++i) {
        auto record = std::make_shared<TextRecord>(idOf(i), Json::object(), QStringLiteral("textfield"));
        record->setValue(Json(i > 0 && i % 3 == 0 ? QStringLiteral("Hardware") : QStringLiteral("filled")), false);
        out.append(record);
    }
    return out;
}

// What the customer types and deletes again, one keystroke at a time.
const QStringList kKeystrokes = {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"),
                                 QStringLiteral("ab"), QStringLiteral("a"), QString()};

// Every conditioned field judged on every keystroke, the table applied whole: the mean
// time of one keystroke.
double judgeEveryField()
{
    const ExtenderConditions::Table table = conditions();
    FieldRecordList form;
    form.append(records());
    const FieldRecordList::Record typed = form.find(kTyped);
    QElapsedTimer timer;
    qint64 ns = 0;
    int strokes = 0;
    for (int round = 0; round < 20; ++round) {
        for (const QString &text : kKeystrokes) {
            timer.start();
            typed->setValue(Json(text), false);
            ExtenderConditions::applyExtenderConditions(table, form);
            ns += timer.nsecsElapsed();
            ++strokes;
        }
    }
    return double(ns) / strokes;
}

void EveryConditionedFieldPerKeystroke(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(judgeEveryField() / 1e9);
    state.counters["conditionedFields"] = kConditioned;
}

void DependantsOnlyPerKeystroke(benchmark::State &state)
{
    // The baseline, run beside it so the ratio is read from one run.
    double baselineNs = 0;
    constexpr int kBaselineRuns = 3;
    for (int i = 0; i < kBaselineRuns; ++i)
        baselineNs += judgeEveryField();
    baselineNs /= kBaselineRuns;

    CreateFunc engine;
    engine.dynamicFieldCondition = conditions();
    engine.stackView->append(records());
    for (const FieldRecordList::Record &record : engine.stackView->records()) {
        const QString id = record->id();
        CreateFunc *form = &engine;
        // As the extender form's value handlers do.
        record->selection = [form, id](const Json &) { form->applyExtenderConditions(id); };
    }
    engine.startExtenderConditions();
    const FieldRecordList::Record typed = engine.stackView->find(kTyped);

    qint64 totalNs = 0;
    qint64 judged = 0;
    qint64 strokes = 0;
    int stroke = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        typed->setValue(Json(kKeystrokes.at(stroke++ % kKeystrokes.size())));
        const qint64 ns = timer.nsecsElapsed();
        state.SetIterationTime(double(ns) / 1e9);
        totalNs += ns;
        judged += engine.extenderConditions().judged().size();
        ++strokes;
    }
    const double mean = strokes ? double(totalNs) / double(strokes) : 0;
    state.counters["judgedPerKeystroke"] = strokes ? double(judged) / double(strokes) : 0;
    state.counters["everyFieldUs"] = baselineNs / 1e3;
    state.counters["ratioToEveryField"] = baselineNs > 0 ? mean / baselineNs : 0;
}

BENCHMARK(EveryConditionedFieldPerKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(DependantsOnlyPerKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchMain::run(argc, argv);
}
