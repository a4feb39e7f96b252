// Return in a dialog as a person presses it: from a control that leaves the
// key alone (a check box, a radio button, a one-line field, a closed list),
// on the dialog itself or on a page of controls inside it, the default
// button answers; a push button with the focus presses itself, and a
// multi-line field takes the key as a new line.  A dialog that opens shows
// where the keys are.

#include "mfc/afxcmn.h"
#include "mfc/afxdlg.h"
#include "mfc/afxframe.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPlainTextEdit>

// Named, as the files of a unity build share their anonymous namespace.
namespace returnkeytest {

namespace user = vytest::user;

constexpr DWORD kStop = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kAutoRadio = 0x9;
constexpr UINT kCheck = 11;
constexpr UINT kRadio = 12;
constexpr UINT kField = 13;
constexpr UINT kNotes = 14;
constexpr UINT kList = 15;
constexpr UINT kPageCheck = 21;
constexpr UINT kPageRadio = 22;
constexpr UINT kPageField = 23;
constexpr UINT kPageBrowse = 24;

// OK (the default button), Cancel, and a control of each kind, the check
// box first.
vyDialogTemplate DialogTemplate(DWORD style = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME) {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Return");
  dialog.size = QSize(260, 170);
  dialog.style = style;
  dialog.items = {
      {kCheck, vyControlKind::CheckBox, QRect(7, 7, 100, 10), QStringLiteral("&Check"), kStop, {}},
      {kRadio, vyControlKind::CheckBox, QRect(7, 20, 100, 10), QStringLiteral("&Radio"), kStop | kAutoRadio, {}},
      {kField, vyControlKind::Edit, QRect(7, 33, 100, 12), {}, kStop | WS_BORDER, {}},
      {kNotes, vyControlKind::Edit, QRect(7, 48, 100, 30), {}, kStop | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, {}},
      {IDOK, vyControlKind::DefPushButton, QRect(200, 7, 50, 14), QStringLiteral("OK"), kStop, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(200, 25, 50, 14), QStringLiteral("Cancel"), kStop, {}},
  };
  return dialog;
}

// A page of controls with a push button of its own, and no default button.
vyDialogTemplate PageTemplate() {
  vyDialogTemplate page;
  page.size = QSize(180, 50);
  page.style = WS_CHILD;
  page.items = {
      {kPageCheck, vyControlKind::CheckBox, QRect(5, 5, 80, 10), QStringLiteral("Page check"), kStop, {}},
      {kPageRadio, vyControlKind::CheckBox, QRect(5, 18, 80, 10), QStringLiteral("Page radio"), kStop | kAutoRadio, {}},
      {kPageField, vyControlKind::Edit, QRect(5, 31, 80, 12), {}, kStop | WS_BORDER, {}},
      {kPageBrowse, vyControlKind::PushButton, QRect(95, 30, 50, 14), QStringLiteral("Browse"), kStop, {}},
  };
  return page;
}

class Page : public CDialog {
 public:
  Page() {
    OnCommandId(kPageBrowse, [this] { ++browsed; });
  }
  int browsed = 0;
};

// The dialog with its page and a closed list (made in code, as a dialog's
// own controls often are), run modally or made inside another window.
class ReturnDialog : public CDialog {
 public:
  BOOL OnInitDialog() override {
    page.CreateIndirect(PageTemplate(), this);
    page.MoveWindow(vyMapDialogRect(QRect(7, 110, 180, 50)));
    page.ShowWindow(SW_SHOW);
    list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, vyMapDialogRect(QRect(7, 84, 100, 13)), this, kList);
    list.AddString(QStringLiteral("First"));
    list.AddString(QStringLiteral("Second"));
    return TRUE;
  }
  void OnOK() override {
    ++oks;
    CDialog::OnOK();
  }

  int oks = 0;
  Page page;
  CComboBox list;
};

QWidget* ControlOf(const CWnd& window, UINT id) { return window.GetDlgItem(id)->GetSafeHwnd(); }

// Where the focus is put: on the dialog or on its page.
enum class On { Dialog, Page };

QWidget* ControlOf(const ReturnDialog& dialog, On on, UINT id) {
  return ControlOf(on == On::Page ? static_cast<const CWnd&>(dialog.page) : dialog, id);
}

// What a dialog still open after Return ends with.
constexpr int kLeftOpen = 99;

// How the keys are put on a control: a click on it; for a list, the
// click that opens it and Escape that closes it again; for a push button
// (which a click would press), Tab from the control before it.
std::function<void(ReturnDialog&)> ClickOn(On on, UINT id) {
  return [on, id](ReturnDialog& d) { user::Click(ControlOf(d, on, id), QPoint(5, 5)); };
}
std::function<void(ReturnDialog&)> OpenAndCloseList() {
  return [](ReturnDialog& d) {
    user::Click(d.list.GetSafeHwnd());
    user::Key(Qt::Key_Escape);
  };
}
std::function<void(ReturnDialog&)> TabOnFrom(On on, UINT before, int tabs) {
  return [=](ReturnDialog& d) {
    ClickOn(on, before)(d);
    for (int n = 0; n < tabs; ++n) user::Key(Qt::Key_Tab);
  };
}

// Runs the dialog modally, puts the keys on the control `id` by `reach`
// and presses Return; `then` looks at the dialog while it still shows and
// closes it.  Without `then`, Return is to close it.  DoModal's answer.
int RunWithReturn(ReturnDialog& dialog, On on, UINT id, const std::function<void(ReturnDialog&)>& reach,
                  const std::function<void(ReturnDialog&)>& then = {}) {
  dialog.InitModalIndirect(DialogTemplate());
  int result = -1;
  EXPECT_TRUE(user::RunModal([&] { result = int(dialog.DoModal()); },
                             [&](QWidget* window) {
                               reach(dialog);
                               if (user::FocusWidget() != ControlOf(dialog, on, id)) {
                                 ADD_FAILURE() << "the keys are not on the control";
                                 dialog.EndDialog(kLeftOpen);
                                 return;
                               }
                               user::Key(Qt::Key_Return);
                               if (then) {
                                 then(dialog);
                               } else if (!user::WaitFor([window] { return !window->isVisible(); })) {
                                 dialog.EndDialog(kLeftOpen);
                               }
                             }));
  return result;
}

TEST(ReturnKey, FromAControlThatLeavesItTheDefaultButtonAnswers) {
  const struct {
    const char* what;
    On on;
    UINT control;
    std::function<void(ReturnDialog&)> reach;
    int result;
  } cases[] = {
      {"check box", On::Dialog, kCheck, ClickOn(On::Dialog, kCheck), IDOK},
      {"radio button", On::Dialog, kRadio, ClickOn(On::Dialog, kRadio), IDOK},
      {"one-line field", On::Dialog, kField, ClickOn(On::Dialog, kField), IDOK},
      {"closed list", On::Dialog, kList, OpenAndCloseList(), IDOK},
      {"check box of the page", On::Page, kPageCheck, ClickOn(On::Page, kPageCheck), IDOK},
      {"radio button of the page", On::Page, kPageRadio, ClickOn(On::Page, kPageRadio), IDOK},
      {"field of the page", On::Page, kPageField, ClickOn(On::Page, kPageField), IDOK},
      {"Cancel, which has the focus", On::Dialog, IDCANCEL, TabOnFrom(On::Dialog, kNotes, 2), IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReturnDialog dialog;
    EXPECT_EQ(RunWithReturn(dialog, c.on, c.control, c.reach), c.result);
    EXPECT_EQ(dialog.oks, c.result == IDOK ? 1 : 0) << "OK answers as its click does";
  }
}

TEST(ReturnKey, AControlThatTakesItKeepsIt) {
  ReturnDialog notes;
  const int typed = RunWithReturn(notes, On::Dialog, kNotes, ClickOn(On::Dialog, kNotes), [](ReturnDialog& d) {
    auto* field = qobject_cast<QPlainTextEdit*>(ControlOf(d, kNotes));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("\n")) << "a new line";
    EXPECT_EQ(user::FocusWidget(), field);
    user::Key(Qt::Key_Escape);
  });
  EXPECT_EQ(typed, IDCANCEL);

  ReturnDialog browse;
  const int pressed =
      RunWithReturn(browse, On::Page, kPageBrowse, TabOnFrom(On::Page, kPageField, 1), [](ReturnDialog& d) {
        EXPECT_EQ(d.page.browsed, 1) << "the button with the focus pressed itself";
        EXPECT_TRUE(d.GetSafeHwnd()->isVisible());
        user::Key(Qt::Key_Escape);
      });
  EXPECT_EQ(pressed, IDCANCEL);
  EXPECT_EQ(browse.oks, 0);
}

// A dialog inside a window that is no dialog (a task's frame) answers
// Return with its own default button, also from a page inside it.
TEST(ReturnKey, ADialogInsideAFrameAnswersWithItsOwnDefaultButton) {
  for (const On on : {On::Dialog, On::Page}) {
    SCOPED_TRACE(on == On::Page ? "page" : "dialog");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Frame"));
    CWnd frame;
    frame.Attach(&window);
    ReturnDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(DialogTemplate(WS_CHILD | WS_VISIBLE), &frame));
    window.resize(dialog.GetSafeHwnd()->size());
    ASSERT_TRUE(user::ShowActive(&window));
    user::Click(ControlOf(dialog, on, on == On::Page ? kPageCheck : kCheck), QPoint(5, 5));
    user::Key(Qt::Key_Return);
    EXPECT_EQ(dialog.oks, 1);
  }
}

// The focus a dialog opens with shows, on a check box as on any control:
// the box looks other with the focus than without it.
TEST(ReturnKey, ADialogOpensShowingWhereTheKeysAre) {
  ReturnDialog dialog;
  dialog.InitModalIndirect(DialogTemplate());
  EXPECT_TRUE(user::RunModal([&] { (void)dialog.DoModal(); },
                             [&](QWidget*) {
                               QWidget* check = ControlOf(dialog, kCheck);
                               ASSERT_EQ(user::FocusWidget(), check);
                               const QImage focused = check->grab().toImage();
                               ControlOf(dialog, kField)->setFocus();
                               ASSERT_TRUE(user::WaitFor([check] { return !check->hasFocus(); }));
                               EXPECT_NE(check->grab().toImage(), focused) << "no focus shown on the check box";
                               user::Key(Qt::Key_Escape);
                             }));
}

}  // namespace returnkeytest
