// The drop-downs of a custom log's entry window as a person who leaves the
// mouse alone works them, in a log with a column of every kind that has
// one (the job-cost ones with job costing installed): every cell's and the
// job field's drop-down opens on Alt+Down and F4 (a list that takes no
// typing on Down too), closes on Escape, F4 and Alt+Up with the value as
// it was, and chooses with Down and Return; a second Escape takes back the
// cell's edit.  A job-cost cell that refuses what was typed says why, and
// keeps the keys.
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/tests/user/logentryuser.h"
#include "core/records/sectionrecords.h"
#include "suite/jobcostdata/store.h"
#include "testsupport/controldropdowns.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "hqm/messagebox.h"
#include "vydm/controls.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace user = vytest::user;

namespace {

const QString kEveryDropDownLog = QStringLiteral("Site Orders");

class LogEntryDropDownsTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    InstallJobCosting();
    if (HasFatalFailure()) return;
    QFile lists(QDir(Folder()).filePath(QStringLiteral("lookuplists.ini")));
    ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
    lists.write("[600]\n1=Normal\n2=Low\n3=Urgent\n");
    lists.close();
    AddSection(1, "03 30 00", "Cast-in-place concrete");
    AddSection(1, "05 12 00", "Structural steel framing");
    MakeLog(kEveryDropDownLog, {{LogColumnType::Text, "Note"},
                                {LogColumnType::List, "State"},
                                {LogColumnType::Date, "Due"},
                                {LogColumnType::Contact, "Supplier"},
                                {LogColumnType::SpecSection, "Section"},
                                {LogColumnType::CustomList, "Urgency"},
                                {LogColumnType::Commitment, "Order"},
                                {LogColumnType::Extra, "Extra"},
                                {LogColumnType::CostCode, "Code"},
                                {LogColumnType::Category, "Category"}});
    OpenAndChooseTheJob(kEveryDropDownLog, QSize(1200, 420), QStringLiteral("J-100"));
  }
  void AddJobs() override { AddJobCostJobs(); }
  void AddSection(long job, const char* section, const char* description) {
    JobSpecSection cursor(master, 0);
    cursor.Initialize();
    cursor.Data().JSID = job;
    cursor.Data().JSVALUE = QString::fromLatin1(section);
    cursor.Data().JSDESC = QString::fromLatin1(description);
    ASSERT_EQ(cursor.Insert(nullptr), vyioStatus::Success);
  }

  QString FieldOf(const char* heading) const {
    for (unsigned short n = 1; n <= window->Design()->ColumnCount(LogDesign::kVisibleColumns); ++n) {
      if (window->Design()->OrderedColumnAt(n)->Heading() == QLatin1String(heading))
        return window->Design()->OrderedColumnAt(n)->FieldName();
    }
    ADD_FAILURE() << "no column " << heading;
    return {};
  }
  CWnd* Control(const char* heading) const { return window->Grid()->ColumnControl(GridColumn(heading)); }
  bool FocusIn(const char* heading) const {
    QWidget* editor = Control(heading) ? Control(heading)->GetSafeHwnd() : nullptr;
    QWidget* focus = user::FocusWidget();
    return editor && editor->isVisible() && focus && (focus == editor || editor->isAncestorOf(focus));
  }
  QString Held(const char* heading) const {
    return window->DataSource()->NewValueAsString(window->DataSource()->IndexForColumn(FieldOf(heading)));
  }
};

TEST_F(LogEntryDropDownsTest, EveryDropDownOfTheEntryWindowOpensAndClosesFromTheKeyboard) {
  for (const char* heading :
       {"Note", "State", "Due", "Supplier", "Section", "Urgency", "Order", "Extra", "Code", "Category"}) {
    // A new row's list opens on its first choice, not on its blank (its last).
    user::ExpectDropDownKeys(user::CellDropDown(window->Grid(), FieldOf(heading)));
  }
  EXPECT_FALSE(window->DataSource()->IsRowChanged()) << "the second Escapes took back every edit";
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-dropdowns-from-the-keyboard.png"));
  // Last, the job field: its list's second job is taken.
  user::ExpectDropDownKeys(user::FormDropDown(window->JobCombo()->GetQZDBCombo(), QStringLiteral("Job")));
  EXPECT_EQ(window->JobNumber(), "J-200");
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

// What a job-cost cell refuses when it is left is said: the message names
// what is wrong, and the cell keeps the keys, its text there to put right
// (Escape takes it back).  A category cell takes a choice of its list only.
TEST_F(LogEntryDropDownsTest, AJobCostCellThatRefusesWhatWasTypedSaysWhy) {
  // A closed commitment of the job: taken only when the user says so.
  vysuite::jc::Row closed;
  closed.SetText("CommitmentID", "PO-009");
  closed.SetText("JobID", "J-100");
  closed.SetText("VendorID", "V-CONC");
  closed.SetInteger("Closed", 1);
  closed.SetInteger("CommittedToJC", 1);
  ASSERT_EQ(S_OK, vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kCommitments)).Write(closed));
  const struct {
    const char* heading;
    const char* typed;
    int answer;           // to the message
    const char* said;     // what the message says
  } cells[] = {
      {"Code", "99-999", hqmAnswerOK, "Cost Code Not Valid"},
      {"Extra", "E9", hqmAnswerOK, "Extra Not Valid"},
      {"Order", "PO-009", hqmAnswerNo, "PO-009 has a status of Closed"},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.heading);
    user::DropDownField field = user::CellDropDown(window->Grid(), FieldOf(cell.heading));
    field.reach();
    ASSERT_TRUE(user::WaitFor([&] { return FocusIn(cell.heading); }));
    user::Type(QString::fromLatin1(cell.typed));
    sink.messages.clear();
    sink.answers = {cell.answer};
    user::Key(Qt::Key_Tab);
    ASSERT_EQ(sink.messages.size(), 1) << "the cell was left, or refused without a word";
    EXPECT_TRUE(sink.messages.first().text.contains(QString::fromLatin1(cell.said)))
        << sink.messages.first().text.toStdString();
    EXPECT_TRUE(FocusIn(cell.heading)) << "the keys left the cell";
    EXPECT_EQ(field.value(), QString::fromLatin1(cell.typed));
    user::Key(Qt::Key_Escape);
    EXPECT_EQ(Held(cell.heading), QString());
  }
  // The category cell: what is typed is not taken.
  user::CellDropDown(window->Grid(), FieldOf("Category")).reach();
  ASSERT_TRUE(user::WaitFor([&] { return FocusIn("Category"); }));
  user::Type(QStringLiteral("Q"));
  EXPECT_EQ(Held("Category"), QString());
  EXPECT_EQ(dynamic_cast<vydmDBComboBox*>(Control("Category"))->CtrlValue(), QString());
}

// An extra typed beside its cost code is checked with the code at each key,
// without a box: the extra is still being typed.  What its cell refuses
// when it is left is said once.
TEST_F(LogEntryDropDownsTest, AnExtraTypedBesideItsCostCodeSaysNothingUntilItsCellIsLeft) {
  user::CellDropDown(window->Grid(), FieldOf("Extra")).reach();
  ASSERT_TRUE(user::WaitFor([&] { return FocusIn("Extra"); }));
  user::Type(QStringLiteral("E1"));
  user::Key(Qt::Key_Tab);
  ASSERT_TRUE(FocusIn("Code"));
  user::Type(QStringLiteral("03-300"));  // a code of the extra E1
  user::Key(Qt::Key_Tab);
  ASSERT_TRUE(FocusIn("Category")) << (sink.messages.isEmpty() ? "" : sink.messages.first().text.toStdString());
  user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
  user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(FocusIn("Extra"));
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type(QStringLiteral("E7"));
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
  user::Key(Qt::Key_Tab);
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_TRUE(sink.messages.first().text.startsWith("Extra Not Valid")) << sink.messages.first().text.toStdString();
  EXPECT_TRUE(FocusIn("Extra"));
}

}  // namespace
