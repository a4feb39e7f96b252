// The common controls: a combo's selection notice, pop-up menus answered by
// a chooser, the rich-text subset of the read-only rich edit, and a sorted
// list whose labels are edited in place.

#include "mfc/afxcmn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>

namespace {

// A window that records the commands its controls send.
class Host : public CWnd {
 public:
  Host() {
    auto* window = new QWidget;
    window->resize(300, 200);
    TakeWindow(window, nullptr, 0, WS_VISIBLE);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    // The low word is the id of the control or menu item, the high word the notice code: a pick in
    // combo 77 is kept as {77, CBN_SELCHANGE}.
    commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    return TRUE;
  }
  std::vector<std::pair<WORD, WORD>> commands;
};

TEST(CommonControls, AComboTellsItsParentOfAPickButNotOfSetCurSel) {
  Host host;
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE, QRect(0, 0, 100, 20), &host, 77));
  EXPECT_EQ(combo.AddString("Text"), 0);
  EXPECT_EQ(combo.AddString("Number"), 1);
  EXPECT_EQ(combo.SetCurSel(1), 1);
  // Index 5 lies past the two entries: the call is refused and the earlier selection of 1 stays.
  EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_TRUE(host.commands.empty());
  auto* box = qobject_cast<QComboBox*>(combo.GetSafeHwnd());
  // Qt emits activated only for a person's pick, not for a change made by code, so emitting it
  // here plays the pick without opening the list.
  emit box->activated(0);
  EXPECT_EQ(host.commands, (std::vector<std::pair<WORD, WORD>>{{77, CBN_SELCHANGE}}));
  EXPECT_EQ(combo.GetLBText(0), "Text");
}

TEST(CommonControls, AChooserAnswersMenusAndAGrayedItemCannotBeChosen) {
  Host host;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 1, "&New");
  menu.AppendMenu(MF_STRING | MF_GRAYED, 2, "&Delete");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 3, "&What's This?");
  EXPECT_EQ(menu.GetMenuState(2), MF_GRAYED);
  // An id the menu does not have gives -1, which differs from 0, the state of a plain item.
  EXPECT_EQ(menu.GetMenuState(9), static_cast<UINT>(-1));
  UINT answer = 2;
  // The chooser takes the place of the shown pop-up and answers with an item's id. It holds
  // `answer` by reference, so changing the variable between calls changes the pick.
  vyScopedMenuChooser chooser([&](const CMenu& shown) {
    // The separator counts as an item: three commands and one separator make 4.
    EXPECT_EQ(shown.Items().size(), 4u);
    return answer;
  });
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &host), 0) << "grayed";
  answer = 3;
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &host), 3);
  // With TPM_RETURNCMD the pick is the call's result and no command is sent. Without it, as below,
  // the pick reaches the host as a command.
  EXPECT_TRUE(host.commands.empty());
  EXPECT_TRUE(menu.TrackPopupMenu(0, 0, 0, &host));
  EXPECT_EQ(host.commands, (std::vector<std::pair<WORD, WORD>>{{3, BN_CLICKED}}));
}

TEST(CommonControls, AnItemIsInsertedByPlaceOrBeforeACommand) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 304, "Sort &Ascending");
  menu.AppendMenu(MF_STRING, 305, "Sort &Descending");
  // Starting from 304, 305, place 0 puts 20001 in front, the separator goes before command 305,
  // and place 99 lies past the end, so 7 is appended. Command 999 is not in the menu, so nothing
  // is inserted for it.
  EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 20001, "Attachments"));
  EXPECT_TRUE(menu.InsertMenu(305, MF_BYCOMMAND | MF_SEPARATOR));
  EXPECT_TRUE(menu.InsertMenu(99, MF_BYPOSITION | MF_STRING | MF_GRAYED, 7, "Last"));
  EXPECT_FALSE(menu.InsertMenu(999, MF_BYCOMMAND | MF_STRING, 8, "Nowhere"));
  std::vector<UINT> ids;
  // A separator is written as 0, so that its place shows in the list whatever id it holds.
  for (const CMenu::Item& item : menu.Items()) ids.push_back(item.flags & MF_SEPARATOR ? 0 : item.id);
  EXPECT_EQ(ids, (std::vector<UINT>{20001, 304, 0, 305, 7}));
  EXPECT_EQ(menu.GetMenuState(7), MF_GRAYED);
  EXPECT_EQ(menu.Items().front().flags, MF_STRING) << "the place is no flag of the item";
}

TEST(CommonControls, TheRichEditShowsBoldGroupsAndLineBreaks) {
  Host host;
  CRichEditCtrl edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, QRect(0, 0, 200, 80), &host, 5));
  // The raw string keeps the backslashes for the RTF reader: \b to \b0 is bold, \line becomes a
  // line break, and escaped braces and backslashes come out as plain characters.
  edit.SetRTF(R"({\b Title\b0\line Body with \{braces\} and a \\ backslash.})");
  EXPECT_EQ(edit.GetText(), "Title\nBody with {braces} and a \\ backslash.");
  auto* text = qobject_cast<QTextEdit*>(edit.GetSafeHwnd());
  EXPECT_TRUE(text->isReadOnly());
  QTextCursor cursor(text->document());
  // A cursor reports the format of the character before it: position 2 looks at the "i" of
  // "Title", position 10 at the "y" of "Body", as the line break takes place 5.
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  cursor.setPosition(10);
  EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST(CommonControls, ASortedListKeepsOrderAndItsHandlerDecidesALabelEdit) {
  Host host;
  host.GetSafeHwnd()->show();
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING | LVS_EDITLABELS,
                          QRect(0, 0, 200, 150), &host, 1006));
  EXPECT_EQ(list.InsertItem(0, "Punch List"), 0);
  EXPECT_EQ(list.InsertItem(0, "site diary"), 1);
  // In a sorted list the index asked for does not decide the place, and the answer is where the
  // item landed: 5 was asked for, 0 is given, and "site diary" moves from 1 to 2.
  EXPECT_EQ(list.InsertItem(5, "Deliveries"), 0);
  EXPECT_EQ(list.GetItemText(2), "site diary");
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list.GetSelectionMark(), 1);

  int limit = 0;
  QString offered;
  bool take = false;
  // The first handler gets the editor as it opens. The second gets the text offered, writes it
  // into the item itself when it takes it, and answers whether it did.
  list.SetLabelEditHandlers([&](QLineEdit* edit) { limit = edit->maxLength(); edit->setMaxLength(25); },
                            [&](int item, const QString& text) {
                              offered = text;
                              if (take) list.SetItemText(item, 0, text);
                              return take;
                            });
  QLineEdit* edit = list.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  // `limit` began at 0, so another value shows that the first handler ran.
  EXPECT_NE(limit, 0);
  edit->setText("Refused");
  // False ends the edit by offering its text to the handler, not by cancelling it.
  list.EndEditLabelNow(false);
  EXPECT_EQ(offered, "Refused");
  EXPECT_EQ(list.GetItemText(1), "Punch List");
  take = true;
  // The earlier editor ended with its edit, so a new pointer is fetched.
  edit = list.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  edit->setText("Punch Items");
  list.EndEditLabelNow(false);
  EXPECT_EQ(list.GetItemText(1), "Punch Items");
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_FALSE(list.DeleteItem(7));
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_GT(list.GetStringWidth("Punch Items"), list.GetStringWidth("Punch"));
}

}  // namespace

// A field the user cannot type into is drawn on the window's face colour, and
// white again once it takes typing.
TEST(CommonControls, AReadOnlyEditIsDrawnOnTheWindowsFaceColour) {
  Host host;
  const QColor face = QApplication::palette().color(QPalette::Window);
  const QColor field = QApplication::palette().color(QPalette::Base);
  for (const DWORD multiLine : {DWORD{0}, DWORD{ES_MULTILINE}}) {
    CEdit created;
    ASSERT_TRUE(created.Create(WS_CHILD | ES_READONLY | multiLine, QRect(0, 0, 80, 20), &host, 10));
    // Base is the palette role behind typed text. An edit created read-only must look the same as
    // one made so later by SetReadOnly.
    EXPECT_EQ(created.GetSafeHwnd()->palette().color(QPalette::Base), face);

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | multiLine, QRect(0, 30, 80, 20), &host, 11));
    EXPECT_EQ(edit.GetSafeHwnd()->palette().color(QPalette::Base), field);
    edit.SetReadOnly(TRUE);
    EXPECT_EQ(edit.GetSafeHwnd()->palette().color(QPalette::Base), face);
    edit.SetReadOnly(FALSE);
    EXPECT_EQ(edit.GetSafeHwnd()->palette().color(QPalette::Base), field);
  }
}
