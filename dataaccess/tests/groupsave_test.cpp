// One save over several writers in one transaction group: the data-file
// manager and two data sources open the same data file in the group, and
// all of them write inside the group's one transaction.  A failure in the
// second data source rolls back the rows of the first and the manager's.
#include "testsource.h"

#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "vycommon/xio.h"

namespace datasourcetest {
namespace {

using vyMiddleLayerDataAccess::IDataSource;

constexpr short kGroup = 21;

class GroupSave : public DataSourceTest {
 protected:
  void SetUp() override {
    DataSourceTest::SetUp();
    ASSERT_EQ(S_OK, CoCreateInstance(vyTransactionGroup::CLSID_TransactionGroupInitializer, nullptr, CLSCTX_ALL,
                                     &initializer_));
    ASSERT_EQ(S_OK, initializer_->put_TransactionGroup(kGroup));
    second_ = NewSource();
    for (TestObject* source : {Object(), second_.p}) {
      ASSERT_EQ(S_OK, source->put_TransactionGroupInitializer(initializer_));
      ASSERT_EQ(S_OK, static_cast<IDataSource*>(source)->Open());
    }
    ASSERT_EQ(S_OK, CoCreateInstance(vyDataFileManager::CLSID_DataFileManager, nullptr, CLSCTX_ALL, &manager_));
    ASSERT_EQ(S_OK, manager_->AddDataFileReference(CComBSTR(QString::fromLatin1(kFileCode)), 0, 1301));
    ASSERT_EQ(S_OK, manager_->OpenFiles(kGroup));
  }
  void TearDown() override {
    for (TestObject* source : {Object(), second_.p}) static_cast<IDataSource*>(source)->Close();
    if (manager_) manager_->CloseFiles();
    manager_.Release();
    initializer_.Release();
    second_.Release();
    DataSourceTest::TearDown();
  }

  static HRESULT AddRow(IDataSource* source, long id, const char* name) {
    HRESULT hr = source->AddNewRow();
    if (SUCCEEDED(hr)) hr = source->SetColumnValue(CComBSTR(QStringLiteral("ID")), CComVariant(id));
    if (SUCCEEDED(hr)) hr = source->SetColumnValue(CComBSTR(QStringLiteral("Name")), CComVariant(name));
    return SUCCEEDED(hr) ? source->SaveRow() : hr;
  }

  // A row written through the manager's open of the file.
  vyioStatus::Status AddRowThroughManager(long id) {
    CComPtr<vyDataFileManager::IDataFileReference> reference;
    short fileNumber = 0;
    if (manager_->GetDataFileReference(CComBSTR(QString::fromLatin1(kFileCode)), 0, 1301, &reference) != S_OK ||
        reference->get_FileNumber(&fileNumber) != S_OK)
      return vyioStatus::FileNotOpen;
    vyioDataFileReference file(fileNumber);
    vyioCursor cursor(file, kTable, 0);
    cursor.SetColumnData(QStringLiteral("TID"), vyNum<long>(id));
    return cursor.Insert();
  }

  // The rows as the file holds them, read outside the group.
  static std::vector<long> StoredIds() {
    vyioDataFile file;
    if (file.OpenPrenamed(QString::fromLatin1(kFileCode)) != vyioStatus::Success) return {-1};
    vyioCursor cursor(file, kTable, 0);
    vyNum<long> id;
    cursor.AttachColumn(QStringLiteral("TID"), id);
    std::vector<long> ids;
    for (auto s = cursor.FetchFirst(); s == vyioStatus::Success; s = cursor.FetchNext()) ids.push_back(id);
    return ids;
  }

  IDataSource* Second() const { return static_cast<IDataSource*>(second_.p); }

  CComPtr<vyTransactionGroup::ITransactionGroupInitializer> initializer_;
  CComPtr<TestObject> second_;
  CComPtr<vyDataFileManager::IDataFileManager> manager_;
};

TEST_F(GroupSave, AFailureInTheSecondDataSourceRollsBackTheRowsOfTheFirst) {
  ASSERT_EQ(vyioStatus::Success, xio_start_transaction(kGroup));
  ASSERT_EQ(S_OK, AddRow(Source(), 1, "First"));
  ASSERT_EQ(vyioStatus::Success, AddRowThroughManager(2));
  // The second data source sees the first's row inside the group, so its
  // row with the same key is refused at once rather than after a wait.
  EXPECT_TRUE(FAILED(AddRow(Second(), 1, "Again")));
  ASSERT_EQ(vyioStatus::Success, xio_rollback_transaction(kGroup));
  EXPECT_EQ(std::vector<long>{}, StoredIds());
}

TEST_F(GroupSave, EveryWriterOfTheGroupIsCommittedTogether) {
  ASSERT_EQ(vyioStatus::Success, xio_start_transaction(kGroup));
  ASSERT_EQ(S_OK, AddRow(Source(), 1, "First"));
  ASSERT_EQ(S_OK, AddRow(Second(), 2, "Second"));
  ASSERT_EQ(vyioStatus::Success, AddRowThroughManager(3));
  EXPECT_EQ(std::vector<long>{}, StoredIds());  // nothing is seen outside before the commit
  ASSERT_EQ(vyioStatus::Success, xio_commit_transaction(kGroup));
  EXPECT_EQ((std::vector<long>{1, 2, 3}), StoredIds());
}

}  // namespace
}  // namespace datasourcetest
