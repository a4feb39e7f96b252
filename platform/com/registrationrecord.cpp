/*
 * Skips registering server libraries whose files and hives are unchanged, using a JSON record in
 * the registry's root folder. Constructing the record loads the stored identities only if the
 * three hive digests still match. RegisterChangedServerLibraries then passes over each path that
 * stands, registers the others in one batch, and saves once that batch has succeeded.
 */
#include "com/registrationrecord.h"

#include "com/runtime.h"
#include "win/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

// The identity of the file at `path` as text; empty when there is none.
QString fileIdentity(const QString& path) {
  struct stat info {};
  if (stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  // Inode 12, size 4096 and times 5 s 7 ns and 5 s 9 ns give "12:4096:5.7:5.9"; the text is only
  // compared for equality.
  return QStringLiteral("%1:%2:%3.%4:%5.%6")
      .arg(info.st_ino)
      .arg(info.st_size)
      .arg(info.st_mtim.tv_sec)
      .arg(info.st_mtim.tv_nsec)
      .arg(info.st_ctim.tv_sec)
      .arg(info.st_ctim.tv_nsec);
}

QJsonObject hiveDigests() {
  return {{QStringLiteral("HKCR"), QString::fromLatin1(RegHiveDigest(HKEY_CLASSES_ROOT))},
          {QStringLiteral("HKCU"), QString::fromLatin1(RegHiveDigest(HKEY_CURRENT_USER))},
          {QStringLiteral("HKLM"), QString::fromLatin1(RegHiveDigest(HKEY_LOCAL_MACHINE))}};
}

QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

}  // namespace

ServerRegistrationRecord::ServerRegistrationRecord() {
  QFile file(FilePath());
  if (!file.open(QIODevice::ReadOnly)) return;
  // Malformed content parses to an empty object, which cannot match the three digests, so the
  // record starts empty.
  const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
  // Servers recorded under hives that have changed since are forgotten:
  // their registrations may be gone.
  if (record.value(QStringLiteral("hives")).toObject() != hiveDigests()) return;
  const QJsonObject servers = record.value(QStringLiteral("servers")).toObject();
  for (auto it = servers.begin(); it != servers.end(); ++it) servers_.insert(it.key(), it.value().toString());
}

bool ServerRegistrationRecord::Stands(const QString& path) const {
  const QString identity = fileIdentity(path);
  // Without the empty check, a missing file would equal the empty string looked up for an
  // unrecorded path and would stand.
  return !identity.isEmpty() && servers_.value(canonical(path)) == identity;
}

void ServerRegistrationRecord::Note(const QString& path) {
  const QString identity = fileIdentity(path);
  if (identity.isEmpty()) return;
  servers_.insert(canonical(path), identity);
  changed_ = true;
}

bool ServerRegistrationRecord::Save() {
  if (!changed_) return true;
  QJsonObject servers;
  for (auto it = servers_.begin(); it != servers_.end(); ++it) servers.insert(it.key(), it.value());
  // The digests are taken here, after the batch, so that they include the registrations just
  // written; earlier ones would mismatch at the next start.
  const QJsonObject record{{QStringLiteral("hives"), hiveDigests()}, {QStringLiteral("servers"), servers}};
  QDir().mkpath(QFileInfo(FilePath()).path());
  // QSaveFile replaces the old record only on commit, so a failed write leaves it intact.
  QSaveFile file(FilePath());
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
  if (file.commit()) {
    changed_ = false;
    return true;
  }
  return false;
}

QString ServerRegistrationRecord::FilePath() {
  return QDir(RegistryRootFolder()).filePath(QStringLiteral("registrations.json"));
}

HRESULT RegisterChangedServerLibraries(const QStringList& paths) {
  ServerRegistrationRecord record;
  const HRESULT hr = InOneRegistryBatch([&] {
    for (const QString& path : paths) {
      if (record.Stands(path)) continue;
      const HRESULT registered = RegisterServerLibrary(path);
      if (FAILED(registered)) return registered;
      // Any other success code goes unnoted, so that server is registered again next time.
      if (registered == S_OK) record.Note(path);
    }
    return S_OK;
  });
  // Written only once the batch has reached the hives.
  if (SUCCEEDED(hr)) (void)record.Save();
  return hr;
}
