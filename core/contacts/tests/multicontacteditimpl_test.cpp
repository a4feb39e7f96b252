// The event-routing edit: call-backs per event kind in order until one takes
// the event, the read-only notice and its end, the keys it refuses while
// read-only, the context menu only for an owner that asked for it.

#include "core/contacts/multicontacteditimpl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Puts the edit in a shown, active parent window with the focus on it, so that keys sent through
// Line() take the route of real typing. Each test starts with no call-backs.
class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parentWnd.Attach(&parent);
    parent.resize(300, 60);
    edit = std::make_unique<_qzMultiContactEditBoxImpl>(&parentWnd, QRect(5, 5, 200, 24),
                                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 500, nullptr);
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    edit->SetFocus();
  }
  QLineEdit* Line() { return qobject_cast<QLineEdit*>(edit->GetSafeHwnd()); }

  QWidget parent;
  CWnd parentWnd;
  // Declared last so that it is destroyed first, while the parent it was built on still exists.
  std::unique_ptr<_qzMultiContactEditBoxImpl> edit;
};

// A result of 0 passes the event on and a non-zero one ends the round: 1 is recorded, the empty
// call-back is skipped, the third answers 7, and the fourth, which would add 3, is not reached.
TEST_F(EditTest, CallbacksRunInOrderSkippingEmptyOnesUntilOneTakesTheEvent) {
  std::vector<int> calls;
  edit->AddCallback(2, [&](vydmEvent*) { calls.push_back(1); return 0; });
  edit->AddCallback(2, {});
  edit->AddCallback(2, [&](vydmEvent* event) { calls.push_back(static_cast<int>(static_cast<vydmEvtKey*>(event)->key)); return 7; });
  edit->AddCallback(2, [&](vydmEvent*) { calls.push_back(3); return 1; });
  edit->AddCallback(14, [&](vydmEvent*) { calls.push_back(99); return 1; });  // no such kind: ignored
  vydmEvent none;
  EXPECT_EQ(edit->Fire(3, none), 0);  // a kind without call-backs is not handled
  QTest::keyClick(Line(), Qt::Key_A);
  EXPECT_EQ(calls, (std::vector<int>{1, 'A'}));
  EXPECT_EQ(Line()->text(), "");  // the key was taken
  EXPECT_EQ(edit->Fire(14, none), 0);
}

TEST_F(EditTest, AReadOnlyEditRefusesEditingKeysAndSaysSoUntilVerified) {
  Line()->setText("Smith; Jones");
  edit->SetReadOnly(TRUE);
  // With everything selected, Delete and Ctrl+X would empty the text if they got through, and
  // Ctrl+C below has something to copy.
  Line()->selectAll();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{Qt::Key_B, {}}, Case{Qt::Key_Delete, {}}, Case{Qt::Key_X, Qt::ControlModifier},
                        Case{Qt::Key_V, Qt::ControlModifier}}) {
    // Emptied before each key, or the notice of the previous key would satisfy the check.
    vydmGlobalData::DisplayStatus("", false);
    QTest::keyClick(Line(), c.key, c.modifiers);
    EXPECT_EQ(vydmGlobalData::StatusText(), "This field is read only.") << c.key;
    EXPECT_EQ(Line()->text(), "Smith; Jones");
    EXPECT_TRUE(edit->ReadOnlyNoticeShown());
  }
  QApplication::clipboard()->clear();
  QTest::keyClick(Line(), Qt::Key_C, Qt::ControlModifier);  // copying works
  EXPECT_EQ(QApplication::clipboard()->text(), "Smith; Jones");
  // No call-back is registered, so the message answers 0; handling it also ends the notice and
  // puts the status text back.
  EXPECT_EQ(edit->SendMessage(vyWM_VERIFY), 0);
  EXPECT_EQ(vydmGlobalData::StatusText(), "Ready");
  EXPECT_FALSE(edit->ReadOnlyNoticeShown());
}

TEST_F(EditTest, VerificationAndChangesReachTheirKinds) {
  int verified = 0;
  int unhandledVerify = 0;
  int modified = 0;
  edit->AddCallback(1, [&](vydmEvent*) { ++verified; return 0; });
  edit->AddCallback(11, [&](vydmEvent*) { ++unhandledVerify; return 1; });
  edit->AddCallback(10, [&](vydmEvent*) { ++modified; return 0; });
  // The kind 1 call-back answers 0, so the kind 11 one runs as well, and the message gives back
  // its 1.
  EXPECT_EQ(edit->SendMessage(vyWM_VERIFY), 1);
  EXPECT_EQ(verified, 1);
  EXPECT_EQ(unhandledVerify, 1);
  edit->SetWindowText("set by code");  // not a user change
  EXPECT_EQ(modified, 0);
  QTest::keyClick(Line(), Qt::Key_Z);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(edit->ControlValue(), "set by codez");
  EXPECT_EQ(edit->OnGetDlgCode(), 0x89u);
  edit->AddCallback(9, [](vydmEvent*) { return 1; });
  EXPECT_EQ(edit->OnGetDlgCode(), _qzMultiContactEditBoxImpl::DLGC_WANTALLKEYS);
}

TEST_F(EditTest, TheContextMenuIsOnlyForAnOwnerThatAskedForIt) {
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), Line()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(Line(), &request);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  QStringList texts;
  std::vector<bool> enabled;
  edit->AddCallback(12, [&](vydmEvent* event) {
    for (QAction* action : static_cast<vydmEvtCMenu*>(event)->menu->actions()) {
      // Separators are actions too; leaving them out keeps the two lists in step, one entry per
      // command.
      if (action->isSeparator()) continue;
      texts << action->text();
      enabled.push_back(action->isEnabled());
    }
    return 1;
  });
  Line()->setText("abc");
  Line()->setSelection(0, 2);
  // The state behind the expected flags: setText clears the undo history, so Undo is off; the
  // selected "ab" turns on Cut, Copy and Delete, and the clipboard text turns on Paste.
  QApplication::clipboard()->setText("x");
  QApplication::sendEvent(Line(), &request);
  EXPECT_EQ(texts, (QStringList{"&Undo", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All", "&What's This?"}));
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, true, true, true, false}));
}

TEST_F(EditTest, HelpIsAskedOfTheOwnerWhenTheWindowHasNone) {
  // The call-back returns no id itself: it sets one on the window, and HelpId() has to read the
  // window again after the call.
  edit->AddCallback(13, [this](vydmEvent*) {
    edit->SetWindowContextHelpId(0x00450123);
    return 1;
  });
  EXPECT_EQ(edit->HelpId(), 0x00450123u);
}

}  // namespace
