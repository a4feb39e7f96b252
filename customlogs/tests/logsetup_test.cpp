// The custom-log set-up window: New (blocked at capacity, a blank name
// cancels), rename in place, delete, Change Columns through the designer,
// and the upgrade of the entries when the window closes after a change,
// read back by a fresh process.

#include "customlogs/listitemsdatasource.h"
#include "customlogs/listpropertiesdialog.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logcolumnsdlg.h"
#include "customlogs/tests/customlogtesting.h"
#include "customlogs/tests/modalwindows.h"
#include "customlogs/logdesign.h"
#include "customlogs/logdictionary.h"
#include "customlogs/logmanager.h"
#include "customlogs/lognamedlg.h"
#include "customlogs/logresources.h"
#include "customlogs/logsetupdlg.h"
#include "customlogs/logupgrader.h"
#include "testsupport/busywait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/groupconnection.h"
#include "vycommon/paths.h"
#include "vycommon/tests/faultyvfs.h"
#include "vycommon/upgradefile.h"
#include "vydm/controls.h"
#include "vydm/grid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

constexpr int kEntries = 2000;

using customlogtest::Sql;
using customlogtest::WhenModal;
using customlogtest::WindowObject;

// The user answers the name box: types a name and presses OK.
void NameTheLog(const QString& name) {
  WhenModal<LogNameDlg>([name](LogNameDlg& dialog) {
    dialog.Edit().SetWindowText(name);
    dialog.OnOK();
  });
}

class LogSetupTest : public ::testing::Test {
 protected:
  LogSetupTest() : scope_(sink) {
    folder_ = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128));
    vyPath::SetDataFolder(folder_);
    vyioDataFile master;
    EXPECT_EQ(master.OpenOrCreatePrenamed(QStringLiteral("QZM")), 0);
  }
  ~LogSetupTest() override { Close(); }

  // Opens the window in a host window and lets its deferred load run.
  LogSetupDlg& Open() {
    host_ = std::make_unique<QWidget>();
    host_->resize(vyDialogUnitsX(250), vyDialogUnitsY(160));
    hostWnd_.Attach(host_.get());
    dialog_ = std::make_unique<LogSetupDlg>();
    dialog_->SetFrameData(&task_);
    TallykitResources resources;
    EXPECT_TRUE(dialog_->Create(kLogSetupDialog, &hostWnd_));
    dialog_->MoveWindow(hostWnd_.GetClientRect());
    dialog_->ShowWindow(SW_SHOW);
    host_->show();
    QApplication::processEvents();
    return *dialog_;
  }
  void Close() {
    if (dialog_ && dialog_->GetSafeHwnd()) dialog_->DestroyWindow();
    dialog_.reset();
    hostWnd_.Detach();
    host_.reset();
  }

  // A log made directly through the log manager.
  void MakeLog(const QString& name, std::initializer_list<std::pair<LogColumnType, const char*>> columns) {
    customlogtest::MakeLog(name, columns);
  }
  // The data file brought to the dictionary, as the entry task does.
  void Upgrade() {
    sink.answers.prepend(hqmAnswerOK);
    LogManager entry(LogManager::Entry, 2);
    if (entry.Open(LogManager::kOpenExisting) != kLogFilesOpen) ASSERT_EQ(entry.ReportOpenStatus(), kLogFilesOpen);
  }
  std::vector<QString> Items() {
    std::vector<QString> items;
    for (int n = 0; n < dialog_->List().GetItemCount(); ++n) items.push_back(dialog_->List().GetItemText(n));
    return items;
  }
  QString Folder() const { return folder_; }
  // Renames the selected log in place as a user does: Rename, the new name
  // typed over the old one (which is selected), Return.
  static void RenameSelected(LogSetupDlg& window, const QString& name) {
    vytest::user::Click(window.BarButton(LogSetupDlg::kRenameButton)->GetSafeHwnd());
    ASSERT_NE(window.List().GetEditControl(), nullptr);
    vytest::user::Type(name);
    vytest::user::Key(Qt::Key_Return);
  }
  // Enters a refused name in the name box of New and as a log's new name.
  void ExpectRefusedWhereEntered(const std::function<void()>& enter);
  // Opens the designer of the only log with Change Columns and lets `act`
  // use it as a user; then OK is clicked when the changes are to be kept,
  // and whatever is still open is given up.
  enum class Changes { GiveUp, Keep };
  void InTheDesigner(const std::function<void(LogColumnsDlg&)>& act, Changes end = Changes::GiveUp);

  vytest::ScriptedSink sink;

 private:
  customlogtest::UpgradeComponent upgrader_;
  hqmScopedMessageSink scope_;
  QString folder_;
  vyTask task_{77, QStringLiteral("Custom Log Setup")};
  std::unique_ptr<QWidget> host_;
  CWnd hostWnd_;
  std::unique_ptr<LogSetupDlg> dialog_;
};

TEST_F(LogSetupTest, TheWindowListsTheLogsSortedAndEnablesTheLogButtons) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Subject"}});
  MakeLog("Punch List", {{LogColumnType::Date, "Found"}});
  LogSetupDlg& window = Open();
  ASSERT_TRUE(window.IsLoaded());
  QString title;
  window.GetTitle(title);
  EXPECT_EQ(title, "Custom Log Setup");
  EXPECT_EQ(Items(), (std::vector<QString>{"Punch List", "Site Diary"}));
  EXPECT_EQ(window.SelectedIndex(), 0);
  EXPECT_TRUE(window.BarButton(LogSetupDlg::kRenameButton)->IsWindowEnabled());
  const int widest = std::max(window.List().GetStringWidth("Site Diary"), window.List().GetStringWidth("Punch List"));
  EXPECT_EQ(window.List().GetColumnWidth(0), std::max(50, widest) + 6);
  EXPECT_TRUE(vytest::SaveScreenshot(window.GetParent()->GetSafeHwnd(), "logsetup.png"));
}

TEST_F(LogSetupTest, AMissingMasterFileEndsTheTask) {
  ASSERT_TRUE(QFile::remove(vyPath::ResolveExisting(vyPath::Join(Folder(), QStringLiteral("master.qzm")))));
  LogSetupDlg& window = Open();
  EXPECT_FALSE(window.IsLoaded());
  EXPECT_EQ(window.GetSafeHwnd(), nullptr) << "the window is gone";
  ASSERT_EQ(sink.Ids(), QList<UINT>{630});
  EXPECT_TRUE(sink.messages[0].body.startsWith(vyPath::Join(Folder(), QStringLiteral("master.qzm does not exist"))));
}

TEST_F(LogSetupTest, WithNoLogTheListPassesTheFocusToNew) {
  LogSetupDlg& window = Open();
  ASSERT_TRUE(window.IsLoaded());
  window.GetParent()->GetSafeHwnd()->activateWindow();
  window.List().SetFocus();
  QApplication::processEvents();
  EXPECT_TRUE(window.BarButton(LogSetupDlg::kNewButton)->GetSafeHwnd()->hasFocus());
}

TEST_F(LogSetupTest, ABlankNameCancelsAndADuplicateIsRefused) {
  MakeLog("Site Diary", {{LogColumnType::Text, "Subject"}});
  LogSetupDlg& window = Open();
  bool okEnabled = true;
  WhenModal<LogNameDlg>([&](LogNameDlg& dialog) {
    dialog.Edit().SetWindowText(QStringLiteral("   "));
    okEnabled = dialog.GetDlgItem(IDOK)->IsWindowEnabled();
    dialog.OnOK();
  });
  window.OnNew();
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(sink.messages.isEmpty());

  WhenModal<LogNameDlg>([&](LogNameDlg& dialog) {
    dialog.Edit().SetWindowText(QStringLiteral(" site diary "));
    dialog.OnOK();  // refused: the box stays
    EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    dialog.OnCancel();
  });
  window.OnNew();
  ASSERT_EQ(sink.Ids(), QList<UINT>{101});
  EXPECT_TRUE(sink.messages[0].body.startsWith(QStringLiteral("site diary has already been used")));
  EXPECT_EQ(Items(), std::vector<QString>{"Site Diary"});
  EXPECT_FALSE(window.DesignsChanged());
}

TEST_F(LogSetupTest, ANewLogIsDesignedAndListedAndOneLeftWithoutColumnsIsNot) {
  LogSetupDlg& window = Open();
  EXPECT_FALSE(window.BarButton(LogSetupDlg::kDeleteButton)->IsWindowEnabled());
  NameTheLog(QStringLiteral("Scrap"));
  WhenModal<LogColumnsDlg>([](LogColumnsDlg& designer) { designer.OnCancel(); });
  sink.answers = {hqmAnswerOK};  // 207: cancel the creation
  window.OnNew();
  EXPECT_TRUE(Items().empty());

  NameTheLog(QStringLiteral("Site Diary"));
  WhenModal<LogColumnsDlg>([](LogColumnsDlg& designer) {
    designer.HeadingEdit().SetWindowText(QStringLiteral("Subject"));
    designer.OnOK();
  });
  window.OnNew();
  EXPECT_EQ(Items(), std::vector<QString>{"Site Diary"});
  EXPECT_EQ(window.SelectedIndex(), 0);
  EXPECT_TRUE(window.DesignsChanged());
  EXPECT_TRUE(window.BarButton(LogSetupDlg::kDeleteButton)->IsWindowEnabled());
  EXPECT_EQ(window.Manager()->LogCount(), 1);
}

TEST_F(LogSetupTest, NewIsRefusedWhenEverySlotHoldsALog) {
  {
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    for (int n = 1; n <= setup.Capacity(); ++n) {
      LogDesign* design = nullptr;
      ASSERT_EQ(setup.NewLog(QStringLiteral("Log %1").arg(n), design), kLogOk);
      LogColumn* column = design->AddColumn();
      column->SetType(LogColumnType::Date);
      (void)column->SetHeading(QStringLiteral("When"));
      design->AppendOrdered(column);
      ASSERT_EQ(setup.SaveDesign(), kLogOk);
    }
  }
  LogSetupDlg& window = Open();
  window.OnNew();
  ASSERT_EQ(sink.Ids(), QList<UINT>{109});
  EXPECT_TRUE(sink.messages[0].body.contains(QStringLiteral("maximum of 50 logs")));
  EXPECT_EQ(sink.messages[0].minorHelpId, 109);
  EXPECT_EQ(window.List().GetItemCount(), 50);
}

TEST_F(LogSetupTest, ARenameInLetterCaseOnlySucceedsAndATakenNameIsRefused) {
  MakeLog("Site diary", {{LogColumnType::Text, "Subject"}});
  MakeLog("Punch List", {{LogColumnType::Date, "Found"}});
  LogSetupDlg& window = Open();
  window.SelectItem(1);
  window.OnRename();
  QLineEdit* edit = window.List().GetEditControl();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->maxLength(), kLongestLogName);
  edit->setText(QStringLiteral("  Site Diary "));
  window.List().EndEditLabelNow(false);
  EXPECT_EQ(Items(), (std::vector<QString>{"Punch List", "Site Diary"}));
  QString name;
  ASSERT_EQ(window.Manager()->LogName(1, name), kLogOk);
  EXPECT_TRUE(name == "Site Diary" || (window.Manager()->LogName(2, name) == kLogOk && name == "Site Diary"));

  window.OnRename();
  window.List().GetEditControl()->setText(QStringLiteral("punch list"));
  window.List().EndEditLabelNow(false);
  ASSERT_EQ(sink.Ids(), QList<UINT>{101});
  EXPECT_EQ(Items(), (std::vector<QString>{"Punch List", "Site Diary"}));
  EXPECT_FALSE(window.DesignsChanged()) << "renames alone ask no upgrade";
  Close();
  EXPECT_EQ(sink.Ids(), QList<UINT>{101});
}

TEST_F(LogSetupTest, DeleteAsksAndMovesTheSelectionBack) {
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  MakeLog("Beta", {{LogColumnType::Text, "B"}});
  LogSetupDlg& window = Open();
  window.SelectItem(1);
  sink.answers = {hqmAnswerNo, hqmAnswerYes};
  window.OnDelete();
  EXPECT_EQ(Items(), (std::vector<QString>{"Alpha", "Beta"}));
  window.OnDelete();
  ASSERT_EQ(sink.Ids(), (QList<UINT>{103, 103}));
  EXPECT_TRUE(sink.messages[0].body.contains(QStringLiteral("Are you sure you want to delete Beta?")));
  EXPECT_EQ(Items(), std::vector<QString>{"Alpha"});
  EXPECT_EQ(window.SelectedIndex(), 0) << "the selection moves to the new last item";

  std::vector<CMenu::Item> shown;
  vyScopedMenuChooser chooser([&](const CMenu& menu) {
    shown = menu.Items();
    return UINT(LogSetupDlg::kMenuDelete);
  });
  sink.answers = {hqmAnswerYes};
  auto* list = qobject_cast<QListWidget*>(window.List().GetSafeHwnd());
  window.OnListContextMenu(list->viewport()->mapTo(list, list->visualItemRect(list->item(0)).center()));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().text, "&Change Columns");
  EXPECT_TRUE(shown.front().isDefault);
  EXPECT_TRUE(Items().empty());
  EXPECT_FALSE(window.BarButton(LogSetupDlg::kChangeColumnsButton)->IsWindowEnabled());
  EXPECT_FALSE(window.BarButton(LogSetupDlg::kDeleteButton)->IsWindowEnabled());
  EXPECT_TRUE(window.DesignsChanged());
}


QWidget* Control(CWnd& dialog, UINT id) { return dialog.GetDlgItem(id)->GetSafeHwnd(); }

// How many user-defined fields a dictionary holds, as any SQLite tool sees it.
QString RawFieldCount(const QString& dictionary) {
  return Sql(dictionary, QStringLiteral("SELECT COUNT(*) FROM vyio_fielddefs WHERE userdef = 1"));
}

// The name box is up with the focus in its name (it settles there just
// after the box turns active).
bool NameBoxReady(QWidget* modal) {
  LogNameDlg* box = WindowObject<LogNameDlg>(modal);
  return box && vytest::user::WaitFor([box] { return vytest::user::FocusWidget() == box->Edit().GetSafeHwnd(); });
}

// The user makes a new log of one Text column with New: names it, types the
// heading and presses OK; when the save fails the designer opens again and
// `again` acts on it.  Armed before the click on New.
void DesignFailingLog(const QString& name, const QString& heading, std::function<void(LogColumnsDlg&)> again) {
  vytest::user::OnNextModal([=](QWidget* named) {
    ASSERT_TRUE(NameBoxReady(named));
    vytest::user::Type(name);
    vytest::user::OnNextModal([=](QWidget* modal) {
      LogColumnsDlg* designer = WindowObject<LogColumnsDlg>(modal);
      ASSERT_NE(designer, nullptr);
      vytest::user::Type(heading);
      vytest::user::OnNextModal([=](QWidget* reopened) {
        LogColumnsDlg* designerAgain = WindowObject<LogColumnsDlg>(reopened);
        ASSERT_NE(designerAgain, nullptr);
        again(*designerAgain);
      });
      vytest::user::Click(Control(*designer, kColumnsOK));
    });
    vytest::user::Key(Qt::Key_Return);
  });
}

// A design the dictionary cannot store (the disk is full) is reported, and
// the designer opens again on it, so that the user saves it once there is
// room, or gives it up.
TEST_F(LogSetupTest, ADesignThatCannotBeSavedIsReportedAndOfferedAgain) {
  vytestfiles::FaultyDisk disk;  // before the files' connections are made
  LogSetupDlg& window = Open();
  ASSERT_TRUE(window.IsLoaded());
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  disk.FillDisk(QFileInfo(Folder()).canonicalFilePath());
  QString headingOnceMore;
  DesignFailingLog(QStringLiteral("Visits"), QStringLiteral("Visitor"), [&](LogColumnsDlg& reopened) {
    headingOnceMore = reopened.HeadingEdit().GetWindowText();
    EXPECT_TRUE(vytest::SaveScreenshot(reopened.GetParent()->GetSafeHwnd(), "logcolumns-saveagain.png"));
    disk.Heal();
    vytest::user::Click(Control(reopened, kColumnsOK));
  });
  vytest::user::Click(window.BarButton(LogSetupDlg::kNewButton)->GetSafeHwnd());
  EXPECT_TRUE(vytest::user::WaitFor([&] { return !Items().empty(); }));

  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_EQ(sink.messages[0].style, hqmStyleError);
  EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("out of disk space"))) << sink.messages[0].text.toStdString();
  EXPECT_EQ(headingOnceMore, "Visitor") << "the designer opened again on the user's design";
  EXPECT_EQ(Items(), std::vector<QString>{"Visits"});
  EXPECT_TRUE(window.DesignsChanged());
  LogDesign* design = nullptr;
  ASSERT_EQ(window.Manager()->LoadDesign(QStringLiteral("Visits"), design), kLogOk);
  EXPECT_EQ(design->ColumnCount(LogDesign::kAllColumns), 1);
  EXPECT_EQ(design->LogNumber(), 1);
  window.Manager()->DiscardDesign();
}

// The user may give up a design the dictionary cannot store (here a
// read-only file): nothing of it is listed or left in the dictionary.
TEST_F(LogSetupTest, ADesignThatCannotBeSavedCanBeGivenUp) {
  vytestfiles::FaultyDisk disk;  // before the files' connections are made
  {
    FileManager made(3);  // the dictionary is made on its first open
    ASSERT_EQ(made.OpenDictionary(1, 0), 0);
  }
  const QString dictionary = QFileInfo(vyPath::Dictionaries(QStringLiteral("QZL.DCT"))).canonicalFilePath();
  disk.MakeReadOnly(dictionary);
  vyioGroups::ForgetFile(dictionary);  // opened afresh, as by another process
  LogSetupDlg& window = Open();
  ASSERT_TRUE(window.IsLoaded());
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  DesignFailingLog(QStringLiteral("Visits"), QStringLiteral("Visitor"), [&](LogColumnsDlg& reopened) {
    sink.answers = {hqmAnswerYes};  // cancel the changes
    vytest::user::Click(Control(reopened, IDCANCEL));
  });
  vytest::user::Click(window.BarButton(LogSetupDlg::kNewButton)->GetSafeHwnd());

  ASSERT_EQ(sink.messages.size(), 2);
  EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("write-protected"))) << sink.messages[0].text.toStdString();
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(window.Manager()->LogCount(), 0);
  EXPECT_FALSE(window.DesignsChanged());
  FileManager reader(2);
  ASSERT_EQ(reader.OpenDictionary(1, 0), 0);
  EXPECT_TRUE(reader.DictionaryDefinitions()->IsUnused()) << "no log, no field, no freed slot";
  EXPECT_EQ(RawFieldCount(vyPath::Dictionaries(QStringLiteral("QZL.DCT"))), "0");
}

// A log that cannot be deleted says why and stays listed.
TEST_F(LogSetupTest, ALogThatCannotBeDeletedSaysWhyAndStaysListed) {
  vytestfiles::FaultyDisk disk;  // before the files' connections are made
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  MakeLog("Beta", {{LogColumnType::Text, "B"}});
  LogSetupDlg& window = Open();
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  auto* list = qobject_cast<QListWidget*>(window.List().GetSafeHwnd());
  vytest::user::Click(list->viewport(), list->visualItemRect(list->item(1)).center());
  disk.FillDisk(QFileInfo(Folder()).canonicalFilePath());
  sink.answers = {hqmAnswerYes};
  vytest::user::Key(Qt::Key_Delete);
  ASSERT_EQ(sink.messages.size(), 2);
  EXPECT_EQ(sink.Ids()[0], 103u);
  EXPECT_TRUE(sink.messages[1].text.contains(QStringLiteral("out of disk space"))) << sink.messages[1].text.toStdString();
  EXPECT_EQ(Items(), (std::vector<QString>{"Alpha", "Beta"}));
  EXPECT_EQ(window.Manager()->LogCount(), 2);
  EXPECT_FALSE(window.DesignsChanged());

  disk.Heal();
  sink.answers = {hqmAnswerYes};
  vytest::user::Key(Qt::Key_Delete);
  EXPECT_EQ(Items(), std::vector<QString>{"Alpha"});
  EXPECT_EQ(window.Manager()->LogCount(), 1);
}

// A rename that cannot be written says why, rather than that the name is
// taken, and the log keeps its old name.
TEST_F(LogSetupTest, ARenameThatCannotBeWrittenSaysWhyAndKeepsTheOldName) {
  vytestfiles::FaultyDisk disk;  // before the files' connections are made
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  LogSetupDlg& window = Open();
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  const auto rename = [&window](const QString& name) { RenameSelected(window, name); };
  disk.FillDisk(QFileInfo(Folder()).canonicalFilePath());
  rename(QStringLiteral("Site Diary"));
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_EQ(sink.messages[0].style, hqmStyleError);
  EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("out of disk space"))) << sink.messages[0].text.toStdString();
  EXPECT_EQ(Items(), std::vector<QString>{"Alpha"});
  QString name;
  ASSERT_EQ(window.Manager()->LogName(1, name), kLogOk);
  EXPECT_EQ(name, "Alpha");

  disk.Heal();
  rename(QStringLiteral("Site Diary"));
  EXPECT_EQ(sink.messages.size(), 1);
  EXPECT_EQ(Items(), std::vector<QString>{"Site Diary"});
}

// A rename while another program holds a file of the designs past the
// wait says which file is busy (not the library's status alone), and the
// log keeps its old name; once the other lets go the same rename goes
// through.
TEST_F(LogSetupTest, ARenameWhileAnotherProgramHoldsAFileOfTheDesignsNamesThatFile) {
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  const vytest::NoBusyWait noWait;
  LogSetupDlg& window = Open();
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  const auto rename = [&window](const QString& name) { RenameSelected(window, name); };
  const QString files[] = {vyPath::Dictionaries(QStringLiteral("QZL.DCT")),
                           vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(QStringLiteral("SDM")))};
  QString name = QStringLiteral("Alpha");
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    sink.messages.clear();
    {
      const vytest::OtherProgramsHold other(file);
      ASSERT_TRUE(other.Holds());
      rename(QStringLiteral("Site Diary"));
    }
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("Custom Log Not Renamed"));
    EXPECT_TRUE(sink.messages[0].body.startsWith(
        QStringLiteral("%1 could not be renamed: the data file \"%2\" is busy: another program is writing it").arg(name, file)))
        << sink.messages[0].text.toStdString();
    EXPECT_EQ(Items(), std::vector<QString>{name});
    name = name == QStringLiteral("Alpha") ? QStringLiteral("Beta") : QStringLiteral("Alpha");
    rename(name);
    EXPECT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(Items(), std::vector<QString>{name});
  }
}

// A deletion while another program holds the log's column order (the
// design file, "SDM") past the wait -- its read left open, its BEGIN
// IMMEDIATE, its BEGIN EXCLUSIVE, which keeps out even the read of the
// order's rows: one box, "Custom Log Not Deleted", says first that the log
// could not be deleted and why, naming that file and whose program holds
// it; the log stays listed, and once the other lets go the same deletion
// goes through.
TEST_F(LogSetupTest, ADeletionWhileAnotherProgramHoldsTheColumnOrderSaysSoNamingThatFileAndItsHolder) {
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  MakeLog("Beta", {{LogColumnType::Text, "B"}});
  const vytest::NoBusyWait noWait;
  LogSetupDlg& window = Open();
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  auto* list = qobject_cast<QListWidget*>(window.List().GetSafeHwnd());
  vytest::user::Click(list->viewport(), list->visualItemRect(list->item(1)).center());
  const QString order = vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(QStringLiteral("SDM")));
  const vytest::user::UnansweredBoxes unanswered;  // a box of another's, which no step answers
  for (const vytest::Hold kind : {vytest::Hold::Read, vytest::Hold::Immediate, vytest::Hold::Exclusive}) {
    SCOPED_TRACE(vytest::HoldWords(kind));
    const vytest::OtherProcessHolds held(order, kind);
    ASSERT_TRUE(held.Holds());
    sink.messages.clear();
    sink.answers = {hqmAnswerYes};
    vytest::user::Key(Qt::Key_Delete);
    ASSERT_EQ(sink.messages.size(), 2) << sink.Said().toStdString() << unanswered.Texts().join(u'\n').toStdString();
    EXPECT_EQ(sink.messages[1].title, QStringLiteral("Custom Log Not Deleted"));
    EXPECT_TRUE(sink.messages[1].body.startsWith(
        QStringLiteral("Beta could not be deleted: the data file \"%1\" is busy: %2; ").arg(order, held.HoldsIt())))
        << sink.messages[1].text.toStdString();
    EXPECT_EQ(Items(), (std::vector<QString>{"Alpha", "Beta"}));
    EXPECT_EQ(window.Manager()->LogCount(), 2);
  }
  sink.messages.clear();
  sink.answers = {hqmAnswerYes};
  vytest::user::Key(Qt::Key_Delete);
  EXPECT_EQ(Items(), std::vector<QString>{"Alpha"});
  EXPECT_EQ(sink.messages.size(), 1) << sink.Said().toStdString();
}

// Only the order of a log's columns changed in the designer (Move Right,
// OK) while another program holds the order's file ("SDM") past the wait --
// its read left open, its BEGIN IMMEDIATE, its BEGIN EXCLUSIVE, each taken
// once the designer is open: one box, "Column Order Not Saved", says first
// that the order could not be saved and why, naming that file and whose
// program holds it, not a failure of no file.
TEST_F(LogSetupTest, AColumnOrderThatAHeldFileRefusesNamesThatFileAndItsHolder) {
  MakeLog("Alpha", {{LogColumnType::Text, "A"}, {LogColumnType::Text, "B"}});
  const vytest::NoBusyWait noWait;
  const QString order = vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(QStringLiteral("SDM")));
  for (const vytest::Hold kind : {vytest::Hold::Read, vytest::Hold::Immediate, vytest::Hold::Exclusive}) {
    SCOPED_TRACE(vytest::HoldWords(kind));
    std::unique_ptr<vytest::OtherProcessHolds> held;
    sink.messages.clear();
    InTheDesigner(
        [&](LogColumnsDlg& designer) {
          vytest::user::Click(designer.Button(kMoveRightButton)->GetSafeHwnd());
          held = std::make_unique<vytest::OtherProcessHolds>(order, kind);
        },
        Changes::Keep);
    ASSERT_TRUE(held && held->Holds());
    ASSERT_EQ(sink.messages.size(), 1) << sink.Said().toStdString();
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("Column Order Not Saved"));
    EXPECT_TRUE(sink.messages[0].body.startsWith(
        QStringLiteral("The new order of the columns of Alpha could not be saved: the data file \"%1\" is busy: %2; ")
            .arg(order, held->HoldsIt())))
        << sink.messages[0].text.toStdString();
    held.reset();
    Close();
  }
}

// Closing after a log was deleted, Yes to "Upgrade Custom Log Data", while
// another program's read left open keeps the upgrade's writes out of the
// log file past the wait: the data file stays as No leaves it, and a box
// says so, naming the file and whose program holds it.
TEST_F(LogSetupTest, AnUpgradeOnClosingThatAHeldLogFileRefusesNamesTheFileAndItsHolder) {
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  MakeLog("Beta", {{LogColumnType::Text, "B"}});
  Upgrade();
  const vytest::NoBusyWait noWait;
  LogSetupDlg& window = Open();
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  auto* list = qobject_cast<QListWidget*>(window.List().GetSafeHwnd());
  vytest::user::Click(list->viewport(), list->visualItemRect(list->item(1)).center());
  sink.messages.clear();
  sink.answers = {hqmAnswerYes};
  vytest::user::Key(Qt::Key_Delete);
  ASSERT_EQ(Items(), std::vector<QString>{"Alpha"});
  const vytest::OtherProcessHolds held(FileManager::DataFilePath(), vytest::Hold::Read);
  ASSERT_TRUE(held.Holds());
  sink.messages.clear();
  sink.answers = {hqmAnswerYes};
  Close();
  ASSERT_EQ(sink.messages.size(), 2) << sink.Said().toStdString();
  EXPECT_EQ(sink.Ids()[0], 106u);
  EXPECT_EQ(sink.messages[1].title, QStringLiteral("Custom Log Data Not Upgraded"));
  EXPECT_TRUE(sink.messages[1].body.startsWith(
      QStringLiteral("The custom log data could not be upgraded: the data file \"%1\" is busy: %2; ")
          .arg(FileManager::DataFilePath(), held.HoldsIt())))
      << sink.messages[1].text.toStdString();
}

// Enters a log name the way `enter` does (keys typed or pasted), in the
// name box of New and then as the new name of the listed log "Alpha": both
// are refused with "Log Name Not Valid" (1162), the name box stays open and
// the log keeps its name.
void LogSetupTest::ExpectRefusedWhereEntered(const std::function<void()>& enter) {
  LogSetupDlg& window = Open();
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  bool stayedOpen = false;
  vytest::user::OnNextModal([&](QWidget* modal) {
    ASSERT_TRUE(NameBoxReady(modal));
    enter();
    vytest::user::Key(Qt::Key_Return);
    stayedOpen = modal->isVisible();
    vytest::user::Key(Qt::Key_Escape);
  });
  // Should the name be taken, the designer that opens is closed again: the
  // test then fails rather than waits.
  QTimer closer;
  closer.callOnTimeout([this] {
    if (QWidget* modal = QApplication::activeModalWidget())
      if (LogColumnsDlg* designer = WindowObject<LogColumnsDlg>(modal)) {
        sink.answers.prepend(hqmAnswerOK);  // give up the new log
        designer->OnCancel();
      }
  });
  closer.start(20);
  vytest::user::Click(window.BarButton(LogSetupDlg::kNewButton)->GetSafeHwnd());
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(sink.Ids(), QList<UINT>{1162});
  EXPECT_TRUE(sink.messages[0].text.startsWith(QStringLiteral("Log Name Not Valid\n\nA log name cannot hold")));

  vytest::user::Click(window.BarButton(LogSetupDlg::kRenameButton)->GetSafeHwnd());
  ASSERT_NE(window.List().GetEditControl(), nullptr);
  enter();
  vytest::user::Key(Qt::Key_Return);
  EXPECT_EQ(sink.Ids(), (QList<UINT>{1162, 1162}));
  EXPECT_EQ(Items(), std::vector<QString>{"Alpha"});
  EXPECT_EQ(window.Manager()->LogCount(), 1);
}

// A name holding a control character is refused where it is entered, new
// or renamed, with a message that says what is wrong with it.
TEST_F(LogSetupTest, ANamePastedWithAControlCharacterIsRefusedWhereItIsEntered) {
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  QGuiApplication::clipboard()->setText(QStringLiteral("Site\tDiary"));
  ExpectRefusedWhereEntered([] { vytest::user::Key(Qt::Key_V, Qt::ControlModifier); });
}

// A right-to-left override typed into a name would turn the name around on
// the desktop's task list (and every text after it); it is refused as a
// control character is.
TEST_F(LogSetupTest, ANameTypedWithARightToLeftOverrideIsRefusedWhereItIsEntered) {
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  ExpectRefusedWhereEntered([] { vytest::user::Type(QStringLiteral("Site \u202eyraiD")); });
}

// A name that begins with U+FFFE would be read as a byte-order mark turned
// round by whatever looks for one; it is refused as a control character is.
// (Typed, a line edit drops the noncharacter: it arrives pasted.)
TEST_F(LogSetupTest, ANamePastedWithALeadingNoncharacterIsRefusedWhereItIsEntered) {
  MakeLog("Alpha", {{LogColumnType::Text, "A"}});
  QGuiApplication::clipboard()->setText(QChar(0xFFFE) + QStringLiteral("Site Diary"));
  ExpectRefusedWhereEntered([] { vytest::user::Key(Qt::Key_V, Qt::ControlModifier); });
}

void LogSetupTest::InTheDesigner(const std::function<void(LogColumnsDlg&)>& act, Changes end) {
  LogSetupDlg& window = Open();
  ASSERT_TRUE(vytest::user::ShowActive(window.GetSafeHwnd()));
  bool acted = false;
  WhenModal<LogColumnsDlg>([&](LogColumnsDlg& designer) {
    act(designer);
    acted = true;
    if (end == Changes::Keep && designer.GetSafeHwnd() && designer.GetSafeHwnd()->isVisible())
      vytest::user::Click(Control(designer, kColumnsOK));
    sink.answers = {hqmAnswerYes};  // give up the changes
    // A first Cancel only drops an item left unfinished.
    for (int tries = 0; tries < 2 && designer.GetSafeHwnd() && designer.GetSafeHwnd()->isVisible(); ++tries)
      designer.OnCancel();
  });
  vytest::user::Click(window.BarButton(LogSetupDlg::kChangeColumnsButton)->GetSafeHwnd());
  EXPECT_TRUE(acted);
}

// A heading that holds a character a log name may not is refused as the
// user leaves it: "Fee" U+202E " 000,1$" would show as "Fee $1,000" turned
// round.  The heading stays selected for typing again.
TEST_F(LogSetupTest, AHeadingTypedWithARightToLeftOverrideIsRefusedWhereItIsTyped) {
  MakeLog("Alpha", {{LogColumnType::Text, "Fee"}});
  const QString typed = QStringLiteral("Fee\u202e 000,1$");
  QList<UINT> refusals;
  QWidget* focus = nullptr;
  QString selected;
  InTheDesigner([&](LogColumnsDlg& designer) {
    QWidget* heading = designer.HeadingEdit().GetSafeHwnd();
    vytest::user::Click(heading);
    vytest::user::Key(Qt::Key_A, Qt::ControlModifier);
    vytest::user::Type(typed);
    vytest::user::Key(Qt::Key_Tab);
    ASSERT_TRUE(vytest::user::WaitFor([&] { return !sink.messages.isEmpty(); }));
    refusals = sink.Ids();
    focus = vytest::user::FocusWidget();
    selected = qobject_cast<QLineEdit*>(heading)->selectedText();
    EXPECT_EQ(focus, heading);
  });
  ASSERT_EQ(refusals, QList<UINT>{1163});
  EXPECT_TRUE(sink.messages[0].text.startsWith(QStringLiteral("Column Heading Not Valid\n\nA column heading cannot")));
  EXPECT_EQ(selected, typed);
}

// A list item that holds a character a log name may not is refused as the
// user leaves it; the list keeps its items.
TEST_F(LogSetupTest, AListItemTypedWithALineSeparatorIsRefusedWhereItIsEntered) {
  MakeLog("Alpha", {{LogColumnType::List, "Status"}});
  QList<UINT> refusals;
  int items = -1;
  InTheDesigner([&](LogColumnsDlg& designer) {
    ListPropertiesDialog& page = designer.FormatWindow().ListPage();
    QTableView* view = page.Grid()->ImplWindow();
    const int newRow = page.Items().NumRows() - 1;
    ASSERT_TRUE(page.Items().IsAutomaticNewRow(newRow));
    vytest::user::Click(view->viewport(), view->visualRect(view->model()->index(newRow, 0)).center());
    vytest::user::Type(QStringLiteral("Done\u2028Closed"));
    vytest::user::Key(Qt::Key_Tab);
    ASSERT_TRUE(vytest::user::WaitFor([&] { return !sink.messages.isEmpty(); }));
    refusals = sink.Ids();
    items = page.Items().ItemCount();
    EXPECT_TRUE(vytest::user::WaitFor([&] { return vytest::user::FocusWidget() == page.EditLine()->GetSafeHwnd(); }))
        << "the refused item stays where it is typed";
  });
  ASSERT_EQ(refusals, QList<UINT>{1164});
  EXPECT_TRUE(sink.messages[0].text.startsWith(QStringLiteral("List Item Not Valid\n\nA list item cannot")));
  EXPECT_EQ(items, 2) << "Open and Closed";
}

// The user picks a format from the designer's Format box with the mouse.
void ChooseFormat(LogColumnsDlg& designer, const QString& format) {
  auto* box = qobject_cast<QComboBox*>(designer.FormatCombo().GetSafeHwnd());
  ASSERT_NE(box, nullptr);
  const int entry = box->findText(format);
  ASSERT_GE(entry, 0) << format.toStdString();
  vytest::user::Click(box);
  QAbstractItemView* list = box->view();
  vytest::user::Click(list->viewport(), list->visualRect(list->model()->index(entry, 0)).center());
  ASSERT_TRUE(vytest::user::WaitFor([&] { return !list->isVisible(); })) << "the list closes on the choice";
}

// The items of the list page's grid as it shows them.
QStringList ShownItems(ListPropertiesDialog& page) {
  QStringList shown;
  for (int row = 0; row < page.Items().NumRows(); ++row) shown << page.Grid()->CellText(row, 0);
  return shown;
}

// A new List column's items are typed one after another in the items grid
// (Enter, Tab and Down each go on to a new item), one is moved up with the
// Up button, and OK keeps them: the designer opened again shows them whole
// and in that order.
TEST_F(LogSetupTest, ListItemsTypedOneAfterAnotherAreKeptWholeInTheirOrder) {
  MakeLog("Alpha", {{LogColumnType::Text, "Note"}});
  QStringList typed;
  QStringList moved;
  InTheDesigner(
      [&](LogColumnsDlg& designer) {
        vytest::user::Click(designer.Button(kNewColumnButton)->GetSafeHwnd());
        vytest::user::Type(QStringLiteral("Weather"));
        ChooseFormat(designer, QStringLiteral("List"));
        ASSERT_EQ(designer.CurrentColumn()->Type(), LogColumnType::List);
        ListPropertiesDialog& page = designer.FormatWindow().ListPage();
        vytest::user::Click(page.EditLine()->GetSafeHwnd());
        vytest::user::Type(QStringLiteral("Sunny"));
        vytest::user::Key(Qt::Key_Return);
        vytest::user::Type(QStringLiteral("Rain"));
        vytest::user::Key(Qt::Key_Tab);
        vytest::user::Type(QStringLiteral("Fog"));
        vytest::user::Key(Qt::Key_Down);
        typed = ShownItems(page);
        const QRect line = page.EditLine()->GetSafeHwnd()->geometry();
        const QRect shown = page.Grid()->ImplWindow()->viewport()->rect();
        EXPECT_TRUE(line.top() >= shown.top() && line.bottom() <= shown.bottom())
            << "the new row's edit line is in sight";
        vytest::user::Key(Qt::Key_Up);
        vytest::user::Click(page.UpButton().GetSafeHwnd());
        moved = ShownItems(page);
        EXPECT_TRUE(vytest::SaveScreenshot(designer.GetParent()->GetSafeHwnd(), "logcolumns-listitems.png"));
      },
      Changes::Keep);
  EXPECT_EQ(typed, (QStringList{"Sunny", "Rain", "Fog", ""})) << "each item whole, then the new row";
  EXPECT_EQ(moved, (QStringList{"Sunny", "Fog", "Rain", ""}));
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.value(0).text.toStdString();

  Close();
  QString heading;
  QStringList reopened;
  InTheDesigner([&](LogColumnsDlg& designer) {
    vytest::user::Click(designer.Button(kSelectRightButton)->GetSafeHwnd());  // from Note on to Weather
    heading = designer.HeadingEdit().GetWindowText();
    reopened = ShownItems(designer.FormatWindow().ListPage());
  });
  EXPECT_EQ(heading, "Weather");
  EXPECT_EQ(reopened, (QStringList{"Sunny", "Fog", "Rain", ""}));
}

// The read-back of the upgrade test, in a process of its own.
TEST(LogSetupReadBack, DISABLED_PrintsEntriesAndColumns) {
  vyPath::SetDataFolder(qEnvironmentVariable("VY_READBACK_FOLDER"));
  LogManager entry(LogManager::Entry, 2);
  ASSERT_EQ(entry.Open(LogManager::kOpenExisting), kLogFilesOpen) << "the designs agree after the upgrade";
  LogDesign* design = nullptr;
  ASSERT_EQ(entry.LoadDesign(QStringLiteral("Permits"), design), kLogOk);
  const QString path = FileManager::DataFilePath();
  entry.Close();
  printf("readback entries=%s columns=%d notes=%s\n",
         qPrintable(Sql(path, QStringLiteral("SELECT COUNT(*) FROM LOG1"))),
         design->ColumnCount(LogDesign::kVisibleColumns),
         qPrintable(Sql(path, QStringLiteral("SELECT COUNT(*) FROM LOG1 WHERE %1 LIKE 'permit %'")
                                  .arg(design->OrderedColumnAt(1)->FieldName()))));
}

TEST_F(LogSetupTest, ClosingAfterADesignChangeUpgradesEveryEntry) {
  MakeLog("Permits", {{LogColumnType::Text, "Permit"}});
  Upgrade();
  {
    FileManager files(1);
    ASSERT_EQ(files.OpenDictionary(1, 0), 0);
    LogDesign design("Permits", &files);
    ASSERT_EQ(files.DictionaryDefinitions()->LoadDesign(design), 0);
    const QString text = design.OrderedColumnAt(1)->FieldName();
    files.CloseDictionary();
    const QString sql = QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                            " INSERT INTO LOG1(L1ID, L1JID, %2) SELECT i, i %% 7, 'permit ' || i FROM n")
                            .arg(kEntries)
                            .arg(text)
                            .replace("%%", "%");
    ASSERT_EQ(Sql(FileManager::DataFilePath(), sql), "");
  }
  sink.messages.clear();
  sink.answers.clear();
  LogSetupDlg& window = Open();
  ASSERT_TRUE(window.IsLoaded());
  WhenModal<LogColumnsDlg>([](LogColumnsDlg& designer) {
    designer.OnNew();
    designer.HeadingEdit().SetWindowText(QStringLiteral("Due"));
    designer.FormatCombo().SetCurSel(3);  // Date
    designer.OnFormatSelected();
    designer.OnOK();
  });
  window.OnChangeColumns();
  EXPECT_TRUE(window.DesignsChanged());
  sink.answers = {hqmAnswerYes};
  Close();
  ASSERT_EQ(sink.Ids(), QList<UINT>{106});
  EXPECT_EQ(sink.messages[0].minorHelpId, 106);

  const vytest::OwnProcessRun reader =
      vytest::RunOwnCases(QStringLiteral("LogSetupReadBack.*"), QStringLiteral("VY_READBACK_FOLDER"), Folder());
  ASSERT_TRUE(reader.finished);
  EXPECT_EQ(reader.exitCode, 0) << qPrintable(reader.output);
  EXPECT_TRUE(reader.output.contains(QStringLiteral("readback entries=%1 columns=2 notes=%1").arg(kEntries)))
      << qPrintable(reader.output);
}

}  // namespace
