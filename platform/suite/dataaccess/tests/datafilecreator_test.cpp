// The data-file creator: makes a missing data file of a declared kind at a
// path whose file name is the kind's own, and nothing else.
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/dataaccess/vyDataFileCreator.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

using vyDataFileCreation::IDataFileCreator;

// Gives each test its own COM session, data folder and creator object. The order in SetUp counts:
// the server library has to be registered before the creator can be made from its class id.
class DataFileCreator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    const QDir components(vytest::ComponentFolder());
    ASSERT_EQ(S_OK, RegisterServerLibrary(components.filePath(QStringLiteral("vyDataFileManager.so"))));
    // A static local runs its initializer once per process, so the kind is declared a single time
    // although SetUp runs before each test.
    static const bool declared = [] {
      vyioFileDecl decl;
      decl.code = QStringLiteral("TCR");
      decl.baseName = QStringLiteral("created");
      vyioTableDecl rows;
      rows.number = 1;
      rows.name = QStringLiteral("Rows");
      rows.columns = {vyioColumnDecl::Long(QStringLiteral("RID"))};
      decl.tables = {rows};
      return vyioFileKinds::Declare(decl);
    }();
    ASSERT_TRUE(declared);
    folder_ = vytest::MakeTestFolder(QStringLiteral("creator"));
    vyPath::SetDataFolder(folder_);
    ASSERT_EQ(S_OK, CoCreateInstance(vyDataFileCreation::CLSID_DataFileCreator, nullptr, CLSCTX_ALL, &creator_));
  }
  void TearDown() override {
    // Released before the libraries are unloaded and COM is closed; the member's own destructor
    // would run later, into code that may be gone.
    creator_.Release();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  QString folder_;
  CComPtr<IDataFileCreator> creator_;
};

TEST_F(DataFileCreator, MakesTheFileOfAKindWithItsTables) {
  const QString path = QDir(folder_).filePath(QStringLiteral("created.tcr"));
  // The kind was declared as TCR and is named here in lower case.
  ASSERT_EQ(S_OK, creator_->SetFile(CComBSTR(path), CComBSTR(QStringLiteral("tcr"))));
  CComBSTR kept;
  ASSERT_EQ(S_OK, creator_->get_Path(&kept));
  EXPECT_EQ(path, kept.ToQString());
  ASSERT_EQ(S_OK, creator_->Create());
  vyioDataFile file;
  // Opening by kind and not by path shows that the file lies where the data folder and the
  // declared base name say.
  ASSERT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("TCR")));
  EXPECT_EQ(S_OK, creator_->Create());  // there already: nothing to make
}

TEST_F(DataFileCreator, MakesNoOtherFile) {
  // No SetFile has come before, so there is nothing to create.
  EXPECT_EQ(E_INVALIDARG, creator_->Create());
  EXPECT_EQ(E_INVALIDARG, creator_->SetFile(CComBSTR(QStringLiteral("x.tcr")), CComBSTR(QStringLiteral("NONE"))));
  EXPECT_EQ(E_INVALIDARG, creator_->SetFile(CComBSTR(QString()), CComBSTR(QStringLiteral("TCR"))));
  const QString other = QDir(folder_).filePath(QStringLiteral("other.tcr"));
  // SetFile accepts a path whose name is not the kind's own; the refusal comes from Create,
  // because the declared base name is created and not other.
  ASSERT_EQ(S_OK, creator_->SetFile(CComBSTR(other), CComBSTR(QStringLiteral("TCR"))));
  EXPECT_EQ(E_INVALIDARG, creator_->Create());
  EXPECT_FALSE(QFileInfo::exists(other));
  const QString missingFolder = QDir(folder_).filePath(QStringLiteral("none/created.tcr"));
  ASSERT_EQ(S_OK, creator_->SetFile(CComBSTR(missingFolder), CComBSTR(QStringLiteral("TCR"))));
  // The file name fits but the folder none does not exist; the test asks for a failure without
  // fixing its code.
  EXPECT_TRUE(FAILED(creator_->Create()));
}

}  // namespace
