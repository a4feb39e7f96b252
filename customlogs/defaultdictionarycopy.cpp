#include "customlogs/defaultdictionarycopy.h"

#include "customlogs/logcolumntype.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// In the company's dictionaries folder.
constexpr char kCopyFolderName[] = "QZL.DCT.install";
}  // namespace

DefaultDictionaryCopy::DefaultDictionaryCopy() : folder_(vyPath::Dictionaries(QString::fromLatin1(kCopyFolderName))) {
  (void)QDir(folder_).removeRecursively();
}

DefaultDictionaryCopy::~DefaultDictionaryCopy() { (void)QDir(folder_).removeRecursively(); }

QString DefaultDictionaryCopy::Folder() const { return vyPath::Join(folder_, QString()); }

QString DefaultDictionaryCopy::File() const { return vyPath::Join(folder_, QString::fromLatin1(kDictionaryFileName)); }

bool DefaultDictionaryCopy::Take(const QString& shipped, QString* why) {
  if (!QDir().mkpath(folder_)) {
    *why = QStringLiteral("the folder %1 cannot be made").arg(folder_);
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
  // rename() replaces the company's dictionary in one step.
  if (std::rename(QFile::encodeName(File()).constData(), QFile::encodeName(target).constData()) == 0) return true;
  *why = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}
