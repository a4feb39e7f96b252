// What the settings dialog's tests share: a fresh data folder of the suite,
// the suite's objects for the test's life, recorded messages, and the dialog
// with its protected operations open to the tests.
#pragma once

#include "core/dialogs/qzsettingsdlg.h"
#include "hqm/messagebox.h"
#include "mfc/vytask.h"
#include "platform/suite/tests/suitetest.h"

#include <QProcess>
#include <QVariant>

class QAbstractButton;
class QLineEdit;
class QWidget;
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace settingstest {

// Records every message and answers it: by its first string id, else by its
// title, else with its style's default.
class AnsweringSink : public hqmMessageSink {
 public:
  int Answer(const hqmMessage& message) override;
  // The ids (or titles, for boxes of given texts) shown, in order.
  QStringList Shown() const;

  std::map<UINT, int> byId;
  std::map<QString, int> byTitle;
  std::vector<hqmMessage> shown;
};

// Another user of the settings in a process of its own (see settingspeer).
class SettingsPeer {
 public:
  // Saves a transmittal form; the status it printed.
  static int Save(const QString& folder, const QString& form);
  // The stored settings, by column id.
  static std::map<QString, QString> Read(const QString& folder);

  // Holds the settings header's lock until the object goes; Status() is
  // what the peer printed once it held it.
  explicit SettingsPeer(const QString& folder);
  ~SettingsPeer();
  int Status();

 private:
  QProcess process_;
};

class TestSettingsDlg : public qzSettingsDlg {
 public:
  TestSettingsDlg() : qzSettingsDlg(&task_) {}
  bool RunSubscribeCanDelete() { return SubscribeCanDeleteToABTable(); }
  bool RunSubscribeCompatibility() { return SubscribeCompatibilityToABTable(); }
  void RunUpdateCustomDescriptions() { UpdateCustomDescriptions(); }
  QDialog* Window() const { return Dialog(); }

 private:
  vyTask task_{7010, QStringLiteral("QZ Settings")};
};

// Writes `values` (by "group/key") into the control file of `folder` as
// another program does, through the settings files' lock.  (A plain
// QSettings would wait out the lock file the settings files keep beside it,
// half a minute, before it takes it as stale.)
void WriteControlFile(const QString& folder, const std::vector<std::pair<QString, QVariant>>& values);

// A control of a page (or of the dialog) by its id, as the window it is.
QWidget* Control(CWnd* page, UINT id);
QLineEdit* Field(CWnd* page, UINT id);
QAbstractButton* Box(CWnd* page, UINT id);
// Presses a button of the dialog.
void Press(TestSettingsDlg& dialog, UINT id);
// Opens the dialog's files and settings, runs it, does `act` once its window
// is up and active, and answers what DoModal did.
int RunDialog(TestSettingsDlg& dialog, const std::function<void(TestSettingsDlg&)>& act);

class SettingsTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString DocumentPath() const;
  QString MasterPath() const;

  // Writes settings as another session would, before a dialog reads them.
  void StoreSettings(const std::function<void(qzSettingsValues&)>& change) const;
  // A form file in the data folder's report folder.
  void AddForm(const QString& fileName) const;

  AnsweringSink sink;

 private:
  std::unique_ptr<hqmScopedMessageSink> scoped_;
};

}  // namespace settingstest
