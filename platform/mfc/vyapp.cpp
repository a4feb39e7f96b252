/*
 * Passes the name and module state to the base class and keeps its own copies of the component's
 * details.
 */
#include "mfc/vyapp.h"

vyComApp::vyComApp(const CString& name, const CString& shortCode, const vyBase::Version& version,
                   const vyBase::Version& minimumDataVersion, bool flag, AFX_MODULE_STATE* state)
    : vyApplication(name, state),
      name_(name),
      shortCode_(shortCode),
      version_(version),
      minimumDataVersion_(minimumDataVersion),
      flag_(flag) {}
