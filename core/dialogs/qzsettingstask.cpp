// The settings task that the host's desktop offers: opens the module's data
// files and shows the settings dialog.

#include "core/dialogs/qzsettingsdlg.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "host/vytaskentry.h"
#include "mfc/vytask.h"

#include <string>

namespace {

constexpr unsigned kSettingsCommand = 7010;

void RunSettingsTask() {
  try {
    qzVYOrmoSuiteManager::CreateFactory(true);
  } catch (const std::string&) {
    return;  // the suite said why already
  }
  {
    vyTask task(kSettingsCommand, QStringLiteral("QZ Settings"));
    qzSettingsDlg dialog(&task);
    if (dialog.OpenFiles() && dialog.ReadSettings()) {
      dialog.DoModal();
      // The next job field reads "Use last <16>" again.
      if (dialog.UsePreferredJobChanged()) qzPreferredJob::DeleteInstance();
    }
  }
  qzVYOrmoSuiteManager::DeleteFactory();
}

const vyTaskEntry kTasks[] = {{kSettingsCommand, u"QZ Settings", &RunSettingsTask}};

}  // namespace

extern "C" [[gnu::visibility("default")]] const vyTaskEntry* vyGetTasks(int* count) {
  if (count) *count = static_cast<int>(std::size(kTasks));
  return kTasks;
}
