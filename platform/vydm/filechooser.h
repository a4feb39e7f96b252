// The suite's file chooser: a file dialog that picks one existing file.
// Tests answer it through vyfdlgScriptedChoice instead of showing it.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class vyfdlgFileChooseOne {
 public:
  // Mode 0: choose an existing file.
  vyfdlgFileChooseOne(const QString& title, const QString& filter, const QString& filterDescription,
                      const QString& initialFile, const QString& startFolder, int mode = 0);
  // Shows the dialog; true when a file was chosen.
  bool DoModal();
  // The chosen file's full path.
  const QString& FileName() const { return chosen_; }

  const QString& Title() const { return title_; }
  const QString& StartFolder() const { return startFolder_; }
  const QString& InitialFile() const { return initialFile_; }
  // "All Files (*)": the description and the pattern.
  QString NameFilter() const;

 private:
  QString title_;
  QString filter_;
  QString filterDescription_;
  QString initialFile_;
  QString startFolder_;
  QString chosen_;
};

// While one lives, every file chooser asks it instead of the user: the
// chosen path, or nothing for Cancel.
class vyfdlgScriptedChoice {
 public:
  using Answer = std::function<std::optional<QString>(const vyfdlgFileChooseOne&)>;
  explicit vyfdlgScriptedChoice(Answer answer);
  ~vyfdlgScriptedChoice();
  vyfdlgScriptedChoice(const vyfdlgScriptedChoice&) = delete;
  vyfdlgScriptedChoice& operator=(const vyfdlgScriptedChoice&) = delete;

 private:
  Answer previous_;
};
