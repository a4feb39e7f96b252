// The Tab order of a dialog whose controls are made partly from its template
// and partly in code, with pages of their own fields inside a window, as a
// user goes through it with Tab and Shift+Tab: the order given to
// vySetTabOrder, a page's fields where the page stands whichever page shows,
// never a hidden or disabled control nor one made without WS_TABSTOP (which
// still takes a click), and the way out of a control past the controls
// inside it.

#include "mfc/afxcmn.h"
#include "mfc/afxdlg.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace user = vytest::user;

namespace {

constexpr UINT kNameEdit = 11;
constexpr UINT kKindCombo = 12;
constexpr UINT kHelpText = 13;
constexpr UINT kPages = 14;
constexpr UINT kApplyButton = 15;
constexpr UINT kPageEdit = 21;

// The dialog's template holds only its name field and its buttons; the rest
// is made in code after them, as the column designer's are.
vyDialogTemplate DialogTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Tab Order");
  dialog.size = QSize(240, 160);
  const DWORD stop = WS_VISIBLE | WS_TABSTOP;
  dialog.items = {
      {IDOK, vyControlKind::DefPushButton, QRect(180, 7, 50, 14), QStringLiteral("OK"), stop, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(180, 25, 50, 14), QStringLiteral("Cancel"), stop, {}},
      {kNameEdit, vyControlKind::Edit, QRect(7, 40, 100, 12), {}, stop | WS_BORDER, {}},
  };
  return dialog;
}

// A window that holds the pages.
class PagesWindow : public CWnd {
 public:
  void Create(CWnd* parent, const QRect& place) {
    auto* window = new QWidget;
    window->setGeometry(place);
    TakeWindow(window, parent, kPages, WS_CHILD | WS_VISIBLE);
  }
};

// A page of one field, made as a child of the pages' window.
vyDialogTemplate PageTemplate() {
  vyDialogTemplate page;
  page.size = QSize(160, 40);
  page.style = WS_CHILD;
  page.items = {{kPageEdit, vyControlKind::Edit, QRect(10, 10, 40, 12), {}, WS_VISIBLE | WS_TABSTOP | WS_BORDER, {}}};
  return page;
}

class TabOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.CreateIndirect(DialogTemplate()));
    // Made in another order than they show in.
    pages.Create(&dialog, vyMapDialogRect(QRect(7, 72, 170, 50)));
    for (CDialog* page : {&first, &second}) {
      ASSERT_TRUE(page->CreateIndirect(PageTemplate(), &pages));
      page->MoveWindow(pages.GetClientRect());
      page->ShowWindow(SW_HIDE);
    }
    first.ShowWindow(SW_SHOW);
    apply.Create(QStringLiteral("Apply"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED,
                 vyMapDialogRect(QRect(180, 43, 50, 14)), &dialog, kApplyButton);
    kind.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, vyMapDialogRect(QRect(7, 56, 100, 13)), &dialog, kKindCombo);
    kind.AddString(QStringLiteral("First"));
    help.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, vyMapDialogRect(QRect(7, 4, 160, 30)), &dialog, kHelpText);
    help.SetRTF(QStringLiteral("{\\b Help\\b0 for the fields}"));
    vySetTabOrder({dialog.GetDlgItem(kNameEdit), &kind, &pages, &apply, dialog.GetDlgItem(IDOK),
                   dialog.GetDlgItem(IDCANCEL)});
    ASSERT_TRUE(user::ShowActive(dialog.GetSafeHwnd()));
    user::Click(Name());
  }

  QWidget* Name() const { return dialog.GetDlgItem(kNameEdit)->GetSafeHwnd(); }
  QWidget* Field(const CDialog& page) const { return page.GetDlgItem(kPageEdit)->GetSafeHwnd(); }
  QWidget* Button(UINT id) const { return dialog.GetDlgItem(id)->GetSafeHwnd(); }
  // Where the focus goes with `key` pressed once for each control after
  // the name field in the order expected, and back to it.
  std::vector<QWidget*> Walk(Qt::Key key, size_t stops) {
    std::vector<QWidget*> reached;
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    for (size_t n = 0; n < stops; ++n) {
      user::Key(key, modifiers);
      reached.push_back(user::FocusWidget());
    }
    return reached;
  }
  std::vector<QWidget*> Back(std::vector<QWidget*> order) {
    std::reverse(order.begin(), order.end() - 1);  // from the last one before the name field, to it
    return order;
  }

  CDialog dialog;
  CComboBox kind;
  CRichEditCtrl help;
  CButton apply;
  PagesWindow pages;
  CDialog first;
  CDialog second;
};

TEST_F(TabOrderTest, TabGoesThroughTheShownControlsInTheOrderGivenAndShiftTabBack) {
  const std::vector<QWidget*> order = {kind.GetSafeHwnd(), Field(first), Button(IDOK), Button(IDCANCEL), Name()};
  EXPECT_EQ(Walk(Qt::Key_Tab, order.size()), order)
      << "the hidden page, the disabled button and the help text (no tab stop) are passed by";
  EXPECT_EQ(Walk(Qt::Key_Backtab, order.size()), Back(order));
}

TEST_F(TabOrderTest, APageShownOrAControlEnabledLaterIsReachedWhereItStands) {
  first.ShowWindow(SW_HIDE);
  second.ShowWindow(SW_SHOW);
  apply.EnableWindow(TRUE);
  const std::vector<QWidget*> order = {kind.GetSafeHwnd(), Field(second), apply.GetSafeHwnd(),
                                       Button(IDOK),       Button(IDCANCEL), Name()};
  EXPECT_EQ(Walk(Qt::Key_Tab, order.size()), order);
  EXPECT_EQ(Walk(Qt::Key_Backtab, order.size()), Back(order));
}

TEST_F(TabOrderTest, AControlWithoutTheTabStopStyleTakesAClickOnly) {
  user::Click(help.GetSafeHwnd());
  EXPECT_EQ(user::FocusWidget(), help.GetSafeHwnd());
  const std::vector<QWidget*> round = Walk(Qt::Key_Tab, 6);
  EXPECT_EQ(std::count(round.begin(), round.end(), help.GetSafeHwnd()), 0) << "a round of Tab passes it by";
}

// The way on from a window of controls (as from a grid past its cell
// editor) is the next control outside it, either way.
TEST_F(TabOrderTest, TheNextTabStopOfAWindowPassesOverTheControlsInsideIt) {
  EXPECT_EQ(vyNextTabStop(pages, false), Button(IDOK));
  EXPECT_EQ(vyNextTabStop(pages, true), kind.GetSafeHwnd());
  EXPECT_EQ(vyNextTabStop(kind, false), Field(first));
  apply.EnableWindow(TRUE);
  EXPECT_EQ(vyNextTabStop(first, false), apply.GetSafeHwnd());
}

}  // namespace
