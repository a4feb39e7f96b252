// The default custom-log dictionary that the program ships, copied into a
// folder of the company's own before it is opened: opening a dictionary
// writes a lock file beside it, and the program's folder is not the user's
// to write in (often it cannot be written at all).  The shipped folder is
// only ever read.
//
// The folder is made and removed while the dictionary lock is held, so a
// folder found there is what an install that was killed left: it goes.
#pragma once

#include <QString>

class DefaultDictionaryCopy {
 public:
  DefaultDictionaryCopy();
  // Removes the folder and what is left in it.
  ~DefaultDictionaryCopy();
  DefaultDictionaryCopy(const DefaultDictionaryCopy&) = delete;
  DefaultDictionaryCopy& operator=(const DefaultDictionaryCopy&) = delete;

  // Copies the shipped dictionary in, writable; false, with the reason in
  // `why`, when it cannot be.
  [[nodiscard]] bool Take(const QString& shipped, QString* why);
  // The folder of the copy, ending in a separator (as a dictionary's folder
  // is named to the open).
  QString Folder() const;
  // Puts the copy in the place of the company's dictionary `target` in one
  // step; false, with the reason in `why`, when it cannot be.
  [[nodiscard]] bool PutInPlace(const QString& target, QString* why);

 private:
  QString File() const;

  QString folder_;
};
