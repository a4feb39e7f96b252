// The task frame and its creation, the application icon, the framed-window
// setting, and the small buttons and the change-management bar.

#include "core/dialogs/qzscrolldlgbase.h"
#include "core/dialogs/qztaskframe.h"
#include "core/dialogs/qzpreferredjobitem.h"
#include "mfc/vygetapp.h"
#include "suite/options.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "win/eventlog.h"
#include "win/module.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QTest>

namespace {

// The frame is never deleted here: the test closes its window and then expects the QPointer to be
// null, which shows that the window was really destroyed and not just hidden.
TEST(TaskFrameTest, NewFrameCarriesTheLastJobUsedItem) {
  CMDIFrameWndEx* frame = qzCreateNewFrame();
  ASSERT_NE(frame, nullptr);
  QPointer<QWidget> window = frame->GetSafeHwnd();
  EXPECT_EQ(window->objectName(), "qzTaskFrame");
  QLabel* pane = frame->GetStatusBar()->Pane(qzPreferredJobItem::kPaneId);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->toolTip(), "Last job used");
  EXPECT_EQ(pane->text(), "None");
  // The frame owns itself: closing its window takes the object too.
  frame->ShowWindow(SW_SHOW);
  window->close();
  // No event loop runs in the test, so a deletion put off with deleteLater happens only when its
  // event is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

// The cases pin down how the setting is matched: "Framed" may stand anywhere in the text, as in
// "xxFramedyy", but its case counts, so "framed" does not match. A null setting stands for a value
// that was never written.
TEST(TaskFrameTest, FramedStrategyIsReadFromTheHostsSetting) {
  struct Case {
    const char* setting;
    bool framed;
  };
  const std::vector<Case> cases = {
      {nullptr, false}, {"Framed", true}, {"xxFramedyy", true}, {"framed", false}, {"Desktop", false}};
  for (const Case& c : cases) {
    // Each case starts without the key, so no value of the case before it can answer for this one.
    RegDeleteTree(HKEY_CURRENT_USER, vyHostServices::SettingsKey());
    if (c.setting) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, vyHostServices::SettingsKey(), &key), ERROR_SUCCESS);
      RegSetValueEx(key, "WindowStrategy", QString::fromLatin1(c.setting));
      RegCloseKey(key);
    }
    // The expected answer changes from case to case within one process, so the setting has to be
    // read anew at each call.
    EXPECT_EQ(LaunchingTaskFrameFromDesktop(), c.framed) << (c.setting ? c.setting : "(none)");
  }
  // Later tests in this process must not find the last case's value.
  RegDeleteTree(HKEY_CURRENT_USER, vyHostServices::SettingsKey());
}

// Covers both sources of the icon: the host program, which cannot be loaded here and leaves two
// log entries, and the running module, which must answer without adding an entry.
TEST(AppIconTest, TheApplicationsOwnIconOrNullWithEventLogEntries) {
  const int before = static_cast<int>(ReadEventLog().size());
  EXPECT_EQ(AppIcon(true), nullptr);  // no host program "QZ" here
  // The log may hold entries of earlier tests; only those written after the count was taken are
  // looked at.
  const QList<EventLogEntry> entries = ReadEventLog().mid(before);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_TRUE(entries[0].text.contains("AppIcon ERROR, Library notLoaded"));
  EXPECT_TRUE(entries[0].text.contains("QZ.Exe"));
  EXPECT_TRUE(entries[1].text.contains("AppIcon ERROR, Icon not loaded"));

  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  // The program has no icon of its own, so one is registered for its module, and taken out again
  // at the end so that other tests do not see it.
  vyRegisterIcon(AfxGetInstanceHandle(), 1, QIcon(pixmap));
  const int beforeOwn = static_cast<int>(ReadEventLog().size());
  HICON icon = AppIcon(false);
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->isNull());
  EXPECT_EQ(ReadEventLog().size(), beforeOwn);  // the host program was not touched
  vyUnregisterIcon(AfxGetInstanceHandle(), 1);
}

// Makes a bar with the custom button allowed or not and returns its button ids in order. ASSERT
// cannot be used in a function that returns a value, hence the EXPECT followed by a null test
// before the button is used.
std::vector<UINT> BarLayout(bool customAllowed) {
  // Each case has a data folder of its own, so the option set for one does not reach the other.
  const QString folder = vytest::MakeTestFolder(customAllowed ? "withcustom" : "withoutcustom");
  vyPath::SetDataFolder(folder);
  vysuite::SetOptionAllowed(folder, qzCustomButtonOption, "QZ", customAllowed);
  CChangeManagementPressgate bar(nullptr, "Change Orders", 0);
  EXPECT_TRUE(bar.CreateBar());
  if (customAllowed) {
    CWnd* custom = bar.GetDlgItem(qzCustomPressgateButtonId);
    EXPECT_NE(custom, nullptr);
    if (custom) {
      EXPECT_EQ(custom->GetWindowText().remove('&'), "Transmittal...");
    }
    EXPECT_EQ(bar.MapButtonTypeToID(pgCustom), qzCustomPressgateButtonId);
    // Close keeps its place in the layout but is hidden. The bar itself is never shown here, so
    // isVisibleTo is asked, which tells whether the button would show along with its bar;
    // isVisible would be false for any button.
    EXPECT_FALSE(bar.ButtonOfType(pgClose)->GetSafeHwnd()->isVisibleTo(bar.GetSafeHwnd()));
  }
  return bar.Layout();
}

// A 0 in the list is a separator. Taking out the custom button leaves the two around it side by
// side, so the second layout reads Delete, 0, 0, Attachments.
TEST(ChangeManagementPressgateTest, TheCustomButtonFollowsTheSecurityOption) {
  auto id = [](PGButtonType type) { return pgStandardButtonId(type); };
  std::vector<UINT> expected = {id(pgNew),    id(pgFind),   id(pgPrevious), id(pgNext),   0,
                                id(pgSave),   id(pgCancel), id(pgDelete),   0,
                                qzCustomPressgateButtonId,  0,
                                id(pgAttachments), id(pgNotes), id(pgHelp), id(pgClose), id(pgPrint)};
  EXPECT_EQ(BarLayout(true), expected);
  expected.erase(std::find(expected.begin(), expected.end(), qzCustomPressgateButtonId));
  EXPECT_EQ(BarLayout(false), expected);  // the separators stay
}

TEST(SmallButtonsTest, OpenButtonHasItsIdBitmapAndToolTip) {
  QWidget parent;
  CWnd parentWnd;
  parentWnd.Attach(&parent);
  qzOpenButton button;
  ASSERT_TRUE(button.Initialize(QPoint(10, 4), &parentWnd, "Job"));
  EXPECT_EQ(button.GetDlgCtrlID(), 128u);
  EXPECT_EQ(qzOpenButton::GetButtonResourceID(), 128u);
  EXPECT_EQ(button.ToolTipText(), "Open Job");
  EXPECT_EQ(button.BitmapId(), CBitmapResource::GetBmpResourceID(10));
  EXPECT_EQ(button.GetSafeHwnd()->pos(), QPoint(10, 4));
}

// Records each command that reaches the handler, so that a doubled callback would show as a
// doubled entry.
class CountingNextAction : public CNextActionButton {
 public:
  void OnSelectMenuItem(UINT command) override { chosen.push_back(command); }
  std::vector<UINT> chosen;
};

TEST(SmallButtonsTest, NextActionMenuInstallsItsCallbackOnce) {
  QWidget parent;
  CWnd parentWnd;
  parentWnd.Attach(&parent);
  CountingNextAction button;
  ASSERT_TRUE(button.Create("Next Action", WS_CHILD | WS_VISIBLE, QRect(0, 0, 90, 24), &parentWnd, 900));
  EXPECT_EQ(button.TextOffset(), 10);
  EXPECT_FALSE(button.MenuInitialized());
  button.InitializeMenu();
  // The second call must change nothing: if it installed the callback again, choosing item 31 once
  // would leave two entries in chosen, not one.
  button.InitializeMenu();
  EXPECT_TRUE(button.MenuInitialized());
  button.AddMenuItem(31, "Create Change Order");
  button.ChooseMenuItem(31);
  EXPECT_EQ(button.chosen, std::vector<UINT>{31});
  parent.show();
  QTest::mouseClick(button.GetSafeHwnd(), Qt::LeftButton);
  EXPECT_TRUE(button.Menu()->isVisible());
  // An open popup would otherwise outlast the checks and could take the input.
  button.Menu()->hide();
}

}  // namespace
