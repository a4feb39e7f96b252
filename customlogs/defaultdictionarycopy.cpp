#include "customlogs/defaultdictionarycopy.h"

#include "customlogs/logcolumntype.h"
#include "vycommon/descriptor.h"
#include "vycommon/guardedopen.h"
#include "vycommon/paths.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Beside the company's dictionary: "QZL.DCT.install-XXXXXX".
constexpr char kCopyFolderInfix[] = ".install-";

// Copies what `source` holds to `target`; false when it cannot be read or
// written whole.
bool CopyAll(QFile& source, QFile& target) {
  constexpr qint64 kBlock = 64 * 1024;
  while (!source.atEnd()) {
    const QByteArray block = source.read(kBlock);
    if (block.isEmpty() || target.write(block) != block.size()) return false;
  }
  return target.flush();
}

QString CompanyDictionary() { return vyPath::Dictionaries(QString::fromLatin1(kDictionaryFileName)); }

// Removes the folders that killed installs left; names the others of their
// form, which are left as they are.
void RemoveDeadInstalls() {
  for (const QString& kept : vyWorkFolder::RemoveDead(CompanyDictionary(), QLatin1String(kCopyFolderInfix)).kept)
    qWarning("The folder \"%s\" is named as the folders the default custom logs are installed from, but it was not "
             "made by this program for you (or it is another user's): it is left as it is.",
             qPrintable(kept));
}

}  // namespace

DefaultDictionaryCopy::DefaultDictionaryCopy() : folder_(CompanyDictionary(), QLatin1String(kCopyFolderInfix)) {
  // The new folder is held, so it is not taken for a dead install's.
  RemoveDeadInstalls();
}

QString DefaultDictionaryCopy::Folder() const { return vyPath::Join(folder_.Path(), QString()); }

QString DefaultDictionaryCopy::File() const {
  return vyPath::Join(folder_.Path(), QString::fromLatin1(kDictionaryFileName));
}

bool DefaultDictionaryCopy::Take(const QString& shipped, QString* why) {
  if (!folder_.IsValid()) {
    *why = folder_.Error();
    return false;
  }
  QFile source(shipped);
  if (!source.open(QIODevice::ReadOnly)) {
    *why = source.errorString();
    return false;
  }
  // Made new in the folder that was made (its descriptor), never at a name
  // that could lead elsewhere by now; as files are made, with what the
  // umask leaves of 0666, whatever the shipped file's mode (it is often
  // read-only, and the company's dictionary is written when its logs are
  // designed, by every user who shares the company).
  const QByteArray name = QFile::encodeName(QString::fromLatin1(kDictionaryFileName));
  vyDescriptor made = vyGuardedOpen::OpenAt(folder_.Descriptor(), name, O_WRONLY | O_CREAT | O_EXCL);
  if (!made.Valid()) {
    *why = QStringLiteral("the copy %1 cannot be made (%2)").arg(File(), vySystemError(errno));
    return false;
  }
  QFile copy;
  if (!copy.open(made.Get(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    *why = copy.errorString();
    return false;
  }
  if (!CopyAll(source, copy)) {
    *why = QStringLiteral("the copy %1 cannot be written (%2)")
               .arg(File(), copy.error() != QFileDevice::NoError ? copy.errorString() : source.errorString());
    return false;
  }
  if (::fsync(made.Get()) != 0) {
    *why = QStringLiteral("the copy %1 cannot be written (%2)").arg(File(), vySystemError(errno));
    return false;
  }
  return true;
}

bool DefaultDictionaryCopy::PutInPlace(const QString& target, QString* why) {
  // Moved from the folder that was made (its descriptor), whatever its
  // name leads to by now; the rename replaces the company's dictionary in
  // one step.
  const QByteArray name = QFile::encodeName(QString::fromLatin1(kDictionaryFileName));
  if (::renameat(folder_.Descriptor(), name.constData(), AT_FDCWD, QFile::encodeName(target).constData()) == 0)
    return true;
  *why = vySystemError(errno);
  return false;
}
