// A custom log's entry window over a company whose files have names
// elsewhere as well (a copy of the whole folder made with `cp -al`, or a
// name of the log file and the dictionary a member keeps in his home): a
// job chosen reads its rows, and a row typed and left is saved, into the
// file that every name of it names.
#include "customlogs/filemanager.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/tests/user/logentryuser.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace user = vytest::user;

// Named, as the files of a unity build share their anonymous namespace.
namespace logentryothernamestest {

const QString kDiary = QStringLiteral("Site Diary");
constexpr long kFirstJob = 1;

nlink_t NamesOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_nlink : 0;
}

class LogEntryOtherNamesTest : public customlogtest::LogEntryUserTest {
 protected:
  // Types `note` into a new row's Note cell and leaves the row.
  void SaveNewEntry(const QString& note) {
    user::Click(window->NewButton()->GetSafeHwnd());
    ASSERT_TRUE(user::WaitFor([this] { return InGrid(user::FocusWidget()) && window->DataSource()->IsNewRow(); }));
    ASSERT_EQ(window->Grid()->ActiveColumn(), GridColumn("Note"));
    user::Type(note);
    user::Key(Qt::Key_Down);
  }
  // The notes of the rows the window shows (the empty new row aside).
  QStringList ShownNotes() const {
    QStringList notes;
    for (int row = 0; IsOpen() && row < window->DataSource()->NumRows(); ++row)
      if (const QString note = window->Grid()->CellText(row, GridColumn("Note")); !note.isEmpty()) notes << note;
    return notes;
  }
};

TEST_F(LogEntryOtherNamesTest, ReadsAndSavesRowsWhateverOtherNamesTheFilesHave) {
  MakeSiteDiary();
  OpenAndChooseTheJob(kDiary, QSize(900, 420));
  ASSERT_NO_FATAL_FAILURE(SaveNewEntry(QStringLiteral("Footings poured")));
  ASSERT_TRUE(user::WaitFor([&] { return Stored("Note", kFirstJob, kDiary) == QStringList{"Footings poured"}; }));
  CloseWindow();
  // No program has the company open when the copy is made: one that had
  // would keep its lock files, which the copy gives a second name, and
  // other opens would be refused them until it ended.
  master.Close();
  const QString logFile = FileManager::DataFilePath();
  const QString dictionary = vyPath::Dictionaries(QStringLiteral("QZL.DCT"));
  const struct {
    const char* how;
    bool wholeFolder;
  } cases[] = {{"names of the log's files kept in a member's home", false},
               {"a copy of the whole folder made with cp -al", true}};
  int saved = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const QString home = QDir(vytest::MakeTestFolder(QStringLiteral("home"))).filePath(QStringLiteral("kept"));
    if (c.wholeFolder) {
      // Only the data files are at stake here, not the settings files.
      ASSERT_TRUE(vytest::CopyWithLinks(Folder(), home, vytest::SettingsFileNames()));
    } else {
      ASSERT_TRUE(QDir().mkpath(home));
      for (const QString& file : {logFile, dictionary})
        ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                         QFile::encodeName(QDir(home).filePath(QFileInfo(file).fileName())).constData()),
                  0);
    }
    ASSERT_EQ(NamesOf(logFile), 2u);

    OpenAndChooseTheJob(kDiary, QSize(900, 420));
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
    EXPECT_EQ(ShownNotes(), Stored("Note", kFirstJob, kDiary)) << "the job's rows read";
    const QString note = QStringLiteral("Entry %1").arg(++saved);
    ASSERT_NO_FATAL_FAILURE(SaveNewEntry(note));
    EXPECT_TRUE(user::WaitFor([&] { return Stored("Note", kFirstJob, kDiary).contains(note); }))
        << Stored("Note", kFirstJob, kDiary).join(", ").toStdString();
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
    CloseWindow();
    EXPECT_EQ(NamesOf(QDir(home).filePath(QFileInfo(logFile).fileName())), 2u) << "one file under both names";
    // The next case's names are made afresh.
    ASSERT_TRUE(QDir(home).removeRecursively());
  }
}

}  // namespace logentryothernamestest
