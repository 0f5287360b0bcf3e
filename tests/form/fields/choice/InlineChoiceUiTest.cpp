#include "ChoiceFieldsFixture.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/choice/InlineChoiceWidget.h"
#include "platform/ui/AccessibilityAudit.h"
#include "platform/ui/NamedColors.h"
#include "ui/SelectTableViewCell.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {

using platform::Json;

const char *kSize = R"({"fieldId":"customfield_20","label":"Size","values":[
    {"id":"s","value":"Small"},{"id":"m","value":"Medium","selected":true},{"id":"l","value":"Large"}]})";

class InlineChoiceUiTest : public ChoiceFieldsFixture {
protected:
    InlineChoiceWidget *row(const FieldRecord *field) { return rowOf<InlineChoiceWidget>(field); }

    static QStringList shownRows(InlineChoiceWidget *widget)
    {
        QStringList rows;
        for (int i = 0; i < widget->cells().size(); ++i)
            rows.append((widget->markShownOn(i) ? u"(x) "_qs : u"( ) "_qs) + widget->cells().at(i)->labelTitle()->text());
        return rows;
    }

    bool tap(InlineChoiceWidget *widget, int index)
    {
        return index < widget->cells().size() && UiDriver::click(widget->cells().at(index));
    }
};

TEST_F(InlineChoiceUiTest, RadioRowsShowEveryOptionAndTheNoneRowWithoutScrolling)
{
    auto field = radioBox(kSize, std::nullopt, true);
    InlineChoiceWidget *widget = row(field.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(shownRows(widget), (QStringList{u"( ) Small"_qs, u"(x) Medium"_qs, u"( ) Large"_qs, u"( ) "_qs + text("none")}));
    EXPECT_EQ(widget->chrome()->labelTitle()->text(), u"Size"_qs);
    EXPECT_FALSE(widget->chrome()->buttonAccessorie()->isVisible()) << "chosen in place: nothing to open or clear";
    EXPECT_FALSE(widget->chrome()->lineView()->isVisible());
    // Every row is on screen inside the field, whose row grows to hold them.
    const QRgb secondary = platform::NamedColors::color(u"SecondaryColor"_qs).rgb();
    for (SelectTableViewCell *cell : widget->cells()) {
        EXPECT_TRUE(cell->isVisible());
        EXPECT_EQ(cell->imageViewCheckBox()->size(), QSize(InlineChoiceWidget::markSide, InlineChoiceWidget::markSide));
        // The mark is drawn in the secondary colour on nothing.
        const QImage mark = cell->imageViewCheckBox()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        int tinted = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                if (qAlpha(mark.pixel(x, y)) == 255 && (mark.pixel(x, y) & 0xFFFFFF) == (secondary & 0xFFFFFF))
                    ++tinted;
        EXPECT_GT(tinted, 0);
        EXPECT_EQ(qAlpha(mark.pixel(0, 0)), 0);
    }
    SelectTableViewCell *last = widget->cells().last();
    EXPECT_LE(last->mapTo(widget, QPoint(0, last->height())).y(), widget->height());

    ASSERT_EQ(reports.size(), 1);
    ASSERT_TRUE(tap(widget, 2));
    ASSERT_EQ(reports.size(), 2) << "a tap reports once";
    EXPECT_EQ(reports.last()["value"], Json("l"));
    EXPECT_EQ(shownRows(widget), (QStringList{u"( ) Small"_qs, u"( ) Medium"_qs, u"(x) Large"_qs, u"( ) "_qs + text("none")}));
    ASSERT_TRUE(tap(widget, 3));
    EXPECT_TRUE(reports.last().isNull());
    EXPECT_TRUE(widget->markShownOn(3));
    EXPECT_EQ(reports.size(), 3);
}

TEST_F(InlineChoiceUiTest, ARowRebuiltAfterScrollingShowsTheChoiceLeftInIt)
{
    auto field = radioBox(kSize, std::nullopt, true);
    ASSERT_TRUE(tap(row(field.get()), 0));
    // The row leaves the screen and comes back: a new widget draws the record.
    records.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(row(field.get()), nullptr);
    records.append(field);
    QCoreApplication::processEvents();
    InlineChoiceWidget *again = row(field.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(shownRows(again), (QStringList{u"(x) Small"_qs, u"( ) Medium"_qs, u"( ) Large"_qs, u"( ) "_qs + text("none")}));
}

TEST_F(InlineChoiceUiTest, RequiredRadioShowsTheMarkAndOffersNoNone)
{
    auto field = radioBox(R"({"fieldId":"f","label":"Size","required":true,"values":[{"id":"s","value":"Small"}]})",
                          std::nullopt, true);
    InlineChoiceWidget *widget = row(field.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(shownRows(widget), QStringList{u"( ) Small"_qs});
    EXPECT_EQ(widget->chrome()->labelTitle()->accessibleName(), u"Size *"_qs);
}

TEST_F(InlineChoiceUiTest, CheckBoxTapsToggleThePreselectedRowOffOnOff)
{
    auto field = checkBox(R"({"fieldId":"customfield_30","label":"Extras","required":true,"values":[
        {"id":"1","value":"Monitor","selected":true},{"id":"2","value":"Dock"}]})", std::nullopt, true);
    InlineChoiceWidget *widget = row(field.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->chrome()->labelTitle()->accessibleName(), u"Extras *"_qs);
    EXPECT_EQ(shownRows(widget), (QStringList{u"(x) Monitor"_qs, u"( ) Dock"_qs}));
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tap(widget, 0));
        seen.append(shownRows(widget).first());
    }
    EXPECT_EQ(seen, (QStringList{u"( ) Monitor"_qs, u"(x) Monitor"_qs, u"( ) Monitor"_qs}));
    ASSERT_TRUE(tap(widget, 1));
    ASSERT_EQ(reports.size(), 5);
    EXPECT_EQ(reports.last().toText(), uR"([{"value":"2","label":"Dock"}])"_qs);

    // From the keyboard: the focused row toggles with the space bar.
    SelectTableViewCell *dock = widget->cells().at(1);
    dock->setFocus();
    QTest::keyClick(dock, Qt::Key_Space);
    EXPECT_FALSE(widget->markShownOn(1));
    EXPECT_EQ(reports.last(), Json::array());
}

TEST_F(InlineChoiceUiTest, AScreenReaderHearsEachRowAsACheckableControlWithItsState)
{
    // What a screen reader is told of every row: role, name and whether it is checked.
    const auto heard = [](InlineChoiceWidget *widget) {
        QStringList rows;
        for (SelectTableViewCell *cell : widget->cells()) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(cell);
            const QAccessible::State state = face->state();
            rows.append(QStringLiteral("%1 %2 %3%4")
                            .arg(face->role() == QAccessible::RadioButton ? u"radio"_qs
                                 : face->role() == QAccessible::CheckBox  ? u"check"_qs
                                                                          : u"other"_qs,
                                 face->text(QAccessible::Name), state.checkable ? u""_qs : u"not checkable, "_qs,
                                 state.checked ? u"checked"_qs : u"unchecked"_qs));
        }
        return rows;
    };
    auto boxes = checkBox(R"({"fieldId":"customfield_30","label":"Extras","values":[
        {"id":"1","value":"Monitor","selected":true},{"id":"2","value":"Dock"}]})", std::nullopt, true);
    InlineChoiceWidget *extras = row(boxes.get());
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(heard(extras), (QStringList{u"check Monitor checked"_qs, u"check Dock unchecked"_qs}));
    ASSERT_TRUE(tap(extras, 0));
    ASSERT_TRUE(tap(extras, 1));
    EXPECT_EQ(heard(extras), (QStringList{u"check Monitor unchecked"_qs, u"check Dock checked"_qs}));
    // The mark only shows the state to the eye: the walk meets no unnamed picture.
    for (const QString &problem : platform::AccessibilityAudit::unnamed(extras->window()))
        EXPECT_FALSE(problem.contains(u"imageViewCheckBox"_qs)) << problem.toStdString();

    auto sizes = radioBox(kSize, std::nullopt, true);
    InlineChoiceWidget *size = row(sizes.get());
    ASSERT_NE(size, nullptr);
    const QStringList radios = heard(size);
    ASSERT_GE(radios.size(), 3);
    EXPECT_EQ(radios.mid(0, 3),
              (QStringList{u"radio Small unchecked"_qs, u"radio Medium checked"_qs, u"radio Large unchecked"_qs}));
}

TEST_F(InlineChoiceUiTest, AFailingRuleShowsUnderTheRows)
{
    auto field = checkBox(R"({"fieldId":"f","label":"Extras","values":[{"id":"1","value":"Monitor"},{"id":"2","value":"Dock"}],
        "validations":[{"name":"minItemsCount","details":"2"}]})", std::nullopt, true);
    InlineChoiceWidget *widget = row(field.get());
    ASSERT_NE(widget, nullptr);
    const int before = widget->sizeHint().height();
    EXPECT_FALSE(field->checkIfDynamicFieldsValid());
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->chrome()->errorShown());
    EXPECT_GT(widget->sizeHint().height(), before);
    QCoreApplication::processEvents();
    const int shownWithError = widget->height();
    ASSERT_TRUE(tap(widget, 0));
    ASSERT_TRUE(tap(widget, 1));
    field->refreshDynamicValidation();
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget->chrome()->errorShown());
    // The mended field gives its error's room back to the form.
    EXPECT_LT(widget->height(), shownWithError);
    EXPECT_EQ(widget->height(), widget->heightForWidth(widget->width()));
}

} // namespace
