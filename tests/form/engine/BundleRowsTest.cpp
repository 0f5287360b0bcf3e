#include "FormEngineFixture.h"

#include "form/engine/BundleFieldView.h"

namespace {

using platform::Json;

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
            out << QString(r->addButtonHidden() ? "-" : "a") + QString(r->deleteButtonHidden() ? "-" : "d");
        }
        return out.join(u' ');
    }

    QByteArray tree(int id) const
    {
        Json bundle = engine->bundleFieldCondition[QStringLiteral("com.deviniti.extension.bundledfield_%1").arg(id)];
        return bundle.dump();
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
