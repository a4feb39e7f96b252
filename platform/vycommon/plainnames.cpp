#include "vycommon/plainnames.h"

#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/groupconnection.h"
#include "vycommon/guardedopen.h"
#include "vycommon/journals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace vyioPlainNames {
namespace {

// Where the file's journal holds the name of its commit's super-journal:
// the name's length, its checksum and the journal's magic number end it.
constexpr qint64 kTrailerSize = 16;
constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// What a name holds, as lstat tells it; nothing when there is nothing to
// open there (nor anything that this user could open).
std::optional<struct stat> EntryAt(const QString& path) {
  struct stat entry {};
  if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) return std::nullopt;
  return entry;
}

// "a named pipe of bob's": what stands at a name and whose it is.
QString WhatAndWhose(const struct stat& entry) {
  return QStringLiteral("%1 of %2's").arg(WhatIsAt(entry.st_mode), vyioModes::UserName(entry.st_uid));
}

Obstacle At(const QString& path, const struct stat& entry, const QString& why) {
  return Obstacle{path, S_ISLNK(entry.st_mode), why};
}

// A plain file opened to be read: never through a link, nor waiting on
// anything put in its place meanwhile.  Invalid for anything else.
vyDescriptor OpenPlain(const QString& path, struct stat* opened) {
  vyDescriptor file = vyGuardedOpen::Open(path, O_RDONLY);
  if (file.Valid() && ::fstat(file.Get(), opened) != 0) return vyDescriptor();
  return file;
}

// The super-journal that the journal open at `journal` names, read as the
// storage engine reads it when it plays the journal back: a journal left by
// a commit of several files that did not end names its super-journal at its
// end.  Empty when it names none (or would not be played back: its first
// byte is zero).
QByteArray SuperJournalNamedIn(int journal, qint64 size) {
  unsigned char first = 0;
  if (size <= kTrailerSize || ::pread(journal, &first, 1, 0) != 1 || first == 0) return {};
  std::array<unsigned char, kTrailerSize> trailer{};
  if (::pread(journal, trailer.data(), trailer.size(), size - kTrailerSize) != kTrailerSize ||
      std::memcmp(trailer.data() + 8, kJournalMagic.data(), kJournalMagic.size()) != 0)
    return {};
  const quint32 length = qFromBigEndian<quint32>(trailer.data());
  quint32 checksum = qFromBigEndian<quint32>(trailer.data() + 4);
  if (length == 0 || length > PATH_MAX || length > size - kTrailerSize) return {};
  QByteArray name(static_cast<qsizetype>(length), '\0');
  if (::pread(journal, name.data(), length, size - kTrailerSize - length) != static_cast<ssize_t>(length)) return {};
  // The engine sums the name's bytes as signed characters; a name whose sum
  // does not match is taken as none.
  for (const char byte : name) checksum -= static_cast<quint32>(static_cast<signed char>(byte));
  if (checksum != 0) return {};
  const qsizetype end = name.indexOf('\0');
  return end < 0 ? name : name.left(end);
}

// The journals that a super-journal lists, each ended by a NUL; nothing
// when it cannot be read here (nor then by the storage engine).
std::optional<QList<QByteArray>> JournalsListedIn(const QString& superJournal) {
  struct stat opened {};
  const vyDescriptor file = OpenPlain(superJournal, &opened);
  if (!file.Valid() || opened.st_size > vyioJournals::kLargestSuperJournal) return std::nullopt;
  QByteArray text(static_cast<qsizetype>(opened.st_size), '\0');
  if (::pread(file.Get(), text.data(), static_cast<size_t>(text.size()), 0) != text.size()) return std::nullopt;
  QList<QByteArray> journals = text.split('\0');
  journals.removeAll(QByteArray());
  return journals;
}

// The super-journal that the file's journal names, and the journals that
// it lists: the names a playback of the journal opens.
std::optional<Obstacle> InTheCommitOf(const QString& journal) {
  struct stat opened {};
  const vyDescriptor file = OpenPlain(journal, &opened);
  if (!file.Valid()) return std::nullopt;  // nothing the engine could play back either
  const QString superJournal = QFile::decodeName(SuperJournalNamedIn(file.Get(), opened.st_size));
  if (superJournal.isEmpty()) return std::nullopt;
  const std::optional<struct stat> entry = EntryAt(superJournal);
  if (!entry) return std::nullopt;
  const QString named =
      QStringLiteral("\"%1\" stands in its way: the journal \"%2\" names it as the super-journal of a commit that "
                     "did not end, and ")
          .arg(superJournal, journal);
  if (!S_ISREG(entry->st_mode))
    return At(superJournal, *entry,
              named + WhatAndWhose(*entry) +
                  QStringLiteral(" is there, which is never opened as one. Move it away and start again."));
  // The engine would read it whole, and open every journal it lists.
  if (entry->st_size > vyioJournals::kLargestSuperJournal)
    return At(superJournal, *entry,
              named + QStringLiteral("a file of %1 bytes of %2's is there, more than a super-journal holds, which is "
                                     "never read as one. Move it away and start again.")
                          .arg(entry->st_size)
                          .arg(vyioModes::UserName(entry->st_uid)));
  const std::optional<QList<QByteArray>> listed = JournalsListedIn(superJournal);
  if (!listed) return std::nullopt;
  for (const QByteArray& name : *listed) {
    const QString listedJournal = QFile::decodeName(name);
    const std::optional<struct stat> other = EntryAt(listedJournal);
    if (!other || S_ISREG(other->st_mode)) continue;
    return At(listedJournal, *other,
              QStringLiteral("\"%1\" stands in its way: the super-journal \"%2\", which the journal \"%3\" names, "
                             "lists it as a journal of the same commit, and %4 is there, which is never opened as one. "
                             "Move it away and start again.")
                  .arg(listedJournal, superJournal, journal, WhatAndWhose(*other)));
  }
  return std::nullopt;
}

// A name the layer uses beside a data file, and what for.
struct Companion {
  QString path;
  const char* role;
};

}  // namespace

QString WhatIsAt(mode_t mode) {
  if (S_ISLNK(mode)) return QStringLiteral("a link");
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  return QStringLiteral("something other than a file");
}

std::optional<Obstacle> Find(const QString& dataFilePath) {
  const QFileInfo file(dataFilePath);
  const QString canonicalFolder = QFileInfo(file.absolutePath()).canonicalFilePath();
  const QDir folder(canonicalFolder.isEmpty() ? file.absolutePath() : canonicalFolder);
  const QString path = folder.filePath(file.fileName());
  if (const std::optional<struct stat> entry = EntryAt(path)) {
    if (S_ISLNK(entry->st_mode))
      return At(path, *entry,
                QStringLiteral("\"%1\" is a link to \"%2\", which is never opened as a data file: a link at a data "
                               "file's name could lead its writes anywhere. Move it away (it is %3's) and start again.")
                    .arg(path, QFileInfo(path).symLinkTarget(), vyioModes::UserName(entry->st_uid)));
    if (!S_ISREG(entry->st_mode))
      return At(path, *entry,
                QStringLiteral("\"%1\" is %2, not a data file, and is never opened as one: only a plain file is. "
                               "Move it away and start again.")
                    .arg(path, WhatAndWhose(*entry)));
  }
  const QString journal = path + QStringLiteral("-journal");
  const QString anchor = folder.filePath(QLatin1String(vyioGroupConnection::kAnchorName));
  // The anchor is never written, yet any member may write it: its journal
  // is looked at as the file's is.
  const QString anchorJournal = anchor + QStringLiteral("-journal");
  const Companion companions[] = {
      {journal, "the data file keeps its journal under that name"},
      {path + QStringLiteral(".lck"), "the data file keeps its lock file under that name"},
      {anchor, "the data files of the folder commit their changes together through a file of that name"},
      {anchorJournal,
       "the data files of the folder commit their changes together through a file whose journal has that name"}};
  for (const Companion& companion : companions) {
    const std::optional<struct stat> entry = EntryAt(companion.path);
    if (!entry || S_ISREG(entry->st_mode)) continue;
    return At(companion.path, *entry,
              QStringLiteral("\"%1\" stands in its way: %2, and %3 is there, which is never opened as one. Move it "
                             "away and start again.")
                  .arg(companion.path, QLatin1String(companion.role), WhatAndWhose(*entry)));
  }
  for (const QString& played : {journal, anchorJournal}) {
    // A journal too short to name a super-journal (the empty one a file
    // keeps between its writes) is not opened.
    const std::optional<struct stat> kept = EntryAt(played);
    if (!kept || kept->st_size <= kTrailerSize) continue;
    if (auto obstacle = InTheCommitOf(played)) return obstacle;
  }
  return std::nullopt;
}

}  // namespace vyioPlainNames
