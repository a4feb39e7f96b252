/*
 * Lets the user pick one existing file, or takes the answer from a script held for the whole
 * process. DoModal asks the script first and builds the Qt dialog only when none is set; both ways
 * end in the same path handling.
 */
#include "vydm/filechooser.h"

#include "mfc/dialogowner.h"

#include <QDir>
#include <QFileDialog>

namespace {
vyfdlgScriptedChoice::Answer& Script() {
  static vyfdlgScriptedChoice::Answer script;
  return script;
}
}  // namespace

vyfdlgFileChooseOne::vyfdlgFileChooseOne(const QString& title, const QString& filter, const QString& filterDescription,
                                         const QString& initialFile, const QString& startFolder, int)
    : title_(title),
      filter_(filter),
      filterDescription_(filterDescription),
      initialFile_(initialFile),
      startFolder_(startFolder) {}

QString vyfdlgFileChooseOne::NameFilter() const { return QStringLiteral("%1 (%2)").arg(filterDescription_, filter_); }

bool vyfdlgFileChooseOne::DoModal() {
  std::optional<QString> chosen;
  if (Script()) {
    chosen = Script()(*this);
  } else {
    QFileDialog dialog(vyDialogOwner(), title_, startFolder_, NameFilter());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(initialFile_);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().first();
  }
  // Cancel leaves the file of an earlier choice in place.
  if (!chosen) return false;
  chosen_ = QDir::toNativeSeparators(*chosen);
  return true;
}

// The previous answer is saved before the new one is set, so choices can nest if they are
// destroyed in reverse order.
vyfdlgScriptedChoice::vyfdlgScriptedChoice(Answer answer) : previous_(std::move(Script())) { Script() = std::move(answer); }

vyfdlgScriptedChoice::~vyfdlgScriptedChoice() { Script() = std::move(previous_); }
