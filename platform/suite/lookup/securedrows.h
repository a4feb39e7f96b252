// Job-cost rows as the user may read them.  A look-up object that is given a
// data-file manager (IRequireDataFileManager) holding the job-cost file under
// kJobCostFileNumber and kJobCostFileResource reads the job-cost tables
// through that open of the file, and so under its record-level security: a
// job the user may not read is not found, nor is any row that names it (its
// "JobID").  Without one it reads the data folder's file as anyone may.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/jobcostdata/store.h"
#include "vyDataAccess.h"

#include <memory>
#include <vector>

class vyioDataFile;

namespace vysuite::lookup {

// The open of a table's file that a data-file manager holds for the
// look-ups; null when it holds none.
std::unique_ptr<vyioDataFile> ManagedFileOf(IUnknown* manager, const jc::Table& table);
// The rows of the criteria in key order, as the manager's open of the file
// lets the user read them (see above); the store's failure in *result.
std::vector<jc::Row> SelectReadable(const QString& folder, IUnknown* manager, const jc::Table& table,
                                    const jc::Criteria& criteria, HRESULT* result);

// The data-file manager an object was given.
class RequireDataFileManagerImpl : public IDispatchImpl<vyDataFileManager::IRequireDataFileManager> {
 public:
  HRESULT SetDataFileManager(IUnknown* manager) override {
    if (!manager) return E_INVALIDARG;
    manager_ = manager;
    return S_OK;
  }
  IUnknown* DataFileManager() const { return manager_; }

 private:
  CComPtr<IUnknown> manager_;
};

}  // namespace vysuite::lookup
