#include "DemoFormWalkFixture.h"

#include "form/engine/BundleFieldView.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/FieldWidget.h"
#include "form/fields/choice/CascadingPicker.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/people/SingleUserPicker.h"
#include "form/fields/text/DatePicker.h"
#include "form/fields/text/TextFamilyField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>

#include <functional>

namespace {

using platform::Json;
using testsite::Reply;

// A reset is the engine's or a rule's act and reports nothing; the row's cross is the
// user's, and empties the field in the form as the row shows it. Walked over every kind of
// field the engine makes, on the demo site's forms.
class CreateFieldsResetUiTest : public DemoFormWalkFixture {
protected:
    // Whatever a change started settles: the pauses before dependants reload, their answers.
    void settle()
    {
        // Data-feed answers are read on a worker, after their request has left the client.
        for (int round = 0; round < 3; ++round) {
            services->clock().advance(1000);
            QTest::qWaitFor([&] { return services->http().inFlight().isEmpty(); }, 5000);
            QTest::qWait(5);
        }
    }

    static QList<FieldRecordList::Record> allRecords(const FieldRecordList &records)
    {
        QList<FieldRecordList::Record> all;
        for (const auto &record : records.records()) {
            all.append(record);
            if (auto *row = qobject_cast<BundleFieldView *>(record.get()))
                all.append(allRecords(*row->bundleStackView));
        }
        return all;
    }

    // A value given as the row's own pick gives it (a typed text, a day, an option, a
    // person or object); the text the row then shows for it. None for a kind without a cross.
    static std::optional<QString> give(FieldRecord &record)
    {
        if (auto *text = qobject_cast<TextFamilyField *>(&record)) {
            const QString typed = record.fieldKind == QLatin1StringView("number") ? u"4711"_qs : u"Wheel clamp"_qs;
            text->editingEnded(typed);
            return typed;
        }
        if (auto *date = qobject_cast<DatePicker *>(&record)) {
            date->applyPickedDate(QDateTime(QDate(2027, 3, 9), QTime(10, 30)));
            return u"2027"_qs;
        }
        if (auto *select = qobject_cast<SingleSelect *>(&record)) {
            for (const MultiSingleSelectDataHolder &option : std::as_const(select->arrayValues))
                if (!option.none && option.value && option.label && !option.label->isEmpty()) {
                    select->optionChosen(option);
                    return option.label;
                }
            return std::nullopt;
        }
        if (auto *cascading = qobject_cast<CascadingPicker *>(&record)) {
            for (const MultiSingleSelectDataHolder &option : std::as_const(cascading->arrayHolder))
                if (!option.none && option.value && option.label && !option.label->isEmpty()) {
                    cascading->applyPicked(option, std::nullopt);
                    return option.label;
                }
            return std::nullopt;
        }
        if (auto *person = qobject_cast<SingleUserPicker *>(&record)) {
            UserPickerDataHolder chosen;
            chosen.Id = u"90001"_qs;
            chosen.anyObject = u"OBJ-90001"_qs;
            chosen.displayName = u"Quentin Quarry"_qs;
            person->choose(chosen);
            return chosen.displayName;
        }
        return std::nullopt;
    }

    // Every text the row shows.
    static QStringList shownTexts(QWidget *row)
    {
        QStringList texts;
        for (auto *label : row->findChildren<QLabel *>())
            if (label->isVisibleTo(row))
                texts.append(label->text());
        for (auto *line : row->findChildren<QLineEdit *>())
            texts.append(line->text());
        for (auto *area : row->findChildren<QTextEdit *>())
            texts.append(area->toPlainText());
        for (auto *area : row->findChildren<QPlainTextEdit *>())
            texts.append(area->toPlainText());
        return texts;
    }

    static bool showsText(QWidget *row, const QString &text)
    {
        const QStringList texts = shownTexts(row);
        return std::any_of(texts.cbegin(), texts.cend(), [&text](const QString &shown) { return shown.contains(text); });
    }

    // The row of record, scrolled to so that it is built on screen.
    static FieldWidget *rowOf(CreateFields *screen, const FieldRecordList::Record &record)
    {
        const int row = screen->commonCreateFunc->stackView->rowOf(record.get());
        if (row < 0)
            return nullptr;
        screen->scrollView->scrollToRow({0, row}, platform::TableView::ScrollPosition::Middle);
        QTest::qWait(0);
        return UiDriver::findByName<FieldWidget>(screen->scrollView->viewport(), record->id());
    }
};

// A reset, as the engine or a rule sends it: nothing reaches the engine.
TEST_F(CreateFieldsResetUiTest, AResetReportsNothing)
{
    QSet<QString> reset;
    QStringList unloaded;
    int forms = 0;
    for (const QString &portal : listedPortals(false)) {
        walkPortal(
            portal,
            [&](CreateFields *screen, const QString &form) {
                CreateFunc &engine = *screen->commonCreateFunc;
                settle();
                for (const auto &record : allRecords(*engine.stackView)) {
                    if (record->fieldKind.isEmpty())
                        continue;
                    reset.insert(record->fieldKind);
                    const std::string what = form.toStdString() + ", " + record->fieldKind.toStdString() + " "
                                             + record->id().toStdString();
                    // What an earlier reset set going is over before this one.
                    settle();
                    const QString held = engine.dictionary[record->id()].toText()
                                         + engine.paramArrayWithWebApi[record->id()].toText();
                    int reports = 0;
                    std::string last;
                    const FieldRecord::Selection handler = record->selection;
                    record->selection = [&reports, &last, handler](const Json &value) {
                        ++reports;
                        last = value.dump().toStdString();
                        if (handler)
                            handler(value);
                    };
                    record->resetView();
                    settle();
                    record->selection = handler;
                    EXPECT_EQ(reports, 0) << what << " reported " << last << " as it was reset";
                    EXPECT_EQ(engine.dictionary[record->id()].toText() + engine.paramArrayWithWebApi[record->id()].toText(),
                              held)
                        << what << ": the reset changed what the form holds";
                }
            },
            unloaded, forms);
    }
    ASSERT_TRUE(unloaded.isEmpty()) << unloaded.join(u'\n').toStdString();
    for (const CreateFunc::FieldKind &kind : CreateFunc::fieldKinds())
        EXPECT_TRUE(reset.contains(kind.name)) << "no field of the kind " << kind.name.toStdString() << " was reset";
}

// The row's cross, pressed by the user: the row shows empty, neither body sends it.
TEST_F(CreateFieldsResetUiTest, TheRowsCrossEmptiesBothBodies)
{
    QStringList unloaded;
    int forms = 0;
    QSet<QString> crossed;
    QSet<QString> sent;
    QHash<QString, QString> seen;
    for (const QString &portal : listedPortals(false)) {
        walkPortal(
            portal,
            [&](CreateFields *screen, const QString &form) {
                CreateFunc &engine = *screen->commonCreateFunc;
                QStringList cleared;
                QSet<QString> clearedKinds;
                bool fillable = true;
                settle();
                for (const auto &record : engine.stackView->records()) {
                    if (record->fieldKind.isEmpty() || record->isHidden())
                        continue;
                    const std::string what = form.toStdString() + ", " + record->fieldKind.toStdString() + " "
                                             + record->id().toStdString();
                    const std::optional<QString> given = give(*record);
                    seen.insert(record->fieldKind, form + (record->isRequired() ? u" (required)"_qs : QString()));
                    if (!given) {
                        // A field this walk cannot fill keeps the form from being sent if it is required.
                        fillable = fillable && !record->isRequired();
                        continue;
                    }
                    settle();
                    FieldWidget *row = rowOf(screen, record);
                    ASSERT_NE(row, nullptr) << what;
                    ASSERT_TRUE(showsText(row, *given)) << what << " does not show " << given->toStdString();
                    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie())) << what;
                    settle();
                    row = rowOf(screen, record);
                    ASSERT_NE(row, nullptr) << what;
                    EXPECT_FALSE(showsText(row, *given)) << what << " still shows " << given->toStdString();
                    crossed.insert(record->fieldKind);
                    // A required field takes a value again, so that the form can go.
                    if (record->isRequired()) {
                        give(*record);
                        settle();
                        continue;
                    }
                    cleared.append(record->id());
                    clearedKinds.insert(record->fieldKind);
                }
                if (cleared.isEmpty() || !fillable)
                    return;
                const std::string webForm = "/servicedesk/customer/portal/" + screen->portalId.toStdString()
                                            + "/create/" + screen->requestTypeId.toStdString();
                site.clearRequests();
                site.script("POST", webForm, Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"), 1);
                pressCreate(screen);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(kRestCreate).empty(); }, 10000))
                    << form.toStdString() << (alert() ? ": " + alert()->alertTitle().toStdString() : std::string());
                const auto web = site.requestsTo(webForm);
                ASSERT_EQ(web.size(), 1u) << form.toStdString();
                const std::set<std::string> names = webNames(web[0]);
                const Json restValues = bodyOf(site.requestsTo(kRestCreate)[0])["requestFieldValues"];
                for (const QString &id : std::as_const(cleared)) {
                    EXPECT_EQ(names.count(id.toStdString()), 0u) << form.toStdString() << ", web form sends " << id.toStdString();
                    EXPECT_FALSE(restValues.contains(id))
                        << form.toStdString() << ", REST sends " << id.toStdString() << ": " << restValues.dump().data();
                }
                sent.unite(clearedKinds);
                ASSERT_TRUE(QTest::qWaitFor([&] { return shownDetails(screen) != nullptr; }, 10000)) << form.toStdString();
                screen->presentedViewController()->dismiss(false);
                ASSERT_TRUE(QTest::qWaitFor([&] { return screen->presentedViewController() == nullptr; }, 3000));
            },
            unloaded, forms);
    }
    // Every kind whose row has a cross: texts, dates, selects, cascading, a person or an
    // object. The demo's one Insight object field is required: its form goes only with it.
    struct Crossed {
        const char *kind;
        bool sentWithout;
    };
    for (const Crossed &kind : {Crossed{"textLine", true}, Crossed{"textArea", true}, Crossed{"number", true},
                                Crossed{"date", true}, Crossed{"dateTime", true}, Crossed{"singleSelect", true},
                                Crossed{"organisation", true}, Crossed{"cascadingSelect", true},
                                Crossed{"singleUser", true}, Crossed{"reporter", true},
                                Crossed{"singleAssetObject", true}, Crossed{"insightSingleObject", false}}) {
        const QString name = QString::fromLatin1(kind.kind);
        EXPECT_TRUE(crossed.contains(name)) << "no " << kind.kind << " was cleared by its cross; seen on "
                                            << seen.value(name).toStdString();
        if (kind.sentWithout)
            EXPECT_TRUE(sent.contains(name)) << "no form sent after a " << kind.kind << " was cleared";
    }
}

} // namespace
