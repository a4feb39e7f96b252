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
#pragma once

#include "vycommon/descriptor.h"

#include <QString>
#include <QStringList>

class vyWorkFolder {
 public:
  // Makes, locks and marks a new work folder beside `place` (a path whose
  // last name is not a link); IsValid() tells whether it was made.
  vyWorkFolder(const QString& place, const QString& infix);
  // Removes the folder with all in it, unless it was moved away; then lets
  // go of its lock.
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

  struct Leftovers {
    int removed = 0;    // work folders of dead makers, removed
    QStringList kept;   // of the form, but not this program's: left as they are
  };
  // Removes the work folders beside `place` that this program made and no
  // living maker holds; those of the form that it cannot tell for its own,
  // or cannot open (another user's), are named in `kept`.
  static Leftovers RemoveDead(const QString& place, const QString& infix);

 private:
  QString path_;
  QString error_;
  vyDescriptor descriptor_;
  bool movedAway_ = false;
};
