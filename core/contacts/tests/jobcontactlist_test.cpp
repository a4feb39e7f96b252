// The manager's update of a job's contact list through the suite's
// job-contact list.

#include "com/runtime.h"
#include "core/contacts/qzdocumentcontacts.h"
#include "core/records/jobrecords.h"
#include "mfc/vytask.h"
#include "qzfilespecs.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

namespace {

using vytest::RegisterComponent;

// Drives the manager's update of a job's contact list and reads the stored list back from the
// master file. The manager reaches the list through COM components, so COM is started first and a
// test registers the servers only when it needs them. That lets some tests show which calls get by
// without a list object and which fail for want of one.
class JobContactListUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("joblist-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ASSERT_EQ(master_.OpenOrCreatePrenamed(QZM.Code()), vyioStatus::Success);
    ASSERT_EQ(document_.OpenOrCreatePrenamed(QStringLiteral("QZD")), vyioStatus::Success);
    Job jobs(master_, 0);
    jobs.Initialize();
    // Job 10 is the only job stored, so another number, such as 99, stands for a job that does not
    // exist.
    jobs.Data().JID = 10;
    ASSERT_EQ(jobs.Insert(nullptr), vyioStatus::Success);
    manager_ = std::make_unique<qzDocumentContactManager>(document_);
  }
  void TearDown() override {
    // The manager goes first, while COM is still running and both files are open; unused servers
    // are then unloaded before COM is shut down.
    manager_.reset();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  void RegisterServers() {
    ASSERT_EQ(RegisterComponent("vyJobContactList"), S_OK);
    ASSERT_EQ(RegisterComponent("vyMiddleLayer"), S_OK);
  }

  QStringList ListOf(long job) {
    JobContact contacts(master_, 0);
    // The job number is the search key and is overwritten by each fetched row, which ends the loop
    // at the next job.
    contacts.Data().JCLJID = job;
    QStringList ids;
    for (auto s = contacts.FetchGE(false); s == vyioStatus::Success && contacts.Data().JCLJID.Value() == job;
         s = contacts.FetchNext(false))
      ids << contacts.Data().JCLCNID.Value();
    return ids;
  }

  vyioDataFile master_;
  vyioDataFile document_;
  std::unique_ptr<qzDocumentContactManager> manager_;
};

TEST_F(JobContactListUpdateTest, AddsEachIdOnceInAscendingOrder) {
  RegisterServers();
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(10, 4711, {"B", "A", "B"}), vyioStatus::Success);
  EXPECT_EQ(ListOf(10), QStringList({"A", "B"}));
  // A later call adds to the list and does not replace it: "A" is already there and stays single,
  // "B" is kept and "C" joins them.
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(10, 4711, {"C", "A"}), vyioStatus::Success);
  EXPECT_EQ(ListOf(10), QStringList({"A", "B", "C"}));
}

TEST_F(JobContactListUpdateTest, NothingToAddNeedsNoListObject) {
  // The servers are not registered: any attempt to make them would fail.
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(0, 4711, {"A"}), vyioStatus::Success);
  // Job numbers of zero or below succeed at once, even with ids given.
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(-3, 4711, {"A"}), vyioStatus::Success);
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(10, 4711, {}), vyioStatus::Success);
}

TEST_F(JobContactListUpdateTest, AListThatCannotBeUpdatedIsAFailure) {
  // Removes a server another test may have left registered, so that making the list object really
  // fails.
  vytest::UnregisterKeptServer("vyJobContactList");
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(10, 4711, {"A"}), vyioStatus::Failed) << "no list object";
  RegisterServers();
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(99, 4711, {"A"}), vyioStatus::Failed) << "no such job";
  EXPECT_TRUE(ListOf(99).empty());
}

}  // namespace

namespace {

TEST_F(JobContactListUpdateTest, ATaskObjectGivesItsCommandId) {
  RegisterServers();
  vyTask task(4711, "Submittals");
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(10, &task, {"Z", "Y"}), vyioStatus::Success);
  EXPECT_EQ(ListOf(10), QStringList({"Y", "Z"}));
  // The cast selects the overload taking a task. With job 0 there is nothing to add, so a null
  // task is accepted.
  EXPECT_EQ(manager_->UpdateJobContactListForMemoryDS(0, static_cast<vyTask*>(nullptr), {"A"}), vyioStatus::Success);
}

}  // namespace
