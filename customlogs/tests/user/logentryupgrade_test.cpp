// The entry window opened on a log file made by an earlier version, whose
// first open builds the SQL index of the entry ids' number order over the
// log's entries, which takes a while on a large log: while it is built the
// wait cursor shows and a line over the desktop names the step, both gone
// once it is done; the window then shows the job's entries in the order of
// their ids, and the keys are in its job field, as in a window opened
// without a wait.
#include "customlogs/tests/user/logentryuser.h"
#include "mfc/longstepline.h"
#include "testsupport/readiness.h"
#include "testsupport/typedahead.h"
#include "vycommon/groupconnection.h"
#include "vycommon/longstep.h"

#include <QGuiApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace user = vytest::user;

// A namespace of its own: the unity build puts other tests' files beside this one.
namespace logentryupgrade {

const QString kDiary = QStringLiteral("Site Diary");

// What the program showed at the start or the end of a long step.
struct Shown {
  QString doing;
  bool waitCursor = false;
  QString line;  // the text of the line shown; empty when none is
};

Shown WhatIsShown(const QString& doing) {
  Shown shown{doing, false, {}};
  const QCursor* cursor = QGuiApplication::overrideCursor();
  shown.waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(vyLongStepLine::kObjectName) && window->isVisible())
      if (auto* label = qobject_cast<QLabel*>(window)) shown.line = label->text();
  return shown;
}

class LogEntryUpgradeTest : public customlogtest::LogEntryUserTest {
 protected:
  // The log's entries of job 101234, ids 1 to 12, in a file without the SQL
  // indexes of the ids' number order, as an earlier version left it.
  void MakeAFileOfAnEarlierVersion() {
    MakeSiteDiary();
    for (long id = 12; id >= 1; --id) customlogtest::AddEntry(kDiary, QStringLiteral("note %1").arg(id), id);
    DropTheIndexesOfTheIdsOrder();
  }
  void DropTheIndexesOfTheIdsOrder() {
    const QString path = FileManager::DataFilePath();
    for (int log = 1; log <= kLogCapacity; ++log)
      for (int index = 0; index < 2; ++index)
        ASSERT_EQ(customlogtest::Sql(path, QStringLiteral("DROP INDEX IF EXISTS LOG%1_k%2_bynumber").arg(log).arg(index)),
                  "");
    vyioGroups::ForgetFile(path);
  }
};

TEST_F(LogEntryUpgradeTest, TheIndexBuiltAsTheWindowOpensIsSaidWhileItIsBuilt) {
  MakeAFileOfAnEarlierVersion();
  std::vector<Shown> seen;
  const vyioLongStep::Reporter windows = vyioLongStep::SetReporter(nullptr);
  ASSERT_TRUE(windows) << "the window library says long steps";
  (void)vyioLongStep::SetReporter([&seen, windows](const QString& doing) {
    windows(doing);
    seen.push_back(WhatIsShown(doing));
  });
  OpenAndChooseTheJob(kDiary);
  (void)vyioLongStep::SetReporter(windows);

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].doing.contains(QStringLiteral("log.qzl"))) << seen[0].doing.toStdString();
  EXPECT_TRUE(seen[0].waitCursor) << "the wait cursor while the index is built";
  EXPECT_EQ(seen[0].line, seen[0].doing) << "the line that names the step";
  EXPECT_FALSE(seen[1].waitCursor) << "the wait cursor once it is built";
  EXPECT_EQ(seen[1].line, "") << "the line once it is built";
  EXPECT_FALSE(WhatIsShown({}).waitCursor);
  ASSERT_TRUE(IsOpen());
  // The job's last entries above the new row, in the order of their ids.
  const int rows = window->Grid()->DataSource()->NumRows();
  QStringList lastNotes;
  for (int row = std::max(0, rows - 4); row < rows - 1; ++row)
    lastNotes << window->Grid()->CellText(row, GridColumn(QStringLiteral("Note")));
  EXPECT_EQ(lastNotes, (QStringList{"note 10", "note 11", "note 12"}));
}

// A person types the job as soon as the window shows, and the entry after
// it: both land, and the entry is written.
TEST_F(LogEntryUpgradeTest, TheKeysAreInTheJobFieldOnceTheIndexIsBuilt) {
  MakeAFileOfAnEarlierVersion();
  window = Open(kDiary);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(user::ShowActive(frame->GetSafeHwnd()));
  user::Type(QStringLiteral("101234"));
  user::Key(Qt::Key_Tab);
  ASSERT_EQ(window->JobNumber(), "101234") << "the keys are on " << user::Describe(user::FocusWidget());
  user::Type(QStringLiteral("note 13"));
  user::Key(Qt::Key_Up);  // leaves the row, which writes it
  EXPECT_TRUE(Stored(QStringLiteral("Note"), 1, kDiary).contains(QStringLiteral("note 13")))
      << Stored(QStringLiteral("Note"), 1, kDiary).join(QStringLiteral(", ")).toStdString();
}

// A person opens the log from a window of the desktop and types the job,
// and Tab, while the index is built, before the entry window shows: the
// window system hands the keys to the desktop's window, which had the
// keyboard as they were typed; they land in the job field once the entry
// window is there, and the Tab takes the job and goes on into the grid.
TEST_F(LogEntryUpgradeTest, KeysTypedWhileTheIndexIsBuiltLandInTheJobField) {
  MakeAFileOfAnEarlierVersion();
  QWidget desktop;
  desktop.setWindowTitle(QStringLiteral("Desktop"));
  ASSERT_TRUE(user::ShowActive(&desktop));
  const vyioLongStep::Reporter windows = vyioLongStep::SetReporter(nullptr);
  ASSERT_TRUE(windows) << "the window library says long steps";
  bool typed = false;
  (void)vyioLongStep::SetReporter([&](const QString& doing) {
    windows(doing);
    if (!doing.isEmpty()) typed = user::TypeAhead(QStringLiteral("101234\t"));
  });
  window = Open(kDiary);
  (void)vyioLongStep::SetReporter(windows);
  ASSERT_TRUE(typed) << "no X server took the keys";
  ASSERT_TRUE(IsOpen());
  EXPECT_TRUE(user::WaitFor([this] { return window->JobNumber() == QStringLiteral("101234"); }))
      << "the job field holds \"" << JobEdit()->text().toStdString() << "\"; the keys are on "
      << user::Describe(user::FocusWidget());
  EXPECT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()); }))
      << "the keys are on " << user::Describe(user::FocusWidget());
}

}  // namespace logentryupgrade
