// A multi-line field made in code (vyEdit::Create with ES_MULTILINE) is
// typed through with Tab as a field of a dialog's template is: Tab moves on
// to the next field and Shift+Tab back, and neither types a tab.
#include "testsupport/useractions.h"
#include "vydm/vywin.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

namespace user = vytest::user;

namespace {

constexpr DWORD kField = WS_VISIBLE | WS_TABSTOP | WS_BORDER;

TEST(MultiLineEdit, TabMovesOnFromAMultiLineFieldMadeInCodeAndTypesNoTab) {
  QWidget window;
  window.resize(300, 160);
  CWnd windowWnd;
  windowWnd.Attach(&window);
  vyEdit subject;
  vyEdit comments;
  vyEdit next;
  ASSERT_TRUE(subject.Create(kField, QRect(10, 10, 200, 24), &windowWnd, 101));
  ASSERT_TRUE(comments.Create(kField | ES_MULTILINE, QRect(10, 44, 200, 60), &windowWnd, 102));
  ASSERT_TRUE(next.Create(kField, QRect(10, 114, 200, 24), &windowWnd, 103));
  auto* box = qobject_cast<QPlainTextEdit*>(comments.GetSafeHwnd());
  ASSERT_NE(box, nullptr) << "a multi-line field";
  ASSERT_TRUE(user::ShowActive(&window));

  user::Click(subject.GetSafeHwnd());
  user::Type(QStringLiteral("Crane permit"));
  user::Key(Qt::Key_Tab);
  EXPECT_EQ(user::FocusWidget(), box);
  user::Type(QStringLiteral("Rev B"));
  user::Key(Qt::Key_Tab);
  EXPECT_EQ(user::FocusWidget(), next.GetSafeHwnd()) << "Tab moved on from the multi-line field";
  user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(user::FocusWidget(), box);
  EXPECT_EQ(box->toPlainText(), QStringLiteral("Rev B")) << "no tab typed";
  (void)windowWnd.Detach();
}

}  // namespace
