// The keys a person types as a task is chosen on the desktop: those typed
// on before the task's window is on the screen land in that window, in
// their order, as if it had been there (its job field, then its grid),
// never in the desktop's task list, which has the keyboard until the window
// manager gives it to the new window.  They are typed here in one go with
// the Return that chooses the task, so that every one of them reaches the
// program before its window can show, however fast the machine.

#include "desktopsession.h"

#include "customlogs/logentrydlg.h"
#include "mfc/afxwin.h"
#include "testsupport/readiness.h"
#include "testsupport/typedahead.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTreeWidget>

// Named, as the files of a unity build share their unnamed namespace.
namespace taskkeys {
namespace {

using vytest::DesktopSession;
namespace user = vytest::user;

const QString kPermits = QStringLiteral("Permits Entry");
// How long the task's window may take to come on a loaded machine (it is
// waited for only until it shows).
constexpr int kWindowPatienceMs = 60000;

QLineEdit* JobField(QWidget* window) {
  CWnd* selector = window ? CWnd::FromHandle(window)->GetDlgItem(kLogEntryJobSelector) : nullptr;
  return selector ? selector->GetSafeHwnd()->findChild<QLineEdit*>() : nullptr;
}

// The visible windows titled `title`.
int WindowsTitled(const QString& title) {
  int count = 0;
  for (const QWidget* window : QApplication::topLevelWidgets())
    count += window->isVisible() && window->windowTitle() == title ? 1 : 0;
  return count;
}

class TaskKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<DesktopSession>(DesktopSession::AsTheHost{});
    ASSERT_TRUE(host_->Started()) << host_->Error().toStdString();
  }
  void TearDown() override { host_.reset(); }

  // Makes the task the desktop's current row, with a click, as a person
  // does before pressing Return on it.
  void Point(const QString& task) {
    QTreeWidget* list = host_->Desktop().TaskList();
    QTreeWidgetItem* item = host_->Desktop().TaskItem(host_->Row(task));
    ASSERT_NE(item, nullptr) << task.toStdString();
    ASSERT_TRUE(user::ShowActive(list));
    user::Click(list->viewport(), list->visualItemRect(item).center());
    ASSERT_EQ(list->currentItem(), item);
  }

  user::UnansweredBoxes unanswered_;
  std::unique_ptr<DesktopSession> host_;
};

TEST_F(TaskKeys, KeysTypedWithTheReturnThatChoosesATaskLandInItsWindow) {
  const struct {
    const char* what;
    const char* typed;  // from the Return that chooses the task on
  } cases[] = {
      {"the job, Tab and a cell", "\nJ-100\tQKEYS"},
      // The second Return is the window's: the task starts once.
      {"Return pressed twice", "\n\nJ-100\tQKEYS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Point(kPermits));
    ASSERT_TRUE(user::TypeAhead(QString::fromLatin1(c.typed))) << "no X server took the keys";
    QWidget* window = user::WaitForWindow(kPermits, kWindowPatienceMs);
    ASSERT_NE(window, nullptr);
    QLineEdit* job = JobField(window);
    ASSERT_NE(job, nullptr);
    auto* grid = window->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    const auto typedInTheRow = [grid] {
      auto* cell = qobject_cast<QLineEdit*>(user::FocusWidget());
      return cell && grid->isAncestorOf(cell) && cell->text() == QStringLiteral("QKEYS");
    };
    EXPECT_TRUE(user::WaitFor(typedInTheRow)) << "the job field holds \"" << job->text().toStdString()
                                              << "\"; the keys are on " << user::Describe(user::FocusWidget());
    EXPECT_EQ(job->text(), QStringLiteral("Harbour Offices (J-100)"));
    EXPECT_EQ(WindowsTitled(kPermits), 1);
    host_->CloseTaskWindows();
  }
}

// The entry form runs from the desktop as a modal window: once it closed,
// by OK (its notice about logged documents answered) or by Cancel, the
// keys are in the desktop again, and the next key moves in its task list.
TEST_F(TaskKeys, TheKeysGoBackToTheDesktopOnceTheEntryFormCloses) {
  const QString form = QStringLiteral("Correspondence Log - Entry Form");
  const struct {
    const char* what;
    std::function<void(QWidget* form)> close;
  } cases[] = {
      {"OK", [](QWidget* window) {
         user::Type(QStringLiteral("J-100"));
         user::Key(Qt::Key_Tab);
         user::OnNextModal([](QWidget*) { user::Key(Qt::Key_Return); });  // the notice
         user::ClickButton(window, QStringLiteral("OK"));
       }},
      {"Cancel", [](QWidget* window) { user::ClickButton(window, QStringLiteral("Cancel")); }},
  };
  QWidget* desktop = host_->Desktop().MainWindow();
  QTreeWidget* list = host_->Desktop().TaskList();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool shown = false;
    user::OnNextModal([&](QWidget* window) {
      shown = window->windowTitle() == form;
      c.close(window);
    });
    ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Correspondence Log Entry Details")));
    ASSERT_TRUE(user::WaitForNoModal());
    ASSERT_TRUE(shown) << "the entry form did not open";
    EXPECT_TRUE(user::WaitFor([desktop] { return QGuiApplication::focusWindow() == desktop->windowHandle(); }))
        << "the keys are on " << user::Describe(QGuiApplication::focusWindow());
    QTreeWidgetItem* chosen = list->currentItem();
    user::Key(Qt::Key_Down);
    EXPECT_NE(list->currentItem(), chosen) << "Down did not move in the task list";
  }
}

}  // namespace
}  // namespace taskkeys
