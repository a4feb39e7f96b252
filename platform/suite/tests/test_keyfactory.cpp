// The key factory (record ids per table, also for two processes at once) and
// the settings service, over the master file.

#include "suitetest.h"

#include "hqm/messagebox.h"
#include "platform/suite/tests/recordingsink.h"
#include "masterdecl.h"
#include "suite/QZSettings.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/comerror.h"
#include "suite/folderfile.h"
#include "suite/vyDataConnection.h"
#include "suite/vyKeyFactory.h"
#include "testsupport/busywait.h"
#include "testsupport/hangbound.h"
#include "testsupport/heldfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "vycommon/filemodes.h"
#include "vycommon/header.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <set>
#include <sys/stat.h>

namespace {

using namespace suitetest;


// A folder whose master file is not a data file, made the process's data folder.
void useBrokenMasterFile() {
  const QString broken = vytest::MakeTestFolder(QStringLiteral("broken"));
  QFile file(QDir(broken).filePath("master.qzm"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a data file");
  file.close();
  vyPath::SetDataFolder(broken);
}

class KeyFactory : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    DeclareMasterFile();
    factory = Create<IKeyFactory>(vyKeyFactory::CLSID_KeyFactory);
    ASSERT_TRUE(factory);
  }
  void TearDown() override {
    factory.Release();
    SuiteTest::TearDown();
  }

  std::vector<long> ids(const char* name, int count) {
    factory->put_Name(Text(name));
    std::vector<long> taken;
    for (int i = 0; i < count; ++i) {
      long id = 0;
      EXPECT_EQ(S_OK, factory->GenerateKey(&id));
      taken.push_back(id);
    }
    return taken;
  }

  CComPtr<IKeyFactory> factory;
};

TEST_F(KeyFactory, CountsEachTableOnItsOwnFromOne) {
  EXPECT_EQ(ids("QZ Document", 3), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(ids("QZ Custom Log", 2), (std::vector<long>{1, 2}));
  EXPECT_EQ(ids("QZ Document", 1), std::vector<long>{4});

  // Without a name the table's number names the row.
  factory->put_Name(Text(""));
  factory->put_TableID(7);
  long id = 0;
  EXPECT_EQ(S_OK, factory->GenerateKey(&id));
  EXPECT_EQ(id, 1);

  // A new key factory goes on where the master file left off.
  auto another = Create<IKeyFactory>(vyKeyFactory::CLSID_KeyFactory);
  another->put_Name(Text("QZ Document"));
  EXPECT_EQ(S_OK, another->GenerateKey(&id));
  EXPECT_EQ(id, 5);
}

TEST_F(KeyFactory, CountsInTheMasterFileOfItsConnection) {
  ids("QZ Document", 2);
  const QString other = MakeDataFolder(QStringLiteral("other"));
  auto connection = Create<IDataConnection>(vyDataConnection::CLSID_DataConnection);
  connection->Connect(CComBSTR(other));
  Query<vyDataConnection::IRequireDataConnection>(factory)->put_DataConnection(connection);
  EXPECT_EQ(ids("QZ Document", 1), std::vector<long>{1});
  EXPECT_TRUE(QFileInfo::exists(QDir(other).filePath("master.qzm")));
}

TEST_F(KeyFactory, TwoProcessesAtOnceNeverGetTheSameId) {
  constexpr int kPerProcess = 40;
  const QString client = QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vysuite_keyclient"));
  QProcess first, second;
  for (QProcess* process : {&first, &second})
    process->start(client, {Folder(), QStringLiteral("QZ Document"), QString::number(kPerProcess)});
  const std::vector<long> own = ids("QZ Document", kPerProcess);

  std::set<long> all(own.begin(), own.end());
  for (QProcess* process : {&first, &second}) {
    ASSERT_TRUE(process->waitForFinished(120000));
    ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    std::vector<long> taken;
    for (const QByteArray& line : process->readAllStandardOutput().split('\n'))
      if (!line.isEmpty()) taken.push_back(line.toLong());
    ASSERT_EQ(taken.size(), std::size_t{kPerProcess});
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    all.insert(taken.begin(), taken.end());
  }
  EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
  ASSERT_EQ(all.size(), std::size_t{3 * kPerProcess});  // none twice
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 3 * kPerProcess);  // none skipped
}

TEST_F(KeyFactory, AFailureLeavesTheIdAloneAndIsShownUnlessTheUserInterfaceIsOff) {
  useBrokenMasterFile();

  RecordingSink sink;
  hqmScopedMessageSink scoped(sink);
  factory->put_Name(Text("QZ Document"));
  long id = 77;
  EXPECT_TRUE(FAILED(factory->GenerateKey(&id)));
  EXPECT_EQ(id, 77);
  EXPECT_EQ(sink.shown.size(), 1u);
  EXPECT_FALSE(vysuite::TakeErrorDescription().isEmpty());

  factory->DisableUI();
  EXPECT_TRUE(FAILED(factory->GenerateKey(&id)));
  EXPECT_EQ(id, 77);
  EXPECT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(E_POINTER, factory->GenerateKey(nullptr));
}

// Takes an id in the data folder the test names, with the umask it names;
// a failure's description holds each part the test names.
VYTEST_ACT_F(KeyFactory, TakesAnId) {
  ::umask(vytest::ActValue("umask").toUInt(nullptr, 8));
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  factory->DisableUI();
  factory->put_Name(Text("QZ Document"));
  long id = 0;
  const QStringList parts = vytest::ActValue("why").split(u'|', Qt::SkipEmptyParts);
  if (parts.isEmpty()) {
    EXPECT_EQ(S_OK, factory->GenerateKey(&id));
    return;
  }
  EXPECT_TRUE(FAILED(factory->GenerateKey(&id)));
  const QString why = vysuite::TakeErrorDescription();
  for (const QString& part : parts)
    EXPECT_TRUE(why.contains(part)) << why.toStdString() << "\nlacks: " << part.toStdString();
}

// A member of a group whose umask keeps the others out (022) made the
// master file: another member's new id is refused, and the refusal says
// whose file it is and what to change; with the group's umask (002) the
// other member takes ids too.
TEST_F(KeyFactory, ANewIdRefusedByTheFilesModesSaysWhoseFileItIs) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  for (const char* umask : {"022", "002"}) {
    SCOPED_TRACE(umask);
    const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 02775);
    ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "TakesAnId", {{"folder", folder}, {"umask", umask}}));
    const QString why = QByteArray(umask) == "002"
                            ? QString()
                            : QStringLiteral("master.qzm\" is owned by %1 and cannot be written by %2|chmod g+w")
                                  .arg(vytest::AccountNameOf(vytest::OrdinaryUser::First),
                                       vytest::AccountNameOf(vytest::OrdinaryUser::Second));
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "TakesAnId",
                                 {{"folder", folder}, {"umask", "002"}, {"why", why}}));
  }
}

// Something a member of the group puts at the journal of the group's
// anchor, which the key factory's transaction may open: the id is refused
// saying what stands where (or taken, where the anchor's journal is not
// opened), nothing is written through it, and once the name is clear the
// very next try takes the next id.
TEST_F(KeyFactory, TheFirstTryOnceTheAnchorsJournalIsClearTakesTheNextId) {
  const vytest::ThirdMembersFile hers = vytest::MakeThirdMembersFile();
  ASSERT_FALSE(hers.path.isEmpty());
  const QString journal = QDir(Folder()).filePath(QStringLiteral("groups.vyio-journal"));
  factory->DisableUI();
  factory->put_Name(Text("QZ Document"));
  long id = 0;
  ASSERT_EQ(S_OK, factory->GenerateKey(&id));  // the group's anchor is made
  for (const vytest::Planting& planting : vytest::kPlantings) {
    SCOPED_TRACE(planting.what);
    const vytest::HangBound bound(std::string("an id with ") + planting.what + " at the anchor's journal");
    const long before = id;
    ASSERT_TRUE(vytest::PlantAt(journal, planting, hers));
    if (FAILED(factory->GenerateKey(&id))) {
      const QString why = vysuite::TakeErrorDescription();
      EXPECT_TRUE(why.contains(journal) && why.contains(QString::fromLatin1(planting.what))) << why.toStdString();
      EXPECT_FALSE(why.contains(QStringLiteral("unexpected"))) << why.toStdString();
      EXPECT_EQ(id, before);
    } else {
      EXPECT_EQ(id, before + 1);
    }
    EXPECT_EQ(vytest::ContentOf(hers.path), hers.content);
    ASSERT_TRUE(vytest::ClearPlanting(journal));
    const long taken = id;
    ASSERT_EQ(S_OK, factory->GenerateKey(&id)) << vysuite::TakeErrorDescription().toStdString();
    EXPECT_EQ(id, taken + 1);
  }
}

// Another program holds the master file past the wait, in each way one
// may (a read it left open keeps the id's write from committing): the
// key factory's tries all wait within one wait, the failure names the file
// and whose program holds it, and once it lets go the next id is taken.
TEST_F(KeyFactory, ANewIdWaitsForAHeldMasterFileOnceAndSaysWhoseProgramHoldsIt) {
  constexpr int kWaitMs = 1000;
  const vytest::BusyWaitOf wait(kWaitMs);
  factory->DisableUI();
  factory->put_Name(Text("QZ Document"));
  long id = 0;
  ASSERT_EQ(S_OK, factory->GenerateKey(&id));  // the master file is made
  const QString master = QFileInfo(QDir(Folder()).filePath(QStringLiteral("master.qzm"))).canonicalFilePath();
  for (const vytest::Hold kind : {vytest::Hold::Read, vytest::Hold::Immediate, vytest::Hold::Exclusive}) {
    SCOPED_TRACE(vytest::HoldWords(kind));
    const vytest::HangBound bound(std::string("an id with ") + vytest::HoldWords(kind) + " on the master file");
    const long before = id;
    {
      const vytest::OtherProcessHolds held(master, kind);
      ASSERT_TRUE(held.Holds());
      QElapsedTimer clock;
      clock.start();
      EXPECT_TRUE(FAILED(factory->GenerateKey(&id)));
      const qint64 took = clock.elapsed();
      EXPECT_GE(took, kWaitMs) << "the id did not wait";
      EXPECT_LT(took, 2 * kWaitMs) << "the tries waited more than once";
      const QString why = vysuite::TakeErrorDescription();
      EXPECT_TRUE(why.contains(master)) << why.toStdString();
      EXPECT_TRUE(why.contains(QStringLiteral("vy_fileholder of %1 (process %2)")
                                   .arg(vyioModes::RunningUserName())
                                   .arg(held.Pid())))
          << why.toStdString();
      EXPECT_EQ(id, before);
    }
    ASSERT_EQ(S_OK, factory->GenerateKey(&id)) << vysuite::TakeErrorDescription().toStdString();
    EXPECT_EQ(id, before + 1);
  }
}

class SettingsService : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    DeclareMasterFile();
  }

  // Writes the settings header's "use the last job" value.
  void writeUsePreferredJob(bool use) {
    vysuite::FolderDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenIn(Folder(), QStringLiteral("QZM"), true));
    vyioHeader header(file, 1);
    vyBool value(use);
    header.AttachColumn(QStringLiteral("SPREJOB"), value);
    ASSERT_EQ(vyioStatus::Success, header.Update());
  }
};

TEST_F(SettingsService, ReadsTheUseOfThePreferredJobFromTheSettingsHeader) {
  auto settings = Create<QZSettings::ISettings>(QZSettings::CLSID_Settings);
  VARIANT_BOOL use = 7;
  EXPECT_EQ(E_UNEXPECTED, settings->get_UsePreferredJob(&use));
  writeUsePreferredJob(true);
  ASSERT_EQ(S_OK, settings->LoadValues());
  EXPECT_EQ(S_OK, settings->get_UsePreferredJob(&use));
  EXPECT_EQ(use, VARIANT_TRUE);
  writeUsePreferredJob(false);
  settings->LoadValues();
  settings->get_UsePreferredJob(&use);
  EXPECT_EQ(use, VARIANT_FALSE);
}

TEST_F(SettingsService, GivesTheJobCostDefaultCategoryOfACostTypeIndex) {
  writeUsePreferredJob(false);
  const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(
      "[jcsettings]\nSetting | Value\nDefaultCategory1 | L\nDefaultCategory3 | S\n");
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  for (auto settings : {CreateThroughFactory<QZSettings::ISettings>(QZSettings::CLSID_Settings),
                        CreateThroughFactory<QZSettings::ISettings>(QZSettings::kSettingsProgId)}) {
    CComBSTR category;
    EXPECT_EQ(E_UNEXPECTED, settings->GetDefaultCategory(1, &category));
    ASSERT_EQ(S_OK, settings->LoadValues());
    for (const auto& [index, expected] : {std::pair{1L, "L"}, {2L, ""}, {3L, "S"}, {6L, ""}}) {
      category.Empty();
      EXPECT_EQ(S_OK, settings->GetDefaultCategory(index, &category));
      EXPECT_EQ(category.ToQString(), QString::fromLatin1(expected)) << index;
    }
    EXPECT_EQ(E_INVALIDARG, settings->GetDefaultCategory(7, &category));
    EXPECT_EQ(E_INVALIDARG, settings->GetDefaultCategory(0, &category));
  }
}

TEST_F(SettingsService, AFolderWithoutAReadableMasterFileLoadsNothing) {
  useBrokenMasterFile();
  auto settings = Create<QZSettings::ISettings>(QZSettings::CLSID_Settings);
  EXPECT_TRUE(FAILED(settings->LoadValues()));
  VARIANT_BOOL use = 7;
  EXPECT_EQ(E_UNEXPECTED, settings->get_UsePreferredJob(&use));
}

}  // namespace
