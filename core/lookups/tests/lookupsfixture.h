// A data folder of the suite with jobs in its master file, the suite's
// servers for the checks of the job field, and the messages recorded and
// answered from a script.
#pragma once

#include "core/lookups/qzjobdbcombo.h"
#include "core/records/jobrecords.h"
#include "hqm/messagebox.h"
#include "mfc/vytask.h"
#include "platform/suite/tests/suitetest.h"
#include "testsupport/scriptedsink.h"
#include "vycommon/datafile.h"
#include "vydm/exchange.h"

#include <QDir>
#include <QString>
#include <memory>

namespace lookupstest {

struct JobRow {
  long id;
  QString number;  // as stored
  QString description;
  JobData::JobStatusEnum status = JobData::JobStatusOpen;
  bool moduleMethod = true;
  bool dual = true;
};

// The standard jobs of the tests.
std::vector<JobRow> StandardJobs();

// The standard contacts of the address book: persons "Ann Lee" (P-1) and
// "Bob Ray" (P-2), companies "Carla Works" (C-1) and the inactive "Old
// Works" (C-2), the distribution list "Site Team" (D-1).
extern const char kStandardContacts[];

// A form's stored value, held in memory.
class StoredValue : public vydmDEXBase {
 public:
  QString Value() const override { return value; }
  bool SetValue(const QString& text, int, bool) override {
    value = text;
    return true;
  }
  QString value;
};

class LookupsTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds jobs to the master file.
  void AddJobs(const std::vector<JobRow>& jobs);
  // Loads address-book contacts given as a fixture text ("[contacts]" and
  // its rows).
  void LoadContacts(const char* fixture);
  // The folder where the build keeps the pictures of the windows.
  static QString ScreenshotFolder();
  static bool SaveScreenshot(QWidget* widget, const QString& name);

  vytest::ScriptedSink sink;
  std::unique_ptr<hqmScopedMessageSink> scopedSink;
  vyTask task{4711, QStringLiteral("Lookups")};
  vyioDataFile master;
};

}  // namespace lookupstest
