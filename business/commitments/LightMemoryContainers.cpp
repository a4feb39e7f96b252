/*
 * Builds the registration scripts of the light sets and generates the code of their shared base.
 * Two sets go through LightClassScript, which gives them ProgIDs of their own; the third calls
 * ChangeManagementClassScript directly and then changes a single description. The explicit
 * instantiations at the end tie each set to its CLSID, data source, iterator and member class.
 * They stand after ResourceInstance because its body must be known when they are reached.
 */
#include "business/commitments/LightMemoryContainers.h"

#include "business/Alterwise_i.h"
#include "business/framework/BusinessModule.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"

template <class T, class I, const CLSID* Clsid, const CLSID* DataSource, class Iterator, class Object>
HINSTANCE CLightMemoryContainerBase<T, I, Clsid, DataSource, Iterator, Object>::ResourceInstance() {
  return BusinessResourceInstance();
}

QString CLightCEMemoryContainer::GetRegistryScript() {
  return LightClassScript(CLSID_LightCEMemoryContainer, "LightCEMemoryContainer",
                          "Brackwater LightCEMemoryContainer Class", QStringLiteral("Brackwater.LightCEMemoryContainer"),
                          QStringLiteral("Brackwater.LightCEMemoryContainer.1"));
}

// Gives the same answer as the base class and adds only the timing scope. S_FALSE for the other
// interfaces is a normal reply, not an error.
HRESULT CLightCEMemoryContainer::InterfaceSupportsErrorInfo(REFIID iid) {
  const qzTiming timing("CLightCEMemoryContainer::InterfaceSupportsErrorInfo", "lightmemorycontainers");
  return iid == IIDOf<ILightCEMemoryContainer> ? S_OK : S_FALSE;
}

// Its versioned ProgID is shorter than its version-independent one.
QString CLightCEDetailMemoryContainer::GetRegistryScript() {
  // COM's documented limit for a ProgID is 39 characters. The shortened versioned name has exactly
  // 39; with "Container" written out it would have 41.
  return LightClassScript(CLSID_LightCEDetailMemoryContainer, "LightCEDetailMemoryContainer",
                          "Brackwater LightCEDetailMemoryContainer Class",
                          QStringLiteral("Brackwater.LightCEDetailMemoryContainer"),
                          QStringLiteral("Brackwater.LightCEDetailMemoryContain.1"));
}

QString CLightCommitmentCODetailMemoryContainer::GetRegistryScript() {
  QString script = ChangeManagementClassScript(CLSID_LightCommitmentCODetailMemoryContainer,
                                               "LightCommitmentCODetailMemoryContainer",
                                               "LightCommitmentCODetailMemoryContainer Class", APPID_Alterwise,
                                               LIBID_Alterwise);
  // The versioned key alone carries the longer description.
  const QString versioned = QStringLiteral("'Brackwater.ChangeManagement.LightCommitmentCODetailMemoryContainer.1' = s '");
  // The search text includes the versioned key, so the same description under other keys stays as
  // it is. QString::replace does nothing when the text is not found: if the script's wording or
  // spacing changes, the longer description is lost without an error.
  script.replace(versioned + QStringLiteral("LightCommitmentCODetailMemoryContainer Class'"),
                 versioned + QStringLiteral("Brackwater LightCommitmentCODetailMemoryContainer Class'"));
  return script;
}

// These arguments must repeat those in the class's base list exactly; a different one would
// instantiate another base and leave this set's ResourceInstance undefined.
template class CLightMemoryContainerBase<CLightCEMemoryContainer, ILightCEMemoryContainer, &CLSID_LightCEMemoryContainer,
                                         &CLSID_ChangeEventDataSource, CChangeEventMemoryIterator, CLightChangeEvent>;
template class CLightMemoryContainerBase<CLightCEDetailMemoryContainer, ILightCEDetailMemoryContainer,
                                         &CLSID_LightCEDetailMemoryContainer, &CLSID_ChangeEventDetailDataSource,
                                         CCEDetailMemoryIterator, CLightCEDetail>;
// The member class here is the full CCommitmentCODetail, not a light object as in the two sets
// above.
template class CLightMemoryContainerBase<CLightCommitmentCODetailMemoryContainer,
                                         ILightCommitmentCODetailMemoryContainer,
                                         &CLSID_LightCommitmentCODetailMemoryContainer,
                                         &CLSID_CommitmentCODetailDataSource, CCommitmentCODetailMemoryIterator,
                                         CCommitmentCODetail>;
