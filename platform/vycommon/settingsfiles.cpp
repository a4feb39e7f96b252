#include "vycommon/settingsfiles.h"

#include "vycommon/descriptor.h"
#include "vycommon/guardedopen.h"
#include "vycommon/heldwait.h"
#include "vycommon/settingsiniread.h"
#include "vycommon/settingsinitext.h"
#include "vycommon/settingspending.h"
#include "vycommon/settingsrefusals.h"
#include "vycommon/settingswriteback.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vyioSettingsFiles {

struct Held {
  QString path;
  Use use = Use::Read;
  vyDescriptor folder;                  // the settings file's folder, where each of its names is opened
  vyDescriptor lock;                    // its lock file, locked, while opened to write
  std::optional<struct stat> replaced;  // the file as read, or last written; none while there is none
  QByteArray bytes;                     // its settings as read
  IniSettings settings;                 // what they hold, as QSettings reads them
  QByteArray textAtOpen;                // their text as the File writes them, as read or last written
  bool saveTried = false;
  QString failure;  // why the last save failed

  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

namespace {

// The name of the file that a File's QSettings is made for: one in a
// folder of the program's resources that none of them is in.  Resources lie
// in the program's memory, are never written, and no folder of them is
// ever made, so QSettings, which looks at its file at every sync and would
// write what changed into it (making the folders it needs, or a temporary
// file beside it), looks at no name of any file system, and can write, or
// make, nothing.  A File's settings are given to its QSettings as changes;
// the settings file is read and written by the File alone.  No name is
// used twice: QSettings keeps what it holds of a file by the file's name.
QString NameNoFileHas() {
  static std::atomic<quint64> made{0};
  return QStringLiteral(":/vysettings-never-a-resource/%1.ini").arg(++made);
}

vyDescriptor FolderOf(const QString& path) {
  return vyDescriptor(
      ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The settings file opened through the guarded open in the folder open at
// `folder`, and checked: a plain file (of whatever other names: it is the
// company's own), of a size that settings take.  Invalid otherwise, with why in `why`; `why` stays empty when
// nothing is there or the file cannot be opened (errno says which).
vyDescriptor OpenChecked(int folder, const QString& path, struct stat* opened, QString* why) {
  WriteBack::BeforeStep(Step::Read, path);
  vyGuardedOpen::Refusal refused;
  vyDescriptor file = vyGuardedOpen::OpenAt(folder, WriteBack::NameInFolder(path), O_RDONLY, 0666, &refused,
                                            vyGuardedOpen::Names::Any);
  if (!file.Valid()) {
    const int error = errno;
    if (!refused.path.isEmpty()) *why = Refusals::NotASettingsFile(path, refused);
    errno = error;
    return file;
  }
  if (::fstat(file.Get(), opened) != 0) {
    *why = Refusals::CannotBeRead(path, errno);
    return vyDescriptor();
  }
  if (opened->st_size > kLargestSettingsFile) {
    *why = Refusals::TooLarge(path, opened->st_uid, opened->st_size);
    return vyDescriptor();
  }
  return file;
}

// All of the file open as `file`, read through that descriptor; none when it
// cannot be read or has grown larger than a settings file, with why.
std::optional<QByteArray> ReadWhole(int file, const QString& path, const struct stat& opened, QString* why) {
  QByteArray bytes;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *why = Refusals::CannotBeRead(path, errno);
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer, got);
    if (bytes.size() > kLargestSettingsFile) {
      *why = Refusals::TooLarge(path, opened.st_uid, bytes.size());
      return std::nullopt;
    }
  }
}

// Whether the file open as `file`, of `opened` when it was opened, was
// changed since (written, cut, or moded).
bool ChangedSince(int file, const struct stat& opened) {
  struct stat now {};
  return ::fstat(file, &now) != 0 || now.st_size != opened.st_size || now.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
         now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec || now.st_ctim.tv_sec != opened.st_ctim.tv_sec ||
         now.st_ctim.tv_nsec != opened.st_ctim.tv_nsec;
}

// Reads the settings file into `held` (nothing when none is there); why
// not, when it cannot be.  `changed`, where asked, tells whether the file
// was changed while it was read.
QString ReadInto(Held& held, bool* changed = nullptr) {
  struct stat opened {};
  QString why;
  const vyDescriptor file = OpenChecked(held.folder.Get(), held.path, &opened, &why);
  if (!file.Valid()) return why.isEmpty() && errno != ENOENT ? Refusals::CannotBeRead(held.path, errno) : why;
  std::optional<QByteArray> bytes = ReadWhole(file.Get(), held.path, opened, &why);
  if (!bytes) return why;
  if (changed) *changed = ChangedSince(file.Get(), opened);
  held.bytes = std::move(*bytes);
  held.replaced = opened;
  return {};
}

// Reads the settings out of the bytes read.
QString ReadSettings(Held& held) {
  QString why;
  std::optional<IniSettings> settings = ReadIniText(held.bytes, &why);
  if (!settings) return Refusals::NotWorkedOn(held.path, why);
  held.settings = std::move(*settings);
  return {};
}

// Reads what was last put in place, waiting for no write (settingspending.h):
// the settings of a whole record of a write over the file (one under way
// flushed them before it touched the file, one cut off left them), or
// else the settings file as it stands.  Where the reader's lock does not
// keep a write over the file from beginning while the file is read, the
// record is looked at again once it is read: a write that began meanwhile
// has made it whole, and is taken instead; and a file changed under the
// read (a whole write came and went meanwhile) is read again, the tries
// going through the act's one wait (heldwait.h).
QString ReadShared(Held& held) {
  for (bool begins = true;; begins = false) {
    const Pending::ReadersLook record(held.folder.Get(), held.path);
    QString why;
    std::optional<QByteArray> whole = record.WholeSettings(&why);
    bool changed = false;
    if (!whole && why.isEmpty()) {
      why = ReadInto(held, &changed);
      if (!why.isEmpty() || record.KeepsWritesOut()) return why;
      whole = record.WholeSettings(&why);
    }
    if (whole) held.bytes = std::move(*whole);
    if (whole || !why.isEmpty() || !changed) return why;
    if (!vyioHeldWait::Step(Pending::FileOf(held.path), begins)) return Refusals::WrittenOverAndOver(held.path);
  }
}

// Takes the lock to write, puts in place what a write that was cut off was
// writing, and reads the settings.
QString ReadToWrite(Held& held) {
  if (const QString why = WriteBack::TakeLock(held.folder.Get(), held.path, &held.lock); !why.isEmpty()) return why;
  if (const QString why = Pending::Finish(held.folder.Get(), held.path); !why.isEmpty()) return why;
  return ReadInto(held);
}

// Opens the file to `held.use` it: takes its lock, and reads it and its
// settings.  Why not, when it cannot be.
QString Prepare(Held& held) {
  held.folder = FolderOf(held.path);
  if (held.folder.Valid()) {
    if (const QString why = held.use == Use::Write ? ReadToWrite(held) : ReadShared(held); !why.isEmpty()) return why;
  } else if (held.use == Use::Write || errno != ENOENT) {
    return held.use == Use::Write ? Refusals::NotWritten(held.path, errno) : Refusals::CannotBeRead(held.path, errno);
  }
  return ReadSettings(held);
}

}  // namespace

QString Refusal(const QString& path, Use use) {
  const vyDescriptor folder = FolderOf(path);
  if (!folder.Valid()) return {};
  struct stat opened {};
  QString why;
  (void)OpenChecked(folder.Get(), path, &opened, &why);
  if (why.isEmpty() && use == Use::Write) why = WriteBack::LockFileRefusal(folder.Get(), path);
  return why;
}

std::unique_ptr<File> Open(const QString& path, Use use, QString* refusal) {
  auto held = std::make_unique<Held>();
  held->path = path;
  held->use = use;
  const QString why = Prepare(*held);
  if (refusal) *refusal = why;
  if (!why.isEmpty()) return nullptr;
  return std::unique_ptr<File>(new File(std::move(held)));
}

HeldByFile::HeldByFile(std::unique_ptr<Held> held) : held_(std::move(held)) {}

HeldByFile::~HeldByFile() = default;

File::File(std::unique_ptr<Held> held) : HeldByFile(std::move(held)), QSettings(NameNoFileHas(), QSettings::IniFormat) {
  for (const auto& [key, value] : held_->settings.values) setValue(key, value);
  if (held_->use == Use::Write) held_->textAtOpen = IniText(*this);
}

File::~File() {
  if (held_->use == Use::Write && !held_->saveTried) (void)Save();
}

QSettings::Status File::status() const { return held_->settings.status; }

bool File::Save() {
  Held& held = *held_;
  held.saveTried = true;
  held.failure.clear();
  if (held.use != Use::Write) {
    held.failure = Refusals::OpenedToRead(held.path);
    return false;
  }
  if (held.settings.status == QSettings::FormatError) {
    held.failure = Refusals::NoSettingsIn(held.path);
    return false;
  }
  const QByteArray bytes = IniText(*this);
  if (bytes == held.textAtOpen) return true;
  const QString why = WriteBack::Put(held.folder.Get(), held.path, bytes, held.replaced ? &*held.replaced : nullptr);
  if (!why.isEmpty()) {
    held.failure = why;
    return false;
  }
  held.textAtOpen = bytes;
  struct stat written {};
  if (::fstatat(held.folder.Get(), WriteBack::NameInFolder(held.path).constData(), &written,
                AT_SYMLINK_NOFOLLOW) == 0)
    held.replaced = written;
  return true;
}

const QString& File::Failure() const { return held_->failure; }

}  // namespace vyioSettingsFiles
