// The Estimating application: not installed unless the suite says so; when
// installed, estimates kept in the data folder, and a chooser of them that
// only keys typed at it answer.

#include "testsupport/keptservers.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/refusedwrites.h"
#include "testsupport/typedahead.h"
#include "testsupport/useractions.h"
#include "suite/contacts/vyEstimating.h"
#include "suite/options.h"
#include "vycommon/paths.h"
#include "platform/suite/tests/suitetest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QTimer>

#include <sys/stat.h>

namespace {

using namespace vyEstimating;

class EstimatingTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    ASSERT_EQ(vytest::RegisterComponent("vyEstimating"), S_OK);
    estimating_ = suitetest::Create<IEstimatingInterface>(CLSID_EstimatingInterface);
  }
  void TearDown() override {
    estimating_.Release();
    SuiteTest::TearDown();
  }
  void Install() { ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), kApplication, true)); }
  QString Create(const char* name) {
    CComBSTR made;
    EXPECT_EQ(estimating_->CreateEstimate(suitetest::Text(name), suitetest::Text("J-10"), suitetest::Text("Deck"), &made),
              S_OK);
    return made.ToQString();
  }

  CComPtr<IEstimatingInterface> estimating_;
};

TEST_F(EstimatingTest, IsNotInstalledUnlessTheSuiteSaysSo) {
  VARIANT_BOOL installed = VARIANT_TRUE;
  ASSERT_EQ(estimating_->IsInstalled(&installed), S_OK);
  EXPECT_EQ(installed, VARIANT_FALSE);
  VARIANT_BOOL exists = VARIANT_FALSE;
  EXPECT_EQ(estimating_->EstimateExists(suitetest::Text("A"), &exists), E_FAIL);
  CComBSTR made;
  EXPECT_EQ(estimating_->CreateEstimate(suitetest::Text("A"), nullptr, nullptr, &made), E_FAIL);

  Install();
  ASSERT_EQ(estimating_->IsInstalled(&installed), S_OK);
  EXPECT_EQ(installed, VARIANT_TRUE);
}

TEST_F(EstimatingTest, KeepsEstimatesInTheDataFolder) {
  Install();
  EXPECT_EQ(Create("Bridge Deck"), "Bridge Deck");
  EXPECT_TRUE(QFileInfo::exists(QDir(Folder()).filePath("Estimates/Bridge Deck.estimate")));
  VARIANT_BOOL exists = VARIANT_FALSE;
  ASSERT_EQ(estimating_->EstimateExists(suitetest::Text("Bridge Deck"), &exists), S_OK);
  EXPECT_EQ(exists, VARIANT_TRUE);
  ASSERT_EQ(estimating_->EstimateExists(suitetest::Text("Mill Lofts"), &exists), S_OK);
  EXPECT_EQ(exists, VARIANT_FALSE);
  EXPECT_EQ(estimating_->StartEstimating(suitetest::Text("Bridge Deck")), S_OK);
  EXPECT_EQ(estimating_->StartEstimating(suitetest::Text("Mill Lofts")), E_INVALIDARG);

  CComBSTR made;
  EXPECT_EQ(estimating_->CreateEstimate(suitetest::Text("Bridge Deck"), nullptr, nullptr, &made), E_FAIL)
      << "a taken name is not overwritten";
  for (const char* unusable : {"", "../outside", "a/b", ".hidden", "x:y"})
    EXPECT_EQ(estimating_->CreateEstimate(suitetest::Text(unusable), nullptr, nullptr, &made), E_INVALIDARG)
        << unusable;
  EXPECT_FALSE(QFileInfo::exists(QDir(Folder()).filePath("outside.estimate")));
}

// Whoever can write to a shared data folder may plant a link at an
// estimate's name, or at the estimates' folder's: a new estimate never
// writes through either, wherever it leads, and the link is left as it is.
// As the test's user and as an ordinary user, for whom file modes hold.
TEST_F(EstimatingTest, ANewEstimateIsNeverWrittenThroughALink) {
  Install();
  const QString outside = vytest::MakeSharedTestFolder(QStringLiteral("outside"));
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0777), 0);
  const QString estimates = QDir(Folder()).filePath("Estimates");
  const struct {
    const char* what;
    QString link;    // planted here
    QString target;  // leading there
  } cases[] = {
      {"a link at the estimate's name", estimates + "/Deck.estimate", QDir(outside).filePath("outside.txt")},
      {"the estimates' folder a link", estimates, outside},
  };
  for (const vytest::CaseUser& user : vytest::kTestsUserAndAnOrdinaryOne) {
    for (const auto& c : cases) {
      SCOPED_TRACE(vytest::NameOf(user) + ": " + c.what);
      ASSERT_TRUE(QFile::remove(estimates) || QDir(estimates).removeRecursively());
      ASSERT_TRUE(QDir().mkpath(QFileInfo(c.link).path()));
      ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(c.link).path()).constData(), 0777), 0);
      ASSERT_TRUE(QFile::link(c.target, c.link));
      EXPECT_TRUE(vytest::PassesAs(user, "CreatesAnEstimate", {{"folder", Folder()}}));
      EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
      EXPECT_TRUE(QFileInfo(c.link).isSymLink());
    }
  }
}

// Creates the estimate "Deck" in the data folder the test names, which is
// refused.
VYTEST_ACT_F(EstimatingTest, CreatesAnEstimate) {
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  VARIANT_BOOL installed = VARIANT_FALSE;
  ASSERT_EQ(estimating_->IsInstalled(&installed), S_OK);
  ASSERT_EQ(installed, VARIANT_TRUE);  // refused for the link, not for want of Estimating
  CComBSTR made;
  EXPECT_EQ(estimating_->CreateEstimate(suitetest::Text("Deck"), nullptr, nullptr, &made), E_FAIL);
}

// Writes the estimate "Deck" in the data folder the test names as a
// program that is stopped before it removes anything in the estimates'
// folder.
VYTEST_ACT_F(EstimatingTest, WritesAnEstimateRemovingNothing) {
  vyPath::SetDataFolder(vytest::ActValue("folder"));
  ASSERT_TRUE(vytest::RefuseRemovalsInOpenFolders());
  EXPECT_EQ(Create("Deck"), "Deck");
}

// An estimate is put under its name in one step: it has that name alone,
// even where its writer is stopped right after, and nothing else is left
// in the estimates' folder.
TEST_F(EstimatingTest, ANewEstimateHasItsNameAloneWhereverItsWriterStops) {
  Install();
  ASSERT_TRUE(vytest::PassesAs(std::nullopt, "WritesAnEstimateRemovingNothing", {{"folder", Folder()}}));
  const QDir estimates(QDir(Folder()).filePath("Estimates"));
  EXPECT_EQ(estimates.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u'|').toStdString(),
            "Deck.estimate");
  struct stat estimate {};
  ASSERT_EQ(::lstat(QFile::encodeName(estimates.filePath("Deck.estimate")).constData(), &estimate), 0);
  EXPECT_EQ(estimate.st_nlink, 1u);
}

// In a data folder with the sticky bit, the estimates' folder made in it
// takes the bit too: no member removes or replaces another's estimates.
TEST_F(EstimatingTest, TheEstimatesFolderTakesTheStickyBitOfItsDataFolder) {
  Install();
  for (const mode_t mode : {0775, 01775}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(QDir(QDir(Folder()).filePath("Estimates")).removeRecursively());
    ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), mode), 0);
    EXPECT_EQ(Create("Deck"), "Deck");
    struct stat estimates {};
    ASSERT_EQ(::lstat(QFile::encodeName(QDir(Folder()).filePath("Estimates")).constData(), &estimates), 0);
    EXPECT_EQ(estimates.st_mode & S_ISVTX, mode & S_ISVTX);
  }
}

TEST_F(EstimatingTest, TheUserPicksAnEstimateOrCancels) {
  Install();
  CComBSTR name;
  VARIANT_BOOL selected = VARIANT_TRUE;
  ASSERT_EQ(estimating_->SelectEstimate(&name, &selected), S_OK);
  EXPECT_EQ(selected, VARIANT_FALSE) << "nothing to pick";
  Create("A");
  Create("B");

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->comboBoxItems(), QStringList({"A", "B"}));
    dialog->setTextValue("B");
    dialog->accept();
  });
  ASSERT_EQ(estimating_->SelectEstimate(&name, &selected), S_OK);
  EXPECT_EQ(selected, VARIANT_TRUE);
  EXPECT_EQ(name.ToQString(), "B");

  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  ASSERT_EQ(estimating_->SelectEstimate(&name, &selected), S_OK);
  EXPECT_EQ(selected, VARIANT_FALSE);
  EXPECT_TRUE(name.ToQString().isEmpty());
}

// The chooser as a person meets it on an X server: a Return typed at it
// takes the estimate it shows, never one pressed before it showed.
TEST_F(EstimatingTest, AReturnPressedBeforeTheChooserShowedIsNoAnswerAndOneTypedAtItPicks) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs the X server that the test command runs this program on";
  Install();
  Create("Deck");
  const quint32 beforeTheChooser = vytest::user::ServerTimeNow();
  CComBSTR name;
  VARIANT_BOOL selected = VARIANT_FALSE;
  bool stillUp = false;
  bool typedAtIt = false;
  EXPECT_TRUE(vytest::user::RunModal([&] { EXPECT_EQ(estimating_->SelectEstimate(&name, &selected), S_OK); },
                                     [&](QWidget* chooser) {
                                       stillUp = vytest::user::StillUpAfterAReturnPressedAt(chooser, beforeTheChooser);
                                       if (stillUp) typedAtIt = vytest::user::TypeAhead(QStringLiteral("\n"));
                                     }));
  EXPECT_TRUE(stillUp) << "a Return pressed before the chooser showed answered it";
  EXPECT_TRUE(typedAtIt) << "no Return was typed at the chooser";
  EXPECT_EQ(selected, VARIANT_TRUE);
  EXPECT_EQ(name.ToQString(), "Deck");
}

TEST_F(EstimatingTest, ImportsAnEstimateFileUnderANewName) {
  Install();
  Create("Original");
  auto import = suitetest::Create<IEstimateImport>(CLSID_EstimateImport);
  const QString source = QDir(Folder()).filePath("Estimates/Original.estimate");
  CComBSTR made;
  VARIANT_BOOL imported = VARIANT_FALSE;
  ASSERT_EQ(import->ImportEstimate(CComBSTR(source), suitetest::Text("Copy"), 0, &made, &imported), S_OK);
  EXPECT_EQ(imported, VARIANT_TRUE);
  EXPECT_EQ(made.ToQString(), "Copy");
  ASSERT_EQ(import->ImportEstimate(CComBSTR(source), suitetest::Text("Copy"), 0, &made, &imported), S_OK);
  EXPECT_EQ(imported, VARIANT_FALSE) << "the name is taken";
  ASSERT_EQ(import->ImportEstimate(suitetest::Text("/no/such/file"), suitetest::Text("Other"), 0, &made, &imported),
            S_OK);
  EXPECT_EQ(imported, VARIANT_FALSE);
}

}  // namespace
