// The job cursor's address text and concurrency check, and the
// specification-section wrappers.

#include "com/bstr.h"
#include "core/records/jobrecords.h"
#include "core/records/sectionwrappers.h"
#include "recordsfixture.h"
#include "suite/vyDataConnection.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

namespace {

// One row of the address table: the five address parts go into the job's buffer and expected is
// the complete text, with a carriage return and line feed between lines. An empty string stands
// for a part the job lacks. The name becomes the last part of the test's name, so each row needs a
// different one made of letters, digits or underscores.
struct AddressCase {
  const char* name;
  const char* addr1;
  const char* addr2;
  const char* city;
  const char* state;
  const char* zip;
  const char* expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of AddressCase. Without it a failing row would be printed as the raw bytes of its pointers.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class FormatAddress : public ::testing::TestWithParam<AddressCase> {};

// The job is neither inserted nor fetched, so the text is built from the buffer alone.
TEST_P(FormatAddress, BuildsUpToThreeLines) {
  MasterFolder folder;
  Job job(folder.File(), 0);
  const AddressCase& c = GetParam();
  job.Data().JADDR1 = c.addr1;
  job.Data().JADDR2 = c.addr2;
  job.Data().JCITY = c.city;
  job.Data().JSTATE = c.state;
  job.Data().JZIP = c.zip;
  EXPECT_EQ(job.FormatAddress(), QString::fromUtf8(c.expected));
}

// The rows fix the separators. A comma appears only between a city and a state that are both
// present, so Hull with YK gives "Hull, YK" but Hull with HU1 gives "Hull HU1". An absent line
// leaves no blank one behind: without a first address line the text starts at "Unit 4".
INSTANTIATE_TEST_SUITE_P(
    Jobs, FormatAddress,
    ::testing::Values(
        AddressCase{"Everything", "1 Quay St", "Unit 4", "Hull", "YK", "HU1 1AA", "1 Quay St\r\nUnit 4\r\nHull, YK HU1 1AA"},
        AddressCase{"Nothing", "", "", "", "", "", ""},
        AddressCase{"ZipOnly", "", "", "", "", "90210", "90210"},
        AddressCase{"CityAndZip", "", "", "Hull", "", "HU1", "Hull HU1"},
        AddressCase{"StateAndZip", "", "", "", "YK", "HU1", "YK HU1"},
        AddressCase{"CityAndState", "", "", "Hull", "YK", "", "Hull, YK"},
        AddressCase{"LineOneOnly", "1 Quay St", "", "", "", "", "1 Quay St"},
        AddressCase{"LineTwoWithoutLineOne", "", "Unit 4", "Hull", "", "", "Unit 4\r\nHull"},
        AddressCase{"LinesWithoutPlace", "1 Quay St", "Unit 4", "", "", "", "1 Quay St\r\nUnit 4"},
        AddressCase{"LineOneAndZip", "1 Quay St", "", "", "", "HU1", "1 Quay St\r\nHU1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Job 42 is stored once and its file is opened twice, so a lock taken through one handle can be
// seen from the other. Messages raised during a check land in sink_, where the tests read them
// back in the order they were raised.
class ConcurrencyCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    Job jobs(folder_.File(), 0);
    jobs.Data().JID = 42;
    jobs.Data().JNUM = "J-42";
    ASSERT_EQ(jobs.Insert(nullptr), vyioStatus::Success);
    // This second handle on the same path plays the other user; a job locked through it is refused
    // to cursors on folder_.File().
    ASSERT_EQ(other_.Open(folder_.File().Path()), vyioStatus::Success);
  }

  MasterFolder folder_;
  vyioDataFile other_;
  RecordingSink sink_;
  // Built from sink_, so it must be declared after it: members are destroyed in reverse order, and
  // the scope has to end while its sink still exists.
  hqmScopedMessageSink scope_{sink_};
};

TEST_F(ConcurrencyCheck, AReadableJobIsLockedUntilTheCheckEnds) {
  Job job(folder_.File(), 0);
  job.Data().JID = 42;
  ASSERT_TRUE(job.ConcurrencyCheckStart("change order"));
  EXPECT_TRUE(sink_.messages.isEmpty());
  // Only JID was set by the test, so finding the number here shows that the check read the stored
  // record into the job's buffer.
  EXPECT_EQ(job.Data().JNUM.Format(), "J-42");
  Job theirs(other_, 0);
  theirs.Data().JID = 42;
  EXPECT_EQ(theirs.FetchEQ(true), vyioStatus::RecordLocked);
  job.ConcurrencyCheckEnd();
  EXPECT_EQ(theirs.FetchEQ(true), vyioStatus::Success);
}

TEST_F(ConcurrencyCheck, ADeletedOrLockedJobIsToldAndRefused) {
  Job theirs(other_, 0);
  theirs.Data().JID = 42;
  // The lock stays with this cursor while the first check runs, which is what makes job 42
  // unavailable to the other handle.
  ASSERT_EQ(theirs.FetchEQ(true), vyioStatus::Success);

  Job job(folder_.File(), 0);
  job.Data().JID = 42;
  EXPECT_FALSE(job.ConcurrencyCheckStart("change order"));
  // No job 43 was ever inserted, so to the check it looks like one that has been deleted.
  job.Data().JID = 43;
  EXPECT_FALSE(job.ConcurrencyCheckStart("meeting minutes item"));
  // This has to be fatal, since the lines below index both messages.
  ASSERT_EQ(sink_.messages.size(), 2);

  const hqmMessage& locked = sink_.messages[0];
  EXPECT_EQ(locked.module, "Phrasebank");
  EXPECT_EQ(locked.ids, QList<UINT>{625});
  EXPECT_EQ(locked.style, hqmStyleOK);
  EXPECT_EQ(locked.majorHelpId, 0);
  EXPECT_EQ(locked.minorHelpId, 0);
  // The lower-case name handed to the check comes back with each word capitalised: "change order"
  // is shown as "Change Order".
  EXPECT_TRUE(locked.body.contains("Cannot save Change Order because")) << locked.body.toStdString();

  const hqmMessage& deleted = sink_.messages[1];
  EXPECT_EQ(deleted.ids, QList<UINT>{624});
  // Unlike the message for a locked job, whose help ids are both 0, this one leads to a help
  // topic.
  EXPECT_EQ(deleted.majorHelpId, 605);
  EXPECT_EQ(deleted.minorHelpId, 624);
  EXPECT_TRUE(deleted.body.contains("Cannot save Meeting Minutes Item because")) << deleted.body.toStdString();
  EXPECT_TRUE(deleted.text.contains("(QZ0624)"));
}

TEST_F(ConcurrencyCheck, AJobThatCannotBeReadForAnyOtherReasonIsRefusedToo) {
  Job job(folder_.File(), 0);
  job.Data().JID = 42;
  // Closing the file under the cursor makes the read fail for a reason that is neither a lock nor
  // a missing record. The check must still refuse, and must say so once.
  folder_.File().Close();
  EXPECT_FALSE(job.ConcurrencyCheckStart("submittal"));
  ASSERT_EQ(sink_.messages.size(), 1);
  EXPECT_EQ(sink_.messages[0].title, "Cannot Save Document");
  EXPECT_TRUE(sink_.messages[0].body.contains("Cannot save Submittal because")) << sink_.messages[0].body.toStdString();
}

// A data connection that names a folder.
class FolderConnection : public IDataConnection {
 public:
  explicit FolderConnection(QString folder) : folder_(std::move(folder)) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The count is fixed at 1, so releasing a reference never destroys the object. Each connection
  // lives in the test's own scope and must outlast the wrappers that use it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT Connect(BSTR) override { return E_NOTIMPL; }
  // Each call allocates a new string, which by COM convention the caller frees.
  HRESULT get_DataFolder(BSTR* folder) override {
    *folder = SysAllocStringFromQString(folder_);
    // Only a null QString fails; an empty one that is not null would still be reported as S_OK.
    return folder_.isNull() ? E_FAIL : S_OK;
  }
  HRESULT get_ConnectionString(BSTR*) override { return E_NOTIMPL; }
  HRESULT AdviseConnectionEvents(vyDataConnection::IConnectionEvents*, DWORD*) override { return E_NOTIMPL; }
  HRESULT UnadviseConnectionEvents(DWORD) override { return E_NOTIMPL; }
  HRESULT get_IsConnected(VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  QString folder_;
};

TEST(SectionWrappers, OpenTheConnectionsMasterFileOrHaveNoCursor) {
  MasterFolder folder;
  {
    // The inner block ends these two cursors before the wrappers open the file by way of the
    // connection.
    SpecSection sections(folder.File(), 0);
    sections.Data().SSVALUE = "03 30 00";
    sections.Data().SSDESC = "Cast-in-place concrete";
    ASSERT_EQ(sections.Insert(nullptr), vyioStatus::Success);
    JobSpecSection jobSections(folder.File(), 0);
    jobSections.Data().JSID = 7;
    jobSections.Data().JSVALUE = "03 30 00";
    ASSERT_EQ(jobSections.Insert(nullptr), vyioStatus::Success);
  }
  FolderConnection connection(folder.Path());
  SpecSectionWrapper sections(&connection);
  // Fatal, because the cursor is dereferenced on the next line.
  ASSERT_NE(sections.Cursor(), nullptr);
  ASSERT_EQ(sections.Cursor()->FetchFirst(false), vyioStatus::Success);
  EXPECT_EQ(sections.Cursor()->Data().SSDESC.Format(), "Cast-in-place concrete");
  JobSpecSectionWrapper jobSections(&connection);
  ASSERT_NE(jobSections.Cursor(), nullptr);
  ASSERT_EQ(jobSections.Cursor()->FetchFirst(false), vyioStatus::Success);
  EXPECT_EQ(jobSections.Cursor()->Data().JSID.Value(), 7);
  EXPECT_EQ(jobSections.Cursor()->TableID(), 6);

  // A null connection, a folder this test puts no master file in and a connection that fails to
  // give its folder all end alike: the wrapper can be built, but its cursor is null. Callers must
  // test for that before using it.
  EXPECT_EQ(SpecSectionWrapper(nullptr).Cursor(), nullptr);
  FolderConnection empty(vytest::MakeTestFolder("no-master-file"));
  EXPECT_EQ(JobSpecSectionWrapper(&empty).Cursor(), nullptr);
  // The braces matter: with round brackets this would declare a function taking a function, not an
  // object. The null string makes get_DataFolder return E_FAIL.
  FolderConnection failing{QString()};
  EXPECT_EQ(SpecSectionWrapper(&failing).Cursor(), nullptr);
}

}  // namespace
