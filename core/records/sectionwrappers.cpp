/*
 * Finds a connection's data folder, opens the master file there and puts a section cursor on it,
 * leaving the cursor null if any step fails.
 */
#include "core/records/sectionwrappers.h"

#include "com/bstr.h"
#include "suite/vyDataConnection.h"
#include "vycommon/paths.h"

namespace {

// The data folder of a connection; empty when it cannot be had.
QString DataFolderOf(IDataConnection* connection) {
  BSTR folder = nullptr;
  const HRESULT hr = connection->get_DataFolder(&folder);
  const QString text = SUCCEEDED(hr) ? QStringFromBSTR(folder) : QString();
  // Reached on failure too, which is harmless because SysFreeString ignores a null string.
  SysFreeString(folder);
  return text;
}

}  // namespace

template <class SectionCursor>
qzSectionWrapper<SectionCursor>::qzSectionWrapper(IDataConnection* connection) {
  if (!connection) return;
  const QString folder = DataFolderOf(connection);
  if (folder.isEmpty()) return;
  if (file_.Open(vyPath::Join(folder, QStringLiteral("master.qzm"))) == vyioStatus::Success)
    cursor_ = std::make_unique<SectionCursor>(file_, 0);
}

template <class SectionCursor>
qzSectionWrapper<SectionCursor>::~qzSectionWrapper() {
  // The cursor works on file_, so it has to go before the file is closed.
  cursor_.reset();
  file_.Close();
}

// The template's bodies are in this file only, so each cursor type used needs its instantiation
// here.
template class qzSectionWrapper<SpecSection>;
template class qzSectionWrapper<JobSpecSection>;
