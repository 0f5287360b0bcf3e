#include "CreateScreenFixture.h"

#include "UrlText.h"
#include "form/fields/choice/CascadingPicker.h"
#include "form/fields/choice/CheckBox.h"
#include "form/fields/choice/LabelPicker.h"
#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/choice/RadioBox.h"
#include "form/fields/choice/MultiSelectPopUp.h"
#include "form/fields/datafeed/MultiSelectnFeed.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"
#include "form/fields/datafeed/NFeedFieldRecord.h"
#include "form/fields/datafeed/SingleSelectnFeed.h"
#include "form/fields/people/InsightMultiUserPicker.h"
#include "form/fields/people/InsightObjectDefaults.h"
#include "form/fields/people/InsightSingleUserPicker.h"
#include "form/fields/people/SingleUserPicker.h"
#include "form/fields/people/UserPicker.h"
#include "form/fields/FieldWidget.h"
#include "form/fields/people/PickerSearchSheet.h"
#include "form/fields/text/DatePicker.h"
#include "form/fields/text/TextFamilyField.h"
#include "platform/ui/RefreshControl.h"
#include "session/CommonErrors.h"
#include "session/ReloginCredentials.h"
#include "site/DateFormatter.h"
#include "ui/TableViewCells.h"
#include "ui/TableViewWithDescription.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

// One kind of field as the sweep walks it: its definition (all but its id), whether the site
// gives it a value of its own, and what a user's taps do to its record: choose the first
// or the second of its choices (a date of the zone's pair), and empty it.
struct ValueStateSweepKind {
    const char *free;
    const char *ruled;
    std::string definition;
    bool startsValued;
    std::function<void(FieldRecord &, int, const QTimeZone &)> choose;
    std::function<void(FieldRecord &)> empty;
};

// A device zone, with the days and times a user picks in it and how they are sent: in Cairo,
// Santiago and New York the first falls where the clocks skip (the first valid time after
// the gap goes), the second into an hour they repeat (its wall time goes, with the offset
// of either pass).
struct ValueStateSweepZone {
    const char *zone;
    QDate days[2];
    QTime times[2];
    const char *sentDays[2];
    const char *sentTimes[2];
};

const ValueStateSweepZone kValueStateSweepZones[] = {
    {"UTC", {QDate(2026, 1, 2), QDate(2026, 1, 3)}, {QTime(10, 30), QTime(11, 45)},
     {"2026-01-02", "2026-01-03"}, {"2026-01-02T10:30:00.000+0000", "2026-01-03T11:45:00.000+0000"}},
    {"Africa/Cairo", {QDate(2026, 4, 24), QDate(2026, 10, 29)}, {QTime(0, 30), QTime(23, 30)},
     {"2026-04-24", "2026-10-29"}, {"2026-04-24T01:00:00.000+0300", "2026-10-29T23:30:00.000+0"}},
    {"America/Santiago", {QDate(2026, 9, 6), QDate(2026, 4, 4)}, {QTime(0, 30), QTime(23, 30)},
     {"2026-09-06", "2026-04-04"}, {"2026-09-06T01:00:00.000-0300", "2026-04-04T23:30:00.000-0"}},
    {"America/New_York", {QDate(2026, 3, 8), QDate(2026, 11, 1)}, {QTime(2, 30), QTime(1, 30)},
     {"2026-03-08", "2026-11-01"}, {"2026-03-08T03:00:00.000-0400", "2026-11-01T01:30:00.000-0"}},
};

template <class Kind>
Kind &valueStateSweepAs(FieldRecord &record)
{
    auto *kind = dynamic_cast<Kind *>(&record);
    if (!kind)
        throw std::runtime_error("the record " + record.id().toStdString() + " is of another kind");
    return *kind;
}

MultiSingleSelectDataHolder valueStateSweepOption(const ChoiceField &field, int row)
{
    if (row >= field.arrayValues.size())
        throw std::runtime_error("the field " + field.fieldId.toStdString() + " offers fewer options");
    return field.arrayValues.at(row);
}

// An asset object as the add-on's list hands it back: its id, its key and its name.
UserPickerDataHolder valueStateSweepObject(int which)
{
    UserPickerDataHolder object;
    object.Id = QString::fromLatin1(which == 0 ? "302" : "303");
    object.anyObject = QString::fromLatin1(which == 0 ? "A-17" : "A-18");
    object.displayName = QString::fromLatin1(which == 0 ? "John Smith's laptop" : "Meeting room printer");
    return object;
}

// A site among the add-on's objects: the head office, whose equipment the sweep chooses,
// or the branch office, which holds none.
UserPickerDataHolder valueStateSweepSite(bool head)
{
    UserPickerDataHolder object;
    object.Id = QString::fromLatin1(head ? "301" : "304");
    object.anyObject = QString::fromLatin1(head ? "A-1" : "B-2");
    object.displayName = QString::fromLatin1(head ? "Head office" : "Branch office");
    return object;
}

// The keys of the objects an asset-object field shows.
QStringList valueStateSweepKeysShown(FieldRecord &record)
{
    QStringList keys;
    if (auto *one = dynamic_cast<InsightSingleUserPicker *>(&record)) {
        if (one->singleUserPickerArrayDataHolder)
            keys.append(one->singleUserPickerArrayDataHolder->anyObject.value_or(QString()));
    } else {
        for (const UserPickerDataHolder &object : valueStateSweepAs<InsightMultiUserPicker>(record).userPickerArrayDataHolder)
            keys.append(object.anyObject.value_or(QString()));
    }
    return keys;
}

UserPickerDataHolder valueStateSweepPerson(int which)
{
    UserPickerDataHolder person;
    person.Id = QString::fromLatin1(which == 0 ? "jdoe" : "mkay");
    person.displayName = QString::fromLatin1(which == 0 ? "Jane Doe" : "Mary Kay");
    return person;
}

// What a user types into a text row and leaves.
void valueStateSweepType(FieldRecord &record, const QString &text)
{
    auto &field = valueStateSweepAs<TextFamilyField>(record);
    field.userEdited(text);
    field.editingEnded(text);
}

std::string valueStateSweepOptions(const char *type, const char *extra, std::initializer_list<const char *> labels,
                                   int selected = -1, int firstId = 10400)
{
    std::string values;
    int row = 0;
    for (const char *label : labels) {
        values += std::string(values.empty() ? "" : ",") + R"({"value":")" + std::to_string(firstId + row)
                  + R"(","label":")" + label + "\"" + (row == selected ? R"(,"selected":true)" : "") + "}";
        ++row;
    }
    return std::string(R"("fieldType":")") + type + R"(","label":")" + type + R"(","required":false,"displayed":true,)"
           + extra + R"("values":[)" + values + "]";
}

const std::vector<ValueStateSweepKind> &valueStateSweepKinds()
{
    static const std::vector<ValueStateSweepKind> kinds = [] {
        using Choose = std::function<void(FieldRecord &, int, const QTimeZone &)>;
        const auto pickRow = [](int first, int second) -> Choose {
            return [first, second](FieldRecord &r, int which, const QTimeZone &) {
                auto &select = valueStateSweepAs<SingleSelect>(r);
                select.optionChosen(valueStateSweepOption(select, which == 0 ? first : second));
            };
        };
        const auto removeSelect = [](FieldRecord &r) { valueStateSweepAs<SingleSelect>(r).buttonRemovePressed(); };
        const auto pickList = [](std::vector<int> first, std::vector<int> second) -> Choose {
            return [first, second](FieldRecord &r, int which, const QTimeZone &) {
                auto &multiple = valueStateSweepAs<MultiSelect>(r);
                MultiSelect::Options picked;
                for (int row : which == 0 ? first : second)
                    picked.append(valueStateSweepOption(multiple, row));
                multiple.applyPickedList(picked);
            };
        };
        const auto emptyList = [](FieldRecord &r) { valueStateSweepAs<MultiSelect>(r).applyPickedList(MultiSelect::Options{}); };
        const auto pickDate = [](bool withTime) -> Choose {
            return [withTime](FieldRecord &r, int which, const QTimeZone &zone) {
                const ValueStateSweepZone *of = nullptr;
                for (const ValueStateSweepZone &z : kValueStateSweepZones)
                    if (QTimeZone(QByteArray(z.zone)) == zone)
                        of = &z;
                if (!of)
                    throw std::runtime_error("a zone the sweep does not walk");
                valueStateSweepAs<DatePicker>(r).applyPickedDate(
                    DateFormatter::moment(of->days[which], withTime ? of->times[which] : QTime(0, 0), zone));
            };
        };
        const auto removeDate = [](FieldRecord &r) { valueStateSweepAs<DatePicker>(r).buttonRemovePressed(); };
        const auto pickPerson = [](FieldRecord &r, int which, const QTimeZone &) {
            valueStateSweepAs<SingleUserPicker>(r).choose(valueStateSweepPerson(which));
        };
        const auto removePerson = [](FieldRecord &r) { valueStateSweepAs<SingleUserPicker>(r).buttonRemovePressed(); };
        const auto pickPeople = [](FieldRecord &r, int which, const QTimeZone &) {
            valueStateSweepAs<UserPicker>(r).applyPopUpSelection(UserPicker::Records{valueStateSweepPerson(which)});
        };
        const auto typeText = [](const char *first, const char *second) -> Choose {
            return [first, second](FieldRecord &r, int which, const QTimeZone &) {
                valueStateSweepType(r, QString::fromUtf8(which == 0 ? first : second));
            };
        };

        std::vector<ValueStateSweepKind> list;
        list.push_back({"customfield_10034", "customfield_20034",
                        R"("fieldType":"radio","label":"Urgency","required":false,"displayed":true,)"
                        R"("values":[{"value":"10200","label":"Today"},)"
                        R"({"value":"10201","label":"This week","selected":true}])",
                        true, [](FieldRecord &r, int which, const QTimeZone &) { valueStateSweepAs<RadioBox>(r).rowTapped(which == 0 ? 0 : 1); },
                        [](FieldRecord &r) {
                            auto &radio = valueStateSweepAs<RadioBox>(r);
                            radio.rowTapped(int(radio.checkBoxArray.size()) - 1);
                        }});
        // The first choice ticks the second box beside the preselected one, the second then
        // takes the preselected one off.
        list.push_back({"customfield_10035", "customfield_20035",
                        R"("fieldType":"checkbox","label":"Extras","required":false,"displayed":true,)"
                        R"("values":[{"value":"10210","label":"Monitor","selected":true},)"
                        R"({"value":"10211","label":"Docking station"}])",
                        true, [](FieldRecord &r, int which, const QTimeZone &) { valueStateSweepAs<CheckBox>(r).rowTapped(which == 0 ? 1 : 0); },
                        [](FieldRecord &r) { valueStateSweepAs<CheckBox>(r).rowTapped(0); }});
        list.push_back({"labels", nullptr,
                        R"("fieldType":"labels","label":"Labels","required":false,"displayed":true,)"
                        R"("defaultValue":[{"label":"meeting-room"}])",
                        true, [](FieldRecord &r, int which, const QTimeZone &) {
                            LabelPickerDataHolder label;
                            label.label = QString::fromLatin1(which == 0 ? "water" : "printer");
                            valueStateSweepAs<LabelPicker>(r).applyPickedList(LabelPicker::Labels{label});
                        },
                        [](FieldRecord &r) { valueStateSweepAs<LabelPicker>(r).removeChip(0); }});
        list.push_back({"customfield_10042", "customfield_20042",
                        R"("fieldType":"multiuserpicker","label":"Keep informed","required":false,)"
                        R"("displayed":true,"defaultList":[{"id":"jsmith","displayName":"John Smith"}])",
                        true, pickPeople,
                        [](FieldRecord &r) { valueStateSweepAs<UserPicker>(r).deleteChip(0); }});
        list.push_back({"customfield_10050", "customfield_20050",
                        R"("fieldType":"select","label":"Office","required":false,"displayed":true,)"
                        R"("values":[{"id":"10300","value":"Lisbon"},)"
                        R"({"id":"10301","value":"Porto","selected":true},{"id":"10302","value":"Faro"}])",
                        true, pickRow(0, 2), removeSelect});
        list.push_back({"customfield_10051", "customfield_20051",
                        R"("fieldType":"multiselect","label":"Rooms","required":false,"displayed":true,)"
                        R"("values":[{"id":"10310","value":"Small","selected":true},)"
                        R"({"id":"10311","value":"Large"}])",
                        true, pickList({1}, {0, 1}), emptyList});
        list.push_back({"customfield_10052", "customfield_20052",
                        R"("fieldType":"textarea","label":"Notes","required":false,"displayed":true,)"
                        R"("defaultValue":{"value":"Bring a badge"})",
                        true, typeText("Bring two badges", "Bring none"), [](FieldRecord &r) { r.clearByUser(); }});
        list.push_back({"customfield_10060", "customfield_20060",
                        R"("fieldType":"number","label":"Guests","required":false,"displayed":true,)"
                        R"("defaultValue":{"value":"3"})",
                        true, typeText("7", "12"), [](FieldRecord &r) { valueStateSweepType(r, QString()); }});
        list.push_back({"customfield_10061", "customfield_20061",
                        R"("fieldType":"date","label":"Arrival","required":false,"displayed":true,)"
                        R"("defaultObject":1767225600000)",
                        true, pickDate(false), removeDate});
        // The site's moment falls into the hour Santiago repeats, the second time round.
        list.push_back({"customfield_10062", "customfield_20062",
                        R"("fieldType":"datetime","label":"Departure","required":false,"displayed":true,)"
                        R"("defaultObject":1775359842000)",
                        true, pickDate(true), removeDate});
        list.push_back({"customfield_10063", "customfield_20063",
                        R"("fieldType":"cascadingselect","label":"Device","required":false,"displayed":true,)"
                        R"("values":[{"value":"10220","label":"Hardware","selected":true,"children":[)"
                        R"({"value":"10221","label":"Laptop","selected":true},{"value":"10222","label":"Printer"}]},)"
                        R"({"value":"10230","label":"Software","children":[{"value":"10231","label":"Email"}]}])",
                        true,
                        [](FieldRecord &r, int which, const QTimeZone &) {
                            auto &cascading = valueStateSweepAs<CascadingPicker>(r);
                            const MultiSingleSelectDataHolder parent = cascading.arrayHolder.value(which == 0 ? 2 : 1);
                            const auto children = parent.children.value_or(CascadingPicker::Options{});
                            if (children.size() < 2)
                                throw std::runtime_error("a parent without children");
                            cascading.applyPicked(parent, children.at(which == 0 ? 1 : 2));
                        },
                        [](FieldRecord &r) { valueStateSweepAs<CascadingPicker>(r).buttonRemovePressed(); }});
        list.push_back({"customfield_10064", "customfield_20064",
                        R"("fieldType":"organisationpicker","label":"Share with","required":false,"displayed":true)", false,
                        pickRow(0, 1), removeSelect});
        list.push_back({"customfield_10065", "customfield_20065",
                        R"("fieldType":"userpicker","label":"Line manager","required":false,"displayed":true,)"
                        R"("defaultObject":{"id":"jsmith","displayName":"John Smith"})",
                        true, pickPerson, removePerson});
        // Asset objects come as people do, with the site's objects as defaults.
        list.push_back({"customfield_10044", "customfield_20044",
                        R"("fieldType":"cmdbobjectpicker","label":"Laptop","required":false,"displayed":true,)"
                        R"("portalFieldConfiguration":{"isMulti":false},"defaultObject":{"id":"A-1","displayName":"L01"})",
                        true, pickPerson, removePerson});
        list.push_back({"customfield_10045", "customfield_20045",
                        R"("fieldType":"cmdbobjectpicker","label":"Devices","required":false,"displayed":true,)"
                        R"("portalFieldConfiguration":{"isMulti":true},"defaultList":[{"id":"A-2","displayName":"M02"}])",
                        true, pickPeople, [](FieldRecord &r) { valueStateSweepAs<UserPicker>(r).deleteChip(0); }});
        list.push_back({"priority", "customfield_20066",
                        valueStateSweepOptions("priority", "", {"Highest", "High", "Medium", "Low"}, 2), true,
                        pickRow(0, 3), removeSelect});
        list.push_back({"components", "customfield_20067",
                        valueStateSweepOptions("components", "", {"Email", "File shares", "Intranet"}, 1), true,
                        pickList({0}, {0, 2}), emptyList});
        // The asset add-on's text fields (scriptForm configures them), one object and
        // several, each with the default objects the add-on names.
        list.push_back({"customfield_10070", "customfield_20070",
                        R"("fieldType":"text","label":"Office","required":false,"displayed":true)", true,
                        [](FieldRecord &r, int which, const QTimeZone &) {
                            valueStateSweepAs<InsightSingleUserPicker>(r).choose(valueStateSweepObject(which));
                        },
                        [](FieldRecord &r) { valueStateSweepAs<InsightSingleUserPicker>(r).buttonRemovePressed(); }});
        list.push_back({"customfield_10071", "customfield_20071",
                        R"("fieldType":"text","label":"Equipment","required":false,"displayed":true)", true,
                        [](FieldRecord &r, int which, const QTimeZone &) {
                            auto &objects = valueStateSweepAs<InsightMultiUserPicker>(r);
                            UserPicker::Records picked{valueStateSweepObject(which)};
                            if (which == 1)
                                picked.prepend(valueStateSweepObject(0));
                            objects.applyPopUpSelection(picked);
                        },
                        [](FieldRecord &r) {
                            auto &objects = valueStateSweepAs<InsightMultiUserPicker>(r);
                            while (!objects.userPickerArrayDataHolder.isEmpty())
                                objects.deleteChip(0);
                        }});
        // A text field is made only for a field the request type lists (scriptForm lists it).
        list.push_back({nullptr, "customfield_20031",
                        R"("fieldType":"text","label":"Destination","required":false,"displayed":true)", false,
                        typeText("Lisbon", "Porto"), [](FieldRecord &r) { valueStateSweepType(r, QString()); }});
        return list;
    }();
    return kinds;
}

// A server form of every kind the engine makes from the site's form: each free, and again
// (but the labels) shown by the extender panel's rule only while "Do you travel?" is "Yes".
// The web form answers with a page, so the request goes by REST as well and both bodies
// are seen.
class CreateFieldsValueStateSweepUiTest : public CreateScreenFixture {
protected:
    void TearDown() override
    {
        DatePicker::setDeviceCalendar(std::nullopt, std::nullopt);
        CreateScreenFixture::TearDown();
    }

    static QStringList ids(bool ruled)
    {
        QStringList list;
        for (const ValueStateSweepKind &kind : valueStateSweepKinds())
            if (const char *id = ruled ? kind.ruled : kind.free)
                list.append(QString::fromLatin1(id));
        return list;
    }

    // withRules false: the read states no rule at all; required: the one field its rule
    // requires where it shows it.
    static std::string models(bool withRules, const char *required = nullptr)
    {
        std::string fields;
        std::string rules;
        for (const ValueStateSweepKind &kind : valueStateSweepKinds()) {
            for (const char *id : {kind.free, kind.ruled}) {
                if (!id)
                    continue;
                fields += std::string(R"(,{"fieldId":")") + id + "\"," + kind.definition + "}";
                const bool ruledRequired = required && std::string_view(id) == required;
                if (id == kind.ruled)
                    rules += std::string(rules.empty() ? "" : ",") + R"({\"fieldId\":\")" + id
                             + R"(\",\"optionId\":7,\"isRequired\":)" + (ruledRequired ? "true" : "false") + "}";
            }
        }
        // The site whose objects the equipment fields offer, and those fields (configured by
        // scriptAssetFields), free of any rule.
        for (const auto &[id, label] : {std::pair{"customfield_10072", "Site"}, {"customfield_10075", "Building"},
                                        {"customfield_10073", "Asset to move"}, {"customfield_10074", "Assets to move"}})
            fields += std::string(R"(,{"fieldId":")") + id + R"(","fieldType":"text","label":")" + label
                      + R"(","required":false,"displayed":true})";
        const std::string panel =
            withRules ? std::string(R"({"key":"com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel","html":)")
                            + R"("<div><script id=\"intensoExtenderJson\" type=\"application/json\">)"
                            + R"({\"form\":[{\"fieldId\":\"customfield_30\",\"options\":[{\"optionId\":7,)"
                            + R"(\"relatedFields\":[)" + rules + R"(]}]}]}</script></div>"})"
                      : std::string();
        return R"({"xsrfToken":"T1","reqCreate":{"id":"5","projectId":10000,)"
               R"("userOrganisations":[{"id":7,"name":"Demo Corp"},{"id":8,"name":"Northern Facilities"}],"fields":[)"
               R"({"fieldId":"summary","fieldType":"summary","label":"Summary","required":true,"displayed":true},)"
               R"({"fieldId":"customfield_30","fieldType":"select","label":"Do you travel?","required":false,)"
               R"("displayed":true,"values":[{"id":"7","value":"Yes"},{"id":"8","value":"No"}]})"
               + fields + R"(]},"portalWebFragments":{"footerPanels":[)" + panel + "]}}";
    }

    // The form, its next read refused with refusal first when one is given.
    // The form of portal 2's request type 5 is this test's own; another is the demo site's.
    void scriptForm(const std::optional<int> &refusal = std::nullopt, bool withRules = true,
                    const char *required = nullptr)
    {
        site.clearScripts();
        site.script("POST", webForm(), Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
        if (refusal)
            site.script("POST", kModels, Reply::empty(*refusal), 1);
        if (demoModels)
            site.script("POST", kModels, Reply::json(*demoModels));
        if (requestType != QLatin1String("5"))
            return;
        site.script("POST", kModels, Reply::json(models(withRules, required)));
        site.script("GET", "/rest/servicedeskapi/servicedesk/2/requesttype/5/field",
                    Reply::json(R"({"requestTypeFields":[{"fieldId":"summary","jiraSchema":{"system":"summary"}},)"
                                R"({"fieldId":"customfield_20031","jiraSchema":{"type":"string"}}]})"));
        scriptAssetFields();
    }

    // The asset add-on makes its text fields asset-object fields: one object (the head office
    // by default) and several (the branch office and the printer), each free and ruled.
    void scriptAssetFields()
    {
        std::string entries;
        for (const auto &[number, multiple] : {std::pair{"10070", false}, {"20070", false}, {"10071", true}, {"20071", true}}) {
            entries += std::string(entries.empty() ? "" : ",") + R"({"customFieldId":)" + number + R"(,"fieldId":"customfield_)"
                       + number + R"(","multiple":)" + (multiple ? "true" : "false") + R"(,"reference":false,"objectSchemaId":1})";
            const char *defaults = multiple ? R"([{"id":304,"objectKey":"B-2","name":"Branch office"},)"
                                              R"({"id":303,"objectKey":"A-18","name":"Meeting room printer"}])"
                                            : R"([{"id":301,"objectKey":"A-1","name":"Head office"}])";
            site.script("GET", std::string("/rest/insight_servicedesk/1.0/servicedesk/") + number + "/5/defaultValue",
                        Reply::json(defaults));
        }
        // The sites (several) and the building (one), none by default, and the equipment under
        // them: one object under the building, several under the sites.
        for (const auto &[number, multiple] : {std::pair{"10072", true}, {"10075", false}}) {
            entries += std::string(R"(,{"customFieldId":)") + number + R"(,"fieldId":"customfield_)" + number
                       + R"(","multiple":)" + (multiple ? "true" : "false") + R"(,"reference":false,"objectSchemaId":1})";
            site.script("GET", std::string("/rest/insight_servicedesk/1.0/servicedesk/") + number + "/5/defaultValue",
                        Reply::json("[]"));
        }
        for (const auto &[number, multiple, parent] : {std::tuple{"10073", false, "10075"}, {"10074", true, "10072"}})
            entries += std::string(R"(,{"customFieldId":)") + number + R"(,"fieldId":"customfield_)" + number
                       + R"(","multiple":)" + (multiple ? "true" : "false") + R"(,"reference":true,"parentCustomFieldId":)"
                       + parent + R"(,"objectSchemaId":1})";
        site.script("GET", "/rest/insight_servicedesk/1.0/servicedesk/portalconfig",
                    Reply::json(R"({"customFieldEntries":[)" + entries + "]}"));
    }

    // Whether no asset-object field of the form is still asking for its default objects.
    static bool assetDefaultsIdle(CreateFields *screen)
    {
        for (const auto &entry : screen->commonCreateFunc->records()) {
            const InsightObjectDefaults *defaults = nullptr;
            if (auto *single = dynamic_cast<InsightSingleUserPicker *>(entry.get()))
                defaults = single->defaults();
            else if (auto *multiple = dynamic_cast<InsightMultiUserPicker *>(entry.get()))
                defaults = multiple->defaults();
            if (defaults && defaults->isFetching())
                return false;
        }
        return true;
    }

    // The models every read of the form answers, where the demo site's own are not.
    std::optional<std::string> demoModels;

    std::string webForm() const
    {
        return "/servicedesk/customer/portal/" + portal.toStdString() + "/create/" + requestType.toStdString();
    }

    bool answer(CreateFields *screen, int option) { return chooseOption(screen, u"customfield_30"_qs, option); }

    FieldRecord &record(CreateFields *screen, const char *id)
    {
        const auto found = screen->commonCreateFunc->fieldView(QString::fromLatin1(id));
        if (!found || found->id().isEmpty())
            throw std::runtime_error(std::string("no record of ") + id);
        return *found;
    }

    // The form read again (readAgain) with its next read refused first where a refusal is
    // given; withRules false, a read that states no rule.
    void reload(CreateFields *screen, const std::optional<int> &refusal, bool withRules, bool overtaken = false)
    {
        if (refusal || !withRules)
            scriptForm(refusal, withRules);
        readAgain(screen, site, refusal, overtaken);
    }

    NFeedMultiColumnsSingleSelectView *columnsOf(CreateFields *screen, const QString &id)
    {
        return dynamic_cast<NFeedMultiColumnsSingleSelectView *>(screen->commonCreateFunc->fieldView(id).get());
    }

    // Opens the column of a field of columns as a tap on its row does and takes the rows
    // showing texts: a column of one choice takes the tapped row, one of several the rows
    // ticked and confirmed.
    void pickInColumn(CreateFields *screen, const QString &id, int column, const QStringList &texts)
    {
        NFeedMultiColumnsSingleSelectView *field = columnsOf(screen, id);
        ASSERT_NE(field, nullptr) << id.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !field->isLoading(); }, 10000));
        field->openColumn(column);
        ASSERT_TRUE(waitAlert());
        platform::TableView *rows = nullptr;
        if (auto *one = qobject_cast<SingleSelectPopUp *>(alert()->contentViewController()))
            rows = one->tableView();
        else if (auto *several = qobject_cast<MultiSelectPopUp *>(alert()->contentViewController()))
            rows = several->tableView();
        ASSERT_NE(rows, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rows->isVisible(); }));
        const int count = rows->numberOfRows(0);
        QStringList offered;
        for (int r = 0; r < count; ++r) {
            QWidget *cell = rows->cellForRow({0, r});
            QString shown;
            if (auto *described = qobject_cast<TableViewWithDescription *>(cell))
                shown = described->textLabel()->text();
            else if (auto *plain = qobject_cast<TableViewCells *>(cell))
                shown = plain->textLabel()->text();
            offered.append(shown);
            if (!texts.contains(shown))
                continue;
            ASSERT_TRUE(UiDriver::click(cell));
            if (!field->multipleColumns())
                break;
        }
        for (const QString &text : texts)
            ASSERT_TRUE(offered.contains(text)) << text.toStdString() << " among " << offered.join(u'|').toStdString();
        if (field->multipleColumns())
            ASSERT_TRUE(alert()->triggerAction(text("select")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    }

    // The ids of the site's options a field of columns shows: those whose text in every
    // column is among what that column shows.
    QStringList columnIdsShown(CreateFields *screen, const QString &id)
    {
        NFeedMultiColumnsSingleSelectView *field = columnsOf(screen, id);
        if (!field)
            return {u"<no field>"_qs};
        QList<QStringList> shown;
        for (const auto &column : field->columns()) {
            QStringList texts;
            if (auto *one = qobject_cast<SingleSelect *>(column.get()))
                texts.append(one->shownValue());
            else if (auto *several = qobject_cast<MultiSelect *>(column.get()))
                for (const MultiSingleSelectDataHolder &option : several->multiSelectDataHolder)
                    texts.append(option.label.value_or(QString()));
            texts.removeAll(QString());
            shown.append(texts);
        }
        QStringList ids;
        const Json options = Json::parse(QByteArray::fromStdString(site.data("datafeed/options-" + id.toStdString())))["options"];
        for (const Json &option : options.elements()) {
            const QList<Json> values = option["values"].elements();
            bool every = !shown.isEmpty() && values.size() == shown.size();
            for (qsizetype c = 0; every && c < values.size(); ++c)
                every = shown.at(c).contains(values.at(c).stringValue());
            if (every)
                ids.append(option["id"].stringValue());
        }
        return ids;
    }

    // Scrolls down the long form to an objects field's row, as a user does, taps it open and
    // waits for its list.
    PickerSearchSheet *openObjects(CreateFields *screen, const char *id)
    {
        FieldWidget *row = nullptr;
        QScrollBar *bar = screen->scrollView->verticalScrollBar();
        for (int at = 0; !row && at <= bar->maximum() + bar->pageStep(); at += bar->pageStep()) {
            bar->setValue(at);
            QTest::qWait(0);
            row = UiDriver::findByName<FieldWidget>(screen->scrollView->viewport(), QString::fromLatin1(id));
        }
        if (!row || !UiDriver::click(row->chrome()->labelTitle()) || !waitAlert())
            return nullptr;
        auto *list = qobject_cast<PickerSearchSheet *>(alert()->contentViewController());
        if (!list || !QTest::qWaitFor([&] { return list->tableView() && !list->isSearching(); }, 5000))
            return nullptr;
        return list;
    }

    static std::map<std::string, std::string> webValues(const testsite::RecordedRequest &request)
    {
        std::map<std::string, std::string> values;
        for (const auto &[key, value] : testsite::UrlText::formFields(request.body))
            if (!value.empty())
                values[key] += (values.count(key) ? "," : "") + value;
        return values;
    }
};

// A case for each state of the fields, each a few seconds long.
class CreateFieldsValueStateEachStateUiTest : public CreateFieldsValueStateSweepUiTest, public ::testing::WithParamInterface<int> {
public:
    static constexpr int kStates = 7;
};

// Each kind of field in each state, in a device zone each, each way of reading the form
// again, both roads: the bodies hold exactly the fields that show a value, a field the rules
// hide sends nothing, and a reload sends what the form sent without it. The days and times
// picked are sent as picked, where the clocks skip or repeat an hour too.
TEST_P(CreateFieldsValueStateEachStateUiTest, BothBodiesHoldWhatTheScreenShowsThroughEveryReload)
{
    enum class Free { Untouched, Chosen, Changed, Emptied };
    enum class Ruled { HiddenFromTheStart, ShownEmpty, HiddenAfterAValue };
    // Every way of reading again, and a pull whose read states no rule.
    struct Reload : ReadAgainWay {
        bool withRules = true;
    };
    std::vector<Reload> reloads;
    for (const ReadAgainWay &way : readAgainWays())
        reloads.push_back({way});
    reloads.push_back({{"pulled, the read states no rule", true, std::nullopt}, false});
    // The sites and the building the equipment fields take their objects from (the building
    // follows the last site): none chosen, or the head office
    // with equipment chosen under it and, after the reload, moved to the branch office (which
    // holds none of it), widened by the branch office, or opened and taken again unchanged;
    // or, before the reload, moved to the branch office or emptied.
    enum class Parent { Untouched, MovedAway, Widened, ReopenedUnchanged, MovedAwayFirst, EmptiedFirst };
    struct State {
        const char *what;
        Free free;
        Ruled ruled;
        const ValueStateSweepZone &zone;
        Parent parent = Parent::Untouched;
    };
    const auto &zones = kValueStateSweepZones;
    const State states[] = {
        {"defaults untouched, rules hide from the start", Free::Untouched, Ruled::HiddenFromTheStart, zones[2]},
        {"defaults emptied, rules show the fields empty, the site emptied", Free::Emptied, Ruled::ShownEmpty, zones[0],
         Parent::EmptiedFirst},
        {"defaults emptied, rules hide after a value, the site reopened unchanged", Free::Emptied,
         Ruled::HiddenAfterAValue, zones[1], Parent::ReopenedUnchanged},
        {"values chosen, rules show the fields empty, the site moved off the equipment", Free::Chosen,
         Ruled::ShownEmpty, zones[1], Parent::MovedAway},
        {"values chosen, rules hide after a value, the site moved off the equipment first", Free::Chosen,
         Ruled::HiddenAfterAValue, zones[3], Parent::MovedAwayFirst},
        {"values changed, rules hide from the start, the site widened", Free::Changed, Ruled::HiddenFromTheStart,
         zones[2], Parent::Widened},
        {"values changed, rules show the fields empty", Free::Changed, Ruled::ShownEmpty, zones[3]},
    };
    // A case for each state: a state added to the table needs the count raised.
    static_assert(sizeof(states) / sizeof(states[0]) == kStates);
    const char *sitesId = "customfield_10072";
    const char *buildingId = "customfield_10075";
    // The one object under the building, the several under the sites.
    const char *equipment[] = {"customfield_10073", "customfield_10074"};
    // The form follows a choice once the picker's own work on it is done.
    const auto followChoice = [&] {
        services->clock().advance(250);
        QTest::qWait(0);
    };
    // The row of a list showing the object of that key.
    const auto rowOf = [](PickerSearchSheet *list, const char *key) {
        const auto &rows = list->rows();
        const auto found = std::find_if(rows.begin(), rows.end(), [key](const UserPickerDataHolder &o) {
            return o.anyObject == QLatin1String(key);
        });
        return found == rows.end() ? -1 : int(found - rows.begin());
    };
    // The building follows the last of the sites.
    const auto takeSites = [&](CreateFields *screen, const UserPicker::Records &sites) {
        valueStateSweepAs<InsightMultiUserPicker>(record(screen, sitesId)).applyPopUpSelection(sites);
        auto &building = valueStateSweepAs<InsightSingleUserPicker>(record(screen, buildingId));
        if (sites.isEmpty())
            building.buttonRemovePressed();
        else
            building.choose(sites.last());
        followChoice();
    };
    const QStringList freeIds = ids(false);
    const QStringList ruledIds = ids(true);
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    const State &state = states[GetParam()];
    const QTimeZone zone(QByteArray(state.zone.zone));
    DatePicker::setDeviceCalendar(QLocale(QStringLiteral("en_US")), zone);
    std::optional<Json> restWithoutReload;
    for (const Reload &way : reloads) {
        SCOPED_TRACE(std::string(state.what) + ", " + way.what + ", in " + state.zone.zone);
        scriptForm();
        CreateFields *screen = openAnew(site);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return assetDefaultsIdle(screen); }, 10000));
        ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"A trip"_qs));
        try {
            for (const ValueStateSweepKind &kind : valueStateSweepKinds()) {
                if (!kind.free)
                    continue;
                FieldRecord &field = record(screen, kind.free);
                if (state.free == Free::Emptied) {
                    if (!kind.startsValued)
                        kind.choose(field, 0, zone);
                    kind.empty(field);
                } else if (state.free != Free::Untouched) {
                    kind.choose(field, 0, zone);
                    if (state.free == Free::Changed)
                        kind.choose(field, 1, zone);
                }
            }
            if (state.parent != Parent::Untouched) {
                takeSites(screen, {valueStateSweepSite(true)});
                valueStateSweepAs<InsightSingleUserPicker>(record(screen, equipment[0])).choose(valueStateSweepObject(0));
                valueStateSweepAs<InsightMultiUserPicker>(record(screen, equipment[1]))
                    .applyPopUpSelection(UserPicker::Records{valueStateSweepObject(0), valueStateSweepObject(1)});
                if (state.parent == Parent::MovedAwayFirst) {
                    takeSites(screen, {valueStateSweepSite(false)});
                } else if (state.parent == Parent::EmptiedFirst) {
                    valueStateSweepAs<InsightMultiUserPicker>(record(screen, sitesId)).deleteChip(0);
                    valueStateSweepAs<InsightSingleUserPicker>(record(screen, buildingId)).buttonRemovePressed();
                    followChoice();
                }
            }
            if (state.ruled != Ruled::HiddenFromTheStart) {
                ASSERT_TRUE(answer(screen, 0));
                if (state.ruled == Ruled::HiddenAfterAValue) {
                    for (const ValueStateSweepKind &kind : valueStateSweepKinds())
                        if (kind.ruled)
                            kind.choose(record(screen, kind.ruled), 0, zone);
                    ASSERT_TRUE(answer(screen, 1));
                }
            }
        } catch (const std::runtime_error &fault) {
            FAIL() << fault.what();
        }
        if (way.happens)
            reload(screen, way.refusal, way.withRules, way.overtaken);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([&] { return assetDefaultsIdle(screen); }, 10000));
        // Read again, the equipment shows as it was chosen under the head office.
        const bool movedFirst = state.parent == Parent::MovedAwayFirst || state.parent == Parent::EmptiedFirst;
        if (state.parent != Parent::Untouched && !movedFirst) {
            EXPECT_EQ(valueStateSweepKeysShown(record(screen, equipment[0])).join(u',').toStdString(), "A-17");
            EXPECT_EQ(valueStateSweepKeysShown(record(screen, equipment[1])).join(u',').toStdString(), "A-17,A-18");
        }
        try {
            if (state.parent == Parent::MovedAway)
                takeSites(screen, {valueStateSweepSite(false)});
            else if (state.parent == Parent::Widened)
                takeSites(screen, {valueStateSweepSite(true), valueStateSweepSite(false)});
            else if (state.parent == Parent::ReopenedUnchanged) {
                // The building's list opened and the head office tapped again.
                PickerSearchSheet *one = openObjects(screen, buildingId);
                ASSERT_NE(one, nullptr);
                const int office = rowOf(one, "A-1");
                ASSERT_GE(office, 0);
                ASSERT_TRUE(UiDriver::click(one->tableView()->cellForRow({0, office})));
                ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
                // The sites' list opened, the head office's tick taken off and put back, and confirmed.
                PickerSearchSheet *list = openObjects(screen, sitesId);
                ASSERT_NE(list, nullptr);
                const int at = rowOf(list, "A-1");
                ASSERT_GE(at, 0);
                ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, at})));
                ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, at})));
                ASSERT_TRUE(alert()->triggerAction(text("select")));
                ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
                followChoice();
            }
        } catch (const std::runtime_error &fault) {
            FAIL() << fault.what();
        }
        // Sites that really move take the equipment chosen under them away, even where the
        // new sites offer it too; sites taken again unchanged leave it.
        std::map<QString, QStringList> keysExpected;
        const bool offered = state.parent == Parent::ReopenedUnchanged;
        keysExpected[QString::fromLatin1(sitesId)] =
            state.parent == Parent::Untouched || state.parent == Parent::EmptiedFirst ? QStringList()
            : state.parent == Parent::MovedAway || state.parent == Parent::MovedAwayFirst ? QStringList{u"B-2"_qs}
            : state.parent == Parent::Widened   ? QStringList{u"A-1"_qs, u"B-2"_qs}
                                                : QStringList{u"A-1"_qs};
        keysExpected[QString::fromLatin1(buildingId)] =
            state.parent == Parent::Untouched || state.parent == Parent::EmptiedFirst ? QStringList()
            : offered                                                               ? QStringList{u"A-1"_qs}
                                                                                    : QStringList{u"B-2"_qs};
        keysExpected[QString::fromLatin1(equipment[0])] = offered ? QStringList{u"A-17"_qs} : QStringList();
        keysExpected[QString::fromLatin1(equipment[1])] = offered ? QStringList{u"A-17"_qs, u"A-18"_qs} : QStringList();
        std::map<QString, QStringList> keysShown;
        for (const auto &[id, keys] : keysExpected) {
            keysShown[id] = valueStateSweepKeysShown(record(screen, id.toLatin1().constData()));
            EXPECT_EQ(keysShown[id].join(u',').toStdString(), keys.join(u',').toStdString()) << id.toStdString() << " shows";
        }
        // Tapped open, the equipment's list offers what the site holds under the sites shown.
        if (const QStringList sites = keysShown[QString::fromLatin1(sitesId)]; !sites.isEmpty()) {
            site.clearRequests();
            PickerSearchSheet *list = openObjects(screen, equipment[1]);
            ASSERT_NE(list, nullptr);
            const auto searched = site.requestsTo("/rest/insight/1.0/servicedesk/5/referencedobjects");
            ASSERT_EQ(searched.size(), 1u);
            std::string asked;
            for (const auto &[key, value] : testsite::UrlText::formFields(searched.front().query))
                if (key == "parentKeys")
                    asked = value;
            EXPECT_EQ(asked, sites.join(u',').toStdString());
            QStringList offered;
            for (const UserPickerDataHolder &object : list->rows())
                offered.append(object.anyObject.value_or(QString()));
            EXPECT_EQ(offered.join(u',').toStdString(), sites.contains(u"A-1"_qs) ? "A-17,A-18" : "");
            ASSERT_TRUE(alert()->triggerAction(text("cancel")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
        }

        CreateFunc &form = *screen->commonCreateFunc;
        std::map<QString, bool> shownWithValue;
        for (const QString &id : freeIds + ruledIds) {
            const auto field = form.fieldView(id);
            ASSERT_FALSE(field->id().isEmpty()) << id.toStdString() << " is on the form";
            const bool hidden = field->isHidden();
            // An organisation field shows "Private request" when it names none.
            const Json &value = field->value();
            const bool valued = !value.isNull() && value != Json::array() && value != Json("")
                                && !(value.isObject() && value["value"] == Json(""));
            const bool ruled = ruledIds.contains(id);
            EXPECT_EQ(hidden, way.withRules && state.ruled != Ruled::ShownEmpty && ruled) << id.toStdString();
            const auto kind = std::find_if(valueStateSweepKinds().begin(), valueStateSweepKinds().end(),
                                           [&](const ValueStateSweepKind &k) { return k.free && id == QLatin1String(k.free); });
            const bool expected = !ruled
                                  && (state.free == Free::Chosen || state.free == Free::Changed
                                      || (state.free == Free::Untouched && kind->startsValued));
            EXPECT_EQ(!hidden && valued, expected) << id.toStdString() << " shows " << field->value().dump().data();
            shownWithValue[id] = !hidden && valued;
        }
        const std::optional<Sent> created = createOnce(screen, webForm());
        ASSERT_TRUE(created);
        const auto webSent = webValues(created->web);
        const Json &restValues = created->restValues;
        for (const auto &[id, sent] : shownWithValue) {
            EXPECT_EQ(webSent.count(id.toStdString()) > 0, sent) << "web form, " << id.toStdString();
            EXPECT_EQ(restValues.contains(id), sent)
                << "REST, " << id.toStdString() << ": " << restValues.dump().data();
        }
        for (const auto &[id, keys] : keysShown) {
            const auto web = webSent.find(id.toStdString());
            EXPECT_EQ(web == webSent.end() ? std::string() : web->second, keys.join(u',').toStdString())
                << "web form, " << id.toStdString();
            QStringList restKeys;
            for (const Json &object : restValues[id].elements())
                restKeys.append(object["key"].stringValue());
            EXPECT_EQ(restKeys.join(u',').toStdString(), keys.join(u',').toStdString())
                << "REST, " << id.toStdString() << ": " << restValues.dump().data();
        }
        // A day or a moment picked goes as picked, in every zone.
        if (state.free == Free::Chosen || state.free == Free::Changed) {
            const int which = state.free == Free::Chosen ? 0 : 1;
            EXPECT_EQ(restValues["customfield_10061"].stringValue(), QString::fromLatin1(state.zone.sentDays[which]));
            // Either pass through a repeated hour is the time picked: the moment starts so.
            const QString moment = restValues["customfield_10062"].stringValue();
            EXPECT_TRUE(moment.startsWith(QString::fromLatin1(state.zone.sentTimes[which]))) << moment.toStdString();
        }
        // Reading the form again changes nothing it shows, so nothing it sends.
        Json freeValues = Json::object();
        for (const QString &id : freeIds)
            if (restValues.contains(id))
                freeValues.set(id, restValues[id]);
        if (!restWithoutReload)
            restWithoutReload = freeValues;
        else
            EXPECT_EQ(freeValues.dump().toStdString(), restWithoutReload->dump().toStdString());
        ASSERT_TRUE(closeAll());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryState, CreateFieldsValueStateEachStateUiTest,
                         ::testing::Range(0, CreateFieldsValueStateEachStateUiTest::kStates),
                         [](const ::testing::TestParamInfo<int> &info) { return "State" + std::to_string(info.param); });

// A field the first read's rule requires and the next read's does not, and the reverse,
// shown by the answer and left empty: through each way of reading again the form requires
// what the last read states, refusing Create for the field it requires now and sending
// without the one it no longer does.
TEST_F(CreateFieldsValueStateSweepUiTest, EachReadRequiresWhatItsRulesState)
{
    const char *destination = "customfield_20031";
    struct Case {
        const char *what;
        const char *requiredFirst;
        const char *requiredNext;
    };
    const Case cases[] = {
        {"required, then optional", destination, nullptr},
        {"optional, then required", nullptr, destination},
    };
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    for (const Case &c : cases) {
        for (const ReadAgainWay &way : readAgainWays()) {
            if (!way.happens)
                continue;
            SCOPED_TRACE(std::string(c.what) + ", " + way.what);
            scriptForm(std::nullopt, true, c.requiredFirst);
            CreateFields *screen = openAnew(site);
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"A trip"_qs));
            ASSERT_TRUE(answer(screen, 0));
            EXPECT_EQ(record(screen, destination).isRequired(), c.requiredFirst != nullptr);
            scriptForm(way.refusal, true, c.requiredNext);
            readAgain(screen, site, way.refusal, way.overtaken);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_FALSE(record(screen, destination).isHidden());
            EXPECT_EQ(record(screen, destination).isRequired(), c.requiredNext != nullptr);
            if (c.requiredNext) {
                pressCreate(screen);
                ASSERT_TRUE(waitAlert());
                EXPECT_EQ(alert()->alertTitle(), text("enterRequiredFields"));
                alert()->triggerAction(text("ok"));
                QTest::qWait(0);
                EXPECT_TRUE(site.requestsTo(webForm()).empty());
                EXPECT_TRUE(site.requestsTo(kRestCreate).empty());
            } else {
                const std::optional<Sent> created = createOnce(screen, webForm());
                ASSERT_TRUE(created);
                EXPECT_FALSE(created->restValues.contains(QString::fromLatin1(destination)));
            }
            ASSERT_TRUE(closeAll());
        }
    }
}

// A case for each state of the columns, each a few seconds long.
class CreateFieldsColumnStateEachStateUiTest : public CreateFieldsValueStateSweepUiTest, public ::testing::WithParamInterface<int> {
public:
    static constexpr int kStates = 6;
};

// The visits' fields of columns, a site chosen column by column and areas ticked in two
// buildings, free and again ruled by "Do you travel?", in each state, each way of reading
// the form again, both roads: each body carries the ids of exactly what the columns show, a
// field the rule hides shows and sends nothing, and a reload sends what the form sent
// without it.
TEST_P(CreateFieldsColumnStateEachStateUiTest, ColumnFieldsSendWhatTheyShowThroughEveryReload)
{
    enum class Columns { Untouched, Chosen, Emptied, HiddenFromTheStart, HiddenAfterAValue };
    struct State {
        const char *what;
        Columns columns;
        bool ruled;
    };
    const State states[] = {
        {"untouched", Columns::Untouched, false},
        {"chosen", Columns::Chosen, false},
        {"chosen, then the first columns emptied", Columns::Emptied, false},
        {"shown by the rule, then chosen", Columns::Chosen, true},
        {"hidden from the start", Columns::HiddenFromTheStart, true},
        {"chosen, then hidden", Columns::HiddenAfterAValue, true},
    };
    // A case for each state: a state added to the table needs the count raised.
    static_assert(sizeof(states) / sizeof(states[0]) == kStates);
    const QString place = u"customfield_10340"_qs;
    const QString areas = u"customfield_10341"_qs;
    portal = u"3"_qs;
    requestType = u"68"_qs;
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    const State &state = states[GetParam()];
    demoModels = state.ruled ? std::optional(withTravelRule({place, areas})) : std::nullopt;
    const bool hides = state.columns == Columns::HiddenFromTheStart || state.columns == Columns::HiddenAfterAValue;
    std::optional<std::string> sentWithoutReload;
    for (const ReadAgainWay &way : readAgainWays()) {
        SCOPED_TRACE(std::string(state.what) + ", " + way.what);
        scriptForm();
        CreateFields *screen = openAnew(site);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen); }, 10000));
        ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"Visit"_qs));
        if (state.ruled && state.columns != Columns::HiddenFromTheStart)
            ASSERT_TRUE(answer(screen, 0));
        if (state.columns != Columns::Untouched && state.columns != Columns::HiddenFromTheStart) {
            pickInColumn(screen, place, 0, {u"Europe"_qs});
            pickInColumn(screen, place, 1, {u"Paris head office"_qs});
            pickInColumn(screen, place, 2, {u"Floor 2"_qs});
            pickInColumn(screen, areas, 0, {u"Paris head office"_qs, u"Berlin hub"_qs});
            pickInColumn(screen, areas, 1, {u"Design studio"_qs, u"Workshop"_qs});
        }
        ASSERT_FALSE(HasFatalFailure());
        if (state.columns == Columns::Emptied) {
            qobject_cast<SingleSelect *>(columnsOf(screen, place)->columns().at(0).get())->buttonRemovePressed();
            qobject_cast<MultiSelect *>(columnsOf(screen, areas)->columns().at(0).get())
                ->applyPickedList(MultiSelect::Options{});
        } else if (state.columns == Columns::HiddenAfterAValue) {
            ASSERT_TRUE(answer(screen, 1));
        }
        if (way.happens) {
            reload(screen, way.refusal, true, way.overtaken);
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return feedsIdle(screen); }, 10000));

        const bool chosen = state.columns == Columns::Chosen;
        std::map<QString, QStringList> shown;
        for (const QString &id : {place, areas}) {
            const bool hidden = screen->commonCreateFunc->fieldView(id)->isHidden();
            EXPECT_EQ(hidden, hides) << id.toStdString();
            for (const QString &shownId : columnIdsShown(screen, id))
                shown[id].append((hidden ? u"<hidden> "_qs : QString()) + shownId);
        }
        EXPECT_EQ(shown[place], chosen ? QStringList{u"PAR-2"_qs} : QStringList());
        EXPECT_EQ(shown[areas], chosen ? (QStringList{u"PAR-STU"_qs, u"BER-WSH"_qs}) : QStringList());

        const std::optional<Sent> created = createOnce(screen, webForm());
        ASSERT_TRUE(created);
        // Every text a value holds, at any depth.
        std::function<void(QStringList &, const Json &)> texts = [&](QStringList &into, const Json &value) {
            if (value.isString())
                into.append(value.stringValue());
            for (const Json &element : value.isArray() ? value.elements() : QList<Json>())
                texts(into, element);
            if (value.isObject())
                for (const auto &member : value.members())
                    texts(into, member.second);
        };
        // The web form takes one id as it is, several as the JSON list of them.
        std::map<QString, QStringList> sentByWeb;
        for (const auto &[key, value] : testsite::UrlText::formFields(created->web.body))
            if (const QString id = QString::fromStdString(key); (id == place || id == areas) && !value.empty()) {
                const QByteArray text = QByteArray::fromStdString(value);
                texts(sentByWeb[id], text.startsWith('[') ? Json::parse(text) : Json(QString::fromUtf8(text)));
            }
        std::map<QString, QStringList> sentByRest;
        for (const QString &id : {place, areas})
            if (created->restValues.contains(id))
                texts(sentByRest[id], created->restValues[id]);
        const auto written = [](std::map<QString, QStringList> ids) {
            std::string text;
            for (auto &[id, values] : ids) {
                values.removeAll(QString());
                values.sort();
                if (!values.isEmpty())
                    text += id.toStdString() + "=" + values.join(u',').toStdString() + " ";
            }
            return text;
        };
        EXPECT_EQ(written(sentByWeb), written(shown)) << "web form";
        EXPECT_EQ(written(sentByRest), written(shown)) << "REST: " << created->restValues.dump().toStdString();
        if (!sentWithoutReload)
            sentWithoutReload = written(sentByRest);
        else
            EXPECT_EQ(written(sentByRest), *sentWithoutReload) << "the same form sends the same";
        ASSERT_TRUE(closeAll());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryState, CreateFieldsColumnStateEachStateUiTest,
                         ::testing::Range(0, CreateFieldsColumnStateEachStateUiTest::kStates),
                         [](const ::testing::TestParamInfo<int> &info) { return "State" + std::to_string(info.param); });

// A data-feed form of the demo site: its parent (a country, required where there is one)
// with the option first chosen and the one it changes to, the single field below or beside
// it with the option chosen and the one it shows untouched, and its multiple fields, the last
// of which the user adds an option to.
struct ValueStateSweepFeedForm {
    const char *requestType;
    const char *parent;
    const char *parentOptions[2];
    const char *single;
    const char *chosen;
    const char *untouched;
    QStringList multiples;
    // The fields "Yes" to "Do you travel?" alone shows, where the form asks it.
    QStringList ruled = {};
};

void PrintTo(const ValueStateSweepFeedForm &form, std::ostream *out)
{
    *out << "request type " << form.requestType << (form.ruled.isEmpty() ? "" : " with a rule");
}

// A case for each form and state, each a few seconds long.
class CreateFieldsDataFeedValueStateSweepUiTest : public CreateFieldsValueStateSweepUiTest,
                                                  public ::testing::WithParamInterface<std::tuple<ValueStateSweepFeedForm, int>> {
public:
    static constexpr int kStates = 7;
};

// Each state, each way of reading the form again, both roads: every field sends the ids of
// exactly what it shows, and a reload sends what the form sent without it.
TEST_P(CreateFieldsDataFeedValueStateSweepUiTest, DataFeedFieldsSendWhatTheyShowThroughEveryReload)
{
    enum class Feed { Untouched, Chosen, Emptied, ParentChanged, ParentReopenedUnchanged, HiddenFromTheStart, HiddenAfterAValue };
    struct State {
        const char *what;
        Feed feed;
    };
    const State states[] = {
        {"untouched", Feed::Untouched},
        {"chosen", Feed::Chosen},
        {"every choice and mark taken off", Feed::Emptied},
        {"chosen, then the parent changed", Feed::ParentChanged},
        {"chosen, then the parent's list closed unchanged", Feed::ParentReopenedUnchanged},
        {"the ruled fields hidden from the start", Feed::HiddenFromTheStart},
        {"chosen, then the ruled fields hidden", Feed::HiddenAfterAValue},
    };
    // A case for each state: a state added to the table needs the count raised.
    static_assert(sizeof(states) / sizeof(states[0]) == kStates);
    const ValueStateSweepFeedForm &form = std::get<0>(GetParam());
    portal = u"3"_qs;
    requestType = QString::fromLatin1(form.requestType);
    if (!form.ruled.isEmpty())
        demoModels = withTravelRule(form.ruled);
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    const auto single = [](CreateFields *screen, const QString &id) {
        return dynamic_cast<SingleSelectnFeed *>(screen->commonCreateFunc->fieldView(id).get());
    };
    const auto multiple = [](CreateFields *screen, const QString &id) {
        return dynamic_cast<MultiSelectnFeed *>(screen->commonCreateFunc->fieldView(id).get());
    };
    const auto settle = [](CreateFields *screen) { return QTest::qWaitFor([&] { return feedsIdle(screen); }, 10000); };
    // The site's options of a field: what the user reads of each (its first column, or its
    // id where the field shows ids), and the option as the field's list hands it back.
    std::map<QString, QString> idOf;
    std::map<QString, NFeedSelectDataHolder> optionOf;
    {
        QStringList fields = form.multiples;
        fields << QString::fromLatin1(form.single);
        if (form.parent)
            fields << QString::fromLatin1(form.parent);
        for (const QString &field : fields) {
            const Json options =
                Json::parse(QByteArray::fromStdString(site.data("datafeed/options-" + field.toStdString())))["options"];
            for (const Json &option : options.elements()) {
                const QString id = option["id"].stringValue();
                const QString html = option["values"][0].stringValue();
                idOf[QTextDocumentFragment::fromHtml(html).toPlainText()] = id;
                idOf[id] = id;
                NFeedSelectDataHolder holder;
                holder.id = id;
                holder.labelHtml = html;
                QStringList columns;
                for (const Json &column : option["values"].elements())
                    columns.append(column.stringValue());
                holder.label = columns;
                optionOf[field + u'/' + id] = holder;
            }
        }
    }
    // The option as the field's list offers it now, else as the site gives it, picked.
    const auto pick = [&](CreateFields *screen, const QString &id, const QString &optionId) {
        SingleSelectnFeed *field = single(screen, id);
        ASSERT_NE(field, nullptr);
        const auto offered = std::find_if(field->arrayValues.begin(), field->arrayValues.end(),
                                          [&](const NFeedSelectDataHolder &o) { return o.id == optionId; });
        ASSERT_TRUE(offered != field->arrayValues.end() || optionOf.count(id + u'/' + optionId)) << optionId.toStdString();
        field->optionPicked(offered != field->arrayValues.end() ? *offered : optionOf.at(id + u'/' + optionId));
        ASSERT_TRUE(settle(screen));
    };
    const auto idShownAs = [&](const QString &text) { return idOf.count(text) ? idOf.at(text) : u"<unknown> "_qs + text; };
    {
        requestType = QString::fromLatin1(form.requestType);
        const QString singleId = QString::fromLatin1(form.single);
        QStringList singles{singleId};
        if (form.parent)
            singles.prepend(QString::fromLatin1(form.parent));
        const State &state = states[std::get<1>(GetParam())];
        if (!form.parent && (state.feed == Feed::ParentChanged || state.feed == Feed::ParentReopenedUnchanged))
            GTEST_SKIP() << "the form has no parent";
        const bool hides = state.feed == Feed::HiddenFromTheStart || state.feed == Feed::HiddenAfterAValue;
        if (hides && form.ruled.isEmpty())
            GTEST_SKIP() << "no rule hides the form's fields";
        std::optional<std::map<QString, QStringList>> sentWithoutReload;
        for (const ReadAgainWay &way : readAgainWays()) {
            SCOPED_TRACE(std::string(state.what) + ", " + way.what);
            scriptForm();
            CreateFields *screen = openAnew(site);
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(settle(screen));
            ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"A request"_qs));
            if (!form.ruled.isEmpty() && state.feed != Feed::HiddenFromTheStart)
                ASSERT_TRUE(answer(screen, 0));
            if (form.parent)
                pick(screen, QString::fromLatin1(form.parent), QString::fromLatin1(form.parentOptions[0]));
            if (state.feed != Feed::Untouched && state.feed != Feed::HiddenFromTheStart) {
                pick(screen, singleId, QString::fromLatin1(form.chosen));
                MultiSelectnFeed *added = multiple(screen, form.multiples.last());
                ASSERT_NE(added, nullptr);
                QList<NFeedSelectDataHolder> picked = added->checkedValues;
                const auto more = std::find_if(added->arrayValues.begin(), added->arrayValues.end(),
                                               [&](const NFeedSelectDataHolder &o) {
                                                   return std::none_of(picked.begin(), picked.end(), [&](const NFeedSelectDataHolder &p) { return p.id == o.id; });
                                               });
                ASSERT_NE(more, added->arrayValues.end());
                picked.append(*more);
                added->popUpReturned(picked);
            }
            ASSERT_FALSE(HasFatalFailure());
            if (state.feed == Feed::Emptied) {
                single(screen, singleId)->buttonRemovePressed();
                for (const QString &id : form.multiples)
                    while (!multiple(screen, id)->chipTexts().isEmpty())
                        multiple(screen, id)->removeChip(0);
            } else if (state.feed == Feed::ParentChanged) {
                pick(screen, QString::fromLatin1(form.parent), QString::fromLatin1(form.parentOptions[1]));
            } else if (state.feed == Feed::HiddenAfterAValue) {
                ASSERT_TRUE(answer(screen, 1));
                ASSERT_TRUE(settle(screen));
            } else if (state.feed == Feed::ParentReopenedUnchanged) {
                SingleSelectnFeed *parent = single(screen, QString::fromLatin1(form.parent));
                parent->optionPicked(parent->singleSelectDataHolder);
                ASSERT_TRUE(settle(screen));
            }
            ASSERT_FALSE(HasFatalFailure());
            if (way.happens) {
                reload(screen, way.refusal, true, way.overtaken);
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_TRUE(settle(screen));
            }

            // A hidden field has no row: its record holds what a row would show, which
            // is nothing, as nothing is sent.
            std::map<QString, QStringList> shown;
            const auto shownAs = [&](const QString &id, const QString &text) {
                const bool hidden = screen->commonCreateFunc->fieldView(id)->isHidden();
                EXPECT_EQ(hidden, hides && form.ruled.contains(id)) << id.toStdString();
                shown[id].append((hidden ? u"<hidden> "_qs : QString()) + idShownAs(text));
            };
            for (const QString &id : form.ruled)
                EXPECT_EQ(screen->commonCreateFunc->fieldView(id)->isHidden(), hides) << id.toStdString();
            for (const QString &id : singles)
                if (const QString text = single(screen, id)->shownValue(); !text.isEmpty())
                    shownAs(id, text);
            for (const QString &id : form.multiples)
                for (const QString &text : multiple(screen, id)->chipTexts())
                    shownAs(id, text);
            // Untouched, the ruled fields were hidden until "Yes" showed them, and show
            // empty, as the fields of a server form do: the site's mark went with the
            // hiding (a field whose options come only with the country chosen after takes
            // the marks of those).
            const char *singleShows = state.feed == Feed::Chosen || state.feed == Feed::ParentReopenedUnchanged
                                          ? form.chosen
                                      : (state.feed == Feed::Untouched || hides) && !form.ruled.contains(singleId)
                                          ? form.untouched
                                          : nullptr;
            EXPECT_EQ(shown.count(singleId) ? shown[singleId] : QStringList(),
                      singleShows ? QStringList{QString::fromLatin1(singleShows)} : QStringList());
            for (const QString &id : form.multiples)
                if (state.feed == Feed::Emptied || (hides && form.ruled.contains(id)))
                    EXPECT_EQ(shown.count(id), 0u) << id.toStdString() << ": no mark comes back";

            const std::optional<Sent> created = createOnce(screen, webForm());
            ASSERT_TRUE(created);
            const Json &restValues = created->restValues;
            std::map<QString, QStringList> sentByWeb;
            for (const auto &[key, value] : testsite::UrlText::formFields(created->web.body))
                if (!value.empty() && (singles + form.multiples).contains(QString::fromStdString(key)))
                    sentByWeb[QString::fromStdString(key)].append(QString::fromStdString(value));
            std::map<QString, QStringList> sentByRest;
            std::function<void(const QString &, const Json &)> collect = [&](const QString &id, const Json &value) {
                if (value.isString() && !value.stringValue().isEmpty())
                    sentByRest[id].append(value.stringValue());
                if (value.isArray())
                    for (const Json &element : value.elements())
                        collect(id, element);
                if (value.isObject())
                    for (const auto &member : value.members())
                        collect(id, member.second);
            };
            for (const QString &id : singles + form.multiples)
                if (restValues.contains(id))
                    collect(id, restValues[id]);
            const auto written = [](const std::map<QString, QStringList> &ids) {
                std::string text;
                for (const auto &[id, values] : ids)
                    text += id.toStdString() + "=" + values.join(u',').toStdString() + " ";
                return text;
            };
            EXPECT_EQ(written(sentByWeb), written(shown)) << "web form";
            EXPECT_EQ(written(sentByRest), written(shown)) << "REST: " << restValues.dump().toStdString();
            if (!sentWithoutReload)
                sentWithoutReload = sentByRest;
            else
                EXPECT_EQ(written(sentByRest), written(*sentWithoutReload)) << "the same form sends the same";
            ASSERT_TRUE(closeAll());
        }
    }
}

// The desk booking (a country, an office and software that follow it, the site marking
// some software, desk wishes of their own), the business trip (a city found by typing under
// the country, languages the site marks) and the laptop order (a table of laptops, one
// marked, and a table of monitors, one marked), each again with a rule over the fields
// below the country.
INSTANTIATE_TEST_SUITE_P(
    Forms, CreateFieldsDataFeedValueStateSweepUiTest,
    ::testing::Combine(::testing::Values(ValueStateSweepFeedForm{"63", "customfield_10300", {"FR", "DE"}, "customfield_10301", "PAR", nullptr,
                                              {u"customfield_10302"_qs, u"customfield_10303"_qs}},
                      ValueStateSweepFeedForm{"63", "customfield_10300", {"FR", "DE"}, "customfield_10301", "PAR", nullptr,
                                              {u"customfield_10302"_qs, u"customfield_10303"_qs},
                                              {u"customfield_10301"_qs, u"customfield_10302"_qs}},
                      ValueStateSweepFeedForm{"66", "customfield_10300", {"FR", "DE"}, "customfield_10320", "LYO", nullptr,
                                              {u"customfield_10321"_qs}},
                      ValueStateSweepFeedForm{"66", "customfield_10300", {"FR", "DE"}, "customfield_10320", "LYO", nullptr,
                                              {u"customfield_10321"_qs},
                                              {u"customfield_10320"_qs, u"customfield_10321"_qs}},
                      ValueStateSweepFeedForm{"67", nullptr, {}, "customfield_10360", "L05", "L03", {u"customfield_10322"_qs}},
                      ValueStateSweepFeedForm{"67", nullptr, {}, "customfield_10360", "L05", "L03", {u"customfield_10322"_qs},
                                              {u"customfield_10360"_qs, u"customfield_10322"_qs}}),
                       ::testing::Range(0, CreateFieldsDataFeedValueStateSweepUiTest::kStates)),
    [](const ::testing::TestParamInfo<std::tuple<ValueStateSweepFeedForm, int>> &info) {
        const ValueStateSweepFeedForm &form = std::get<0>(info.param);
        return std::string("RequestType") + form.requestType + (form.ruled.isEmpty() ? "" : "WithARule") + "_State"
               + std::to_string(std::get<1>(info.param));
    });

} // namespace
