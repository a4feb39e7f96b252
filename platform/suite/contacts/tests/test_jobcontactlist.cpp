// The job-contact list: contacts added to a job's list in the master file.

#include "testsupport/keptservers.h"
#include "suite/contacts/vyJobContactList.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/masterfile.h"
#include "platform/suite/tests/suitetest.h"
#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/textvalues.h"

namespace {

using namespace vyJobContactList;

// The master file's jobs and job contacts, as the module declares them.
void DeclareJobTables() {
  // The numbers set here are what the fixture's cursors open with: table 1 for jobs, table 2 for
  // job contacts, and index 0 in both.
  vyioTableDecl jobs;
  jobs.number = 1;
  jobs.name = QStringLiteral("job");
  jobs.columns = {vyioColumnDecl::Long(QStringLiteral("JID"))};
  jobs.indexes = {{0, {QStringLiteral("JID")}, true}};
  vyioTableDecl contacts;
  contacts.number = 2;
  contacts.name = QStringLiteral("jobcontact");
  contacts.columns = {vyioColumnDecl::Long(QStringLiteral("JCLJID")), vyioColumnDecl::Long(QStringLiteral("JCLID")),
                      vyioColumnDecl::Alpha(QStringLiteral("JCLCNID"), 38)};
  // The index runs by job and then by line, which lets ListOf start at a job and read its lines in
  // order.
  contacts.indexes = {{0, {QStringLiteral("JCLJID"), QStringLiteral("JCLID")}, true}};
  vyioFileDecl master;
  master.code = QStringLiteral("QZM");
  master.baseName = QStringLiteral("master");
  master.tables = {jobs, contacts};
  vyioFileKinds::Declare(master);
}

class JobContactListTest : public suitetest::SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    ASSERT_EQ(vytest::RegisterComponent("vyJobContactList"), S_OK);
    ASSERT_EQ(vytest::RegisterComponent("vyMiddleLayer"), S_OK);
    DeclareJobTables();
    ASSERT_EQ(vysuite::OpenMasterFile(master_, Folder()), vyioStatus::Success);
    // Job 10 is put on file for every test, so 10 stands for a known job and 99 for an unknown
    // one.
    vyNum<long> id(10);
    vyioCursor jobs(master_, 1, 0);
    jobs.AttachColumn(QStringLiteral("JID"), id);
    ASSERT_EQ(jobs.Insert(), vyioStatus::Success);
    list_ = suitetest::Create<IJobContactList>(CLSID_JobContactList);
    // The second interface is queried from the same object, so a job set through job_ is the one
    // that list_ adds to.
    job_ = suitetest::Query<IJobContactListJob>(list_);
  }
  void TearDown() override {
    // Both interface pointers are let go before the master file closes and the base class tears
    // down.
    job_.Release();
    list_.Release();
    master_.Close();
    SuiteTest::TearDown();
  }

  // Builds the collection in the given order, with repeats and empty ids kept, since the tests
  // depend on them. A failed Add marks the test as failed but does not stop the loop.
  CComPtr<vyComUtils::IStringCollection> Ids(std::initializer_list<const char*> ids) {
    auto collection = suitetest::Create<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
    for (const char* id : ids) {
      long index = 0;
      EXPECT_EQ(collection->Add(suitetest::Text(id), &index), S_OK);
    }
    return collection;
  }

  // The job's list: line and contact id, in line order.
  std::vector<std::pair<long, QString>> ListOf(long job) {
    vyNum<long> listJob(job), line;
    vyAlpha contact;
    vyioCursor list(master_, 2, 0);
    list.AttachColumn(QStringLiteral("JCLJID"), listJob);
    list.AttachColumn(QStringLiteral("JCLID"), line);
    list.AttachColumn(QStringLiteral("JCLCNID"), contact);
    std::vector<std::pair<long, QString>> rows;
    // Each fetch overwrites the attached variables, so listJob then holds the job of the row just
    // read. Comparing it with the untouched parameter ends the loop at the first row of another
    // job.
    for (auto s = list.FetchGE(false); s == vyioStatus::Success && listJob.Value() == job; s = list.FetchNext(false))
      rows.emplace_back(line.Value(), contact.Value());
    return rows;
  }

  vysuite::FolderDataFile master_;
  CComPtr<IJobContactList> list_;
  CComPtr<IJobContactListJob> job_;
};

TEST_F(JobContactListTest, AddsEachNewContactOnceAfterTheListedOnes) {
  ASSERT_EQ(list_->Initialize(4711), S_OK);
  ASSERT_EQ(job_->put_JobID(10), S_OK);
  ASSERT_EQ(list_->AddNewContacts(Ids({"A", "B"})), S_OK);
  ASSERT_EQ(list_->AddNewContacts(Ids({"B", "", "C", "a", "C"})), S_OK);
  const std::vector<std::pair<long, QString>> expected = {{1, "A"}, {2, "B"}, {3, "C"}, {4, "a"}};
  EXPECT_EQ(ListOf(10), expected);
  long job = 0;
  EXPECT_EQ(job_->get_JobID(&job), S_OK);
  EXPECT_EQ(job, 10);
}

// The order of steps matters: the first add must run before any job is set. The setter refuses 0
// but accepts 99, because only adding checks that the job is on file.
TEST_F(JobContactListTest, RefusesWhatItCannotAdd) {
  EXPECT_EQ(list_->AddNewContacts(Ids({"A"})), E_FAIL) << "no job yet";
  EXPECT_EQ(job_->put_JobID(0), E_INVALIDARG);
  ASSERT_EQ(job_->put_JobID(99), S_OK);
  EXPECT_EQ(list_->AddNewContacts(Ids({"A"})), E_FAIL) << "a job that is not on file";
  EXPECT_TRUE(ListOf(99).empty());
  EXPECT_EQ(list_->AddNewContacts(nullptr), E_INVALIDARG);
}

}  // namespace
