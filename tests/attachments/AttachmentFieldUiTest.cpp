/*
 * Works the attachment field through its visible row: title and required mark, the error area, the
 * cells for items, and the alerts a user has to answer. A test places a field in the shared
 * fixture, may change it through its methods or by clicking the row's own buttons, and then reads
 * the widgets. Pending events run before places() collects the cells, and an alert is waited for
 * before it is inspected. A row can be built repeatedly for one field, so items and results have
 * to live in the field and not in the widget.
 */
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/AttachmentCell.h"
#include "form/fields/ValidationErrorArea.h"
#include "support/FieldViewsFixture.h"
#include "support/ValidationRule.h"
#include "ui/DefaultPopUp.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

namespace {

using platform::Json;

class AttachmentFieldUiTest : public FieldViewsFixture {
protected:
    std::shared_ptr<AttachmentField> placed(const QList<Json> &rules, bool required = false,
                                            const QString &description = {})
    {
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Photos of the damage");
        settings.descriptionHtml = description;
        settings.required = required;
        settings.rules = rules;
        return place(std::make_shared<AttachmentField>(settings));
    }

    // The row of the first record is the one used, so a test that places a second field has to
    // clear records first, or it would go on reading the old row.
    AttachmentFieldWidget *row() { return rowOf<AttachmentFieldWidget>(records.at(0).get()); }

    // Pending events run first so that cells just added or removed are accounted for. Hidden cells
    // are left out, and sorting by x gives the order from left to right, which findChildren does
    // not promise.
    QList<AttachmentCell *> places()
    {
        QCoreApplication::processEvents();
        QList<AttachmentCell *> shown;
        for (auto *place : row()->collectionView()->widget()->findChildren<AttachmentCell *>()) {
            if (place->isVisible())
                shown.append(place);
        }
        std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        return shown;
    }

    // A local file of the given number of bytes.
    QUrl fileOf(const QString &name, qint64 bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, '\0'));
        return QUrl::fromLocalFile(file.fileName());
    }

    QTemporaryDir folder;
};

TEST_F(AttachmentFieldUiTest, TheRowShowsTheTitleTheRequiredMarkAndTheDescription)
{
    struct Case {
        const char *label;
        bool required;
        QList<Json> rules;
        QString description;
        bool marked;
    };
    const Case cases[] = {
        {"plain", false, {}, QString(), false},
        {"required by the form", true, {}, QStringLiteral("<p>Up to <b>three</b> photos.</p>"), true},
        {"required by the add-on", false, {rule("required")}, QString(), true},
    };
    for (const Case &c : cases) {
        records.clear();
        auto field = placed(c.rules, c.required, c.description);
        AttachmentFieldWidget *widget = row();
        ASSERT_NE(widget, nullptr) << c.label;
        // The mark can come from the form's setting or from the add-on's rule; either is enough,
        // and the accessible name and the title have to agree on it.
        EXPECT_EQ(widget->buttonAddAttachment()->accessibleName(),
                  c.marked ? QStringLiteral("Photos of the damage *") : QStringLiteral("Photos of the damage"))
            << c.label;
        EXPECT_EQ(widget->addAttachmentTitle()->text().contains(QStringLiteral(" *")), c.marked) << c.label;
        EXPECT_EQ(widget->infoIconButton()->isVisible(), !c.description.isEmpty()) << c.label;
        EXPECT_FALSE(widget->buttonRetry()->isVisible()) << c.label;
        EXPECT_FALSE(widget->viewError()->isVisible()) << c.label << ": nothing shown before a change";
        if (c.description.isEmpty())
            continue;
        ASSERT_TRUE(UiDriver::click(widget->infoIconButton()));
        platform::AlertController *alert = waitForAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), text("description"));
        ASSERT_TRUE(alert->triggerAction(text("ok")));
    }

    // Without a title of its own the field reads as the add action.
    records.clear();
    AttachmentField::Settings untitled;
    untitled.fieldId = QStringLiteral("attachment");
    place(std::make_shared<AttachmentField>(untitled));
    EXPECT_EQ(row()->buttonAddAttachment()->accessibleName(), text("addAttachment"));
}

TEST_F(AttachmentFieldUiTest, BothRulesFailingShowTheSizeMessageAndTheListOfAll)
{
    auto field = placed({rule("required"), rule("maxAttachmentSize", Json("500"))});
    field->addDocument(QUrl::fromLocalFile(QStringLiteral("/files/big.pdf")), QString(), false, QStringLiteral("501"));
    ASSERT_EQ(places().size(), 1);
    ASSERT_TRUE(UiDriver::click(places().first()->removeButton()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(places().isEmpty());
    // The total is recounted to nothing: only the required rule fails now.
    EXPECT_TRUE(row()->viewError()->isVisible());
    EXPECT_EQ(row()->viewError()->validationFirstMessage()->text(), text("isRequiredMessage"));
    EXPECT_FALSE(row()->viewError()->validationButton()->isVisible());

    // Both failing: the size message stands, the other is counted.
    field->dynamicValidationSize = 600;
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    // The last character of the message is cut and a comma put there, because a count follows: two
    // rules fail and one is shown, so the button says 2 - 1 = 1 more.
    EXPECT_EQ(row()->viewError()->validationFirstMessage()->text(),
              text("fieldExceedSize").arg(QStringLiteral("500")).chopped(1) + QLatin1Char(','));
    EXPECT_EQ(row()->viewError()->validationButton()->text(), QStringLiteral("1 ") + text("moreErrors"));

    ASSERT_TRUE(UiDriver::click(row()->viewError()->validationButton()));
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    auto *list = qobject_cast<DefaultPopUp *>(alert->contentViewController());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->tableValue().size(), 2);
    EXPECT_EQ(list->tableValue()[0].key, QStringLiteral("unValid"));
    EXPECT_EQ(list->tableValue()[1].name, text("fieldExceedSize").arg(QStringLiteral("500")));
    ASSERT_TRUE(alert->triggerAction(text("cancel")));
}

TEST_F(AttachmentFieldUiTest, ARowBuiltAgainKeepsItsResultsAndItems)
{
    auto field = placed({rule("required"), rule("maxAttachmentSize", Json("500"))});
    field->addDocument(QUrl::fromLocalFile(QStringLiteral("/files/a.pdf")), QString(), false, QStringLiteral("10"));
    // Each pass makes a fresh widget and deletes it at the end, while the field lives on. If
    // building appended results or items, ten passes would leave far more than the 2 and 1
    // expected below.
    for (int scroll = 0; scroll < 10; ++scroll) {
        std::unique_ptr<QWidget> shown(field->makeWidget());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(field->dynamicFieldCloudValidation.size(), 2);
    EXPECT_EQ(field->collectionViewContentArray.size(), 1);
    std::unique_ptr<QWidget> again(field->makeWidget());
    auto *widget = qobject_cast<AttachmentFieldWidget *>(again.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->collectionView()->widget()->findChildren<AttachmentCell *>().size(), 1);
    EXPECT_EQ(widget->collectionView()->widget()->findChildren<AttachmentCell *>().first()->accessibleName(),
              QStringLiteral("a.pdf"));
}

TEST_F(AttachmentFieldUiTest, AVideoOverTheSizeRuleIsRefusedWithExceedSize)
{
    auto field = placed({rule("maxAttachmentSize", Json("500"))});
    // 500000 bytes count as 500 kilobytes, which equals the limit and is accepted. The next file
    // counts as 501 and is over the limit by itself; the total with it would be 1001.
    ASSERT_TRUE(field->addVideo(fileOf(QStringLiteral("fits.mp4"), 500000), false));
    EXPECT_EQ(field->collectionViewContentArray.first().fileSize, QStringLiteral("500"));
    EXPECT_EQ(field->dynamicValidationSize, 500);
    EXPECT_EQ(reports.size(), 1);

    EXPECT_FALSE(field->addVideo(fileOf(QStringLiteral("over.mp4"), 501000), false));
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), QStringLiteral("Exceed size"));
    EXPECT_EQ(alert->message(), QString());
    ASSERT_EQ(alert->actions().size(), 1);
    EXPECT_TRUE(alert->triggerAction(QStringLiteral("Ok")));
    // The refusal has to leave everything as it was after the first video: one item, a total of
    // 500 and one report. A total raised for a refused file would make later checks fail without
    // an item to remove.
    EXPECT_EQ(field->collectionViewContentArray.size(), 1);
    EXPECT_EQ(field->dynamicValidationSize, 500);
    EXPECT_EQ(reports.size(), 1) << "a refusal changes nothing";
    EXPECT_EQ(places().size(), 1);
}

} // namespace
