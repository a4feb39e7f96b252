// Keys a person typed while a step held the program, before a box the step
// came to showed, or one a key handed over brings up: the box asks or tells
// something the person has not read yet, so those keys are no answer to it;
// only keys typed once it shows are.

#include "mfc/boxkeys.h"
#include "mfc/keysahead.h"
#include "mfc/msgbox.h"
#include "testsupport/readiness.h"
#include "testsupport/typedahead.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace user = vytest::user;

// Named, as the files of a unity build share their anonymous namespace.
namespace keysaheadtest {

// Notes that the program has had a key from the window system.
class KeysCome : public QObject {
 public:
  KeysCome() { qApp->installEventFilter(this); }
  ~KeysCome() override { qApp->removeEventFilter(this); }
  KeysCome(const KeysCome&) = delete;
  KeysCome& operator=(const KeysCome&) = delete;
  int releases = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease && event->spontaneous()) ++releases;
    return false;
  }
};

// Begins to hold the keys, and types `text` ahead until the program has had
// every key of it (seen before the hold takes them); false when no X server
// took them.
[[nodiscard]] bool HoldTyped(const QString& text) {
  vyKeysAhead::Begin();
  const KeysCome come;
  return user::TypeAhead(text) && user::WaitFor([&come, &text] { return come.releases == text.size(); });
}

// Shows `field` as a window of its own whose Return runs `act`, and waits
// until it has the keyboard.
[[nodiscard]] bool ShowActiveWithReturn(QLineEdit& field, const std::function<void()>& act) {
  field.setWindowTitle(QStringLiteral("Window"));
  QObject::connect(&field, &QLineEdit::returnPressed, &field, act);
  return user::ShowActive(&field);
}

// Asks over `over` in a dialog of OK and Cancel shown with the box frame;
// whether it was answered OK.
bool AskInADialogShownAsABox(QWidget* over) {
  QDialog box(over);
  box.setWindowTitle(QStringLiteral("Question"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  (new QVBoxLayout(&box))->addWidget(buttons);
  vyBoxFrame(&box);
  return box.exec() == QDialog::Accepted;
}

TEST(KeysAhead, KeysHeldBeforeABoxShowsAreNoAnswerToIt) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Window"));
  ASSERT_TRUE(user::ShowActive(&window));
  ASSERT_TRUE(HoldTyped(QStringLiteral("\n")));
  QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                  QMessageBox::Yes | QMessageBox::No, &window);
  bool asked = false;
  user::OnNextModal([&asked](QWidget* shown) {
    asked = true;
    // Whatever the box was handed as it came to have the keyboard is there.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown->isVisible()) << "a key typed before the box showed answered it";
    if (shown->isVisible()) user::ClickButton(shown, QStringLiteral("No"));
  });
  EXPECT_EQ(box.exec(), QMessageBox::No);
  EXPECT_TRUE(asked);
  vyKeysAhead::StepOver();
}

// A box that a key handed over brings up (Return in a field that asks):
// the keys held after that key are no answer to it, of whichever kind the
// box is.
TEST(KeysAhead, KeysHeldAfterOneThatBringsUpABoxAreNoAnswerToIt) {
  const struct {
    const char* kind;
    std::function<bool(QWidget* over)> ask;  // shows the box; whether it was answered Yes or OK
  } boxes[] = {
      {"message box",
       [](QWidget* over) {
         QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                         QMessageBox::Yes | QMessageBox::No, over);
         return box.exec() == QMessageBox::Yes;
       }},
      {"dialog shown as a box", AskInADialogShownAsABox},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.kind);
    QLineEdit field;
    std::optional<bool> yes;
    ASSERT_TRUE(ShowActiveWithReturn(field, [&] { yes = b.ask(&field); }));
    ASSERT_TRUE(HoldTyped(QStringLiteral("\n\n")));
    user::OnNextModal([](QWidget* shown) {
      // Whatever the box was handed as it came to have the keyboard is there.
      QCoreApplication::processEvents();
      EXPECT_TRUE(shown->isVisible()) << "a key typed before the box showed answered it";
      if (shown->isVisible()) user::Key(Qt::Key_Escape);
    });
    vyKeysAhead::StepOver();  // no window opened: the keys go to the field
    EXPECT_TRUE(user::WaitFor([&yes] { return yes.has_value(); }));
    EXPECT_EQ(yes, false);
  }
}

// A box that a click on a window's button brings up, while no step holds
// the keys: a Return pressed as the program worked on the click, before
// the box was on the screen, is no answer to it, of whichever kind the box
// is; the Return pressed once it shows is.
TEST(KeysAhead, AKeyPressedBeforeABoxFromAClickIsOnTheScreenIsNoAnswerToIt) {
  const struct {
    const char* kind;
    std::function<bool(QWidget* over)> ask;  // shows the box; whether it was answered OK
  } boxes[] = {
      {"framework's box", [](QWidget*) { return AfxMessageBox(QStringLiteral("Go on?"), MB_OKCANCEL) == IDOK; }},
      {"message box",
       [](QWidget* over) {
         QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                         QMessageBox::Ok | QMessageBox::Cancel, over);
         box.setDefaultButton(QMessageBox::Ok);
         return box.exec() == QMessageBox::Ok;
       }},
      {"dialog shown as a box", AskInADialogShownAsABox},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.kind);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Window"));
    auto* ask = new QPushButton(QStringLiteral("Ask"), &window);
    (new QVBoxLayout(&window))->addWidget(ask);
    std::optional<bool> ok;
    bool typedAhead = false;
    QObject::connect(ask, &QPushButton::clicked, &window, [&] {
      // The program reads nothing from here until the box is up.
      typedAhead = user::TypeAhead(QStringLiteral("\n"));
      ok = b.ask(&window);
    });
    ASSERT_TRUE(user::ShowActive(&window));
    bool typedAtTheBox = false;
    // The click returns once the box it brought up is answered.
    EXPECT_TRUE(user::RunModal([ask] { user::Click(ask); },
                               [&typedAtTheBox](QWidget* shown) {
                                 // The box has the keyboard: the Return pressed
                                 // before it showed came before that.
                                 QCoreApplication::processEvents();
                                 EXPECT_TRUE(shown->isVisible()) << "a key pressed before the box showed answered it";
                                 if (shown->isVisible()) typedAtTheBox = user::TypeAhead(QStringLiteral("\n"));
                               }));
    EXPECT_TRUE(user::WaitFor([&ok] { return ok.has_value(); }));
    EXPECT_TRUE(typedAhead) << "no X server took the keys";
    EXPECT_TRUE(typedAtTheBox) << "no Return was typed at the box";
    EXPECT_EQ(ok, true) << "the Return typed at the box did not answer it";
  }
}

// A key the server pressed before a box showed that reaches the program
// only once the box is up, as one held and handed on does, is no answer to
// it either: its time says when it was pressed.
TEST(KeysAhead, AKeyPressedBeforeABoxShowedThatComesLaterIsNoAnswerToIt) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Window"));
  ASSERT_TRUE(user::ShowActive(&window));
  const quint32 beforeTheBox = user::ServerTimeNow();
  ASSERT_NE(beforeTheBox, 0U) << "no X server";
  // Return pressed before the box showed, then Tab to Cancel pressed at
  // it, and once the program read both, Return.
  const auto typeAtTheBox = [beforeTheBox](QWidget* shown) {
    const QPointer<QWidget> box(shown);
    const QPointer<QAbstractButton> cancel = user::ButtonNamed(shown, QStringLiteral("Cancel"));
    ASSERT_TRUE(user::TypeAheadPressedAt(QStringLiteral("\n"), beforeTheBox) && user::TypeAhead(QStringLiteral("\t")));
    ASSERT_TRUE(user::WaitFor([&] { return !box || !box->isVisible() || (cancel && cancel->hasFocus()); }));
    if (box && box->isVisible()) EXPECT_TRUE(user::TypeAhead(QStringLiteral("\n")));
  };
  std::optional<int> answer;
  EXPECT_TRUE(
      user::RunModal([&answer] { answer = AfxMessageBox(QStringLiteral("Go on?"), MB_OKCANCEL); }, typeAtTheBox));
  EXPECT_TRUE(user::WaitFor([&answer] { return answer.has_value(); }));
  EXPECT_EQ(answer, IDCANCEL) << "a Return pressed before the box showed answered it";
}

// A window that a key handed over opens (Return in a field that asks for a
// name, or offers a drop-down menu) takes the keys typed after that key, as
// if typed there.
TEST(KeysAhead, AWindowThatAKeyHandedOverOpensTakesTheKeysAfterIt) {
  const struct {
    const char* kind;
    const char* typed;
    std::function<QString(QWidget* over)> open;  // opens the window; what it took
    const char* took;
  } windows[] = {
      {"dialog", "\nabc",
       [](QWidget* over) {
         QDialog dialog(over);
         dialog.setWindowTitle(QStringLiteral("Name"));
         auto* name = new QLineEdit(&dialog);
         (new QVBoxLayout(&dialog))->addWidget(name);
         user::OnNextModal([name](QWidget*) {
           EXPECT_TRUE(user::WaitFor([name] { return name->text() == QStringLiteral("abc"); }))
               << name->text().toStdString();
           user::Key(Qt::Key_Escape);
         });
         dialog.exec();
         return name->text();
       },
       "abc"},
      // A drop-down takes the keys without the window system's keyboard
      // going anywhere: its letter chooses an entry.
      {"drop-down", "\nb",
       [](QWidget* over) {
         QMenu menu(over);
         for (const char* entry : {"&alpha", "&beta", "&gamma"}) menu.addAction(QString::fromLatin1(entry));
         // One that never gets the key is closed once the user actions'
         // patience is out, and the case fails.
         QTimer::singleShot(user::Patience::Milliseconds(), &menu, &QMenu::close);
         const QAction* chosen = menu.exec(over->mapToGlobal(QPoint(0, over->height())));
         return chosen ? QString(chosen->text()).remove(u'&') : QString();
       },
       "beta"},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.kind);
    QLineEdit field;
    std::optional<QString> took;
    ASSERT_TRUE(ShowActiveWithReturn(field, [&] { took = w.open(&field); }));
    ASSERT_TRUE(HoldTyped(QString::fromLatin1(w.typed)));
    vyKeysAhead::StepOver();  // no window opened: the keys go to the field
    EXPECT_TRUE(user::WaitFor([&took] { return took.has_value(); }));
    EXPECT_EQ(took.value_or(QString()), QString::fromLatin1(w.took));
    EXPECT_EQ(field.text(), QString());
  }
}

// A window with a field to type in, whose shortcut Return notes what the
// field held as it was taken.
struct Typed {
  explicit Typed(const char* title) {
    window.setWindowTitle(QString::fromLatin1(title));
    (new QVBoxLayout(&window))->addWidget(field);
    QObject::connect(new QShortcut(Qt::Key_Return, &window), &QShortcut::activated, &window,
                     [this] { heldAtReturn = field->text(); });
  }
  QWidget window;
  QLineEdit* field = new QLineEdit(&window);
  QString heldAtReturn;
};

// The keys typed in the window a step opened, once the window system gave
// it the keyboard, are its own however late the busy program comes to
// them, and those held for it go there first: a person who went on to
// another window meanwhile finds what was typed where it was typed, and a
// shortcut acts on what was typed before it.
TEST(KeysAhead, KeysLandWhereTheyWereTypedWhenThePersonGoesOnBeforeTheProgramCatchesUp) {
  const struct {
    const char* what;
    const char* ahead;   // before the window had the keyboard
    const char* inIt;    // once it had
    bool wentOn;         // then to the window started from, "z" typed there
    const char* field;   // what the window's field holds at the end
    const char* atReturn;
  } cases[] = {
      {"typed in it, then on", "", "abc", true, "abc", ""},
      {"typed ahead and in it, then on", "ab", "c", true, "abc", ""},
      {"typed ahead, then on", "ab", "", true, "ab", ""},
      {"typed ahead, then its shortcut", "ab", "\n", false, "ab", "ab"},
  };
  for (const auto& typed : cases) {
    SCOPED_TRACE(typed.what);
    Typed startedFrom("Started from");
    Typed opened("Opened");
    ASSERT_TRUE(user::ShowActive(&startedFrom.window));
    vyKeysAhead::Begin();
    opened.window.show();
    vyKeysAhead::StepOver();
    // The program handles nothing from here until the last key is typed.
    ASSERT_TRUE(user::TypeAhead(QString::fromLatin1(typed.ahead))) << "no X server took the keys";
    ASSERT_TRUE(user::WaitAtTheServerForKeyboardOn(opened.window.windowHandle()));
    ASSERT_TRUE(user::TypeAhead(QString::fromLatin1(typed.inIt)));
    if (typed.wentOn) {
      ASSERT_TRUE(user::GoAtTheServerTo(startedFrom.window.windowHandle()));
      ASSERT_TRUE(user::TypeAhead(QStringLiteral("z")));
    }
    const QString wentOnField = typed.wentOn ? QStringLiteral("z") : QString();
    EXPECT_TRUE(user::WaitFor([&] {
      return opened.field->text() == typed.field && opened.heldAtReturn == typed.atReturn &&
             startedFrom.field->text() == wentOnField;
    })) << "opened: \"" << opened.field->text().toStdString() << "\" (at Return \""
        << opened.heldAtReturn.toStdString() << "\"), started from: \"" << startedFrom.field->text().toStdString()
        << "\"";
  }
}

}  // namespace keysaheadtest
