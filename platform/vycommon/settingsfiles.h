// The settings files of a data folder: the suite's store ("vysuite.ini"),
// the rights store ("vyrights.ini"), the control file ("control.xcf") and
// the custom lists ("lookuplists.ini").  In a folder that a group shares any
// member may put something else at such a name at any moment: a named pipe
// or a socket that an open or a read would wait on for ever, a link that
// would lead the writes anywhere, a file of gigabytes.  So a settings file
// is opened only through the guarded open (vycommon/guardedopen.h), which
// checks the descriptor it opened: only a plain file of a size that settings
// take is read, whole, through that descriptor, as it was last put in
// place: never half written over, and waiting for no write (a write under
// way is read as it stood before, or as it writes it: settingspending.h).
// It is the company's
// file whatever other names it has (a backup made with `cp -al`); the files
// the program makes beside it (its lock file, the new file of a write, the
// record of a write in place) are of one name.  QSettings reads the
// settings out of the bytes read, in memory (settingsiniread.h): a read
// makes, changes or removes nothing in any folder.
//
// A write takes the file's lock file through the same open, and puts the
// changes back in a new file beside it renamed over the name, or, where the
// folder refuses the rename (another member's file in a sticky folder), over
// the file itself through a record of the write flushed to the disk first
// (settingspending.h): a write killed at any moment leaves the settings as
// they were or as they were written, never less.
#pragma once

#include <QSettings>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace vyioSettingsFiles {

// The largest settings file that is read: a company's settings take a few
// kilobytes, and each is read whole at every use.
inline constexpr qint64 kLargestSettingsFile = 1024 * 1024;

enum class Use { Read, Write };

// Why the settings file at `path` is not to be read (or written): what
// stands at its name, or at the name of its lock file, or how large it is,
// and whose it is, with what to do.  Empty when the names are free or hold
// plain files and the file is of a size that settings take.
QString Refusal(const QString& path, Use use = Use::Read);

struct Held;  // what an open holds: the lock, the file as read, its settings

// Owns what an open holds.  The first base of a File, it goes after the
// QSettings that holds the file's settings.
class HeldByFile {
 protected:
  explicit HeldByFile(std::unique_ptr<Held> held);
  ~HeldByFile();
  HeldByFile(const HeldByFile&) = delete;
  HeldByFile& operator=(const HeldByFile&) = delete;

  std::unique_ptr<Held> held_;
};

// The settings of one settings file, as QSettings (in the INI format) that
// holds them, and is never written: a change is held in the QSettings alone
// until it is saved.  Opened to write, it holds the
// file's lock from its read until it goes, so that no other program's
// change is lost between the read and the write; Save writes the changes
// back.
class File : private HeldByFile, public QSettings {
 public:
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Writes what was changed since the file was read (or last saved) over
  // the settings file, which must have been opened to write: true when it
  // is written, or nothing changed.  Otherwise false, and Failure says why
  // (what stands at the name, a full disk, a refusal of the folder).  A
  // File opened to write that was never saved is saved when it goes,
  // unreported.
  [[nodiscard]] bool Save();
  const QString& Failure() const;

  // As the file's text reads: FormatError for a text that is not all
  // settings.  (The QSettings has no file of its own to tell of.)
  Status status() const;

 private:
  friend std::unique_ptr<File> Open(const QString& path, Use use, QString* refusal);
  explicit File(std::unique_ptr<Held> held);
};

// The settings of the file at `path` (empty when nothing is there), read
// through the guarded open; opened to write, once its lock is taken (a
// lock held by another program is waited for as the act's one wait,
// heldwait.h, then the file is said to be in use).  Null when it cannot
// be, with why in `refusal`.
std::unique_ptr<File> Open(const QString& path, Use use = Use::Read, QString* refusal = nullptr);

// The steps at which a settings file's names are opened or replaced.
enum class Step { TakeLock, Read, WriteBack, Pending };
// For tests: `hook` runs with each step and the name it opens (the lock
// file's, or the settings file's), just before that open, so that a test
// can put something at the name after every look at it.  Set it while no
// other thread opens settings files; an empty one takes it away.
void SetBeforeStepForTests(std::function<void(Step, const QString& path)> hook);

}  // namespace vyioSettingsFiles
