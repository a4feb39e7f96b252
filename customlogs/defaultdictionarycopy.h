// The default custom-log dictionary that the program ships, copied into a
// folder of the company's own before it is opened: opening a dictionary
// writes a lock file beside it, and the program's folder is not the user's
// to write in (often it cannot be written at all).  The shipped folder is
// only ever read.
//
// The folder is a work folder beside the company's dictionary
// ("QZL.DCT.install-XXXXXX", vycommon/workfolder.h): made fresh, so nothing
// planted at a name can redirect it, and removed through its descriptor,
// so a removal never follows a link.  One that an install killed before
// left is removed by the next install; any other of that form is left.
#pragma once

#include "vycommon/workfolder.h"

#include <QString>

class DefaultDictionaryCopy {
 public:
  // Makes the folder, and removes what killed installs left.
  DefaultDictionaryCopy();
  // Removes the folder and what is left in it.
  ~DefaultDictionaryCopy() = default;
  DefaultDictionaryCopy(const DefaultDictionaryCopy&) = delete;
  DefaultDictionaryCopy& operator=(const DefaultDictionaryCopy&) = delete;

  // Copies the shipped dictionary in, writable, as a new file made through
  // the folder's descriptor (no link at its name is followed); false, with
  // the reason in `why`, when it cannot be.
  [[nodiscard]] bool Take(const QString& shipped, QString* why);
  // The folder of the copy, ending in a separator (as a dictionary's folder
  // is named to the open).
  QString Folder() const;
  // Puts the copy in the place of the company's dictionary `target` in one
  // step; false, with the reason in `why`, when it cannot be.
  [[nodiscard]] bool PutInPlace(const QString& target, QString* why);

 private:
  QString File() const;

  vyWorkFolder folder_;
};
