// The custom logs as a user meets them on the desktop of the sample company:
// the default logs listed with the set-up task, a log made through Custom
// Log Setup (its tasks then listed), and a log's print from its entry window
// and from the desktop, each writing its PDF where it says.

#include "customlogs/logentrydlg.h"
#include "customlogs/logsetupdlg.h"
#include "customlogs/tests/customlogtesting.h"
#include "hqm/messagebox.h"
#include "mfc/afxwin.h"
#include "mfc/vygetapp.h"
#include "platform/host/tests/desktopsession.h"
#include "testsupport/pdftools.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

using vytest::DesktopSession;
using vytest::user::Click;
using vytest::user::ClickButton;
using vytest::user::Key;
using vytest::user::OnNextModal;
using vytest::user::Type;
using vytest::user::WaitFor;
using vytest::user::WaitForNoModal;
using vytest::user::WaitForWindow;

QWidget* Control(QWidget* window, UINT id) {
  CWnd* control = CWnd::FromHandle(window)->GetDlgItem(id);
  return control ? control->GetSafeHwnd() : nullptr;
}

// The lines of a PDF's text with their runs of blanks made single.
QStringList PdfLines(const QString& pdf) {
  QStringList lines;
  for (const QString& line : vytest::PdfText(pdf).value_or(QString()).split(u'\n'))
    if (!line.simplified().isEmpty()) lines << line.simplified();
  return lines;
}

class CustomLogDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test is the user's first day: a default data folder of its own.
    RegDeleteTree(HKEY_CURRENT_USER, VYGetApp()->RegistryPath() + QStringLiteral("\\Task Options"));
    host_ = std::make_unique<DesktopSession>(DesktopSession::AsTheHost{});
    ASSERT_TRUE(host_->Started()) << host_->Error().toStdString();
  }
  void TearDown() override { host_.reset(); }

  // Opens a log's entry window from the desktop.
  QWidget* OpenEntry(const QString& log) {
    if (!host_->ChooseTask(log + QStringLiteral(" Entry"))) return nullptr;
    QWidget* window = WaitForWindow(log + QStringLiteral(" Entry"));
    return window && vytest::user::ShowActive(window) ? window : nullptr;
  }

  // Prints through the next save dialog (accepting the file it proposes,
  // or naming another) and the box that says where the print went; the
  // file proposed and the box's text.
  struct Printed {
    QString proposed;
    QString said;
  };
  void AnswerPrint(Printed* printed, const QString& otherName = QString()) {
    OnNextModal([printed, otherName](QWidget* modal) {
      if (auto* dialog = qobject_cast<QFileDialog*>(modal)) printed->proposed = dialog->selectedFiles().value(0);
      OnNextModal([printed](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) printed->said = message->text();
        Key(Qt::Key_Return);
      });
      if (!otherName.isEmpty()) Type(otherName);  // the proposed name is selected: typing replaces it
      Key(Qt::Key_Return);
    });
  }

  // The module's messages as boxes the user answers, offscreen too (where
  // they would otherwise take their default answers unseen).
  hqmMessageBoxSink boxes_;
  hqmScopedMessageSink scope_{boxes_};
  std::unique_ptr<DesktopSession> host_;
};

TEST_F(CustomLogDesktop, CustomLogSetupMakesALogWhoseTasksAreThenListed) {
  const QStringList before = host_->Captions();
  for (const char* task : {"Custom Log Setup", "Inspections Entry", "Inspections Print", "Permits Entry", "Permits Print"})
    EXPECT_GE(host_->Row(QString::fromLatin1(task)), 0) << task << " in " << before.join(", ").toStdString();
  EXPECT_LT(host_->Row(QStringLiteral("Custom Log Setup")), host_->Row(QStringLiteral("Inspections Entry")));

  ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Custom Log Setup"), vytest::TaskChoice::Enter));
  QWidget* setup = WaitForWindow(QStringLiteral("Custom Log Setup"));
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(vytest::user::ShowActive(setup));
  EXPECT_TRUE(vytest::SaveScreenshot(setup, "customlogdesktop-setup.png"));
  bool designed = false;
  OnNextModal([&designed](QWidget*) {  // the new log's name
    OnNextModal([&designed](QWidget* designer) {  // its columns
      Type(QStringLiteral("Topic"));
      EXPECT_TRUE(vytest::SaveScreenshot(designer, "customlogdesktop-designer.png"));
      ClickButton(designer, QStringLiteral("OK"));
      designed = true;
    });
    Type(QStringLiteral("Safety Meetings"));
    Key(Qt::Key_Return);
  });
  QWidget* newButton = Control(setup, LogSetupDlg::kNewButton);
  ASSERT_NE(newButton, nullptr);
  Click(newButton);
  ASSERT_TRUE(WaitFor([&] { return designed; }, 15000));
  ASSERT_TRUE(WaitForNoModal());
  // The designer's broadcast makes the desktop list its tasks again.
  EXPECT_TRUE(WaitFor([&] { return host_->Row(QStringLiteral("Safety Meetings Print")) >= 0; }, 15000))
      << host_->Captions().join(", ").toStdString();
  EXPECT_GE(host_->Row(QStringLiteral("Safety Meetings Entry")), 0);
  EXPECT_TRUE(vytest::SaveScreenshot(host_->Desktop().MainWindow(), "customlogdesktop-newlog-listed.png"));
}

TEST_F(CustomLogDesktop, ALogsPrintWritesItsPdfWhereItSays) {
  if (!vytest::HasPdfTools()) GTEST_SKIP() << vytest::kPdfToolsMissing;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

  // Before any print from the entry window the desktop's print says how to print.
  QString told;
  OnNextModal([&told](QWidget* box) {
    if (auto* message = qobject_cast<QMessageBox*>(box)) told = message->text();
    Key(Qt::Key_Return);
  });
  ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Permits Print")));
  ASSERT_TRUE(WaitFor([&] { return !told.isEmpty(); }, 15000));
  EXPECT_TRUE(told.startsWith(QStringLiteral("Nothing to print yet."))) << told.toStdString();
  ASSERT_TRUE(WaitForNoModal());

  // The entry window prints the job's entries into the PDF it proposes.
  QWidget* entry = OpenEntry(QStringLiteral("Permits"));
  ASSERT_NE(entry, nullptr);
  customlogtest::AddEntry(QStringLiteral("Permits"), QStringLiteral("BP-2291"));
  auto* job = Control(entry, kLogEntryJobSelector)->findChild<QLineEdit*>();
  ASSERT_NE(job, nullptr);
  Click(job);
  Type(QStringLiteral("J-100"));
  Key(Qt::Key_Tab);
  ASSERT_TRUE(WaitFor([&] { return job->text() == QStringLiteral("Harbour Offices (J-100)"); })) << job->text().toStdString();
  EXPECT_TRUE(vytest::SaveScreenshot(entry, "customlogdesktop-permits-entry.png"));
  Printed fromEntry;
  AnswerPrint(&fromEntry);
  Click(Control(entry, kLogEntryPrint));
  ASSERT_TRUE(WaitFor([&] { return !fromEntry.said.isEmpty(); }, 15000));
  const QString pdf = QDir(documents).filePath(QStringLiteral("Permits.pdf"));
  EXPECT_EQ(fromEntry.proposed, pdf);
  EXPECT_EQ(fromEntry.said, QStringLiteral("\"Permits\" was printed to the PDF file\n%1").arg(pdf));
  const QStringList lines = PdfLines(pdf);
  ASSERT_GE(lines.size(), 4) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Sample Company (sample data) Permits"))) << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("Harbour Offices (J-100)"));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Permit No. Permit Type Issued By"))) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("BP-2291"))) << lines[3].toStdString();
  ASSERT_TRUE(WaitForNoModal());

  // The desktop's print prints it again, where the user names.
  Printed fromDesktop;
  AnswerPrint(&fromDesktop, QStringLiteral("Permits again.pdf"));
  ASSERT_TRUE(host_->ChooseTask(QStringLiteral("Permits Print")));
  ASSERT_TRUE(WaitFor([&] { return !fromDesktop.said.isEmpty(); }, 15000));
  const QString again = QDir(documents).filePath(QStringLiteral("Permits again.pdf"));
  EXPECT_EQ(fromDesktop.proposed, pdf);
  EXPECT_EQ(fromDesktop.said, QStringLiteral("\"Permits\" was printed to the PDF file\n%1").arg(again));
  EXPECT_EQ(PdfLines(again), lines);
}

}  // namespace
