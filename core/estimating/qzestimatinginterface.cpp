/*
 * Reaches the Estimating application through one COM connection that the whole process shares.
 * Most calls go through EnsureInitialized, which connects if there is no connection yet, and then
 * turn the COM result into a plain bool or string. Importing stands apart: it creates its own
 * object for each call and leaves the shared connection alone. ReleaseEstimatingInterface has to
 * run before COM ends.
 */
#include "core/estimating/qzestimatinginterface.h"

#include "com/bstr.h"
#include "com/olerun.h"
#include "com/runtime.h"
#include "core/suite/qzsuitekept.h"
#include "suite/contacts/vyEstimating.h"

namespace {
// The pointer and its flag are kept as one object because they are only valid together: the flag
// is true only while the pointer is set.
struct EstimatingConnection {
  CComPtr<IEstimatingInterface> estimating;
  bool initialized = false;
};
qzSuiteKept<EstimatingConnection> keptEstimating;
}  // namespace

// These references are bound during static initialization, which follows the order of definition
// within a file, so keptEstimating has to stay above them.
CComPtr<IEstimatingInterface>& qzEstimatingInterface::_iEstimatingInterface = keptEstimating.Get().estimating;
bool& qzEstimatingInterface::_bEstimatingInterfaceIntialized = keptEstimating.Get().initialized;

bool qzEstimatingInterface::EnsureInitialized() {
  if (!_bEstimatingInterfaceIntialized) {
    // Connects into a local pointer first; the shared pointer and flag change only on success, so
    // a failed attempt leaves the flag false and the next call tries again.
    CComPtr<IEstimatingInterface> connection;
    if (SUCCEEDED(CoCreateInstance(vyEstimating::CLSID_EstimatingInterface, nullptr, CLSCTX_ALL, &connection)) &&
        connection) {
      _iEstimatingInterface = connection;
      _bEstimatingInterfaceIntialized = true;
    }
  }
  return _bEstimatingInterfaceIntialized;
}

// Returns a counted reference of the caller's own, or null when no connection could be made;
// callers that have not checked EnsureInitialized must test it.
CComPtr<IEstimatingInterface> qzEstimatingInterface::GetEstimatingInterface() {
  EnsureInitialized();
  return _iEstimatingInterface;
}

void qzEstimatingInterface::ReleaseEstimatingInterface() {
  _iEstimatingInterface.Release();
  // If the flag stayed true, EnsureInitialized would report a connection while the pointer is
  // null, and EstimatingInstalled would call through it.
  _bEstimatingInterfaceIntialized = false;
}

bool qzEstimatingInterface::EstimatingInstalled() {
  if (!EnsureInitialized()) return false;
  VARIANT_BOOL installed = VARIANT_FALSE;
  // Two things must hold: the call itself succeeded, and the answer it wrote is VARIANT_TRUE.
  return SUCCEEDED(GetEstimatingInterface()->IsInstalled(&installed)) && installed == VARIANT_TRUE;
}

bool qzEstimatingInterface::EstimateExists(CString name) {
  const CComPtr<IEstimatingInterface> estimating = GetEstimatingInterface();
  VARIANT_BOOL exists = VARIANT_FALSE;
  return estimating && SUCCEEDED(estimating->EstimateExists(CComBSTR(name), &exists)) && exists == VARIANT_TRUE;
}

bool qzEstimatingInterface::SelectEstimate(CString* name) {
  if (!name || !EnsureInitialized()) return false;
  *name = CString();
  CComBSTR selectedName;
  VARIANT_BOOL selected = VARIANT_FALSE;
  if (FAILED(GetEstimatingInterface()->SelectEstimate(&selectedName, &selected))) return false;
  *name = selectedName.ToQString();
  // The name is stored whatever the answer, so the caller has to go by the result and not by the
  // text.
  return selected == VARIANT_TRUE;
}

CString qzEstimatingInterface::CreateEstimate(CString name, CString job, CString description) {
  const CComPtr<IEstimatingInterface> estimating = GetEstimatingInterface();
  CComBSTR estimate;
  if (!estimating || FAILED(estimating->CreateEstimate(CComBSTR(name), CComBSTR(job), CComBSTR(description), &estimate)))
    return CString();
  return estimate.ToQString();
}

bool qzEstimatingInterface::ImportEstimate(CString sourceFile, CString name, CString* estimate) {
  CComPtr<IUnknown> created;
  if (FAILED(CoCreateInstance(vyEstimating::CLSID_EstimateImport, nullptr, CLSCTX_ALL, IIDOf<IUnknown>,
                              reinterpret_cast<void**>(&created))) ||
      !created)
    return false;
  // The import object is a server's engine: it is started before it is used.
  if (FAILED(OleRun(created))) return false;
  // Only after OleRun is the object asked for its import interface; a refusal ends the import like
  // the failures before it.
  CComPtr<vyEstimating::IEstimateImport> importer;
  if (FAILED(created->QueryInterface(IIDOf<vyEstimating::IEstimateImport>, reinterpret_cast<void**>(&importer))))
    return false;
  CComBSTR imported;
  VARIANT_BOOL done = VARIANT_FALSE;
  // A call that succeeds but leaves done false still counts as a failed import.
  if (FAILED(importer->ImportEstimate(CComBSTR(sourceFile), CComBSTR(name), 0, &imported, &done)) ||
      done != VARIANT_TRUE)
    return false;
  // The caller may pass null if it does not need the name; on failure its string keeps the old
  // value.
  if (estimate) *estimate = imported.ToQString();
  return true;
}

// Without a connection this does nothing, and the caller is not told.
void qzEstimatingInterface::StartEstimating(CString estimate, bool, CWnd*, CWnd*, CString, CString) {
  if (const CComPtr<IEstimatingInterface> estimating = GetEstimatingInterface())
    estimating->StartEstimating(CComBSTR(estimate));
}
