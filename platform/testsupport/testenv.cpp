#include "testenv.h"

#include "vycommon/descriptor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <cstdlib>
#include <ostream>
#include <sys/vfs.h>
#include <unistd.h>

namespace vytest {
namespace {

// Where the test roots are made: in the folder that the program's starter
// named, else in the machine's file system in memory where it has one with
// room, else in the temporary folder.  The data files commit with a sync of
// the disk at each write; on a disk that other work keeps busy, each sync
// waits in its queue, so that a test program's time grows with the
// machine's load far beyond what it computes (the data-file layer's tests
// took 180 s with their root on the disk beside builds, and 74 s with it
// in memory).  No test shows what a power loss keeps, only what a kill
// does, and a kill leaves a file system in memory as it leaves a disk's.
QString RootsFolder() {
  if (const QString named = qEnvironmentVariable(kRootsVariable); !named.isEmpty()) return named;
  constexpr char kMemory[] = "/dev/shm";
  constexpr unsigned long kTmpfsMagic = 0x01021994;
  // Far more than a test program's files at their most.
  constexpr unsigned long long kRoomNeeded = 1ULL << 30;
  struct statfs memory {};
  if (::statfs(kMemory, &memory) == 0 && static_cast<unsigned long>(memory.f_type) == kTmpfsMagic &&
      static_cast<unsigned long long>(memory.f_bavail) * memory.f_bsize >= kRoomNeeded &&
      ::access(kMemory, W_OK | X_OK) == 0)
    return QString::fromLatin1(kMemory);
  return QDir::tempPath();
}

// This program's root: made fresh (0700) as it starts, and removed with
// all in it as it ends, through descriptors, so that a link put in the place
// of a folder inside (ordinary users write in its shared folders) is removed
// itself and never followed.
class OwnRoot {
 public:
  OwnRoot() {
    QByteArray name = QFile::encodeName(RootsFolder() + QStringLiteral("/vytest-XXXXXX"));
    if (::mkdtemp(name.data())) path_ = QFile::decodeName(name);
  }
  ~OwnRoot() {
    if (path_.isEmpty()) return;
    const QByteArray name = QFile::encodeName(path_);
    if (const vyDescriptor folder = vyDescriptor::OpenFolder(name); folder.Valid()) (void)vyEmptyFolder(folder.Get());
    (void)::rmdir(name.constData());
  }
  OwnRoot(const OwnRoot&) = delete;
  OwnRoot& operator=(const OwnRoot&) = delete;

  const QString& Path() const { return path_; }

 private:
  QString path_;  // empty when it could not be made
};

}  // namespace

QString TestRoot() {
  static const OwnRoot root;
  return root.Path();
}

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
