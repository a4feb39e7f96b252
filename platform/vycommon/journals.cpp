#include "vycommon/journals.h"

#include "vycommon/filestamp.h"
#include "vycommon/sqlitecall.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <map>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kJournalSuffix = QStringLiteral("-journal");
// The names SQLite gives the super-journals of the groups' commits.
const QString kSuperJournalPrefix = QStringLiteral("groups.vyio-mj");

// The write lock of one data file, through a connection of its own: while
// it is held no other writer is in a transaction on the file, and taking it
// has rolled back the file's hot journal, if it had one.
class WriteLock {
 public:
  explicit WriteLock(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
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

bool NonEmpty(const QString& path) { return QFileInfo(path).size() > 0; }

// Empties the journal of a file whose write lock is held: what is left in
// it is nothing SQLite will ever play back.
void EmptyJournal(const QString& dataFilePath) {
  const QString journal = dataFilePath + kJournalSuffix;
  if (NonEmpty(journal)) (void)QFile::resize(journal, 0);
}

// The journals a super-journal names (NUL-separated paths).
QStringList NamedJournals(const QString& superJournal) {
  QFile file(superJournal);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList journals;
  for (const QByteArray& name : file.readAll().split('\0'))
    if (name.endsWith(kJournalSuffix.toUtf8())) journals << QString::fromUtf8(name);
  return journals;
}

// Removes a super-journal once the write lock of every file it names is
// held: taking the locks played back every journal that still needed it.
void TidySuperJournal(const QString& superJournal) {
  std::vector<std::unique_ptr<WriteLock>> locks;
  QStringList files;
  for (const QString& journal : NamedJournals(superJournal)) {
    const QString file = journal.chopped(kJournalSuffix.size());
    if (!QFileInfo::exists(file)) continue;
    locks.push_back(std::make_unique<WriteLock>(file));
    if (!locks.back()->Held()) return;
    files << file;
  }
  for (const QString& file : files) EmptyJournal(file);
  (void)QFile::remove(superJournal);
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

// Calls `each` with the name of every entry of a folder; false when the
// folder cannot be read.  Every writer's open looks at its folder, so it is
// read with readdir, at a fraction of the cost of QDir's listing.
template <typename Each>
bool EachName(const QByteArray& folder, Each each) {
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.constData()), &::closedir);
  if (!entries) return false;
  while (const dirent* entry = ::readdir(entries.get())) each(QByteArray(entry->d_name));
  return true;
}

// The super-journals in a folder.
QStringList SuperJournals(const QString& folder) {
  QStringList found;
  EachName(QFile::encodeName(folder), [&](const QByteArray& entry) {
    const QString name = QFile::decodeName(entry);
    if (!name.startsWith(kSuperJournalPrefix, Qt::CaseInsensitive)) return;
    const QString path = folder + QLatin1Char('/') + name;
    if (QFileInfo(path).isFile()) found << path;
  });
  return found;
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

}  // namespace

void vyioJournals::Tidy(const QString& dataFilePath) {
  const QString folder = QFileInfo(dataFilePath).path();
  UnlessQuiet(folder, kSuperJournalPrefix, [&folder] {
    const QStringList found = SuperJournals(folder);
    for (const QString& superJournal : found) TidySuperJournal(superJournal);
    return found.isEmpty();
  });
  if (!NonEmpty(dataFilePath + kJournalSuffix)) return;
  const WriteLock lock(dataFilePath);
  if (lock.Held()) EmptyJournal(dataFilePath);
}

void vyioJournals::RemoveStaleTemporaries(const QString& dataFilePath) {
  const QFileInfo info(dataFilePath);
  const QString prefixText = info.fileName() + QStringLiteral(".new-");
  UnlessQuiet(info.path(), prefixText, [&info, &prefixText] {
    const QByteArray prefix = QFile::encodeName(prefixText);
    const QByteArray folder = QFile::encodeName(info.path());
    bool leftNothing = true;
    const bool read = EachName(folder, [&](const QByteArray& name) {
      if (!name.startsWith(prefix)) return;
      const qint64 pid = MakerOfTemporary(name.mid(prefix.size()));
      if (pid <= 0) return;  // not a name this layer gives: never its own
      const QByteArray path = folder + '/' + name;
      struct stat entry {};
      if (::lstat(path.constData(), &entry) != 0 || !S_ISREG(entry.st_mode)) return;  // a link or a folder: not made here
      const bool gone = pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
      if (gone) ::unlink(path.constData());
      else leftNothing = false;  // a living maker's file may be left behind later
    });
    return read && leftNothing;
  });
}
