// A folder that the program makes beside a place for one piece of work
// ("<place><infix>XXXXXX", e.g. "data.new-k1LLed") and removes when the
// work is done.
//
// It is made fresh (mkdtemp), so nothing that was at a name beforehand, a
// link least of all, can redirect it; and it is held open and locked
// (flock on a descriptor of the folder itself) while its maker lives; the
// kernel drops the lock when the maker ends, on a kill too.
//
// A later run removes a folder of that form only when it can tell this
// program made it for the user who runs it: the folder itself (not a
// link), no living maker holding it, the user's and the user's alone
// (0700, as mkdtemp makes it, so no other user can have written in it),
// and inside it the mark written first, which names the folder, a plain
// file of the user's too; or nothing at all (its maker ended before it
// wrote the mark).  Any other (a person's "data.new-backup", a copy, a
// link, a folder open to others with a mark another user wrote, another
// user's) is left as it is; the superuser too removes only the superuser's.
//
// Removal goes through descriptors and never follows a link: a link inside
// is removed itself, never what it leads to; the mark goes last, so a
// removal cut short leaves the folder marked.
//
// A work whose result is moved out of the folder name by name marks the
// folder whole once the result is complete (a second mark, flushed to the
// disk before the first name moves): a later run that takes over the
// folder of a maker that is gone then finishes the move, where it would
// remove a folder that is not whole.
#pragma once

#include "vycommon/descriptor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class vyWorkFolder {
 public:
  // Makes, locks and marks a new work folder beside `place` (a path whose
  // last name is not a link); IsValid() tells whether it was made.
  vyWorkFolder(const QString& place, const QString& infix);
  // Removes the folder with all in it, unless it was moved away or left for
  // a later run; then lets go of its lock.
  ~vyWorkFolder();
  vyWorkFolder(const vyWorkFolder&) = delete;
  vyWorkFolder& operator=(const vyWorkFolder&) = delete;

  bool IsValid() const { return descriptor_.Valid(); }
  QString Path() const { return path_; }
  // Why the folder could not be made.
  QString Error() const { return error_; }
  // The descriptor the folder is held by (-1 when not made).
  int Descriptor() const { return descriptor_.Get(); }

  // The folder was moved from its path to where it is no longer a work
  // folder: it is no longer removed, its mark is taken out (a copy of it
  // must never look like one), and it gets the mode it would have had if
  // made there (vycommon/filemodes.h), no longer the work folder's 0700.  Moved first and unmarked after, so that
  // a run killed in between leaves a folder that is whole where it went,
  // or one that a later run can tell for its own where it was.
  void MovedAway();

  // Marks the work whole: what the folder holds is complete and waits only
  // to be moved out.  The mark is on the disk when this answers true.
  [[nodiscard]] bool MarkWhole();
  // Whether the folder is marked whole.
  bool IsWhole() const;
  // The names of what the folder holds, its marks aside.
  QList<QByteArray> ContentNames() const;
  // Leaves the folder as it is, marks and all, when this goes, for a later
  // run to take over.
  void LeaveForALaterRun() { leftForALaterRun_ = true; }

  // Whether `name` is of the form of the work folders beside `place` made
  // with `infix`.
  static bool IsNamedAs(const QString& name, const QString& place, const QString& infix);

  // What a later run finds at a name of the form.
  enum class Found {
    TakenOver,        // a work folder of the program's whose maker is gone: this run holds it now
    HeldByItsMaker,   // one a living maker holds
    NotThisPrograms,  // anything the program cannot tell for one it made for this user (another user's)
    Gone,             // nothing any more
  };
  // Takes over the work folder at `path` when its maker is gone and it is
  // one the program made for the user who runs it (see above): `taken`
  // then holds it, locked, and removes it when it goes unless it is moved
  // away or left for a later run.
  static Found TakeOver(const QString& path, std::unique_ptr<vyWorkFolder>* taken);

  struct Leftovers {
    int removed = 0;    // work folders of dead makers, removed
    QStringList kept;   // of the form, but not this program's: left as they are
  };
  // Removes the work folders beside `place` that this program made and no
  // living maker holds; those of the form that it cannot tell for its own,
  // or cannot open (another user's), are named in `kept`.
  static Leftovers RemoveDead(const QString& place, const QString& infix);

 private:
  vyWorkFolder(QString path, vyDescriptor descriptor);
  // Removes the folder with all in it now; false when anything is left.
  bool Remove();

  QString path_;
  QString error_;
  vyDescriptor descriptor_;
  bool movedAway_ = false;
  bool leftForALaterRun_ = false;
};
