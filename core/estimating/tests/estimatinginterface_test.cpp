// The door to Estimating: not there, there but not installed, installed.

#include "com/runtime.h"
#include "core/estimating/qzestimatinginterface.h"
#include "suite/datafolder.h"
#include "suite/options.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QTimer>

namespace {

// The tests register and unregister this one library, so whether the component can be found is set
// apart from whether the suite counts it as installed.
QString EstimatingComponent() { return QDir(vytest::ComponentFolder()).filePath("vyEstimating.so"); }

// Gives each test COM, a data folder named after the test and no connection left from the test
// before. Registration of the component is not undone here, so a test that needs it absent must
// unregister it itself.
class EstimatingInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The release is a static call: the connection belongs to the class, not to an object, and
    // would otherwise carry over from one test to the next.
    qzEstimatingInterface::ReleaseEstimatingInterface();
    folder_ = vytest::MakeTestFolder(QStringLiteral("estimating-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(vysuite::InitializeDataFolder(folder_));
    vyPath::SetDataFolder(folder_);
  }
  void TearDown() override {
    // The connection goes first, while COM still runs; only then can the component's library be
    // unloaded and COM be closed.
    qzEstimatingInterface::ReleaseEstimatingInterface();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  // Marks "ES" as installed for this test's folder only. A test that leaves this out has the
  // component without the installation.
  void Install() { ASSERT_TRUE(vysuite::SetApplicationInstalled(folder_, "ES", true)); }

  QString folder_;
};

TEST_F(EstimatingInterfaceTest, WithoutEstimatingEverythingIsFalseAndTheConnectionIsTriedAgain) {
  // Together with Install() this leaves the missing component as the one reason for the answers
  // below.
  UnregisterServerLibrary(EstimatingComponent());
  Install();
  qzEstimatingInterface estimating;
  EXPECT_FALSE(qzEstimatingInterface::EstimatingInstalled());
  QString name = "kept";
  EXPECT_FALSE(estimating.SelectEstimate(&name));
  EXPECT_EQ(name, "kept") << "without a connection nothing is asked";
  EXPECT_EQ(estimating.CreateEstimate("Deck", "J-10", "Bridge deck"), "");
  EXPECT_FALSE(estimating.EstimateExists("Deck"));
  QString imported;
  EXPECT_FALSE(estimating.ImportEstimate("/no/file", "Copy", &imported)) << "a missing import object is no exception";

  ASSERT_EQ(RegisterServerLibrary(EstimatingComponent()), S_OK);
  EXPECT_TRUE(qzEstimatingInterface::EstimatingInstalled()) << "the next call connects";
}

TEST_F(EstimatingInterfaceTest, NotInstalledAnswersFalseAndEmptiesTheName) {
  ASSERT_EQ(RegisterServerLibrary(EstimatingComponent()), S_OK);
  qzEstimatingInterface estimating;
  EXPECT_FALSE(qzEstimatingInterface::EstimatingInstalled());
  QString name = "kept";
  EXPECT_FALSE(estimating.SelectEstimate(&name));
  // With a connection the name is emptied even though nothing was picked, unlike the case without
  // one, where "kept" stays.
  EXPECT_EQ(name, "");
  EXPECT_EQ(estimating.CreateEstimate("Deck", "J-10", "Bridge deck"), "");
}

TEST_F(EstimatingInterfaceTest, InstalledItMakesFindsImportsAndPicksEstimates) {
  ASSERT_EQ(RegisterServerLibrary(EstimatingComponent()), S_OK);
  Install();
  qzEstimatingInterface estimating;
  EXPECT_TRUE(qzEstimatingInterface::EstimatingInstalled());
  EXPECT_EQ(estimating.CreateEstimate("Deck", "J-10", "Bridge deck"), "Deck");
  EXPECT_EQ(estimating.CreateEstimate("Deck", "J-10", "again"), "") << "a taken name";
  EXPECT_TRUE(estimating.EstimateExists("Deck"));
  EXPECT_FALSE(estimating.EstimateExists("Wall"));
  estimating.StartEstimating("Deck", true, nullptr, nullptr, QString(), QString());

  QString imported;
  // The path also shows where CreateEstimate put its work: "Deck" became Estimates/Deck.estimate
  // in the data folder.
  EXPECT_TRUE(estimating.ImportEstimate(QDir(folder_).filePath("Estimates/Deck.estimate"), "Copy", &imported));
  EXPECT_EQ(imported, "Copy");
  // The same file again fails because the first import already took the name "Copy".
  EXPECT_FALSE(estimating.ImportEstimate(QDir(folder_).filePath("Estimates/Deck.estimate"), "Copy", &imported));

  // SelectEstimate blocks in its modal dialog, so the answer has to be queued beforehand. The
  // timer fires once the dialog's own event loop runs, and the dialog is then the active modal
  // widget.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setTextValue("Deck");
    dialog->accept();
  });
  QString name = "kept";
  EXPECT_TRUE(estimating.SelectEstimate(&name));
  EXPECT_EQ(name, "Deck");
}

}  // namespace
