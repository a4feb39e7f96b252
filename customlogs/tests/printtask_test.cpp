// The print task of a custom log: a job's entries printed into a PDF that is
// read back, from the entry window's grid and again by the host.

#include "customlogs/logdesign.h"
#include "customlogs/logdictionary.h"
#include "customlogs/logmanager.h"
#include "customlogs/printlogcolumn.h"
#include "customlogs/printlogtask.h"
#include "customlogs/tests/customlogtesting.h"
#include "mfc/dlgtemplate.h"
#include "mfc/vygetapp.h"
#include "mfc/vytask.h"
#include "print/printprocess.h"
#include "print/valuetext.h"
#include "testsupport/pdftools.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/upgradefile.h"
#include "vycommon/xio.h"
#include "vydm/grid.h"
#include "vydm/stringmem.h"
#include "win/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QUuid>
#include <gtest/gtest.h>

// Declared by hand, so the C linkage and the signature have to match the definition. The tests
// call it in the host's place.
extern "C" void alloc_log_print(vyTask* task);

namespace {

using customlogtest::Sql;

constexpr short kEntryTask = 3601;  // the first log's entry task
// The task PrintCustomLog runs when it is given kEntryTask; the tests watch its status to know
// when a print is over.
constexpr short kPrintTask = 3701;

// Kind and heading only: Design gives a Text column 60 characters and a Number column 2 decimals.
struct Column {
  LogColumnType type;
  const char* heading;
};

// Gives a test a data folder of its own, in which Design, Enter and PrintFromGrid are called in
// that order: Enter needs the field names Design returns and the table it brought into the data
// file, and a print needs both.
class PrintTaskTest : public ::testing::Test {
 protected:
  PrintTaskTest() {
    // A fresh name for each test keeps one test's logs and PDFs out of another's folder.
    folder_ = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128));
    vyPath::SetDataFolder(folder_);
  }

  // A log "Permits" of the given columns, brought into the data file; the
  // field name of each column, in order.
  QStringList Design(std::initializer_list<Column> columns) {
    QStringList names;
    {
      // The inner block closes the set-up manager before the dictionary is opened again below.
      LogManager setup(LogManager::Setup, 1);
      EXPECT_EQ(setup.Open(LogManager::kOpenExisting), kLogFilesOpen);
      LogDesign* design = nullptr;
      EXPECT_EQ(setup.NewLog("Permits", design), kLogOk);
      for (const Column& each : columns) {
        LogColumn* column = design->AddColumn();
        column->SetType(each.type);
        (void)column->SetHeading(each.heading);
        if (each.type == LogColumnType::Text) column->Text().SetMaxCharacters(60);
        if (each.type == LogColumnType::Number) column->Number().SetDecimalPlaces(2);
        design->AppendOrdered(column);
      }
      EXPECT_EQ(setup.SaveDesign(), kLogOk);
    }
    {
      // Reads the design back from the saved dictionary, so the field names are those on disk and
      // not those of the design in memory.
      FileManager files(1);
      EXPECT_EQ(files.OpenDictionary(1, 0), 0);
      LogDesign design("Permits", &files);
      EXPECT_EQ(files.DictionaryDefinitions()->LoadDesign(design), 0);
      for (int column = 1; column <= int(columns.size()); ++column)
        names << design.OrderedColumnAt(column)->FieldName();
    }
    vytest::ScriptedSink sink;
    hqmScopedMessageSink scope(sink);
    sink.answers = {hqmAnswerOK};
    // Opening for entry is what brings the new log into the data file. If Open alone does not get
    // there, ReportOpenStatus has to end with the files open; the sink answers its question with
    // OK.
    LogManager entry(LogManager::Entry, kEntryTask);
    if (entry.Open(LogManager::kOpenExisting) != kLogFilesOpen) EXPECT_EQ(entry.ReportOpenStatus(), kLogFilesOpen);
    return names;
  }

  // Adds entries to the first log: "id, job, values..." as SQL values.
  void Enter(const QStringList& names, std::initializer_list<const char*> rows) {
    for (const char* row : rows) {
      // Values follow L1ID, the entry, and L1JID, the job, in the order of `names`. Sql gives back
      // an empty string when the statement worked.
      const QString sql = QStringLiteral("INSERT INTO LOG1(L1ID, L1JID, %1) VALUES(%2)").arg(names.join(", "), row);
      ASSERT_EQ(Sql(FileManager::DataFilePath(), sql), "") << sql.toStdString();
    }
  }

  QString Pdf(const QString& name) const { return QDir(folder_).filePath(name + ".pdf"); }

  // Runs the event loop until the print task has ended.
  static bool WaitForEnd(short taskId) {
    // Gives up after 50 turns instead of hanging. The task object is looked up anew each turn,
    // because a pointer kept from before the end would be to the replaced task.
    for (int turn = 0; turn < 50; ++turn) {
      if (VYGetApp()->TaskObject(taskId)->Status() == 0) return true;  // the ended task was replaced
      QCoreApplication::processEvents();
    }
    return false;
  }

  // The entry window's grid: one column a setting, named after its field
  // and as many pixels wide as its width in characters asks.
  struct EntryGrid {
    // `source` is declared before `grid` because the grid is built with its address and must be
    // destroyed first.
    EntryGrid(const QStringList& names, const std::vector<int>& widths, const QStringList& headings)
        : source(0, names, QStringList(names.size(), QString()), "Entries"),
          grid(nullptr, 100, vydmControlAttribs(0, 0, 600, 200), vydmGridAttribs(), &source) {
      // A stretched last column would take up the spare room and no longer have the width asked
      // for.
      grid.ImplWindow()->horizontalHeader()->setStretchLastSection(false);
      // Four dialog units make a character. Converting 400 and dividing by 100 loses less to
      // rounding than converting 4.
      const int fourUnits = vyDialogUnitsX(400) / 100;
      for (int column = 0; column < names.size(); ++column) {
        grid.AddColumn(nullptr, vydmGridColAttribs(headings[column], 1, 10, column));
        // The extra half character keeps a whole-number division at the width asked for: if four
        // units are 8 pixels, a width of 12 becomes 100 pixels, and 100 / 8 is 12 again.
        grid.ImplWindow()->setColumnWidth(column, widths[size_t(column)] * fourUnits + fourUnits / 2);
      }
    }
    vydmStringMemDataSource source;
    vydmGridWnd grid;
  };

  // Prints the job from an entry grid of the columns into `pdf`; the
  // messages shown.
  QList<UINT> PrintFromGrid(const QString& pdf, const QString& jobId, const QStringList& names,
                            const std::vector<int>& widths, const QStringList& headings) {
    // Sink, destination and grid are locals the print works with, so the function may not return
    // before the print has ended.
    vytest::ScriptedSink sink;
    hqmScopedMessageSink messages(sink);
    xhPdfFileDestination destination(pdf);
    xhScopedPrintDestination scope(destination);
    EntryGrid entry(names, widths, headings);
    // The grid supplies the columns, their headings and widths; the fourth argument is the job's
    // title as it is printed.
    PrintCustomLog(kEntryTask, jobId, "unused", QStringLiteral("%1 - Main Street").arg(jobId), "Permits", entry.grid);
    // Disabled until the print ends (at once when there is nothing to print).
    EXPECT_EQ(entry.grid.GetSafeHwnd()->window()->isEnabled(), VYGetApp()->TaskObject(kPrintTask)->Status() == 0);
    // The print goes on in the event loop after PrintCustomLog returns; the window has to be
    // enabled again once it is over.
    EXPECT_TRUE(WaitForEnd(kPrintTask));
    EXPECT_TRUE(entry.grid.GetSafeHwnd()->window()->isEnabled());
    return sink.Ids();
  }

  customlogtest::UpgradeComponent upgrader_;
  QString folder_;
};

// Lines of the PDF's text with their runs of blanks made single.
QStringList Lines(const QString& text) {
  // Blank lines are dropped too, so an index counts printed lines only.
  QStringList lines;
  for (const QString& line : text.split(u'\n'))
    if (!line.simplified().isEmpty()) lines << line.simplified();
  return lines;
}

// Five lines are expected: page header, job, headings and the two entries of job 7. The entry of
// job 8 stays out, and so does the column whose grid heading is empty.
TEST_F(PrintTaskTest, AJobsEntriesPrintUnderHeadersAndTheHostPrintsThemAgain) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QStringList names = Design({{LogColumnType::Text, "Permit"},
                                    {LogColumnType::Number, "Fee"},
                                    {LogColumnType::CheckBox, "Passed"},
                                    {LogColumnType::Date, "Due"},
                                    {LogColumnType::Text, "Hidden"}});
  // Stored forms differ from printed ones: a Number is kept in hundredths (123456789 prints as
  // 1234567.89, 1250 as 12.50) and a Date as year, month, day (20260301 prints as 03/01/2026).
  Enter(names, {"'1', '7', 'Footing', 123456789, 1, 20260301, 'h'",
                "'2', '8', 'Other job', 5, 1, 20260302, 'h'",
                "'3', '7', 'A permit text far too long for its column', 1250, 0, 20260303, 'h'"});
  // The company name opens the page header, so it has to be in place before the print.
  QSettings(QDir(folder_).filePath("control.xcf"), QSettings::IniFormat)
      .setValue(QStringLiteral("control/companyname"), QStringLiteral("Harbour Builders"));
  const QString fromGrid = Pdf("grid");
  // Fee is 11 characters wide: 1,234,567.89 takes 12, so it prints without its commas.
  EXPECT_EQ(PrintFromGrid(fromGrid, "7", names, {12, 11, 6, 10, 8}, {"Permit", "Fee", "Passed", "Due", ""}),
            QList<UINT>());
  const auto text = vytest::PdfText(fromGrid);
  ASSERT_TRUE(text.has_value());
  const QStringList lines = Lines(*text);
  ASSERT_EQ(lines.size(), 5) << text->toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("Harbour Builders Permits %1 Page 1").arg(xd_alpha_date(xd_get_date())));
  EXPECT_EQ(lines[1], "7 - Main Street");
  EXPECT_EQ(lines[2], "Permit Fee Passed Due");
  EXPECT_EQ(lines[3], "Footing 1234567.89 X 03/01/2026");
  EXPECT_TRUE(lines[4].startsWith("A permit text")) << lines[4].toStdString();
  EXPECT_FALSE(lines[4].contains("its column"));  // cut to its column
  // No X between the fee and the date, as this entry has Passed at 0.
  EXPECT_TRUE(lines[4].endsWith("12.50 03/03/2026")) << lines[4].toStdString();
  EXPECT_TRUE(vytest::PdfPageToPng(fromGrid, 1, QDir(folder_).filePath("customlog-print")));

  // The host's print task reads the columns the entry window kept.
  const QString fromHost = Pdf("host");
  // Takes over from the destination PrintFromGrid used, which ended with that call.
  xhPdfFileDestination destination(fromHost);
  xhScopedPrintDestination scope(destination);
  vyTask task(kPrintTask, "Permits");
  task.Start();
  // The task entry mode is set just around the call that stands in for the host's start of the
  // task, and then put back to interactive.
  VYGetApp()->SetRunMode(vyHostServices::kRunModeTaskEntry);
  alloc_log_print(&task);
  VYGetApp()->SetRunMode(vyHostServices::kRunModeInteractive);
  // This task is a local object, not the application's, so it is asked directly whether it has
  // ended.
  for (int turn = 0; turn < 50 && !task.Ended(); ++turn) QCoreApplication::processEvents();
  ASSERT_TRUE(task.Ended());
  EXPECT_EQ(task.Title(), "Permits");
  // Equal lines show that headings, widths and the left-out column were all kept from the grid
  // print.
  EXPECT_EQ(Lines(vytest::PdfText(fromHost).value_or("")), lines);
}

// The host's print before the entry window ever printed: the user is told
// how to print instead of being asked where to print nothing, and the task
// bears the log's name, not its number.
TEST_F(PrintTaskTest, AHostPrintWithNothingKeptSaysHowToPrintAndEnds) {
  (void)Design({{LogColumnType::Text, "Permit"}});
  // Kept columns are stored per print task in the registry, outside the test's folder, so a new
  // folder alone would not make this a first print.
  RegDeleteTree(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + QStringLiteral("\\Task Options\\%1").arg(kPrintTask));
  const QString pdf = Pdf("nothing-kept");
  xhPdfFileDestination destination(pdf);
  xhScopedPrintDestination scope(destination);
  vyTask task(kPrintTask, "Permits");
  task.Start();
  // Collects the texts of the boxes that come up while the function runs.
  const QStringList boxes = vytest::BoxesDuring([&] {
    VYGetApp()->SetRunMode(vyHostServices::kRunModeTaskEntry);
    alloc_log_print(&task);
    VYGetApp()->SetRunMode(vyHostServices::kRunModeInteractive);
  });
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("Nothing to print yet.")) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains("Open \"Permits Entry\", choose a job and click Print")) << boxes[0].toStdString();
  // The task has to end by itself after the box, with no turn of the event loop here.
  EXPECT_TRUE(task.Ended());
  EXPECT_EQ(task.Title(), "Permits");
  EXPECT_FALSE(QFile::exists(pdf));
}

// A column starts one character after the one before it ends: Wide at 0, Straddles at 330 + 1 =
// 331, Beyond at 331 + 30 + 1 = 362. The one message, 4, is the warning.
TEST_F(PrintTaskTest, ColumnsStartingPast350AreDroppedAfterAWarning) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QStringList names = Design({{LogColumnType::Text, "Wide"},
                                    {LogColumnType::Text, "Straddles"},
                                    {LogColumnType::Text, "Beyond"}});
  Enter(names, {"'1', '3', 'w', 'in', 'out'"});
  const QString pdf = Pdf("wide");
  // Straddles starts at 331 and runs past 350, and is printed whole;
  // Beyond starts after 350.
  EXPECT_EQ(PrintFromGrid(pdf, "3", names, {330, 30, 10}, {"Wide", "Straddles", "Beyond"}), QList<UINT>({4}));
  const auto text = vytest::PdfText(pdf);
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->contains("Straddles")) << text->toStdString();
  // Matched as a whole word, since "in" could also turn up inside another word.
  EXPECT_TRUE(text->contains(QRegularExpression("\\bin\\b")));
  EXPECT_FALSE(text->contains("Beyond"));
  EXPECT_FALSE(text->contains("out"));
}

// A job without entries is said in a box before anything is printed.
TEST_F(PrintTaskTest, NothingIsPrintedForAJobWithoutEntriesNorInTheBackground) {
  const QStringList names = Design({{LogColumnType::Text, "Permit"}});
  Enter(names, {"'1', '7', 'Footing'"});
  const QString empty = Pdf("empty");
  QList<UINT> messages;
  // Only job 7 has an entry, so job 9 brings up the box and no message in the sink.
  const QStringList boxes = vytest::BoxesDuring([&] { messages = PrintFromGrid(empty, "9", names, {12}, {"Permit"}); });
  EXPECT_EQ(messages, QList<UINT>());
  EXPECT_EQ(boxes, QStringList{"Nothing was printed for \"Permits\".\n\n\"9 - Main Street\" has no entries in this log."});
  EXPECT_FALSE(QFile::exists(empty));
  // Set on the object looked up now, since the print before may have replaced it. Job 7 does have
  // an entry, so the missing PDF comes from the background setting and not from an empty job.
  VYGetApp()->TaskObject(kPrintTask)->SetAllowBackground(true);
  const QString background = Pdf("background");
  EXPECT_EQ(PrintFromGrid(background, "7", names, {12}, {"Permit"}), QList<UINT>());
  EXPECT_FALSE(QFile::exists(background));
}

// A started task stands for the print under way. The second call has to leave the window enabled
// and the same task object in place.
TEST_F(PrintTaskTest, ASecondPrintWhileOneRunsDoesNothing) {
  const QStringList names = Design({{LogColumnType::Text, "Permit"}});
  vyTask* running = VYGetApp()->TaskObject(kPrintTask);
  running->Start();
  EntryGrid entry(names, {12}, {"Permit"});
  PrintCustomLog(kEntryTask, "7", "", "7", "Permits", entry.grid);
  EXPECT_TRUE(entry.grid.GetSafeHwnd()->window()->isEnabled());
  EXPECT_EQ(VYGetApp()->TaskObject(kPrintTask), running);
  // Ends what the test started, so the task is not left running behind it.
  running->End(0);
}

// Needs no log or data folder: a hand-made field definition is enough, and the start of its name
// picks the printer.
TEST(PrintLogColumns, NumbersLoseCommasToFitAndCheckBoxesPrintX) {
  xio_fld_def number;
  number.name = QStringLiteral("LOGN001");
  number.description = QStringLiteral("Fee");
  number.decimals = 2;
  const struct {
    int width;
    const char* printed;
    short format;
  } cases[] = {{13, "1,234,567.89", kPrintNumber}, {11, "1234567.89", kPrintNumber}, {10, "**********", 34}};
  for (const auto& c : cases) {
    PrintLogColumn column(number, c.width, 10);
    ASSERT_NE(column.Printer(), nullptr);
    // The field has to exist before PrintValue, which writes its text and format into it.
    column.Printer()->CreateField(0, 0);
    ASSERT_TRUE(column.Printer()->Value().SetVal(QStringLiteral("1234567.89")));
    column.Printer()->PrintValue(xpf_font{});
    EXPECT_EQ(column.Printer()->Field()->text, c.printed) << c.width;
    EXPECT_EQ(column.Printer()->Field()->format, c.format) << c.width;
    // The third constructor argument is the width of one character, so 13 characters give 130.
    EXPECT_EQ(column.PrintWidth(), c.width * 10);
  }
  xio_fld_def check;
  check.name = QStringLiteral("LOGB001");
  check.description = QStringLiteral("Passed");
  PrintLogColumn box(check, 6, 10);
  box.Printer()->CreateField(0, 0);
  // The set box goes first, so the second pass also shows that an earlier X is cleared.
  for (const bool set : {true, false}) {
    ASSERT_TRUE(box.Printer()->Value().SetVal(set ? QStringLiteral("Yes") : QStringLiteral("No")));
    box.Printer()->PrintValue(xpf_font{});
    EXPECT_EQ(box.Printer()->Field()->text, set ? "X" : "");
  }
  // The heading is written into the same field as the values and replaces their text.
  box.Printer()->PrintHeading(xpf_font{});
  EXPECT_EQ(box.Printer()->Field()->text, "Passed");
  EXPECT_EQ(box.Printer()->Field()->format, 36);
  xio_fld_def other;
  other.name = QStringLiteral("LOGZ001");
  // A name of no known kind gives a column without a printer, so Printer() has to be checked for
  // null before use.
  EXPECT_EQ(PrintLogColumn(other, 5, 10).Printer(), nullptr);
}

}  // namespace
