#include "customlogs/logentrydatasource.h"

#include "customlogs/logentrydlg.h"
#include "customlogs/logmessages.h"
#include "business/validation/IJCValidationHelper.h"
#include "core/contacts/qzaddressbook.h"
#include "core/datafiles/datafilemanagerhelper.h"
#include "core/lookups/qzcostcodecombo.h"
#include "core/lookups/qzextracombo.h"
#include "core/lookups/qzlookupdex.h"
#include "core/records/jobrecords.h"
#include "core/records/sectionrecords.h"
#include "core/suite/qzstartup.h"
#include "hqm/rcstring.h"
#include "mfc/datafailure.h"
#include "suite/CostrailLookups.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "vyDataAccess.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/status.h"
#include "vydm/grid.h"

#include <algorithm>

namespace {

constexpr UINT kMessageContactDeleted = 627;
constexpr UINT kMessageCostCodeNotValid = 1930;
constexpr UINT kStringNoRecordId = 13033;
constexpr UINT kStringContactsNotChecked = 1148;
constexpr UINT kStringCostCodesNotChecked = 1149;
constexpr UINT kStringEntryNotSaved = 1151;
constexpr UINT kStringEntryNotDeleted = 1152;

// The cell of a failed check becomes the active cell.
void ShowCell(vydmGridWnd* grid, const QString& column) {
  if (!grid) return;
  (void)grid->SetActiveCell(column, 0);
  grid->SetFocus();
}

}  // namespace

LogEntryDataSource::LogEntryDataSource(LogEntryDlg* window, const vyioDataFile* master, vydmQuery* query, vyTask* task)
    : vydmBufferedFileDataSource(query, task), m_pWindow(window), m_pMasterFile(master) {}

LogEntryDataSource::~LogEntryDataSource() = default;

QString LogEntryDataSource::RowDescription() const { return m_pWindow->LogName() + QStringLiteral(" entry"); }

bool LogEntryDataSource::ValidateRow(unsigned long row, bool notify) {
  if (IsRowChanged() && IsNewRowUntyped()) SetRowChanged(false);
  if (!HasFocusRow() || !IsRowChanged()) return true;
  if (m_lJobId == 0) return false;
  Job job(*m_pMasterFile, 0);
  job.Data().JID = m_lJobId;
  const std::optional<bool> locked = LockTheJob(job);
  if (!locked) return false;
  if (!*locked) {
    m_pWindow->FocusJobSelector();
    // A job in use by another user is only busy, and a job that cannot be
    // read may be read again: the typed row stays for the user to save
    // again.  A deleted job's entry has nowhere to go.
    if (JobDeleted()) RevertRow(0, true);
    return false;
  }
  const bool written = vydmBufferedFileDataSource::ValidateRow(row, notify);
  job.ConcurrencyCheckEnd();
  return written;
}

std::optional<bool> LogEntryDataSource::LockTheJob(Job& job) {
  try {
    return job.ConcurrencyCheckStart(RowDescription());
  } catch (const x_abort_exception& failure) {
    if (!vyIsFileFailure(failure)) throw;
    (void)ShowTallykitMessage(kStringEntryNotSaved, hqmStyleOK, {vyWhyWriteRefused(m_pMasterFile->Path(), failure)});
    return std::nullopt;
  }
}

short LogEntryDataSource::SaveRow() {
  const short status = vydmBufferedFileDataSource::SaveRow();
  if (status == 0) return status;
  (void)ShowTallykitMessage(kStringEntryNotSaved, hqmStyleOK, {WhyRefused(status)});
  if (status == vydmStatusBadValue) ShowCell(m_pWindow->Grid(), ColID(RefusedColumn()));
  return status;
}

short LogEntryDataSource::DeleteRow() {
  const short status = vydmBufferedFileDataSource::DeleteRow();
  if (status == 0) return status;
  (void)ShowTallykitMessage(kStringEntryNotDeleted, hqmStyleOK, {WhyRefused(status)});
  // The keys go back to the row's cell, where they were before Delete.
  m_pWindow->FocusGridCell();
  return status;
}

// The address book could not be asked: its data file busy, or what stands
// in the way of it, where something does.
QString LogEntryDataSource::WhyAddressBookNotRead(HRESULT failure) {
  const QString path = vyPath::Join(vyPath::DataFolder(), vyioFileKinds::FileName(QStringLiteral("VAB")));
  if (failure == vyioStatus::ConvertToHRESULT(vyioStatus::TransactionActive)) return vyioWhyBusy(path) + u'.';
  const QString inTheWay = vyioInTheWay(path);
  return inTheWay.isEmpty() ? QStringLiteral("the address book could not be read.") : inTheWay;
}

bool LogEntryDataSource::JobDeleted() const {
  Job reader(*m_pMasterFile, 0);
  reader.Data().JID = m_lJobId;
  return reader.FetchEQ(false) == vyioStatus::NotFound;
}

int LogEntryDataSource::OnBeforeWriteRow(vydmCallbackInfo*) {
  if (!m_pWindow->ActiveCellIsReadable()) return 1;
  if (IsNewRow()) {
    SetNewValue(IndexForColumn(m_pWindow->JobIdColumn()), m_pWindow->JobId());
    if (NewValueAsString(IndexForColumn(m_pWindow->EntryIdColumn())).isEmpty() && !MakeEntryId()) return 1;
  }
  if (!ContactsAreValid()) return 1;
  if (!CostCodesAreValid()) return 1;
  return 0;
}

bool LogEntryDataSource::MakeEntryId() {
  vyNum<long> id;
  // The key factory says nothing itself: the one box of the act is the
  // window's, which carries the key factory's words (the file that could
  // not give an id, and whose program holds it).
  const long made = qzKeyFactory::GenerateRecordIDWithoutUI(id, QStringLiteral("QZ Document"),
                                                            static_cast<short>(m_pWindow->TaskId()));
  if (made < 0) {
    hqmRCString message("Tallykit");
    message.Set(kStringNoRecordId, m_pWindow->LogName() + QStringLiteral(" entry"));
    DisplayErrorMessageWithCause(message, made, 0);
    return false;
  }
  SetNewValue(IndexForColumn(m_pWindow->EntryIdColumn()), QString::number(id.Value()));
  return true;
}

QString LogEntryDataSource::GetEntryID() {
  const int column = IndexForColumn(m_pWindow->EntryIdColumn());
  if (NewValueAsString(column).isEmpty() && !MakeEntryId()) return {};
  return NewValueAsString(column);
}

LogEntryDataSource::Check LogEntryDataSource::IsContactValid(const QString& contactId, HRESULT* failure) {
  if (contactId.isEmpty()) return Check::Passed;
  bool valid = false;
  const HRESULT hr = qzAddressBookInterface::Instance()->IsValidContact(contactId, valid);
  if (failure) *failure = hr;
  if (FAILED(hr)) return Check::NotMade;
  return valid ? Check::Passed : Check::Failed;
}

bool LogEntryDataSource::ContactsAreValid() {
  for (const QString& column : m_pWindow->ContactColumnNames()) {
    HRESULT failure = S_OK;
    const Check check = IsContactValid(NewValueAsString(IndexForColumn(column)), &failure);
    if (check == Check::Passed) continue;
    if (check == Check::Failed) {
      (void)ShowLogMessage(kMessageContactDeleted, hqmStyleOK, {m_pWindow->LogName()});
    } else {
      (void)ShowTallykitMessage(kStringContactsNotChecked, hqmStyleOK, {WhyAddressBookNotRead(failure)});
    }
    ShowCell(m_pWindow->Grid(), column);
    return false;
  }
  return true;
}

bool LogEntryDataSource::CostCodesAreValid() {
  const auto& pairs = m_pWindow->ExtraCostCodePairs();
  // An empty cost code is valid: with none typed there is nothing to check.
  const auto withCode = [](const auto& pair) {
    return pair.second && pair.second->ControlProxy() && !pair.second->ControlProxy()->Value().isEmpty();
  };
  const auto first = std::find_if(pairs.begin(), pairs.end(), withCode);
  if (first == pairs.end()) return true;
  const auto notChecked = [this](const qzDBCostCodeCombo* costCode) {
    (void)ShowTallykitMessage(kStringCostCodesNotChecked, hqmStyleOK);
    ShowCell(m_pWindow->Grid(), ColID(costCode->ControlProxy()->Column()));
    return false;
  };
  CComPtr<IJCValidationHelper> helper = m_pWindow->FileManagerHelper() ? CreateValidationHelper() : nullptr;
  if (!helper) return notChecked(first->second);
  for (const auto& [extra, costCode] : pairs) {
    if (!costCode || !costCode->ControlProxy()) continue;
    const QString extraValue = extra && extra->ControlProxy() ? extra->ControlProxy()->Value() : QString();
    CComBSTR extraText(extraValue);
    CComBSTR code(costCode->ControlProxy()->Value());
    VARIANT_BOOL valid = VARIANT_TRUE;
    if (FAILED(helper->IsCostCodeValid(m_lJobId, extraText, code, &valid))) return notChecked(costCode);
    if (valid == VARIANT_FALSE) {
      (void)ShowLogMessage(kMessageCostCodeNotValid, hqmStyleOK);
      ShowCell(m_pWindow->Grid(), ColID(costCode->ControlProxy()->Column()));
      return false;
    }
  }
  return true;
}

// The business library's cost-code check, made through the suite's object
// factory.  It reads the job's lists through a factory manager of its own,
// which the window's factory (a factory manager itself) hands it.
CComPtr<IJCValidationHelper> LogEntryDataSource::CreateValidationHelper() const {
  CComPtr<IObjectFactory> factory = m_pWindow->FileManagerHelper()->FetchObjectFactory();
  CComPtr<IJCValidationHelper> helper;
  if (!factory || FAILED(factory->CreateObject(CLSID_JCAndCNValidationHelper, IIDOf<IJCValidationHelper>,
                                               reinterpret_cast<void**>(&helper)))) {
    return {};
  }
  CComQIPtr<IFactoryManager> manager(factory.p);
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(helper.p);
  if (manager && needs && FAILED(needs->SetFactoryManager(manager))) return {};
  return helper;
}

int LogEntryDataSource::OnBeforeDeleteRow(vydmCallbackInfo*) {
  return ShowLogMessage(kMessageDeleteRow, hqmStyleYesNo, {m_pWindow->LogName()}) == hqmAnswerYes ? vydmDELETE_ROW : 1;
}
