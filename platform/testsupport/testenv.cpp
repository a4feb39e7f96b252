#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <ostream>

namespace vytest {
namespace {
QTemporaryDir& rootDir() {
  static QTemporaryDir dir(QDir::tempPath() + "/vytest-XXXXXX");
  return dir;
}
}  // namespace

QString TestRoot() { return rootDir().path(); }

QString MakeTestFolder(const QString& name) {
  // A test program run whole makes one folder per call, so that no test
  // meets the files of the tests before it.
  static std::map<QString, int> made;
  const int count = ++made[name];
  const QString folder = count == 1 ? name : QStringLiteral("%1-%2").arg(name).arg(count);
  QDir root(TestRoot());
  root.mkpath(folder);
  return root.filePath(folder);
}

QByteArray HashOfFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                        : QByteArray();
}

QString ComponentFolder() { return qEnvironmentVariable("VY_MODULE_PATH").section(':', 0, 0); }

QString SourceFolder() { return qEnvironmentVariable("VY_SOURCE_DIR"); }

namespace {
QDir ScreenshotFolder() {
  QDir folder(ComponentFolder());
  folder.cdUp();
  folder.mkpath(QStringLiteral("screenshots"));
  return QDir(folder.filePath(QStringLiteral("screenshots")));
}

// A name a file can take: the test's name with anything but letters,
// digits, dots and dashes made an underscore (a parameterized case's name
// holds a slash).
QString FileNamePart(QString text) {
  for (QChar& c : text) {
    if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-')) c = QLatin1Char('_');
  }
  return text;
}
}  // namespace

bool SaveScreenshot(QWidget* widget, const QString& name) {
  const QPixmap picture = widget->grab();
  return !picture.isNull() && picture.save(ScreenshotFolder().filePath(name));
}

QString SaveFailurePicture(const QImage& picture, const QString& what) {
  if (picture.isNull()) return {};
  QDir folder = ScreenshotFolder();
  folder.mkpath(QStringLiteral("failed"));
  folder.cd(QStringLiteral("failed"));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString name =
      test ? QStringLiteral("%1.%2").arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))
           : QStringLiteral("outside-a-test");
  // One file a failure: a case may fail several checks, and copies of a
  // program run side by side (its cases each in a process of their own).
  static int saved = 0;
  const QString path = folder.absoluteFilePath(QStringLiteral("%1-%2-%3-%4.png")
                                                   .arg(FileNamePart(name), FileNamePart(what))
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(++saved));
  return picture.save(path) ? path : QString();
}

QStringList BoxesDuring(const std::function<void()>& act) {
  auto shown = std::make_shared<QStringList>();
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [shown] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (!box || !box->isVisible() || box->objectName() != QStringLiteral("afxMessageBox")) continue;
      *shown << box->text();
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start(10);
  act();
  return *shown;
}

OwnProcessRun RunOwnCases(const QString& filter, const QString& variable, const QString& value) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(variable, value);
  process.setProcessEnvironment(environment);
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
  OwnProcessRun run;
  run.finished = process.waitForFinished(120000);
  if (!run.finished) {
    process.kill();
    (void)process.waitForFinished();
  }
  run.exitCode = run.finished ? process.exitCode() : -1;
  run.output = QString::fromUtf8(process.readAllStandardOutput());
  return run;
}

}  // namespace vytest

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
