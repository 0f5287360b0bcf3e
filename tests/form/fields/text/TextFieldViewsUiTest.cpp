#include "support/FieldViewsFixture.h"
#include "support/ValidationRule.h"

#include "form/fields/DescriptionCreateViewsPopUp.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/ValidationErrorArea.h"
#include "form/fields/text/NumberTextField.h"
#include "form/fields/text/TextFieldView.h"
#include "form/fields/text/TextFieldWidget.h"
#include "form/fields/text/TextViewView.h"
#include "form/fields/text/TextViewWidget.h"
#include "platform/ui/Fonts.h"
#include "ui/DefaultPopUp.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

using platform::Json;

class TextFieldViewsUiTest : public FieldViewsFixture {
protected:
    std::shared_ptr<TextFieldView> textField(const QString &id, const QList<Json> &rules = {},
                                             const std::optional<QString> &defaultObject = std::nullopt,
                                             const std::optional<QString> &kept = std::nullopt, bool isUrl = false,
                                             const std::optional<QString> &description = std::nullopt)
    {
        return place(std::make_shared<TextFieldView>(id, description, false, true, QStringLiteral("Summary"),
                                                     defaultObject, std::nullopt, std::nullopt, rules, isUrl, kept));
    }

    std::shared_ptr<NumberTextField> numberField(const QString &id, const std::optional<QList<Json>> &rules)
    {
        return place(std::make_shared<NumberTextField>(id, std::nullopt, false, true, QStringLiteral("Seats"),
                                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                       std::nullopt, rules));
    }
};

TEST_F(TextFieldViewsUiTest, AKeptTextBeatsTheDefaultAndIsReportedOnceAtInstall)
{
    auto field = textField(QStringLiteral("summary"), {}, QStringLiteral("Printer"), QStringLiteral("Laptop"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first(), Json("Laptop"));

    auto *row = rowOf<TextFieldWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->textView()->text(), QStringLiteral("Laptop"));
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::filledTitleTop);
    EXPECT_EQ(row->chrome()->labelTitle()->font().pixelSize() > 0 ? row->chrome()->labelTitle()->font().pixelSize()
                                                                   : int(row->chrome()->labelTitle()->font().pointSizeF()),
              14);
}

TEST_F(TextFieldViewsUiTest, AnEmptyFieldReportsNothingAndTypingReportsEveryChange)
{
    auto field = textField(QStringLiteral("customfield_10010"));
    EXPECT_TRUE(reports.isEmpty());
    auto *row = rowOf<TextFieldWidget>(field.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
    EXPECT_FALSE(row->textView()->isVisible());

    // A tap opens the field for typing.
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    ASSERT_TRUE(row->textView()->isVisible());
    ASSERT_TRUE(UiDriver::type(row->textView(), QStringLiteral("ab")));
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1], Json("ab"));
    EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json("ab")));

    // The clear button empties the field, shows it empty and reports that it has no value.
    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    EXPECT_TRUE(reports.last().isNull());
    EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json("")));
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);
    EXPECT_FALSE(field->userAssignedData.has_value());
}

TEST_F(TextFieldViewsUiTest, AUrlFieldGainsTheUrlRuleAndANumberFieldNever)
{
    auto url = textField(QStringLiteral("customfield_1"), {rule("required")}, std::nullopt, std::nullopt, true);
    ASSERT_EQ(url->validations.size(), 2);
    EXPECT_EQ(url->validations[1], Json::object().set("name", Json("url")));
    // A "required" result marks the field required at once.
    EXPECT_TRUE(url->isRequired());

    auto number = numberField(QStringLiteral("customfield_2"), QList<Json>{rule("integer")});
    EXPECT_EQ(number->validations.size(), 1);
    auto bare = numberField(QStringLiteral("customfield_3"), std::nullopt);
    EXPECT_EQ(bare->validations.size(), 0);
    EXPECT_TRUE(bare->checkIfDynamicFieldsValid());
}

TEST_F(TextFieldViewsUiTest, ANumberFieldKeepsAnyTextAndOnlyItsRulesComplain)
{
    auto number = numberField(QStringLiteral("customfield_2"), QList<Json>{rule("integer")});
    auto *row = rowOf<TextFieldWidget>(number.get());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    ASSERT_TRUE(UiDriver::type(row->textView(), QStringLiteral("12abc")));
    EXPECT_EQ(row->textView()->text(), QStringLiteral("12abc"));
    EXPECT_EQ(reports.last(), Json("12abc"));
    EXPECT_EQ(number->fieldValues(), Json::object().set("checked", Json("12abc")));

    EXPECT_FALSE(number->checkIfDynamicFieldsValid());
    ValidationErrorArea *area = row->chrome()->viewError();
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->height(), ValidationErrorArea::shownHeight);
    EXPECT_EQ(area->validationFirstMessage()->text(), text("isNumber"));
    EXPECT_FALSE(area->validationButton()->isVisible());

    // Mending the text mends the verdict: the rules read the text the form will send.
    row->textView()->selectAll();
    ASSERT_TRUE(UiDriver::type(row->textView(), QStringLiteral("12")));
    EXPECT_TRUE(number->checkIfDynamicFieldsValid());
    EXPECT_FALSE(area->isVisible());

    // A server site runs no add-on rules: nothing complains.
    signInTo(QString::fromLatin1(kServer));
    auto onServer = numberField(QStringLiteral("customfield_4"), QList<Json>{rule("integer")});
    EXPECT_TRUE(onServer->checkIfDynamicFieldsValid());
}

TEST_F(TextFieldViewsUiTest, TheErrorAreaShowsTheFirstSpecificFailureAndCountsTheRest)
{
    auto field = textField(QStringLiteral("summary"), {rule("required"), rule("minLength", Json("3"))});
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    auto *row = rowOf<TextFieldWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ValidationErrorArea *area = row->chrome()->viewError();
    QString sentence = text("minLength").arg(QStringLiteral("3"));
    ASSERT_TRUE(sentence.endsWith(QLatin1Char('.')));
    sentence.chop(1);
    EXPECT_EQ(area->validationFirstMessage()->text(), sentence + QStringLiteral(","));
    ASSERT_TRUE(area->validationButton()->isVisible());
    EXPECT_EQ(area->validationButton()->text(), QStringLiteral("1 ") + text("moreErrors"));
    EXPECT_TRUE(area->validationButton()->font().underline());

    // The button lists every result, passing ones too.
    ASSERT_TRUE(UiDriver::click(area->validationButton()));
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    auto *list = qobject_cast<DefaultPopUp *>(alert->contentViewController());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->tableValue().size(), 2);
    EXPECT_EQ(list->tableValue()[0].key, QStringLiteral("unValid"));
    EXPECT_EQ(list->tableValue()[1].name, text("minLength").arg(QStringLiteral("3")));
    ASSERT_TRUE(alert->triggerAction(text("cancel")));

    auto onlyRequired = textField(QStringLiteral("customfield_9"), {rule("required")});
    EXPECT_FALSE(onlyRequired->checkIfDynamicFieldsValid());
    auto *second = rowOf<TextFieldWidget>(onlyRequired.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->chrome()->viewError()->validationFirstMessage()->text(), text("isRequiredMessage"));
    EXPECT_FALSE(second->chrome()->viewError()->validationButton()->isVisible());
}

TEST(ValidationErrorAreaTest, TheFirstMessageContinuesIntoTheCountOfTheRest)
{
    const struct {
        const char16_t *message;
        const char16_t *shown;
    } cases[] = {
        {u"Enter at least 3 characters.", u"Enter at least 3 characters,"},
        {u"No stop", u"No stop,"},
        {u"Wait...", u"Wait...,"},
        {u"\u81f3\u5c11\u8f93\u5165 3 \u4e2a\u5b57\u7b26\u3002", u"\u81f3\u5c11\u8f93\u5165 3 \u4e2a\u5b57\u7b26\uff0c"},
        {u"", u","},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValidationErrorArea::followedByMore(QString::fromUtf16(c.message)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.message).toStdString();
}

// A rule's requirement comes and goes with its mark.
TEST_F(TextFieldViewsUiTest, TheRequiredMarkComesAndGoesAndARulesRequirementWithIt)
{
    auto field = textField(QStringLiteral("summary"));
    auto *row = rowOf<TextFieldWidget>(field.get());
    ASSERT_NE(row, nullptr);
    field->requiredField(true);
    EXPECT_EQ(row->chrome()->labelTitle()->accessibleName(), QStringLiteral("Summary *"));
    EXPECT_TRUE(field->isRequired());
    field->requiredField(false);
    EXPECT_EQ(row->chrome()->labelTitle()->accessibleName(), QStringLiteral("Summary"));
    EXPECT_FALSE(field->isRequired());
}

// A screen reader reads the box one types in by the field's title above it, as the eye does,
// with the required mark while it shows.
TEST_F(TextFieldViewsUiTest, AScreenReaderHearsEachEditorByItsFieldsTitle)
{
    auto line = textField(QStringLiteral("summary"));
    auto lines = place(std::make_shared<TextViewView>(QStringLiteral("description"), std::nullopt, false, true,
                                                      QStringLiteral("Description"), std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt));
    QWidget *lineEditor = rowOf<TextFieldWidget>(line.get())->textView();
    QWidget *linesEditor = rowOf<TextViewWidget>(lines.get())->textView();
    const auto heard = [](QWidget *editor) {
        return QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name);
    };
    EXPECT_EQ(heard(lineEditor), QStringLiteral("Summary"));
    EXPECT_EQ(heard(linesEditor), QStringLiteral("Description"));
    line->requiredField(true);
    EXPECT_EQ(heard(lineEditor), QStringLiteral("Summary *"));
    line->requiredField(false);
    EXPECT_EQ(heard(lineEditor), QStringLiteral("Summary"));
}

TEST_F(TextFieldViewsUiTest, TheDescriptionButtonShowsOnlyWithADescriptionAndOpensCentredText)
{
    auto plain = textField(QStringLiteral("summary"), {}, std::nullopt, std::nullopt, false, QString());
    auto *plainRow = rowOf<TextFieldWidget>(plain.get());
    ASSERT_NE(plainRow, nullptr);
    EXPECT_FALSE(plainRow->chrome()->buttonDescription()->isVisible());

    auto described = textField(QStringLiteral("environment"), {}, std::nullopt, std::nullopt, false,
                               QStringLiteral("<b>Where</b> it <a href=\"https://example.com\">happens</a>"
                                              "<img src=\"https://tracker.example.com/pixel.png\">"));
    auto *row = rowOf<TextFieldWidget>(described.get());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonDescription()));
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), text("description"));
    auto *content = qobject_cast<DescriptionCreateViewsPopUp *>(alert->contentViewController());
    ASSERT_NE(content, nullptr);
    QTextEdit *view = content->textView();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Where it happens"));
    EXPECT_TRUE(view->isReadOnly());
    QTextCursor cursor(view->document());
    cursor.setPosition(2);
    EXPECT_EQ(cursor.blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(cursor.charFormat().font().pixelSize() > 0 ? cursor.charFormat().font().pixelSize()
                                                          : int(cursor.charFormat().font().pointSizeF()),
              16);
    EXPECT_FALSE(cursor.charFormat().font().bold());
    // The image of the description is not part of what is shown, so nothing is fetched.
    EXPECT_FALSE(view->toHtml().contains(QStringLiteral("tracker.example.com")));
    ASSERT_TRUE(alert->triggerAction(text("ok")));
}

TEST_F(TextFieldViewsUiTest, AScreenReaderHearsTheDescriptionAndClearButtonsByName)
{
    auto field = textField(QStringLiteral("environment"), {}, std::nullopt, std::nullopt, false,
                           QStringLiteral("Where it happens"));
    auto *row = rowOf<TextFieldWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    ASSERT_TRUE(UiDriver::type(row->textView(), QStringLiteral("lab")));
    ASSERT_TRUE(row->chrome()->buttonAccessorie()->isVisible());
    const QList<std::pair<QPushButton *, QString>> buttons{{row->chrome()->buttonDescription(), text("description")},
                                                           {row->chrome()->buttonAccessorie(), text("clearValue")}};
    for (const auto &[button, name] : buttons) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Button) << button->objectName().toStdString();
        EXPECT_EQ(face->text(QAccessible::Name), name) << button->objectName().toStdString();
    }
}

TEST_F(TextFieldViewsUiTest, AMultiLineFieldGrowsWithItsLinesAndShrinksOnReset)
{
    auto field = place(std::make_shared<TextViewView>(QStringLiteral("description"), std::nullopt, false, true,
                                                      QStringLiteral("Description"), std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt));
    auto *row = rowOf<TextViewWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(UiDriver::click(row->chrome()->labelTitle()));
    ASSERT_TRUE(UiDriver::type(row->textView(), QStringLiteral("one")));
    QCoreApplication::processEvents();
    const int oneLine = row->textView()->height();
    const int rowOneLine = row->height();
    // Each Return starts a line, as a user makes one.
    QTest::keyClick(row->textView(), Qt::Key_Return);
    ASSERT_TRUE(UiDriver::type(row->textView(), QStringLiteral("two")));
    QTest::keyClick(row->textView(), Qt::Key_Return);
    ASSERT_TRUE(UiDriver::type(row->textView(), QStringLiteral("three")));
    QTest::qWait(50);
    EXPECT_GT(row->textView()->height(), oneLine);
    // The list measured the row again.
    auto *shown = rowOf<TextViewWidget>(field.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->height(), rowOneLine);
    EXPECT_EQ(reports.last(), Json("one\ntwo\nthree"));
    EXPECT_EQ(field->fieldValues(), Json::object().set("checked", Json("one\ntwo\nthree")));

    field->resetView();
    QTest::qWait(50);
    shown = rowOf<TextViewWidget>(field.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(field->value().isNull());
    EXPECT_LE(shown->textView()->height(), oneLine);
}

} // namespace
