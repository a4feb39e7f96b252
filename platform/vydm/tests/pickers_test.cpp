// The picking controls: a drop-down list writes the user's pick to its
// exchange and tells its call-backs; a calendar combo takes a typed or
// picked date and refuses text that is no date without losing it; the time
// formatter reads the forms of a time of day.

#include "testsupport/testenv.h"
#include "vydm/calendarcombo.h"
#include "vydm/dropdownlist.h"
#include "vydm/timeformatter.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTime>

namespace {

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    holder_.resize(400, 200);
    parent_.Attach(&holder_);
    holder_.show();
  }
  void TearDown() override { parent_.Detach(); }

  QWidget holder_;
  CWnd parent_;
};

TEST_F(PickerTest, ADropDownListWritesThePickAndTellsItsCallBacks) {
  vydmDEXtoTemplType<QString> value(QStringLiteral("Urgent"));
  vydmDropDownList list(&parent_, 205, vydmControlAttribs(0, 0, 200, 24), false, &value);
  for (const char* item : {"Normal", "Urgent"}) list.AddString(QString::fromLatin1(item));
  EXPECT_EQ(list.Text(), QStringLiteral("Urgent"));  // the exchange's value, kept as items are added
  EXPECT_TRUE(list.ImplWindow()->lineEdit()->isReadOnly());  // list-only: nothing typed
  int told = 0;
  list.AddEventCallback(vydmCTL_EVT_CHANGED, [&](vydmEvent* event) {
    ++told;
    EXPECT_EQ(event->kind, vydmCTL_EVT_CHANGED);
    return 0;
  });
  ASSERT_TRUE(list.Choose(QStringLiteral("Normal")));
  EXPECT_EQ(value.Get(), QStringLiteral("Normal"));
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(list.Choose(QStringLiteral("Lost")));
  EXPECT_EQ(told, 1);
  value.Set(QStringLiteral("Pending"));  // a default outside the list is shown as it is
  list.Read();
  EXPECT_EQ(list.Text(), QStringLiteral("Pending"));
  EXPECT_EQ(told, 1);  // showing is not the user's change
  list.SetReadOnly(true);
  EXPECT_FALSE(list.Choose(QStringLiteral("Urgent")));
  EXPECT_EQ(value.Get(), QStringLiteral("Pending"));
}

TEST_F(PickerTest, AnEditableDropDownListWritesWhatIsTyped) {
  vydmDEXtoTemplType<QString> value;
  vydmDropDownList list(&parent_, 206, vydmControlAttribs(0, 0, 200, 24), true, &value);
  list.AddString(QStringLiteral("Letter"));
  QLineEdit* edit = list.ImplWindow()->lineEdit();
  edit->setFocus();
  QTest::keyClicks(edit, "Memo");
  EXPECT_EQ(value.Get(), QStringLiteral("Memo"));
  EXPECT_EQ(list.Items(), QStringList{QStringLiteral("Letter")});  // typing adds no item
}

TEST_F(PickerTest, ACalendarComboTakesTypedAndPickedDatesAndRefusesOtherText) {
  vydmDEXtoTemplType<QString> value(QStringLiteral("2/29/2024"));
  vydmCalendarCombo combo(&parent_, 207, vydmControlAttribs(0, 0, 200, 24), &value);
  EXPECT_EQ(combo.Text(), QStringLiteral("02/29/2024"));
  int told = 0;
  combo.AddEventCallback(vydmCTL_EVT_CHANGED, [&](vydmEvent*) { return ++told, 0; });

  combo.Type(QStringLiteral("3-1-2025"));
  EXPECT_EQ(value.Get(), QStringLiteral("03/01/2025"));
  combo.Type(QStringLiteral("13/45/2025"));
  EXPECT_EQ(value.Get(), QStringLiteral("03/01/2025"));  // not written
  EXPECT_EQ(combo.Text(), QStringLiteral("13/45/2025"));  // kept for correcting
  const QColor text = QApplication::palette().color(QPalette::Text);
  EXPECT_NE(combo.Edit()->palette().color(QPalette::Text), text);  // shown in red
  combo.Type(QString());
  EXPECT_EQ(combo.Edit()->palette().color(QPalette::Text), text);
  EXPECT_EQ(value.Get(), QString());  // no date
  EXPECT_EQ(told, 2);

  combo.DropDown(true);
  EXPECT_TRUE(combo.IsDroppedDown());
  QTest::qWait(10);
  EXPECT_TRUE(vytest::SaveScreenshot(combo.Calendar()->window(), QStringLiteral("CalendarCombo.png")));
  combo.Pick(QDate(2025, 12, 9));
  EXPECT_FALSE(combo.IsDroppedDown());
  EXPECT_EQ(value.Get(), QStringLiteral("12/09/2025"));
  EXPECT_EQ(combo.Text(), QStringLiteral("12/09/2025"));
}

// A time is kept as "HH:MM:SS" and shown on the clock a person reads it
// by, as typed: "9:30 AM", the seconds only when there are some.  It is
// read with a colon or a point between its parts, or with its hours and
// minutes run together; an hour alone is a time only with AM or PM.
TEST(TimeFormatterTest, ReadsTheFormsOfATimeOfDay) {
  const vyTimeEditFormatter formatter(0);
  const struct {
    const char* typed;
    const char* kept;
    const char* shown;
  } cases[] = {{"9:30", "09:30:00", "9:30 AM"},          {"9:30 AM", "09:30:00", "9:30 AM"},
               {"09:30:15", "09:30:15", "9:30:15 AM"},   {"12:05 AM", "00:05:00", "12:05 AM"},
               {"12:05 pm", "12:05:00", "12:05 PM"},     {"1:07:09 PM", "13:07:09", "1:07:09 PM"},
               {"23:59:59", "23:59:59", "11:59:59 PM"}, {"09:30:00", "09:30:00", "9:30 AM"},
               {"0930", "09:30:00", "9:30 AM"},          {"930", "09:30:00", "9:30 AM"},
               {"1415", "14:15:00", "2:15 PM"},          {"9.30 am", "09:30:00", "9:30 AM"},
               {"9.30.15", "09:30:15", "9:30:15 AM"},    {"1205 am", "00:05:00", "12:05 AM"},
               {"9 pm", "21:00:00", "9:00 PM"}};
  for (const auto& each : cases) {
    const QString typed = QString::fromLatin1(each.typed);
    EXPECT_TRUE(formatter.IsValid(typed)) << each.typed;
    EXPECT_EQ(formatter.Unformat(typed), QString::fromLatin1(each.kept)) << each.typed;
    EXPECT_EQ(formatter.Format(typed), QString::fromLatin1(each.shown)) << each.typed;
  }
  for (const char* wrong : {"24:00", "9:7", "13:00 PM", "noon", "9:60", "9", "0960", "2430", "1330 pm", "930:15",
                            "09300"}) {
    EXPECT_FALSE(formatter.IsValid(QString::fromLatin1(wrong))) << wrong;
    EXPECT_EQ(formatter.Format(QString::fromLatin1(wrong)), QString::fromLatin1(wrong)) << wrong;
    EXPECT_EQ(formatter.Unformat(QString::fromLatin1(wrong)), QString::fromLatin1(wrong)) << wrong;
  }
  EXPECT_TRUE(formatter.IsValid(QString()));
}

}  // namespace
