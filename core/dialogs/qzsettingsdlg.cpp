/*
 * Gets the settings dialog ready before it has a window: it opens or creates the document and
 * master files, then reads the settings header. Each file is first opened directly to learn its
 * status, and the file manager then opens or creates it for the dialog's use. OpenFiles has to
 * succeed before ReadSettings, which reads through the manager's master file. The constructor
 * notes whether job cost is installed, which later decides the pages shown.
 */
#include "core/dialogs/qzsettingsdlg.h"

#include "core/datafiles/qzdatafilenotopened.h"
#include "core/dialogs/qzsettingspages.h"
#include "hqm/sizer.h"
#include "qzfilespecs.h"
#include "vydm/tabnotebook.h"

#include "core/suite/qzcustomdescriptions.h"
#include "core/suite/qzlocks.h"
#include "hqm/rcstring.h"
#include "hqm/messagebox.h"
#include "mfc/vytask.h"
#include "suite/options.h"
#include "vycommon/paths.h"

#include <QFile>

namespace {

constexpr short kCreateMissing = 1;
constexpr unsigned short kSettingsProgram = 7010;
constexpr UINT kSettingsLockHolder = 407;
constexpr UINT kFileInUse = 606;

}  // namespace

qzSettingsDlg::qzSettingsDlg(vyTask* task)
    : vyDialog(qzSettingsDialogId, nullptr),
      m_fileManager(task, 0),
      m_pTask(task),
      m_values(std::make_unique<qzSettingsValues>()),
      m_bJobCostInstalled(xa_appl_installed("JC") == 1) {
  m_nIDHelp = qzSettingsDialogId;
}

qzSettingsDlg::~qzSettingsDlg() = default;

int qzSettingsDlg::OpenStandAlone(vyioDataFile& file, const QString& baseName, const QString& code) const {
  xc_file_control_def control;
  // A code without a control entry is reported as a missing folder, so OpenFiles creates the file
  // but skips the first-use set-up.
  if (xc_get_file_control_def(code, control) != 0) return vyioStatus::PathNotFound;
  return file.Open(vyPath::Join(control.folder, baseName + u'.' + code));
}

void qzSettingsDlg::DiscardCreatedFile(const vyioFileSpec& spec) {
  // The path is taken first, because the next step removes the file from the manager.
  const QString path = m_fileManager.File(spec).Path();
  static_cast<void>(m_fileManager.Remove(spec));
  if (!path.isEmpty()) QFile::remove(path);
}

namespace {

// A file that is there and cannot be opened (or cannot be made) is said,
// and kept as it is: the settings do not open.
bool Opened(const vyioFileSpec& spec, int status) {
  if (status == vyioStatus::Success) return true;
  qzShowDataFileNotOpened(qzDataFilePath(spec.Code()), vyioStatus::Convert(static_cast<short>(status)));
  return false;
}

}  // namespace

bool qzSettingsDlg::OpenFiles() {
  vyioDataFile document;
  const int documentStatus = OpenStandAlone(document, QStringLiteral("document"), QZD.Code());
  if (documentStatus == vyioStatus::FileNotFound || documentStatus == vyioStatus::PathNotFound) {
    if (!Opened(QZD, m_fileManager.Open(QZD, kCreateMissing, 0, 0, 0, 0, false))) return false;
    // Only a file missing from a known folder is set up; one created after PathNotFound is left as
    // it is.
    if (documentStatus == vyioStatus::FileNotFound) {
      if (!SubscribeCanDeleteToABTable() || !SubscribeCompatibilityToABTable()) {
        DiscardCreatedFile(QZD);
        return false;
      }
      SetCustomDescriptionDefaults();
    }
  } else if (!Opened(QZD, documentStatus)) {
    return false;
  }

  vyioDataFile master;
  const int masterStatus = OpenStandAlone(master, QStringLiteral("master"), QZM.Code());
  if (masterStatus == vyioStatus::Success) {
    hqmRCString holder("Phrasebank");
    // An existing master file is opened for the dialog only when the program lock test gives 0;
    // any other result ends the opening here.
    if (qzUtilsTestProgramLock(master.FileNum(), kSettingsProgram, holder.Get(kSettingsLockHolder),
                               m_pTask ? m_pTask->Name() : QString()) != 0)
      return false;
    if (!Opened(QZM, m_fileManager.Open(QZM, 0, 0, 0, 0, 0, false))) return false;
    m_bFilesOpen = true;
    return true;
  }
  if (masterStatus != vyioStatus::FileNotFound && masterStatus != vyioStatus::PathNotFound)
    return Opened(QZM, masterStatus);
  if (!Opened(QZM, m_fileManager.Open(QZM, kCreateMissing, 0, 0, 0, 0, false))) return false;
  if (masterStatus == vyioStatus::FileNotFound) m_bMasterFileCreated = true;
  m_bFilesOpen = true;
  return true;
}

bool qzSettingsDlg::ReadSettings() {
  // The header fills m_values by reference. Save passes true to Get instead, as it goes on to
  // update the record.
  qzSettingsHeader header(m_fileManager.File(QZM), *m_values);
  if (header.Get(false) != vyioStatus::Success) {
    hqmRCString message("Phrasebank");
    message.Set(kFileInUse, QStringLiteral("QZM"));
    message.Display(hqmStyleOK);
    return false;
  }
  m_bSettingsRead = true;
  return true;
}

bool qzSettingsDlg::UsePreferredJobChanged() const {
  // False until the window has been built, since the page is null before that.
  return m_pGeneralPage && m_pGeneralPage->UsePreferredJobChanged();
}
