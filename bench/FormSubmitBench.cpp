// A whole form of 300 fields of every kind laid out as records, with 20 server rules, a
// chain of data-feed fields and a bundle; one value changed; both request bodies collected.
// The baseline beside it is the bare JSON work of the same form: reading the answer and
// writing two bodies of the same size. The target: the form within 10 ms, a fifth of the
// 50 ms a screen has for it.
#include "form/engine/CreateFunc.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/text/TextFieldMakers.h"
#include "platform/core/Json.h"

#include "BenchMain.h"
#include "ManualTimes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::Json;

constexpr int kFields = 300;
constexpr int kRules = 20;
constexpr int kFeedChain = 5;
constexpr double kTargetMs = 10.0;

// The kinds of the portal's field list, in turn.
const char *const kKinds[] = {"textfield", "com.atlassian.jira.plugin.system.customfieldtypes:textfield",
                              "textarea", "number", "select", "multiselect", "checkbox", "radio",
                              "datepicker", "datetimepicker", "cascadingselect", "labels", "userpicker",
                              "multiuserpicker", "components", "priority", "summary", "description", "duedate",
                              "com.atlassian.jira.plugin.system.customfieldtypes:url"};

QByteArray answerText()
{
    Json fields = Json::array();
    const Json options = Json::array()
                             .append(Json::object().set("value", Json("10100")).set("label", Json("Laptop")))
                             .append(Json::object().set("value", Json("10101")).set("label", Json("Phone")));
    for (int i = 0; i < kFields; ++i) {
        const QString id = QStringLiteral("customfield_%1").arg(10000 + i);
        Json field = Json::object()
                         .set("fieldId", Json(id))
                         .set("name", Json(QStringLiteral("Field %1").arg(i)))
                         .set("label", Json(QStringLiteral("Field %1").arg(i)))
                         .set("required", Json(false))
                         .set("displayed", Json(true))
                         .set("descriptionHtml", Json("<p>Printed on the label</p>"))
                         .set("values", options);
        if (i < kFeedChain) {
            // Each data-feed field takes its options for the one before it.
            field.set("fieldType", Json(i % 2 ? "nFeedmultiSelect" : "nFeedsingleSelect"));
            Json parents = Json::array();
            if (i > 0)
                parents.append(Json(QStringLiteral("customfield_%1").arg(10000 + i - 1)));
            field.set("nFeedData", Json::object()
                                       .set("customFieldId", Json(QStringLiteral("%1").arg(10000 + i)))
                                       .set("directParentIds", parents));
        } else if (i == kFeedChain) {
            field.set("fieldType", Json("attachment"));
        } else {
            field.set("fieldType", Json(kKinds[i % (sizeof kKinds / sizeof *kKinds)]));
        }
        fields.append(field);
    }
    return fields.dump();
}

QByteArray bundleText()
{
    return R"({"fields":[{"fieldId":"customfield_20000","bundledFields":{"id":7,"name":"Devices","minRows":2,
        "maxRows":5,"subfields":{"model":{"type":"input","label":{"visible":true,"value":"Model"}},
        "kind":{"type":"select","label":{"visible":true,"value":"Kind"}},
        "since":{"type":"datepicker","label":{"visible":true,"value":"Since"}}},
        "layout":[{"i":"model"},{"i":"kind"},{"i":"since"}]}}],"fieldsCreatemeta":{}})";
}

// Twenty rules: field 100 + n depends on the select field 4 + 20 n (every select field).
QHash<QString, QList<Json>> rules()
{
    QHash<QString, QList<Json>> out;
    for (int n = 0; n < kRules; ++n) {
        const QString dependent = QStringLiteral("customfield_%1").arg(10100 + n);
        const QString parent = QStringLiteral("customfield_%1").arg(10004 + 20 * n);
        out[dependent].append(Json::object()
                                  .set("fieldId", Json(dependent))
                                  .set("parentFieldDependentID", Json(parent))
                                  .set("optionId", Json(10100))
                                  .set("isRequired", Json(n % 2 == 0)));
    }
    return out;
}

struct Outcome {
    qint64 ns = 0;
    int records = 0;
    bool bodies = false;
};

Outcome buildChangeAndCollect(const QByteArray &answer, const QByteArray &bundle, FieldViewMakers &makers)
{
    QElapsedTimer timer;
    timer.start();
    CreateFunc engine;
    engine.entityInfo->url = QStringLiteral("https://desk.example.com");
    engine.viewMakers = &makers;
    engine.dynamicFormsServerParamArray = rules();
    engine.paramArray = Json::object().set("serviceDeskId", Json("7")).set("requestTypeId", Json("3"));
    engine.paramArrayWithWebApi =
        Json::object().set("atl_token", Json("token")).set("projectId", Json("10")).set("pid", Json("10"));
    const Json fields = Json::parse(answer);
    engine.buildRequestTypeFieldViews(nullptr, fields, std::nullopt, Json::object(), Json::object(), Json::array(),
                                      QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("3"));
    engine.buildFieldsFromCreatemeta(nullptr, Json::parse(bundle), fields, QStringLiteral("10"), QStringLiteral("7"),
                                     QStringLiteral("3"));
    // One change: the first text field's value.
    engine.fieldView(QStringLiteral("customfield_10006"))->setValue(Json("Printer on fire"));
    const auto bodies = engine.validateAndCollectValues(false);
    Outcome outcome;
    outcome.ns = timer.nsecsElapsed();
    outcome.records = engine.stackView->count();
    outcome.bodies = bodies.has_value();
    return outcome;
}

// The floor: the answer read and two bodies of the form's size written, nothing else.
qint64 bareJson(const QByteArray &answer)
{
    QElapsedTimer timer;
    timer.start();
    const Json fields = Json::parse(answer);
    Json rest = Json::object();
    Json web = Json::object();
    for (const Json &field : fields.elements()) {
        rest.set(field["fieldId"].stringValue(), field["name"]);
        web.set(field["fieldId"].stringValue(), field["label"]);
    }
    benchmark::DoNotOptimize(rest.dump().size() + web.dump().size());
    return timer.nsecsElapsed();
}

void BareJsonOf300Fields(benchmark::State &state)
{
    const QByteArray answer = answerText();
    for (auto _ : state)
        state.SetIterationTime(double(bareJson(answer)) / 1e9);
}

void Form300FieldsOneChangeBothBodies(benchmark::State &state)
{
    const QByteArray answer = answerText();
    const QByteArray bundle = bundleText();
    FieldViewMakers makers;
    TextFieldMakers::install(makers);
    constexpr int kBaselineRuns = 10;
    TimeSamples baseline;
    for (int i = 0; i < kBaselineRuns; ++i)
        baseline.add(TimeSamples::ms(bareJson(answer)));

    ManualTimes times(state);
    Outcome last;
    for (auto _ : state) {
        last = buildChangeAndCollect(answer, bundle, makers);
        times.add(TimeSamples::ms(last.ns));
    }
    state.counters["records"] = last.records;
    state.counters["bodies"] = last.bodies ? 1 : 0;
    times.reportWorst();
    times.reportAgainst("bareJsonMs", baseline.meanMs(), "ratioToBareJson");
    times.reportWithin("withinTenMs", kTargetMs);
}

BENCHMARK(BareJsonOf300Fields)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Form300FieldsOneChangeBothBodies)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    BenchMain::offscreen();
    QApplication app(argc, argv);
    // The engine reads the signed-in site from a store; this one lives in a folder of its own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    return BenchMain::run(argc, argv);
}
