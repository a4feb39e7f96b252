#include "vycommon/settingsfiles.h"

#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/plainnames.h"

#include <QFile>
#include <QSettings>

#include <cerrno>
#include <sys/stat.h>

namespace vyioSettingsFiles {
namespace {

// The name of the lock file QSettings writes a settings file under.
QString LockFileOf(const QString& path) { return path + QStringLiteral(".lock"); }

QString Whose(const struct stat& entry) { return vyioModes::UserName(entry.st_uid); }

// Why what stands at the settings file's name is not read: a link, no file
// at all, or a file too large; empty for a plain file of a fitting size.
QString RefusalOf(const QString& path, const struct stat& entry) {
  if (S_ISLNK(entry.st_mode))
    return QStringLiteral("\"%1\" is a link of %2's, which is never followed to read or write settings: it could lead "
                          "them anywhere. Move it away and put the settings file itself in its place.")
        .arg(path, Whose(entry));
  if (!S_ISREG(entry.st_mode))
    return QStringLiteral("\"%1\" is %2 of %3's, not a settings file, and is never opened as one: only a plain file "
                          "is. Move it away and start again.")
        .arg(path, vyioPlainNames::WhatIsAt(entry.st_mode), Whose(entry));
  if (entry.st_size > kLargestSettingsFile)
    return QStringLiteral("\"%1\" is %2's and holds %3 bytes, more than a settings file takes (%4 bytes at most), "
                          "so it is never read. Move it away and start again.")
        .arg(path, Whose(entry))
        .arg(entry.st_size)
        .arg(kLargestSettingsFile);
  return {};
}

// What stands at the settings file's name, looked at through a descriptor
// of the file itself once it is seen to be a plain file: never opened
// through a link, nor waiting on a pipe put in its place meanwhile (a
// device is never opened at all).
QString FileRefusal(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat entry {};
  if (::lstat(name.constData(), &entry) != 0) return {};  // nothing there, or nothing this user may open
  if (const QString why = RefusalOf(path, entry); !why.isEmpty()) return why;
  const vyDescriptor file(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // A link put in its place meanwhile is looked at again.
  if (!file.Valid()) return errno == ELOOP && ::lstat(name.constData(), &entry) == 0 ? RefusalOf(path, entry) : QString();
  return ::fstat(file.Get(), &entry) == 0 ? RefusalOf(path, entry) : QString();
}

QString LockFileRefusal(const QString& path) {
  const QString lockFile = LockFileOf(path);
  struct stat entry {};
  if (::lstat(QFile::encodeName(lockFile).constData(), &entry) != 0 || S_ISREG(entry.st_mode)) return {};
  return QStringLiteral("\"%1\" stands in its way: settings are written under a lock file of that name, and %2 of "
                        "%3's is there, which is never opened as one. Move it away and start again.")
      .arg(lockFile, vyioPlainNames::WhatIsAt(entry.st_mode), Whose(entry));
}

}  // namespace

QString Refusal(const QString& path, Use use) {
  QString why = FileRefusal(path);
  if (why.isEmpty() && use == Use::Write) why = LockFileRefusal(path);
  return why;
}

std::unique_ptr<QSettings> Open(const QString& path, Use use, QString* refusal) {
  const QString why = Refusal(path, use);
  if (refusal) *refusal = why;
  if (!why.isEmpty()) return nullptr;
  return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

}  // namespace vyioSettingsFiles
