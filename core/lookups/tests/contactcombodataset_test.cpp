// The contacts a form's contact controls list: a job's contact list that
// follows the form's job, or every active company and person.

#include "core/contacts/contactlookupsource.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "lookupsfixture.h"

namespace {

using lookupstest::LookupsTest;

// G-A holds Ann Lee and Carla Works, and G-B holds Bob Ray. Old Works and Site Team have no group,
// which is why exactly these two appear when the job's group is empty.
const char kComboDataSetContacts[] = R"(
[contacts]
ID   | Name        | Type | RelatedID | SortAs | GroupID | IsInactive
P-1  | Ann Lee     | 2    |           | LEE    | G-A     | 0
P-2  | Bob Ray     | 2    |           | RAY    | G-B     | 0
C-1  | Carla Works | 1    |           | CARLA  | G-A     | 0
C-2  | Old Works   | 1    |           | OLD    |         | 1
D-1  | Site Team   | 3    |           | TEAM   |         | 0
)";

class ContactComboDataSetTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(kComboDataSetContacts);
    AddJobs({{1, "101234", "Harbour Bridge"}, {2, "101300", "Harbour Tunnel"}, {3, "123000", "Civic Library"}});
    SetGroups(1, "G-A", "D-A");
    SetGroups(2, "G-B", "");
  }

  // The job must have been added before, as its record is fetched by JID and then updated with
  // both group ids.
  void SetGroups(long jobId, const char* contactList, const char* distributionList) {
    Job job(master, 0);
    job.Data().JID = jobId;
    ASSERT_EQ(job.FetchEQ(true), vyioStatus::Success);
    job.Data().JCNTLST = QString::fromLatin1(contactList);
    job.Data().JDSTLST = QString::fromLatin1(distributionList);
    ASSERT_EQ(job.Update(nullptr), vyioStatus::Success);
  }

  // Collects at most one name for each starting letter, in the order of the letters. That is
  // enough here because the five test contacts all start with different letters.
  static QStringList Names(qzContactComboDataSet& set) {
    QStringList names;
    qzContactLookupSource source(set.ContactSet());
    for (const char* start : {"A", "B", "C", "O", "S"})
      if (const auto row = source.Complete(start)) names << row->name;
    return names;
  }
};

TEST_F(ContactComboDataSetTest, AJobsListFollowsTheJobAndTellsEachChangeOnce) {
  qzContactComboDataSet set(task, false, 1);
  EXPECT_EQ(Names(set), QStringList({"Ann Lee", "Carla Works"}));
  // The starting text "kept" shows that JobGroupIDs really overwrites both strings.
  CString contactList = "kept", distributionList = "kept";
  set.JobGroupIDs(contactList, distributionList);
  EXPECT_EQ(contactList, "G-A");
  EXPECT_EQ(distributionList, "D-A");

  std::vector<qzJobChangeInfo> told;
  set.SetJobFilterChangeCallback([&](qzJobChangeInfo* info) {
    told.push_back(*info);
    return 0;
  });
  set.SetJobFilter(2);
  // Setting the same job again must not call back, so told still holds one entry.
  set.SetJobFilter(2);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].jobId, 2);
  EXPECT_EQ(told[0].contactListGroupId, "G-B");
  EXPECT_EQ(told[0].distributionListGroupId, "");
  EXPECT_EQ(Names(set), QStringList({"Bob Ray"}));

  // Both jobs are looked at through the last entry told, and the empty group matches the contacts
  // without a group, inactive or not.
  for (long job : {0L, 99L}) {  // no job, a job that is not there: an empty group
    set.SetJobFilter(job);
    EXPECT_TRUE(told.back().contactListGroupId.isEmpty()) << job;
    EXPECT_EQ(Names(set), QStringList({"Old Works", "Site Team"})) << job;
  }
}

TEST_F(ContactComboDataSetTest, AllContactsAreTheActiveCompaniesAndPersonsWhateverTheJob) {
  qzContactComboDataSet set(task, true, 1);
  // Old Works is left out as inactive and Site Team as a distribution list (type 3). Job 2, whose
  // group G-B would leave only Bob Ray, changes nothing in this mode.
  EXPECT_EQ(Names(set), QStringList({"Ann Lee", "Bob Ray", "Carla Works"}));
  set.SetJobFilter(2);
  EXPECT_EQ(Names(set), QStringList({"Ann Lee", "Bob Ray", "Carla Works"}));
}

}  // namespace
