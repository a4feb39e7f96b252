// The keys a person types as a task is chosen on the desktop: those typed
// on before the task's window is on the screen land in that window, in
// their order, as if it had been there (its job field, then its grid),
// whatever its kind (a frame, a dialog the task waits on), never in the
// desktop's task list, which has the keyboard until the window manager
// gives it to the new window.  They are typed here in one go with the
// Return that chooses the task, so that every one of them reaches the
// program before its window can show, however fast the machine; and again
// at the moment the program shows the window, before the window manager
// can give it the keyboard, so that they reach the program once a dialog
// the task waits on is up over the desktop that has the keys still.  A box
// the task shows first is answered only by a key typed once it shows, never
// by that Return pressed again.

#include "desktopsession.h"

#include "corrlog/view/CorrLogEntryDetailsDlg.h"
#include "customlogs/logentrydlg.h"
#include "customlogs/printlogdata.h"
#include "mfc/afxwin.h"
#include "testsupport/readiness.h"
#include "testsupport/typedahead.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWindow>

// Named, as the files of a unity build share their unnamed namespace.
namespace taskkeys {
namespace {

using vytest::DesktopSession;
namespace user = vytest::user;

const QString kPermits = QStringLiteral("Permits Entry");
// How long the task's window may take to come on a loaded machine (it is
// waited for only until it shows).
constexpr int kWindowPatienceMs = 60000;

QLineEdit* LineEditOf(QWidget* window, UINT controlId) {
  CWnd* control = window ? CWnd::FromHandle(window)->GetDlgItem(controlId) : nullptr;
  return control ? control->GetSafeHwnd()->findChild<QLineEdit*>() : nullptr;
}

QLineEdit* JobField(QWidget* window) { return LineEditOf(window, kLogEntryJobSelector); }

// The text a field holds, of whichever kind it is.
QString TextOf(const QWidget* field) {
  if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->toPlainText();
  if (const auto* rich = qobject_cast<const QTextEdit*>(field)) return rich->toPlainText();
  return QString();
}

// The field that has the keys and what it holds, as a failure says it.
QString KeysAt() {
  const QWidget* focus = user::FocusWidget();
  return QStringLiteral("the keys are on %1 holding \"%2\"")
      .arg(QString::fromStdString(user::Describe(focus)), TextOf(focus));
}

// Where the keys typed into each window landed, as the cases below read it.
QString EntryFormLanded(QWidget* form) {
  QLineEdit* job = LineEditOf(form, entryform::kJob);
  CWnd* subject = CWnd::FromHandle(form)->GetDlgItem(entryform::kSubject);
  QWidget* focus = user::FocusWidget();
  const bool inSubject =
      subject && focus && (focus == subject->GetSafeHwnd() || subject->GetSafeHwnd()->isAncestorOf(focus));
  return QStringLiteral("job \"%1\", %2")
      .arg(job ? job->text() : QString(), inSubject ? QStringLiteral("subject \"%1\"").arg(TextOf(focus)) : KeysAt());
}

QString SettingsLanded(QWidget* settings) {
  for (const QCheckBox* box : settings->findChildren<QCheckBox*>())
    if (QString(box->text()).remove(u'&') == QStringLiteral("Use last job"))
      return box->isChecked() ? QStringLiteral("Use last job ticked") : KeysAt();
  return QStringLiteral("no check box \"Use last job\"");
}

// The section and description of the grid's last row: the section as its
// cell shows it, the description in the cell being typed.
QString SectionSetupLanded(QWidget* window) {
  auto* grid = window->findChild<QTableView*>();
  if (!grid || grid->model()->rowCount() == 0) return QStringLiteral("no rows");
  const int last = grid->model()->rowCount() - 1;
  const QString section = grid->model()->index(last, 0).data().toString();
  auto* cell = qobject_cast<QLineEdit*>(user::FocusWidget());
  const bool inRow = cell && grid->isAncestorOf(cell) && grid->currentIndex().row() == last;
  return QStringLiteral("section \"%1\", %2")
      .arg(section, inRow ? QStringLiteral("description \"%1\"").arg(cell->text()) : KeysAt());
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

// The section of the row the grid stands on, once no window is over it.
QString SectionChosen(QWidget* window) {
  auto* grid = window->findChild<QTableView*>();
  if (QApplication::activeModalWidget()) return QStringLiteral("a window over it: ") + KeysAt();
  return grid ? QStringLiteral("on \"%1\"").arg(grid->currentIndex().siblingAtColumn(0).data().toString()) : QString();
}

// Keys typed with a modifier held (Alt+N: "n" with Alt).
struct Typed {
  const char* text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Types keys ahead at the moment a window titled `title` shows, before the
// window manager can give it the keyboard: the server sends them to the
// window that has the keyboard still, the desktop, over which a dialog the
// task waits on is up by the time the program reads them.
class TypedAsItShows : public QObject {
 public:
  TypedAsItShows(QString title, std::vector<Typed> typed) : title_(std::move(title)), typed_(std::move(typed)) {
    qApp->installEventFilter(this);
  }
  ~TypedAsItShows() override { qApp->removeEventFilter(this); }
  TypedAsItShows(const TypedAsItShows&) = delete;
  TypedAsItShows& operator=(const TypedAsItShows&) = delete;
  std::optional<bool> sent;  // once it showed: whether the server took the keys

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (sent || event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    const auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->windowTitle() != title_) return false;
    sent = true;
    for (const Typed& typed : typed_) sent = *sent && user::TypeAhead(QString::fromLatin1(typed.text), typed.modifiers);
    return false;
  }

 private:
  const QString title_;
  const std::vector<Typed> typed_;
};

TEST_F(TaskKeys, KeysTypedWithTheReturnThatChoosesATaskLandInItsWindowWhateverItsKind) {
  // Closes a dialog, which asks first when it holds what was typed.
  const auto cancel = [](QWidget* dialog) {
    user::OnNextModalThat([](QWidget* box) { return qobject_cast<QMessageBox*>(box) != nullptr; },
                          [](QWidget* box) { user::ClickButton(box, QStringLiteral("Yes")); });
    user::ClickButton(dialog, QStringLiteral("Cancel"));
  };
  const struct {
    const char* task;
    const char* title;  // of the window it opens
    bool modal;         // a dialog the task waits on
    std::vector<Typed> typed;  // after the Return that chooses the task
    std::function<QString(QWidget* window)> landed;
    const char* expected;
    std::function<void(QWidget* window)> close;
  } cases[] = {
      {"QZ Settings", "QZ Settings", true, {{" "}}, SettingsLanded, "Use last job ticked", cancel},
      {"Correspondence Log Entry Details", "Correspondence Log - Entry Form", true, {{"J-200\t\t\t\tQKEYS"}},
       EntryFormLanded, "job \"Mill Street Lofts (J-200)\", subject \"QKEYS\"", cancel},
      // Alt+N presses New: the keys that follow go to the new row.
      {"Standard Specification Section Setup", "Standard Specification Section Setup", false,
       {{"n", Qt::AltModifier}, {"312300\tQKEYS"}}, SectionSetupLanded, "section \"312300\", description \"QKEYS\"",
       [this](QWidget*) { host_->CloseTaskWindows(); }},
      // Alt+F opens Find: the keys that follow are its own.
      {"Standard Specification Section Setup", "Standard Specification Section Setup", false,
       {{"f", Qt::AltModifier}, {"09\n"}}, SectionChosen, "on \"09 29 00\"",
       [this](QWidget*) { host_->CloseTaskWindows(); }},
  };
  // With the Return, or once the program has begun to show the window.
  for (const bool asItShows : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.task);
      SCOPED_TRACE(asItShows ? "typed as the window shows" : "typed with the Return");
      bool checked = false;
      const auto check = [&](QWidget* window) {
        EXPECT_TRUE(user::WaitFor([&] { return c.landed(window) == QString::fromLatin1(c.expected); }))
            << c.landed(window).toStdString();
        c.close(window);
        checked = true;
      };
      ASSERT_NO_FATAL_FAILURE(Point(QString::fromLatin1(c.task)));
      if (c.modal) user::OnNextModal(check, kWindowPatienceMs);
      std::optional<TypedAsItShows> typedAsItShows;
      if (asItShows) typedAsItShows.emplace(QString::fromLatin1(c.title), c.typed);
      bool sent = user::TypeAhead(QStringLiteral("\n"));
      if (!asItShows)
        for (const Typed& typed : c.typed)
          sent = sent && user::TypeAhead(QString::fromLatin1(typed.text), typed.modifiers);
      ASSERT_TRUE(sent) << "no X server took the keys";
      if (!c.modal) {
        QWidget* window = user::WaitForWindow(QString::fromLatin1(c.title), kWindowPatienceMs);
        ASSERT_NE(window, nullptr);
        check(window);
      }
      EXPECT_TRUE(user::WaitFor([&checked] { return checked; }, kWindowPatienceMs));
      if (typedAsItShows) EXPECT_EQ(typedAsItShows->sent, true) << "no X server took the keys";
      ASSERT_TRUE(user::WaitForNoModal());
      EXPECT_EQ(WindowsTitled(QString::fromLatin1(c.title)), 0);
    }
  }
}

// Sees the next key that reaches the window `window` from the window
// system, before the program does anything with it.
class KeyReaching : public QObject {
 public:
  explicit KeyReaching(QWidget* window) : window_(window->windowHandle()) { qApp->installEventFilter(this); }
  ~KeyReaching() override { qApp->removeEventFilter(this); }
  KeyReaching(const KeyReaching&) = delete;
  KeyReaching& operator=(const KeyReaching&) = delete;
  bool reached = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && event->spontaneous() && watched == window_) reached = true;
    return false;
  }

 private:
  const QWindow* window_;
};

// Return pressed twice at once on a task whose first window is a box: the
// second press, though it reaches the box once it has the keyboard, is the
// same choice made again, no answer to a box not yet read; a key typed
// once it is read answers it.
TEST_F(TaskKeys, TheReturnThatChoseATaskPressedAgainAtOnceDoesNotAnswerTheBoxItShowsFirst) {
  const QString print = QStringLiteral("Permits Print");
  // With nothing kept to print (a print of the entry window keeps one).
  const int row = host_->Row(print);
  ASSERT_GE(row, 0);
  ASSERT_EQ(PrintLogData().Store(static_cast<short>(host_->Desktop().Tasks()[static_cast<size_t>(row)].commandId)), 0);
  ASSERT_NO_FATAL_FAILURE(Point(print));
  QString told;
  bool stayed = false;
  user::OnNextModal(
      [&](QWidget* box) {
        if (const auto* message = qobject_cast<QMessageBox*>(box)) told = message->text();
        const KeyReaching again(box);
        ASSERT_TRUE(user::TypeAhead(QStringLiteral("\n"))) << "no X server took the keys";
        ASSERT_TRUE(user::WaitFor([&again] { return again.reached; }));
        stayed = box->isVisible();
        if (stayed) user::Key(Qt::Key_Return);
      },
      kWindowPatienceMs);
  ASSERT_TRUE(user::TypeAhead(QStringLiteral("\n"))) << "no X server took the keys";
  ASSERT_TRUE(user::WaitFor([&told] { return !told.isEmpty(); }, kWindowPatienceMs));
  EXPECT_TRUE(told.startsWith(QStringLiteral("Nothing to print yet."))) << told.toStdString();
  EXPECT_TRUE(stayed) << "the Return pressed again answered the box";
  EXPECT_TRUE(user::WaitFor([this] { return host_->Desktop().RunningTasks().empty(); }));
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
