#include "FormEngineFixture.h"

#include "form/engine/BundleFieldView.h"

#include <limits>
#include <tuple>

namespace {

using platform::Json;

// A field whose value the conditions read as one chosen text.
class ReportingRecord : public FieldRecord {
public:
    ReportingRecord(const QString &id, const Json &checked) : FieldRecord(id), checked(checked) {}
    Json checked;
    Json fieldValues() const override { return Json::object().set("checked", checked); }
};

class BundleRowsTest : public FormEngineFixture {
protected:
    void SetUp() override { onSite(kCloud); }

    // Lays out bundles (id, minRows, maxRows; -1 for none) after `before` plain records.
    void layOut(const QList<std::tuple<int, int, int>> &bundles, int before = 1)
    {
        for (int i = 0; i < before; ++i)
            engine->stackView->append(std::make_shared<FieldRecord>(QStringLiteral("f%1").arg(i)));
        Json fields = Json::array();
        for (const auto &[id, minRows, maxRows] : bundles) {
            Json bundle = parsed(R"({"name":"Devices","subfields":{
                "model":{"type":"input","label":{"visible":true,"value":"Model"}},
                "kinds":{"type":"multiselect","label":{"visible":true,"value":"Kinds"}},
                "owner":{"type":"userpicker","label":{"visible":true,"value":"Owner"}}},
                "layout":[{"i":"model"},{"i":"kinds"},{"i":"owner"}]})");
            bundle.set("id", Json(id));
            if (minRows >= 0)
                bundle.set("minRows", Json(minRows));
            if (maxRows >= 0)
                bundle.set("maxRows", Json(maxRows));
            fields.append(Json::object().set("fieldId", Json(QStringLiteral("customfield_%1").arg(id))).set("bundledFields", bundle));
        }
        engine->buildFieldsFromCreatemeta(nullptr, Json::object().set("fields", fields), Json::array(),
                                          QStringLiteral("10"), QStringLiteral("7"), QStringLiteral("3"));
    }

    BundleFieldView *row(int position) const
    {
        return qobject_cast<BundleFieldView *>(engine->stackView->at(position).get());
    }

    // "a" shown or hidden for add, "d" for delete, per row from position on.
    QString buttons(int from, int count) const
    {
        QStringList out;
        for (int i = from; i < from + count; ++i) {
            const BundleFieldView *r = row(i);
            if (!r)
                return QStringLiteral("no row at %1").arg(i);
            out << QString(QChar(r->addButtonHidden() ? u'-' : u'a')) + QChar(r->deleteButtonHidden() ? u'-' : u'd');
        }
        return out.join(u' ');
    }

    QByteArray tree(int id) const
    {
        Json bundle = engine->bundleFieldCondition[QStringLiteral("com.deviniti.extension.bundledfield_%1").arg(id)];
        return bundle.dump();
    }

    // A bundle of one to three "model" rows whose conditions show it while T reads shown, a
    // field D that reads the bundle and a field M that reads its sub-field, laid out whole.
    void layOutConditioned(const char *shown)
    {
        engine->stackView->append(std::make_shared<ReportingRecord>(QStringLiteral("T"), Json(shown)));
        Json bundle = parsed(R"({"id":7,"name":"Devices","minRows":1,"maxRows":3,
            "subfields":{"model":{"type":"input","label":{"visible":true,"value":"Model"}}},
            "layout":[{"i":"model"}]})");
        const Json conditions =
            parsed(R"([[{"targetType":"radiobuttons","checkFunction":"isequal","targetId":"T","expectedValue":"shown"}]])");
        const Json fields = Json::array().append(
            Json::object().set("fieldId", Json("customfield_bundledField_7")).set("bundledFields", bundle).set("conditions", conditions));
        engine->dynamicFieldCondition.insert(QStringLiteral("D"), parsed(R"([[{"targetType":"multiselect",
            "checkFunction":"contains","targetId":"7","expectedValue":[]}]])").elements());
        engine->dynamicFieldCondition.insert(QStringLiteral("M"), parsed(R"([[{"targetType":"textfield",
            "checkFunction":"notempty","targetId":"model"}]])").elements());
        engine->stackView->append(std::make_shared<FieldRecord>(QStringLiteral("D")));
        engine->stackView->append(std::make_shared<FieldRecord>(QStringLiteral("M")));
        engine->buildFieldsFromCreatemeta(nullptr, Json::object().set("fields", fields), Json::array(),
                                          QStringLiteral("10"), QStringLiteral("7"), QStringLiteral("3"));
    }

    // What the user typed into a row's "model" sub-field.
    void type(int position, const QString &text) { row(position)->bundleStackView->at(0)->setValue(Json(text)); }
};

TEST_F(BundleRowsTest, RowsComeAndGoWithinTheLeastAndGreatestNumber)
{
    layOut({{7, 2, 3}});
    EXPECT_EQ(buttons(1, 2), QStringLiteral("a- a-"));
    type(1, QStringLiteral("first"));
    type(2, QStringLiteral("second"));

    row(1)->pressAdd();
    ASSERT_EQ(engine->stackView->count(), 4);
    EXPECT_EQ(buttons(1, 3), QStringLiteral("-d -d -d"));
    EXPECT_EQ(tree(7), QByteArray(R"({"sendFields":true,"model":["first","","second"],"kinds":[[],[],[]],"owner":[]})"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(row(i)->bundleFieldJson["rowsAdded"].intValue(), 3);
        EXPECT_EQ(row(i)->firstItemViewForBundle, row(1));
    }
    // A full bundle offers no add.
    row(3)->pressAdd();
    EXPECT_EQ(engine->stackView->count(), 4);

    // The new row's value lands at its own index.
    type(2, QStringLiteral("middle"));
    EXPECT_EQ(tree(7), QByteArray(R"({"sendFields":true,"model":["first","middle","second"],"kinds":[[],[],[]],"owner":[]})"));

    engine->deleteBundleRow(row(2));
    ASSERT_EQ(engine->stackView->count(), 3);
    EXPECT_EQ(buttons(1, 2), QStringLiteral("a- a-"));
    EXPECT_EQ(tree(7), QByteArray(R"({"sendFields":true,"model":["first","second"],"kinds":[[],[]],"owner":[]})"));
}

// A site may state any least number: the form starts with that many rows up to a bound, so
// a least number in the billions lays out at once instead of never.
TEST_F(BundleRowsTest, ALeastNumberOfRowsPastTheBoundStartsWithTheBound)
{
    const int most = BundleFieldView::mostRowsAtStart;
    const QList<std::pair<qint64, int>> cases{{0, 0}, {-5, 0}, {3, 3}, {most, most}, {most + 1, most},
                                               {2000000000, most}, {std::numeric_limits<qint64>::max(), most}};
    for (const auto &[least, rows] : cases) {
        SCOPED_TRACE(least);
        Json definition = Json::object();
        definition.set("minRows", Json(least));
        EXPECT_EQ(BundleFieldView::rowsAtStart(definition), rows);
    }
    layOut({{7, 2000000000, -1}}, 0);
    ASSERT_EQ(engine->stackView->count(), most);
    EXPECT_EQ(row(most - 1)->bundleFieldJson["rowsAdded"].intValue(), most);
}

TEST_F(BundleRowsTest, EqualLeastAndGreatestOfferNoButtons)
{
    layOut({{4, 2, 2}});
    EXPECT_EQ(buttons(1, 2), QStringLiteral("-- --"));
    EXPECT_EQ(row(1)->bundleLableTrailingtoDeleteButton(), 8);
    EXPECT_EQ(row(1)->addButtonTrailingToMainView(), 0);
}

TEST_F(BundleRowsTest, ABundleWithoutRowsKeepsItsTitleAndAddButton)
{
    layOut({{3, -1, -1}});
    ASSERT_EQ(engine->stackView->count(), 2);
    BundleFieldView *empty = row(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isRowless());
    EXPECT_EQ(empty->bundleLabel(), QStringLiteral("Devices"));
    EXPECT_EQ(buttons(1, 1), QStringLiteral("a-"));
    EXPECT_EQ(tree(3), QByteArray(R"({"sendFields":true})"));

    empty->pressAdd();
    ASSERT_EQ(engine->stackView->count(), 2);
    ASSERT_FALSE(row(1)->isRowless());
    EXPECT_EQ(buttons(1, 1), QStringLiteral("ad"));
    type(1, QStringLiteral("only"));
    EXPECT_EQ(tree(3), QByteArray(R"({"sendFields":true,"model":["only"],"kinds":[[]],"owner":[]})"));

    // Deleting the last row leaves the bundle's title and add, and empty lists.
    engine->deleteBundleRow(row(1));
    ASSERT_EQ(engine->stackView->count(), 2);
    ASSERT_TRUE(row(1)->isRowless());
    EXPECT_EQ(buttons(1, 1), QStringLiteral("a-"));
    EXPECT_EQ(tree(3), QByteArray(R"({"sendFields":true,"model":[],"kinds":[],"owner":[]})"));
    row(1)->pressAdd();
    EXPECT_EQ(tree(3), QByteArray(R"({"sendFields":true,"model":[""],"kinds":[[]],"owner":[]})"));
}

TEST_F(BundleRowsTest, RowsOfABundleBelowMoveButKeepTheirIndexes)
{
    layOut({{1, 1, -1}, {2, 2, -1}});
    ASSERT_EQ(engine->stackView->count(), 4);
    EXPECT_EQ(row(2)->bundleFieldJson["bundleFirstViewInStackView"].intValue(), 2);
    type(3, QStringLiteral("lower second"));

    row(1)->pressAdd();
    ASSERT_EQ(engine->stackView->count(), 5);
    EXPECT_EQ(row(3)->bundleFieldJson["bundleFirstViewInStackView"].intValue(), 3);
    EXPECT_EQ(row(4)->bundleFieldJson["bundleFirstViewInStackView"].intValue(), 3);
    type(4, QStringLiteral("still second"));
    EXPECT_EQ(tree(2), QByteArray(R"({"sendFields":true,"model":["","still second"],"kinds":[[],[]],"owner":[]})"));

    engine->deleteBundleRow(row(1));
    EXPECT_EQ(row(2)->bundleFieldJson["bundleFirstViewInStackView"].intValue(), 2);
    EXPECT_EQ(tree(1), QByteArray(R"({"sendFields":true,"model":[""],"kinds":[[]],"owner":[]})"));
}

TEST_F(BundleRowsTest, RowsAddedOrDeletedLaterAreJudgedLikeAChangeOfTheirBundle)
{
    layOutConditioned("shown");
    // T, D, M, then the bundle's first row.
    ASSERT_NE(row(3), nullptr);
    EXPECT_FALSE(row(3)->isHidden());
    const auto judged = [this] { return engine->extenderConditions().judged(); };
    // A change nothing reads: nothing is judged.
    engine->applyExtenderConditions(QStringLiteral("f0"));
    ASSERT_TRUE(judged().isEmpty());

    row(3)->pressAdd();
    ASSERT_EQ(engine->stackView->count(), 5);
    // The bundle's rows by its conditions, and what reads the bundle or its sub-field, in
    // form order.
    EXPECT_EQ(judged(), (QStringList{QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("7")}));
    EXPECT_FALSE(row(4)->isHidden());

    engine->applyExtenderConditions(QStringLiteral("f0"));
    engine->deleteBundleRow(row(4));
    ASSERT_EQ(engine->stackView->count(), 4);
    EXPECT_EQ(judged(), (QStringList{QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("7")}));
}

TEST_F(BundleRowsTest, ARowAddedToABundleItsConditionsHideTakesTheBundlesState)
{
    layOutConditioned("gone");
    ASSERT_NE(row(3), nullptr);
    EXPECT_TRUE(row(3)->isHidden());
    EXPECT_EQ(engine->bundleFieldCondition["com.deviniti.extension.bundledfield_7"]["sendFields"].boolean(), false);

    // However the add is reached, the new row is judged as its bundle: it neither shows
    // alone on the form nor turns the hidden bundle's values back on.
    row(3)->pressAdd();
    ASSERT_EQ(engine->stackView->count(), 5);
    EXPECT_TRUE(row(4)->isHidden());
    EXPECT_EQ(engine->bundleFieldCondition["com.deviniti.extension.bundledfield_7"]["sendFields"].boolean(), false);
}

TEST_F(BundleRowsTest, HiddenRowsAreNotSentShownOnesAre)
{
    layOut({{5, 1, -1}});
    engine->stackView->at(1)->setHidden(true);
    engine->stackView->at(1)->resetView();
    EXPECT_EQ(engine->bundleFieldCondition["com.deviniti.extension.bundledfield_5"]["sendFields"].boolean(), false);
    engine->stackView->at(1)->setHidden(false);
    engine->stackView->at(1)->resetView();
    EXPECT_EQ(engine->bundleFieldCondition["com.deviniti.extension.bundledfield_5"]["sendFields"].boolean(), true);
}

} // namespace
