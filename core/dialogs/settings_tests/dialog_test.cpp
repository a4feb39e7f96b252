// The settings dialog driven as a user would: its pages load and save their
// columns (read back by another process), the form fields' change tracking
// and browsing, the checks of a save (an empty form, a form the report
// engine does not know), another user's save in between, a held lock, and
// what Cancel and the close box ask.

#include "settingstest.h"

#include "core/dialogs/qzsettingspages.h"
#include "hqm/rcstring.h"
#include "hqm/reportnames.h"
#include "hqm/terminology.h"
#include "vycommon/controlfile.h"
#include "vycommon/paths.h"
#include "suite/companysettings.h"
#include "suite/options.h"
#include "suite/preferences.h"
#include "mfc/vygetapp.h"
#include "platform/suite/tests/jobcostsample.h"
#include "testsupport/testenv.h"
#include "vydm/controls.h"
#include "vydm/filechooser.h"
#include "vydm/tabnotebook.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using settingstest::SettingsPeer;
using settingstest::SettingsTest;
using settingstest::TestSettingsDlg;

using settingstest::Box;
using settingstest::Control;
using settingstest::Field;
using settingstest::Press;
using settingstest::RunDialog;
using settingstest::WriteControlFile;

// Fixture for the tests that drive the running dialog. SetUp leaves a data folder with three
// report forms and the module's files; a test stores starting values, hands RunDialog a script
// that clicks through the open dialog, and afterwards compares the result code, the messages
// gathered in the shared sink and the columns read back by Stored(). Order matters: StoreSettings
// comes before the dialog runs, and the sink's answers are set before the press that raises the
// question.
class SettingsDialog : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    for (const char* form : {"Transmittal.rpt", "Letter.rpt", "Other.rpt"}) AddForm(QString::fromLatin1(form));
    // Opened but never run, so there is no Cancel to take the new master file away again. The
    // object goes at the end of SetUp, before the test makes a dialog of its own.
    TestSettingsDlg first;  // makes the files
    ASSERT_TRUE(first.OpenFiles());
  }

  // Reads afresh on each call, so a script can also use it while the dialog is still open to see
  // what has reached the file. The keys are column names such as "STFORM"; at() throws for a
  // column that is not there.
  std::map<QString, QString> Stored() const { return SettingsPeer::Read(Folder()); }
};

// Mixes stored values that are only shown, values the user changes and values no page shows, then
// checks that one OK keeps or writes each of them.
TEST_F(SettingsDialog, EachPageShowsItsColumnsAndSavesWhatTheUserChanged) {
  StoreSettings([](qzSettingsValues& values) {
    values.transmittalForm = vyText("Transmittal.rpt");
    values.changeOrderForm = vyText("Other.rpt");
    values.usePreferredJob = true;
    values.trackEvents = true;
    values.archive = true;
    values.laborCategory = vyAlpha("LAB");
  });
  TestSettingsDlg dialog;
  // The script runs while the dialog is open, and the result is what the dialog closed with. An
  // ASSERT inside it leaves only the lambda; the checks after RunDialog still run.
  const int result = RunDialog(dialog, [](TestSettingsDlg& d) {
    auto* tabs = qobject_cast<QTabWidget*>(d.Notebook()->GetSafeHwnd());
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Document Forms");
    // The tab is compared with the expanded term code, not with fixed words, because the wording
    // follows the user's terms.
    EXPECT_EQ(tabs->tabText(2), hqmRepTermCode("<668I> Management"));
    EXPECT_EQ(tabs->tabText(3), "Field Reports");
    EXPECT_EQ(d.Window()->windowTitle(), "QZ Settings");

    EXPECT_TRUE(Box(d.GeneralPage(), 1005)->isChecked());
    EXPECT_FALSE(Box(d.GeneralPage(), 1013)->isChecked());
    // A term code left unexpanded, such as "<668I>", would show its bracket in the label.
    EXPECT_FALSE(Box(d.GeneralPage(), 1005)->text().contains('<'));  // the user's terms
    Box(d.GeneralPage(), 1013)->click();
    EXPECT_TRUE(d.GeneralPage()->IsModified());
    // IsModified answers for the whole page, UsePreferredJobChanged for one setting, so a click on
    // another box must set the first and leave the second alone.
    EXPECT_FALSE(d.GeneralPage()->UsePreferredJobChanged());
    EXPECT_TRUE(vytest::SaveScreenshot(d.Window(), "settings-general.png"));

    d.Notebook()->SetCurSel(1);
    EXPECT_EQ(Field(d.DocFormsPage(), 1001)->text(), "Transmittal");  // shown without ".rpt"
    Field(d.DocFormsPage(), 1002)->setText("Letter");
    // IsFormChanged takes the position of the form on its page, not the control id: field 1002 is
    // position 1.
    EXPECT_TRUE(d.DocFormsPage()->IsFormChanged(1));
    EXPECT_TRUE(vytest::SaveScreenshot(d.Window(), "settings-documentforms.png"));

    d.Notebook()->SetCurSel(2);
    EXPECT_EQ(Field(d.ChangeMgtPage(), 131)->text(), "Other");
    Field(d.ChangeMgtPage(), 129)->setText("Letter");
    // setText does not make Qt emit editingFinished, so the script emits it to stand for the user
    // leaving the field.
    emit Field(d.ChangeMgtPage(), 129)->editingFinished();
    EXPECT_TRUE(d.ChangeMgtPage()->IsFormChanged(0));
    EXPECT_FALSE(Control(d.ChangeMgtPage(), 1018)->isVisible());  // no category row
    EXPECT_TRUE(vytest::SaveScreenshot(d.Window(), "settings-changemanagement.png"));

    d.Notebook()->SetCurSel(3);
    EXPECT_TRUE(Box(d.FieldReportPage(), 1069)->isChecked());
    Box(d.FieldReportPage(), 1064)->click();
    EXPECT_TRUE(vytest::SaveScreenshot(d.Window(), "settings-fieldreports.png"));
    // One OK saves the edits of all four tabs, though only the last one is in front.
    Press(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(sink.shown.empty()) << sink.Shown().join(",").toStdString();

  const auto stored = Stored();
  EXPECT_EQ(stored.at("STFORM"), "Transmittal");      // every field stores its text
  EXPECT_EQ(stored.at("SRFORM"), "Letter");           // stored as typed
  EXPECT_EQ(stored.at("SCEFORM"), "Letter");
  EXPECT_EQ(stored.at("SCOFORM"), "Other");
  // Flags are compared with vyBool's own formatting, so the test does not depend on how a true
  // value is written in the file.
  EXPECT_EQ(stored.at("SINCASD"), QString(vyBool(true).Format()));
  EXPECT_EQ(stored.at("SPREJOB"), QString(vyBool(true).Format()));
  EXPECT_EQ(stored.at("SFRISUB"), QString(vyBool(true).Format()));
  EXPECT_EQ(stored.at("SFRIEVT"), QString(vyBool(true).Format()));
  EXPECT_EQ(stored.at("SARCHIV"), QString(vyBool(true).Format()));  // no page edits it
  EXPECT_EQ(stored.at("SLCAT"), "LAB");                               // no category row: kept
  EXPECT_FALSE(stored.at("SDTSTMP").isEmpty());                       // the save is stamped
}

// Compares two ways of counting a change: a name stored with ".rpt" is compared without regard to
// case or suffix, while a name stored without it counts as changed after any edit. The second half
// browses twice, cancelling the first time and choosing a form the second.
TEST_F(SettingsDialog, FormFieldsTrackChangesByTheFormNameAndBrowseTheReportFolder) {
  StoreSettings([](qzSettingsValues& values) {
    values.transmittalForm = vyText("Transmittal.rpt");
    values.rfiForm = vyText("Plain");
    values.changeEventForm = vyText("Letter.rpt");
  });
  std::vector<QString> asked;
  // Stands in for the file chooser while it is in scope, so it is made before the dialog runs.
  // Each request is noted as title, proposed file and start folder joined by bars.
  vyfdlgScriptedChoice chooser([&](const vyfdlgFileChooseOne& dialog) -> std::optional<QString> {
    asked.push_back(dialog.Title() + "|" + dialog.InitialFile() + "|" + QDir(dialog.StartFolder()).absolutePath());
    // The request is noted first, so the size is 1 during the first call and 2 during the second,
    // which gets Other.rpt.
    if (asked.size() == 1) return std::nullopt;  // the first is cancelled
    return QDir(vyPath::Reports()).filePath("Other.rpt");
  });
  TestSettingsDlg dialog;
  RunDialog(dialog, [&](TestSettingsDlg& d) {
    qzSettingsDocFormsPage* forms = d.DocFormsPage();
    // All three spell the stored "Transmittal.rpt" in another case, with another suffix or without
    // one, so none of them is a change.
    for (const char* text : {"TRANSMITTAL", "transmittal.RPT", "Transmittal"}) {
      Field(forms, 1001)->setText(text);
      EXPECT_FALSE(forms->IsFormChanged(0)) << text;
    }
    Field(forms, 1002)->setText("Plai");  // stored without ".rpt": any edit counts,
    Field(forms, 1002)->setText("Plain");  // even back to the stored name
    EXPECT_TRUE(forms->IsFormChanged(1));
    EXPECT_EQ(forms->FormControlId(5), 1060u);
    // Position 5 is the last form on this page. One past it gives id 0 and reads as unchanged, so
    // a caller may probe beyond the end.
    EXPECT_EQ(forms->FormControlId(6), 0u);
    EXPECT_FALSE(forms->IsFormChanged(6));

    qzSettingsChangeMgtPage* change = d.ChangeMgtPage();
    Field(change, 129)->setText("Other");
    emit Field(change, 129)->editingFinished();
    EXPECT_TRUE(change->IsFormChanged(0));
    // Stored as "Letter.rpt", so "letter" matches it and clears the change that "Other" had set.
    Field(change, 129)->setText("letter");  // back to the loaded name
    emit Field(change, 129)->editingFinished();
    EXPECT_FALSE(change->IsFormChanged(0));

    // Button 1008 browses for field 1002, which holds "Plain" at this point.
    Box(forms, 1008)->click();  // cancelled: nothing changes
    EXPECT_EQ(Field(forms, 1002)->text(), "Plain");
    Box(forms, 1008)->click();
    EXPECT_EQ(Field(forms, 1002)->text(), "Other");
    // The forms were edited, so Cancel asks question 800; Yes lets the dialog close without
    // saving.
    sink.byId[800] = hqmAnswerYes;
    Press(d, IDCANCEL);
  });
  const QString reports = QDir(vyPath::Reports()).absolutePath();
  ASSERT_EQ(asked.size(), 2u);
  // The field says "Plain", but the chooser is given "Plain.rpt": the suffix is put back for the
  // file name.
  EXPECT_EQ(asked[0], "Find Design|Plain.rpt|" + reports);
  EXPECT_EQ(Stored().at("SRFORM"), "Plain");  // cancelled
}

// Browsing an empty field opens the report folder, made when a fresh data
// folder has none yet, with no file named.
TEST_F(SettingsDialog, BrowsingAnEmptyFieldOpensTheReportFolderEvenBeforeItHoldsAForm) {
  // Takes the folder away to get the state of a fresh data folder.
  ASSERT_TRUE(QDir(vyPath::Reports()).removeRecursively());
  QString folder;
  // Starts with a text the dialog would not pass, so the empty name found at the end must have
  // come from the request.
  QString file = "unset";
  bool folderThere = false;
  vyfdlgScriptedChoice chooser([&](const vyfdlgFileChooseOne& dialog) -> std::optional<QString> {
    folder = dialog.StartFolder();
    // Looked at inside the chooser because the folder has to exist at the moment browsing starts,
    // not just after the dialog has closed.
    folderThere = QFileInfo(folder).isDir();
    file = dialog.InitialFile();
    return std::nullopt;
  });
  TestSettingsDlg dialog;
  RunDialog(dialog, [](TestSettingsDlg& d) {
    Box(d.DocFormsPage(), 1007)->click();
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(QDir(folder), QDir(vyPath::Reports()));
  EXPECT_NE(QDir(folder), QDir(Folder()));
  EXPECT_TRUE(folderThere);
  EXPECT_EQ(file, "");
}

// Browsing an empty field starts in the folder that the report files'
// control definition ("RPT") names, when that folder exists: the company's
// forms kept away from the data folder.  A form chosen there is named
// without its folder, and the save takes it.  A definition naming a folder
// that is not there, or the data folder itself, leaves the suite's report
// folder (made when missing).
TEST_F(SettingsDialog, BrowsingStartsInTheFolderOfTheReportFilesControlDefinition) {
  QTemporaryDir company;
  ASSERT_TRUE(company.isValid());
  QFile letter(QDir(company.path()).filePath("Letter.rpt"));
  ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
  letter.write("report design");
  letter.close();
  const QString suiteReports = QDir(Folder()).filePath("reports");
  struct Case {
    QString defined;  // the definition's folder
    // Three cases: an existing company folder is used as it is; "gone" does not exist, so Browse
    // falls back to "reports" under the data folder; the data folder itself falls back in the same
    // way.
    QString started;  // where Browse starts
  } const cases[] = {{company.path(), company.path()},
                     {QDir(company.path()).filePath("gone"), suiteReports},
                     {Folder(), suiteReports}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defined.toStdString());
    // Written before the dialog of this round is made, so each dialog meets its own definition.
    WriteControlFile(Folder(), {{QStringLiteral("filecontrolRPT/folder"), c.defined}});
    // Removed in every round, so when a fallback case finds the folder there, this round's
    // browsing has made it.
    ASSERT_TRUE(QDir(suiteReports).removeRecursively());
    QString started;
    vyfdlgScriptedChoice chooser([&](const vyfdlgFileChooseOne& dialog) -> std::optional<QString> {
      started = dialog.StartFolder();
      // In the fallback cases there is nothing to choose, so the chooser cancels and only the
      // start folder is checked.
      if (QDir(started) != QDir(company.path())) return std::nullopt;
      return QDir(started).filePath("Letter.rpt");
    });
    TestSettingsDlg dialog;
    const int result = RunDialog(dialog, [&](TestSettingsDlg& d) {
      Box(d.DocFormsPage(), 1007)->click();
      // The start folder was filled in by the click just above. Only the company case has a chosen
      // form to save; the others leave by Cancel.
      if (QDir(started) == QDir(company.path())) {
        EXPECT_EQ(Field(d.DocFormsPage(), 1001)->text(), "Letter");
        Press(d, IDOK);
      } else {
        Press(d, IDCANCEL);
      }
    });
    EXPECT_EQ(QDir(started), QDir(c.started));
    EXPECT_TRUE(QFileInfo(started).isDir());
    if (c.started == company.path()) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(Stored().at("STFORM"), "Letter");
      // An empty sink shows that the form from the company folder was not refused with 803, the
      // message for an unknown form.
      EXPECT_TRUE(sink.shown.empty()) << sink.Shown().join(",").toStdString();
    }
  }
}

// Each refused OK leaves the same dialog open, so the script goes from one bad entry to the next
// and ends with a good one.
TEST_F(SettingsDialog, AnEmptyOrUnknownFormStopsTheSaveAtItsField) {
  StoreSettings([](qzSettingsValues& values) { values.transmittalForm = vyText("Transmittal.rpt"); });
  TestSettingsDlg dialog;
  const int result = RunDialog(dialog, [&](TestSettingsDlg& d) {
    // Starts on another tab, so that the check for tab 1 below shows the refused save turning to
    // the page of the faulty field.
    d.Notebook()->SetCurSel(0);
    Field(d.DocFormsPage(), 1001)->setText("");
    Press(d, IDOK);
    // The sink keeps every message since the start of the test, so the expected list grows with
    // each refusal.
    EXPECT_EQ(sink.Shown(), QStringList{"802"});
    EXPECT_EQ(d.Notebook()->GetCurSel(), 1);
    EXPECT_EQ(QApplication::focusWidget(), Field(d.DocFormsPage(), 1001));
    // The low half of the help context is the number of the message: 0x0322 is 802, and 0x0323
    // further down is 803.
    EXPECT_EQ(d.HelpContext(), 0x025D0322u);

    Field(d.DocFormsPage(), 1001)->setText("Missing");  // no such form: 803 says so
    Press(d, IDOK);
    EXPECT_EQ(sink.Shown(), (QStringList{"802", "803"}));
    EXPECT_EQ(QApplication::focusWidget(), Field(d.DocFormsPage(), 1001));
    EXPECT_EQ(Field(d.DocFormsPage(), 1001)->text(), "Missing");  // kept for correcting
    EXPECT_EQ(d.HelpContext(), 0x025D0323u);
    // A form from outside the report folder is not taken either.
    Field(d.DocFormsPage(), 1001)->setText(QDir(Folder()).filePath("master"));
    Press(d, IDOK);
    EXPECT_EQ(sink.Shown(), (QStringList{"802", "803", "803"}));

    Field(d.DocFormsPage(), 1001)->setText("Letter");
    Press(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Stored().at("STFORM"), "Letter");
}

// Lets another user save twice under the open dialog and answers the conflict question once with
// Cancel and once with OK.
TEST_F(SettingsDialog, AnotherUsersSaveInBetweenAsksWhetherToSaveAnyway) {
  StoreSettings([](qzSettingsValues& values) { values.transmittalForm = vyText("Transmittal.rpt"); });
  TestSettingsDlg dialog;
  const int result = RunDialog(dialog, [&](TestSettingsDlg& d) {
    // Comes after the dialog has loaded its values, which is what turns the next OK into a
    // conflict.
    ASSERT_EQ(SettingsPeer::Save(Folder(), "Other.rpt"), 0);
    Box(d.GeneralPage(), 1013)->click();
    // This question is answered by its title rather than by a message id, and the answer has to be
    // in place before the press.
    sink.byTitle["Data Conflict!"] = hqmAnswerCancel;
    Press(d, IDOK);  // Cancel: the stored values come back, the entries go
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].body, hqmRCString("Fieldcore").Get(13028));
    EXPECT_EQ(Field(d.DocFormsPage(), 1001)->text(), "Other");
    EXPECT_FALSE(Box(d.GeneralPage(), 1013)->isChecked());
    // The click on 1013 was thrown away with the reload, so its column still holds false in the
    // file.
    EXPECT_EQ(Stored().at("SINCASD"), QString(vyBool(false).Format()));

    // The Cancel above brought the dialog up to date with the first foreign save, so a second one
    // is needed to raise the question again.
    ASSERT_EQ(SettingsPeer::Save(Folder(), "Letter.rpt"), 0);
    Box(d.GeneralPage(), 1014)->click();
    sink.byTitle["Data Conflict!"] = hqmAnswerOK;
    Press(d, IDOK);  // OK: the entries are written over the other save
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(sink.shown.size(), 2u);
  // The trace for STFORM: the first foreign save wrote "Other", which the reload put on the page;
  // the second wrote "Letter"; OK then wrote the page over it, so "Other" is stored again.
  const auto stored = Stored();
  EXPECT_EQ(stored.at("SINCATR"), QString(vyBool(true).Format()));
  EXPECT_EQ(stored.at("STFORM"), "Other");  // the page's text, as reloaded
}

TEST_F(SettingsDialog, AHeldHeaderLockRefusesTheSaveWithNothingWritten) {
  TestSettingsDlg dialog;
  const int result = RunDialog(dialog, [&](TestSettingsDlg& d) {
    {
      // Holds the header lock for as long as it lives. The inner braces end its life before the
      // second OK is pressed.
      SettingsPeer holder(Folder());
      // Makes sure the lock was really taken; otherwise the refusal below would prove nothing.
      ASSERT_EQ(holder.Status(), 0);
      Box(d.GeneralPage(), 1013)->click();
      Press(d, IDOK);
      EXPECT_EQ(sink.Shown(), QStringList{"804"});
      EXPECT_EQ(Stored().at("SINCASD"), QString(vyBool(false).Format()));
    }
    // No second click on 1013 is needed, because the refused save kept the user's entry on the
    // page.
    Press(d, IDOK);  // the other user let go
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Stored().at("SINCASD"), QString(vyBool(true).Format()));
}

// Runs four dialogs in turn: Cancel asks 800, the close box asks 801, and 801 can also save. Since
// the sink is shared, it is emptied before each dialog that starts a new count.
TEST_F(SettingsDialog, CancelAndTheCloseBoxAskAboutChanges) {
  TestSettingsDlg cancelled;
  int result = RunDialog(cancelled, [&](TestSettingsDlg& d) {
    Box(d.FieldReportPage(), 1070)->click();
    sink.byId[800] = hqmAnswerNo;
    Press(d, IDCANCEL);  // No: stays open
    // Replaces the earlier answer for the same id, so the second Cancel gets through where the
    // first was held back.
    sink.byId[800] = hqmAnswerYes;
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(sink.Shown(), (QStringList{"800", "800"}));

  sink.shown.clear();
  TestSettingsDlg closed;
  result = RunDialog(closed, [&](TestSettingsDlg& d) {
    Box(d.FieldReportPage(), 1070)->click();
    sink.byId[801] = hqmAnswerCancel;
    d.Window()->close();  // Cancel: stays open
    EXPECT_TRUE(d.Window()->isVisible());
    // No closes without saving, which is why SFRIVST is still false afterwards.
    sink.byId[801] = hqmAnswerNo;
    d.Window()->close();
  });
  EXPECT_EQ(result, qzSettingsClosed);
  EXPECT_EQ(sink.Shown(), (QStringList{"801", "801"}));
  EXPECT_EQ(Stored().at("SFRIVST"), QString(vyBool(false).Format()));

  sink.shown.clear();
  TestSettingsDlg saved;
  result = RunDialog(saved, [&](TestSettingsDlg& d) {
    Box(d.FieldReportPage(), 1070)->click();
    sink.byId[801] = hqmAnswerYes;
    d.Window()->close();
  });
  // Yes saves, yet the result is still qzSettingsClosed and not IDOK, so a caller cannot tell from
  // the result alone whether anything was stored.
  EXPECT_EQ(result, qzSettingsClosed);
  EXPECT_EQ(Stored().at("SFRIVST"), QString(vyBool(true).Format()));

  // Nothing changed: closing asks nothing.
  sink.shown.clear();
  // Question 801 still has its scripted Yes from the previous dialog, so it is the empty sink that
  // shows nothing was asked.
  TestSettingsDlg untouched;
  result = RunDialog(untouched, [](TestSettingsDlg& d) { d.Window()->close(); });
  EXPECT_EQ(result, qzSettingsClosed);
  EXPECT_TRUE(sink.shown.empty());
}

// Takes payroll away first and job cost second, with a save after each, and compares the columns
// across the second save.
TEST_F(SettingsDialog, WithoutJobCostOrPayrollTheirPartsStayAsStored) {
  StoreSettings([](qzSettingsValues& values) {
    values.changeEventForm = vyText("Letter.rpt");
    values.autoAssignContractItem = true;
    values.trackPayrollTime = true;
    values.trackVisitors = true;
  });
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "PR", false));
  TestSettingsDlg withoutPayroll;
  RunDialog(withoutPayroll, [](TestSettingsDlg& d) {
    // The stored flag is true, but without payroll the box is shown cleared and cannot be ticked.
    EXPECT_FALSE(Box(d.FieldReportPage(), 1073)->isEnabled());
    EXPECT_FALSE(Box(d.FieldReportPage(), 1073)->isChecked());
    Press(d, IDOK);
  });
  // The save without payroll has already turned SFRIPR from true to false. This snapshot, not the
  // values stored at the top, is the measure for the run without job cost.
  const auto before = Stored();
  EXPECT_EQ(before.at("SFRIPR"), QString(vyBool(false).Format()));

  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "JC", false));
  TestSettingsDlg withoutJobCost;
  RunDialog(withoutJobCost, [](TestSettingsDlg& d) {
    EXPECT_EQ(d.Notebook()->GetItemCount(), 2);
    // The page is not made at all, so code that uses ChangeMgtPage() has to allow for null. On the
    // pages that remain, the job-cost controls are only hidden.
    EXPECT_EQ(d.ChangeMgtPage(), nullptr);
    EXPECT_FALSE(Control(d.GeneralPage(), 1006)->isVisible());
    EXPECT_FALSE(Control(d.DocFormsPage(), 1060)->isVisible());
    // A real change on a page that is still there, so the save has something to write while the
    // job-cost columns must hold still.
    Box(d.GeneralPage(), 1013)->click();
    Press(d, IDOK);
  });
  const auto stored = Stored();
  EXPECT_EQ(stored.at("SINCASD"), QString(vyBool(true).Format()));
  for (const char* column : {"SCEFORM", "SCOFORM", "SPCFORM", "SSCFORM", "SACITEM", "SFRIVST", "SFRIPR", "SLCAT"})
    EXPECT_EQ(stored.at(column), before.at(column)) << column;
  // Checks the value itself as well: the comparison with the snapshot would also pass if both
  // saves had lost the flag.
  EXPECT_EQ(stored.at("SACITEM"), QString(vyBool(true).Format()));
}

// Left unsaved, by Cancel or by the close box, a master file the dialog made
// goes: the next opening makes it again and its first save sets it up.
TEST_F(SettingsDialog, AMasterFileMadeByTheDialogIsSetUpOnItsFirstSaveOrGoneWhenLeftUnsaved) {
  // Each way of leaving carries a name that appears in the failure messages of its round.
  const std::pair<const char*, std::function<void(TestSettingsDlg&)>> leaving[] = {
      {"Cancel", [](TestSettingsDlg& d) { Press(d, IDCANCEL); }},
      {"close box", [](TestSettingsDlg& d) { d.Window()->close(); }},
  };
  for (const auto& [how, leave] : leaving) {
    // SetUp has already made the master file, so it is removed to have the dialog make it again.
    QFile::remove(MasterPath());
    // Put back in each round, because the save further down changes this very wording.
    WriteControlFile(Folder(), {{QStringLiteral("section536/description"), QStringLiteral("potential CO")}});
    TestSettingsDlg left;
    // The init captures make copies, since structured bindings could not be captured by plain name
    // before C++20.
    RunDialog(left, [how = how, leave = leave](TestSettingsDlg& d) {
      EXPECT_TRUE(d.MasterFileCreated()) << how;
      leave(d);
    });
    // A dialog that made the master file reports this setting as changed even when nothing was
    // clicked or saved.
    EXPECT_TRUE(left.UsePreferredJobChanged()) << how;
    EXPECT_FALSE(QFileInfo::exists(MasterPath())) << how;

    TestSettingsDlg saved;
    RunDialog(saved, [how = how](TestSettingsDlg& d) {
      EXPECT_TRUE(d.MasterFileCreated()) << how;
      Press(d, IDOK);
    });
    // The first successful save ends the "just created" state.
    EXPECT_FALSE(saved.MasterFileCreated()) << how;
    ASSERT_EQ(xc_open_control_file(0), 0);
    xc_section_def def;
    ASSERT_EQ(xc_get_section_def(536, 0, def), 0);
    // "potential CO" became "potential": the first save of a new master file also updates the old
    // default wording.
    EXPECT_EQ(def.description, "potential") << how;
    xc_close_control_file();
  }
}

TEST_F(SettingsDialog, TheProgramLockOfAnotherSessionKeepsTheDialogClosed) {
  QProcess other;
  // The lock has to belong to another session, so a helper process takes it rather than a second
  // object in this one.
  other.start(QDir(vytest::ComponentFolder()).filePath("fieldcore_lockclient"),
              {"program", Folder(), "7010", "QZ Settings"});
  // Waits for the helper's first line, a status where 0 means success, so that the dialog does not
  // try before the lock is held.
  ASSERT_TRUE(other.waitForReadyRead(60000));
  ASSERT_EQ(other.readLine().trimmed().toInt(), 0);
  TestSettingsDlg dialog;
  EXPECT_FALSE(dialog.OpenFiles());
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].ids.first(), 404u);
  EXPECT_TRUE(sink.shown[0].text.contains("QZ Settings")) << sink.shown[0].text.toStdString();
  // The helper is let go and waited for, because a QProcess destroyed while its process is running
  // kills it.
  other.closeWriteChannel();
  other.waitForFinished(60000);
}

TEST_F(SettingsDialog, AnUnreadableHeaderSays606NamingTheMasterFile) {
  TestSettingsDlg dialog;  // files never opened
  // SetUp's files are on disk, but this dialog has not opened them, so the read fails and must say
  // so instead of going on with blank values.
  EXPECT_FALSE(dialog.ReadSettings());
  ASSERT_EQ(sink.Shown(), QStringList{"606"});
  EXPECT_TRUE(sink.shown[0].text.contains("QZ QZM file")) << sink.shown[0].text.toStdString();
}



TEST_F(SettingsDialog, CategoriesInUseWithoutStandardOnesKeepTheRowHiddenAndTheColumnsAsStored) {
  vysuite::JobCostSettings jobCost;
  jobCost.categoryUsage = 1;  // in use, but the job-cost data holds no standard category
  ASSERT_TRUE(jobCost.Write(Folder()));
  StoreSettings([](qzSettingsValues& values) { values.laborCategory = vyAlpha("LAB"); });
  TestSettingsDlg dialog;
  const int result = RunDialog(dialog, [](TestSettingsDlg& d) {
    d.Notebook()->SetCurSel(2);
    EXPECT_FALSE(d.ChangeMgtPage()->CategoriesShown());
    EXPECT_FALSE(Control(d.ChangeMgtPage(), 1018)->isVisible());
    // With the row hidden there is no combo to hand out, so callers must be ready for null.
    EXPECT_EQ(d.ChangeMgtPage()->CategoryCombo(0), nullptr);
    // Changes something else on the same page, so the save covers this page and could have touched
    // the category columns.
    Box(d.ChangeMgtPage(), 143)->click();
    Press(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Stored().at("SLCAT"), "LAB");
}

// With categories in use, the row offers the standard categories; a category
// of another cost type is confirmed when chosen and again at the save, until
// the user asks not to be warned.
class CategoryRow : public SettingsDialog {
 protected:
  void SetUp() override {
    // The base comes first: the data folder must be ready before the sample job-cost data is
    // loaded into it.
    SettingsDialog::SetUp();
    suitetest::LoadSampleJobCost(Folder());  // standard categories L (1), M (2), S (3)
    vysuite::JobCostSettings jobCost;
    jobCost.categoryUsage = 1;
    ASSERT_TRUE(jobCost.Write(Folder()));
  }

  // Picks a category in a combo as the user would: drops its list and takes a row.
  static void Pick(qzSettingsChangeMgtPage* page, size_t position, const QString& category) {
    // A failed ASSERT returns from Pick alone, and the calling test goes on. Taking the row may
    // raise a confirmation, so arm AnswerNextConfirmation before a pick that should ask.
    vydmDBComboBox* combo = page->CategoryCombo(position);
    ASSERT_NE(combo, nullptr);
    combo->DropDownGrid(true);
    ASSERT_TRUE(combo->FindText(category));
    ASSERT_TRUE(combo->PickFocusRow());
  }

  // Answers the next confirmation, ticking "Do not show" or not; counts it.
  // Looks for it until it comes up or StopAnswering.
  void AnswerNextConfirmation(QDialog* settings, bool dontShowAgain) {
    answerer_ = std::make_unique<QTimer>();
    answerer_->setInterval(10);
    // The confirmation runs its own modal loop inside Pick or Press, so the calling line cannot
    // answer it. A timer still fires in that loop and can press the button.
    QObject::connect(answerer_.get(), &QTimer::timeout, [this, settings, dontShowAgain] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // The settings dialog is itself modal, so the timer keeps looking until another visible
      // dialog is on top of it.
      if (!box || box == settings || !box->isVisible()) return;
      // Stopped before the click, so one call answers one confirmation.
      answerer_->stop();
      ++confirmations;
      titles << box->windowTitle();
      for (auto* text : box->findChildren<QPlainTextEdit*>()) texts << text->toPlainText();
      CWnd* window = CWnd::FromHandle(box);
      // Ticked before OK is pressed, because the press ends the box.
      if (dontShowAgain) qobject_cast<QCheckBox*>(window->GetDlgItem(1039)->GetSafeHwnd())->setChecked(true);
      qobject_cast<QAbstractButton*>(window->GetDlgItem(IDOK)->GetSafeHwnd())->click();
    });
    answerer_->start();
  }
  // Deletes the timer and with it the pointer to the settings window it holds; call it while that
  // window still exists if no confirmation came up.
  void StopAnswering() { answerer_.reset(); }

  std::unique_ptr<QTimer> answerer_;
  int confirmations = 0;
  QStringList titles;
  QStringList texts;
};

// Follows one warning through its life: asked at the pick, asked again at the save, silenced there
// by the check box, and still silent in a new dialog.
TEST_F(CategoryRow, ACategoryOfAnotherCostTypeIsConfirmedUntilTheUserAsksNotToBeWarned) {
  StoreSettings([](qzSettingsValues& values) {
    values.laborCategory = vyAlpha("L");
    values.overheadCategory = vyAlpha("S");  // another cost type, but not chosen now: no warning
    for (vyText* form : {&values.changeEventForm, &values.changeOrderForm, &values.subcontractCOForm,
                         &values.purchaseOrderCOForm})
      *form = vyText("Letter.rpt");
  });
  // The user's "do not show" choice is kept as a number under this key and value name, outside the
  // settings columns.
  const QString key = VYGetApp()->RegistryPath() + "\\QZ Settings\\Default Categories";
  const QString valueName = "Category does not match with cost type warning will not display again";
  TestSettingsDlg dialog;
  const int result = RunDialog(dialog, [&](TestSettingsDlg& d) {
    d.Notebook()->SetCurSel(2);
    qzSettingsChangeMgtPage* page = d.ChangeMgtPage();
    ASSERT_TRUE(page->CategoriesShown());
    EXPECT_TRUE(Control(page, 1018)->isVisible());
    // The six controls 133 to 138 are the category combos, reached below by positions 0 to 5.
    for (UINT id = 133; id <= 138; ++id) EXPECT_TRUE(Control(page, id) && Control(page, id)->isVisible()) << id;
    EXPECT_EQ(page->CategoryCombo(0)->CtrlValue(), "L");
    EXPECT_EQ(page->CategoryCombo(5)->CtrlValue(), "S");
    EXPECT_EQ(page->CategoryCombo(0)->DropDown()->CellText(0, 1), "Labor");

    AnswerNextConfirmation(d.Window(), false);
    Pick(page, 2, "S");  // equipment (4) given a subcontract category
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(page->IsCategoryChanged(2));
    EXPECT_TRUE(page->IsModified());
    // No timer is running here, since the last one stopped after its answer, and the count must
    // stay at 1.
    Pick(page, 3, "S");  // subcontract: the same cost type
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(vytest::SaveScreenshot(d.Window(), "settings-categories.png"));

    AnswerNextConfirmation(d.Window(), true);  // the save checks again; this time: do not show
    Press(d, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // One for the pick at position 2 and one for the same category at the save. The stored "S" at
  // position 5 adds none, though its cost type differs too.
  EXPECT_EQ(confirmations, 2);
  EXPECT_EQ(titles.value(0), "Corvell");
  EXPECT_TRUE(texts.filter("(QZ807)").size() >= 1) << texts.join("|").toStdString();
  EXPECT_EQ(vysuite::UserPreferences::Number(key, valueName), 1L);
  auto stored = Stored();
  EXPECT_EQ(stored.at("SLCAT"), "L");
  EXPECT_EQ(stored.at("SECAT"), "S");
  EXPECT_EQ(stored.at("SSCAT"), "S");
  EXPECT_EQ(stored.at("SOVCAT"), "S");
  // Position 1 was never picked, so its column stays empty; the second dialog fills it.
  EXPECT_EQ(stored.at("SMCAT"), "");

  TestSettingsDlg again;
  RunDialog(again, [&](TestSettingsDlg& d) {
    d.Notebook()->SetCurSel(2);
    // Armed although nothing should come up: a confirmation raised by mistake would then be
    // counted instead of blocking the test.
    AnswerNextConfirmation(d.Window(), false);
    Pick(d.ChangeMgtPage(), 1, "L");  // material given labour: no longer asked
    // Gives the timer, which fires every 10 ms, several turns to find a box before the test
    // decides that none came.
    QTest::qWait(50);
    StopAnswering();
    Press(d, IDOK);
  });
  EXPECT_EQ(confirmations, 2);
  EXPECT_EQ(Stored().at("SMCAT"), "L");
}

}  // namespace
