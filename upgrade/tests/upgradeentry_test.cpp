/*
 * Calls the upgrade library's exported entries one at a time and checks what each call did to real
 * data files. For a record pass a test stores a record, reads it into the buffer, has it converted
 * there, writes it back and reads it again; a file pass works on the stored records or lists
 * directly. One file serves as both the old and the new one. The old version passed with each call
 * decides which steps apply, so many cases come in pairs on both sides of a threshold.
 */
#include "upgradetesting.h"

#include "core/numbers/qzsectionednumber.h"
#include "qzfilespecs.h"
#include "suite/jobcostfile.h"
#include "upgrade/masterfileupgrade.h"
#include "vycommon/customlists.h"
#include "vycommon/settingsfiles.h"
#include "testsupport/keptservers.h"
#include "win/module.h"

#include <QDir>
#include <QFile>

using namespace upgradetest;

namespace {

constexpr short kFilePass = true;
constexpr short kRecordPass = false;
constexpr short kBeforeCopying = 1;
constexpr short kWhileCopying = 2;

class DataFileUpgrade : public UpgradeTest {
 protected:
  // Converts one transmittal item as a record pass of that version would.
  std::pair<QString, double> ConvertItem(const char* code, const vyBase::Version& old, const QString& title,
                                         double type, double documentId) {
    // The key is fixed at item 1 of transmittal 1, so a caller must delete the item before
    // converting another.
    Write("QZD", QZD_TRANSMITTAL_ITEM,
          {{"TIID", Number(1)}, {"TITMNUM", Number(1)}, {"TITUDOC", Text(title)}, {"TDOCTPE", Number(type)},
           {"TIDOCID", Number(documentId)}});
    EXPECT_EQ(0, Read("QZD", QZD_TRANSMITTAL_ITEM, {{"TIID", Number(1)}, {"TITMNUM", Number(1)}}));
    // The code under test and the file are passed separately, so a code in other letters or of
    // another file can be tried on the same records.
    EXPECT_EQ(0, Call(code, kRecordPass, kWhileCopying, QZD_TRANSMITTAL_ITEM, old, "QZD"));
    // The call changes only the item in the buffer; without this the read that follows would bring
    // back the unconverted item.
    EXPECT_EQ(0, xio_rep_record(File("QZD"), QZD_TRANSMITTAL_ITEM));
    EXPECT_EQ(0, Read("QZD", QZD_TRANSMITTAL_ITEM, {{"TIID", Number(1)}, {"TITMNUM", Number(1)}}));
    return {Get("QZD", QZD_TRANSMITTAL_ITEM, "TITUDOC").text, Get("QZD", QZD_TRANSMITTAL_ITEM, "TDOCTPE").number};
  }

  // Numbers the columns from 1 in the order given and leaves their visibility unset.
  void WriteView(long view, const std::vector<QString>& columns) {
    Write("QZV", 1, {{"VID", Number(view)}});
    long sequence = 1;
    for (const QString& column : columns)
      Write("QZV", 2, {{"VDVID", Number(view)}, {"VDSEQ", Number(sequence++)}, {"VDNAME", Text(column)}});
  }
};

}  // namespace

TEST_F(DataFileUpgrade, TransmittalItemsConvertAtEachVersionThreshold) {
  // The versions pair up around each threshold: 9.0.9 converts a change order and 9.1.0 does not,
  // likewise 9.2.23 and 9.2.24 for commitments, and 9.4.2 and 9.4.3 for the type. Type 9 becomes
  // 11 only without a document: id 0 gives 11, id 7 leaves 9. Titles match whatever their case,
  // but the result has a fixed spelling.
  struct Case {
    vyBase::Version old;
    const char* title;
    double type, documentId;
    const char* expectedTitle;
    double expectedType;
  } cases[] = {
      {vyBase::Version(9, 0, 9), "change ORDER", 1, 4, "JC Change order", 1},
      {vyBase::Version(9, 1, 0), "Change order", 1, 4, "Change order", 1},
      {vyBase::Version(9, 2, 23), "commitment change order", 1, 4, "JC Commitment CO", 1},
      {vyBase::Version(9, 2, 23), "Commitment CO", 1, 4, "JC Commitment CO", 1},
      {vyBase::Version(9, 2, 24), "Commitment CO", 1, 4, "Commitment CO", 1},
      {vyBase::Version(9, 4, 2), "Other", 9, 0, "Other", 11},
      {vyBase::Version(9, 4, 2), "Other", 9, 7, "Other", 9},
      {vyBase::Version(9, 4, 3), "Other", 9, 0, "Other", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.old.ToString() + " " + c.title).toStdString());
    const auto [title, type] = ConvertItem("QZD", c.old, QString::fromLatin1(c.title), c.type, c.documentId);
    EXPECT_EQ(QString::fromLatin1(c.expectedTitle), title);
    EXPECT_EQ(c.expectedType, type);
    // The item just read is still the current one, and leaving it would make the next case's
    // insert a duplicate.
    ASSERT_EQ(0, xio_del_record(File("QZD"), QZD_TRANSMITTAL_ITEM));
  }
}

TEST_F(DataFileUpgrade, FileCodesAreMatchedIgnoringCaseAndOthersAreLeftAlone) {
  EXPECT_EQ(11, ConvertItem("qzd", vyBase::Version(9, 4, 2), "Other", 9, 0).second);
  ASSERT_EQ(0, xio_del_record(File("QZD"), QZD_TRANSMITTAL_ITEM));
  // A file of another code: no step.
  EXPECT_EQ(9, ConvertItem("QZX", vyBase::Version(9, 4, 2), "Other", 9, 0).second);
}

TEST_F(DataFileUpgrade, RfisBefore830GainTheSortKeyOfTheirNumber) {
  // 8.2.9 is converted and 8.3.0 is not; there the sort key must stay empty.
  for (const auto& [old, converted] : {std::pair{vyBase::Version(8, 2, 9), true}, {vyBase::Version(8, 3, 0), false}}) {
    SCOPED_TRACE(old.ToString().toStdString());
    Write("QZD", QZD_RFI, {{"RID", Number(5)}, {"RNUM", Text("a-12")}});
    ASSERT_EQ(0, Read("QZD", QZD_RFI, {{"RID", Number(5)}}));
    ASSERT_EQ(0, Call("QZD", kRecordPass, kWhileCopying, QZD_RFI, old));
    ASSERT_EQ(0, xio_rep_record(File("QZD"), QZD_RFI));
    ASSERT_EQ(0, Read("QZD", QZD_RFI, {{"RID", Number(5)}}));
    // The sort key depends on the length of the number field, so the expected key takes it from
    // the file's definition instead of a constant here.
    xio_fld_def def;
    ASSERT_EQ(0, xio_get_fld_def(File("QZD"), Field(File("QZD"), QZD_RFI, "RNUM"), def));
    const QString expected = converted ? qzSectionedNumber(QStringLiteral("a-12"), def.length).SortKey() : QString();
    EXPECT_EQ(expected, Get("QZD", QZD_RFI, "RSRTNUM").text);
    ASSERT_EQ(0, xio_del_record(File("QZD"), QZD_RFI));
  }
}

TEST_F(DataFileUpgrade, JobsUpTo940GetEveryStandardSpecificationSection) {
  Write("QZM", QZM_SPEC_SECTION, {{"SSVALUE", Text("01000")}, {"SSDESC", Text("General")}});
  // The semicolon checks that a description is copied whole and not split at a separator.
  Write("QZM", QZM_SPEC_SECTION, {{"SSVALUE", Text("03300")}, {"SSDESC", Text("Concrete; cast")}});
  // Job 7 comes from 9.4.0 and gets both sections, job 8 from 9.4.1 and gets none, so only rows of
  // job 7 are expected.
  for (const auto& [job, old] : {std::pair{7L, vyBase::Version(9, 4, 0)}, {8L, vyBase::Version(9, 4, 1)}}) {
    Write("QZM", QZM_JOB, {{"JID", Number(job)}, {"JNUM", Text(QString::number(job))}});
    ASSERT_EQ(0, Read("QZM", QZM_JOB, {{"JID", Number(job)}}));
    EXPECT_EQ(0, Call("QZM", kRecordPass, kWhileCopying, QZM_JOB, old));
  }
  const std::vector<std::vector<QString>> expected{{"7", "01000", "General"}, {"7", "03300", "Concrete; cast"}};
  EXPECT_EQ(expected, All("QZM", QZM_JOB_SPEC_SECTION, {"JSID", "JSVALUE", "JSDESC"}));
}

TEST_F(DataFileUpgrade, ASectionThatCannotBeWrittenFailsTheJob) {
  Write("QZM", QZM_SPEC_SECTION, {{"SSVALUE", Text("01000")}, {"SSDESC", Text("General")}});
  // This row already has the key the copy will insert for job 7, so the insert fails as a
  // duplicate and the call returns 8.
  Write("QZM", QZM_JOB_SPEC_SECTION, {{"JSID", Number(7)}, {"JSVALUE", Text("01000")}});
  Write("QZM", QZM_JOB, {{"JID", Number(7)}});
  ASSERT_EQ(0, Read("QZM", QZM_JOB, {{"JID", Number(7)}}));
  EXPECT_EQ(8, Call("QZM", kRecordPass, kWhileCopying, QZM_JOB, vyBase::Version(9, 0, 0)));
}

// Only the end of the sections ends the copy well: a section that could not
// be copied because it is in use (9) fails the job as any other failure
// does.  (The layer's record calls answer 7 for a locked record and take no
// lock to insert, so the walk itself never ends with 9 here.)
TEST(SectionCopy, EndsWellOnlyAtTheEndOfTheSections) {
  const struct {
    short walkEnd;
    // Running past the last section is the normal end, whether the walk reports no more records or
    // no such record, so both give 0.
    short result;
  } cases[] = {{kXioNoMoreRecords, 0}, {vyioStatus::NoSuchRecord, 0}, {vyioStatus::RecordLocked, 9},
               {vyioStatus::HeldByOther, 7}, {vyioStatus::DuplicateKey, 8}};
  for (const auto& c : cases) EXPECT_EQ(SectionCopyResult(c.walkEnd), c.result) << c.walkEnd;
}

TEST_F(DataFileUpgrade, TheDocumentTypeListGainsOnlyTheMissingTypes) {
  const QString path = QDir(Folder()).filePath(QString::fromLatin1(kCustomListFile));
  // As another program writes the list, through the settings files' lock
  // (a plain QSettings would wait out the lock file the settings files keep
  // beside the file, half a minute, before it takes it as stale).
  auto writeList = [&](const QStringList& items) {
    const auto lists = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write);
    // A failed assertion in here leaves only the lambda; the test itself goes on.
    ASSERT_TRUE(lists);
    // The old entries go first: when the list shrinks from eight items to "RFI" alone, items 2 to
    // 8 would otherwise remain.
    lists->remove(QStringLiteral("639"));
    for (int item = 0; item < items.size(); ++item) lists->setValue(QStringLiteral("639/%1").arg(item + 1), items[item]);
    ASSERT_TRUE(lists->Save()) << lists->Failure().toStdString();
  };
  writeList({"RFI", "Drawing"});
  // "Drawing" is already there and is not added again, so the two items are followed by six new
  // ones.
  EXPECT_EQ(0, Call("QZM", kFilePass, kBeforeCopying, 0, vyBase::Version(9, 2, 23)));
  EXPECT_EQ("RFI,Drawing,Meeting Minutes,Attachment,JC Change Order,Request,Commitment CO,JC Commitment CO",
            xk_get_custom_list(639));

  writeList({"RFI"});
  // From 9.2.24 on the step does not apply, so the short list stays as it is.
  EXPECT_EQ(0, Call("QZM", kFilePass, kBeforeCopying, 0, vyBase::Version(9, 2, 24)));
  EXPECT_EQ("RFI", xk_get_custom_list(639));

  // A list that holds them all is not written: the file may even be read-only.
  writeList({"JC Commitment CO", "Commitment CO", "Request", "JC Change Order", "Attachment", "Meeting Minutes",
             "Drawing"});
  const QString all = xk_get_custom_list(639);
  QFile(path).setPermissions(QFileDevice::ReadOwner);
  EXPECT_EQ(0, Call("QZM", kFilePass, kBeforeCopying, 0, vyBase::Version(9, 2, 23)));
  // Write permission is given back before the last check, so later writes and the removal of the
  // folder are not hindered.
  QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(all, xk_get_custom_list(639));
}

TEST_F(DataFileUpgrade, ViewsGainTheNewColumnsAfterTheirAnchors) {
  // Two passes each insert one column after its anchor and move the later ones up. In view 1 the
  // first puts CommitmentCONumber at 3 and moves B to 4; the second puts PhaseCodeItem at 4 and
  // moves B to 5. View 3 lacks the first anchor, so its columns move to 2 and 3, then
  // PhaseCodeItem takes 3 and Z goes to 4.
  WriteView(1, {"A", "CommittmentNumber", "B"});
  WriteView(2, {"X", "Y"});
  WriteView(3, {"CommitmentCONumber", "Z"});
  ASSERT_EQ(0, Call("QZV", kFilePass, kBeforeCopying, 0, vyBase::Version(9, 2, 23)));
  const std::vector<std::vector<QString>> expected{
      {"1", "1", "A", "No"},
      {"1", "2", "CommittmentNumber", "No"},
      {"1", "3", "CommitmentCONumber", "No"},
      {"1", "4", "PhaseCodeItem", "Yes"},
      {"1", "5", "B", "No"},
      {"2", "3", "X", "No"},  // no anchor: each column two places higher, one per pass
      {"2", "4", "Y", "No"},
      {"3", "2", "CommitmentCONumber", "No"},
      {"3", "3", "PhaseCodeItem", "Yes"},
      {"3", "4", "Z", "No"},
  };
  EXPECT_EQ(expected, All("QZV", 2, {"VDVID", "VDSEQ", "VDNAME", "VDVIS"}));
}

TEST_F(DataFileUpgrade, ViewsFrom962OnAreLeftAsTheyAre) {
  WriteView(1, {"A", "CommittmentNumber", "CommitmentCONumber"});
  ASSERT_EQ(0, Call("QZV", kFilePass, kBeforeCopying, 0, vyBase::Version(9, 6, 2)));
  // A record pass adds no columns even for an old version; the views are changed in the file pass
  // alone.
  ASSERT_EQ(0, Call("QZV", kRecordPass, kWhileCopying, 2, vyBase::Version(9, 0, 0)));
  EXPECT_EQ(3u, All("QZV", 2, {"VDNAME"}).size());
}

TEST_F(DataFileUpgrade, CustomLogCallsGoToTheCustomLogLibraryBoundByName) {
  EXPECT_EQ(0, Call("QZL", kRecordPass, kWhileCopying, 1, vyBase::Version(9, 0, 0)));
  // GetModuleHandleA finds a library only if it is already loaded in this process and does not
  // load it, so a result shows that the library was bound.
  EXPECT_NE(nullptr, GetModuleHandleA("Tallykit"));
}

TEST_F(DataFileUpgrade, TheOldestDataVersionIs1810) {
  auto entry = Export<void (*)(char*, short)>("Fieldbase", "x_min_data_version");
  ASSERT_NE(nullptr, entry);
  char buffer[16] = "garbage";
  entry(buffer, sizeof buffer);
  EXPECT_STREQ("18.1.0", buffer);
  // Four bytes hold three characters and the terminator, so the version is cut to "18." and the
  // buffer is still a proper string.
  char small[4] = "xxx";
  entry(small, sizeof small);
  EXPECT_STREQ("18.", small);
}

TEST_F(DataFileUpgrade, DualJobsOfJobCostAreDualJobsHere) {
  ASSERT_EQ(S_OK, vytest::RegisterKeptServer("Costrail"));
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "JC", true));
  ASSERT_TRUE(vysuite::CreateJobCostFile(Folder()));
  // Job 100 is dual and job 200 is not; the master-file jobs below are matched to them by number,
  // not by id.
  Write("JCM", 2, {{"JobIndex", Number(1)}, {"JobID", Text("100")}, {"Dual", Number(1)}});
  Write("JCM", 2, {{"JobIndex", Number(2)}, {"JobID", Text("200")}, {"Dual", Number(0)}});
  (void)xio_close_file(File("JCM"));
  // A dual job gains the dual mark and loses the change order method it was written with. Job 3
  // has the dual number 100 too, but comes from 9.0.0, where the step no longer applies, so it
  // keeps its values.
  struct Case {
    long job;
    const char* number;
    vyBase::Version old;
    bool dual, changeOrderMethod;
  } cases[] = {{1, "100", vyBase::Version(8, 5, 0), true, false},
               {2, "200", vyBase::Version(8, 5, 0), false, true},
               {3, "100", vyBase::Version(9, 0, 0), false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    Write("QZM", QZM_JOB, {{"JID", Number(c.job)}, {"JNUM", Text(c.number)}, {"JCOMETH", Number(1)}});
    // The call before copying prepares the job-cost state which the conversion of the jobs then
    // uses, so it must come first.
    ASSERT_EQ(0, Call("QZM", kRecordPass, kBeforeCopying, QZM_JOB, c.old));
    ASSERT_EQ(0, Read("QZM", QZM_JOB, {{"JID", Number(c.job)}}));
    ASSERT_EQ(0, Call("QZM", kRecordPass, kWhileCopying, QZM_JOB, c.old));
    ASSERT_EQ(0, xio_rep_record(File("QZM"), QZM_JOB));
    ASSERT_EQ(0, Call("QZM", kRecordPass, kWhileCopying, QZM_JOB_CONTACT, c.old));  // ends the job-cost state
    ASSERT_EQ(0, Read("QZM", QZM_JOB, {{"JID", Number(c.job)}}));
    EXPECT_EQ(c.dual, Get("QZM", QZM_JOB, "JDUAL").number != 0);
    EXPECT_EQ(c.changeOrderMethod, Get("QZM", QZM_JOB, "JCOMETH").number != 0);
  }
}

TEST_F(DataFileUpgrade, AMissingJobCostFileNeverStopsTheMasterFile) {
  // The folder is new and has no job-cost file, so the second round is an installed application
  // whose file is missing. Both rounds must answer 0 in each stage.
  for (bool installed : {false, true}) {
    ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "JC", installed));
    EXPECT_EQ(0, Call("QZM", kRecordPass, kBeforeCopying, QZM_JOB, vyBase::Version(8, 0, 0)));
    Write("QZM", QZM_JOB, {{"JID", Number(installed ? 2 : 1)}, {"JNUM", Text("100")}});
    EXPECT_EQ(0, Call("QZM", kRecordPass, kWhileCopying, QZM_JOB, vyBase::Version(8, 0, 0)));
  }
}
