// The settings dialog used with the keyboard and the mouse: looking at every
// page changes nothing and OK saves; a form field typed into and cleared
// again is no change; a name that is no form is refused with a message and
// kept; Escape inside any page is the dialog's Cancel, unless a help window
// is open (F1 opens the page's); Return on a control that leaves it is the
// dialog's OK, and the dialog opens showing where the keys are; every page
// shows its whole text in the user's terms.

#include "settingstest.h"

#include "core/dialogs/qzsettingspages.h"
#include "mfc/helpviewer.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/tabnotebook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace {

namespace user = vytest::user;
using settingstest::Box;
using settingstest::Control;
using settingstest::Field;
using settingstest::RunDialog;
using settingstest::SettingsPeer;
using settingstest::SettingsTest;
using settingstest::TestSettingsDlg;

enum Tab { kGeneral, kDocumentForms, kChangeManagement, kFieldReports };

class SettingsUser : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    AddForm("Letter.rpt");
    TestSettingsDlg first;  // makes the files
    ASSERT_TRUE(first.OpenFiles());
  }

  static QTabWidget* Tabs(TestSettingsDlg& d) { return qobject_cast<QTabWidget*>(d.Notebook()->GetSafeHwnd()); }
  static void ClickTab(TestSettingsDlg& d, Tab tab) {
    QTabBar* bar = Tabs(d)->tabBar();
    user::Click(bar, bar->tabRect(tab).center());
    ASSERT_EQ(Tabs(d)->currentIndex(), tab);
  }
  static CWnd* Page(TestSettingsDlg& d, Tab tab) { return d.Notebook()->GetPage(tab); }
  static void ClickButton(TestSettingsDlg& d, UINT id) { user::Click(Control(&d, id)); }
  static void Erase(int count) {
    for (int i = 0; i < count; ++i) user::Key(Qt::Key_Backspace);
  }
  // Changes a control of a page as a user does: types into a field, or
  // clicks a check box (`typed` null).
  static QWidget* Change(TestSettingsDlg& d, Tab tab, UINT id, const char* typed) {
    ClickTab(d, tab);
    QWidget* control = Control(Page(d, tab), id);
    if (typed) {
      user::Click(control);
      user::Type(QString::fromLatin1(typed));
    } else {
      user::Click(control, QPoint(6, control->height() / 2));  // on the box itself
    }
    return control;
  }
};

TEST_F(SettingsUser, LookingAtEveryPageChangesNothingAndOkSaves) {
  TestSettingsDlg dialog;
  const int result = RunDialog(dialog, [](TestSettingsDlg& d) {
    for (Tab tab : {kDocumentForms, kChangeManagement, kFieldReports, kGeneral, kChangeManagement}) {
      ClickTab(d, tab);
      // Through every control of the page and out again, changing nothing.
      for (int step = 0; step < 6; ++step) user::Key(Qt::Key_Tab);
    }
    user::Click(Field(d.ChangeMgtPage(), 129));
    ClickButton(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(sink.shown.empty()) << sink.Shown().join(",").toStdString();
}

// A field typed into and cleared again holds what it held: OK saves without
// asking for a form, and Cancel closes without asking about changes.
TEST_F(SettingsUser, TypingIntoAFormFieldAndClearingItIsNoChange) {
  for (const UINT button : {UINT(IDOK), UINT(IDCANCEL)}) {
    sink.shown.clear();
    TestSettingsDlg dialog;
    const int result = RunDialog(dialog, [button](TestSettingsDlg& d) {
      ClickTab(d, kDocumentForms);
      user::Click(Field(d.DocFormsPage(), 1002));
      user::Type("Letter");
      Erase(6);
      ClickTab(d, kChangeManagement);
      user::Click(Field(d.ChangeMgtPage(), 131));
      user::Type("Le");
      Erase(2);
      user::Key(Qt::Key_Tab);
      ClickButton(d, button);
    });
    EXPECT_EQ(result, int(button));
    EXPECT_TRUE(sink.shown.empty()) << button << ": " << sink.Shown().join(",").toStdString();
  }
}

TEST_F(SettingsUser, ANameThatIsNoFormIsRefusedWithAMessageAndKeptForCorrecting) {
  TestSettingsDlg dialog;
  const int result = RunDialog(dialog, [this](TestSettingsDlg& d) {
    ClickTab(d, kChangeManagement);
    user::Click(Field(d.ChangeMgtPage(), 129));
    user::Type("Nowhere");
    ClickButton(d, IDOK);
    ASSERT_EQ(sink.Shown(), QStringList{"803"});
    EXPECT_TRUE(sink.shown[0].text.contains("(QZ0803)")) << sink.shown[0].text.toStdString();
    EXPECT_TRUE(d.Window()->isVisible());
    EXPECT_EQ(user::FocusWidget(), Field(d.ChangeMgtPage(), 129));
    EXPECT_EQ(Field(d.ChangeMgtPage(), 129)->text(), "Nowhere");
    Erase(7);
    user::Type("Letter");
    ClickButton(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(SettingsPeer::Read(Folder()).at("SCEFORM"), "Letter");
}

// Escape with the focus inside a page (a field, a check box) is the
// dialog's Cancel: it asks about the changes, and No keeps the page as it
// was; with nothing changed it closes.
TEST_F(SettingsUser, EscapeInsideAPageIsTheDialogsCancel) {
  struct Case {
    Tab tab;
    UINT control;
    const char* typed;  // nullptr: the control is clicked (a check box)
  };
  const Case cases[] = {{kGeneral, 1005, nullptr},
                        {kDocumentForms, 1001, "Let"},
                        {kChangeManagement, 129, "Let"},
                        {kChangeManagement, 143, nullptr},
                        {kFieldReports, 1064, nullptr}};
  for (const Case& c : cases) {
    sink.shown.clear();
    TestSettingsDlg dialog;
    const int result = RunDialog(dialog, [this, &c](TestSettingsDlg& d) {
      QWidget* control = Change(d, c.tab, c.control, c.typed);
      sink.byId[800] = hqmAnswerNo;
      user::Key(Qt::Key_Escape);
      EXPECT_EQ(sink.Shown(), QStringList{"800"}) << c.control;
      EXPECT_TRUE(d.Window()->isVisible()) << c.control;
      EXPECT_TRUE(control->isVisible()) << c.control;  // the page is still there
      EXPECT_EQ(Tabs(d)->currentIndex(), c.tab);
      sink.byId[800] = hqmAnswerYes;
      user::Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL) << c.control;
    EXPECT_EQ(sink.Shown(), (QStringList{"800", "800"})) << c.control;
  }

  sink.shown.clear();
  TestSettingsDlg untouched;
  const int result = RunDialog(untouched, [](TestSettingsDlg& d) {
    ClickTab(d, kDocumentForms);
    user::Click(Field(d.DocFormsPage(), 1003));
    user::Key(Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(sink.shown.empty()) << sink.Shown().join(",").toStdString();
}

// F1 anywhere in a page asks for the page's help, as its Help button does;
// with the help window open, Escape closes it and nothing else (the changes
// are not asked about); the next Escape is the dialog's Cancel.
TEST_F(SettingsUser, F1ShowsThePagesHelpAndEscapeThenClosesTheHelpFirst) {
  struct Case {
    Tab tab;
    UINT control;
    const char* typed;  // nullptr: the control is clicked (a check box)
    bool helpButton;    // asked by the Help button instead of F1
    const char* topic;
  };
  const Case cases[] = {{kGeneral, 1005, nullptr, false, "(13014, 0)"},
                        {kDocumentForms, 1001, "Let", false, "(13015, 0)"},
                        {kChangeManagement, 129, "Let", false, "(13016, 0)"},
                        {kFieldReports, 1064, nullptr, false, "(13040, 0)"},
                        {kGeneral, 1013, nullptr, true, "(13014, 0)"}};
  const auto helpShown = [] {
    const QWidget* help = vyHelpViewer::Window();
    return help && help->isVisible() ? help->findChild<QLabel*>("helpText")->text() : QString();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    sink.shown.clear();
    TestSettingsDlg dialog;
    const int result = RunDialog(dialog, [&](TestSettingsDlg& d) {
      (void)Change(d, c.tab, c.control, c.typed);
      if (c.helpButton) {
        ClickButton(d, IDHELP);
      } else {
        user::Key(Qt::Key_F1);
      }
      ASSERT_TRUE(user::WaitFor([&] { return !helpShown().isEmpty(); }));
      EXPECT_TRUE(helpShown().contains(c.topic)) << helpShown().toStdString();
      if (c.tab == kDocumentForms) EXPECT_TRUE(vytest::SaveScreenshot(d.Window(), "settings-user-help.png"));
      user::Key(Qt::Key_Escape);
      EXPECT_TRUE(user::WaitFor([] { return vyHelpViewer::Window() == nullptr; }));
      EXPECT_TRUE(sink.shown.empty()) << sink.Shown().join(",").toStdString();
      EXPECT_TRUE(d.Window()->isVisible());
      sink.byId[800] = hqmAnswerYes;
      user::Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(sink.Shown(), QStringList{"800"});
  }
}

// The dialog opens with the keys on "Use last job" and shows them there;
// Space ticks it and Return saves it, as OK does.
TEST_F(SettingsUser, OpensShowingTheKeysOnUseLastJobAndReturnSavesWhatWasTicked) {
  TestSettingsDlg dialog;
  const int result = RunDialog(dialog, [](TestSettingsDlg& d) {
    QWidget* useLastJob = Control(d.GeneralPage(), 1005);
    ASSERT_EQ(user::FocusWidget(), useLastJob);
    EXPECT_TRUE(vytest::SaveScreenshot(d.Window(), "settings-user-opened.png"));
    const QImage withTheKeys = useLastJob->grab().toImage();
    user::Key(Qt::Key_Tab);
    EXPECT_NE(useLastJob->grab().toImage(), withTheKeys) << "the keys were not shown on it";
    user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
    user::Key(Qt::Key_Space);
    user::Key(Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(SettingsPeer::Read(Folder()).at("SPREJOB"), QString(vyBool(true).Format()));
}

// Return with the keys on a control of any page that leaves the key alone
// (a check box, a form field) is the dialog's OK.
TEST_F(SettingsUser, ReturnOnAControlOfAnyPageIsOk) {
  const struct {
    Tab tab;
    UINT control;
  } cases[] = {{kGeneral, 1013}, {kDocumentForms, 1001}, {kChangeManagement, 143}, {kFieldReports, 1064}};
  for (const auto& c : cases) {
    TestSettingsDlg dialog;
    const int result = RunDialog(dialog, [&c](TestSettingsDlg& d) {
      ClickTab(d, c.tab);
      user::Click(Control(Page(d, c.tab), c.control), QPoint(6, 6));
      user::Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK) << c.control;
  }
}

// Every text of every page shows whole and in the user's terms, the dialog
// at its one size; the category row's sentence goes with the row.
TEST_F(SettingsUser, EveryPageShowsItsWholeTextInTheUsersTerms) {
  TestSettingsDlg dialog;
  RunDialog(dialog, [](TestSettingsDlg& d) {
    const char* const names[] = {"general", "documentforms", "changemanagement", "fieldreports"};
    for (Tab tab : {kGeneral, kDocumentForms, kChangeManagement, kFieldReports}) {
      ClickTab(d, tab);
      QWidget* page = Page(d, tab)->GetSafeHwnd();
      for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        EXPECT_FALSE(label->text().contains(u'<')) << label->text().toStdString();
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
        EXPECT_LE(label->geometry().bottom(), page->height()) << label->text().toStdString();
      }
      for (QAbstractButton* box : page->findChildren<QCheckBox*>()) {
        if (!box->isVisible()) continue;
        EXPECT_FALSE(box->text().contains(u'<')) << box->text().toStdString();
        EXPECT_LE(box->sizeHint().width(), box->width()) << box->text().toStdString();
        const int lines = int(box->text().count(u'\n')) + 1;
        EXPECT_LE(lines * box->fontMetrics().lineSpacing(), box->height()) << box->text().toStdString();
      }
      EXPECT_TRUE(vytest::SaveScreenshot(d.Window(), QStringLiteral("settings-user-%1.png").arg(names[tab])));
    }
    EXPECT_FALSE(Control(d.ChangeMgtPage(), 1018)->isVisible());  // no category row here
    for (QLabel* label : d.ChangeMgtPage()->GetSafeHwnd()->findChildren<QLabel*>())
      EXPECT_FALSE(label->isVisible() && label->text().contains("default category")) << "a sentence about no row";
    user::Key(Qt::Key_Escape);
  });
}

}  // namespace
