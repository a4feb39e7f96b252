/*
 * Finds out whether the user may run a task and words the refusal. TaskRightsOf names the rights,
 * CheckTaskRights asks the security object about them in that order and stops at the first one not
 * held, and TaskDenialOf turns the result into a message. The result starts as not allowed, so
 * each early return refuses the task.
 */
#include "host/taskrights.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "mfc/vytask.h"
#include "suite/rightsstore.h"
#include "suite/vyAuthInterfaces.h"

namespace {

// The description the security object left behind, or the HRESULT.
QString FailureText(HRESULT hr) {
  CComPtr<IErrorInfo> info;
  CComBSTR description;
  // GetErrorInfo answers S_FALSE, also a success code, when there is no error object, hence the
  // comparison with S_OK.
  if (GetErrorInfo(0, &info) == S_OK && info && SUCCEEDED(info->GetDescription(&description)) &&
      description.Length() > 0)
    return description.ToQString();
  // Eight hex digits, padded with zeros: E_NOINTERFACE reads 0x80004002.
  return QStringLiteral("The suite's security could not be asked (0x%1).")
      .arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

}  // namespace

QStringList TaskRightsOf(unsigned commandId, const QString& securityId) {
  QStringList rights{vyTaskRightName(static_cast<long>(commandId))};
  if (!securityId.isEmpty()) rights << securityId;
  return rights;
}

TaskRightCheck CheckTaskRights(const QStringList& rights) {
  TaskRightCheck check;
  CComPtr<ISecurity> security;
  HRESULT hr = CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_INPROC_SERVER, &security);
  if (FAILED(hr) || !security) {
    // Success without an object is a failure too, and needs a code of its own for the text.
    check.failure = FailureText(FAILED(hr) ? hr : E_NOINTERFACE);
    return check;
  }
  CComBSTR user;
  // A name that cannot be read stays empty and does not stop the check.
  if (SUCCEEDED(security->get_UserName(&user))) check.user = user.ToQString();
  const CComBSTR kind(QString::fromLatin1(vyAuthInterfaces::kTaskRight));
  for (const QString& right : rights) {
    VARIANT_BOOL held = VARIANT_FALSE;
    hr = security->HasAccess(CComBSTR(right), kind, &held);
    if (FAILED(hr)) {
      check.failure = FailureText(hr);
      check.missingRight = right;
      return check;
    }
    // Only VARIANT_TRUE, which is -1, counts as held; a plain 1 does not.
    if (held != VARIANT_TRUE) {
      check.missingRight = right;
      return check;
    }
  }
  check.allowed = true;
  return check;
}

TaskDenial TaskDenialOf(const QString& caption, const TaskRightCheck& check, const QString& dataFolder) {
  TaskDenial denial;
  denial.title = QStringLiteral("Cannot Open %1").arg(caption);
  denial.text = QStringLiteral("You do not have security to run %1. Contact your system administrator.").arg(caption);
  // Without an answer from the security nothing is known about the right, so the store is not
  // consulted.
  if (!check.failure.isEmpty()) {
    denial.details = check.failure;
    return denial;
  }
  const QString kind = QString::fromLatin1(vyAuthInterfaces::kTaskRight);
  const vysuite::RightsStore store(dataFolder);
  // The refusal already stands; the store only tells a denied right from one not given.
  if (store.Denies(check.user, kind, check.missingRight)) {
    denial.details = QStringLiteral("The right \"%1\" (%2) is denied to user \"%3\" in the data folder \"%4\": "
                                    "its rights store, %5, lists it under %2\\denied for that user.")
                         .arg(check.missingRight, kind, check.user, dataFolder, store.FilePath());
    return denial;
  }
  denial.details = QStringLiteral("User \"%1\" does not hold the right \"%2\" (%3) in the data folder \"%4\". "
                                  "An administrator gives it in that folder's rights store, %5.")
                       .arg(check.user, check.missingRight, kind, dataFolder, vysuite::RightsStore::FileName());
  return denial;
}
