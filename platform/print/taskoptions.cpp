/*
 * Keeps each option as one text value under a key per task in the current user's registry. The
 * bytes are stored in Base64, so zeros and control bytes survive as text.
 */
#include "print/taskoptions.h"

#include "mfc/vygetapp.h"
#include "win/registry.h"

namespace {

QString TaskKey(short taskId) {
  return VYGetApp()->RegistryPath() + QStringLiteral("\\Task Options\\%1").arg(taskId);
}

QString OptionName(short option) { return QStringLiteral("Option %1").arg(option); }

}  // namespace

short xm_put_options(short taskId, short option, const QByteArray& data) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, TaskKey(taskId), &key) != ERROR_SUCCESS) return kOptionsNotStored;
  const LONG written = RegSetValueEx(key, OptionName(option), QString::fromLatin1(data.toBase64()));
  RegCloseKey(key);
  return written == ERROR_SUCCESS ? kOptionsDone : kOptionsNotStored;
}

short xm_get_options(short taskId, short option, QByteArray& data) {
  const std::optional<QString> stored = RegGetString(HKEY_CURRENT_USER, TaskKey(taskId), OptionName(option));
  // Returns before `data` is touched, so the caller's bytes stay as they were.
  if (!stored) return kOptionsMissing;
  data = QByteArray::fromBase64(stored->toLatin1());
  return kOptionsDone;
}
