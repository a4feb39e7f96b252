// What a member of a group that shares a company may put at a name another
// member's program opens, for the tests that put each in its way: a named
// pipe or a socket (an open or a read of one would wait for ever), a folder,
// a link (which would lead the program's writes anywhere) and a hard link
// to a third member's file (which its writes would empty).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace vytest {

// A third member's file elsewhere, which nothing may write through.
struct ThirdMembersFile {
  QString path;
  QByteArray content = QByteArrayLiteral("her own figures\n");
};
// Makes one in a test folder of its own.
ThirdMembersFile MakeThirdMembersFile();
// The bytes of the file at `path` ("(unreadable)" when it cannot be read).
QByteArray ContentOf(const QString& path);

// Leaves a socket at `path`, as a member may put one at a name: bound by
// its own name in its folder (a test folder's whole path may not fit in a
// socket's address), and then closed, so that nothing listens on it.
[[nodiscard]] bool MakeSocket(const QString& path);

// A thing put at a name, by what a refusal calls it ("a named pipe").
struct Planting {
  const char* what;
  std::function<bool(const QString& path, const ThirdMembersFile& hers)> plant;
};
// Each of them, once.
extern const Planting kPlantings[5];

// Puts `planting` at `path` in place of what is there (the journal that a
// file keeps between its writes is its first writer's, who may replace it).
// False when it could not be put there.
[[nodiscard]] bool PlantAt(const QString& path, const Planting& planting, const ThirdMembersFile& hers);
// Takes away what was planted at `path` (a file, a link, a pipe, a socket
// or an empty folder); false when it could not.
[[nodiscard]] bool ClearPlanting(const QString& path);

// Gives each file of `folder` (its folders' too) a second name in `copy`,
// a new folder, as a copy made with `cp -al` does; the files named in
// `apart` keep their one name.  False when the copy could not be made.
[[nodiscard]] bool CopyWithLinks(const QString& folder, const QString& copy, const QStringList& apart = {});
// The names of a company's settings files and of their lock files, for a
// copy of the data files alone.
QStringList SettingsFileNames();

}  // namespace vytest
