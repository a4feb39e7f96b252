/*
 * Stores per-user values below one fixed registry path, opening and closing the key within each
 * call. Reads and removals open an existing key, while writes create it when needed. Callers see
 * missing values as an empty optional and failed writes as false.
 */
#include "suite/preferences.h"

#include "win/registry.h"

namespace vysuite {
namespace {

QString registryKey(const QString& key) { return QStringLiteral("Software\\Brackwater\\Preferences\\") + key; }

// An open key, closed when it goes.
class OpenKey {
 public:
  OpenKey(const QString& key, bool create) {
    const QString path = registryKey(key);
    // Only the create form adds a missing key, so reading a preference does not leave an empty key
    // behind.
    status_ = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path, &key_) : RegOpenKeyEx(HKEY_CURRENT_USER, path, &key_);
  }
  ~OpenKey() {
    // A key that failed to open has no handle to close.
    if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  bool IsOpen() const { return status_ == ERROR_SUCCESS; }
  HKEY Key() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LONG status_ = ERROR_FILE_NOT_FOUND;
};

}  // namespace

std::optional<QString> UserPreferences::Text(const QString& key, const QString& name) {
  const OpenKey open(key, false);
  DWORD type = 0;
  QString text;
  // The stored type must match exactly: a number kept under this name is reported as absent, not
  // converted to text.
  if (!open.IsOpen() || RegQueryValueEx(open.Key(), name, &type, &text, nullptr) != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  return text;
}

std::optional<long> UserPreferences::Number(const QString& key, const QString& name) {
  const OpenKey open(key, false);
  DWORD type = 0;
  DWORD number = 0;
  if (!open.IsOpen() || RegQueryValueEx(open.Key(), name, &type, nullptr, &number) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  // Going through 32 bits restores the sign: a stored 0xFFFFFFFF comes back as -1, even where long
  // has 64 bits and a direct cast would give 4294967295.
  return static_cast<long>(static_cast<std::int32_t>(number));
}

bool UserPreferences::SetText(const QString& key, const QString& name, const QString& text) {
  const OpenKey open(key, true);
  return open.IsOpen() && RegSetValueEx(open.Key(), name, text) == ERROR_SUCCESS;
}

bool UserPreferences::SetNumber(const QString& key, const QString& name, long number) {
  const OpenKey open(key, true);
  return open.IsOpen() && RegSetValueEx(open.Key(), name, static_cast<DWORD>(number)) == ERROR_SUCCESS;
}

bool UserPreferences::Remove(const QString& key, const QString& name) {
  const OpenKey open(key, false);
  // With no key there is no value to remove, which counts as success.
  if (!open.IsOpen()) return true;
  const LONG status = RegDeleteValue(open.Key(), name);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace vysuite
