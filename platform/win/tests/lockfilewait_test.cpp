// The registry's hives and the event log are written under a lock file that
// another program may hold.  A program asked to end (a SIGTERM) waits for it
// no more: the change or the entry is refused at once, and the file stays
// as it was, with no lock of the program's left behind.
#include "testsupport/heldfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/sigtermwhile.h"
#include "win/eventlog.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>

// Named, as the files of a unity build share their anonymous namespace.
namespace lockfilewaittest {

using std::chrono::milliseconds;

// A wait that ends "at once" on a loaded machine; the waits are 30 seconds.
constexpr milliseconds kAtOnce{3000};

const QString kKey = QStringLiteral("Software\\Held");

QString HivePath() { return QDir(RegistryRootFolder()).filePath(QStringLiteral("HKCU.json")); }

bool SetValue(const QString& name) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kKey, &key) != ERROR_SUCCESS) return false;
  const LONG status = RegSetValueEx(key, name, QStringLiteral("x"));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool LogEntry(const QString& text) {
  HANDLE source = RegisterEventSource(QStringLiteral("Held"));
  const BOOL written = ReportEvent(source, EVENTLOG_INFORMATION_TYPE, 0, 1, {text});
  (void)DeregisterEventSource(source);
  return written == TRUE;
}

// A file written under a lock file, and a write of it.
struct LockedFile {
  const char* name;
  QString (*path)();
  bool (*write)(const QString& what);
};

const LockedFile kLockedFiles[] = {
    {"a registry change", &HivePath, &SetValue},
    {"an event-log entry", &EventLogPath, &LogEntry},
};

const LockedFile* Named(const QString& name) {
  for (const LockedFile& each : kLockedFiles)
    if (name == QLatin1String(each.name)) return &each;
  return nullptr;
}

QByteArray Content(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An act has folders of its own: the holder holds the lock of its file.
VYTEST_ACT(WritesWhileAnotherProgramHoldsTheLockTillASigterm) {
  const LockedFile* each = Named(vytest::ActValue("file"));
  ASSERT_TRUE(each);
  ASSERT_TRUE(each->write(QStringLiteral("first")));
  const QString lockFile = each->path() + QStringLiteral(".lock");
  const QByteArray before = Content(each->path());
  {
    const vytest::OtherProcessHoldsLockFile held(lockFile);
    ASSERT_TRUE(held.Holds());
    bool written = true;
    const milliseconds took = vytest::TimeUntilSigterm([&] { written = each->write(QStringLiteral("second")); });
    EXPECT_FALSE(written) << "written under another program's lock";
    EXPECT_LT(took, kAtOnce) << "the wait went on once the program was asked to end";
    EXPECT_EQ(Content(each->path()), before) << "the file changed";
  }
  EXPECT_FALSE(QFile::exists(lockFile)) << "a lock was left behind";
  EXPECT_TRUE(each->write(QStringLiteral("third"))) << "a free lock was not taken";
}

TEST(LockFileWaits, AWaitForAnotherProgramsLockEndsAtOnceAtASigtermLeavingTheFileAsItWas) {
  for (const LockedFile& each : kLockedFiles) {
    SCOPED_TRACE(each.name);
    EXPECT_TRUE(vytest::PassesAs(std::nullopt, "WritesWhileAnotherProgramHoldsTheLockTillASigterm",
                                 {{"file", QString::fromLatin1(each.name)}}));
  }
}

}  // namespace lockfilewaittest
