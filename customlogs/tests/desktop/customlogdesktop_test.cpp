// The custom logs as a user meets them on the desktop of the sample company:
// the default logs listed with the set-up task, a log made through Custom
// Log Setup (its tasks then listed), a log's print from its entry window
// and from the desktop, each writing its PDF where it says, and a log's
// contact column, which keeps the contact picked, typed or made there by
// name through reopening and print.

#include "customlogs/logentrydlg.h"
#include "customlogs/logsetupdlg.h"
#include "customlogs/tests/customlogtesting.h"
#include "core/contacts/qzaddressbook.h"
#include "hqm/messagebox.h"
#include "mfc/afxwin.h"
#include "mfc/vygetapp.h"
#include "qzfilespecs.h"
#include "platform/host/tests/desktopsession.h"
#include "testsupport/busywait.h"
#include "testsupport/dropdownactions.h"
#include "testsupport/heldfiles.h"
#include "testsupport/pdftools.h"
#include "testsupport/plantedsaves.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/heldwait.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vydm/controls.h"
#include "vydm/grid.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

using vytest::DesktopSession;
using vytest::user::AnswerNextModal;
using vytest::user::Click;
using vytest::user::ClickButton;
using vytest::user::Key;
using vytest::user::OnNextModal;
using vytest::user::Type;
using vytest::user::WaitFor;
using vytest::user::WaitForNoModal;
using vytest::user::WaitForWindow;

QWidget* Control(QWidget* window, UINT id) {
  CWnd* control = CWnd::FromHandle(window)->GetDlgItem(id);
  return control ? control->GetSafeHwnd() : nullptr;
}

// The lines of a PDF's text with their runs of blanks made single.
QStringList PdfLines(const QString& pdf) {
  QStringList lines;
  for (const QString& line : vytest::PdfText(pdf).value_or(QString()).split(u'\n'))
    if (!line.simplified().isEmpty()) lines << line.simplified();
  return lines;
}

const QString kContactQuestion = QStringLiteral("Create a contact?");

// An entry window's grid as a user reads and clicks it.
class EntryGrid {
 public:
  explicit EntryGrid(QWidget* entry)
      : view_(qobject_cast<QTableView*>(Control(entry, kLogEntryGrid))),
        grid_(view_ ? dynamic_cast<vydmGridWnd*>(CWnd::FromHandlePermanent(view_)) : nullptr) {}
  bool Found() const { return grid_ != nullptr; }
  int NewRowLine() const { return grid_->DisplayRows() - 1; }
  QString Shown(int row, const QString& heading) const { return view_->model()->index(row, Column(heading)).data().toString(); }
  void ClickCell(int row, const QString& heading) const {
    Click(view_->viewport(), view_->visualRect(view_->model()->index(row, Column(heading))).center());
  }
  // Drops the list of the combo cell being edited from its arrow and clicks
  // its row `text`; false when it has none.
  [[nodiscard]] bool PickFromList(const QString& text) const { return vytest::user::PickFromDropDown(text); }
  // Whether the focus is on the new row, with the keys in its first cell.
  bool OnNewRow() const {
    const vydmDataSource* rows = grid_->DataSource();
    return rows->IsNewRow() && rows->FocusRow() == rows->NumRows() - 1 && view_->isAncestorOf(QApplication::focusWidget());
  }
  // Whether the row being typed is the new row, changed and unsaved, and
  // holds `text` under `heading`.
  bool TypingNewRow(const QString& heading, const QString& text) const {
    const vydmDataSource* rows = grid_->DataSource();
    return rows->IsNewRow() && rows->IsRowChanged() &&
           rows->NewValueAsString(rows->IndexForColumn(grid_->ColumnDataLabel(Column(heading)))) == text;
  }

 private:
  int Column(const QString& heading) const {
    for (int column = 0; column < grid_->NumColumns(); ++column)
      if (grid_->ColumnLabel(column) == heading) return column;
    ADD_FAILURE() << "no column " << heading.toStdString();
    return 0;
  }

  QTableView* view_;
  vydmGridWnd* grid_;
};

class CustomLogDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test is the user's first day: a default data folder of its own.
    RegDeleteTree(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + QStringLiteral("\\Task Options"));
    host_ = std::make_unique<DesktopSession>(DesktopSession::AsTheHost{});
    ASSERT_TRUE(host_->Started()) << host_->Error().toStdString();
  }
  void TearDown() override {
    EXPECT_TRUE(unanswered_.Texts().isEmpty()) << unanswered_.Texts().join(u'\n').toStdString();
    host_.reset();
  }

  // Opens a log's entry window from the desktop.
  QWidget* OpenEntry(const QString& log) {
    if (!host_->ChooseTask(log + QStringLiteral(" Entry"))) return nullptr;
    QWidget* window = WaitForWindow(log + QStringLiteral(" Entry"));
    return window && vytest::user::ShowActive(window) ? window : nullptr;
  }
  // Types a job's number into an entry window's job field and leaves it
  // with Tab; true once the field shows the job by name.
  [[nodiscard]] static bool ChooseJob(QWidget* entry, const QString& number, const QString& shown) {
    auto* job = Control(entry, kLogEntryJobSelector)->findChild<QLineEdit*>();
    if (!job) return false;
    Click(job);
    Type(number);
    Key(Qt::Key_Tab);
    return WaitFor([job, shown] { return job->text() == shown; });
  }
  // Permits Entry opened on J-100, `permit` typed into the first cell of its
  // first row and left unsaved there; the window, or null (a failure of the
  // test then).
  QWidget* TypeAPermitOfJ100(const QString& permit) {
    QWidget* entry = OpenEntry(QStringLiteral("Permits"));
    if (!entry || !ChooseJob(entry, QStringLiteral("J-100"), QStringLiteral("Harbour Offices (J-100)"))) {
      ADD_FAILURE() << "Permits Entry did not open on J-100";
      return nullptr;
    }
    EntryGrid(entry).ClickCell(0, QStringLiteral("Permit No."));
    Type(permit);
    return entry;
  }
  // Closes an entry window with its Close button, saving the row typed.
  static void CloseSaving(QWidget* entry) {
    const QPointer<QWidget> closing(entry);
    vytest::user::ModalSeen save;
    AnswerNextModal(QStringLiteral("Yes"), &save);
    ClickButton(entry, QStringLiteral("Close"));
    EXPECT_TRUE(save.text.startsWith(QStringLiteral("Do you want to save changes"))) << save.text.toStdString();
    EXPECT_TRUE(WaitFor([closing] { return !closing || !closing->isVisible(); }));
  }
  // Prints from an entry window into `name`.pdf in the documents folder;
  // the PDF's text.
  QString PrintFrom(QWidget* entry, const QString& name) {
    Printed printed;
    AnswerPrint(&printed, name + QStringLiteral(".pdf"));
    Click(Control(entry, kLogEntryPrint));
    EXPECT_TRUE(WaitFor([&] { return !printed.said.isEmpty(); }, 15000));
    EXPECT_TRUE(WaitForNoModal());
    const QString pdf = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                            .filePath(name + QStringLiteral(".pdf"));
    return vytest::PdfText(pdf).value_or(QString());
  }
  // A row typed in each log's entry window, saved by `run` (see below).
  using RowSaves =
      std::function<void(const std::vector<vytest::PlantedFile>& files, const vytest::RowSaver& window)>;
  void SaveInEachEntryWindow(const RowSaves& run, const char* onlyLog = nullptr);
  // What the log's entries of a job hold in a column, in the order entered.
  static QStringList Stored(const QString& log, const QString& heading, int job) {
    FileManager files(1);
    EXPECT_EQ(files.OpenDictionary(1, 0), 0);
    LogDesign design(log, &files);
    EXPECT_EQ(files.DictionaryDefinitions()->LoadDesign(design), 0);
    QString field;
    for (unsigned short n = 1; n <= design.ColumnCount(LogDesign::kAllColumns); ++n)
      if (design.OrderedColumnAt(n)->Heading() == heading) field = design.OrderedColumnAt(n)->FieldName();
    const int number = design.LogNumber();
    const QString joined = customlogtest::Sql(
        FileManager::DataFilePath(),
        QStringLiteral("SELECT group_concat(%1, '|') FROM (SELECT %1 FROM LOG%2 WHERE L%2JID = '%3'"
                       " ORDER BY CAST(L%2ID AS INTEGER))")
            .arg(field)
            .arg(number)
            .arg(job));
    return joined.isEmpty() ? QStringList() : joined.split(u'|');
  }

  // The key factory's last id of the entries' record ids, as in a company
  // that has made that many.
  static void SetLastRecordId(long id) {
    vyioDataFile master;
    ASSERT_EQ(master.OpenPrenamed(QStringLiteral("QZM")), vyioStatus::Success);
    vyioCursor keys(master, QZM_KEY_FACTORY, 0);
    vyAlpha name(QStringLiteral("QZ Document"));
    vyNum<long> last(id);
    ASSERT_EQ(keys.AttachColumn(QStringLiteral("KFNAME"), name), vyioStatus::Success);
    ASSERT_EQ(keys.AttachColumn(QStringLiteral("KFID"), last), vyioStatus::Success);
    ASSERT_EQ(keys.Insert(), vyioStatus::Success);
  }

  // Prints through the next save dialog (accepting the file it proposes,
  // or naming another) and the box that says where the print went; the
  // file proposed and the box's text.
  struct Printed {
    QString proposed;
    QString said;
  };
  void AnswerPrint(Printed* printed, const QString& otherName = QString()) {
    OnNextModal([printed, otherName](QWidget* modal) {
      if (auto* dialog = qobject_cast<QFileDialog*>(modal)) printed->proposed = dialog->selectedFiles().value(0);
      OnNextModal([printed](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) printed->said = message->text();
        Key(Qt::Key_Return);
      });
      if (!otherName.isEmpty()) Type(otherName);  // the proposed name is selected: typing replaces it
      Key(Qt::Key_Return);
    });
  }

  // The module's messages as boxes the user answers, offscreen too (where
  // they would otherwise take their default answers unseen).
  hqmMessageBoxSink boxes_;
  hqmScopedMessageSink scope_{boxes_};
  // A box or a contact question no step answers fails the test at once.
  vytest::user::UnansweredBoxes unanswered_{[](const QDialog& modal) { return modal.windowTitle() == kContactQuestion; }};
  std::unique_ptr<DesktopSession> host_;
};

TEST_F(CustomLogDesktop, CustomLogSetupMakesALogWhoseTasksAreThenListed) {
  const QStringList before = host_->Captions();
  for (const char* task : {"Custom Log Setup", "Inspections Entry", "Inspections Print", "Permits Entry", "Permits Print"})
    EXPECT_GE(host_->Row(QString::fromLatin1(task)), 0) << task << " in " << before.join(", ").toStdString();
  EXPECT_LT(host_->Row(QStringLiteral("Custom Log Setup")), host_->Row(QStringLiteral("Inspections Entry")));

  ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Custom Log Setup"), vytest::TaskChoice::Enter));
  QWidget* setup = WaitForWindow(QStringLiteral("Custom Log Setup"));
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(vytest::user::ShowActive(setup));
  EXPECT_TRUE(vytest::SaveScreenshot(setup, "customlogdesktop-setup.png"));
  bool designed = false;
  OnNextModal([&designed](QWidget*) {  // the new log's name
    OnNextModal([&designed](QWidget* designer) {  // its columns
      Type(QStringLiteral("Topic"));
      EXPECT_TRUE(vytest::SaveScreenshot(designer, "customlogdesktop-designer.png"));
      ClickButton(designer, QStringLiteral("OK"));
      designed = true;
    });
    Type(QStringLiteral("Safety Meetings"));
    Key(Qt::Key_Return);
  });
  QWidget* newButton = Control(setup, LogSetupDlg::kNewButton);
  ASSERT_NE(newButton, nullptr);
  Click(newButton);
  ASSERT_TRUE(WaitFor([&] { return designed; }, 15000));
  ASSERT_TRUE(WaitForNoModal());
  // The designer's broadcast makes the desktop list its tasks again.
  EXPECT_TRUE(WaitFor([&] { return host_->Row(QStringLiteral("Safety Meetings Print")) >= 0; }, 15000))
      << host_->Captions().join(", ").toStdString();
  EXPECT_GE(host_->Row(QStringLiteral("Safety Meetings Entry")), 0);
  EXPECT_TRUE(vytest::SaveScreenshot(host_->Desktop().MainWindow(), "customlogdesktop-newlog-listed.png"));
}

TEST_F(CustomLogDesktop, ALogsPrintWritesItsPdfWhereItSays) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

  // Before any print from the entry window the desktop's print says how to print.
  QString told;
  OnNextModal([&told](QWidget* box) {
    if (auto* message = qobject_cast<QMessageBox*>(box)) told = message->text();
    Key(Qt::Key_Return);
  });
  ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Permits Print")));
  ASSERT_TRUE(WaitFor([&] { return !told.isEmpty(); }, 15000));
  EXPECT_TRUE(told.startsWith(QStringLiteral("Nothing to print yet."))) << told.toStdString();
  ASSERT_TRUE(WaitForNoModal());

  // The entry window prints the job's entries into the PDF it proposes.
  QWidget* entry = OpenEntry(QStringLiteral("Permits"));
  ASSERT_NE(entry, nullptr);
  customlogtest::AddEntry(QStringLiteral("Permits"), QStringLiteral("BP-2291"));
  ASSERT_TRUE(ChooseJob(entry, QStringLiteral("J-100"), QStringLiteral("Harbour Offices (J-100)")));
  EXPECT_TRUE(vytest::SaveScreenshot(entry, "customlogdesktop-permits-entry.png"));
  Printed fromEntry;
  AnswerPrint(&fromEntry);
  Click(Control(entry, kLogEntryPrint));
  ASSERT_TRUE(WaitFor([&] { return !fromEntry.said.isEmpty(); }, 15000));
  const QString pdf = QDir(documents).filePath(QStringLiteral("Permits.pdf"));
  EXPECT_EQ(fromEntry.proposed, pdf);
  EXPECT_EQ(fromEntry.said, QStringLiteral("\"Permits\" was printed to the PDF file\n%1").arg(pdf));
  const QStringList lines = PdfLines(pdf);
  ASSERT_GE(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Sample Company (sample data) Permits"))) << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("Harbour Offices (J-100)"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Permit No. Permit Type Issued By"))) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("BP-2291"))) << lines[3].toStdString();
  ASSERT_TRUE(WaitForNoModal());

  // The desktop's print prints it again, where the user names.
  Printed fromDesktop;
  AnswerPrint(&fromDesktop, QStringLiteral("Permits again.pdf"));
  ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Permits Print")));
  ASSERT_TRUE(WaitFor([&] { return !fromDesktop.said.isEmpty(); }, 15000));
  const QString again = QDir(documents).filePath(QStringLiteral("Permits again.pdf"));
  EXPECT_EQ(fromDesktop.proposed, pdf);
  EXPECT_EQ(fromDesktop.said, QStringLiteral("\"Permits\" was printed to the PDF file\n%1").arg(again));
  EXPECT_EQ(PdfLines(again), lines);
}

// Permits Entry of the sample company past a job's ninth entry: each entry
// typed and saved with Down is the last above the new row, and both prints,
// the window's and the desktop's, list the job's entries in the order of
// their ids, the ninth before the tenth.
TEST_F(CustomLogDesktop, EntriesPastTheNinthKeepTheOrderOfTheirIdsOnScreenAndInBothPrints) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QString log = QStringLiteral("Permits"), first = QStringLiteral("Permit No.");
  QWidget* entry = OpenEntry(log);
  ASSERT_NE(entry, nullptr);
  entry->resize(1100, 600);  // every entry in sight
  // Nine entries of J-100 saved before, with the ids the key factory made.
  QStringList expected;
  for (int id = 1; id <= 9; ++id) {
    expected << QStringLiteral("BP-%1").arg(id);
    customlogtest::AddEntry(log, expected.last(), id);
  }
  SetLastRecordId(9);
  ASSERT_TRUE(ChooseJob(entry, QStringLiteral("J-100"), QStringLiteral("Harbour Offices (J-100)")));
  const EntryGrid grid(entry);
  ASSERT_TRUE(grid.Found());
  ASSERT_TRUE(WaitFor([&grid] { return grid.NewRowLine() == 9; }));
  grid.ClickCell(9, first);
  for (int id = 10; id <= 11; ++id) {
    expected << QStringLiteral("BP-%1").arg(id);
    Type(expected.last());
    Key(Qt::Key_Down);
    ASSERT_TRUE(WaitFor([&grid, id] { return grid.NewRowLine() == id; })) << "saved, on the new row";
    EXPECT_EQ(grid.Shown(id - 1, first), expected.last()) << "above the new row";
    EXPECT_EQ(grid.Shown(8, first), QStringLiteral("BP-9"));
  }
  EXPECT_EQ(Stored(log, first, 1), expected);
  EXPECT_TRUE(vytest::SaveScreenshot(entry, "customlogdesktop-permits-by-id.png"));

  const auto entries = [](const QStringList& lines) {
    QStringList numbers;
    for (const QString& line : lines)
      if (line.simplified().startsWith(QStringLiteral("BP-"))) numbers << line.simplified().section(u' ', 0, 0);
    return numbers;
  };
  const QString printed = PrintFrom(entry, QStringLiteral("Permits by id"));
  EXPECT_EQ(entries(printed.split(u'\n')), expected) << printed.toStdString();
  Printed fromDesktop;
  AnswerPrint(&fromDesktop, QStringLiteral("Permits by id again.pdf"));
  ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Permits Print")));
  ASSERT_TRUE(WaitFor([&] { return !fromDesktop.said.isEmpty(); }, 15000));
  ASSERT_TRUE(WaitForNoModal());
  const QString again = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                            .filePath(QStringLiteral("Permits by id again.pdf"));
  EXPECT_EQ(entries(PdfLines(again)), expected);
}

}  // namespace

namespace {

// A log's contact column keeps a contact picked from the cell's list and
// one typed by its exact name, without asking about either, and shows them
// by name in the cell, after reopening and in print; it holds their ids.
TEST_F(CustomLogDesktop, AContactColumnKeepsTheContactsPickedOrTypedByNameThroughReopenAndPrint) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const struct {
    const char* log;
    const char* first;    // the log's first column
    const char* contact;  // its contact column
    const char* job;
    const char* jobShown;
    int jobId;
    const char* picked;  // from the cell's list of the job's contacts
    const char* pickedId;
    const char* typed;  // exactly, a contact of the job's or not
    const char* typedId;
  } cases[] = {
      {"Inspections", "Inspection", "Inspector", "J-100", "Harbour Offices (J-100)", 1, "Ada Lindqvist", "P-LIND",
       "Sam Hart", "P-HART"},
      {"Permits", "Permit No.", "Issued By", "J-200", "Mill Street Lofts (J-200)", 2, "Mill Street Partners", "C-MILL",
       "Lucia Ramos", "P-RAMO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    const QString log = QString::fromLatin1(c.log), first = QString::fromLatin1(c.first),
                  contact = QString::fromLatin1(c.contact), picked = QString::fromLatin1(c.picked),
                  typed = QString::fromLatin1(c.typed);
    QWidget* entry = OpenEntry(log);
    ASSERT_NE(entry, nullptr);
    entry->resize(1100, 520);  // every column in sight
    ASSERT_TRUE(ChooseJob(entry, QString::fromLatin1(c.job), QString::fromLatin1(c.jobShown)));
    const EntryGrid grid(entry);
    ASSERT_TRUE(grid.Found());

    grid.ClickCell(0, first);
    Type(QStringLiteral("First"));
    grid.ClickCell(0, contact);
    ASSERT_TRUE(grid.PickFromList(picked));
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid.Shown(0, contact), picked);

    ClickButton(entry, QStringLiteral("New"));
    ASSERT_TRUE(WaitFor([&grid] { return grid.NewRowLine() == 1; }));
    grid.ClickCell(1, first);
    Type(QStringLiteral("Second"));
    grid.ClickCell(1, contact);
    Type(typed);
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid.Shown(1, contact), typed);
    EXPECT_TRUE(vytest::SaveScreenshot(entry, QStringLiteral("customlogdesktop-%1-contacts.png").arg(log)));
    CloseSaving(entry);
    EXPECT_EQ(Stored(log, contact, c.jobId), (QStringList{QString::fromLatin1(c.pickedId), QString::fromLatin1(c.typedId)}));

    QWidget* again = OpenEntry(log);
    ASSERT_NE(again, nullptr);
    again->resize(1100, 520);
    ASSERT_TRUE(ChooseJob(again, QString::fromLatin1(c.job), QString::fromLatin1(c.jobShown)));
    const EntryGrid reopened(again);
    EXPECT_EQ(reopened.Shown(0, contact), picked);
    EXPECT_EQ(reopened.Shown(1, contact), typed);
    const QString printed = PrintFrom(again, log + QStringLiteral(" contacts"));
    EXPECT_TRUE(printed.contains(picked) && printed.contains(typed)) << printed.toStdString();
    host_->CloseTaskWindows();
  }
}

// A name that is no contact still asks; the contact made there is kept by
// its id and shown, reopened and printed by its name.
TEST_F(CustomLogDesktop, AContactMadeInAContactColumnShowsByItsName) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QString log = QStringLiteral("Permits"), column = QStringLiteral("Issued By");
  const QString name = QStringLiteral("Clara Vance");
  QWidget* entry = OpenEntry(log);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(ChooseJob(entry, QStringLiteral("J-200"), QStringLiteral("Mill Street Lofts (J-200)")));
  const EntryGrid grid(entry);
  ASSERT_TRUE(grid.Found());
  grid.ClickCell(0, QStringLiteral("Permit No."));
  Type(QStringLiteral("BP-3001"));
  grid.ClickCell(0, column);
  Type(name);

  QString asked;
  bool setUp = false;
  OnNextModal([&](QWidget* question) {  // a new company, as it proposes
    asked = question->windowTitle();
    OnNextModal([&setUp](QWidget* company) {
      EXPECT_TRUE(vytest::SaveScreenshot(company, "customlogdesktop-setup-company.png"));
      ClickButton(company, QStringLiteral("OK"));
      setUp = true;
    });
    ClickButton(question, QStringLiteral("OK"));
  });
  Key(Qt::Key_Tab);
  ASSERT_TRUE(WaitFor([&setUp] { return setUp; }, 15000));
  ASSERT_TRUE(WaitForNoModal());
  EXPECT_EQ(asked, kContactQuestion);
  EXPECT_TRUE(WaitFor([&] { return grid.Shown(0, column) == name; })) << grid.Shown(0, column).toStdString();
  // Only the mouse from here: where the keys go after the dialogs closed is
  // the window manager's affair.
  CloseSaving(entry);
  const QStringList stored = Stored(log, column, 2);
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(qzAddressBookInterface::Instance()->GetName(stored.front()), name) << stored.front().toStdString();

  QWidget* again = OpenEntry(log);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(ChooseJob(again, QStringLiteral("J-200"), QStringLiteral("Mill Street Lofts (J-200)")));
  EXPECT_EQ(EntryGrid(again).Shown(0, column), name);
  const QString printed = PrintFrom(again, QStringLiteral("Permits made contact"));
  EXPECT_TRUE(printed.contains(name)) << printed.toStdString();
}

}  // namespace

namespace {

// A time is shown as it was typed, on the clock a person reads ("9:30 AM"):
// in its cell, once the log is opened again, and in print.
TEST_F(CustomLogDesktop, ATimeShowsAsTypedInItsCellAndInPrint) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QString log = QStringLiteral("Inspections"), time = QStringLiteral("Time");
  QWidget* entry = OpenEntry(log);
  ASSERT_NE(entry, nullptr);
  entry->resize(1100, 520);  // every column in sight
  ASSERT_TRUE(ChooseJob(entry, QStringLiteral("J-100"), QStringLiteral("Harbour Offices (J-100)")));
  const EntryGrid grid(entry);
  ASSERT_TRUE(grid.Found());
  grid.ClickCell(0, QStringLiteral("Inspection"));
  Type(QStringLiteral("Footings"));
  grid.ClickCell(0, time);
  Type(QStringLiteral("9:30 AM"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(grid.Shown(0, time), QStringLiteral("9:30 AM"));
  CloseSaving(entry);

  QWidget* again = OpenEntry(log);
  ASSERT_NE(again, nullptr);
  again->resize(1100, 520);
  ASSERT_TRUE(ChooseJob(again, QStringLiteral("J-100"), QStringLiteral("Harbour Offices (J-100)")));
  EXPECT_EQ(EntryGrid(again).Shown(0, time), QStringLiteral("9:30 AM"));
  EXPECT_TRUE(vytest::SaveScreenshot(again, "customlogdesktop-time.png"));
  const QString printed = PrintFrom(again, QStringLiteral("Inspections times"));
  const QStringList footings = printed.split(u'\n').filter(QStringLiteral("Footings"));
  ASSERT_EQ(footings.size(), 1) << printed.toStdString();
  EXPECT_TRUE(footings.front().simplified().contains(QStringLiteral("9:30 AM"))) << footings.front().toStdString();
}

// After a print the keys go on in the cell the person left (its editor has
// the focus again), not on Print, which the print may leave with nothing
// to print: after a row saved for the print, and from an untouched new row.
TEST_F(CustomLogDesktop, WhatIsTypedAfterAPrintGoesOnInTheCellLeft) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  QWidget* entry = OpenEntry(QStringLiteral("Permits"));
  ASSERT_NE(entry, nullptr);
  customlogtest::AddEntry(QStringLiteral("Permits"), QStringLiteral("BP-2291"));
  ASSERT_TRUE(ChooseJob(entry, QStringLiteral("J-100"), QStringLiteral("Harbour Offices (J-100)")));
  const EntryGrid grid(entry);
  ASSERT_TRUE(grid.Found());
  const QString number = QStringLiteral("Permit No.");
  const struct {
    const char* name;
    const char* typedBefore;  // into the new row's first cell; the print asks to save it
    const char* typedAfter;
  } cases[] = {{"a row saved for the print", "BP-3000", "-A"}, {"an untouched new row", "", "BP-3001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClickButton(entry, QStringLiteral("New"));  // on to the new row's first cell
    ASSERT_TRUE(WaitFor([] { return qobject_cast<QLineEdit*>(vytest::user::FocusWidget()) != nullptr; }));
    const int row = grid.NewRowLine();
    QWidget* editor = vytest::user::FocusWidget();
    const QString before = QString::fromLatin1(c.typedBefore);
    Type(before);
    Printed printed;
    if (!before.isEmpty()) {
      OnNextModal([&](QWidget* save) {
        AnswerPrint(&printed, QString::fromLatin1(c.name));
        ClickButton(save, QStringLiteral("Yes"));
      });
    } else {
      AnswerPrint(&printed, QString::fromLatin1(c.name));
    }
    Click(Control(entry, kLogEntryPrint));
    ASSERT_TRUE(WaitFor([&] { return !printed.said.isEmpty(); }, 15000));
    ASSERT_TRUE(WaitForNoModal());
    EXPECT_TRUE(WaitFor([editor] { return vytest::user::FocusWidget() == editor; }))
        << "the focus is on "
        << (vytest::user::FocusWidget() ? vytest::user::FocusWidget()->metaObject()->className() : "nothing");
    Type(QString::fromLatin1(c.typedAfter));
    EXPECT_EQ(grid.Shown(row, number), before + QString::fromLatin1(c.typedAfter));
  }
  EXPECT_TRUE(vytest::SaveScreenshot(entry, "customlogdesktop-typed-after-print.png"));
}

// Custom Log Setup asked for while an entry window is open says that the
// program is in use and asks to close that window: once the message is
// answered the entry window is in front, active, where it can be closed.
TEST_F(CustomLogDesktop, TheEntryWindowKeepingSetupOutIsInFrontOnceTheMessageIsAnswered) {
  QWidget* entry = OpenEntry(QStringLiteral("Permits"));
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(vytest::user::ShowActive(host_->Desktop().MainWindow()));
  vytest::user::ModalSeen inUse;
  AnswerNextModal(QStringLiteral("OK"), &inUse, QStringLiteral("customlogdesktop-setup-in-use.png"));
  ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Custom Log Setup"), vytest::TaskChoice::Enter));
  ASSERT_TRUE(WaitFor([&inUse] { return inUse.shown == 1; }, 15000));
  EXPECT_TRUE(inUse.text.contains(QStringLiteral("(QZ0100)"))) << inUse.text.toStdString();
  EXPECT_TRUE(WaitFor([entry] { return entry->isActiveWindow(); }))
      << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
  EXPECT_TRUE(vytest::SaveScreenshot(entry, "customlogdesktop-entry-in-front.png"));
}

// A log's entry window asked for while another program writes the log
// file (a backup, a report, a person's query) past the wait: a box says
// which file is busy, not that a Custom Log task has the program; no window
// opens, and the task opens once the other program is done.
TEST_F(CustomLogDesktop, AnEntryAskedForWhileAnotherProgramWritesTheLogFileSaysWhichFileIsBusy) {
  const vytest::NoBusyWait noWait;
  {  // the log file made, as the first entry window makes it
    const QPointer<QWidget> first(OpenEntry(QStringLiteral("Permits")));
    ASSERT_NE(first, nullptr);
    ClickButton(first, QStringLiteral("Close"));
    ASSERT_TRUE(WaitFor([first] { return !first || !first->isVisible(); }));
  }
  const QString logFile = FileManager::DataFilePath();
  {
    const vytest::OtherProgramsHold other(logFile);
    ASSERT_TRUE(other.Holds());
    vytest::user::ModalSeen busy;
    AnswerNextModal(QStringLiteral("OK"), &busy, QStringLiteral("customlogdesktop-entry-busy.png"));
    ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Permits Entry")));
    ASSERT_TRUE(WaitFor([&busy] { return busy.shown == 1; }, 15000));
    EXPECT_EQ(busy.title, QStringLiteral("Data File Busy"));
    EXPECT_TRUE(busy.text.contains(QStringLiteral("\"%1\"").arg(logFile)) &&
                busy.text.contains(QStringLiteral("another program is writing it")))
        << busy.text.toStdString();
    EXPECT_FALSE(busy.text.contains(QStringLiteral("QZ0100"))) << busy.text.toStdString();
    ASSERT_TRUE(WaitForNoModal());
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](const QWidget* window) {
      return window->isVisible() && window->windowTitle() == QStringLiteral("Permits Entry");
    })) << "the entry window opened";
  }
  EXPECT_NE(OpenEntry(QStringLiteral("Permits")), nullptr);
}

}  // namespace

namespace {

// An entry's number left empty and its cost code print as its grid shows
// them: the number empty, the cost code in the company's cost-code format
// ("06-100" for the "06100" kept).
TEST_F(CustomLogDesktop, AnEmptyNumberAndACostCodePrintAsTheGridShowsThem) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QString log = QStringLiteral("Site Checks");
  customlogtest::MakeLog(log, {{LogColumnType::Text, "Note"}, {LogColumnType::Number, "Fee"}, {LogColumnType::CostCode, "Code"}},
                         2);
  {  // its entries brought up to date, as Custom Log Setup does when it closes
    LogManager setup(LogManager::Setup, 1);
    ASSERT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
    ASSERT_EQ(setup.UpgradeLogs(), 0);
  }
  ASSERT_TRUE(WaitFor([&] { return host_->Row(log + QStringLiteral(" Entry")) >= 0; }, 15000))
      << host_->Captions().join(", ").toStdString();
  QWidget* entry = OpenEntry(log);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(ChooseJob(entry, QStringLiteral("J-200"), QStringLiteral("Mill Street Lofts (J-200)")));
  const EntryGrid grid(entry);
  ASSERT_TRUE(grid.Found());
  grid.ClickCell(0, QStringLiteral("Note"));
  Type(QStringLiteral("Poured"));
  grid.ClickCell(0, QStringLiteral("Code"));
  Type(QStringLiteral("06100"));
  Key(Qt::Key_Tab);
  ClickButton(entry, QStringLiteral("New"));  // the entry is written
  ASSERT_TRUE(WaitFor([&grid] { return grid.NewRowLine() == 1; }));
  EXPECT_EQ(grid.Shown(0, QStringLiteral("Fee")), QString());
  EXPECT_EQ(grid.Shown(0, QStringLiteral("Code")), QStringLiteral("06-100"));
  EXPECT_EQ(Stored(log, QStringLiteral("Code"), 2), QStringList{"06100"});
  EXPECT_TRUE(vytest::SaveScreenshot(entry, "customlogdesktop-number-and-code.png"));
  const QString printed = PrintFrom(entry, log);
  const QStringList poured = printed.split(u'\n').filter(QStringLiteral("Poured"));
  ASSERT_EQ(poured.size(), 1) << printed.toStdString();
  EXPECT_EQ(poured.front().simplified(), QStringLiteral("Poured 06-100"));
}

}  // namespace

namespace {

// The master file's table of the key factory's last ids.
constexpr short kKeyFactoryTable = 5;

// When no record id can be made for a new entry (another user holds the
// key factory's row), one box says so: the entry's own, titled as the
// program's boxes are, with the key factory's reason after its words; the
// entry stays in the grid to be saved again.  The key factory's tries
// answer at once (the save that waits them out at the real length is
// AnEntrysSaveWaitsForAMasterFileAnotherProgramReadsOneWaitInAll).
TEST_F(CustomLogDesktop, AnEntryWithoutARecordIdIsToldInOneBoxTitledAsTheProgramsOwn) {
  const vytest::NoBusyWait noWait;
  QWidget* entry = TypeAPermitOfJ100(QStringLiteral("BP-4001"));
  ASSERT_NE(entry, nullptr);
  const EntryGrid grid(entry);
  ClickButton(entry, QStringLiteral("New"));  // the first id of the company's documents
  ASSERT_TRUE(WaitFor([&grid] { return grid.NewRowLine() == 1; }));

  // Another user holds the row of the next document id.
  vyioDataFile master;
  ASSERT_EQ(master.OpenOrCreatePrenamed(QStringLiteral("QZM")), vyioStatus::Success);
  vyioCursor keys(master, kKeyFactoryTable, 0);
  vyAlpha row(QStringLiteral("QZ Document"));
  vyNum<long> last;
  keys.AttachColumn(QStringLiteral("KFNAME"), row);
  keys.AttachColumn(QStringLiteral("KFID"), last);
  ASSERT_EQ(keys.FetchEQ(true), vyioStatus::Success);

  grid.ClickCell(1, QStringLiteral("Permit No."));
  Type(QStringLiteral("BP-4002"));
  vytest::user::ModalSeen entryBox;
  AnswerNextModal(QStringLiteral("OK"), &entryBox, QStringLiteral("customlogdesktop-no-record-id.png"));
  ClickButton(entry, QStringLiteral("New"));
  ASSERT_TRUE(WaitFor([&entryBox] { return entryBox.shown == 1; }, 30000));
  ASSERT_TRUE(WaitForNoModal()) << "a second box came";
  EXPECT_EQ(entryBox.title, QStringLiteral("Corvell (QZ)"));
  EXPECT_TRUE(entryBox.text.startsWith(QStringLiteral("Cannot save Permits entry because a record ID could not be generated.")) &&
              entryBox.text.contains(QStringLiteral("No new id of \"QZ Document\" could be made")))
      << entryBox.text.toStdString();
  EXPECT_EQ(grid.Shown(1, QStringLiteral("Permit No.")), QStringLiteral("BP-4002")) << "kept to be saved again";
  (void)keys.Unlock();
}

// Another program's BEGIN EXCLUSIVE on the company's groups.vyio, which every
// connection reads as it attaches its first data file, while a row is saved
// whose id the key factory takes anew (its first of the session): the wait
// line names groups.vyio and whose program holds it, the save waits the
// wait once, and its one box names the same; the row is kept as typed and
// is saved once the other lets go.
TEST_F(CustomLogDesktop, ASaveKeptWaitingByTheHeldGroupsAnchorNamesItAndItsHolder) {
  const vytest::RealBusyWait realWait;
  QWidget* entry = TypeAPermitOfJ100(QStringLiteral("BP-5001"));
  ASSERT_NE(entry, nullptr);
  const EntryGrid grid(entry);
  QStringList lines;
  const vyioHeldWait::Reporter windows = vyioHeldWait::SetReporter(nullptr);
  (void)vyioHeldWait::SetReporter([&lines, windows](vyioHeldWait::Phase phase, const QString& what) {
    if (phase == vyioHeldWait::Phase::Begins) lines << what;
    if (windows) windows(phase, what);
  });
  const QString anchor = QDir(host_->DataFolder()).filePath(QStringLiteral("groups.vyio"));
  auto held = std::make_unique<vytest::OtherProcessHolds>(anchor, vytest::Hold::Exclusive);
  ASSERT_TRUE(held->Holds());
  const QString holder = held->Words();
  vytest::user::ModalSeen box;
  AnswerNextModal(QStringLiteral("OK"), &box, QStringLiteral("customlogdesktop-anchor-held.png"));
  QElapsedTimer clock;
  clock.start();
  ClickButton(entry, QStringLiteral("New"));
  const bool said = WaitFor([&box] { return box.shown == 1; }, 30000);
  const std::chrono::milliseconds took(clock.elapsed());
  (void)vyioHeldWait::SetReporter(windows);
  ASSERT_TRUE(said) << "the save said nothing";
  ASSERT_TRUE(WaitForNoModal()) << "a second box came";
  EXPECT_EQ(lines, QStringList{QStringLiteral("Waiting for groups.vyio, which %1 is using").arg(holder)});
  EXPECT_TRUE(box.text.contains(QStringLiteral("\"%1\"").arg(anchor)) &&
              box.text.contains(holder + QStringLiteral(" is writing it")))
      << box.text.toStdString();
  EXPECT_GE(took, std::chrono::milliseconds(kVyioBusyWaitMs)) << "said before the wait was over";
  EXPECT_LT(took, std::chrono::milliseconds(2 * kVyioBusyWaitMs)) << "the save waited more than once";
  EXPECT_EQ(grid.Shown(0, QStringLiteral("Permit No.")), QStringLiteral("BP-5001")) << "kept to be saved again";
  held.reset();
  ClickButton(entry, QStringLiteral("New"));
  EXPECT_TRUE(WaitFor([] { return Stored(QStringLiteral("Permits"), QStringLiteral("Permit No."), 1) ==
                                  QStringList{QStringLiteral("BP-5001")}; }));
}

}  // namespace

namespace {

// A row typed in each log's entry window that saves it with a contact
// (which the save looks up), saved as a person saves it: with New, or with
// a move to the row above.  `run` saves rows in the window, told the data
// files the window reads or writes as it saves.
void CustomLogDesktop::SaveInEachEntryWindow(const RowSaves& run, const char* onlyLog) {
  const QString folder = host_->DataFolder();
  const auto in = [&folder](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
  const struct {
    const char* log;
    const char* first;
    const char* contact;
    const char* typedContact;
    std::function<void(QWidget* entry)> save;
  } logs[] = {{"Permits", "Permit No.", "Issued By", "Lucia Ramos",
               [](QWidget* entry) { ClickButton(entry, QStringLiteral("New")); }},
              {"Inspections", "Inspection", "Inspector", "Sam Hart", [](QWidget*) { Key(Qt::Key_Up); }}};
  for (const auto& each : logs) {
    if (onlyLog && std::strcmp(onlyLog, each.log) != 0) continue;
    SCOPED_TRACE(each.log);
    const QString log = QString::fromLatin1(each.log), first = QString::fromLatin1(each.first);
    QWidget* entry = OpenEntry(log);
    ASSERT_NE(entry, nullptr);
    entry->resize(1100, 520);  // every column in sight
    ASSERT_TRUE(ChooseJob(entry, QStringLiteral("J-100"), QStringLiteral("Harbour Offices (J-100)")));
    const EntryGrid grid(entry);
    ASSERT_TRUE(grid.Found());
    const vytest::RowSaver saver{
        [&](const QString& text) {
          ClickButton(entry, QStringLiteral("New"));
          ASSERT_TRUE(WaitFor([&] { return grid.OnNewRow(); }));
          Type(text);
          grid.ClickCell(grid.NewRowLine(), QString::fromLatin1(each.contact));
          Type(QString::fromLatin1(each.typedContact));
          Key(Qt::Key_Tab);  // the contact taken by its name
          ASSERT_TRUE(WaitFor([&] { return grid.Shown(grid.NewRowLine(), QString::fromLatin1(each.contact)) ==
                                           QString::fromLatin1(each.typedContact); }));
        },
        [&] { each.save(entry); },
        [&](const QString& text) { return grid.TypingNewRow(first, text); },
        [&](const QString& text) { return Stored(log, first, 1).contains(text); }};
    run({{in("master.qzm")},
         {FileManager::DataFilePath()},
         // Only read: the contact typed is one of the address book's.
         {in("addressbook.vab"), true, nullptr, false},
         // The key factory opens the master file anew only at times.
         {in("groups.vyio"), false},
         // Read as the window opens, or for cost codes: never by these saves.
         {vyPath::Dictionaries(QStringLiteral("QZL.DCT")), false},
         {in("jobcost.jcm"), false}},
        saver);
    if (::testing::Test::HasFatalFailure()) return;
    const QPointer<QWidget> closing(entry);
    ClickButton(entry, QStringLiteral("Close"));
    ASSERT_TRUE(WaitFor([closing] { return !closing || !closing->isVisible(); }));
  }
}

// Something a member of the group puts at the journal of a data file that
// a log's entry window reads or writes as it saves a row: the save says in
// a box what stands where and keeps the row as typed, the program goes on,
// and the row saves once the name is clear.
TEST_F(CustomLogDesktop, AnEntrySavesItsRowOnceWhatAMemberPutAtAJournalIsGone) {
  SaveInEachEntryWindow(&vytest::SaveThroughEachPlanting);
}

// Another program writing a data file that a log's entry window reads or
// writes as it saves a row, held past the wait: the save says in a box
// that the file is busy, which file and why, and keeps the row as typed;
// the program goes on, and the row saves once the other lets go.
TEST_F(CustomLogDesktop, AnEntrySavesItsRowOnceAnotherProgramsWriteOfAFileItReadsIsDone) {
  const vytest::NoBusyWait noWait;
  SaveInEachEntryWindow([](const std::vector<vytest::PlantedFile>& files, const vytest::RowSaver& window) {
    vytest::SaveWhileEachFileIsHeld(files, window);
  });
}

// Another program's read left open, or its BEGIN IMMEDIATE, on a data file
// that a log's entry window writes as it saves a row (the master file,
// where the key factory takes the new row's id, and the log's file): the
// save's write cannot commit past the wait, which the box says, naming the
// file, and the row is kept; it saves once the other lets go.
TEST_F(CustomLogDesktop, AnEntrySavesItsRowOnceAnotherProgramsReadOrBeginImmediateOfAFileItWritesEnds) {
  const vytest::NoBusyWait noWait;
  for (const vytest::Hold kind : {vytest::Hold::Read, vytest::Hold::Immediate}) {
    SCOPED_TRACE(vytest::HoldWords(kind));
    SaveInEachEntryWindow([kind](const std::vector<vytest::PlantedFile>& files, const vytest::RowSaver& window) {
      vytest::SaveWhileEachFileIsHeld(files, window, kind);
    });
    if (HasFatalFailure()) return;
  }
}

// The same with the wait at its real length, with the master file held by
// a read left open: the key factory's tries of the new id wait one wait
// in all before the box (they waited the whole wait each, 200 times).
TEST_F(CustomLogDesktop, AnEntrysSaveWaitsForAMasterFileAnotherProgramReadsOneWaitInAll) {
  const vytest::RealBusyWait realWait;
  SaveInEachEntryWindow(
      [](const std::vector<vytest::PlantedFile>& files, const vytest::RowSaver& window) {
        vytest::SaveWhileAFileIsHeldPastTheWholeWait(files.front(), window, vytest::Hold::Read,
                                                     std::chrono::milliseconds(kVyioBusyWaitMs));
      },
      "Permits");
}

// A copy of a data file that a log's entry window reads or writes put in
// its place (a member's, a restore from a backup) while the window is open:
// the row is saved into the file now at the name, without a box.
TEST_F(CustomLogDesktop, AnEntrySavesItsRowIntoADataFileReplacedWhileTheWindowIsOpen) {
  SaveInEachEntryWindow(&vytest::SaveAfterEachReplace);
}

}  // namespace
