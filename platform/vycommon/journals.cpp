#include "vycommon/journals.h"

#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/filestamp.h"
#include "vycommon/guardedopen.h"
#include "vycommon/plainnames.h"
#include "vycommon/sqlitecall.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QString kJournalSuffix = QStringLiteral("-journal");
const QByteArray kJournalSuffixName = QByteArrayLiteral("-journal");
// The names SQLite gives the super-journals of the groups' commits.
const QString kSuperJournalPrefix = QStringLiteral("groups.vyio-mj");

// The write lock of one data file, through a connection of its own: while
// it is held no other writer is in a transaction on the file, and taking it
// has rolled back the file's hot journal, if it had one.
class WriteLock {
 public:
  explicit WriteLock(const QString& path) {
    constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, kFlags, nullptr) != SQLITE_OK)
      return;
    held_ = vyiosql::Exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK;
  }
  ~WriteLock() {
    if (held_) vyiosql::Exec(db_, "ROLLBACK");
    sqlite3_close_v2(db_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool Held() const { return held_; }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

// The data folder, named through a descriptor: each file of it is reached
// by its name in the folder and never through a link in its place, so that
// nothing a tidy-up touches is outside the folder.  The folder's path is
// the one SQLite gives its files (every link in it resolved).
class DataFolder {
 public:
  explicit DataFolder(const QString& path)
      : path_(path), fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  bool Valid() const { return fd_.Valid(); }
  const QString& Path() const { return path_; }
  QString PathOf(const QByteArray& name) const { return path_ + QLatin1Char('/') + QFile::decodeName(name); }

  enum class Entry { None, PlainFile, Other };
  // What the folder holds under a name: nothing, a plain file (and what
  // the system tells of it), or something else (a link, a folder, a device).
  Entry Holds(const QByteArray& name, struct stat* plain = nullptr) const {
    struct stat entry {};
    if (::fstatat(fd_.Get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? Entry::None : Entry::Other;
    if (!S_ISREG(entry.st_mode)) return Entry::Other;
    if (plain) *plain = entry;
    return Entry::PlainFile;
  }
  // Opens a plain file of the folder, never through a link, nor waiting on
  // a pipe put in its place; an invalid descriptor for anything else.
  vyDescriptor OpenPlain(const QByteArray& name, int access) const {
    return vyGuardedOpen::OpenAt(fd_.Get(), name, access);
  }
  void Remove(const QByteArray& name) const { (void)::unlinkat(fd_.Get(), name.constData(), 0); }
  // See vyGuardedOpen::FreeNameOfSharedEmptyFile; the caller keeps every
  // program from using the file meanwhile.
  bool FreeNameOfSharedEmptyFile(const QByteArray& name) const {
    return vyGuardedOpen::FreeNameOfSharedEmptyFile(fd_.Get(), name, [](int) { return true; });
  }

  // Calls `each` with the name of every entry; false when the folder cannot
  // be read.  Every writer's open looks at its folder, so it is read with
  // readdir, at a fraction of the cost of QDir's listing.
  template <typename Each>
  bool EachName(Each each) const {
    return vyEachNameIn(fd_.Get(), each);
  }

  // The name of a file of this folder in a path SQLite gives (a journal a
  // super-journal names); empty for a path outside the folder.
  QByteArray NameIn(const QString& path) const {
    const QFileInfo info(path);
    return info.path() == path_ ? QFile::encodeName(info.fileName()) : QByteArray();
  }

 private:
  QString path_;
  vyDescriptor fd_;
};

// Empties the journal of a data file whose write lock is held: what is left
// in it is nothing SQLite will ever play back.  Only a plain file in the
// journal's place is emptied, through a descriptor of its own.
void EmptyJournal(const DataFolder& folder, const QByteArray& dataFileName) {
  const vyDescriptor journal = folder.OpenPlain(dataFileName + kJournalSuffixName, O_WRONLY);
  if (journal.Valid()) (void)::ftruncate(journal.Get(), 0);
}

// An empty journal of other names too (a copy of the folder made with
// `cp -al` gives it one) is never written, as a journal's name keeps to one
// file: its name is freed for the storage engine to make the journal anew,
// while the file's write lock is held, so that no writer has it open.
void FreeNameOfEmptyJournal(const DataFolder& folder, const QString& dataFilePath, const QByteArray& journal) {
  const WriteLock lock(dataFilePath);
  if (lock.Held()) (void)folder.FreeNameOfSharedEmptyFile(journal);
}

// The journals a super-journal names (NUL-separated paths); nothing when it
// cannot be read whole, or is too large to be one.
std::optional<QStringList> NamedJournals(const DataFolder& folder, const QByteArray& superJournal) {
  struct stat info {};
  if (folder.Holds(superJournal, &info) != DataFolder::Entry::PlainFile ||
      info.st_size > vyioJournals::kLargestSuperJournal)
    return std::nullopt;
  const qint64 size = info.st_size;
  const vyDescriptor file = folder.OpenPlain(superJournal, O_RDONLY);
  QByteArray text(static_cast<qsizetype>(size), '\0');
  if (!file.Valid() || ::pread(file.Get(), text.data(), static_cast<size_t>(text.size()), 0) != text.size())
    return std::nullopt;
  QStringList journals;
  for (const QByteArray& name : text.split('\0'))
    if (name.endsWith(kJournalSuffixName)) journals << QString::fromUtf8(name);
  return journals;
}

// The data files of the folder whose journals a super-journal names; false
// when it names anything else: a journal outside the folder, or one whose
// data file is not a plain file of the folder (a link to a database
// elsewhere, whose journal SQLite keeps beside the file the link leads to).
// A super-journal that SQLite made in the folder names only the folder's
// own files, by the paths the group opened them by.
bool OwnDataFiles(const DataFolder& folder, const QStringList& journals, QList<QByteArray>* files) {
  for (const QString& journal : journals) {
    const QByteArray name = folder.NameIn(journal.chopped(kJournalSuffix.size()));
    if (name.isEmpty()) return false;
    switch (folder.Holds(name)) {
      case DataFolder::Entry::PlainFile: *files << name; break;
      case DataFolder::Entry::None: break;  // a file gone since: nothing of it to tidy
      case DataFolder::Entry::Other: return false;
    }
  }
  return true;
}

// The super-journals in a folder: plain files of the names SQLite gives.
QList<QByteArray> SuperJournals(const DataFolder& folder) {
  const QByteArray prefix = kSuperJournalPrefix.toUtf8();
  QList<QByteArray> found;
  folder.EachName([&](const QByteArray& name) {
    if (name.startsWith(prefix) && folder.Holds(name) == DataFolder::Entry::PlainFile) found << name;
  });
  return found;
}

// A journal or super-journal `name` of the folder that another user left:
// the refusal of the data file `dataFile` that it is beside.
QString ForeignJournalRefusal(const DataFolder& folder, const QByteArray& name, uid_t leftBy, uid_t owner,
                              const QByteArray& dataFile) {
  const QString journal = folder.PathOf(name);
  const QString user = vyioModes::UserName(leftBy);
  return QStringLiteral("\"%1\" stands in its way: a journal beside the data file \"%2\" that %3 left, who does not "
                        "own the data file (%4 does), is never played back into it by anyone else. If a program of "
                        "%3's was stopped while it wrote the file, %3's next use of the company plays it back; one "
                        "that %3 did not leave that way may be removed once no program uses the file.")
      .arg(journal, folder.PathOf(dataFile), user, vyioModes::UserName(owner));
}

QString ForeignJournalIn(const DataFolder& folder, const QByteArray& dataFile) {
  struct stat file {};
  const uid_t owner = folder.Holds(dataFile, &file) == DataFolder::Entry::PlainFile ? file.st_uid : ::geteuid();
  const auto trusted = [owner](const struct stat& info) { return info.st_uid == owner || info.st_uid == ::geteuid(); };
  struct stat journal {};
  // An empty journal (the one a file keeps between its writes, whoever
  // made it) holds nothing to play back.
  const QByteArray journalName = dataFile + kJournalSuffixName;
  if (folder.Holds(journalName, &journal) != DataFolder::Entry::PlainFile || journal.st_size == 0) return {};
  if (!trusted(journal)) return ForeignJournalRefusal(folder, journalName, journal.st_uid, owner, dataFile);
  for (const QByteArray& superJournal : SuperJournals(folder)) {
    struct stat info {};
    if (folder.Holds(superJournal, &info) == DataFolder::Entry::PlainFile && !trusted(info))
      return ForeignJournalRefusal(folder, superJournal, info.st_uid, owner, dataFile);
  }
  return {};
}

// Removes a super-journal once the write lock of every file it names is
// held: taking the locks played back every journal that still needed it.
// A super-journal that cannot be read, or names anything but the folder's
// own data files, is left as it is: it is none of the folder's to tidy.
void TidySuperJournal(const DataFolder& folder, const QByteArray& superJournal) {
  const std::optional<QStringList> journals = NamedJournals(folder, superJournal);
  QList<QByteArray> files;
  if (!journals || !OwnDataFiles(folder, *journals, &files)) return;
  // A lock plays a file's journal back: never one of another user's, nor
  // one that names anything but plain files (a pipe would keep the lock
  // waiting for ever).
  for (const QByteArray& file : files)
    if (!ForeignJournalIn(folder, file).isEmpty() || vyioPlainNames::Find(folder.PathOf(file))) return;
  std::vector<std::unique_ptr<WriteLock>> locks;
  for (const QByteArray& file : files) {
    locks.push_back(std::make_unique<WriteLock>(folder.PathOf(file)));
    if (!locks.back()->Held()) return;
  }
  for (const QByteArray& file : files) EmptyJournal(folder, file);
  folder.Remove(superJournal);
}

// The folders, by tidy-up, whose last listing left nothing behind, with the
// folder's stamp from before that listing.
class QuietFolders {
 public:
  static QuietFolders& Instance() {
    static QuietFolders folders;
    return folders;
  }
  // Whether the folder stands as it stood when the tidy-up last left it
  // with nothing to do.
  bool Quiet(const QString& key, const vyioFileStamp& now) {
    const std::lock_guard guard(mutex_);
    const auto it = quiet_.find(key);
    return it != quiet_.end() && it->second.Matches(now);
  }
  void Remember(const QString& key, const vyioFileStamp& before, bool leftNothing) {
    const std::lock_guard guard(mutex_);
    if (leftNothing && before.known)
      quiet_[key] = before;
    else
      quiet_.erase(key);
  }

 private:
  std::mutex mutex_;
  std::map<QString, vyioFileStamp> quiet_;
};

// Runs a listing tidy-up of a folder unless the folder is quiet for it; the
// tidy-up answers whether it left nothing behind.
template <typename TidyUp>
void UnlessQuiet(const QString& folder, const QString& what, TidyUp tidyUp) {
  const QString key = folder + QLatin1Char('\n') + what;
  const vyioFileStamp before = vyioFileStamp::Of(folder);
  if (QuietFolders::Instance().Quiet(key, before)) return;
  QuietFolders::Instance().Remember(key, before, tidyUp());
}

// The process that made a temporary of a data file, from what follows
// "<file>.new-" in its name; 0 when the name is none that this layer gives.
// The names are "<pid>" (a data file being made), "<pid>-designs" (one being
// made from its dictionary, with its lock file ".lck" and the temporary it
// is made through, ".new-<pid>") and the journal ("-journal") of any of them.
qint64 MakerOfTemporary(const QByteArray& rest) {
  static const QRegularExpression kForms(
      QStringLiteral("^(\\d{1,7})(?:-designs(?:\\.new-\\1)?(?:-journal)?|-designs\\.lck|-journal)?$"));
  const QRegularExpressionMatch match = kForms.match(QString::fromLatin1(rest));
  return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Other users' temporaries that a listing met, by owner: how many, and
// the first met.
struct OthersTemporaries {
  qsizetype count = 0;
  QString first;
};

// Says once in a run, for each user, that the temporaries of that user's
// with the names `prefix` starts are left as they are: one by its path,
// more by their count (a member may leave thousands).
void NameOthersTemporaries(const QString& prefix, const std::map<uid_t, OthersTemporaries>& byOwner) {
  static std::mutex mutex;
  static QSet<QString> named;
  const std::lock_guard guard(mutex);
  for (const auto& [owner, found] : byOwner) {
    const QString user = vyioModes::UserName(owner);
    const QString key = prefix + QLatin1Char('\n') + user;
    if (named.contains(key)) continue;
    named.insert(key);
    const QString said =
        found.count == 1
            ? QStringLiteral("\"%1\" is left as it is: it is named as the files a data file is made in, but it is "
                             "%2's, not yours, and only %2 may remove it.")
                  .arg(found.first, user)
            : QStringLiteral("%1 files named \"%2...\" (\"%3\" the first of them) are left as they are: they are "
                             "named as the files a data file is made in, but they are %4's, not yours, and only %4 "
                             "may remove them.")
                  .arg(found.count)
                  .arg(prefix, found.first, user);
    qWarning("%s", qPrintable(said));
  }
}

}  // namespace

void vyioJournals::Tidy(const QString& dataFilePath) {
  const QFileInfo info(dataFilePath);
  const DataFolder folder(info.path());
  if (!folder.Valid()) return;
  UnlessQuiet(folder.Path(), kSuperJournalPrefix, [&folder] {
    const QList<QByteArray> found = SuperJournals(folder);
    for (const QByteArray& superJournal : found) TidySuperJournal(folder, superJournal);
    return found.isEmpty();
  });
  const QByteArray name = QFile::encodeName(info.fileName());
  struct stat journal {};
  if (folder.Holds(name + kJournalSuffixName, &journal) != DataFolder::Entry::PlainFile) return;
  if (journal.st_size == 0) {
    if (journal.st_nlink > 1 && journal.st_uid == ::geteuid())
      FreeNameOfEmptyJournal(folder, dataFilePath, name + kJournalSuffixName);
    return;
  }
  if (!ForeignJournalIn(folder, name).isEmpty()) return;
  const WriteLock lock(dataFilePath);
  if (lock.Held()) EmptyJournal(folder, name);
}

QString vyioJournals::ForeignJournal(const QString& dataFilePath) {
  const QFileInfo info(dataFilePath);
  const DataFolder folder(info.path());
  return folder.Valid() ? ForeignJournalIn(folder, QFile::encodeName(info.fileName())) : QString();
}

void vyioJournals::RemoveStaleTemporaries(const QString& dataFilePath) {
  const QFileInfo info(dataFilePath);
  const QString prefixText = info.fileName() + QStringLiteral(".new-");
  UnlessQuiet(info.path(), prefixText, [&info, &prefixText] {
    const DataFolder folder(info.path());
    const QByteArray prefix = QFile::encodeName(prefixText);
    // Other users' are never removed here, whatever a later listing finds:
    // they leave nothing for one to do.
    bool leftNothing = true;
    std::map<uid_t, OthersTemporaries> others;
    const bool read = folder.Valid() && folder.EachName([&](const QByteArray& name) {
      if (!name.startsWith(prefix)) return;
      const qint64 pid = MakerOfTemporary(name.mid(prefix.size()));
      if (pid <= 0) return;  // not a name this layer gives: never its own
      struct stat entry {};
      if (folder.Holds(name, &entry) != DataFolder::Entry::PlainFile) return;  // a link or a folder: not made here
      if (entry.st_uid != ::geteuid()) {
        OthersTemporaries& found = others[entry.st_uid];
        if (found.count++ == 0) found.first = folder.PathOf(name);
        return;
      }
      const bool gone = pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
      if (gone) folder.Remove(name);
      else leftNothing = false;  // a living maker's file may be left behind later
    });
    NameOthersTemporaries(folder.PathOf(prefix), others);
    return read && leftNothing;
  });
}
