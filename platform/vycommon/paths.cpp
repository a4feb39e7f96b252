/*
 * Works out which folders the data and the default data live in, and builds and corrects paths to
 * the files inside them. A folder set at run time comes first, then the environment variable, then
 * the per-user folder, and that fallback is looked up again on each call. Both set folders are
 * process-wide strings behind one mutex, which is held just while a string is compared, copied or
 * replaced.
 */
#include "vycommon/paths.h"

#include "win/userfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QUtf8StringView>
#include <mutex>

namespace {

std::mutex& FolderMutex() {
  static std::mutex mutex;
  return mutex;
}

QString& ChosenFolder() {
  static QString folder;
  return folder;
}

}  // namespace

QString vyPath::DataFolder(const QString&) {
  {
    std::lock_guard lock(FolderMutex());
    if (!ChosenFolder().isEmpty()) return ChosenFolder();
  }
  return QDir::cleanPath(OverridableUserFolder("VY_DATA_ROOT", UserFolderKind::Data, "data"));
}

void vyPath::SetDataFolder(const QString& folder) {
  std::lock_guard lock(FolderMutex());
  // The folder kept already (a data connection's scope entered or left in
  // the folder that is current): cleaning it again would give it back.
  if (folder == ChosenFolder()) return;
  // An empty folder withdraws the choice, so DataFolder goes back to its fallback. Otherwise
  // "a/b/../c/" is kept as "a/c".
  ChosenFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

bool vyPath::IsUtf8Text(const QByteArray& bytes) { return QUtf8StringView(bytes).isValidUtf8(); }

bool vyPath::DataRootIsText(QString* error) {
  const QByteArray root = qgetenv("VY_DATA_ROOT");
  // An unset variable gives empty bytes, which are valid UTF-8, so the fallback folder passes as
  // well.
  if (IsUtf8Text(root)) return true;
  if (error)
    *error = QStringLiteral("The folder named by VY_DATA_ROOT (\"%1\") is not UTF-8 text; it cannot be opened.")
                 .arg(QString::fromUtf8(root));
  return false;
}

namespace {

QString& ChosenDefaultFolder() {
  static QString folder;
  return folder;
}

}  // namespace

void vyPath::SetDefaultDataFolder(const QString& folder) {
  std::lock_guard lock(FolderMutex());
  // Kept exactly as given, without the cleaning that SetDataFolder does.
  ChosenDefaultFolder() = folder;
}

QString vyPath::DefaultData(const QString& name) {
  QString folder;
  {
    std::lock_guard lock(FolderMutex());
    folder = ChosenDefaultFolder();
  }
  if (folder.isEmpty()) folder = QDir::cleanPath(OverridableUserFolder("VY_DEFAULT_DATA", UserFolderKind::Data, "defaultdata"));
  return name.isEmpty() ? folder : Join(folder, name);
}

QString vyPath::Dictionaries(const QString& name) {
  return name.isEmpty() ? DataFolder() : Join(DataFolder(), name);
}

QString vyPath::Join(const QString& folder, const QString& name) {
  QString left = QDir::fromNativeSeparators(folder);
  QString right = QDir::fromNativeSeparators(name);
  // Outside Windows fromNativeSeparators leaves backslashes alone, so they are replaced here.
  left.replace(u'\\', u'/');
  right.replace(u'\\', u'/');
  // Returns before the leading slashes are stripped, so an absolute name stays absolute when there
  // is no folder. With a folder, "data\" and "\a\b" give "data/a/b".
  if (left.isEmpty()) return right;
  while (right.startsWith(u'/')) right.remove(0, 1);
  if (!left.endsWith(u'/')) left += u'/';
  return left + right;
}

QString vyPath::ResolveExisting(const QString& path) {
  const QFileInfo info(path);
  if (info.exists()) return path;
  const QDir folder = info.dir();
  if (!folder.exists()) return path;
  const QString wanted = info.fileName();
  const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
  // Only the last part of the path is matched without case; the folder must already be spelt as on
  // disk. Of several names that differ only in case, the first listed is taken.
  for (const QString& entry : entries)
    if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
  return path;
}
