/*
 * Answers questions about the current user's rights and checks credentials. Rights come from the
 * store of the connection's data folder, opened afresh on each HasAccess call, so no answer is
 * cached here.
 */
#include "suite/ormo/Security.h"

#include "com/bstr.h"
#include "suite/comerror.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "suite/suitesecurity.h"

HRESULT CSecurity::HasAccess(BSTR right, BSTR kind, VARIANT_BOOL* allowed) {
  if (!allowed) return E_POINTER;
  *allowed = VARIANT_FALSE;
  const QString rightName = QStringFromBSTR(right);
  const QString kindName = QStringFromBSTR(kind);
  if (rightName.isEmpty() || kindName.isEmpty()) return E_INVALIDARG;
  const QString folder = DataFolder();
  const vysuite::RightsStore store(folder);
  // Asked before the right is looked up, so that a refusing store reports its own reason.
  if (const QString refused = store.Refusal(); !refused.isEmpty())
    return vysuite::ReportError(E_ACCESSDENIED, QString::fromLatin1(vyAuthInterfaces::kSecurityProgId), refused + u'.');
  const auto held = store.HasRight(vysuite::CurrentUserName(), kindName, rightName);
  // No answer at all means there is no store and becomes an error. An answer of false is a normal
  // result: S_OK with VARIANT_FALSE.
  if (!held) {
    QString missing = QStringLiteral("The data folder \"%1\" has no rights store.").arg(folder);
    if (const QString why = vyioRights::WhyItMayBeGone(folder); !why.isEmpty()) missing += u' ' + why + u'.';
    return vysuite::ReportError(E_ACCESSDENIED, QString::fromLatin1(vyAuthInterfaces::kSecurityProgId), missing);
  }
  *allowed = *held ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CSecurity::get_UserName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocStringFromQString(vysuite::CurrentUserName());
  return S_OK;
}

// A mismatch is not a failure: it gives S_OK with an answer of 0, so callers must read the answer
// as well as the result.
HRESULT CSecurity::CheckCredentials(BSTR userName, BSTR password, long* answer) {
  if (!answer) return E_POINTER;
  *answer = vysuite::CredentialsMatch(QStringFromBSTR(userName), QStringFromBSTR(password)) ? 1 : 0;
  return S_OK;
}
