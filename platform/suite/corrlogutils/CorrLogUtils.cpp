/*
 * Builds job and e-mail folder paths below the data folder, answers permission questions through
 * the security manager it was given, and checks the data files the log needs. Folder names pass
 * one check before they are joined to a path. The file check turns each file's state into a status
 * and returns a report object for each file that cannot be used. Permission questions depend on
 * SetSecurityManager having been called first.
 */
#include "suite/corrlogutils/CorrLogUtils.h"

#include "com/bstr.h"
#include "com/safearray.h"
#include "com/variant.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <QFileInfo>

namespace {

// One required file that cannot be used.
class CRequiredFileReport : public CComObjectRootEx<CComSingleThreadModel>,
                            public vyCorrLog::IRequiredFileReport,
                            public vyCorrLog::IRequiredFileDetail {
 public:
  VY_COM_INTERFACES(CRequiredFileReport,
                    VY_COM_ENTRY(vyCorrLog::IRequiredFileReport),
                    VY_COM_ENTRY(vyCorrLog::IRequiredFileDetail))

  void Set(long status, const QString& name) {
    status_ = status;
    name_ = name;
  }

  HRESULT get_Status(long* status) override {
    if (!status) return E_POINTER;
    *status = status_;
    return S_OK;
  }
  HRESULT get_FileName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocStringFromQString(name_);
    return S_OK;
  }
  // Derived from the status, so it is 1 only for a missing file; one that needs an upgrade or
  // cannot be accessed gives 0.
  HRESULT get_NotFound(long* notFound) override {
    if (!notFound) return E_POINTER;
    *notFound = status_ == vyCorrLog::kFileMissing ? 1 : 0;
    return S_OK;
  }

 private:
  long status_ = vyCorrLog::kFileOk;
  QString name_;
};

// How the data file of `code` at `path` stands: opened as a file of its
// kind, a file this version cannot read as one needs an upgrade.
long FileStatus(const QString& path, const QString& code) {
  const QFileInfo info(path);
  // Existence is tested first, because a missing file would also fail the next test and be
  // reported as having no access.
  if (!info.exists()) return vyCorrLog::kFileMissing;
  // Write access is required too, so a read-only file counts as having no access, as does a folder
  // at this path.
  if (!info.isFile() || !info.isReadable() || !info.isWritable()) return vyCorrLog::kFileNoAccess;
  vyioDataFile file;
  switch (file.OpenAs(path, code)) {
    case vyioStatus::Success:
      return vyCorrLog::kFileOk;
    // Covers a file that goes away between the test above and the open.
    case vyioStatus::FileNotFound:
      return vyCorrLog::kFileMissing;
    case vyioStatus::NotDataFile:
    case vyioStatus::WrongFileKind:
      return vyCorrLog::kFileNeedsUpgrade;
    default:
      return vyCorrLog::kFileNoAccess;
  }
}

bool PlainFolderName(const QString& name) {
  // Trimming serves only the blank test: " 12 " is accepted with its spaces, while "a/b", ".." and
  // a name of spaces are refused.
  return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

}  // namespace

QString CCorrLogUtils::FolderBelow(const QString& parent, const QString& name) const {
  // The empty string is the sign of a refused name, which both callers turn into E_INVALIDARG.
  if (!PlainFolderName(name)) return {};
  return vyPath::Join(vyPath::Join(DataFolder(), parent), name);
}

HRESULT CCorrLogUtils::GetJobFolder(BSTR jobNumber, BSTR* folder) {
  if (!folder) return E_POINTER;
  *folder = nullptr;
  const QString path = FolderBelow(QStringLiteral("Jobs"), QStringFromBSTR(jobNumber));
  if (path.isEmpty()) return E_INVALIDARG;
  *folder = SysAllocStringFromQString(path);
  return S_OK;
}

HRESULT CCorrLogUtils::GetEmailFolder(BSTR jobName, BSTR* folder) {
  if (!folder) return E_POINTER;
  *folder = nullptr;
  const QString path = FolderBelow(QStringLiteral("E-mail"), QStringFromBSTR(jobName));
  if (path.isEmpty()) return E_INVALIDARG;
  *folder = SysAllocStringFromQString(path);
  return S_OK;
}

HRESULT CCorrLogUtils::HasRight(const char* right, VARIANT_BOOL* may) {
  if (!may) return E_POINTER;
  *may = VARIANT_FALSE;
  // Having no manager is an answer, not an error: the call succeeds and `may` stays false.
  if (!security_) return S_OK;
  return security_->HasAccess(CComBSTR(QString::fromLatin1(right)),
                              CComBSTR(QString::fromLatin1(vyAuthInterfaces::kTaskRight)), may);
}

HRESULT CCorrLogUtils::MayLogEntries(VARIANT_BOOL* may) { return HasRight(vyCorrLog::kLogFromOfficeRight, may); }

HRESULT CCorrLogUtils::MayChangeLoggedEntries(VARIANT_BOOL* may) {
  return HasRight(vyCorrLog::kChangeLoggedEntriesRight, may);
}

HRESULT CCorrLogUtils::CheckRequiredFiles(VARIANT_BOOL* allWell, VARIANT* reports) {
  if (!allWell || !reports) return E_POINTER;
  *allWell = VARIANT_FALSE;
  // Initialises without clearing, so whatever the caller's VARIANT held before is not released. It
  // stays empty when all files are well.
  VariantInit(reports);
  std::vector<CComPtr<IUnknown>> found;
  // The loop goes on after a bad file, so one call can report both. If only JCM is missing, the
  // array has one element.
  for (const char* code : {"JCM", "VAB"}) {
    const QString name = vyioFileKinds::FileName(QString::fromLatin1(code));
    const long status = FileStatus(vyPath::ResolveExisting(vyPath::Join(DataFolder(), name)), QString::fromLatin1(code));
    if (status == vyCorrLog::kFileOk) continue;
    CComObject<CRequiredFileReport>* report = nullptr;
    const HRESULT hr = CComObject<CRequiredFileReport>::CreateInstance(&report);
    if (FAILED(hr)) return hr;
    report->Set(status, name);
    // CreateInstance hands over an object with no reference counted yet; the smart pointer in
    // `found` takes the first one and keeps it alive.
    found.emplace_back(report->GetUnknown());
  }
  if (found.empty()) {
    *allWell = VARIANT_TRUE;
    return S_OK;
  }
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(found.size()));
  if (!array) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(found.size()); ++i) {
    // The variant takes its own reference and SafeArrayPutElement copies the variant, so the
    // reports outlive `found`.
    CComVariant element(found[static_cast<size_t>(i)].p);
    SafeArrayPutElement(array, &i, &element);
  }
  // Ownership of the array passes to the caller, who frees it by clearing the VARIANT.
  reports->vt = VT_ARRAY | VT_VARIANT;
  reports->parray = array;
  return S_OK;
}

HRESULT CCorrLogUtils::SetSecurityManager(ISecurity* security) {
  // Keeps a reference and drops the one to any earlier manager. Passing null takes the permissions
  // away again.
  security_ = security;
  return S_OK;
}
