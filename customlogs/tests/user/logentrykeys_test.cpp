// A custom log's entry window used with the keyboard and the mouse as a
// person does: an entry typed cell by cell with Tab and Enter is written
// whole to the log, and each cell's drop-down closes on Escape and on a
// click outside it, after which the window takes clicks.
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/logresources.h"
#include "customlogs/tests/customlogtesting.h"
#include "core/contacts/qzaddressbook.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/records/jobrecords.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "platform/suite/tests/suitetest.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/paths.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/gridcontrols.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace user = vytest::user;

namespace {

const QString kLog = QStringLiteral("Submittals");

class LogEntryKeysTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    (void)qzVYOrmoSuiteManager::CreateFactory(true);
    ASSERT_EQ(master.OpenOrCreatePrenamed(QStringLiteral("QZM")), vyioStatus::Success);
    Job job(master, 0);
    job.Initialize();
    job.Data().JID = 1;
    job.Data().JNUM = "101234";
    job.Data().JDESC = "Harbour Bridge";
    job.Data().JNAME = qzJobDBCombo::GenerateJobName("Harbour Bridge", "101234");
    job.Data().JSTATUS = JobData::JobStatusOpen;
    job.Data().JCOMETH = true;
    job.Data().JDUAL = true;
    ASSERT_EQ(job.Insert(nullptr), vyioStatus::Success);
    scoped = std::make_unique<hqmScopedMessageSink>(sink);
    customlogtest::MakeLog(kLog, {{LogColumnType::Text, "Number"},
                                  {LogColumnType::Text, "Description"},
                                  {LogColumnType::Date, "Due"},
                                  {LogColumnType::List, "State"}});
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    ASSERT_EQ(setup.UpgradeLogs(), 0);
    Open();
  }
  void TearDown() override {
    if (frame && frame->GetSafeHwnd()) (void)frame->Close(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scoped.reset();
    qzAddressBookInterface::Instance()->ClearCache();
    qzJobDBCombo::_ClearAllHandlers();
    qzPreferredJob::DeleteInstance();
    qzJCControls::DeleteInstance();
    master.Close();
    qzVYOrmoSuiteManager::DeleteFactory();
    SuiteTest::TearDown();
  }

  // Opens the entry window as the host's entry does and chooses the job as
  // a user does: typed into the job field, then Tab.
  void Open() {
    task = std::make_unique<vyTask>(3601, kLog);
    const vyResourceSwitch own(TallykitResources::Module());
    frame = new LogEntryFrame(task.get());
    ASSERT_TRUE(frame->Create(nullptr, nullptr, 0x50CF0000, QRect(0, 0, 799, 599)));
    window = &frame->FramedDialog();
    frame->GetSafeHwnd()->resize(900, 420);
    ASSERT_TRUE(user::ShowActive(frame->GetSafeHwnd()));
    user::Click(JobEdit());
    user::Type("101234");
    user::Key(Qt::Key_Tab);
    ASSERT_EQ(window->JobNumber(), "101234");
    ASSERT_TRUE(window->Grid()->IsWindowEnabled());
  }

  QLineEdit* JobEdit() const { return window->JobCombo()->GetQZDBCombo()->Edit(); }
  QTableView* View() const { return window->Grid()->ImplWindow(); }
  // The grid column of a column of the log (the attachments column first).
  int GridColumn(const char* heading) const {
    for (int column = 0; column < window->Grid()->NumColumns(); ++column) {
      if (window->Grid()->ColumnLabel(column) == heading) return column;
    }
    return -1;
  }
  void ClickCell(int row, const char* heading) {
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(row, GridColumn(heading))).center());
  }
  int NewRowLine() const { return window->Grid()->DisplayRows() - 1; }
  // The stored values of a column of the log's entries, in the order entered.
  QStringList Stored(const char* heading) {
    LogManager reader(LogManager::Entry, 2);
    EXPECT_EQ(reader.Open(LogManager::kOpenExisting), kLogFilesOpen);
    LogDesign* design = nullptr;
    EXPECT_EQ(reader.LoadDesign(kLog, design), kLogOk);
    QString field;
    for (unsigned short n = 1; n <= design->ColumnCount(LogDesign::kAllColumns); ++n) {
      if (design->ColumnAt(n, LogDesign::kAllColumns)->Heading() == heading)
        field = design->ColumnAt(n, LogDesign::kAllColumns)->FieldName();
    }
    const int number = design->LogNumber();
    const QString joined = customlogtest::Sql(
        QDir(vyPath::DataFolder()).filePath("log.qzl"),
        QStringLiteral("SELECT group_concat(%1, '|') FROM (SELECT %1 FROM LOG%2 ORDER BY L%2ID)").arg(field).arg(number));
    return joined.isEmpty() ? QStringList() : joined.split('|');
  }
  bool InGrid(QWidget* widget) const { return widget && (widget == View() || View()->isAncestorOf(widget)); }

  vytest::ScriptedSink sink;
  std::unique_ptr<hqmScopedMessageSink> scoped;
  vyioDataFile master;
  std::unique_ptr<vyTask> task;
  LogEntryFrame* frame = nullptr;
  LogEntryDlg* window = nullptr;
  customlogtest::UpgradeComponent upgrader;
};

TEST_F(LogEntryKeysTest, AnEntryTypedWithTabAndEnterIsWrittenWhole) {
  ClickCell(NewRowLine(), "Number");
  ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }));
  user::Type("S-001");
  user::Key(Qt::Key_Tab);
  user::Type("Rebar shop drawings");  // its blanks press no button
  user::Key(Qt::Key_Tab);
  user::Type("03/15/2026");
  user::Key(Qt::Key_Tab);
  user::Type("Open");
  user::Key(Qt::Key_Tab);  // the last cell: the entry is written, a new one begins
  EXPECT_EQ(Stored("Number"), QStringList{"S-001"});
  EXPECT_EQ(Stored("Description"), QStringList{"Rebar shop drawings"});
  EXPECT_EQ(Stored("Due").size(), 1);
  EXPECT_EQ(Stored("State"), QStringList{"Open"});
  EXPECT_TRUE(window->DataSource()->IsNewRow());
  EXPECT_EQ(window->DataSource()->NumRows(), 2);  // the entry and the new row, no stray one

  // Enter moves on as Tab does.
  EXPECT_TRUE(InGrid(user::FocusWidget()));
  user::Type("S-002");
  user::Key(Qt::Key_Return);
  user::Type("Anchor bolt layout");
  user::Key(Qt::Key_Return);
  user::Key(Qt::Key_Return);
  user::Key(Qt::Key_Return);
  EXPECT_EQ(Stored("Description"), (QStringList{"Rebar shop drawings", "Anchor bolt layout"}));
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "customlog-entry-typed.png"));
}

TEST_F(LogEntryKeysTest, EveryDropDownClosesOnEscapeAndOnAClickOutsideAndTheWindowThenTakesClicks) {
  ClickCell(NewRowLine(), "Number");
  user::Type("S-003");
  struct Drop {
    const char* heading;
    std::function<QPoint(QWidget*)> button;
    std::function<bool(CWnd*)> open;
  };
  const auto arrow = [](QWidget* editor) {
    auto* button = editor->findChild<QToolButton*>();
    return button ? button->mapTo(editor, button->rect().center()) : QPoint();
  };
  const Drop drops[] = {
      {"Description", arrow, [](CWnd* c) { return dynamic_cast<vydmMultiLineEditCombo*>(c)->IsDroppedDown(); }},
      {"Due", arrow, [](CWnd* c) { return dynamic_cast<vydmCalendarCombo*>(c)->IsDroppedDown(); }},
      {"State", [](QWidget* editor) { return QPoint(editor->width() - 6, editor->height() / 2); },
       [](CWnd* c) { return dynamic_cast<vydmCustomListDropdownCtrl*>(c)->ImplWindow()->view()->isVisible(); }},
  };
  for (const Drop& drop : drops) {
    SCOPED_TRACE(drop.heading);
    ClickCell(0, drop.heading);
    CWnd* control = window->Grid()->ColumnControl(GridColumn(drop.heading));
    ASSERT_EQ(window->Grid()->ActiveColumn(), GridColumn(drop.heading));
    QWidget* editor = control->GetSafeHwnd();

    user::Click(editor, drop.button(editor));
    ASSERT_TRUE(user::WaitFor([&] { return drop.open(control); }));
    user::Key(Qt::Key_Escape);
    EXPECT_TRUE(user::WaitFor([&] { return !drop.open(control); }));

    user::Click(editor, drop.button(editor));
    ASSERT_TRUE(user::WaitFor([&] { return drop.open(control); }));
    user::Click(View()->viewport(), QPoint(5, View()->viewport()->height() - 5));
    EXPECT_TRUE(user::WaitFor([&] { return !drop.open(control); }));

    // Another control takes a click: the job field gets the focus.
    user::Click(JobEdit());
    EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == JobEdit(); })) << "the window takes no clicks";
  }
}

}  // namespace
