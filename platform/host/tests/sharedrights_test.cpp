// The rights of the members of a group's company: a member holds only what
// the company's owner gives him in its rights store, whoever his
// environment says he is and whatever store he puts in the owner's place;
// where a member could put one there, no store grants any right, and every
// member is told why.  Each member runs the desktop in a process of his own
// (testsupport/ordinaryusers.h).

#include "desktopsession.h"

#include "suite/rightsstore.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/useractions.h"
#include "vycommon/rightsfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>

namespace {

using vytest::DesktopSession;
namespace user = vytest::user;

const QString kTask = QStringLiteral("Permits Entry");

// The rights of a custom log's entry task, whichever number the log has.
const QStringList kLogEntryRights{"QZ:3601", "QZ:3602", "CL0001", "CL0002"};

// The box that a task refused shows, answered; empty while none showed.
class RefusalWatch {
 public:
  RefusalWatch() {
    QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      text_ += box->text() + u'\n' + box->informativeText();
      box->accept();
    });
    poll_.start(20);
  }
  const QString& Text() const { return text_; }

 private:
  QTimer poll_;
  QString text_;
};

bool Shown(const QString& title) {
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->windowTitle() == title) return true;
  return false;
}

// Starts the desktop on the company the test names, as the user runs the
// host there with umask 002 and with $USER and $LOGNAME as the test names
// them, and chooses the task: its window opens, or (when the test names
// why) a box says it is refused, holding each part of why.
VYTEST_ACT(ChoosesATaskInTheCompany) {
  ::umask(002);
  for (const char* name : {"USER", "LOGNAME"}) qputenv(name, vytest::ActValue("USER").toLocal8Bit());
  DesktopSession session{DesktopSession::AsTheHost{vytest::ActValue("folder")}};
  ASSERT_TRUE(session.Started()) << session.Error().toStdString();
  if (vytest::ActValue("task").isEmpty()) return;
  const RefusalWatch refusal;
  ASSERT_TRUE(session.ChooseTask(vytest::ActValue("task")));
  const QString why = vytest::ActValue("why");
  if (why.isEmpty()) {
    EXPECT_TRUE(user::WaitFor([&] { return !refusal.Text().isEmpty() || Shown(vytest::ActValue("task")); }));
    EXPECT_EQ(refusal.Text(), QString());
    return;
  }
  ASSERT_TRUE(user::WaitFor([&] { return !refusal.Text().isEmpty(); })) << "no refusal";
  for (const QString& part : why.split(u'|'))
    EXPECT_TRUE(refusal.Text().contains(part)) << refusal.Text().toStdString() << "\nlacks: " << part.toStdString();
}

// Moves the company's rights store aside, when the folder lets him, and
// writes his own in its place: every right for himself, and the log's
// entry task denied to the owner.
VYTEST_ACT(PutsARightsStoreOfHisOwn) {
  ::umask(022);
  const QString store = QDir(vytest::ActValue("folder")).filePath(vyioRights::FileName());
  const bool moved = std::rename(QFile::encodeName(store).constData(),
                                 QFile::encodeName(store + QStringLiteral(".owner")).constData()) == 0;
  ASSERT_EQ(moved, vytest::ActValue("moved") == QStringLiteral("yes"));
  if (!moved) return;
  // Written beside and moved in: QSettings would lock the store's name,
  // and the lock file the program keeps there holds no process id, so its
  // lock would wait until that file was half a minute old.
  const QString his = store + QStringLiteral(".his");
  {
    QSettings written(his, QSettings::IniFormat);
    written.setValue(vyioRights::EveryRightKey(vytest::ActValue("member")), true);
    written.setValue(vyioRights::ListKey(vytest::ActValue("owner"), QStringLiteral("XS_TASK"), false),
                     kLogEntryRights);
    written.sync();
    ASSERT_EQ(written.status(), QSettings::NoError);
  }
  ASSERT_EQ(std::rename(QFile::encodeName(his).constData(), QFile::encodeName(store).constData()), 0);
}

TEST(SharedCompanyRights, AMemberHoldsOnlyTheRightsTheCompanysOwnerGivesHim) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  const QString owner = vytest::AccountNameOf(vytest::OrdinaryUser::First);
  const QString member = vytest::AccountNameOf(vytest::OrdinaryUser::Second);
  const QString memberHoldsNone = QStringLiteral("User \"%1\" does not hold the right").arg(member);
  const QString memberStore = QStringLiteral("belongs to %1, not to %2, who owns the data folder").arg(member, owner);
  const QString replaceable = QStringLiteral("grants no right: it is replaceable|chmod +t");
  const struct {
    const char* what;
    mode_t mode;
    QString memberNamesHimself;  // $USER and $LOGNAME of the member's run
    const char* moved;           // whether he moves the owner's store aside ("": he does not try)
    QString memberTold;
    QString ownerTold;  // empty: the owner's task runs
  } cases[] = {
      {"sticky, the member named as the owner", 03775, owner, "", memberHoldsNone, {}},
      {"sticky, the member trying his own store", 03775, member, "no", memberHoldsNone, {}},
      {"not sticky, the member's own store", 02775, member, "yes", memberStore, memberStore},
      {"not sticky, the owner's store", 02775, member, "", replaceable, replaceable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString company = vytest::MakeGroupFolder(QStringLiteral("group company"), c.mode);
    ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, company));
    ASSERT_EQ(::chmod(QFile::encodeName(company).constData(), c.mode), 0);
    // The owner's first start makes the company, and its store.
    ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "ChoosesATaskInTheCompany",
                                 {{"folder", company}, {"USER", owner}}));
    if (*c.moved)
      ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "PutsARightsStoreOfHisOwn",
                                   {{"folder", company}, {"moved", c.moved}, {"owner", owner}, {"member", member}}));
    EXPECT_TRUE(vytest::PassesAs(
        vytest::OrdinaryUser::Second, "ChoosesATaskInTheCompany",
        {{"folder", company}, {"USER", c.memberNamesHimself}, {"task", kTask}, {"why", c.memberTold}}));
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "ChoosesATaskInTheCompany",
                                 {{"folder", company}, {"USER", owner}, {"task", kTask}, {"why", c.ownerTold}}));
  }
}

}  // namespace
