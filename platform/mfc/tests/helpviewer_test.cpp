// Help is not installed: a request for help names the topic asked for and
// says so in a window over the window that asked, which keeps the focus;
// Escape closes that window first; a message box's Help does the same and
// leaves the box open.  F1 and a Help button without a handler ask for the
// topic of the dialog around the focus.
#include "mfc/afxdlg.h"
#include "mfc/helpviewer.h"
#include "mfc/msgbox.h"
#include "mfc/vygetapp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QString HelpText(const QWidget* viewer) {
  const auto* text = viewer ? viewer->findChild<QLabel*>("helpText") : nullptr;
  return text ? text->text() : QString();
}

// Shows `window` active with the focus in `focus`.
void ShowWithFocus(QWidget& window, QWidget* focus) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  focus->setFocus();
}

TEST(HelpViewer, AHelpContextIsNamedOverTheWindowThatAskedWhichKeepsTheFocus) {
  QDialog window;
  auto* edit = new QLineEdit(&window);
  ShowWithFocus(window, edit);

  VYGetApp()->HtmlHelp(0x025D0322, HH_HELP_CONTEXT);
  QWidget* viewer = vyHelpViewer::Window();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->parentWidget(), &window);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowTitle(), "Corvell Help");
  EXPECT_EQ(HelpText(viewer), "Help was asked for help context 0x025D0322 (605, 802).\n\nHelp is not installed on this "
                              "computer, so the topic cannot be shown.");
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(VYGetApp()->LastHelpCall()->data, 0x025D0322u);

  // A second request replaces the first window; closing all closes it.
  VYGetApp()->HtmlHelp(0x06BA0001, HH_HELP_CONTEXT);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.findChildren<QDialog*>("vyHelpWindow").size(), 1);
  EXPECT_TRUE(HelpText(vyHelpViewer::Window()).contains("help context 0x06BA0001 (1722, 1)"));
  VYGetApp()->HtmlHelp(0, HH_CLOSE_ALL);
  EXPECT_EQ(vyHelpViewer::Window(), nullptr);
}

// Escape goes to the help window first, whether the window it is shown
// over kept the focus or the help window has it: only the help closes.
TEST(HelpViewer, EscapeClosesTheHelpWindowAndNothingElse) {
  for (const bool helpActive : {false, true}) {
    SCOPED_TRACE(helpActive);
    QDialog window;
    auto* edit = new QLineEdit(&window);
    ShowWithFocus(window, edit);
    VYGetApp()->HtmlHelp(0x025D0322, HH_HELP_CONTEXT);
    QWidget* viewer = vyHelpViewer::Window();
    ASSERT_NE(viewer, nullptr);
    QWidget* target = edit;
    if (helpActive) {
      viewer->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
      target = viewer->focusWidget() ? viewer->focusWidget() : viewer;
    }
    QTest::keyClick(target, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(vyHelpViewer::Window(), nullptr);
    EXPECT_TRUE(window.isVisible());  // the window's own Escape did not run
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  }
}

constexpr UINT kHelpTemplate = 4101;
constexpr UINT kHelpField = 1001;
constexpr UINT kPage = 4102;

vyDialogTemplate HelpTemplate(DWORD style) {
  vyDialogTemplate dialog;
  dialog.title = "Help Test";
  dialog.size = QSize(160, 60);
  dialog.style = style;
  dialog.items = {
      {kHelpField, vyControlKind::Edit, QRect(7, 7, 100, 12), "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, {}},
      {IDHELP, vyControlKind::PushButton, QRect(7, 30, 50, 14), "&Help", WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

const vyDialogTemplates::Registration helpTemplate(kHelpTemplate, HelpTemplate(0));
const vyDialogTemplates::Registration pageTemplate(kPage, HelpTemplate(WS_CHILD | WS_VISIBLE));

// A dialog that answers help itself when told to, and counts it.
class HelpDialog : public CDialog {
 public:
  explicit HelpDialog(UINT templateId, bool answers = false) : CDialog(templateId) {
    if (answers) {
      OnMessage(WM_HELP, [this](WPARAM, LPARAM) -> LRESULT {
        ++answered;
        return TRUE;
      });
    }
  }
  QWidget* Field() const { return GetDlgItem(kHelpField)->GetSafeHwnd(); }
  QWidget* HelpButton() const { return GetDlgItem(IDHELP)->GetSafeHwnd(); }
  int answered = 0;
};

DWORD LastHelpContext() { return VYGetApp()->LastHelpCall() ? VYGetApp()->LastHelpCall()->data : 0; }

TEST(DialogHelp, F1AndAHelpButtonWithoutAHandlerAskForTheDialogsTopic) {
  HelpDialog dialog(kHelpTemplate);
  dialog.m_nIDHelp = 77;
  ASSERT_TRUE(dialog.Create(kHelpTemplate));
  ShowWithFocus(*dialog.GetSafeHwnd(), dialog.Field());
  VYGetApp()->HtmlHelp(0, HH_CLOSE_ALL);
  QTest::keyClick(dialog.Field(), Qt::Key_F1);
  EXPECT_EQ(LastHelpContext(), 77u << 16);
  EXPECT_NE(vyHelpViewer::Window(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), dialog.Field());
  VYGetApp()->HtmlHelp(0, HH_CLOSE_ALL);
  dialog.m_nIDHelp = 0;  // the template's then
  QTest::mouseClick(dialog.HelpButton(), Qt::LeftButton);
  EXPECT_EQ(LastHelpContext(), DWORD(kHelpTemplate) << 16);
  EXPECT_NE(vyHelpViewer::Window(), nullptr);
  VYGetApp()->HtmlHelp(0, HH_CLOSE_ALL);
}

// Help goes from the focused control to the nearest window that answers
// it: a dialog of its own, or, past a dialog inside it that has no help id,
// the dialog around.
TEST(DialogHelp, HelpGoesFromTheFocusToTheNearestDialogThatAnswersIt) {
  HelpDialog outer(kHelpTemplate, true);
  ASSERT_TRUE(outer.Create(kHelpTemplate));
  HelpDialog page(kPage);
  ASSERT_TRUE(page.Create(kPage, &outer));
  ShowWithFocus(*outer.GetSafeHwnd(), page.Field());
  const DWORD before = LastHelpContext();
  QTest::keyClick(page.Field(), Qt::Key_F1);
  EXPECT_EQ(outer.answered, 1);
  EXPECT_EQ(LastHelpContext(), before);  // answered there, not asked of the help
  page.m_nIDHelp = 12;
  QTest::keyClick(page.Field(), Qt::Key_F1);
  EXPECT_EQ(outer.answered, 1);
  EXPECT_EQ(LastHelpContext(), 12u << 16);
  VYGetApp()->HtmlHelp(0, HH_CLOSE_ALL);
}

TEST(HelpViewer, WithNoWindowToShowItOverTheRequestIsOnlyWritten) {
  for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
  EXPECT_FALSE(vyHelpViewer::ShowTopic(vyHelpViewer::ContextTopic(0x00010002)));
  EXPECT_EQ(vyHelpViewer::Window(), nullptr);
}

TEST(HelpViewer, AMessageBoxsHelpNamesItsContextAndLeavesTheBoxOpen) {
  QString help;
  bool openAfterHelp = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Help)->click();
    openAfterHelp = box->isVisible();
    help = HelpText(box->findChild<QDialog*>("vyHelpWindow"));
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(AfxMessageBox("Job Not Found", MB_OK | MB_HELP, (602u << 16) | 1707u), IDOK);
  EXPECT_TRUE(openAfterHelp);
  EXPECT_TRUE(help.startsWith("Help was asked for help context 0x025A06AB (602, 1707).")) << help.toStdString();
}

}  // namespace
