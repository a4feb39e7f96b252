// The print library and print process, printing into a real PDF that is
// read back with poppler's tools.

#include "print/printlib.h"
#include "print/printprocess.h"
#include "testsupport/pdftools.h"
#include "testsupport/testenv.h"
#include "vycommon/longstep.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Travels through the process as the `data` pointer of both call-backs: the print runs `body`, the
// end sets `ended`.
struct PrintRun {
  std::function<void(short)> body;
  bool ended = false;
};

// A lambda with captures cannot be a plain function pointer, so the body rides in `data` and this
// function unpacks it. The process ignores the answer 1.
short PrintBody(short context, void* data) {
  static_cast<PrintRun*>(data)->body(context);
  return 1;
}

void EndRun(void* data) { static_cast<PrintRun*>(data)->ended = true; }

// Edges in points, with y growing down the page, to be compared with what Points() gives.
struct WordBox {
  QString text;
  double xMin, yMin, xMax, yMax;
};

// Groups 1 to 4 of the pattern are the edges and group 5 the text, which goes first because
// WordBox starts with it.
std::vector<WordBox> Words(const QString& html) {
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  std::vector<WordBox> words;
  for (auto match = word.globalMatch(html); match.hasNext();) {
    const auto m = match.next();
    words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble()});
  }
  return words;
}

// The first match wins, and null means the word is not there. The pointer leads into `words`, so
// that vector must outlive it.
const WordBox* Find(const std::vector<WordBox>& words, const QString& text) {
  for (const WordBox& box : words)
    if (box.text == text) return &box;
  return nullptr;
}

// Print units are dots at 600 per inch; the page's margin is half an inch.
double Points(int units) { return 36.0 + units * 72.0 / 600.0; }

class PrintLibTest : public ::testing::Test {
 protected:
  // A new UUID names the folder for each test, so no PDF of another test can satisfy or spoil a
  // check that the file exists.
  PrintLibTest()
      : pdf_(QDir(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128))).filePath("listing.pdf")) {}

  // Runs a print into the test's PDF; whether the end call-back came.
  bool Print(std::function<void(short)> body) {
    // Destination, scope and run all live in this function while the loop below turns, because the
    // queued print looks up the destination and uses `run` only then.
    xhPdfFileDestination destination(pdf_);
    xhScopedPrintDestination scope(destination);
    PrintRun run{std::move(body)};
    EXPECT_EQ(xh_process_hub(7, xh_setup_block{}, PrintBody, EndRun, nullptr, &run), kPrintProcessStarted);
    EXPECT_FALSE(run.ended);  // the print runs once the event loop does
    // The limit of 50 turns makes a print that never ends fail the test instead of hanging it.
    for (int turn = 0; turn < 50 && !run.ended; ++turn) QCoreApplication::processEvents();
    return run.ended;
  }

  // Prints each text on a line of its own with one line and one field. The line must be cleared
  // before each insert, or it would still hold the previous text.
  static void PrintTexts(short context, std::initializer_list<QString> texts) {
    auto line = xpf_ln_construct(context);
    auto field = xpf_fd_construct(context, 0, 2000, QString(), xpf_default_font(context));
    for (const QString& text : texts) {
      field->text = text;
      xpf_ln_clear(*line);
      xpf_ln_insert(*line, *field);
      EXPECT_EQ(xpf_ln_print(*line), kPrintDone);
    }
  }

  QString pdf_;
};

// Puts four formats on one line and reads their places back from the PDF. The fields share a line
// but not a reference point: left text is checked at its start, right text and numbers at x +
// width, centred text at its middle.
TEST_F(PrintLibTest, FieldsStandWhereTheirFormatsPlaceThem) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  ASSERT_TRUE(Print([](short context) {
    auto line = xpf_ln_construct(context);
    // One field serves every text: the line keeps each as it was inserted.
    auto field = xpf_fd_construct(context, 0, 1000, QStringLiteral("Leftward"), xpf_default_font(context));
    xpf_ln_insert(*line, *field);
    field->width = 3000;
    field->format = kPrintRight;
    field->text = QStringLiteral("Rightward");
    xpf_ln_insert(*line, *field);
    field->x = 4000;
    field->width = 0;
    field->format = kPrintCentre;
    field->text = QStringLiteral("Centred");
    xpf_ln_insert(*line, *field);
    field->x = 4500;
    field->width = 1000;
    field->format = kPrintNumber;
    field->text = QStringLiteral("1234.50");
    xpf_ln_insert(*line, *field);
    ASSERT_EQ(xpf_ln_print(*line), kPrintDone);
    PrintTexts(context, {QStringLiteral("Below")});
  }));
  const auto html = vytest::PdfWordBoxes(pdf_);
  ASSERT_TRUE(html.has_value());
  const auto words = Words(*html);
  const WordBox* left = Find(words, "Leftward");
  const WordBox* right = Find(words, "Rightward");
  const WordBox* centred = Find(words, "Centred");
  const WordBox* number = Find(words, "1234.50");
  const WordBox* below = Find(words, "Below");
  ASSERT_TRUE(left && right && centred && number && below) << html->toStdString();
  // With the margin of 36 points, dot 0 is at 36, dot 3000 at 396, dot 4000 at 516 and dot 5500
  // (4500 + 1000) at 696 points.
  EXPECT_NEAR(left->xMin, Points(0), 1.5);
  EXPECT_NEAR(right->xMax, Points(3000), 1.5);
  // The centred field has width 0, so its x of 4000 is itself the middle of the text.
  EXPECT_NEAR((centred->xMin + centred->xMax) / 2, Points(4000), 1.5);
  EXPECT_NEAR(number->xMax, Points(5500), 1.5);
  EXPECT_NEAR(left->yMin, right->yMin, 0.5);
  // The next line may start up to one point above the bottom of this one, since word boxes can
  // overlap slightly.
  EXPECT_GT(below->yMin, left->yMax - 1);
}

// Fills page one, goes over to page two with one more line, then ends that page by hand. The count
// follows the pages begun: 0 before the first line, then 1, 2 and 3.
TEST_F(PrintLibTest, ALineGoesOnANewPageOnlyWhenItNoLongerFits) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  int fitting = 0;
  ASSERT_TRUE(Print([&fitting](short context) {
    EXPECT_EQ(xp_page_count(context), 0);
    auto line = xpf_ln_construct(context);
    auto field = xpf_fd_construct(context, 0, 2000, QString(), xpf_default_font(context));
    while (true) {
      field->text = QStringLiteral("Line%1").arg(fitting + 1);
      xpf_ln_clear(*line);
      xpf_ln_insert(*line, *field);
      // Asked before printing, so the line that no longer fits is dropped here: `fitting` counts
      // the printed lines only, and the page count is still 1 after the loop.
      if (xpf_ptr_on_next_page(*line)) break;
      ASSERT_EQ(xpf_ln_print(*line), kPrintDone);
      ++fitting;
    }
    EXPECT_EQ(xp_page_count(context), 1);
    PrintTexts(context, {QStringLiteral("Overflow")});
    EXPECT_EQ(xp_page_count(context), 2);
    // An ended page is ended once: no empty page comes of a second end.
    ASSERT_EQ(xp_new_page(context), kPrintDone);
    ASSERT_EQ(xp_new_page(context), kPrintDone);
    PrintTexts(context, {QStringLiteral("Third")});
    EXPECT_EQ(xp_page_count(context), 3);
  }));
  // Keeps the test from passing on a page that was called full after a few lines.
  EXPECT_GT(fitting, 20);
  const auto text = vytest::PdfText(pdf_);
  ASSERT_TRUE(text.has_value());
  // A form feed parts the pages. At least three pieces are asked for, not exactly three, as a feed
  // after the last page adds an empty one.
  const QStringList pages = text->split(u'\f');
  ASSERT_GE(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Line%1").arg(fitting)));
  EXPECT_FALSE(pages[0].contains("Overflow"));
  EXPECT_EQ(pages[1].simplified(), "Overflow");
  EXPECT_EQ(pages[2].simplified(), "Third");
  EXPECT_TRUE(vytest::PdfPageToPng(pdf_, 1, QFileInfo(pdf_).dir().filePath("vyprint-lines")));
}

// Uses the context only to measure, so the print ends with no page and no file.
TEST_F(PrintLibTest, MeasuringAlonePrintsNothingAndTheFontFitsTheColumns) {
  ASSERT_TRUE(Print([](short context) {
    xp_def def;
    ASSERT_EQ(xp_get_def(context, def), kPrintDone);
    EXPECT_GT(def.pageWidth, def.pageHeight);  // a listing is printed across the page
    auto sample = xpf_fd_construct(context, 1000, 0, QStringLiteral("mMw01"), xpf_default_font(context));
    for (short columns : {200, 300}) {
      ASSERT_EQ(xp_set_num_columns(context, columns), kPrintDone);
      // The field holds its own copy of the font, so it must be fetched again after the number of
      // columns changes.
      sample->font = xpf_default_font(context);
      // The sample has five characters: width / 5 is the average character, and that times the
      // columns should come within 5% of the page width.
      EXPECT_NEAR(xpf_ptr_print_width(*sample) / 5.0 * columns, def.pageWidth, def.pageWidth * 0.05) << columns;
    }
    ASSERT_EQ(xp_set_num_columns(context, 20), kPrintDone);
    EXPECT_EQ(xpf_default_font(context).points, 10.0);  // a narrow listing is not printed large
    // The sample still has the font fetched for 300 columns, so the plain and the bold width are
    // compared at one size.
    const int plain = xpf_ptr_print_width(*sample);
    ASSERT_EQ(xpf_font_modify(sample->font, kFontBold), kPrintDone);
    EXPECT_GT(xpf_ptr_print_width(*sample), plain);
    EXPECT_EQ(xpf_font_modify(sample->font, 5), kPrintBadValue);
  }));
  EXPECT_FALSE(QFile::exists(pdf_));
}

// A print is said while it runs (a large listing takes a while): the
// step starts before the first line is laid out and ends once the file is
// written.
TEST_F(PrintLibTest, APrintIsSaidWhileItRuns) {
  std::vector<QString> said;
  bool saidWhilePrinting = false;
  // The reporter captures a local vector, so the previous one is kept here and put back before the
  // test ends.
  const auto reporter = vyioLongStep::SetReporter([&said](const QString& doing) { said.push_back(doing); });
  ASSERT_TRUE(Print([&](short context) {
    // Exactly one entry at this point means the start has been said and the end has not.
    saidWhilePrinting = said.size() == 1;
    PrintTexts(context, {QStringLiteral("Harbour Bridge")});
  }));
  (void)vyioLongStep::SetReporter(reporter);
  EXPECT_TRUE(saidWhilePrinting);
  // With no task given, the document is named after the id 7; the empty text marks the end of the
  // step.
  EXPECT_EQ(said, (std::vector<QString>{"Printing Task 7", ""}));
  EXPECT_TRUE(QFile::exists(pdf_));
}

// Carries a handle out of the print and uses it after its context is gone. Calls with a status
// answer kPrintNoContext, and the width, which has no status, comes back as 0.
TEST_F(PrintLibTest, AHandleWithoutALiveContextIsRefused) {
  short ended = 0;
  ASSERT_TRUE(Print([&ended](short context) { ended = context; }));
  xp_def def;
  EXPECT_EQ(xp_get_def(ended, def), kPrintNoContext);
  EXPECT_EQ(xpf_ln_print(*xpf_ln_construct(ended)), kPrintNoContext);
  EXPECT_EQ(xpf_ptr_print_width(*xpf_fd_construct(ended, 0, 0, "text", xpf_font{})), 0);
  // A missing print call-back is refused before anything is queued, so EndRun is not called with
  // the null data.
  EXPECT_EQ(xh_process_hub(7, xh_setup_block{}, nullptr, EndRun, nullptr, nullptr), kPrintProcessRefused);
}

// Where the user prints: the save dialog proposes the document's name in the
// documents folder (made when missing), and once the print is over a box
// says where the PDF went, or why nothing was printed.
TEST_F(PrintLibTest, TheUsersPrintProposesTheDocumentsFolderAndSaysWhereThePdfWent) {
  // No scoped destination is set in this test, so the process uses the user's own choice. The
  // folder is removed first, to show that proposing a path makes it again.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QDir(documents).removeRecursively();
  EXPECT_EQ(xhUserPrintDestination::ProposedPdfPath(QStringLiteral("Permits/Inspections")),
            QDir(documents).filePath(QStringLiteral("Permits-Inspections.pdf")));
  EXPECT_TRUE(QFileInfo(documents).isDir());

  struct Case {
    const char* name;
    std::function<void(short)> body;
    const char* said;
  };
  const Case cases[] = {
      {"printed", [](short context) { PrintTexts(context, {QStringLiteral("Footing")}); },
       "\"Task 7\" was printed to the PDF file\n"},
      {"nothing printed", [](short context) { (void)xp_note_nothing_printed(context, QStringLiteral("No entries.")); },
       "Nothing was printed for \"Task 7\", so no PDF file was written.\n\nNo entries."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the case before must go, or its presence would say nothing about this case.
    QFile::remove(pdf_);
    QString proposed;
    QTimer chooser;
    // The save dialog blocks in an event loop of its own, so a repeating timer answers it from
    // inside; ticks before the dialog is visible do nothing.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      // Read before selectFile, which replaces the proposed name.
      proposed = dialog->selectedFiles().value(0);
      dialog->selectFile(pdf_);
      // accept() is protected in QFileDialog but public in QDialog, hence the cast; being virtual,
      // it still runs the file dialog's version.
      static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    chooser.start(10);
    PrintRun run{c.body};
    const QStringList boxes = vytest::BoxesDuring([&] {
      ASSERT_EQ(xh_process_hub(7, xh_setup_block{}, PrintBody, EndRun, nullptr, &run), kPrintProcessStarted);
      // Each turn handles events for at most about 10 ms, which gives the timer time to fire over
      // the 500 turns.
      for (int turn = 0; turn < 500 && !run.ended; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    });
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(proposed, QDir(documents).filePath(QStringLiteral("Task 7.pdf")));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8(c.said))) << boxes[0].toStdString();
    // The file must exist exactly when the box says that it was printed.
    EXPECT_EQ(QFile::exists(pdf_), boxes[0].contains(QStringLiteral("was printed to")));
    if (QFile::exists(pdf_)) EXPECT_TRUE(boxes[0].endsWith(QDir::toNativeSeparators(pdf_)));
  }
}

}  // namespace
