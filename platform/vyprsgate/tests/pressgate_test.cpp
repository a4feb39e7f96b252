// Button bars: the document bar's buttons in order with distinct access
// keys, clicks delivered to the target as ids, restricted mode, rows put in
// by the owner.

#include "hqm/menubutton.h"
#include "vyprsgate/pressgate.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>

namespace {

// Checks the layout as a whole, then reads each button's text back from its window, so the keys
// are tested as the user sees them. The bar is declared last and so is destroyed before the frame
// it stands on.
TEST(PressgateTest, DocumentBarHasItsButtonsInOrderWithDistinctAccessKeys) {
  QWidget frame;
  CWnd frameWnd;
  frameWnd.Attach(&frame);
  CDocPressgate bar(&frameWnd, "Bar", 0);
  ASSERT_TRUE(bar.CreateBar());
  const std::vector<UINT> expected = {
      pgStandardButtonId(pgNew),      pgStandardButtonId(pgFind),   pgStandardButtonId(pgSave),
      pgStandardButtonId(pgCancel),   pgStandardButtonId(pgDelete), 0,
      pgStandardButtonId(pgPrevious), pgStandardButtonId(pgNext),   0,
      pgStandardButtonId(pgAttachments), pgStandardButtonId(pgPrint), pgStandardButtonId(pgHelp),
      pgStandardButtonId(pgClose)};
  EXPECT_EQ(bar.Layout(), expected);
  QSet<QChar> keys;
  for (UINT id : expected) {
    // Separators have id 0 and no control to look up.
    if (!id) continue;
    const QString text = bar.GetDlgItem(id)->GetWindowText();
    const QChar key = hqmAccessKeyOf(text);
    ASSERT_FALSE(key.isNull()) << text.toStdString();
    EXPECT_FALSE(keys.contains(key)) << text.toStdString();
    keys.insert(key);
  }
  // Only c, n and f are taken when Save is added, so its first letter is free.
  EXPECT_EQ(bar.GetDlgItem(pgStandardButtonId(pgSave))->GetWindowText(), "&Save");
  EXPECT_EQ(bar.TypeOfButtonID(pgStandardButtonId(pgNext)), pgNext);
}

// The simulated click runs the whole path from the button's window through OnCommand to the
// target. Find must stay enabled in restricted mode because it changes no data.
TEST(PressgateTest, ClicksGoToTheTargetAndRestrictedModeDisablesChanges) {
  CDocPressgate bar(nullptr, "Bar", 0);
  ASSERT_TRUE(bar.CreateBar());
  std::vector<UINT> clicked;
  bar.SetCommandTarget([&](UINT id) { clicked.push_back(id); });
  QTest::mouseClick(bar.ButtonOfType(pgSave)->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_EQ(clicked, std::vector<UINT>{pgStandardButtonId(pgSave)});
  bar.SetRestricted(true);
  EXPECT_FALSE(bar.ButtonOfType(pgNew)->IsWindowEnabled());
  EXPECT_FALSE(bar.ButtonOfType(pgDelete)->IsWindowEnabled());
  EXPECT_TRUE(bar.ButtonOfType(pgFind)->IsWindowEnabled());
  bar.SetAttachmentsExist(true);
  EXPECT_TRUE(bar.ButtonOfType(pgAttachments)->GetSafeHwnd()->font().bold());
}

// Each click must reach exactly one receiver: Save has a call-back and must not show up in the
// target's list, while Find has none and must.
TEST(PressgateTest, CommonBarSendsATypeWithACallbackToItAndTheRestToTheTarget) {
  CCommonPressgate bar(nullptr, "Bar", 0);
  ASSERT_TRUE(bar.CreateBar());
  EXPECT_EQ(bar.Layout().size(), 8u);  // New, Find, Save, Cancel, Delete, separator, Help, Close
  int saved = 0;
  std::vector<UINT> clicked;
  bar.SetCallbackByType(pgSave, [&saved] { ++saved; });
  bar.SetCommandTarget([&](UINT id) { clicked.push_back(id); });
  QTest::mouseClick(bar.ButtonOfType(pgSave)->GetSafeHwnd(), Qt::LeftButton);
  QTest::mouseClick(bar.ButtonOfType(pgFind)->GetSafeHwnd(), Qt::LeftButton);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(clicked, std::vector<UINT>{pgStandardButtonId(pgFind)});
  EXPECT_TRUE(bar.EnableButtonByType(pgCancel, false));
  EXPECT_FALSE(bar.ButtonOfType(pgCancel)->IsWindowEnabled());
  EXPECT_FALSE(bar.EnableButtonByType(pgPrint, true));  // the bar has none
}

// The bar's window is never created here. Inserting rows and Layout work on the row list alone,
// and looking up a button gives null.
TEST(PressgateTest, EmptyBarTakesRowsItsOwnerInserts) {
  CEmptyPressgate bar(nullptr, "Bar", 0);
  pgButtonRowBase row;
  row.buttons.push_back({5000, "Custom", 0, true});
  bar.InsertButtonRow(&row, 0);
  EXPECT_EQ(bar.Layout(), std::vector<UINT>{5000});
  EXPECT_EQ(bar.ButtonOfType(pgSave), nullptr);
}

TEST(AccessKeyTest, TheFirstFreeLetterIsMarked) {
  struct Case {
    QString text;
    QString used;
    QString expected;
    QString usedAfter;
  };
  // In turn: the first letter is free and is recorded in lower case; s and a are taken, so v is
  // marked; a text already marked is left alone and its key is not recorded; no letter is free, so
  // nothing changes.
  const std::vector<Case> cases = {
      {"Save", "", "&Save", "s"},
      {"Save", "sa", "Sa&ve", "sav"},
      {"&Open", "", "&Open", ""},
      {"ab", "ab", "ab", "ab"},
  };
  // The case is copied because hqmInsertAccessKey extends the used list it is given, which the
  // second check then reads.
  for (Case c : cases) {
    EXPECT_EQ(hqmInsertAccessKey(c.text, c.used), c.expected) << c.text.toStdString();
    EXPECT_EQ(c.used, c.usedAfter) << c.text.toStdString();
  }
}

// The call-back must receive the id of the chosen item (41), not that of the button (700).
TEST(MenuButtonTest, ClickDropsTheMenuAndAChoiceReachesTheCallback) {
  CWnd parentWnd;
  QWidget parent;
  parentWnd.Attach(&parent);
  hqmMenuButton button;
  ASSERT_TRUE(button.Create("Next", WS_CHILD | WS_VISIBLE, QRect(0, 0, 80, 24), &parentWnd, 700));
  UINT chosen = 0;
  button.AddMenuItem(41, "First");
  button.SetMenuCallback([&](UINT command) { chosen = command; });
  // A child widget is not visible until its parent is shown, so this comes before the click.
  parent.show();
  QTest::mouseClick(button.GetSafeHwnd(), Qt::LeftButton);
  EXPECT_TRUE(button.Menu()->isVisible());
  // Triggering the action stands in for the user picking the item; the click has already returned
  // with the menu open.
  button.Menu()->actions().first()->trigger();
  EXPECT_EQ(chosen, 41u);
  button.Menu()->hide();
}

}  // namespace
