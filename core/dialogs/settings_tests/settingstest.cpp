/*
 * Runs the settings dialog's tests against real files and a real second process. Fixture helpers
 * put settings, form files and the control file in place before a dialog reads them, and RunDialog
 * then runs the dialog modally while the test acts on its controls. Messages raised meanwhile
 * reach the fixture's AnsweringSink, which answers them and keeps them for checking. SettingsPeer
 * starts the peer program with a command and a folder and reads back what it prints, so stored
 * values and locks are seen from outside the test's own process.
 */
#include "settingstest.h"

#include "core/suite/qzsuitemanager.h"

#include "hqm/reportnames.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/datafile.h"
#include "vycommon/settingsfiles.h"

#include <QAbstractButton>
#include <gtest/gtest.h>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace settingstest {

void SettingsTest::SetUp() {
  SuiteTest::SetUp();
  // The sink is in place before the suite's objects are made and goes only after they are deleted,
  // so TearDown must keep the reverse order.
  scoped_ = std::make_unique<hqmScopedMessageSink>(sink);
  ASSERT_TRUE(qzVYOrmoSuiteManager::CreateFactory(true));
}

void SettingsTest::TearDown() {
  qzVYOrmoSuiteManager::DeleteFactory();
  scoped_.reset();
  SuiteTest::TearDown();
}

int AnsweringSink::Answer(const hqmMessage& message) {
  shown.push_back(message);
  // A message with an id but no byId entry still falls through to its title. With byId[800] set to
  // hqmAnswerNo, a message whose first id is 800 gets that answer whatever its title; later ids
  // are not looked at.
  if (!message.ids.isEmpty())
    if (auto found = byId.find(message.ids.first()); found != byId.end()) return found->second;
  if (auto found = byTitle.find(message.title); found != byTitle.end()) return found->second;
  return hqmDefaultAnswer(message.style);
}

QStringList AnsweringSink::Shown() const {
  QStringList list;
  for (const hqmMessage& message : shown)
    list << (message.ids.isEmpty() ? message.title : QString::number(message.ids.first()));
  return list;
}

namespace {
QString PeerProgram() { return QDir(vytest::ComponentFolder()).filePath(QStringLiteral("fieldcore_settingspeer")); }
}  // namespace

int SettingsPeer::Save(const QString& folder, const QString& form) {
  QProcess peer;
  peer.start(PeerProgram(), {QStringLiteral("save"), folder, form});
  if (!peer.waitForFinished(60000)) return -1;
  return peer.readAllStandardOutput().trimmed().toInt();
}

std::map<QString, QString> SettingsPeer::Read(const QString& folder) {
  QProcess peer;
  peer.start(PeerProgram(), {QStringLiteral("read"), folder});
  std::map<QString, QString> values;
  // A peer that times out or exits with a nonzero code (4 when it could not read the header) gives
  // an empty map, on which a caller's at() throws.
  if (!peer.waitForFinished(60000) || peer.exitCode() != 0) return values;
  for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
    const qsizetype equals = line.indexOf('=');
    // Cuts at the first '=', so a value may hold more of them: "SCEFORM=Letter" has it at 7,
    // giving left(7) and mid(8). The empty piece after the last newline gives -1 and is skipped.
    if (equals > 0) values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
  }
  return values;
}

SettingsPeer::SettingsPeer(const QString& folder) { process_.start(PeerProgram(), {QStringLiteral("hold"), folder}); }

SettingsPeer::~SettingsPeer() {
  // End of input ends the peer's reading loop and with it the process; waiting for that keeps the
  // next step of a test from meeting the lock.
  process_.closeWriteChannel();
  process_.waitForFinished(60000);
}

int SettingsPeer::Status() {
  // The line may already be buffered. The peer prints just one, so waiting for more then would run
  // out the 60 seconds.
  if (!process_.canReadLine() && !process_.waitForReadyRead(60000)) return -1;
  return process_.readLine().trimmed().toInt();
}

void SettingsTest::StoreSettings(const std::function<void(qzSettingsValues&)>& change) const {
  vyioDataFile master;
  ASSERT_EQ(master.OpenOrCreatePrenamed(QStringLiteral("QZM")), vyioStatus::Success);
  qzSettingsValues values;
  qzSettingsHeader header(master, values);
  // Reads with the lock, as Update needs it, and first, so that `change` alters only what it names
  // and the other stored values stay.
  ASSERT_EQ(header.Get(true), vyioStatus::Success);
  change(values);
  ASSERT_EQ(header.Update(), vyioStatus::Success);
}

void SettingsTest::AddForm(const QString& fileName) const {
  const QString reports = vyPath::Reports();
  ASSERT_TRUE(QDir().mkpath(reports));
  QFile form(QDir(reports).filePath(fileName));
  ASSERT_TRUE(form.open(QIODevice::WriteOnly));
  form.write("report design");
}

void WriteControlFile(const QString& folder, const std::vector<std::pair<QString, QVariant>>& values) {
  const auto file = vyioSettingsFiles::Open(QDir(folder).filePath(QStringLiteral("control.xcf")),
                                            vyioSettingsFiles::Use::Write);
  ASSERT_TRUE(file);
  for (const auto& [key, value] : values) file->setValue(key, value);
  ASSERT_TRUE(file->Save()) << file->Failure().toStdString();
}

QWidget* Control(CWnd* page, UINT id) {
  CWnd* control = page ? page->GetDlgItem(id) : nullptr;
  return control ? control->GetSafeHwnd() : nullptr;
}
// Null for a missing page or id, and also when the control is of another widget type.
QLineEdit* Field(CWnd* page, UINT id) { return qobject_cast<QLineEdit*>(Control(page, id)); }
QAbstractButton* Box(CWnd* page, UINT id) { return qobject_cast<QAbstractButton*>(Control(page, id)); }
void Press(TestSettingsDlg& dialog, UINT id) { qobject_cast<QAbstractButton*>(Control(&dialog, id))->click(); }

int RunDialog(TestSettingsDlg& dialog, const std::function<void(TestSettingsDlg&)>& act) {
  // EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT.
  EXPECT_TRUE(dialog.OpenFiles());
  EXPECT_TRUE(dialog.ReadSettings());
  int result = 0;
  const bool acted = vytest::user::RunModal([&] { result = static_cast<int>(dialog.DoModal()); },
                                            [&](QWidget*) {
                                              act(dialog);
                                              // What the case left open fails it, and goes.
                                              if (dialog.Window() && dialog.Window()->isVisible()) {
                                                ADD_FAILURE() << "the dialog is still open";
                                                // Lets DoModal return instead of blocking the run;
                                                // -1 is neither IDOK nor IDCANCEL, so a check of the
                                                // result fails too.
                                                dialog.EndDialog(-1);
                                              }
                                            });
  EXPECT_TRUE(acted);
  return result;
}

QString SettingsTest::DocumentPath() const { return QDir(Folder()).filePath(QStringLiteral("document.qzd")); }
QString SettingsTest::MasterPath() const { return QDir(Folder()).filePath(QStringLiteral("master.qzm")); }

}  // namespace settingstest
