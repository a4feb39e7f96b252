// Windows and dialogs of the framework: control ids, the message map,
// notifications, PreTranslateMessage of the focused window's parents, modal
// and modeless dialogs from templates of the resource module, and a frame's
// icon from its resource id.

#include "mfc/afxdlg.h"
#include "mfc/afxframe.h"
#include "mfc/icons.h"
#include "win/module.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

constexpr UINT kTemplate = 4001;
constexpr UINT kNameEdit = 1001;
constexpr UINT kOtherEdit = 1002;
constexpr UINT kApplyButton = 1003;
constexpr UINT kCheck = 1004;
// Counted from WM_USER, the start of the range for private messages, so it cannot be taken for a
// system message.
constexpr UINT kPing = WM_USER + 7;

vyDialogTemplate TestTemplate(DWORD extraStyle = 0) {
  vyDialogTemplate dialog;
  dialog.title = "Test Dialog";
  dialog.size = QSize(200, 100);
  dialog.style |= extraStyle;
  // The order of the items matters: a test below expects the focus chain to go from kNameEdit to
  // kOtherEdit. Apply starts disabled, so a test must enable it before clicking.
  dialog.items = {
      {kNameEdit, vyControlKind::Edit, QRect(7, 7, 100, 12), "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, {}},
      {kOtherEdit, vyControlKind::Edit, QRect(7, 23, 100, 12), "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, {}},
      {kCheck, vyControlKind::CheckBox, QRect(7, 40, 100, 12), "Check me", WS_VISIBLE | WS_TABSTOP, {}},
      {kApplyButton, vyControlKind::PushButton, QRect(7, 60, 50, 14), "&Apply", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, {}},
      {IDOK, vyControlKind::DefPushButton, QRect(60, 80, 50, 14), "OK", WS_VISIBLE | WS_TABSTOP, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(120, 80, 50, 14), "Cancel", WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

// Built with the static objects, so the template is registered before a test runs. Its address
// also serves the resource chain test, which asks which module it lies in.
const vyDialogTemplates::Registration registration(kTemplate, TestTemplate());

// A dialog that counts what reaches it.
class TestDialog : public CDialog {
 public:
  // The base keeps the template id for DoModal, which takes no argument. The handlers are bound
  // here, before a window exists, so they are in place for the first message.
  TestDialog() : CDialog(kTemplate) {
    OnCommandId(kApplyButton, [this] { ++applied; });
    // Answers the sum of both parameters, so one result shows that each arrived: 2 and 3 give 5.
    OnMessage(kPing, [](WPARAM w, LPARAM l) -> LRESULT { return static_cast<LRESULT>(w) + l; });
  }
  // Needs the controls to exist already, since the edit is used without a null check. The counter
  // shows whether set-up ran exactly once.
  BOOL OnInitDialog() override {
    ++initialised;
    GetDlgItem(kNameEdit)->SetWindowText("start");
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* message) override {
    // Return is changed in place and FALSE is answered, so the message goes on as Tab and moves
    // the focus instead of pressing the default button.
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN) message->wParam = VK_TAB;
    if (message->message == WM_KEYDOWN && message->wParam == VK_F6) return TRUE;  // swallowed
    return FALSE;
  }
  int applied = 0;
  int initialised = 0;
};

TEST(WindowTest, ModelessDialogHasTemplateControlsWithIdsTextsAndRules) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTemplate));
  EXPECT_EQ(dialog.initialised, 1);
  EXPECT_EQ(dialog.GetWindowText(), "Test Dialog");
  EXPECT_EQ(dialog.GetDlgItem(kNameEdit)->GetWindowText(), "start");
  EXPECT_EQ(dialog.GetDlgItem(kCheck)->GetWindowText(), "Check me");
  EXPECT_FALSE(dialog.GetDlgItem(kApplyButton)->IsWindowEnabled());
  EXPECT_EQ(dialog.GetDlgItem(IDOK)->GetDlgCtrlID(), IDOK);
  // An id that no control carries gives null, not a placeholder object.
  EXPECT_EQ(dialog.GetDlgItem(9999), nullptr);
  // Tab order is the template's order.
  EXPECT_EQ(dialog.GetDlgItem(kNameEdit)->GetSafeHwnd()->nextInFocusChain(), dialog.GetDlgItem(kOtherEdit)->GetSafeHwnd());
}

TEST(WindowTest, ClicksReachTheParentsCommandHandlerAndMessagesTheMap) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTemplate));
  // The template creates the button disabled, and a disabled button ignores clicks, so applied
  // would stay 0 without this.
  dialog.GetDlgItem(kApplyButton)->EnableWindow(TRUE);
  QTest::mouseClick(dialog.GetDlgItem(kApplyButton)->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_EQ(dialog.applied, 1);
  EXPECT_EQ(dialog.SendMessage(kPing, 2, 3), 5);
  dialog.PostMessage(kPing, 1, 1);  // queued; no crash when handled later
  // Delivers the posted message now, while the dialog still exists.
  QCoreApplication::processEvents();
}

TEST(WindowTest, KeysPassThePreTranslateOfTheFocusedWindowsParents) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTemplate));
  dialog.ShowWindow(SW_SHOW);
  dialog.GetSafeHwnd()->activateWindow();
  // Keyboard focus needs an active window; without the wait, focusWidget() below could be null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetSafeHwnd()));
  dialog.GetDlgItem(kNameEdit)->SetFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // read as Tab
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), kOtherEdit);
  auto* other = qobject_cast<QLineEdit*>(dialog.GetDlgItem(kOtherEdit)->GetSafeHwnd());
  // Plain characters match neither test in PreTranslateMessage, so they must reach the edit
  // unchanged.
  QTest::keyClicks(other, "ab");
  EXPECT_EQ(other->text(), "ab");
  QTest::keyClick(other, Qt::Key_F6);  // swallowed: no effect, still focused
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), kOtherEdit);
}

TEST(WindowTest, ModalDialogEndsWithTheCommandThatClosedIt) {
  // One way of closing the dialog: act runs while the dialog is modal, and expected is what
  // DoModal must then return.
  struct Case {
    const char* name;
    std::function<void(QDialog*)> act;
    INT_PTR expected;
  };
  const std::vector<Case> cases = {
      {"OK button", [](QDialog* d) { QTest::mouseClick(CWnd::FromHandle(d)->GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton); }, IDOK},
      {"Cancel button", [](QDialog* d) { QTest::mouseClick(CWnd::FromHandle(d)->GetDlgItem(IDCANCEL)->GetSafeHwnd(), Qt::LeftButton); }, IDCANCEL},
      {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, IDCANCEL},
      {"title bar close", [](QDialog* d) { d->close(); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    TestDialog dialog;
    // DoModal blocks until the dialog closes, so the action is queued first and runs from the
    // dialog's own event loop. Capturing by reference works because DoModal returns before dialog
    // and c go out of scope.
    QTimer::singleShot(0, [&] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(modal, nullptr);
      c.act(modal);
    });
    EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << c.name;  // the window is gone afterwards
  }
}

TEST(WindowTest, TemplatesAreFoundThroughTheResourceModuleAndItsChain) {
  // Finds the module this test was built into from the address of an object inside it.
  HMODULE own = GetModuleHandleFromAddress(&registration);
  ASSERT_NE(own, nullptr);
  HMODULE saved = AfxGetResourceHandle();
  // The template stays registered, but with neither a resource module nor a chain entry leading to
  // its module the lookup must fail.
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(AfxFindDialogResourceHandle(kTemplate), nullptr);
  TestDialog missing;
  // A missing template gives -1, which differs from both IDOK and IDCANCEL.
  EXPECT_EQ(missing.DoModal(), -1);
  AfxAddResourceChain(own);
  EXPECT_EQ(AfxFindDialogResourceHandle(kTemplate), own);
  // The chain and the resource handle are shared by the whole process, so both are put back for
  // the tests that look up the same template.
  AfxRemoveResourceChain(own);
  AfxSetResourceHandle(saved);
}

TEST(WindowTest, ObjectsAndWindowsOutliveEachOtherSafely) {
  auto* parent = new QWidget;
  {
    // Leaving the block destroys only this object. It must drop its link to the widget without
    // deleting it, because parent is used again below.
    CWnd attached;
    ASSERT_TRUE(attached.Attach(parent));
    EXPECT_EQ(CWnd::FromHandlePermanent(parent), &attached);
  }
  EXPECT_EQ(CWnd::FromHandlePermanent(parent), nullptr);  // the window stays, unowned
  CButton button;
  CWnd holder;
  holder.Attach(parent);
  ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE, QRect(0, 0, 40, 20), &holder, 77));
  // The lookup by id must give back the same object that created the button, not a second wrapper
  // for its window.
  EXPECT_EQ(holder.GetDlgItem(77), &button);
  delete parent;  // takes the button's window with it
  // Both objects are still alive on the stack, so they must have let go of their handles before
  // their own destructors run.
  EXPECT_EQ(button.GetSafeHwnd(), nullptr);
  EXPECT_EQ(holder.GetSafeHwnd(), nullptr);
}

// A frame loaded from a resource id shows the icon of that id, found as
// its title is: in the resource module, the modules chained behind it, and
// last the program's own.
TEST(FrameIcon, AFrameShowsTheIconOfItsResourceId) {
  constexpr UINT kFrame = 4103;
  QPixmap picture(16, 16);
  picture.fill(Qt::darkMagenta);
  // Registered under the program's handle, the last place the lookup tries, so finding it shows
  // that the search gets that far.
  vyRegisterIcon(GetModuleHandleA(nullptr), kFrame, QIcon(picture));  // the program's: this test's
  auto* frame = new CFrameWnd;
  const BOOL loaded = frame->LoadFrame(kFrame, 0);
  // Removed before the first assertion, so a failed load cannot leave the icon behind for other
  // tests. The frame's icon is checked only afterwards and so must not depend on the registration.
  vyUnregisterIcon(GetModuleHandleA(nullptr), kFrame);
  ASSERT_TRUE(loaded);
  // Compared as images, because the test is about the pixels and not about sharing one pixmap.
  EXPECT_EQ(frame->MainWindow()->windowIcon().pixmap(16).toImage(), picture.toImage());
  auto* plain = new CFrameWnd;
  ASSERT_TRUE(plain->LoadFrame(kFrame + 1, 0));
  // No icon is registered here for kFrame + 1. Qt then falls back to the application's icon if
  // there is one, so either no picture or that same icon, matched by cache key, is right.
  EXPECT_TRUE(plain->MainWindow()->windowIcon().pixmap(16).isNull() ||
              plain->MainWindow()->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
  frame->DestroyWindow();
  plain->DestroyWindow();
}

}  // namespace
