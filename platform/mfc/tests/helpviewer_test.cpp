// Help is not installed: a request for help names the topic asked for and
// says so in a window over the window that asked, which keeps the focus;
// a message box's Help does the same and leaves the box open.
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

TEST(HelpViewer, AHelpContextIsNamedOverTheWindowThatAskedWhichKeepsTheFocus) {
  QDialog window;
  auto* edit = new QLineEdit(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  edit->setFocus();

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
