// The registry over one JSON file per hive.  Each process keeps the parsed
// hives and re-reads a file when it changed on disk; a change re-reads the file
// under the hive's lock file, applies itself and saves the file atomically.
#include "win/registry.h"

#include "win/eventlog.h"
#include "win/hivetext.h"
#include "win/lockfilewait.h"
#include "win/userfolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {
enum class Hive { ClassesRoot, CurrentUser, LocalMachine };
}

// A key handle: the hive and the path below it.  The predefined hive handles
// have an empty path and are never freed.
struct VyRegKey {
  Hive hive;
  QStringList path;
};

namespace {

VyRegKey classesRootKey{Hive::ClassesRoot, {}};
VyRegKey currentUserKey{Hive::CurrentUser, {}};
VyRegKey localMachineKey{Hive::LocalMachine, {}};

bool isPredefined(HKEY key) { return key == &classesRootKey || key == &currentUserKey || key == &localMachineKey; }

QString hiveFileName(Hive hive) {
  switch (hive) {
    case Hive::ClassesRoot: return QStringLiteral("HKCR.json");
    case Hive::CurrentUser: return QStringLiteral("HKCU.json");
    case Hive::LocalMachine: return QStringLiteral("HKLM.json");
  }
  return {};
}


// What a change answers when it succeeded without changing anything: the
// hive then has nothing to write.
constexpr LONG kNothingChanged = -1;

// How long a change waits for another program's lock on its hive (a batch
// holds it from its first write to its end).
constexpr std::chrono::seconds kHiveLockWait{30};

// Event id of the entry about a damaged hive file.
constexpr DWORD kDamagedHiveEvent = 0x0D01;

// Names of another length differ without a comparison (a key holds many
// children: the class root holds every class and ProgID).
bool sameName(const QString& a, const QString& b) {
  return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A copy with text of its own: a literal's text lives in the library that
// wrote it, which may be unloaded before a batch writes the hive.
QString owned(const QString& text) { return QString(text.constData(), text.size()); }

// ---------------------------------------------------------------- the tree

struct RegValue {
  QString name;
  DWORD type = REG_SZ;
  QString text;
  DWORD number = 0;
};

struct RegNode {
  QString name;
  std::vector<RegValue> values;  // in creation order
  std::vector<RegNode> keys;     // in creation order

  template <typename Self>
  static auto* child(Self& node, const QString& name) {
    auto it = std::find_if(node.keys.begin(), node.keys.end(), [&](const RegNode& k) { return sameName(k.name, name); });
    return it == node.keys.end() ? nullptr : &*it;
  }

  const RegValue* value(const QString& valueName) const {
    auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return sameName(v.name, valueName); });
    return it == values.end() ? nullptr : &*it;
  }

  // False when the key already held that value.
  bool setValue(RegValue value) {
    value.name = owned(value.name);
    value.text = owned(value.text);
    auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return sameName(v.name, value.name); });
    if (it == values.end()) {
      values.push_back(std::move(value));
      return true;
    }
    if (it->type == value.type && it->number == value.number && it->text == value.text) return false;
    value.name = it->name;  // the name keeps the case it was created with
    *it = std::move(value);
    return true;
  }

  bool removeValue(const QString& valueName) {
    auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return sameName(v.name, valueName); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
  }

  bool removeChild(const QString& childName) {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const RegNode& k) { return sameName(k.name, childName); });
    if (it == keys.end()) return false;
    keys.erase(it);
    return true;
  }
};

const RegNode* findNode(const RegNode& root, const QStringList& path) {
  const RegNode* node = &root;
  for (const QString& name : path) {
    node = RegNode::child(*node, name);
    if (!node) return nullptr;
  }
  return node;
}

RegNode* findNode(RegNode& root, const QStringList& path) {
  return const_cast<RegNode*>(findNode(static_cast<const RegNode&>(root), path));
}

// A JSON string.
QByteArray jsonString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += "0123456789abcdef"[byte >> 4];
      out += "0123456789abcdef"[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + '"';
}

// The text of a key, one member a line (not indented, so that a deep key
// costs no more than a shallow one), with its name first and its subkeys
// last: a file cut short keeps the names of the keys it holds, and so every
// key and value before the cut.
void writeKey(const RegNode& node, QByteArray* out) {
  *out += "{\"name\": " + jsonString(node.name) + ",\n\"values\": [";
  for (size_t i = 0; i < node.values.size(); ++i) {
    const RegValue& value = node.values[i];
    *out += i ? ",\n{\"name\": " : "\n{\"name\": ";
    *out += jsonString(value.name);
    *out += value.type == REG_DWORD ? ", \"dword\": " + QByteArray::number(value.number) : ", \"sz\": " + jsonString(value.text);
    *out += '}';
  }
  *out += "],\n\"keys\": [";
  for (size_t i = 0; i < node.keys.size(); ++i) {
    *out += i ? ",\n" : "\n";
    writeKey(node.keys[i], out);
  }
  *out += "]}";
}

QByteArray hiveText(const RegNode& root) {
  QByteArray text;
  writeKey(root, &text);
  return text + '\n';
}

// A value as the hive's text holds it; nothing, and what was wrong in
// `lost`, for a value without a name or of a type or range a value cannot
// have (a number is a DWORD: 0 to 4294967295, never wrapped).
std::optional<RegValue> valueFromJson(const QJsonObject& json, const QString& where, QStringList* lost) {
  const QString name = json["name"].toString();
  const QString at = where + QStringLiteral("\\@") + name;
  if (!json["name"].isString()) {
    lost->append(where + QStringLiteral(": a value without a name"));
    return std::nullopt;
  }
  if (json.contains("dword")) {
    const double number = json["dword"].toDouble(-1);
    if (!json["dword"].isDouble() || number < 0 || number > 4294967295.0 || number != std::floor(number)) {
      lost->append(at + QStringLiteral(": a number that is no DWORD"));
      return std::nullopt;
    }
    return RegValue{name, REG_DWORD, {}, static_cast<DWORD>(number)};
  }
  if (!json["sz"].isString()) {
    lost->append(at + QStringLiteral(": no text"));
    return std::nullopt;
  }
  return RegValue{name, REG_SZ, json["sz"].toString(), 0};
}

// The tree of a hive's text.  What cannot be read as a key or value is left
// out and described in `lost`.
RegNode fromJson(const QJsonObject& json, const QString& where, QStringList* lost) {
  RegNode node;
  node.name = json["name"].toString();
  for (const QJsonValue& item : json["values"].toArray())
    if (auto value = valueFromJson(item.toObject(), where, lost)) node.values.push_back(std::move(*value));
  for (const QJsonValue& item : json["keys"].toArray()) {
    const QJsonObject child = item.toObject();
    if (!child["name"].isString() || child["name"].toString().isEmpty()) {
      lost->append(where + QStringLiteral(": a key without a name"));
      continue;
    }
    node.keys.push_back(fromJson(child, where + u'\\' + child["name"].toString(), lost));
  }
  return node;
}

// ---------------------------------------------------------------- hive files

// What identifies one version of a file on disk.
struct FileStamp {
  bool exists = false;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  nlink_t links = 0;

  static FileStamp of(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return of(info);
  }
  // The file open at `fd`; none when it has lost its name (replaced or deleted).
  static FileStamp ofOpen(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_nlink == 0) return {};
    return of(info);
  }
  static FileStamp of(const struct stat& info) {
    return {true, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, info.st_nlink};
  }

  bool operator==(const FileStamp& other) const {
    return exists == other.exists && inode == other.inode && size == other.size && links == other.links &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The JSON text of a hive file, readable again even when it was damaged:
// a damaged text is read member by member (see hivetext.h), so that every
// key that can be read is kept.
QJsonDocument readHiveText(const QByteArray& bytes, bool* salvaged) {
  QJsonParseError error{};
  QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  *salvaged = error.error != QJsonParseError::NoError;
  if (!*salvaged) return document;
  // Each key is an object inside its parent's "keys" array: two levels.
  constexpr int kDeepest = 2 * (kRegMaxKeyDepth + 1) + 2;
  const QJsonValue read = ReadTolerantJson(bytes, kDeepest);
  return read.isObject() ? QJsonDocument(read.toObject()) : QJsonDocument(QJsonObject());
}

class HiveFile {
 public:
  explicit HiveFile(QString path) : path_(std::move(path)) {}
  ~HiveFile() { unwatch(); }
  HiveFile(const HiveFile&) = delete;
  HiveFile& operator=(const HiveFile&) = delete;

  // The tree as the file holds it now (inside a batch: as the batch left it).
  const RegNode& current() {
    if (batchLock_) return root_;
    if (!loaded_ || !(onDisk() == stamp_)) load();
    return root_;
  }

  // True when the file read last could not be read whole.
  bool damaged() const { return damaged_; }

  // Lets go of the descriptor that watches the file (see watch()).
  void unwatch() {
    if (watched_ >= 0) ::close(watched_);
    watched_ = -1;
  }

  // Changes whenever current() may answer another tree (unique in the process).
  quint64 generation() {
    current();
    return generation_;
  }

  // A digest of the tree current() answers: of the file's text as read or
  // written, or inside a batch that changed the tree, of the text it will
  // write.  Worked out once for each generation.
  QByteArray digest() {
    const quint64 now = generation();
    if (digestGeneration_ != now || digest_.isEmpty()) {
      const QByteArray text = batchLock_ && dirty_ ? hiveText(root_) : text_;
      digest_ = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
      digestGeneration_ = now;
    }
    return digest_;
  }

  // Applies a change to the newest tree under the lock file and saves it
  // when the change reports success; inside a batch the saving waits for
  // the batch's end.  A change that altered nothing writes nothing, unless
  // the file was damaged: writing it then repairs it.
  LONG modify(const std::function<LONG(RegNode&)>& change, bool batched) {
    std::unique_ptr<QLockFile> ownLock;
    bool repairs = false;
    if (!batchLock_) {
      QDir().mkpath(QFileInfo(path_).path());
      auto lock = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
      if (!vyLockFileWait::Take(*lock, QDeadlineTimer(kHiveLockWait))) {
        qWarning("registry: cannot lock %s", qPrintable(path_));
        return ERROR_ACCESS_DENIED;
      }
      if (!loaded_ || damaged_ || !(onDisk() == stamp_)) load();
      repairs = damaged_;
      if (damaged_) keepDamagedFile();
      (batched ? batchLock_ : ownLock) = std::move(lock);
    }
    LONG status = change(root_);
    generation_ = nextGeneration();
    if (status == kNothingChanged) {
      if (!repairs) return ERROR_SUCCESS;
      status = ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) return status;
    if (batched) {
      dirty_ = true;
      return ERROR_SUCCESS;
    }
    return save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }

  // The end of a batch: writes the batch's changes and lets the lock go.
  LONG endBatch() {
    if (!batchLock_) return ERROR_SUCCESS;
    const bool saved = !dirty_ || save();
    dirty_ = false;
    batchLock_.reset();
    return saved ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }

 private:
  static quint64 nextGeneration() {
    static std::atomic<quint64> generations{0};
    return ++generations;
  }

  // The file as it is now: through the descriptor kept on the file read
  // last, which needs no walk of its path (it loses its name when another
  // process saves the hive), else through the path.
  FileStamp onDisk() const { return watched_ >= 0 ? FileStamp::ofOpen(watched_) : FileStamp::of(path_); }

  // Keeps a descriptor on the file that stamp_ describes.
  void watch() {
    unwatch();
    if (!stamp_.exists) return;
    watched_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (watched_ >= 0 && !(FileStamp::ofOpen(watched_) == stamp_)) unwatch();
  }

  void load() {
    generation_ = nextGeneration();
    stamp_ = FileStamp::of(path_);
    watch();
    loaded_ = true;
    damaged_ = false;
    root_ = RegNode{};
    text_.clear();
    if (!stamp_.exists) return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
      damaged_ = true;
      return;
    }
    text_ = file.readAll();
    const QJsonDocument document = readHiveText(text_, &damaged_);
    QStringList lost;
    if (document.isObject()) {
      root_ = fromJson(document.object(), QFileInfo(path_).completeBaseName(), &lost);
    } else {
      damaged_ = true;
    }
    damaged_ = damaged_ || !lost.isEmpty();
    if (damaged_) reportDamage(lost);
  }

  // Tells the event log that the hive was damaged and what could not be read.
  void reportDamage(const QStringList& lost) const {
    qWarning("registry: %s is damaged; the keys that can be read are kept", qPrintable(path_));
    constexpr int kListed = 20;
    QStringList lines{QStringLiteral("The settings file %1 is damaged; every key and value that could be read is kept, "
                                     "and the file is kept aside before it is next written.")
                          .arg(path_)};
    if (!lost.isEmpty()) lines << QStringLiteral("Not read:") << lost.mid(0, kListed);
    if (lost.size() > kListed) lines << QStringLiteral("... and %1 more").arg(lost.size() - kListed);
    HANDLE source = RegisterEventSource(QStringLiteral("Registry"));
    (void)ReportEvent(source, EVENTLOG_WARNING_TYPE, 0, kDamagedHiveEvent, lines);
    (void)DeregisterEventSource(source);
  }

  // A damaged hive file is copied aside before it is first written again.
  void keepDamagedFile() {
    const QString aside = path_ + QStringLiteral(".damaged-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    qWarning("registry: %s was damaged; kept as %s", qPrintable(path_), qPrintable(aside));
    QFile::copy(path_, aside);
    damaged_ = false;
  }

  // Writes the tree, unless the text could not be read back: then the
  // change is forgotten and the file stays as it was.  A tree that came
  // back to what the file holds (a key removed and made again) is not
  // written again.
  bool save() {
    const QByteArray text = hiveText(root_);
    if (stamp_.exists && text == text_ && onDisk() == stamp_) return true;
    QJsonParseError error{};
    QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
      qWarning("registry: a change to %s would make it unreadable; not written", qPrintable(path_));
      load();
      return false;
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
      load();  // forget the change that did not reach the file
      return false;
    }
    stamp_ = FileStamp::of(path_);
    text_ = text;
    watch();
    return true;
  }

  QString path_;
  RegNode root_;
  QByteArray text_;  // what the file held when it was last read or written
  FileStamp stamp_;
  int watched_ = -1;
  quint64 generation_ = 0;
  QByteArray digest_;
  quint64 digestGeneration_ = 0;
  bool loaded_ = false;
  bool damaged_ = false;
  std::unique_ptr<QLockFile> batchLock_;  // held from a batch's first write to its end
  bool dirty_ = false;
};

// ---------------------------------------------------------------- the registry

// Splits a subkey path; nothing when a part is empty.
std::optional<QStringList> splitPath(const QString& subKey) {
  if (subKey.isEmpty()) return QStringList{};
  const QStringList parts = subKey.split('\\');
  if (parts.contains(QString())) return std::nullopt;
  return parts;
}

class Registry {
 public:
  static Registry& instance() {
    // Never destroyed: keys may be closed from other static destructors.
    static Registry* registry = new Registry;
    return *registry;
  }

  std::mutex& mutex() { return mutex_; }

  bool isValid(HKEY key) const { return isPredefined(key) || handles_.count(key) != 0; }

  HKEY open(Hive hive, QStringList path) {
    auto key = std::make_unique<VyRegKey>(VyRegKey{hive, std::move(path)});
    HKEY handle = key.get();
    handles_.emplace(handle, std::move(key));
    return handle;
  }

  bool close(HKEY key) { return handles_.erase(key) != 0; }

  // Batches of writes (see RegWriteBatch).
  bool batching() const { return batchDepth_ > 0; }
  void beginBatch() { ++batchDepth_; }
  LONG endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return ERROR_SUCCESS;
    LONG result = ERROR_SUCCESS;
    for (auto& [path, hive] : hives_)
      if (const LONG status = hive->endBatch(); status != ERROR_SUCCESS) result = status;
    return result;
  }

  LONG modify(Hive which, const std::function<LONG(RegNode&)>& change) {
    return hive(which).modify(change, batching());
  }

  HiveFile& hive(Hive which) {
    const QString path = QDir(RegistryRootFolder()).filePath(hiveFileName(which));
    std::unique_ptr<HiveFile>& slot = hives_[path];
    if (!slot) {
      // Another registry folder: the hives of the folders before keep no descriptor.
      const QString folder = QFileInfo(path).path();
      for (auto& [other, hive] : hives_)
        if (hive && QFileInfo(other).path() != folder) hive->unwatch();
      slot = std::make_unique<HiveFile>(path);
    }
    return *slot;
  }

 private:
  Registry() = default;

  std::mutex mutex_;
  std::map<QString, std::unique_ptr<HiveFile>> hives_;  // by file path
  std::map<HKEY, std::unique_ptr<VyRegKey>> handles_;
  int batchDepth_ = 0;
};

// A resolved request: the hive and the full path of the key.
struct KeyPath {
  Hive hive;
  QStringList path;
};

LONG resolve(HKEY key, const QString& subKey, KeyPath* result) {
  if (!Registry::instance().isValid(key)) return ERROR_INVALID_HANDLE;
  const auto parts = splitPath(subKey);
  if (!parts) return ERROR_INVALID_PARAMETER;
  *result = {key->hive, key->path + *parts};
  return ERROR_SUCCESS;
}

// Runs a reading request on the key's node (ERROR_FILE_NOT_FOUND when the key is gone).
LONG readKey(HKEY key, const QString& subKey, const std::function<LONG(const RegNode&)>& read) {
  std::lock_guard lock(Registry::instance().mutex());
  KeyPath target;
  if (LONG status = resolve(key, subKey, &target)) return status;
  const RegNode* node = findNode(Registry::instance().hive(target.hive).current(), target.path);
  return node ? read(*node) : ERROR_FILE_NOT_FOUND;
}

// Runs a change on the key's node and saves it when it succeeds.
LONG changeKey(HKEY key, const QString& subKey, const std::function<LONG(RegNode&)>& change) {
  std::lock_guard lock(Registry::instance().mutex());
  KeyPath target;
  if (LONG status = resolve(key, subKey, &target)) return status;
  return Registry::instance().modify(target.hive, [&](RegNode& root) {
    RegNode* node = findNode(root, target.path);
    return node ? change(*node) : ERROR_FILE_NOT_FOUND;
  });
}

// Runs a change on the parent of the named subkey.
LONG changeParent(HKEY key, const QString& subKey, const std::function<LONG(RegNode&, const QString&)>& change) {
  std::lock_guard lock(Registry::instance().mutex());
  KeyPath target;
  if (LONG status = resolve(key, subKey, &target)) return status;
  if (target.path.isEmpty()) return ERROR_ACCESS_DENIED;  // a hive itself
  const QString name = target.path.takeLast();
  return Registry::instance().modify(target.hive, [&](RegNode& root) {
    RegNode* parent = findNode(root, target.path);
    return parent ? change(*parent, name) : ERROR_FILE_NOT_FOUND;
  });
}

// Text that a hive file keeps as it is: whole UTF-16, so whole UTF-8.
bool storable(const QString& text) { return text.isValidUtf16(); }

QString describe(const RegValue& value) {
  if (value.type == REG_DWORD) return QStringLiteral("dword:%1").arg(value.number);
  QString text = value.text;
  text.replace('\\', QLatin1String("\\\\")).replace('\n', QLatin1String("\\n")).replace('\r', QLatin1String("\\r"));
  return '"' + text + '"';
}

void dump(const RegNode& node, const QString& prefix, QStringList* lines) {
  for (const RegValue& value : node.values) lines->append(prefix + '@' + value.name + QStringLiteral(" = ") + describe(value));
  for (const RegNode& child : node.keys) {
    lines->append(prefix + child.name);
    dump(child, prefix + child.name + '\\', lines);
  }
}

// A copy of the named value of a key when it exists with the given type.
std::optional<RegValue> findValue(HKEY key, const QString& subKey, const QString& name, DWORD type) {
  std::optional<RegValue> result;
  readKey(key, subKey, [&](const RegNode& node) {
    const RegValue* value = node.value(name);
    if (value && value->type == type) result = *value;
    return ERROR_SUCCESS;
  });
  return result;
}

}  // namespace

const HKEY HKEY_CLASSES_ROOT = &classesRootKey;
const HKEY HKEY_CURRENT_USER = &currentUserKey;
const HKEY HKEY_LOCAL_MACHINE = &localMachineKey;

LONG RegOpenKeyEx(HKEY key, const QString& subKey, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(Registry::instance().mutex());
  KeyPath target;
  if (LONG status = resolve(key, subKey, &target)) return status;
  if (!findNode(Registry::instance().hive(target.hive).current(), target.path)) return ERROR_FILE_NOT_FOUND;
  *result = Registry::instance().open(target.hive, target.path);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, const QString& subKey, HKEY* result, bool* created) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard lock(Registry::instance().mutex());
  KeyPath target;
  if (LONG status = resolve(key, subKey, &target)) return status;
  if (target.path.size() > kRegMaxKeyDepth) return ERROR_BADKEY;
  for (const QString& name : target.path)
    if (!storable(name)) return ERROR_INVALID_DATA;
  // A key that is there already is opened without taking the hive's lock
  // file, as if it had been made just before another process removed it;
  // a damaged hive goes the long way, which writes it whole again.
  HiveFile& hive = Registry::instance().hive(target.hive);
  const RegNode& tree = hive.current();
  if (!hive.damaged() && findNode(tree, target.path)) {
    if (created) *created = false;
    *result = Registry::instance().open(target.hive, target.path);
    return ERROR_SUCCESS;
  }
  bool made = false;
  const LONG status = Registry::instance().modify(target.hive, [&](RegNode& root) {
    RegNode* node = findNode(root, key->path);
    if (!node) return ERROR_FILE_NOT_FOUND;
    for (qsizetype i = key->path.size(); i < target.path.size(); ++i) {
      RegNode* child = RegNode::child(*node, target.path[i]);
      if (!child) {
        node->keys.push_back(RegNode{owned(target.path[i]), {}, {}});
        child = &node->keys.back();
        made = true;
      }
      node = child;
    }
    return made ? ERROR_SUCCESS : kNothingChanged;
  });
  if (status != ERROR_SUCCESS) return status;
  if (created) *created = made;
  *result = Registry::instance().open(target.hive, target.path);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (isPredefined(key)) return ERROR_SUCCESS;
  std::lock_guard lock(Registry::instance().mutex());
  return Registry::instance().close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKey(HKEY key, const QString& subKey) {
  return changeParent(key, subKey, [](RegNode& parent, const QString& name) {
    const RegNode* node = RegNode::child(parent, name);
    if (!node) return ERROR_FILE_NOT_FOUND;
    if (!node->keys.empty()) return ERROR_ACCESS_DENIED;
    parent.removeChild(name);
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteTree(HKEY key, const QString& subKey) {
  if (subKey.isEmpty()) {
    return changeKey(key, subKey, [](RegNode& node) {
      if (node.keys.empty() && node.values.empty()) return kNothingChanged;
      node.keys.clear();
      node.values.clear();
      return ERROR_SUCCESS;
    });
  }
  return changeParent(key, subKey, [](RegNode& parent, const QString& name) {
    return parent.removeChild(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegEnumKey(HKEY key, DWORD index, QString* name) {
  return readKey(key, {}, [&](const RegNode& node) {
    if (index >= node.keys.size()) return ERROR_NO_MORE_ITEMS;
    if (name) *name = node.keys[index].name;
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValue(HKEY key, DWORD index, QString* name) {
  return readKey(key, {}, [&](const RegNode& node) {
    if (index >= node.values.size()) return ERROR_NO_MORE_ITEMS;
    if (name) *name = node.values[index].name;
    return ERROR_SUCCESS;
  });
}

LONG RegSetValueEx(HKEY key, const QString& name, const QString& text) {
  if (!storable(name) || !storable(text)) return ERROR_INVALID_DATA;
  return changeKey(key, {}, [&](RegNode& node) {
    return node.setValue({name, REG_SZ, text, 0}) ? ERROR_SUCCESS : kNothingChanged;
  });
}

LONG RegSetValueEx(HKEY key, const QString& name, DWORD number) {
  if (!storable(name)) return ERROR_INVALID_DATA;
  return changeKey(key, {}, [&](RegNode& node) {
    return node.setValue({name, REG_DWORD, {}, number}) ? ERROR_SUCCESS : kNothingChanged;
  });
}

LONG RegQueryValueEx(HKEY key, const QString& name, DWORD* type, QString* text, DWORD* number) {
  return readKey(key, {}, [&](const RegNode& node) {
    const RegValue* value = node.value(name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    if (text && value->type == REG_SZ) *text = value->text;
    if (number && value->type == REG_DWORD) *number = value->number;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, const QString& name) {
  return changeKey(key, {}, [&](RegNode& node) { return node.removeValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
}

quint64 RegGeneration(HKEY key) {
  std::lock_guard lock(Registry::instance().mutex());
  if (!Registry::instance().isValid(key)) return 0;
  return Registry::instance().hive(key->hive).generation();
}

QByteArray RegHiveDigest(HKEY key) {
  std::lock_guard lock(Registry::instance().mutex());
  if (!Registry::instance().isValid(key)) return {};
  return Registry::instance().hive(key->hive).digest();
}

std::optional<QString> RegGetString(HKEY key, const QString& subKey, const QString& name) {
  const auto value = findValue(key, subKey, name, REG_SZ);
  return value ? std::optional(value->text) : std::nullopt;
}

std::optional<DWORD> RegGetNumber(HKEY key, const QString& subKey, const QString& name) {
  const auto value = findValue(key, subKey, name, REG_DWORD);
  return value ? std::optional(value->number) : std::nullopt;
}

bool RegKeyExists(HKEY key, const QString& subKey) {
  return readKey(key, subKey, [](const RegNode&) { return ERROR_SUCCESS; }) == ERROR_SUCCESS;
}

QStringList RegDumpTree(HKEY key, const QString& subKey) {
  QStringList lines;
  readKey(key, subKey, [&](const RegNode& node) {
    dump(node, {}, &lines);
    return ERROR_SUCCESS;
  });
  lines.sort();
  return lines;
}

RegWriteBatch::RegWriteBatch() {
  std::lock_guard lock(Registry::instance().mutex());
  Registry::instance().beginBatch();
}

RegWriteBatch::~RegWriteBatch() {
  if (open_) (void)End();
}

LONG RegWriteBatch::End() {
  if (!open_) return ERROR_SUCCESS;
  open_ = false;
  std::lock_guard lock(Registry::instance().mutex());
  return Registry::instance().endBatch();
}

QString RegistryRootFolder() { return OverridableUserFolder("VY_REGISTRY_ROOT", UserFolderKind::Config, "registry"); }
