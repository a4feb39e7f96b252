/*
 * Keeps a data folder's definitions in its control.xcf and answers how the keys of a code are
 * shown. Section definitions are loaded whole into an OpenControlFile, either the one the process
 * shares through Open() or one owned by an xcf_handle; puts change only that copy, and a write
 * call saves them together. The key-format calls need no open file: they read through
 * KeyFormatSettings, a cached snapshot of the data folder's settings. The two halves meet in a
 * counter of writes, which makes the snapshot stale once this process has written a control file.
 */
#include "vycommon/controlfile.h"
#include "vycommon/keyalpha.h"

#include "vycommon/customlists.h"
#include "vycommon/filestamp.h"
#include "vycommon/paths.h"
#include "vycommon/settingsfiles.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr short kSuccess = 0;
constexpr short kCannotWrite = 3;
constexpr short kOpenToWrite = 1;
constexpr short kDefaultKeyWidth = 25;
constexpr short kTextKeyType = 1;
const QString kCompanyNameKey = QStringLiteral("control/companyname");
const QString kFolderGuidKey = QStringLiteral("control/datafolderguid");

QString ControlFileIn(const QString& folder) {
  return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("control.xcf"));
}

QString ControlFilePath() { return ControlFileIn(vyPath::DataFolder()); }

// Counts this process's writes of control files: the key formats are read
// again after each, whatever the file's stamp shows.
std::atomic<quint64>& ControlFileWrites() {
  static std::atomic<quint64> writes{0};
  return writes;
}

// Counts a write that failed as well as one that succeeded: WriteControlFile may have saved the
// control file and failed only at the custom lists, so the cached key formats may be out of date
// either way.
short Written(short status) {
  ++ControlFileWrites();
  return status;
}

QString SectionGroup(short code) { return QStringLiteral("section%1").arg(code); }

// A key that is absent reads as the default of its field, so a group with only a description gives
// width 0, type 0 and no capitals.
xc_section_def ReadSection(QSettings& file, short code) {
  xc_section_def def;
  file.beginGroup(SectionGroup(code));
  def.description = file.value(QStringLiteral("description")).toString();
  def.width = static_cast<short>(file.value(QStringLiteral("width"), 0).toInt());
  def.type = static_cast<short>(file.value(QStringLiteral("type"), 0).toInt());
  def.punctuation = file.value(QStringLiteral("punctuation")).toString();
  def.capitals = file.value(QStringLiteral("capitals"), false).toBool();
  def.rightJustify = file.value(QStringLiteral("rightjustify"), false).toBool();
  file.endGroup();
  return def;
}

void WriteSection(QSettings& file, short code, const xc_section_def& def) {
  file.beginGroup(SectionGroup(code));
  file.setValue(QStringLiteral("description"), def.description);
  file.setValue(QStringLiteral("width"), def.width);
  file.setValue(QStringLiteral("type"), def.type);
  file.setValue(QStringLiteral("punctuation"), def.punctuation);
  file.setValue(QStringLiteral("capitals"), def.capitals);
  file.setValue(QStringLiteral("rightjustify"), def.rightJustify);
  file.endGroup();
}

// The control file that is open: its path and its definitions as read or
// put since.
struct OpenControlFile {
  QString path;
  short mode = 0;
  // Filled at load with the sections found in the file, so a write puts all of them back and not
  // only those changed since.
  std::map<short, xc_section_def> sections;
  std::map<short, QString> customLists;  // put since the open; written beside the control file
  std::optional<QString> companyName;     // put since the open
  // Empty after a load even when the file has key formats: only formats put since the open are
  // written, and the others stay in the file as they are.
  std::map<short, xk_key_format> keyFormats;
};

// The mode is only noted here. A file opened to be read takes puts as well, and is refused at the
// write.
std::unique_ptr<OpenControlFile> LoadControlFile(const QString& path, short mode) {
  if (path.isEmpty() || !QFileInfo(QFileInfo(path).path()).isDir()) return nullptr;
  const auto file = vyioSettingsFiles::Open(path);
  if (!file || file->status() != QSettings::NoError) return nullptr;
  auto open = std::make_unique<OpenControlFile>();
  open->path = path;
  open->mode = mode;
  for (const QString& group : file->childGroups()) {
    bool number = false;
    // The seven characters of "section" are skipped, so "section607" gives 607. A rest that is no
    // number, or one too large for a short such as 70000, leaves number false and the group is
    // passed over.
    const short code = static_cast<short>(group.mid(7).toShort(&number));
    if (group.startsWith(QStringLiteral("section")) && number) open->sections[code] = ReadSection(*file, code);
  }
  return open;
}

// Each list's group of the folder's custom-list file is replaced by the
// comma-separated items of its text.
short WriteCustomLists(const QString& folder, const std::map<short, QString>& lists) {
  // With no list put, the custom-list file is not opened at all.
  if (lists.empty()) return kSuccess;
  const auto file = vyioSettingsFiles::Open(QDir(folder).filePath(QString::fromLatin1(kCustomListFile)),
                                            vyioSettingsFiles::Use::Write);
  if (!file) return kCannotWrite;
  for (const auto& [list, text] : lists) {
    // The whole group goes first, or a shorter list would keep the tail of a longer one: five
    // items replaced by "A,B,C" must leave 1=A, 2=B, 3=C and nothing under 4 and 5.
    file->remove(QString::number(list));
    file->beginGroup(QString::number(list));
    // Blanks around a comma stay in the items, and two commas in a row give an empty item that
    // keeps its number.
    const QStringList items = text.split(QLatin1Char(','));
    for (int item = 0; item < items.size(); ++item) file->setValue(QString::number(item + 1), items[item]);
    file->endGroup();
  }
  return file->Save() ? kSuccess : kCannotWrite;
}

// The type is not part of xk_key_format and so is not written: a "type" already in the group
// stays, and xk_type goes on answering it.
void WriteKeyFormat(QSettings& file, short code, const xk_key_format& format) {
  file.beginGroup(QStringLiteral("keyformat%1").arg(code));
  file.setValue(QStringLiteral("width"), format.width);
  file.setValue(QStringLiteral("punctuation"), format.punctuation);
  file.setValue(QStringLiteral("capitals"), format.capitals);
  file.setValue(QStringLiteral("rightjustify"), format.rightJustify);
  file.endGroup();
}

// Saves in two steps, the control file and then the custom lists beside it. A 3 can therefore mean
// that the control file is already saved and only the lists are not.
short WriteControlFile(const OpenControlFile& open) {
  if (open.mode != kOpenToWrite) return kControlFileNotOpen;
  const auto file = vyioSettingsFiles::Open(open.path, vyioSettingsFiles::Use::Write);
  if (!file) return kCannotWrite;
  for (const auto& [code, def] : open.sections) WriteSection(*file, code, def);
  if (open.companyName) file->setValue(kCompanyNameKey, *open.companyName);
  for (const auto& [code, format] : open.keyFormats) WriteKeyFormat(*file, code, format);
  if (!file->Save()) return kCannotWrite;
  return WriteCustomLists(QFileInfo(open.path).path(), open.customLists);
}

// The process's one open control file; null means that none is open.
std::unique_ptr<OpenControlFile>& Open() {
  static std::unique_ptr<OpenControlFile> open;
  return open;
}

}  // namespace

short xc_open_control_file(short mode) {
  // Loaded before the shared file is replaced, so a failed open leaves an earlier one in place
  // with its unsaved puts, while a successful one discards it.
  auto open = LoadControlFile(ControlFilePath(), mode);
  if (!open) return kControlFileNotOpened;
  Open() = std::move(open);
  return kSuccess;
}

short xc_get_section_def(short code, short, xc_section_def& def) {
  if (!Open()) return kControlFileNotOpen;
  const auto found = Open()->sections.find(code);
  def = found == Open()->sections.end() ? xc_section_def() : found->second;
  return kSuccess;
}

short xc_put_section_def(short code, short, const xc_section_def& def) {
  if (!Open()) return kControlFileNotOpen;
  // Changes the copy in memory only; closing the file, or opening it again, before a write loses
  // the change.
  Open()->sections[code] = def;
  return kSuccess;
}

short xc_write_control_file() { return Open() ? Written(WriteControlFile(*Open())) : kControlFileNotOpen; }

short xc_close_control_file() {
  if (!Open()) return kControlFileNotOpen;
  Open().reset();
  return kSuccess;
}

struct xcf_file {
  // Null until an xcf_open succeeds and again after xcf_close; the calls below answer 15 while it
  // is.
  std::unique_ptr<OpenControlFile> open;
};

// The caller owns the new handle and gives it back through xcf_term_handle. What the variable
// pointed to before is not freed, so a handle still in use must be ended first.
short xcf_init_handle(xcf_handle* handle) {
  if (!handle) return kControlFileNotOpen;
  *handle = new xcf_file;
  return kSuccess;
}

short xcf_open(xcf_handle handle, const QString& folder, short mode, short) {
  if (!handle) return kControlFileNotOpen;
  // Unlike xc_open_control_file, a failed open drops the file that the handle had. An empty folder
  // is turned away here because QDir takes an empty path as the current directory.
  handle->open = folder.isEmpty() ? nullptr : LoadControlFile(QDir(folder).filePath(QStringLiteral("control.xcf")), mode);
  return handle->open ? kSuccess : kControlFileNotOpened;
}

short xcf_info_get_section(xcf_handle handle, short code, short, xc_section_def& def) {
  if (!handle || !handle->open) return kControlFileNotOpen;
  const auto found = handle->open->sections.find(code);
  def = found == handle->open->sections.end() ? xc_section_def() : found->second;
  return kSuccess;
}

short xcf_info_put_section(xcf_handle handle, short code, short, const xc_section_def& def) {
  if (!handle || !handle->open) return kControlFileNotOpen;
  handle->open->sections[code] = def;
  return kSuccess;
}

short xcf_info_put_custom_list(xcf_handle handle, short list, const QString& text) {
  if (!handle || !handle->open) return kControlFileNotOpen;
  handle->open->customLists[list] = text;
  return kSuccess;
}

short xcf_info_put_company_name(xcf_handle handle, const QString& name) {
  if (!handle || !handle->open) return kControlFileNotOpen;
  handle->open->companyName = name;
  return kSuccess;
}

short xcf_info_put_key_format(xcf_handle handle, short code, const xk_key_format& format) {
  if (!handle || !handle->open) return kControlFileNotOpen;
  handle->open->keyFormats[code] = format;
  return kSuccess;
}

short xcf_write(xcf_handle handle) {
  return handle && handle->open ? Written(WriteControlFile(*handle->open)) : kControlFileNotOpen;
}

short xcf_close(xcf_handle handle) {
  if (!handle || !handle->open) return kControlFileNotOpen;
  handle->open.reset();
  return kSuccess;
}

// Because the caller's variable is nulled, a second call answers 15 instead of deleting the handle
// twice.
short xcf_term_handle(xcf_handle* handle) {
  if (!handle || !*handle) return kControlFileNotOpen;
  delete *handle;
  *handle = nullptr;
  return kSuccess;
}

// The id is first looked for in a file opened only to be read, so a folder that has one needs no
// write lock. `def` is filled only at the end: when a new id cannot be saved the call answers -1,
// and no caller gets an id that the folder does not keep.
short xc_get_control_def(xc_control_def& def) {
  const QString path = ControlFilePath();
  if (path.isEmpty() || !QFileInfo(QFileInfo(path).path()).isDir()) return kControlFileNotOpened;
  const auto file = vyioSettingsFiles::Open(path);
  if (!file || file->status() != QSettings::NoError) return kControlFileNotOpened;
  QString guid = file->value(kFolderGuidKey).toString();
  if (guid.isEmpty()) {
    // Read again under the lock: another program may have given the folder
    // its id meanwhile.
    const auto written = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write);
    if (!written) return kControlFileNotOpened;
    guid = written->value(kFolderGuidKey).toString();
    if (guid.isEmpty()) {
      guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
      written->setValue(kFolderGuidKey, guid);
      if (!written->Save()) return kControlFileNotOpened;
    }
  }
  def.companyName = file->value(kCompanyNameKey).toString();
  def.dataFolderGUID = guid;
  return kSuccess;
}

short xc_get_file_control_def(const QString& code, xc_file_control_def& def) {
  const QString path = ControlFilePath();
  if (path.isEmpty()) return kControlFileNotOpened;
  // Stays empty when the control file is missing, cannot be opened or has no entry for the code,
  // and the data folder then answers. The code is looked up in capitals: "ap" reads
  // "filecontrolAP/folder".
  QString folder;
  if (QFileInfo::exists(path))
    if (const auto file = vyioSettingsFiles::Open(path))
      folder = file->value(QStringLiteral("filecontrol%1/folder").arg(code.toUpper())).toString();
  def.folder = folder.isEmpty() ? QFileInfo(path).path() : folder;
  return kSuccess;
}

namespace {

// Atomic, since Now() may run on another thread than the one that sets the clock.
std::atomic<std::chrono::steady_clock::time_point (*)()>& TestClock() {
  static std::atomic<std::chrono::steady_clock::time_point (*)()> clock{nullptr};
  return clock;
}

std::chrono::steady_clock::time_point Now() {
  const auto clock = TestClock().load();
  return clock ? clock() : std::chrono::steady_clock::now();
}

// The key-format settings of the data folder's control file, read again
// at once after this process wrote a control file, and else looked at again
// only once kRecheck has passed since the last look, so that formatting
// many keys costs no look at the file each: a change by another process is
// seen within that time.  A look reads the file again unless its stamp
// shows it unchanged: a file missing then as before has nothing to read,
// and one whose times have not settled is read at every look, since a
// change made within a tick of the last one may leave them as they were.
class KeyFormatSettings {
 public:
  using Values = std::map<QString, QVariant>;

  // The settings of the file as it is now.
  static std::shared_ptr<const Values> Current() {
    static KeyFormatSettings settings;
    return settings.Read();
  }

 private:
  static constexpr std::chrono::milliseconds kRecheck{100};

  std::shared_ptr<const Values> Read() {
    const QString folder = vyPath::DataFolder();
    // Counted before the file is read: a write that comes in between leaves writes_ behind the
    // counter, so the next call reads the file again. Counted afterwards, that write would pass
    // for one already seen.
    const quint64 writes = ControlFileWrites();
    const auto now = Now();
    const std::lock_guard<std::mutex> lock(guard_);
    const bool same = values_ && folder == folder_ && writes == writes_;
    // After a look at 0 ms, a call at 60 ms gets the values held and one at 100 ms looks at the
    // file again. A changed folder or write count does not wait for that.
    if (same && now - checkedAt_ < kRecheck) return values_;
    const QString path = ControlFileIn(folder);
    // Taken before Load opens the file, so that a change made during the reading can show as a
    // different stamp at the next look.
    const vyioFileStamp stamp = path.isEmpty() ? vyioFileStamp{} : vyioFileStamp::Of(path);
    // When `same` is false the stamp does not count: it may be that of another folder's file, or a
    // write by this process may have left it equal.
    if (!same || !Unchanged(stamp)) values_ = Load(path, stamp);
    folder_ = folder;
    writes_ = writes;
    stamp_ = stamp;
    checkedAt_ = now;
    return values_;
  }

  // Whether a look at the file finds it as the last look did.
  bool Unchanged(const vyioFileStamp& stamp) const {
    return stamp.Matches(stamp_) || (!stamp.exists && !stamp_.exists);
  }

  static std::shared_ptr<const Values> Load(const QString& path, const vyioFileStamp& stamp) {
    // Each read fills a new map and leaves the old one alone, so a caller that still holds the old
    // one goes on reading one consistent set of values.
    auto values = std::make_shared<Values>();
    if (!stamp.exists) return values;
    const auto file = vyioSettingsFiles::Open(path);
    if (!file) return values;
    for (const QString& key : file->allKeys())
      if (key.startsWith(QStringLiteral("keyformat"))) (*values)[key] = file->value(key);
    return values;
  }

  // Guards all the fields below, which must change together: values_ belongs to the folder, write
  // count and stamp kept beside it.
  std::mutex guard_;
  QString folder_;
  quint64 writes_ = 0;
  vyioFileStamp stamp_;
  std::chrono::steady_clock::time_point checkedAt_;
  std::shared_ptr<const Values> values_;
};

// A setting of a code's key format.
QVariant KeyFormatValue(const KeyFormatSettings::Values& values, short code, const char* name,
                        const QVariant& byDefault) {
  const auto found = values.find(QStringLiteral("keyformat%1/").arg(code) + QString::fromLatin1(name));
  return found == values.end() ? byDefault : found->second;
}

QVariant KeyFormatValue(short code, const char* name, const QVariant& byDefault) {
  return KeyFormatValue(*KeyFormatSettings::Current(), code, name, byDefault);
}

}  // namespace

void xk_set_clock_for_tests(std::chrono::steady_clock::time_point (*now)()) { TestClock() = now; }

short xk_width(short code) { return static_cast<short>(KeyFormatValue(code, "width", kDefaultKeyWidth).toInt()); }
short xk_type(short code) { return static_cast<short>(KeyFormatValue(code, "type", kTextKeyType).toInt()); }
QString xk_punctuation(short code) { return KeyFormatValue(code, "punctuation", QString()).toString(); }
bool xk_capitals(short code) { return KeyFormatValue(code, "capitals", false).toBool(); }
bool xk_right_justify(short code) { return KeyFormatValue(code, "rightjustify", false).toBool(); }

namespace {

constexpr QChar kKeyCharacter = u'#';
constexpr short kKeyFieldDone = 0;

}  // namespace

xk_key_format xk_key_format::Of(short code) {
  // One snapshot serves all four settings, so a file changed meanwhile cannot give the width of
  // the old format with the mask of the new. Separate calls of xk_width and xk_punctuation have no
  // such bond.
  const auto settings = KeyFormatSettings::Current();
  xk_key_format format;
  format.width = static_cast<short>(KeyFormatValue(*settings, code, "width", kDefaultKeyWidth).toInt());
  format.capitals = KeyFormatValue(*settings, code, "capitals", false).toBool();
  format.rightJustify = KeyFormatValue(*settings, code, "rightjustify", false).toBool();
  format.punctuation = KeyFormatValue(*settings, code, "punctuation", QString()).toString();
  return format;
}

QString xk_key_format::Format(const QString& stored) const {
  QString key = stored.trimmed();
  if (key.isEmpty()) return key;
  if (capitals) key = key.toUpper();
  QString shown;
  qsizetype next = 0;
  for (const QChar mark : punctuation) {
    // The mask stops where the key ends, so "AB" in "##-###" shows as "AB" without a dangling
    // hyphen. A key longer than the mask goes on after it: "AB1234" shows as "AB-1234".
    if (next >= key.size()) break;
    shown += mark == kKeyCharacter ? key[next++] : mark;
  }
  shown += key.mid(next);
  const qsizetype shownWidth = std::max<qsizetype>(width, punctuation.size());
  // With width 5 and the mask "##-###" the shown width is 6, so "AB" gets four blanks before it.
  // An empty key has returned above and is not padded.
  return rightJustify ? shown.rightJustified(shownWidth, u' ') : shown;
}

QString xk_key_format::Unformat(const QString& shown) const {
  QString key;
  for (const QChar character : shown.trimmed()) {
    // Drops a mask character wherever it stands, not only at its place in the mask: "A-B123" also
    // gives "AB123". A "#" is kept, since in the mask it stands for a character of the key.
    if (character == kKeyCharacter || !punctuation.contains(character)) key += character;
  }
  return capitals ? key.toUpper() : key;
}

short xk_format_field(short code, short, const QString& stored, QString& shown) {
  const xk_key_format format = xk_key_format::Of(code);
  // Only the key's own characters count: "AB123" fits a width of 5 though "##-###" shows it in
  // six.
  if (stored.trimmed().size() > format.width) return kKeyFieldTooLong;
  shown = format.Format(stored);
  return kKeyFieldDone;
}

QString xk_unformat_alpha(short code, short, const QString& shown) {
  return xk_key_format::Of(code).Unformat(shown);
}

short xk_unformat_field(short code, short, const QString& shown, QString& stored) {
  const xk_key_format format = xk_key_format::Of(code);
  const QString key = format.Unformat(shown);
  // Measured after the mask's characters are taken out, so "AB-123" fits a width of 5.
  if (key.size() > format.width) return kKeyFieldTooLong;
  stored = key;
  return kKeyFieldDone;
}
