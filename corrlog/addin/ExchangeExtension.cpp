/*
 * Registers the mail-client extension under the Exchange client key, installs its configuration
 * file in Office's add-ins folder, and takes both away again. Set-up writes the registry values
 * first and then asks OfficeAddinsFolder for the target; the file is copied before it is edited,
 * as the edit works on the copy. Removal is two separate calls, one for the values and one for the
 * file, which is found through the same folder lookup.
 */
#include "ExchangeExtension.h"

#include "AddinSettings.h"

#include "win/registry.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

constexpr std::array kOfficePrograms{"Winword.exe", "Outlook.exe", "Excel.exe"};
// Newest first, as FirstKeysString stops at the first key that opens.
constexpr std::array kOfficeVersions{"15.0", "14.0", "12.0", "11.0"};
constexpr char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr char kOfficeKey[] = "Software\\Microsoft\\Office\\";

// A key that closes itself.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // For the open and create calls to fill, once per Key: a second handle would overwrite the
  // first, which would then stay open.
  HKEY* Slot() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The string `name` of the first of `keys` that opens below `root`; nothing
// when none opens or the value is missing.
std::optional<QString> FirstKeysString(HKEY root, const QStringList& keys, const QString& name) {
  for (const QString& path : keys) {
    Key key;
    if (RegOpenKeyEx(root, path, key.Slot()) != ERROR_SUCCESS) continue;
    // The first key that opens decides, even if it lacks the value: when 15.0 opens without one,
    // 14.0 is not tried.
    return RegGetString(key.get(), {}, name);
  }
  return std::nullopt;
}

QString ExtensionPathBeside(const QString& addinPath) {
  return addinPath.left(addinPath.lastIndexOf('/') + 1) + QString::fromLatin1(kPostkeelLibrary);
}

// A file's attributes: its mode, without what this user may do with it.
QFileDevice::Permissions AttributesOf(const QString& path) {
  // The user bits depend on who is asking, so they are masked out before the rest is put on a
  // file.
  return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Copies the configuration file over the target (and drops the old one).
bool CopyConfig(const QString& source, const QString& target, const QString& old) {
  // QFile::copy does not overwrite, so the target must go first, and a read-only file may refuse
  // removal until it is writable.
  if (QFile::exists(target)) {
    QFile::setPermissions(target, AttributesOf(target) | QFileDevice::WriteOwner);
    QFile::remove(target);
  }
  // The copy keeps the source's attributes, a read-only one too.
  const bool copied = QFile::copy(source, target) && QFile::setPermissions(target, AttributesOf(source));
  if (QFile::exists(old)) QFile::remove(old);
  return copied;
}

// Points the target file at the extension; a read-only file is made
// writable for the edit and read-only again after it.
void EditConfig(const QString& target, const QString& extensionPath) {
  if (!QFile::exists(target)) return;
  const QFileDevice::Permissions kept = AttributesOf(target);
  const bool readOnly = !(kept & QFileDevice::WriteOwner);
  if (readOnly) QFile::setPermissions(target, kept | QFileDevice::WriteOwner);
  QFile file(target);
  if (file.open(QIODevice::ReadWrite)) {
    const QByteArray old = file.readAll();
    const QByteArray edited = PointConfigAt(old, extensionPath);
    if (edited != old) {
      // Emptied first: a shorter text would otherwise leave the end of the old one behind it.
      file.resize(0);
      file.write(edited);
    }
    file.close();
  }
  if (readOnly) QFile::setPermissions(target, kept);
}

}  // namespace

// Path and the folder name are joined without a separator, so Path has to end in one: "C:/Office/"
// and "Addins" give "C:/Office/Addins/". On failure the output is not touched.
HRESULT OfficeAddinsFolder(QString* folder) {
  QStringList programKeys;
  for (const char* program : kOfficePrograms) programKeys << QString::fromLatin1(kAppPathsKey) + QString::fromLatin1(program);
  const std::optional<QString> programFolder = FirstKeysString(HKEY_LOCAL_MACHINE, programKeys, QStringLiteral("Path"));
  if (!programFolder || programFolder->isEmpty()) return E_FAIL;
  QStringList versionKeys;
  for (const char* version : kOfficeVersions)
    versionKeys << QString::fromLatin1(kOfficeKey) + QString::fromLatin1(version) + QStringLiteral("\\Common\\General");
  const std::optional<QString> addins = FirstKeysString(HKEY_CURRENT_USER, versionKeys, QStringLiteral("Addins"));
  if (!addins || addins->isEmpty()) return E_FAIL;
  *folder = *programFolder + *addins + '/';
  return S_OK;
}

QByteArray PointConfigAt(const QByteArray& config, const QString& extensionPath) {
  const qsizetype path = config.indexOf("Path=");
  if (path < 0) return config;
  const qsizetype library = config.indexOf(".dll", path);
  if (library < 0) return config;
  // For Path="old.dll";1 at the start of the text, keep goes from 5 to 6 past the quote and
  // library is 9; the text from 13 on, the closing quote and ;1, is kept.
  qsizetype keep = path + 5;
  // The quote that opens the old path stays; anything else is the path.
  if (keep < library && (config.at(keep) == '"' || config.at(keep) == '\'')) ++keep;
  return config.left(keep) + extensionPath.toUtf8() + config.mid(library + 4);
}

HRESULT SetupExchangeExtension(const QString& addinPath) {
  Key extensions;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, QString::fromLatin1(kExchangeExtensionsKey), extensions.Slot()) != ERROR_SUCCESS)
    return S_OK;
  const QString extensionPath = ExtensionPathBeside(addinPath);
  RegSetValueEx(extensions.get(), QString::fromLatin1(kPostkeelValue), QStringLiteral("4.0;") + extensionPath + QStringLiteral(";1"));
  RegSetValueEx(extensions.get(), QString::fromLatin1(kOutlookSetupExtensionValue), QString::fromLatin1(kOutlookSetupExtension));

  QString folder;
  // The registry values are already written and stay so, with or without Office.
  if (FAILED(OfficeAddinsFolder(&folder))) return S_OK;
  const std::optional<QString> systemDirectory =
      RegGetString(HKEY_LOCAL_MACHINE, QString::fromLatin1(kSuiteGeneralKey), QString::fromLatin1(kSystemDirectoryValue));
  if (!systemDirectory || systemDirectory->isEmpty()) return E_FAIL;
  const QString source = *systemDirectory + QStringLiteral("/Misc/") + QString::fromLatin1(kPostkeelConfig);
  const QString target = folder + QString::fromLatin1(kPostkeelConfig);
  CopyConfig(source, target, folder + QString::fromLatin1(kPostkeelOldConfig));
  EditConfig(target, extensionPath);
  return S_OK;
}

void RemoveExchangeExtensionValues() {
  Key extensions;
  // Opens rather than creates, so the removal does not bring a missing key into being.
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, QString::fromLatin1(kExchangeExtensionsKey), extensions.Slot()) != ERROR_SUCCESS)
    return;
  RegDeleteValue(extensions.get(), QString::fromLatin1(kPostkeelValue));
  RegSetValueEx(extensions.get(), QString::fromLatin1(kOutlookSetupExtensionValue), QString::fromLatin1(kOutlookSetupExtension));
}

HRESULT RemoveExchangeExtensionConfig() {
  QString folder;
  if (FAILED(OfficeAddinsFolder(&folder))) return E_FAIL;
  // A file that is not there is no failure: the result is S_OK once the folder is known.
  QFile::remove(folder + QString::fromLatin1(kPostkeelConfig));
  return S_OK;
}
