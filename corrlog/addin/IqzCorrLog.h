// IqzCorrLog: the add-ins' door to the correspondence log (log in, jobs,
// entries, recipients and the mail item's packed log string), with the error
// codes its methods report.
#pragma once

#include "business/corrlog/ICorrLogEntry.h"
#include "com/dispatch.h"
#include "suite/vyComUtils.h"
#include "suite/vyCorrLogUtils.h"

// Callers and the server share these numbers across the COM boundary, which makes them fixed; 1 is
// not used. They travel beside the HRESULT, so a caller given a pError has to look at both.
enum CorrLogError : long {
  qzError_SUCCESS = 0,
  qzError_CREATE_SECURITY = 2,
  qzError_FILE_SECURITY = 3,
  qzError_FILE_COMPATIBLE = 4,
  qzError_COM_ERROR = 5,
  qzError_CANCEL = 6,
  qzError_TIMEOUT = 7,
  qzError_TOOLBAR_SECURITY = 8,
  qzError_DELETED = 9,
  qzError_NO_JOBS = 10,
  qzError_READ_ONLY = 11,
  qzError_WORDMAIL = 12,
  qzError_FILE_NOT_FOUND = 13,
  qzError_EMAIL_DRAFT = 14,
  qzError_DOC_INPLACE = 15,
  qzError_EMAIL_FORMAT = 16,
  qzError_VALIDATION_ERROR = 17,
  qzError_PATH_TOO_LONG = 18,
};

// The explicit values keep the numbers stable when a status is added; a new one belongs after
// ls_Draft.
enum LogStatus : long {
  ls_None = 0,
  ls_LogNow = 1,
  ls_LogAfterSave = 2,
  ls_Logged = 3,
  ls_UpdateNow = 4,
  ls_UpdateAfterSave = 5,
  ls_Draft = 6,
};

enum LogEntryIDs : long { lid_Invalid = -1 };

// The order of the methods is the binary layout that early-bound clients call by, so a method may
// not be moved, removed or given other parameters without a new interface id.
struct IqzCorrLog : IDispatch {
  virtual HRESULT Login(BSTR suggestedDataFolder, long* pError) = 0;
  virtual HRESULT Logout() = 0;
  virtual HRESULT NewLogEntry(long entryType, long* pid) = 0;
  virtual HRESULT OpenLogEntry(long logID) = 0;
  // The caller owns the reference it gets and must release it, by the usual COM rule for
  // interfaces handed out.
  virtual HRESULT GetLogEntry(long logID, ICorrLogEntry** pip) = 0;
  virtual HRESULT CloseLogEntry(long logID) = 0;
  virtual HRESULT SaveLogEntry(long logID, long* pError, BSTR* pValidationError) = 0;
  // VARIANT_TRUE is -1, not 1, so pbOk is best compared with VARIANT_FALSE.
  virtual HRESULT DisplayLogEntryDialog(long* pid, VARIANT_BOOL* pbOk, long* pUseError) = 0;
  virtual HRESULT GetJobs(vyComUtils::IPairCollection** ppJobs) = 0;
  virtual HRESULT get_LoginCount(long* count) = 0;
  virtual HRESULT PutEntryRecipients(long logID, vyComUtils::IPair* ipFromIn, vyComUtils::IPairCollection* ipToIn,
                                     vyComUtils::IPairCollection* ipCcIn) = 0;
  virtual HRESULT GetCorrLogUtils(vyCorrLog::ICorrLogUtils** ppUtils) = 0;
  virtual HRESULT CloneLogEntry(long logID, long* pid) = 0;
  virtual HRESULT DeleteLogEntry(long logID) = 0;
  virtual HRESULT GetProcessID(ULONG* processId) = 0;
  // The string returned is the caller's to free with SysFreeString, by the COM rule for BSTR
  // results.
  virtual HRESULT GetDataFolder(BSTR* dataFolder) = 0;
  virtual HRESULT GetJobName(long jobID, BSTR* pJobName) = 0;
  virtual HRESULT GetCorrLogMessageProperty(BSTR propString, BSTR name, long* pVal) = 0;
  virtual HRESULT PutCorrLogMessageProperty(BSTR propString, BSTR name, long val) = 0;
  virtual HRESULT GetEmailFolder(BSTR jobName, BSTR* pEmailFolder) = 0;
};

// Ties the interface type to the id that QueryInterface is asked for; clients built against it
// hold the same id.
template <> inline constexpr IID IIDOf<IqzCorrLog> = MakeGuid("05796184-D28C-4A27-99A5-A3118B7EB28A");

// The first name leaves the version open, the second pins version 1.
inline constexpr char kCorrLogProgId[] = "Brackwater.Letterhook.qzCorrLog";
inline constexpr char kCorrLogProgIdVersioned[] = "Brackwater.Letterhook.qzCorrLog.1";

// Late-bound clients reach the methods through these names and numbers instead of the vtable.
// Clients may store the numbers, so they are not to be reassigned; they have gaps at 0xa and 0x13,
// which puts LoginCount at 0xb after GetJobs at 9. A method added to the interface needs an entry
// here too before it can be invoked by name.
VY_DISPATCH_TABLE(IqzCorrLog,
                  DispMethodOut<&IqzCorrLog::Login>("Login", 1),
                  DispMethod<&IqzCorrLog::Logout>("Logout", 2),
                  DispMethod<&IqzCorrLog::NewLogEntry>("NewLogEntry", 3),
                  DispMethod<&IqzCorrLog::OpenLogEntry>("OpenLogEntry", 4),
                  DispMethod<&IqzCorrLog::GetLogEntry>("GetLogEntry", 5),
                  DispMethod<&IqzCorrLog::CloseLogEntry>("CloseLogEntry", 6),
                  DispMethodOut<&IqzCorrLog::SaveLogEntry>("SaveLogEntry", 7),
                  DispMethodInOut<&IqzCorrLog::DisplayLogEntryDialog, false>("DisplayLogEntryDialog", 8),
                  DispMethod<&IqzCorrLog::GetJobs>("GetJobs", 9),
                  DispGet<&IqzCorrLog::get_LoginCount>("LoginCount", 0xb),
                  DispMethod<&IqzCorrLog::PutEntryRecipients>("PutEntryRecipients", 0xc),
                  DispMethod<&IqzCorrLog::GetCorrLogUtils>("GetCorrLogUtils", 0xd),
                  DispMethod<&IqzCorrLog::CloneLogEntry>("CloneLogEntry", 0xe),
                  DispMethod<&IqzCorrLog::DeleteLogEntry>("DeleteLogEntry", 0xf),
                  DispMethod<&IqzCorrLog::GetProcessID>("GetProcessID", 0x10),
                  DispMethod<&IqzCorrLog::GetDataFolder>("GetDataFolder", 0x11),
                  DispMethod<&IqzCorrLog::GetJobName>("GetJobName", 0x12),
                  DispMethod<&IqzCorrLog::GetCorrLogMessageProperty>("GetCorrLogMessageProperty", 0x14),
                  DispMethod<&IqzCorrLog::PutCorrLogMessageProperty>("PutCorrLogMessageProperty", 0x15),
                  DispMethod<&IqzCorrLog::GetEmailFolder>("GetEmailFolder", 0x16))
