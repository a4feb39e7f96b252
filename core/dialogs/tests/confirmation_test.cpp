// The confirmation box: its controls with their texts and ids, the buttons
// each style shows, the remembered "Do not warn me next time.", the box that
// grows with a long message, Esc, Help and the text that ignores clicks.

#include "core/dialogs/qzconfirmationcheckdialog.h"
#include "mfc/vygetapp.h"
#include "suite/preferences.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// Runs `act` on the box once it is up; `shown` tells whether it came up.
void WhenShown(std::function<void(QDialog*)> act, bool* shown = nullptr) {
  QTimer::singleShot(0, [act, shown] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (shown) *shown = box != nullptr;
    if (!box) return;
    box->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(box));
    act(box);
  });
}

QWidget* Item(QDialog* box, UINT id) { return CWnd::FromHandle(box)->GetDlgItem(id)->GetSafeHwnd(); }

TEST(ConfirmationTest, TheBoxShowsItsTextsAndTheButtonsOfItsStyle) {
  qzConfirmationCheckDialog dialog(nullptr, "", "", "");
  dialog.SetText("Delete Rows", "Delete the selected rows?", "This cannot be undone.");
  dialog.SetHelpIDs(70, 1, 2, 3, 0);  // no Help id: no Help button
  WhenShown([](QDialog* box) {
    EXPECT_EQ(box->windowTitle(), "Delete Rows");
    EXPECT_EQ(AfxWindowText(Item(box, qzMessageTextId)), "Delete the selected rows?");
    EXPECT_EQ(AfxWindowText(Item(box, qzSecondTextId)), "This cannot be undone.");
    EXPECT_EQ(AfxWindowText(Item(box, qzDontWarnCheckId)), "Do not warn me next time.");
    EXPECT_EQ(AfxWindowText(Item(box, IDOK)), "&OK");  // with the access keys every button shows
    EXPECT_EQ(AfxWindowText(Item(box, IDCANCEL)), "&Cancel");
    EXPECT_TRUE(Item(box, IDCANCEL)->isVisible());
    EXPECT_FALSE(Item(box, IDHELP)->isVisible());
    EXPECT_TRUE(qobject_cast<QPushButton*>(Item(box, IDOK))->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), Item(box, IDOK));
    EXPECT_EQ(CWnd::FromHandle(Item(box, IDOK))->GetWindowContextHelpId(), (70u << 16) | 1u);
    // A click on the message neither focuses it nor moves anything.
    QTest::mouseClick(qobject_cast<QPlainTextEdit*>(Item(box, qzMessageTextId)) ? 
                      qobject_cast<QPlainTextEdit*>(Item(box, qzMessageTextId))->viewport() : Item(box, qzMessageTextId),
                      Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), Item(box, IDOK));
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.DoConfirmation(1), static_cast<int>(IDCANCEL));
  EXPECT_EQ(TaskWindowLookup::ModalDepth(), 0);

  qzConfirmationCheckDialog okOnly;
  okOnly.SetHelpIDs(70, 1, 2, 3, 4);
  WhenShown([](QDialog* box) {
    EXPECT_FALSE(Item(box, IDCANCEL)->isVisible());  // style 0
    EXPECT_TRUE(Item(box, IDHELP)->isVisible());
    QTest::mouseClick(Item(box, IDHELP), Qt::LeftButton);  // the box stays up
    QTest::mouseClick(Item(box, IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(okOnly.DoConfirmation(0), static_cast<int>(IDOK));
  EXPECT_TRUE(okOnly.HelpUsed());
  ASSERT_TRUE(VYGetApp()->LastHelpCall().has_value());
  EXPECT_EQ(VYGetApp()->LastHelpCall()->data, (605u << 16) | 70u);
  EXPECT_EQ(VYGetApp()->LastHelpCall()->command, HH_HELP_CONTEXT);
}

// Minimised (a window manager may give its title bar the button), the box
// comes back at once: a modal box out of sight would hold the program.
TEST(ConfirmationTest, TheBoxIsNeverMinimisedOutOfSight) {
  qzConfirmationCheckDialog notice;
  WhenShown([](QDialog* box) {
    EXPECT_FALSE(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    box->showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([box] { return box->isVisible() && !box->isMinimized(); }));
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(notice.DoConfirmation(0), static_cast<int>(IDCANCEL));
}

TEST(ConfirmationTest, ATickIsRememberedUnderTheKeyUntilReset) {
  {
    qzConfirmationCheckDialog first(nullptr, "DeleteRowsConfirm", "", "");
    EXPECT_EQ(first.PreferenceValueName(), "Don't Warn Again");
    EXPECT_TRUE(first.WillWarnAgain());
    WhenShown([](QDialog* box) {
      qobject_cast<QCheckBox*>(Item(box, qzDontWarnCheckId))->setChecked(true);
      QTest::mouseClick(Item(box, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(first.DoConfirmation(1), static_cast<int>(IDOK));
  }
  EXPECT_EQ(vysuite::UserPreferences::Number(VYGetApp()->RegistryPath() + "\\DeleteRowsConfirm", "Don't Warn Again"),
            1L);
  qzConfirmationCheckDialog second(nullptr, "DeleteRowsConfirm", "", "");
  bool shown = false;
  WhenShown([](QDialog* box) { box->reject(); }, &shown);
  EXPECT_EQ(second.DoConfirmation(1), static_cast<int>(IDOK));
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
  second.ResetWarnAgainState();
  EXPECT_TRUE(qzConfirmationCheckDialog(nullptr, "DeleteRowsConfirm").WillWarnAgain());
}

TEST(ConfirmationTest, WithoutAKeyTheTickLastsOnlyAsLongAsTheObject) {
  qzConfirmationCheckDialog dialog;
  dialog.DontWarnAgainChk();
  EXPECT_FALSE(dialog.WillWarnAgain());
  EXPECT_TRUE(qzConfirmationCheckDialog().WillWarnAgain());
}

TEST(ConfirmationTest, ALongMessageMakesTheBoxTaller) {
  int shortHeight = 0;
  int longHeight = 0;
  for (int* height : {&shortHeight, &longHeight}) {
    qzConfirmationCheckDialog dialog;
    const QString message = height == &shortHeight ? "Go on?" : QString("A long message that goes on. ").repeated(20);
    dialog.SetText("Title", message, "");
    WhenShown([height](QDialog* box) {
      *height = box->height();
      box->reject();
    });
    (void)dialog.DoConfirmation(1);
  }
  EXPECT_GT(longHeight, shortHeight);
}

// A second text of several lines (the logging notice's) shows whole, above
// the check box, which is above the buttons; nothing lies over anything.
TEST(ConfirmationTest, ALongSecondTextShowsWholeAboveTheCheckBox) {
  qzConfirmationCheckDialog dialog(nullptr, "", "", "Do not show this message next time.");
  dialog.SetHelpIDs(1711, 262, 263, 264, 265);
  dialog.SetText("Correspondence Log Entry Form", "Correspondence Log Entry",
                 QString("When you close this document, an entry for it will be made in the log. ").repeated(3));
  WhenShown([](QDialog* box) {
    auto* second = qobject_cast<QPlainTextEdit*>(Item(box, qzSecondTextId));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->verticalScrollBar()->maximum(), 0);  // no line hidden
    const QRect check = Item(box, qzDontWarnCheckId)->geometry();
    EXPECT_FALSE(second->geometry().intersects(check));
    EXPECT_LT(check.bottom(), Item(box, IDOK)->geometry().top());
    EXPECT_LE(check.right(), box->width());
    EXPECT_TRUE(vytest::SaveScreenshot(box, "confirmation-notice.png"));
    box->reject();
  });
  (void)dialog.DoConfirmation(0);
}

}  // namespace
