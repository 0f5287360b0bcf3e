#include "DemoFormWalkFixture.h"

#include "AddonServiceRoutes.h"
#include "form/engine/BundleFieldView.h"

#include <QSet>

namespace {

using platform::Json;

// Every kind of field the form engine makes must stand on one of the demo's forms, on each
// kind of site, or a person trying the demo cannot meet it; the kinds come from the engine's
// own list.
class DemoFieldCensusUiTest : public DemoFormWalkFixture {
protected:
    struct Census {
        // Kind name -> the first form that offered it.
        QHash<QString, QString> kinds;
        // The listed forms that did not load, with what they showed instead.
        QStringList unloaded;
        int forms = 0;
    };

    static void collect(const FieldRecordList &records, const QString &form, Census &census)
    {
        for (const auto &record : records.records()) {
            if (!record->fieldKind.isEmpty() && !census.kinds.contains(record->fieldKind))
                census.kinds.insert(record->fieldKind, form);
            if (auto *row = qobject_cast<BundleFieldView *>(record.get()))
                collect(*row->bundleStackView, form, census);
        }
    }

    Census walk(bool cloud)
    {
        Census census;
        for (const QString &portal : listedPortals(cloud))
            walkPortal(
                portal,
                [&census](CreateFields *screen, const QString &form) {
                    collect(*screen->commonCreateFunc->stackView, form, census);
                },
                census.unloaded, census.forms);
        return census;
    }

    static void expectEveryKind(const Census &census, bool cloud)
    {
        EXPECT_GT(census.forms, 0);
        EXPECT_TRUE(census.unloaded.isEmpty()) << "listed request types whose form does not load:\n"
                                               << census.unloaded.join(u'\n').toStdString();
        const char *site = cloud ? "cloud" : "server";
        for (const CreateFunc::FieldKind &kind : CreateFunc::fieldKinds()) {
            if (cloud && !kind.onCloud)
                continue;
            EXPECT_TRUE(census.kinds.contains(kind.name))
                << "no request type that a portal of the " << site << " demo site lists offers a field of the kind \""
                << kind.name.toStdString() << "\"";
        }
    }
};

TEST_F(DemoFieldCensusUiTest, EveryKindOfFieldStandsOnARequestTypeTheServerSitesPortalsList)
{
    expectEveryKind(walk(false), false);
}

TEST_F(DemoFieldCensusUiTest, EveryKindOfFieldACloudFormCanHoldStandsOnARequestTypeTheCloudSitesPortalsList)
{
    useCloudSite();
    expectEveryKind(walk(true), true);
}

} // namespace
