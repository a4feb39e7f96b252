// The suite's correspondence-log utilities object: the folders of a job, the
// user's correspondence-log permissions (vyCorrLogPermissions.h) and the
// check of the data files the log needs.
#pragma once

#include "suite/vyAuthInterfaces.h"
#include "suite/vyCorrLogPermissions.h"

namespace vyCorrLog {

struct ICorrLogUtils : IDispatch {
  // The folder of a job's documents (job number in).
  virtual HRESULT GetJobFolder(BSTR jobNumber, BSTR* folder) = 0;
  // The folder of a job's e-mail (job name in).  E_INVALIDARG for a name
  // that is empty or is not a plain folder name.
  virtual HRESULT GetEmailFolder(BSTR jobName, BSTR* folder) = 0;
};

// How a required data file stands.
enum RequiredFileStatus : long { kFileOk = 0, kFileMissing = 1, kFileNoAccess = 2, kFileNeedsUpgrade = 3 };

struct IRequiredFileReport : IUnknown {
  virtual HRESULT get_Status(long* status) = 0;
  virtual HRESULT get_FileName(BSTR* name) = 0;
};

// More about a report of a missing file.
struct IRequiredFileDetail : IUnknown {
  // 1 when the file is not there at all.
  virtual HRESULT get_NotFound(long* notFound) = 0;
};

struct IRequiredFileCheck : IUnknown {
  // `allWell` VARIANT_TRUE when every required file can be used; otherwise
  // `reports` holds an array (VT_ARRAY | VT_VARIANT) of the reports of the
  // files that cannot, each a VT_UNKNOWN.
  virtual HRESULT CheckRequiredFiles(VARIANT_BOOL* allWell, VARIANT* reports) = 0;
};

inline constexpr CLSID CLSID_CorrLogUtils = MakeGuid("5BDF6F5A-6272-4D1D-B761-78CFF0E40490");
inline constexpr char kCorrLogUtilsProgId[] = "vyCorrLog.CorrLogUtils";
// The rights behind the permissions (kind "XS_TASK").
inline constexpr char kLogFromOfficeRight[] = "QZ:3078";
inline constexpr char kChangeLoggedEntriesRight[] = "QZ:3079";

}  // namespace vyCorrLog

template <> inline constexpr IID IIDOf<vyCorrLog::ICorrLogUtils> = MakeGuid("B253BEDA-4825-487D-BC6D-36946D252953");
template <> inline constexpr IID IIDOf<vyCorrLog::IRequiredFileCheck> = MakeGuid("97184771-0B72-49ED-9A70-8E4FDF52B782");
template <> inline constexpr IID IIDOf<vyCorrLog::IRequiredFileReport> = MakeGuid("120DDDDC-457E-46FE-B6F7-ECC2CC1203C5");
template <> inline constexpr IID IIDOf<vyCorrLog::IRequiredFileDetail> = MakeGuid("D001FF52-6EB3-4958-9B6E-F53CD44DD47E");

VY_DISPATCH_TABLE(vyCorrLog::ICorrLogUtils,
                  DispMethod<&vyCorrLog::ICorrLogUtils::GetJobFolder>("GetJobFolder", 1),
                  DispMethod<&vyCorrLog::ICorrLogUtils::GetEmailFolder>("GetEmailFolder", 2))
