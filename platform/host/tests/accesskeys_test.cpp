// Every button of the windows the desktop's tasks open, and of the find
// windows those open, with the letter that Alt presses it by: each button
// that shows a text shows an underlined letter, no two enabled buttons of a
// window share one (a greyed button never takes the key of an enabled one),
// and Alt with the letter reaches that very button.  Each window then
// closes by the keyboard as its Close (or Cancel) does.

#include "desktopsession.h"

#include "customlogs/logentrydlg.h"
#include "hqm/messagebox.h"
#include "mfc/accesskeys.h"
#include "testsupport/readiness.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTableView>

#include <functional>

// Named, as the files of a unity build share their unnamed namespace.
namespace accesskeys {
namespace {

using vytest::DesktopSession;
namespace user = vytest::user;

// The push buttons with a text that `window` shows, in its order.
QList<QPushButton*> TextButtons(QWidget* window) {
  QList<QPushButton*> buttons;
  for (QPushButton* button : window->findChildren<QPushButton*>())
    if (button->window() == window && button->isVisible() && !button->text().isEmpty()) buttons << button;
  return buttons;
}

QString Plain(const QPushButton* button) { return QString(button->text()).remove(u'&'); }

// "Text=k" for each button that shows a text (k its access key, "-" for
// none), sorted.
QStringList ButtonsAndKeys(QWidget* window) {
  QStringList shown;
  for (const QPushButton* button : TextButtons(window)) {
    const QChar key = vyAccessKeyOf(button->text());
    shown << Plain(button) + u'=' + (key.isNull() ? QStringLiteral("-") : QString(key));
  }
  shown.sort();
  return shown;
}

// The button that the next access key reached (nothing is pressed: the
// key is taken from it), and whether several buttons held the key.
class ShortcutWatch : public QObject {
 public:
  ShortcutWatch() { qApp->installEventFilter(this); }
  QPointer<QObject> reached;
  bool ambiguous = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut || !qobject_cast<QAbstractButton*>(watched)) return false;
    reached = watched;
    ambiguous = static_cast<QShortcutEvent*>(event)->isAmbiguous();
    return true;
  }
};

Qt::Key KeyOf(QChar letter) {
  if (letter.isDigit()) return static_cast<Qt::Key>(Qt::Key_0 + letter.digitValue());
  return static_cast<Qt::Key>(Qt::Key_A + (letter.toLower().unicode() - u'a'));
}

// The checks of one window: the buttons and keys the table gives it, no
// key shared among its enabled buttons, and each enabled button reached by
// its key.
void CheckKeys(QWidget* window, QStringList expected) {
  ASSERT_NE(window, nullptr);
  SCOPED_TRACE(window->windowTitle().toStdString());
  expected.sort();
  EXPECT_EQ(ButtonsAndKeys(window), expected);
  QString enabledKeys;
  for (QPushButton* button : TextButtons(window)) {
    const QChar key = vyAccessKeyOf(button->text());
    if (!button->isEnabled() || key.isNull()) continue;
    EXPECT_FALSE(enabledKeys.contains(key)) << "two enabled buttons show " << QString(key).toStdString();
    enabledKeys += key;
    const ShortcutWatch watch;
    user::Key(KeyOf(key), Qt::AltModifier);
    EXPECT_TRUE(user::WaitFor([&watch] { return watch.reached != nullptr; }))
        << "Alt+" << QString(key).toStdString() << " reached no button";
    EXPECT_EQ(watch.reached, button) << "Alt+" << QString(key).toStdString() << " did not reach "
                                     << Plain(button).toStdString();
    EXPECT_FALSE(watch.ambiguous) << "Alt+" << QString(key).toStdString() << " is held by several buttons";
  }
}

// Closes `window` with the key `key` (Alt with it, or Escape) and waits
// for it to go.
void CloseBy(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier) {
  const QPointer<QWidget> shown = window;
  user::Key(key, modifiers);
  EXPECT_TRUE(user::WaitFor([shown] { return !shown || !shown->isVisible(); }))
      << user::Describe(shown) << " stayed open";
}

// Opens a find window by `open` (`how` says how), checks its buttons and
// closes it by Alt+C, its Cancel's key.
void CheckFindWindow(const std::function<void()>& open, const char* how) {
  bool found = false;
  user::OnNextModal([&found](QWidget* find) {
    CheckKeys(find, {"OK=o", "Cancel=c", "Help=h"});
    found = true;
    CloseBy(find, Qt::Key_C);
  });
  open();
  EXPECT_TRUE(user::WaitFor([&found] { return found; })) << how << " opened no find window";
  ASSERT_TRUE(user::WaitForNoModal());
}

class AccessKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<DesktopSession>(DesktopSession::AsTheHost{});
    ASSERT_TRUE(host_->Started()) << host_->Error().toStdString();
  }
  void TearDown() override {
    host_.reset();
    EXPECT_EQ(unanswered_.Texts(), QStringList()) << "boxes no step answered";
  }

  // Opens a task from the desktop and waits for its window to be active.
  QWidget* OpenTask(const QString& task, const QString& title) {
    if (!host_->ChooseTask(task)) return nullptr;
    QWidget* window = user::WaitForWindow(title);
    return window && user::ShowActive(window) ? window : nullptr;
  }

  hqmMessageBoxSink boxes_;
  hqmScopedMessageSink scope_{boxes_};
  user::UnansweredBoxes unanswered_;
  std::unique_ptr<DesktopSession> host_;
};

// The button of `window` whose tool tip is `tip` (a picture button).
QAbstractButton* ButtonTipped(QWidget* window, const QString& tip) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->toolTip() == tip) return button;
  ADD_FAILURE() << user::Describe(window) << " shows no button \"" << tip.toStdString() << "\"";
  return nullptr;
}

// A window a task opens or one opened from it: its buttons and keys, how it
// is opened, and what the person does there after the checks (closing it
// by the keyboard, and any window it opens checked on the way).
struct Window {
  const char* task;
  const char* title;
  bool modal;
  QStringList buttons;
  std::function<void(QWidget* window)> then;
};

TEST_F(AccessKeys, EachButtonOfEachWindowIsPressedByItsOwnLetter) {
  const auto altC = [](QWidget* window) { CloseBy(window, Qt::Key_C); };
  const Window windows[] = {
      {"Standard Specification Section Setup", "Standard Specification Section Setup", false,
       {"New=n", "Find=f", "Save=s", "Cancel=a", "Delete=d", "Help=h", "Close=c"},
       [](QWidget* window) {
         CheckFindWindow([] { user::Key(Qt::Key_F, Qt::AltModifier); }, "Alt+F");
         CloseBy(window, Qt::Key_Escape, Qt::NoModifier);
       }},
      {"Permits Entry", "Permits Entry", false,
       {"New=n", "Delete=d", "Print=p", "Close=c", "Help=h"},
       [](QWidget* window) {
         CheckFindWindow([window] { user::Click(ButtonTipped(window, QStringLiteral("List Jobs"))); }, "List Jobs");
         CloseBy(window, Qt::Key_C);
       }},
      {"Custom Log Setup", "Custom Log Setup", false,
       {"New...=n", "Change Columns...=a", "Rename=r", "Delete=d", "Help=h", "Close=c"},
       altC},
      {"Correspondence Log", "Correspondence Log", false, {"New=n", "Delete=d", "Search=s", "Help=h", "Close=c"},
       altC},
      {"Correspondence Log Entry Details", "Correspondence Log - Entry Form", true, {"OK=o", "Cancel=c", "Help=h"},
       altC},
      {"QZ Settings", "QZ Settings", true, {"OK=o", "Cancel=c", "Help=h"},
       altC},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.task);
    if (w.modal) {
      bool checked = false;
      user::OnNextModal([&](QWidget* window) {
        CheckKeys(window, w.buttons);
        checked = true;
        w.then(window);
      });
      ASSERT_TRUE(host_->ChooseTask(w.task));
      EXPECT_TRUE(user::WaitFor([&checked] { return checked; }));
      ASSERT_TRUE(user::WaitForNoModal());
    } else {
      QWidget* window = OpenTask(w.task, w.title);
      ASSERT_NE(window, nullptr);
      CheckKeys(window, w.buttons);
      w.then(window);
    }
    host_->CloseTaskWindows();
    user::EndWatchesOfTheTest();
  }
}

// Return in Find Job takes the job chosen in its list at once, as OK does:
// the entry window's job field shows it.
TEST_F(AccessKeys, ReturnInFindJobTakesTheJobChosenAtOnce) {
  QWidget* permits = OpenTask(QStringLiteral("Permits Entry"), QStringLiteral("Permits Entry"));
  ASSERT_NE(permits, nullptr);
  CWnd* selector = CWnd::FromHandle(permits)->GetDlgItem(kLogEntryJobSelector);
  auto* job = selector ? selector->GetSafeHwnd()->findChild<QLineEdit*>() : nullptr;
  ASSERT_NE(job, nullptr);
  QString found;
  user::OnNextModal([&found](QWidget* find) {
    found = find->windowTitle();
    auto* list = find->findChild<QTableView*>();
    ASSERT_NE(list, nullptr);
    // The list is read once the window shows, on a busy machine later.
    QModelIndexList rows;
    ASSERT_TRUE(user::WaitFor([list, &rows] {
      rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("J-100"), 1,
                                  Qt::MatchExactly);
      return rows.size() == 1;
    })) << "the find window never listed J-100";
    user::Click(list->viewport(), list->visualRect(rows.first()).center());
    ASSERT_TRUE(user::WaitFor([list] { return user::FocusWidget() == list; }));
    const QPointer<QWidget> shown = find;
    user::Key(Qt::Key_Return);
    if (!user::WaitFor([shown] { return !shown || !shown->isVisible(); })) {
      ADD_FAILURE() << "Return left the find window open";
      user::ClickButton(find, QStringLiteral("Cancel"));
    }
  });
  user::Click(ButtonTipped(permits, QStringLiteral("List Jobs")));
  ASSERT_TRUE(user::WaitForNoModal());
  EXPECT_EQ(found, "Find Job");
  EXPECT_TRUE(user::WaitFor([job] { return job->text() == QStringLiteral("Harbour Offices (J-100)"); }))
      << job->text().toStdString();
}

}  // namespace
}  // namespace accesskeys
