/*
 * Backs the in-process memory iterators with their shared error-info answer, the
 * commitment-CO-detail registration script and the compiled bodies of their common class template.
 */
#include "business/memory/MemoryIterators.h"

#include "business/Alterwise_i.h"
#include "business/framework/BusinessModule.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"

#include <optional>

namespace vyMemoryIterators {

HRESULT SupportsErrorInfo(REFIID iid, const char* method, const char* sourceFile) {
  // Held outside the if, so the timer lives until return and covers the comparison; with a null
  // method none is built and sourceFile goes unused.
  std::optional<qzTiming> timing;
  if (method) timing.emplace(method, sourceFile);
  return iid == IIDOf<vyMiddleLayerBusiness::IPersistentObjectIterator> ? S_OK : S_FALSE;
}

}  // namespace vyMemoryIterators

QString CCommitmentCODetailMemoryIterator::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CommitmentCODetailMemoryIterator, "CommitmentCODetailMemoryIterator",
                                     "CommitmentCODetailMemoryIterator Class", APPID_Alterwise, LIBID_Alterwise);
}

template <class T, const CLSID* Clsid>
HINSTANCE CMemoryIteratorClass<T, Clsid>::ResourceInstance() {
  return BusinessResourceInstance();
}

// ResourceInstance's body is visible only in this source, so another iterator class that uses it
// needs its own instantiation here to link.
template class CMemoryIteratorClass<CAddonMemoryIterator, &CLSID_AddonMemoryIterator>;
template class CMemoryIteratorClass<CCEDetailMemoryIterator, &CLSID_CEDetailMemoryIterator>;
template class CMemoryIteratorClass<CChangeEventMemoryIterator, &CLSID_ChangeEventMemoryIterator>;
template class CMemoryIteratorClass<CCommitmentCODetailMemoryIterator, &CLSID_CommitmentCODetailMemoryIterator>;
