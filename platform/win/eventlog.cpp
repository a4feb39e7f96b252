// The event log: one JSON record a line in the user's state folder, appended
// under a lock file so that the lines of concurrent writers never mix.
#include "win/eventlog.h"

#include "win/lockfilewait.h"
#include "win/userfolders.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The address of this object serves as the source's handle.
struct EventSource {
  QString name;
};

// The registered sources; a handle is valid until it is deregistered.
class EventSources {
 public:
  static EventSources& instance() {
    static EventSources* sources = new EventSources;  // sources may outlive other statics
    return *sources;
  }

  // Registering the same name twice gives two separate handles, each to be deregistered on its
  // own.
  HANDLE add(const QString& name) {
    std::lock_guard lock(mutex_);
    auto source = std::make_unique<EventSource>(EventSource{name});
    // Taken before the pointer is moved into the map; the move does not change the object's
    // address.
    HANDLE handle = source.get();
    sources_.emplace(handle, std::move(source));
    return handle;
  }

  // False for a handle that is not registered, including one already removed.
  bool remove(HANDLE handle) {
    std::lock_guard lock(mutex_);
    return sources_.erase(handle) != 0;
  }

  // Hands out a copy made under the lock, so the name stays usable if another thread deregisters
  // the source meanwhile. The handle is only looked up, never dereferenced.
  std::optional<QString> name(HANDLE handle) {
    std::lock_guard lock(mutex_);
    const auto it = sources_.find(handle);
    if (it == sources_.end()) return std::nullopt;
    return it->second->name;
  }

 private:
  std::mutex mutex_;
  std::map<HANDLE, std::unique_ptr<EventSource>> sources_;
};

// How long an entry waits for another program's lock on the log.
constexpr std::chrono::seconds kLogLockWait{30};

// Orders the threads of this process; the lock file in append does the same between processes.
std::mutex& appendMutex() {
  static std::mutex mutex;
  return mutex;
}

// Compact JSON holds no line breaks, and those inside the text are written as escapes, so a record
// always fills exactly one line. The reader depends on that.
QByteArray toLine(const EventLogEntry& entry) {
  const QJsonObject record{{"time", entry.time.toString(Qt::ISODateWithMs)},
                           {"source", entry.source},
                           {"type", entry.type},
                           {"category", entry.category},
                           {"eventId", static_cast<qint64>(entry.eventId)},
                           {"text", entry.text}};
  return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

// Gives nothing for a line that is not a JSON object, such as a torn one. Missing fields do not
// fail: they become empty strings or 0.
std::optional<EventLogEntry> fromLine(const QByteArray& line) {
  const QJsonDocument document = QJsonDocument::fromJson(line);
  if (!document.isObject()) return std::nullopt;
  const QJsonObject record = document.object();
  EventLogEntry entry;
  entry.time = QDateTime::fromString(record["time"].toString(), Qt::ISODateWithMs);
  entry.source = record["source"].toString();
  entry.type = static_cast<WORD>(record["type"].toInt());
  entry.category = static_cast<WORD>(record["category"].toInt());
  entry.eventId = static_cast<DWORD>(record["eventId"].toInteger());
  entry.text = record["text"].toString();
  return entry;
}

// A writer that died mid-line leaves a torn last line; the next entry must
// not be glued to it.
bool endsInsideALine(QFile& file) {
  const qint64 size = file.size();
  if (size == 0) return false;
  // Starts as a line end, so a failed read counts as a complete line.
  char last = '\n';
  // Moving the position does not affect the write that follows, since a file opened for appending
  // is written at its end.
  file.seek(size - 1);
  file.getChar(&last);
  return last != '\n';
}

// The check of the last line and the write must happen under the same lock, or another writer
// could come between them. False when the lock is not had in time, or when opening or writing
// fails.
bool append(const EventLogEntry& entry) {
  std::lock_guard guard(appendMutex());
  const QString path = EventLogPath();
  // Declared before the file, so the file is closed before the lock is released.
  QLockFile lock(path + QStringLiteral(".lock"));
  if (!vyLockFileWait::Take(lock, QDeadlineTimer(kLogLockWait))) return false;
  QFile file(path);
  // Appending alone would not do: endsInsideALine has to read the last byte.
  if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) return false;
  QByteArray line = toLine(entry);
  if (endsInsideALine(file)) line.prepend('\n');
  // The flush brings out errors that buffering would hide until the file is closed.
  return file.write(line) == line.size() && file.flush();
}

}  // namespace

// Only names the folder; UserStateFolder also creates it.
QString UserStateFolderPath() { return OverridableUserFolder("VY_STATE_DIR", UserFolderKind::State); }

QString UserStateFolder() {
  const QString folder = UserStateFolderPath();
  QDir().mkpath(folder);
  return folder;
}

// Asking for the path creates the folder, so both writer and reader can rely on the call having
// tried that.
QString EventLogPath() { return QDir(UserStateFolder()).filePath(QStringLiteral("eventlog.txt")); }

HANDLE RegisterEventSource(const QString& source) { return EventSources::instance().add(source); }

BOOL DeregisterEventSource(HANDLE source) { return EventSources::instance().remove(source) ? TRUE : FALSE; }

// The strings are joined with line breaks into one text, so their number cannot be told from the
// record afterwards. FALSE for an unregistered source or an entry that was not written.
BOOL ReportEvent(HANDLE source, WORD type, WORD category, DWORD eventId, const QStringList& strings) {
  const auto name = EventSources::instance().name(source);
  if (!name) return FALSE;
  const EventLogEntry entry{QDateTime::currentDateTime(), *name, type, category, eventId, strings.join('\n')};
  return append(entry) ? TRUE : FALSE;
}

// Entries come in file order, oldest write first. Blank and unreadable lines are skipped, and a
// log that cannot be opened gives an empty list.
QList<EventLogEntry> ReadEventLog() {
  QList<EventLogEntry> entries;
  QFile file(EventLogPath());
  if (!file.open(QIODevice::ReadOnly)) return entries;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.isEmpty()) continue;
    if (auto entry = fromLine(line)) entries.append(*entry);
  }
  return entries;
}

// The count is cut to 32 bits and wraps after 4294967296 ms, about 49.7 days. Compare two readings
// by unsigned subtraction, which stays right across one wrap: 5 - 0xFFFFFFFB is 10. The steady
// clock does not jump when the system time is set.
DWORD GetTickCount() {
  const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
