// What the program does with a failure of the data-file layer that reaches
// an entry from Qt: a file that cannot be opened or read is said in a box
// of the window and the program goes on; any other abort ends it, saying
// why.  A failure that an entry without a guard let through to the
// application is said by the application's last net, which tells of it.

#include "mfc/datafailure.h"
#include "mfc/eventnet.h"
#include "testsupport/useractions.h"
#include "vycommon/abort.h"
#include "vycommon/status.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

// Named, as the files of a unity build share their anonymous namespace.
namespace datafailuretest {

namespace user = vytest::user;

const QString kDataFile = QStringLiteral("/company/master.qzm");
const QString kWhy = QStringLiteral("Data file error while reading a record: it failed");

struct AbortCase {
  const char* what;
  unsigned short code;
  bool saidInABox;
  // What the box says holds the file, before the failure's own text (none:
  // only that text), and its caption.
  const char* holds = nullptr;
  const char* caption = "Cannot Open Data File";
};

const AbortCase kAborts[] = {
    {"a file that cannot be opened", X_ABORT_CANNOT_OPEN, true},
    {"a failing disk", X_ABORT_DISK, true},
    {"a damaged file", X_ABORT_DAMAGED, true},
    {"a file another program writes", X_ABORT_BUSY, true,
     "another program is writing it, and still held it when the wait for it ran out", "Data File Busy"},
    {"a file made read-only", X_ABORT_READ_ONLY, true, "it, or its folder, is read-only"},
    {"a file the system denies", X_ABORT_DENIED, true, "the system denies this program the file"},
    {"a full disk", X_ABORT_DISK_FULL, true, "the disk it is on is full"},
    {"a call the storage engine refuses as misused", X_ABORT_STORAGE, false},
    {"a call that does not fit the file's dictionary", X_ABORT_DICTIONARY, false},
    {"a lack of memory", X_ABORT_MEMORY, false},
    {"a write the file's keys refuse", X_ABORT_WRITE_REFUSED, false},
    {"an abort of the program's own", static_cast<unsigned short>(kAbortRaised), false},
};

TEST(DataFailure, AWindowSaysAFileItCannotReadAndGoesOnAndAnyOtherAbortEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QWidget window;
  window.setWindowTitle(QStringLiteral("Entry"));
  window.show();
  for (const AbortCase& abort : kAborts) {
    SCOPED_TRACE(abort.what);
    const x_abort_exception failure(kWhy, abort.code, kDataFile);
    const auto entry = [&] { return vyGuardEntry(&window, [&]() -> int { throw failure; }, -1); };
    if (!abort.saidInABox) {
      EXPECT_DEATH((void)entry(), "The program ends: Data file error while reading a record: it failed");
      continue;
    }
    user::ModalSeen seen;
    user::AnswerNextModal(Qt::Key_Return, &seen);
    EXPECT_EQ(entry(), -1);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.title, QString::fromLatin1(abort.caption));
    const QString why = abort.holds ? QStringLiteral("%1 (%2)").arg(QString::fromLatin1(abort.holds), kWhy) : kWhy;
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("The data file %1 cannot be read: %2").arg(kDataFile, why)))
        << seen.text.toStdString();
  }
}

// An object whose own handling of an event throws: an entry from Qt
// without a guard.
class Unguarded : public QObject {
 public:
  static constexpr QEvent::Type kRead = QEvent::User;
  bool event(QEvent* event) override {
    if (event->type() != kRead) return QObject::event(event);
    throw x_abort_exception(kWhy, X_ABORT_CANNOT_OPEN, kDataFile);
  }
};

QStringList& Told() {
  static QStringList told;
  return told;
}

TEST(DataFailure, AFailureAnEntryLetThroughIsSaidByTheApplicationWhichTellsOfIt) {
  const auto testsWitness = vyeventnet::Get<vyEventNetWitness>(vyeventnet::kWitnessProperty);
  vySetEventNetWitness([](const QString& what) { Told() << what; });
  vyInstallDataFailureNet();
  Unguarded object;
  user::ModalSeen seen;
  user::AnswerNextModal(Qt::Key_Return, &seen);
  QEvent read(Unguarded::kRead);
  EXPECT_TRUE(QCoreApplication::sendEvent(&object, &read));
  vySetEventNetWitness(testsWitness);
  EXPECT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.title, QStringLiteral("Cannot Open Data File"));
  ASSERT_EQ(Told().size(), 1);
  EXPECT_TRUE(Told().front().contains(QStringLiteral("through Qt's own frames")) && Told().front().contains(kWhy))
      << Told().front().toStdString();
}

}  // namespace datafailuretest
