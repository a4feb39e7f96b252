/*
 * Puts a pipe, socket, folder or link at a path and takes it away again, so that a test can see
 * how a program meets it. PlantAt frees the name and then runs the table entry's function; the two
 * link entries lead to the third member's file, so that file has to be made first.
 */
#include "testsupport/plantings.h"

#include "testsupport/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vytest {

bool MakeSocket(const QString& path) {
  const QFileInfo at(path);
  const QByteArray name = QFile::encodeName(at.fileName());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name needs room for its closing zero: where sun_path has 108 bytes, as on Linux, 107 fit
  // and 108 are refused.
  if (static_cast<size_t>(name.size()) >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
  // Held open so that fchdir can return here: bind takes the bare name from the working folder,
  // which the whole process shares.
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int made = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool bound = false;
  if (here >= 0 && made >= 0 && ::chdir(QFile::encodeName(at.absolutePath()).constData()) == 0) {
    bound = ::bind(made, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // fchdir stands before `&& bound` so that the working folder is restored even when bind
    // failed.
    bound = ::fchdir(here) == 0 && bound;
  }
  if (made >= 0) ::close(made);  // the socket's name stays
  if (here >= 0) ::close(here);
  return bound;
}

ThirdMembersFile MakeThirdMembersFile() {
  ThirdMembersFile hers{QDir(MakeTestFolder(QStringLiteral("her folder"))).filePath(QStringLiteral("hers.txt"))};
  QFile file(hers.path);
  // An empty path tells the caller that the file could not be written in full.
  if (!file.open(QIODevice::WriteOnly) || file.write(hers.content) != hers.content.size()) hers.path.clear();
  return hers;
}

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

const Planting kPlantings[5] = {
    {"a named pipe",
     [](const QString& path, const ThirdMembersFile&) {
       return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
     }},
    {"a socket", [](const QString& path, const ThirdMembersFile&) { return MakeSocket(path); }},
    {"a folder", [](const QString& path, const ThirdMembersFile&) { return QDir().mkdir(path); }},
    {"a link", [](const QString& path, const ThirdMembersFile& hers) { return QFile::link(hers.path, path); }},
    {"a hard link",
     [](const QString& path, const ThirdMembersFile& hers) {
       // A hard link cannot cross file systems, so her file and `path` must lie on the same one.
       return ::link(QFile::encodeName(hers.path).constData(), QFile::encodeName(path).constData()) == 0;
     }},
};

bool PlantAt(const QString& path, const Planting& planting, const ThirdMembersFile& hers) {
  (void)::unlink(QFile::encodeName(path).constData());
  // unlink does not remove a folder, so one already at `path` makes this fail.
  return planting.plant(path, hers);
}

bool ClearPlanting(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  // unlink takes a link's own name and leaves her file alone; a folder falls through to rmdir,
  // which refuses one that is not empty.
  return ::unlink(name.constData()) == 0 || ::rmdir(name.constData()) == 0;
}

bool CopyWithLinks(const QString& folder, const QString& copy, const QStringList& apart) {
  // `copy` must not exist yet, or cp would put the folder inside it and the names below would not
  // be found.
  if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-al"), folder, copy}) != 0) return false;
  for (const QString& name : apart) {
    const QString copied = QDir(copy).filePath(name);
    // Removes only the second name, so the file in `folder` stays.
    if (QFileInfo::exists(copied) && !QFile::remove(copied)) return false;
  }
  return true;
}

QStringList SettingsFileNames() {
  QStringList names;
  for (const char* file : {"vysuite.ini", "control.xcf", "lookuplists.ini", "vyrights.ini"})
    names << QLatin1String(file) << QLatin1String(file) + QStringLiteral(".lock");
  return names;
}

}  // namespace vytest
