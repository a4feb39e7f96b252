/*
 * Calls the library's call-backs through vyRlsCallbacks over real data files in a fresh folder.
 * The set-up tests choose whether job-cost is installed and which files have security enabled,
 * then check the answers and the stored state. The write test stores a job in both files, sends a
 * security id and reads it back from the job-cost file. ActivateIndirectWrites(true) has to come
 * before such a write, since it opens the files the call-back works on.
 */
#include "upgradetesting.h"

#include "qzfilespecs.h"
#include "suite/jobcostfile.h"
#include "testsupport/componenttest.h"
#include "vycommon/rlscallbacks.h"

using namespace upgradetest;

namespace {

class SecurityCallbacks : public UpgradeTest {
 protected:
  // Indirect writes end before the base class closes its files, even when a failed assertion left
  // a test early.
  void TearDown() override {
    (void)dataManager_.ActivateIndirectWrites(false);
    UpgradeTest::TearDown();
  }

  // The record carries nothing but the job id; the call-back looks up the job's number in the
  // master file itself. Operation 1 writes a security id.
  std::optional<short> WriteSecurity(long jobId, const std::string& securityId, short operation) {
    unsigned char record[kRlsJobRecordSize] = {};
    RlsPutJobId(record, jobId);
    RlsIndirectInfo info;
    info.record = record;
    info.securityId = securityId;
    info.operation = operation;
    return dataManager_.WriteIndirect(QStringLiteral("QZM"), info);
  }

  // Finds the job by number through index 1 and not by its JobIndex. The buffer is cleared first
  // so that nothing from an earlier read can pass for the result.
  QString JobCostSecurity(const char* number) {
    (void)xio_init_record(File("JCM"), 2);
    Put(File("JCM"), 2, {{"JobID", Text(QString::fromLatin1(number))}});
    EXPECT_EQ(0, xio_rd_record(File("JCM"), 2, 1, 0));
    return Get("JCM", 2, "SecurityID").text;
  }

  const vyRlsCallbacks dataManager_{QStringLiteral("Fieldbase")};
};

}  // namespace

TEST_F(SecurityCallbacks, TheFiveCustomListsHaveTheirDefaultTexts) {
  ASSERT_TRUE(dataManager_.Loaded());
  const std::pair<short, const char*> lists[] = {
      {625, "Project Manager,Superintendent,Accounting (Primary),Owner (Primary),GC (Primary),Architect (Primary)"},
      {639, "Commitment CO,Request,JC Change Order,Meeting Minutes,Drawing,Submittal,RFI,Change Order,Commitment,"
            "JC Commitment CO,Attachment"},
      {646, "Closed"},
      {647, "None"},
      {648, "None,E-mail"},
  };
  for (const auto& [list, text] : lists) EXPECT_EQ(QString::fromLatin1(text), dataManager_.PreEditCustomList("qz", list));
  // A number the library has no defaults for gives no value, which differs from an empty list.
  EXPECT_EQ(std::nullopt, dataManager_.PreEditCustomList("qz", 600));
}

TEST_F(SecurityCallbacks, WithoutJobCostTheModuleSecuresItsJobsItself) {
  // The two files start with different states, 1 here and 0 for job-cost, so a wrongly copied
  // state would show as 0 at the end.
  xio_rls_enabled_def qzm(QStringLiteral("QZM"), 1, 1);
  ASSERT_EQ(0, xio_rls_set_enabled_def(qzm));
  ASSERT_EQ(0, xio_rls_set_enabled_def(xio_rls_enabled_def(QStringLiteral("JCM"), 1, 0)));
  const auto setup = dataManager_.SetUpFile(QStringLiteral("QZM"));
  ASSERT_TRUE(setup);
  EXPECT_EQ(1, setup->query.securedByOwnTable);
  EXPECT_EQ("Job", setup->query.tableName);
  EXPECT_EQ(0, setup->applyAnswer);
  xio_rls_enabled_def now(QStringLiteral("QZM"), 1, 0);
  ASSERT_EQ(0, xio_rls_get_enabled_state(now, true));
  EXPECT_EQ(1, now.state);  // the apply pass changed nothing
}

TEST_F(SecurityCallbacks, WithJobCostJobsAreSecuredThroughJobCostsJobs) {
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "JC", true));
  // With job-cost installed the apply pass copies its state to the master file, so the 1 set here
  // must come back for "QZM" below.
  ASSERT_EQ(0, xio_rls_set_enabled_def(xio_rls_enabled_def(QStringLiteral("JCM"), 1, 1)));
  const auto setup = dataManager_.SetUpFile(QStringLiteral("QZM"));
  ASSERT_TRUE(setup);
  EXPECT_EQ(0, setup->queryAnswer);
  EXPECT_EQ(0, setup->query.securedByOwnTable);
  EXPECT_EQ("", setup->query.tableName);
  EXPECT_EQ(0, setup->applyAnswer);
  xio_rls_enabled_def qzm(QStringLiteral("QZM"), 1, 0);
  ASSERT_EQ(0, xio_rls_get_enabled_state(qzm, true));
  EXPECT_EQ(1, qzm.state);
}

TEST_F(SecurityCallbacks, ANewSecurityIdGoesToTheJobCostJobOfTheSameNumber) {
  ASSERT_TRUE(vysuite::CreateJobCostFile(Folder()));
  // The job has index 1 here and id 7 in the master file, so only the shared number 100 can
  // connect them.
  Write("JCM", 2, {{"JobIndex", Number(1)}, {"JobID", Text("100")}});
  Write("QZM", QZM_JOB, {{"JID", Number(7)}, {"JNUM", Text("100")}});
  ASSERT_EQ(std::optional<short>(0), dataManager_.ActivateIndirectWrites(true));

  // Any operation other than 1 is answered with 1 before a record is read, so the job's id stays
  // empty.
  EXPECT_EQ(std::optional<short>(1), WriteSecurity(7, "OTHER", 2));
  EXPECT_EQ("", JobCostSecurity("100"));

  const std::string longest(81, 'S');
  EXPECT_EQ(std::optional<short>(0), WriteSecurity(7, longest, 1));
  EXPECT_EQ(QString::fromStdString(longest), JobCostSecurity("100"));

  // One more character would be cut into another id: refused, nothing written.
  EXPECT_EQ(std::optional<short>(1), WriteSecurity(7, std::string(82, 'T'), 1));
  EXPECT_EQ(QString::fromStdString(longest), JobCostSecurity("100"));

  // The status 11 comes from reading job 8 in the master file, before the job-cost job is looked
  // for.
  EXPECT_EQ(std::optional<short>(11), WriteSecurity(8, "X", 1));  // no such job here
  EXPECT_EQ(std::optional<short>(0), dataManager_.ActivateIndirectWrites(false));
}

namespace {

class FieldbaseLibrary : public vytest::ComponentTest {
 protected:
  FieldbaseLibrary() : ComponentTest("Fieldbase") {}
};

}  // namespace

TEST_F(FieldbaseLibrary, ItsVersionEntryNamesTheProductAndShortVersion) {
  ExpectVersionEntry("Corvell Common Functions", "20.03.01");
}
