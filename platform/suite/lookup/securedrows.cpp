/*
 * Reads a table either straight from the data folder or through the open file that a data-file
 * manager holds. SelectReadable asks ManagedFileOf for that open; without one it reads the store
 * directly. With one it selects through it, then KeepReadableJobs takes out rows whose job the
 * same open does not show.
 */
#include "suite/lookup/securedrows.h"

#include "com/bstr.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "vycommon/datafile.h"
#include "vycommon/recordsecurity.h"

#include <set>

namespace vysuite::lookup {
namespace {

// The numbers of the jobs that the secured open hides from the user: on
// file, but not read through it.
std::set<QString> HiddenJobs(const QString& folder, const vyioDataFile& secured, HRESULT* result) {
  const jc::TableStore jobs(folder, jc::TableNamed(jc::kJobs));
  const QString number = QString::fromLatin1(jc::kJobColumn);
  std::set<QString> hidden;
  // Works by difference: every job in the folder's table goes in, then each one the secured open
  // returns comes out. With jobs A, B and C on file and A and C readable, B remains.
  for (const jc::Row& job : jobs.Select({}, result)) hidden.insert(job.Text(number));
  if (FAILED(*result)) return hidden;
  for (const jc::Row& job : jobs.Select(secured, {}, result)) hidden.erase(job.Text(number));
  return hidden;
}

// Drops the rows of jobs that the secured open hides (the jobs themselves it
// never reads).
HRESULT KeepReadableJobs(const QString& folder, const jc::Table& table, const vyioDataFile& secured,
                         std::vector<jc::Row>& rows) {
  const QString job = QString::fromLatin1(jc::kJobColumn);
  // Filtering needs an open file with a record gate and a table with a job column. The jobs table
  // itself is left alone, as its rows were already read through the secured open.
  if (!secured.OpenFile() || !vyioRecordGate::Of(*secured.OpenFile()) || !table.Find(job) ||
      table.name == QLatin1String(jc::kJobs))
    return S_OK;
  HRESULT hr = S_OK;
  const std::set<QString> hidden = HiddenJobs(folder, secured, &hr);
  if (FAILED(hr)) return hr;
  // Only jobs known to be hidden drop a row; a row naming a job that is not in the jobs table
  // stays.
  std::erase_if(rows, [&](const jc::Row& row) { return hidden.count(row.Text(job)) != 0; });
  return S_OK;
}

}  // namespace

std::unique_ptr<vyioDataFile> ManagedFileOf(IUnknown* manager, const jc::Table& table) {
  // Only tables of the job-cost file can have a managed open; others get null and are read from
  // the folder.
  if (!manager || table.fileCode != QLatin1String(jc::kJobCostFile)) return nullptr;
  CComQIPtr<vyDataFileManager::IDataFileManager> files(manager);
  if (!files) return nullptr;
  CComPtr<vyDataFileManager::IDataFileReference> reference;
  short number = 0;
  // Anything but S_OK counts as no reference, even another success code.
  if (files->GetDataFileReference(CComBSTR(table.fileCode), jc::kJobCostFileNumber, jc::kJobCostFileResource,
                                  &reference) != S_OK ||
      !reference || FAILED(reference->get_FileNumber(&number)))
    return nullptr;
  auto open = std::make_unique<vyioDataFileReference>(number);
  if (!open->IsOpen()) return nullptr;
  return open;
}

std::vector<jc::Row> SelectReadable(const QString& folder, IUnknown* manager, const jc::Table& table,
                                    const jc::Criteria& criteria, HRESULT* result) {
  const jc::TableStore store(folder, table);
  const std::unique_ptr<vyioDataFile> managed = ManagedFileOf(manager, table);
  if (!managed) return store.Select(criteria, result);
  std::vector<jc::Row> rows = store.Select(*managed, criteria, result);
  if (SUCCEEDED(*result)) *result = KeepReadableJobs(folder, table, *managed, rows);
  return rows;
}

}  // namespace vysuite::lookup
