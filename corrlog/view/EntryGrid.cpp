/*
 * Shows the correspondence-log entries of one job in an editable grid. The container holds the
 * entries, source_ presents them as rows to grid_, and callbacks_ brings cell and row events back
 * here, where handlers answer 0 to go on and 1 to refuse. Create must succeed first; ApplyFilter
 * then chooses the job and reads its rows. Edits stay in the focus row until it is written, so
 * actions that leave the row go through ValidateRow. job_ is shared by filtering, the lookups and
 * the stamping of new rows.
 */
#include "corrlog/view/EntryGrid.h"

#include "business/corrlog/ICorrLogEntry.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzcontactdbxmlcombo.h"
#include "core/contacts/qzmulticontacteditcombo.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "core/suite/qzsuitemanager.h"
#include "corrlog/view/CLDataSource.h"
#include "corrlog/view/ErrorDisplay.h"
#include "corrlog/view/InvalidEntry.h"
#include "corrlog/view/LetterviewConstants.h"
#include "corrlog/view/PropertyTypeInfoCache.h"
#include "corrlog/view/QuickLaunch.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "mfc/afxcmn.h"
#include "mfc/vygetapp.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "vycommon/attachments.h"
#include "vydm/attachmentsdlg.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"
#include "vydm/query.h"
#include "vyDataAccess.h"

#include <QTableView>
#include <utility>

namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;

// The container's object category of the rows read for the grid.
constexpr long kGridCategory = 0x8001;
// Where the entry was made: the log window.
constexpr long kLogWindowEntry = 1;
// Phrasebank messages and their help.
constexpr UINT kDeleteRow = 1713;
constexpr UINT kNoMatches = 1714;
constexpr UINT kJobDeleted = 8000;
constexpr UINT kContactDeleted = 8001;
// Letterview's message when an entry cannot be saved (or a new entry marked
// as the log window's).
constexpr UINT kSaveFailed = 115;
// Letterview's message when an entry's attachments cannot be had.
constexpr UINT kAttachmentsFailed = 117;
// The validation failures of an entry.
constexpr long kFailureJobDeleted = 101;
constexpr long kFailureContactDeleted = 102;
// Filter items: the first joins nothing, the others "and"; "equals".
constexpr long kFirstJoin = 0;
constexpr long kAndJoin = 1;
constexpr long kEquals = 0;

// The message id doubles as the minor help id, so each phrase opens its own help topic.
int ShowPhrasebank(UINT id, UINT style) {
  hqmRCString message("Phrasebank");
  message.AddString(id);
  message.SetMajorHelpId(kMessageHelpMajor);
  message.SetMinorHelpId(static_cast<int>(id));
  return message.Display(style);
}

QString BstrText(const BSTR text) { return text ? QString::fromStdU16String(std::u16string(text)) : QString(); }

}  // namespace

CCLEntryGrid::CCLEntryGrid(bool deleteAllowed, vyTask& task) : task_(task), deleteAllowed_(deleteAllowed) {}

CCLEntryGrid::~CCLEntryGrid() {
  // The grid's controls read the source and the lookups: they go first.
  grid_.reset();
  from_.reset();
  specSection_.reset();
  // The row callbacks use grid_, which is already gone, so the source is cut off from them before
  // it is released.
  if (source_) source_->SetCallbacks(0, nullptr, 0);
  source_.reset();
  contacts_.reset();
}

// Stops at the first failing step. The connection is fetched only to learn early whether there is
// one. The callbacks come last because they are attached to both the source and the grid.
HRESULT CCLEntryGrid::Create(CWnd* dialog, UINT majorHelpId) {
  CComPtr<IDataConnection> connection;
  if (const HRESULT hr = qzVYOrmoSuiteManager::GetDataConnection(connection); FAILED(hr)) return hr;
  dialog_ = dialog;
  majorHelpId_ = majorHelpId;
  objects_ = std::make_unique<vydmObjectManager>();
  callbacks_ = std::make_unique<vydmCallbackMgr>();
  HRESULT hr = CreateDataSource();
  if (SUCCEEDED(hr)) hr = BuildGrid(dialog);
  if (SUCCEEDED(hr)) RegisterCallbacks();
  return hr;
}

HRESULT CCLEntryGrid::CreateDataSource() {
  CComPtr<vyObjectFactory::IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  if (!factory) return E_FAIL;
  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos;
  HRESULT hr = PropertyTypeInfoCache::EntryGrid().GetTypeInfoCollection(
      factory, PropertyTypeInfoCache::EntryGridProperties(), &infos);
  if (FAILED(hr)) return hr;
  CComPtr<IPersistentObjectSet> container;
  if (hr = GetContainer(&container); FAILED(hr)) return hr;
  if (hr = container->put_ObjectCategory(kGridCategory); FAILED(hr)) return hr;
  source_ = std::make_unique<CCLDataSource>(container);
  // The lambda holds its own reference to the factory, so rows can be made for as long as the
  // source keeps the lambda.
  source_->SetObjectMaker([factory](IPersistentObject** made) {
    return CreateLogObject(factory, CLSID_CorrLogEntry, IIDOf<IPersistentObject>, reinterpret_cast<void**>(made));
  });
  source_->SetBeforeSortCallback([this] { BeforeSort(); });
  source_->SetAfterSortCallback([this] { AfterSort(); });
  // A sort of the listing ends its plain state, which PutFilter sets again when it reads rows
  // without a user search.
  source_->SetListingSortedCallback([this] { SetPlainListing(false); });
  source_->SetSortColumn(QStringLiteral("Date"));
  source_->SetSortAscending(true);
  source_->SetObjectValidationFailureCB(
      [this](vyMiddleLayer::IValidationFailure* failure) { OnValidationFailure(failure); });
  // This works together with the validation callback above: that one may already have told the
  // user why, and refusalTold_ carries the news across.
  source_->SetWriteRefusedCallback(
      [this](HRESULT why, CCLDataSource::Write refused) { TellWriteRefused(why, refused); });
  contacts_ = std::make_unique<qzContactComboDataSet>(task_, false, 0);
  return S_OK;
}

// Makes the container on first use and hands out the same one afterwards, each time with a
// reference the caller must release.
HRESULT CCLEntryGrid::GetContainer(IPersistentObjectSet** container) {
  if (!container_) {
    CComPtr<vyObjectFactory::IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
    if (!factory) return E_FAIL;
    CComPtr<IPersistentObjectSet> made;
    HRESULT hr = CreateLogObject(factory, CLSID_CorrLogEntryContainer, IIDOf<IPersistentObjectSet>,
                                 reinterpret_cast<void**>(&made));
    if (SUCCEEDED(hr) && !made) hr = E_FAIL;
    if (FAILED(hr)) return hr;
    container_ = made;
    if (hr = SetDefaultSort(); FAILED(hr)) return hr;
  }
  return container_.CopyTo(container);
}

// Orders by job, then date, then ID, so entries of one job with the same date still have a settled
// order. A container that cannot sort is accepted as it is.
HRESULT CCLEntryGrid::SetDefaultSort() {
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(container_.p);
  if (!sorting) return S_OK;
  CComPtr<vyComUtils::IStringCollection> names;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &names);
  if (SUCCEEDED(hr) && !names) hr = E_FAIL;
  // After a failure the remaining rounds do nothing, and the first error is what gets returned.
  for (const char* name : {"JobID", "Date", "ID"}) {
    long index = 0;
    if (SUCCEEDED(hr)) hr = names->Add(CComBSTR(QString::fromLatin1(name)), &index);
  }
  return SUCCEEDED(hr) ? sorting->put_Sort(names) : hr;
}

// ---- call-backs

void CCLEntryGrid::RegisterCallbacks() {
  source_->SetCallbacks(0, callbacks_.get(), 0);
  const QString node = source_->NodeLabel();
  callbacks_->SetCtlCallback(kQuickLaunch, vydmCTL_EVT_CLICKED, [this](vydmCallbackInfo*) {
    QuickLaunch();
    return 1;
  });
  callbacks_->SetCtlCallback(kAttachments, vydmCTL_EVT_CLICKED, [this](vydmCallbackInfo*) {
    EditEntryAttachments();
    return 1;
  });
  // Leaving a To or Cc cell stores its contacts; a name that is no contact
  // keeps the cell.
  for (UINT id : {kTo, kCc}) {
    callbacks_->SetCtlCallback(id, vydmCTL_EVT_VALIDATE, [](vydmCallbackInfo* info) {
      auto* field = dynamic_cast<qzMultiContactEditCombo*>(info ? info->control : nullptr);
      return field && !field->WriteToDS() ? 1 : 0;
    });
  }
  // A nonzero answer keeps the user in the cell, so an unreadable date or time never reaches the
  // row.
  for (UINT id : {kDate, kTime, kDueBy, kCompletedOn}) {
    callbacks_->SetCtlCallback(id, vydmCTL_EVT_VALIDATE,
                               [this](vydmCallbackInfo* info) { return RefuseUnreadable(info); });
  }
  // A row is written with what its active cell holds, never past a cell
  // that refuses it.
  callbacks_->SetRowCallback(node, vydmCB_ROWBEFOREWRITE,
                             [this](vydmCallbackInfo*) { return LeaveActiveCell() ? SaveNewRow() : 1; });
  callbacks_->SetRowCallback(node, vydmCB_ROWBEFOREDELETE, [this](vydmCallbackInfo*) { return ConfirmDelete(); });
  // The selection is announced before the job is stamped; StampJob announces it again if stamping
  // an untouched row changed its state for a moment.
  callbacks_->SetRowCallback(node, vydmCB_ROWNEW, [this](vydmCallbackInfo*) {
    NotifySelection();
    (void)StampJob();
    return 0;
  });
  callbacks_->SetRowCallback(node, vydmCB_ROWREAD, [this](vydmCallbackInfo*) {
    NotifySelection();
    return 0;
  });
  callbacks_->SetRowCallback(node, vydmCB_ROWSAVED, [this](vydmCallbackInfo*) { return RefreshRow(); });
  callbacks_->SetRowCallback(node, vydmCB_ROWDELETED, [this](vydmCallbackInfo*) {
    NotifySelection();
    return 0;
  });
  grid_->SetSortCallback([this](int column, bool ascending) { OnSort(column, ascending); });
  grid_->SetContextMenuCallback([this](CMenu& menu, const QPoint& point) { OnContextMenu(menu, point); });
  grid_->SetContextMenuCommandCallback([this](UINT command) { OnContextMenuCommand(command); });
}

// Gives the focus row's entry the suite's factory manager. It does nothing without an entry, and a
// failure shows up only in the later step that needs the manager.
void CCLEntryGrid::PrepareFocusEntry() {
  if (IUnknown* entry = source_->FocusObject()) (void)AdoptFactoryManager(qzVYOrmoSuiteManager::GetFactory(), entry);
}

// Marks a new row's entry as made in the log window just before it is written. Rows already saved
// pass straight through, so their entry type is kept. Answering 1 stops the write after the user
// has been told why.
int CCLEntryGrid::SaveNewRow() {
  PrepareFocusEntry();
  if (!source_->IsNewRow()) return 0;
  CComQIPtr<ICorrLogEntry> entry(source_->FocusObject());
  // Without an entry the source's last result explains why; should that claim success, the next
  // line turns it into a failure.
  HRESULT hr = entry ? entry->put_EntryType(kLogWindowEntry) : source_->LastWriteResult();
  if (SUCCEEDED(hr) && !entry) hr = E_FAIL;
  if (FAILED(hr)) {
    letterview::DisplayRefusedSave(hr, letterview::TakeErrorDescription());
    return 1;
  }
  return 0;
}

// Answers 1, after showing the reason, when the cell's text cannot be read. An edit line is judged
// only if the user edited it, so an old value that was merely passed through does not trap the
// user; a calendar field is judged each time.
int CCLEntryGrid::RefuseUnreadable(vydmCallbackInfo* info) {
  CWnd* control = info ? info->control : nullptr;
  QString reason;
  if (const auto* date = dynamic_cast<const vydmCalendarCombo*>(control)) reason = date->InvalidReason();
  if (const auto* edit = dynamic_cast<const vydmEditLine*>(control); edit && edit->Edited()) reason = edit->InvalidReason();
  if (reason.isEmpty()) return 0;
  letterview::ShowInvalidEntry(dialog_ ? dialog_->GetSafeHwnd() : nullptr, reason);
  return 1;
}

// Only a yes leads to vydmDELETE_ROW, the answer that lets the deletion go ahead. The entry is
// prepared after the question, so a refusal leaves it alone.
int CCLEntryGrid::ConfirmDelete() {
  if (ShowPhrasebank(kDeleteRow, hqmStyleYesNo) != hqmAnswerYes) return 1;
  PrepareFocusEntry();
  return vydmDELETE_ROW;
}

int CCLEntryGrid::RefreshRow() {
  // The row shows what its entry now holds (the source read it back).
  (void)StampJob();
  NotifySelection();
  return 0;
}

// Writes the current job into a new row without making the row count as edited. The answer tells
// only whether the focus row is new: it is true even when job_ is 0 and nothing was stamped.
bool CCLEntryGrid::StampJob() {
  if (!source_ || !source_->IsNewRow()) return false;
  if (job_ != 0) {
    // The job alone is no change of the user's: a new row left untouched is
    // not written.
    const bool changed = source_->IsRowChanged();
    source_->SetNewValue(source_->IndexForColumn(QStringLiteral("JobID")), QString::number(job_));
    source_->SetRowChanged(changed);
    // The source told of a changed row while it stamped it: the window's
    // buttons follow the row as it is again (an untyped new row has nothing
    // to delete).
    if (!changed) NotifySelection();
  }
  return true;
}

void CCLEntryGrid::NotifySelection() {
  if (onSelection_) onSelection_();
}

// Tells the user which rule the entry broke and sets refusalTold_, so that TellWriteRefused does
// not report the same refusal twice. A failure without a readable code leaves the flag alone, and
// the general message appears instead.
void CCLEntryGrid::OnValidationFailure(vyMiddleLayer::IValidationFailure* failure) {
  long code = 0;
  if (!failure || FAILED(failure->get_Code(&code))) return;
  refusalTold_ = true;
  if (code == kFailureJobDeleted) {
    (void)ShowPhrasebank(kJobDeleted, hqmStyleOK);
    // The write that failed has let go of the row's entry: nothing of it is
    // used once this returns.
    (void)source_->RevertRow(0, true);
    // Zero stops StampJob from using the lost job. It also makes the next ApplyFilter set the
    // lookups afresh, even for the same number: after job 42 is lost, 42 differs from 0.
    job_ = 0;
    if (onJobLost_) onJobLost_();
  } else if (code == kFailureContactDeleted) {
    (void)ShowPhrasebank(kContactDeleted, hqmStyleOK);
  } else {
    CComBSTR description;
    (void)failure->get_Description(&description);
    letterview::DisplayHRError(letterview::JoinedReason(letterview::LetterviewString(kSaveFailed), description.ToQString()),
                               E_FAIL);
  }
}

void CCLEntryGrid::TellWriteRefused(HRESULT why, CCLDataSource::Write refused) {
  // Reading the flag also clears it, so one explained refusal silences one message and the next
  // refusal is reported again.
  const bool deletion = refused == CCLDataSource::Write::Delete;
  // The entry's rules have said why already.
  if (!std::exchange(refusalTold_, false)) {
    const QString layerWords = letterview::TakeErrorDescription();
    if (deletion) letterview::DisplayRefusedDeletion(why, layerWords);
    else letterview::DisplayRefusedSave(why, layerWords);
  }
  // The keys go back to the row's cell, where they were before Delete.
  if (deletion && grid_) grid_->SetFocus();
}

// ---- filtering

HRESULT CCLEntryGrid::ApplyFilter(long job, const QString& column, const VARIANT& value, const QString& conditions,
                                  bool userSearch) {
  // Nothing can be filtered before Create has succeeded.
  if (!source_ || !grid_) return E_FAIL;
  // The rows read again would drop what the focus row holds: a row that
  // cannot be written (its cell or the entry said why) keeps the listing.
  if (!ValidateRow()) return E_ABORT;
  vyWaitCursor wait;
  // The contact and section lookups follow the job before its rows are read, and are left alone
  // when only the search changes.
  if (job != job_) {
    SetJobFilters(job);
    if (specSection_) specSection_->SetJob(job);
    job_ = job;
  }
  // Source and grid stay quiet while the rows are replaced and the focus row moves. The unlocking
  // below comes before the error check, so a failed filter does not leave the grid frozen.
  LockUpdates(true);
  const HRESULT hr = PutFilter(job, column, value, conditions, userSearch);
  // A plain listing opens on the new row at the bottom, ready for typing.
  if (SUCCEEDED(hr) && !userSearch) (void)source_->MoveToBottom(0, true, false);
  // A search shows what it found from the top; nothing found leaves the
  // new row.
  if (SUCCEEDED(hr) && userSearch && !source_->MoveToTop()) (void)source_->MoveToBottom(0, true, false);
  LockUpdates(false);
  if (FAILED(hr)) return hr;
  (void)StampJob();  // the new row was started while the source was quiet
  // The unsaved new row counts in NumRows, so a search found nothing when there are 0 rows, or 1
  // row and that one is new.
  if (userSearch && (source_->NumRows() == 0 || (source_->NumRows() == 1 && source_->IsNewRow())))
    (void)ShowPhrasebank(kNoMatches, hqmStyleProgramLock);
  ActivateFirstColumn(true);
  // Without a job there is nothing to attach an entry to, so the grid stays disabled.
  grid_->EnableWindow(job_ != 0);
  return S_OK;
}

// Builds the filter as items joined by "and" and puts it on the container. For job 42 with column
// "Status" the items are JobID = 42 and Status = value; a conditions text adds one more. An empty
// column or conditions text adds no item.
HRESULT CCLEntryGrid::PutFilter(long job, const QString& column, const VARIANT& value, const QString& conditions,
                                bool userSearch) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItemCollection, nullptr, CLSCTX_ALL, &filter);
  CComPtr<vyMiddleLayer::IFilterItem> item;
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyMiddleLayer::CLSID_FilterItem, nullptr, CLSCTX_ALL, &item);
  if (SUCCEEDED(hr) && (!filter || !item)) hr = E_FAIL;
  // One item object is reset and filled anew for each condition. Every step checks hr, so after
  // the first failure later calls to add do nothing and the error is returned below.
  const auto add = [&](long join, const QString& property, const VARIANT& itemValue) {
    long index = -1;
    if (SUCCEEDED(hr)) hr = item->Reset();
    if (SUCCEEDED(hr)) hr = item->put_JoinType(join);
    if (SUCCEEDED(hr)) hr = item->put_PropertyName(CComBSTR(property));
    if (SUCCEEDED(hr)) hr = item->put_Operation(kEquals);
    if (SUCCEEDED(hr)) hr = item->put_Value(itemValue);
    if (SUCCEEDED(hr)) hr = filter->Add(item, &index);
  };
  add(kFirstJoin, QStringLiteral("JobID"), CComVariant(static_cast<LONG>(job)));
  if (!column.isEmpty()) add(kAndJoin, column, value);
  if (!conditions.isEmpty()) add(kAndJoin, QStringLiteral("#C3CONDITION#"), CComVariant(conditions));
  if (FAILED(hr)) return hr;
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(container_.p);
  if (!filtering) return S_OK;
  // The grid and its dialog take no input while a user search runs. They are enabled again
  // whatever the filter answers, and ApplyFilter then settles the grid's final state by the job.
  if (userSearch) {
    grid_->EnableWindow(FALSE);
    if (dialog_) dialog_->EnableWindow(FALSE);
  }
  SetPlainListing(!userSearch);
  hr = filtering->put_Filter(filter);
  if (userSearch) {
    grid_->EnableWindow(TRUE);
    if (dialog_) dialog_->EnableWindow(TRUE);
  }
  return hr;
}

// Locks the source before the grid and unlocks in the reverse order, so the grid is released while
// the source is still quiet. Each lock must be paired with an unlock on every path.
void CCLEntryGrid::LockUpdates(bool lock) {
  if (!grid_ || !source_) return;
  if (lock) {
    source_->SupressNotification(true);
    grid_->LockUpdate(true);
  } else {
    grid_->LockUpdate(false);
    source_->SupressNotification(false);
  }
}

// Changing the contact list must not look to the From field like the user moving focus, so its
// combo ignores focus changes meanwhile. The field may not exist yet.
void CCLEntryGrid::SetJobFilters(long job) {
  vydmDBComboBox* combo = from_ ? from_->GetQZDBCombo() : nullptr;
  if (combo) combo->SetIgnoreFocusChange(true);
  contacts_->SetJobFilter(job);
  if (combo) combo->SetIgnoreFocusChange(false);
}

void CCLEntryGrid::ActivateFirstColumn(bool highlight) {
  const QStringList live = grid_->GetLiveColumnLabels();
  if (live.isEmpty()) return;
  // The file-link mark is passed over as a starting cell when there is another column:
  // FileLinksExist, Date starts at Date, while FileLinksExist alone is used itself.
  const QString first =
      live.size() > 1 && live.first().compare(QStringLiteral("FileLinksExist"), Qt::CaseInsensitive) == 0 ? live[1]
                                                                                                       : live.first();
  if (!grid_->SetActiveCell(first, 0)) return;  // and scrolled into view
  if (highlight) RefreshHighlight();
}

void CCLEntryGrid::RefreshHighlight() {
  if (!grid_ || grid_->ActiveColumn() < 0) return;
  // Only a view without the keyboard focus is asked to repaint.
  if (QTableView* view = grid_->ImplWindow(); view && !view->hasFocus()) view->viewport()->update();
}

// ---- rows

void CCLEntryGrid::NewEntry() {
  // The present row has to be accepted before the focus may leave it; otherwise its edits stay
  // where they are and no new row is started.
  if (!ValidateRow()) return;
  if (!source_->MoveToBottom(0, true, false)) return;
  ActivateFirstColumn(true);
  grid_->SetFocus();
}

// A saved row is deleted through the source, whose before-delete callback asks the user. A new row
// has nothing stored to delete, so the question is asked here and the row is simply reverted.
// False means the row stays.
bool CCLEntryGrid::DeleteEntry() {
  if (!source_) return false;
  if (!source_->IsNewRow()) return source_->DeleteRow(0, true);
  if (ShowPhrasebank(kDeleteRow, hqmStyleYesNo) != hqmAnswerYes) return false;
  return source_->RevertRow(0, true);
}

bool CCLEntryGrid::IsNewRow() const { return source_ && source_->IsNewRow(); }

bool CCLEntryGrid::IsRowChanged() const { return source_ && source_->IsRowChanged(); }

// False means the cell refused to be left and has the focus again. Having no grid counts as
// success, since then no cell holds anything back.
bool CCLEntryGrid::LeaveActiveCell() {
  if (!grid_ || grid_->LeaveActiveCell()) return true;
  grid_->SetFocus();  // on to the cell's editor, to put it right
  return false;
}

// The order matters: the active cell first hands its text to the row, and only then is the row
// itself checked.
bool CCLEntryGrid::ValidateRow() { return source_ && LeaveActiveCell() && source_->ValidateRow(0, true); }

// Empty when there is no source or focus row, or when the row's object is not a log entry; callers
// must check.
CComPtr<ICorrLogEntry> CCLEntryGrid::GetFocusEntry() const {
  if (!source_ || !source_->HasFocusRow()) return {};
  return CComQIPtr<ICorrLogEntry>(source_->RowObject(source_->FocusRow()));
}

// ---- sorting

void CCLEntryGrid::OnSort(int sourceColumn, bool ascending) {
  if (source_ && sourceColumn >= 0) source_->Sort(static_cast<short>(sourceColumn), ascending);
}

// Remembers whether the grid was enabled and had the focus before disabling it, because disabling
// takes the focus away. AfterSort relies on both values.
void CCLEntryGrid::BeforeSort() {
  wasEnabled_ = grid_->IsWindowEnabled();
  const QTableView* view = grid_->ImplWindow();
  hadFocus_ = view && view->hasFocus();
  LockUpdates(true);
  grid_->EnableWindow(FALSE);
}

void CCLEntryGrid::AfterSort() {
  LockUpdates(false);
  ActivateFirstColumn(true);
  // A grid that was disabled before the sort stays so. Enabling comes before the focus, which a
  // disabled window cannot take.
  if (wasEnabled_) grid_->EnableWindow(TRUE);
  if (hadFocus_) grid_->SetFocus();
}

// ---- the context menu

void CCLEntryGrid::OnContextMenu(CMenu& menu, const QPoint& point) {
  // Forgets the row of an earlier menu, so the Attachments command acts only when this menu was
  // opened over a row.
  contextRow_ = -1;
  const int region = grid_->RegionFromPt(point);
  if (region == vydmGRID_REGION_CELL || region == vydmGRID_REGION_ROWHEADING) {
    menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, kAttachmentsCommand, QStringLiteral("Attachments"));
    contextRow_ = grid_->RowFromPt(point);
  } else if (region == vydmGRID_REGION_COLHEADING &&
             grid_->ColumnFromPt(point) == grid_->GridColFromLabel(source_->GetSortColumn())) {
    // The order the column is sorted in already cannot be chosen again.
    menu.EnableMenuItem(source_->GetSortAscending() ? vydmGRID_CMD_SORTASCENDING : vydmGRID_CMD_SORTDESCENDING,
                        MF_GRAYED);
  }
}

void CCLEntryGrid::OnContextMenuCommand(UINT command) {
  if (command != kAttachmentsCommand || contextRow_ < 0) return;
  // Moving to the clicked row can be refused; then the command ends, rather than open the
  // attachments of a different row.
  if (contextRow_ != source_->FocusRow() && !grid_->MoveToRow(contextRow_)) return;
  if (!grid_->SetActiveCell(QStringLiteral("AttachmentsExist"))) return;  // and scrolled into view
  EditEntryAttachments();
}

// ---- the cells that open things

void CCLEntryGrid::QuickLaunch() {
  // Opens only the first file link of the focus entry, and quietly does nothing when there is no
  // entry or no link.
  CComPtr<ICorrLogEntry> entry = GetFocusEntry();
  CComPtr<vyComUtils::IStringCollection> links;
  if (!entry || FAILED(entry->get_FileLinks(&links)) || !links) return;
  long count = 0;
  if (FAILED(links->get_Count(&count)) || count < 1) return;
  CComBSTR first;
  if (FAILED(links->Item(0, &first))) return;
  (void)QuickLaunchFirstLink({first.ToQString()}, dialog_);
}

// Edits the entry's notes and file links in a copy and writes back to the entry only what differs
// afterwards. The entry itself is saved later, with its row, which is why a change marks the row
// as changed.
void CCLEntryGrid::EditEntryAttachments() {
  if (!source_ || !source_->HasFocusRow()) return;
  // A new row's entry is made for it here: its attachments are written with it.
  PrepareFocusEntry();
  CComQIPtr<ICorrLogEntry> entry(source_->FocusObject());
  CComBSTR notes;
  CComPtr<vyComUtils::IStringCollection> links;
  HRESULT hr = entry ? entry->get_Notes(&notes) : source_->LastWriteResult();
  if (SUCCEEDED(hr) && !entry) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = entry->get_FileLinks(&links);
  if (FAILED(hr)) {
    letterview::DisplayHRError(kAttachmentsFailed, hr);
    return;
  }
  vyioAttachments attachments(0, 0);
  attachments.Notes().SetText(BstrText(notes));
  // The links as they were, kept for the comparison after the dialog; a link that cannot be read
  // is left out.
  QStringList before;
  long count = 0;
  if (links && SUCCEEDED(links->get_Count(&count))) {
    for (long i = 0; i < count; ++i) {
      CComBSTR link;
      if (SUCCEEDED(links->Item(i, &link))) before << link.ToQString();
    }
  }
  for (const QString& link : before) (void)attachments.FileLinks().Append(link, QString());
  const bool readOnly = ExchangeFor("AttachmentsExist").IsReadOnly();
  vyAttachmentsDlg dialog(dialog_, &attachments, QString(), QString(), QStringLiteral("Correspondence Log"),
                          readOnly ? vyAttachmentsDlg::ViewOnly : vyAttachmentsDlg::InMemory);
  (void)dialog.DoModal();
  // In view-only mode nothing is compared or written back.
  if (readOnly) return;
  if (attachments.Notes().Text() != BstrText(notes) &&
      SUCCEEDED(entry->put_Notes(CComBSTR(attachments.Notes().Text())))) {
    source_->SetRowChanged(true);
  }
  QStringList after;
  // These links count from 1, while the entry's collection counts from 0: three links are 1 to 3
  // here and 0 to 2 above. Links with an empty name are dropped.
  for (short i = 1; i <= attachments.FileLinks().NumLinks(); ++i) {
    if (!attachments.FileLinks().LinkName(i).isEmpty()) after << attachments.FileLinks().LinkName(i);
  }
  // The comparison includes the order, so rearranged links are written as well.
  if (after != before) PutFileLinks(*entry, after);
  // The row's marks show what it holds now, before it is written.
  for (const char* mark : {"AttachmentsExist", "FileLinksExist"}) {
    source_->RereadFocusRowColumn(source_->IndexForColumn(QString::fromLatin1(mark)));
  }
}

// Replaces the entry's links as a whole. The new collection is handed over only when every link
// went into it, so a failure midway leaves the entry with its old links and the row unmarked.
void CCLEntryGrid::PutFileLinks(ICorrLogEntry& entry, const QStringList& links) {
  CComPtr<vyComUtils::IStringCollection> changed;
  if (FAILED(CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &changed)) || !changed) return;
  for (const QString& link : links) {
    long index = 0;
    if (FAILED(changed->Add(CComBSTR(link), &index))) return;
  }
  if (SUCCEEDED(entry.put_FileLinks(changed))) source_->SetRowChanged(true);
}
