#include "customlogs/printlogtask.h"

#include "customlogs/logmanager.h"
#include "customlogs/logmessages.h"
#include "customlogs/printlogcolumn.h"
#include "customlogs/printlogheader.h"
#include "mfc/dlgtemplate.h"
#include "mfc/msgbox.h"
#include "mfc/vygetapp.h"
#include "mfc/vytask.h"
#include "print/printlib.h"
#include "print/printprocess.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"
#include "vydm/conditionwindow.h"
#include "vydm/grid.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT kMsgPrintTooWide = 4;
constexpr short kJobIndex = 1;  // a log's entries by job, then entry id
const QString kCharWidthSample = QStringLiteral("mMw01");
constexpr int kSampleX = 1000;
constexpr int kSkipBelowHeadings = 40;

QString JobKey(const QString& jobId) { return QString::number(std::atol(jobId.toLatin1().constData())); }

QString NothingKeptText(const QString& logName) {
  return QStringLiteral(
             "Nothing to print yet.\n\n\"%1 Print\" prints again the job and columns that were last printed from "
             "the log's entry window. Open \"%1 Entry\", choose a job and click Print there first.")
      .arg(logName);
}

// A column kept to print, found in the log's file, and its width.
struct KeptField {
  xio_fld_def field;
  int width;
};

// The fields of the columns kept that the log still has: those of another
// record than the first column's (`recordType`, the one read) are left out.
std::vector<KeptField> KeptFields(short dataFile, const PrintLogData& data, short& recordType) {
  std::vector<KeptField> kept;
  recordType = 0;
  for (const PrintLogColumnSetting& setting : data.columns) {
    const short number = xio_num(dataFile, 0, 0, setting.fieldName);
    xio_fld_def field;
    if (number == 0 || xio_get_fld_def(dataFile, number, field, 1, false) != 0) continue;
    if (kept.empty()) recordType = field.ownerRecord;
    if (field.ownerRecord == recordType) kept.push_back({field, setting.width});
  }
  return kept;
}

QString ColumnsGoneText() { return QStringLiteral("The columns printed last are no longer in this log."); }

QString NoEntriesText(const QString& jobText) {
  return QStringLiteral("\"%1\" has no entries in this log.").arg(jobText);
}

}  // namespace

PrintLogTask::PrintLogTask(vyTask* task) : task_(task), taskId_(static_cast<short>(task->ID())) {}

PrintLogTask::PrintLogTask(std::unique_ptr<PrintLogData> data)
    : task_(VYGetApp()->TaskObject(data->PrintTaskId())), taskId_(data->PrintTaskId()), data_(std::move(data)) {}

PrintLogTask::~PrintLogTask() { FreePrint(); }

void PrintLogTask::Run() {
  if (!data_) {
    data_ = std::make_unique<PrintLogData>();
    data_->entryTaskId = static_cast<short>(taskId_ - PrintLogData::kPrintTaskOffset);
  }
  // The entry window prints what the user sees and keeps it for the host;
  // a print the host runs has nothing but what was kept.
  const bool fromHost = VYGetApp()->RunMode() == vyHostServices::kRunModeTaskEntry;
  if (!fromHost) {
    (void)data_->Store(taskId_);
  } else {
    (void)data_->Load(taskId_);
  }
  // The host's task carries the log's name when no print has kept one.
  if (data_->logName.isEmpty()) data_->logName = task_->Name();
  task_->SetTitle(data_->logName);
  if (fromHost && data_->columns.empty()) {
    // Nothing kept to print: the user is told how to print, rather than
    // asked where to print nothing.
    (void)MessageBoxW(nullptr, NothingKeptText(data_->logName), data_->logName, MB_ICONINFORMATION);
    Finish();
    return;
  }
  // Nor is the user asked where to print when there is nothing to print.
  if (const QString why = WhyNothingToPrint(); !why.isEmpty()) {
    (void)MessageBoxW(nullptr, QStringLiteral("Nothing was printed for \"%1\".\n\n%2").arg(data_->logName, why),
                      data_->logName, MB_ICONINFORMATION);
    Finish();
    return;
  }
  xh_setup_block setup;
  setup.taskId = taskId_;
  for (xh_setup_option& option : setup.options) option = {1, 0};
  const short started = xh_process_hub(taskId_, setup, &PrintLogTask::PrintCall, &PrintLogTask::EndCall, task_, this);
  xw_refresh();
  if (started != kPrintProcessStarted) Finish();
}

// Opens the log's file for the look only: the print opens it again once
// the user chose where to print, so that no one else's use of the file waits
// on that choice.
QString PrintLogTask::WhyNothingToPrint() {
  LogManager manager(LogManager::Print, static_cast<unsigned short>(taskId_));
  if (manager.Open(LogManager::kOpenAsking) != kLogFilesOpen) return manager.WhyNotOpen();
  dataFile_ = std::make_unique<vyioDataFileReference>(manager.Files().DataFileHandle());
  const bool columnsFound = !KeptFields(dataFile_->FileNum(), *data_, recordType_).empty() && OpenJobCursor();
  const bool entriesFound = columnsFound && FetchJobsFirstEntry();
  FreePrint();
  if (!columnsFound) return ColumnsGoneText();
  return entriesFound ? QString() : NoEntriesText(data_->jobText);
}

short PrintLogTask::PrintCall(short context, void* task) { return static_cast<PrintLogTask*>(task)->PrintPages(context); }

void PrintLogTask::EndCall(void* task) { static_cast<PrintLogTask*>(task)->Finish(); }

short PrintLogTask::PrintPages(short context) {
  context_ = context;
  LogManager manager(LogManager::Print, static_cast<unsigned short>(taskId_));
  if (manager.Open(LogManager::kOpenAsking) != kLogFilesOpen) {
    (void)xp_note_nothing_printed(context_, manager.WhyNotOpen());
    return 1;
  }
  if (task_->AllowBackground() || data_->columns.empty()) return 1;
  firstPage_ = true;
  dataFile_ = std::make_unique<vyioDataFileReference>(manager.Files().DataFileHandle());
  BuildColumns();
  header_ = std::make_unique<PrintLogHeader>(context_, data_->logName, data_->jobText);
  // What was found before the user was asked may have changed since.
  if (!OpenCursor()) {
    (void)xp_note_nothing_printed(context_, ColumnsGoneText());
  } else {
    (void)xp_note_nothing_printed(context_, NoEntriesText(data_->jobText));
    PlaceColumns();
    const QString job = JobKey(data_->jobId);
    bool found = FetchJobsFirstEntry();
    while (found && task_->Status() == vyTask::kRunning) {
      PrintRow();
      found = cursor_->FetchNext() == vyioStatus::Success && job_->Format() == job;
    }
  }
  FreePrint();
  return 1;
}

short PrintLogTask::CharWidth() {
  if (charWidth_ == 0) {
    (void)xp_set_num_columns(context_, static_cast<short>(std::min(data_->TotalWidth(), PrintLogData::kWidestListing)));
    auto sample = xpf_fd_construct(context_, kSampleX, 0, kCharWidthSample, xpf_default_font(context_));
    charWidth_ = static_cast<short>(xpf_ptr_print_width(*sample) / kCharWidthSample.size());
  }
  return charWidth_;
}

void PrintLogTask::BuildColumns() {
  charWidth_ = 0;
  columns_.clear();
  for (const KeptField& kept : KeptFields(dataFile_->FileNum(), *data_, recordType_))
    columns_.push_back(std::make_unique<PrintLogColumn>(kept.field, kept.width, CharWidth()));
}

// A cursor on the entries of recordType_ in the order of their job.
bool PrintLogTask::OpenJobCursor() {
  xio_key_def jobKey;
  if (xio_get_key_def(dataFile_->FileNum(), recordType_, kJobIndex, jobKey) != 0 || jobKey.fields.empty()) return false;
  xio_fld_def jobField;
  if (xio_get_fld_def(dataFile_->FileNum(), jobKey.fields.front(), jobField, 1, false) != 0) return false;
  cursor_ = std::make_unique<vyioCursor>(*dataFile_, recordType_, kJobIndex);
  cursor_->Clear();
  job_ = std::make_unique<vyAlpha>();
  return cursor_->AttachColumn(jobField.name, *job_) == vyioStatus::Success;
}

bool PrintLogTask::OpenCursor() {
  if (columns_.empty() || !OpenJobCursor()) return false;
  for (const auto& column : columns_)
    if (PrintLogColumnImpl* printer = column->Printer()) (void)cursor_->AttachColumn(column->FieldName(), printer->Value());
  return true;
}

bool PrintLogTask::FetchJobsFirstEntry() {
  const QString job = JobKey(data_->jobId);
  (void)job_->SetVal(job);
  return cursor_->FetchGE() == vyioStatus::Success && job_->Format() == job;
}

void PrintLogTask::PlaceColumns() {
  line_ = xpf_ln_construct(context_);
  int x = 0;
  for (const auto& column : columns_) {
    if (PrintLogColumnImpl* printer = column->Printer()) printer->CreateField(context_, x);
    x += column->PrintWidth() + CharWidth();
  }
}

// A column is printed when the columns before it, each with one character
// after it, are narrower than the widest listing; the rest are dropped.
void PrintLogTask::FillLine(xpf_line& line, bool headings, const xpf_font& font) {
  xpf_ln_clear(line);
  int reached = 0;
  for (const auto& column : columns_) {
    if (reached >= PrintLogData::kWidestListing) break;
    reached += column->Width() + 1;
    PrintLogColumnImpl* printer = column->Printer();
    if (!printer) continue;
    if (headings) {
      printer->PrintHeading(font);
    } else {
      printer->PrintValue(font);
    }
    xpf_ln_insert(line, *printer->Field());
  }
}

void PrintLogTask::PrintRow() {
  const xpf_font font = xpf_default_font(context_);
  FillLine(*line_, false, font);
  if (!firstPage_ && !xpf_ptr_on_next_page(*line_)) {
    (void)xpf_ln_print(*line_);
    return;
  }
  firstPage_ = false;
  header_->Print();
  xpf_font bold = font;
  (void)xpf_font_modify(bold, kFontBold);
  auto headings = xpf_ln_construct(context_);
  FillLine(*headings, true, bold);
  (void)xpf_ln_print(*headings);
  (void)xp_skip(context_, kSkipBelowHeadings);
  (void)xpf_ln_print(*line_);
}

void PrintLogTask::FreePrint() {
  header_.reset();
  for (const auto& column : columns_)
    if (PrintLogColumnImpl* printer = column->Printer()) printer->DestroyField();
  line_.reset();
  cursor_.reset();
  job_.reset();
  dataFile_.reset();
}

void PrintLogTask::DisableWhilePrinting(QWidget* window) {
  disabled_ = window;
  // Disabled, the window loses its focus (nothing of it may take a key).
  focusBefore_ = window->focusWidget();
  window->setEnabled(false);
}

void PrintLogTask::Finish() {
  if (disabled_) {
    disabled_->setEnabled(true);
    if (focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus();
    disabled_->activateWindow();
  }
  vyTask* task = task_;
  delete this;
  task->End(task->Status());
}

void PrintCustomLog(short entryTaskId, const QString& jobId, const QString& jobNumber, const QString& jobText,
                    const QString& logName, const vydmGridWnd& grid) {
  (void)jobNumber;
  auto data = std::make_unique<PrintLogData>(entryTaskId, jobId, jobText, logName);
  vyTask* task = VYGetApp()->TaskObject(data->PrintTaskId(), logName);
  if (task->Status() != 0) return;
  task->Start();
  const int fourUnits = std::max(1, vyDialogUnitsX(400) / 100);
  // The columns as the person sees them: those with a heading that the
  // person has not hidden.
  for (int column = 0; column < grid.NumColumns(); ++column)
    if (!grid.ColumnLabel(column).isEmpty() && grid.IsColumnShown(column))
      data->columns.push_back({grid.ColumnDataLabel(column), grid.ColumnPixelWidth(column) / fourUnits});
  if (data->TotalWidth() > PrintLogData::kWidestListing)
    (void)ShowLogMessage(kMsgPrintTooWide, hqmStyleError, {}, true);
  auto* print = new PrintLogTask(std::move(data));
  if (QWidget* window = grid.GetSafeHwnd() ? grid.GetSafeHwnd()->window() : nullptr) print->DisableWhilePrinting(window);
  print->Run();
}

// The host's print of a log: what the entry window printed last.
extern "C" void alloc_log_print(vyTask* task) { (new PrintLogTask(task))->Run(); }
