#include "customlogs/defaultdictionarycopy.h"

#include "customlogs/logcolumntype.h"
#include "vycommon/paths.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

namespace {

// Beside the company's dictionary: "QZL.DCT.install-XXXXXX".
constexpr char kCopyFolderInfix[] = ".install-";

QString CompanyDictionary() { return vyPath::Dictionaries(QString::fromLatin1(kDictionaryFileName)); }

// Removes the folders that killed installs left; names the others of their
// form, which are left as they are.
void RemoveDeadInstalls() {
  for (const QString& kept : vyWorkFolder::RemoveDead(CompanyDictionary(), QLatin1String(kCopyFolderInfix)).kept)
    qWarning("The folder \"%s\" is named as the folders the default custom logs are installed from, but it was not "
             "made by this program: it is left as it is.",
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
  if (!source.copy(File())) {
    *why = source.errorString();
    return false;
  }
  // A copy of a read-only file is read-only too; the company's dictionary
  // is written when its logs are designed.
  if (!QFile::setPermissions(File(), QFile::permissions(File()) | QFileDevice::WriteOwner)) {
    *why = QStringLiteral("the copy %1 cannot be made writable").arg(File());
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
  *why = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}
