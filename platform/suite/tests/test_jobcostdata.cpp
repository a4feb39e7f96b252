// The job-cost file and the address book: rows read and written by their
// table descriptions, and the fixture loader that fills them.

#include "suitetest.h"

#include "jobcostsample.h"
#include "masterdecl.h"
#include "suite/folderfile.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/jobcostdata/scopedanswer.h"
#include "suite/jobcostdata/store.h"
#include "testsupport/testenv.h"
#include "vycommon/controlfile.h"
#include "vycommon/cursor.h"
#include "vycommon/customlists.h"
#include "vycommon/status.h"
#include "vycommon/textvalues.h"

namespace {

using namespace suitetest;
using vysuite::jc::FixtureLoader;
using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

vyioValue text(const char* value) { return vyioValue::FromText(QString::fromUtf8(value)); }

class JobCostData : public SuiteTest {
 protected:
  std::vector<vysuite::jc::Row> rows(const char* table, const vysuite::jc::Criteria& criteria = {}) const {
    HRESULT hr = E_FAIL;
    auto found = TableStore(Folder(), TableNamed(table)).Select(criteria, &hr);
    EXPECT_EQ(S_OK, hr);
    return found;
  }
};

TEST_F(JobCostData, TheSampleLoadsIntoBothFilesAndReadsBack) {
  LoadSampleJobCost(Folder());
  const auto codes = rows(vysuite::jc::kCostCodes, {{"JobID", text("J-100")}, {"ExtraID", text("")}});
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].Text("CostCodeID"), "01-100");
  EXPECT_EQ(codes[0].Integer("CostType"), 2);
  EXPECT_EQ(codes[1].Text("Description"), "Framing labor");

  const auto jobs = rows(vysuite::jc::kJobs, {{"JobIndex", vyioValue::FromInteger(1)}});
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Text("JobID"), "J-100");
  EXPECT_TRUE(jobs[0].Flag("Dual"));
  EXPECT_EQ(jobs[0].Real("RevisedCompletionDate"), 46000.0);
  EXPECT_EQ(rows(vysuite::jc::kCommitmentItems, {{"CommitmentID", text("SC-001")}})[0].Real("UnitCost"), 1200.5);
  EXPECT_EQ(rows(vysuite::jc::kContacts, {{"ID", text("P-010")}})[0].Text("RelatedID"), "C-001");
}

TEST_F(JobCostData, AFixtureRowWithAKeyOnFileReplacesItsRow) {
  LoadSampleJobCost(Folder());
  const auto result = FixtureLoader(Folder()).LoadText(
      "[stdcostcodes]\nSTDCostCodeID | Description\n09-900 | Painting and coating\n");
  ASSERT_TRUE(result.loaded) << result.error.toStdString();
  EXPECT_EQ(result.rows, 1);
  const auto painting = rows(vysuite::jc::kStdCostCodes, {{"STDCostCodeID", text("09-900")}});
  ASSERT_EQ(painting.size(), 1u);
  EXPECT_EQ(painting[0].Text("Description"), "Painting and coating");
  EXPECT_EQ(painting[0].Text("ProductionUnits"), "SF");  // a column not named keeps its value
  EXPECT_EQ(rows(vysuite::jc::kStdCostCodes).size(), 2u);
}

TEST_F(JobCostData, BadFixtureInputNamesTheLineAndLoadsNothing) {
  // Each fixture starts with a good row, so that a partial load would show.
  const QString good = QStringLiteral("[extras]\nJobID | ExtraID | Description\nJ-1 | X | fine\n");
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"[nosuch]\n", "line 4: no table is called \"nosuch\""},
      {"[extras\n", "line 4: a section must end with \"]\""},
      {"[costcodes]\nJobID | ExtraID | CostCodeID | Colour\n", "line 5: the table \"costcodes\" has no column \"Colour\""},
      {"[costcodes]\nJobID | ExtraID | Description\n", "line 5: the key column \"CostCodeID\" is missing"},
      {"[costcodes]\nJobID | JobID | ExtraID | CostCodeID\n", "line 5: the column \"JobID\" is named twice"},
      {"J-2 | Y\n", "line 4: 2 values for 3 columns"},
      {"J-2 | Y | z\nJ-2 | Y | again\n", "line 5: the key of this row is given twice"},
      {"[costcodes]\nJobID | ExtraID | CostCodeID | CostType\nJ-1 | | 01 | two\n",
       "line 6: \"two\" is not a number for CostType"},
      {"J-2 | ABCDEFGHIJK | z\n", "line 4: \"ABCDEFGHIJK\" is longer than the 10 characters of ExtraID"},
  };
  for (const Case& c : cases) {
    const auto result = FixtureLoader(Folder()).LoadText(good + QString::fromUtf8(c.text));
    EXPECT_FALSE(result.loaded) << c.text;
    EXPECT_EQ(result.error, QString::fromUtf8(c.error)) << c.text;
  }
  const auto before = FixtureLoader(Folder()).LoadText(QStringLiteral("J-1 | X | orphan\n"));
  EXPECT_EQ(before.error, "line 1: a row before the first [table] section");
  EXPECT_TRUE(rows(vysuite::jc::kExtras).empty());
}

// A fixture also fills a table of another declared kind of data file (the
// master file here) and the folder's settings, which the suite then reads.
TEST_F(JobCostData, AFixtureFillsOtherDeclaredFilesAndTheFolderSettings) {
  DeclareMasterFile();
  const auto result = FixtureLoader(Folder()).LoadText(QStringLiteral(
      "[QZM.keyfactory]\nKFNAME | KFID\nTransmittal | 7\n"
      "[company]\nName\nHarbour Builders (sample data)\n"
      "[keyformats]\nCode | Width | Punctuation | Capitals\n18 | 6 | ##-### | 1\n"
      "[customlists]\nList | Items\n646 | Open,Open,Answered,Closed\n"));
  ASSERT_TRUE(result.loaded) << result.error.toStdString();
  EXPECT_EQ(result.rows, 4);

  vysuite::FolderDataFile master;
  ASSERT_EQ(master.OpenIn(Folder(), QStringLiteral("QZM"), false), vyioStatus::Success);
  vyioCursor keys(master, 5, 0);
  vyAlpha name(QStringLiteral("Transmittal"));
  vyNum<long> id;
  (void)keys.AttachColumn(QStringLiteral("KFNAME"), name);
  (void)keys.AttachColumn(QStringLiteral("KFID"), id);
  ASSERT_EQ(keys.FetchEQ(false), vyioStatus::Success);
  EXPECT_EQ(id.Value(), 7);

  xc_control_def control;
  ASSERT_EQ(xc_get_control_def(control), 0);
  EXPECT_EQ(control.companyName, "Harbour Builders (sample data)");
  EXPECT_EQ(xk_key_format::Of(18).Format(QStringLiteral("ab100")), "AB-100");
  EXPECT_EQ(xk_key_format::Of(18).width, 6);
  EXPECT_EQ(xk_read_custom_list(Folder(), 646), QStringList({"Open", "Open", "Answered", "Closed"}));

  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[QZM.nosuch]\n", "line 1: no table is called \"QZM.nosuch\""},
      {"[company]\nName\nOne\nTwo\n", "line 4: the company is named twice"},
      {"[customlists]\nList | Items\nstatus | Open\n", "line 3: \"status\" is not a number for List"},
  };
  for (const auto& c : cases) {
    const auto bad = FixtureLoader(Folder()).LoadText(QString::fromUtf8(c.text));
    EXPECT_FALSE(bad.loaded) << c.text;
    EXPECT_EQ(bad.error, QString::fromUtf8(c.error)) << c.text;
  }
}

TEST_F(JobCostData, AFixtureFileThatCannotBeReadIsNamed) {
  const QString path = vytest::MakeTestFolder(QStringLiteral("fixtures")) + QStringLiteral("/missing.txt");
  const auto result = FixtureLoader(Folder()).LoadFile(path);
  EXPECT_FALSE(result.loaded);
  EXPECT_EQ(result.error, QStringLiteral("the fixture \"%1\" cannot be read").arg(path));
}

TEST_F(JobCostData, CriteriaMatchNumbersGivenAsTextAndNothingForUnknownColumns) {
  LoadSampleJobCost(Folder());
  EXPECT_EQ(rows(vysuite::jc::kJobs, {{"JobIndex", text("2")}}).size(), 1u);
  EXPECT_TRUE(rows(vysuite::jc::kJobs, {{"Colour", text("red")}}).empty());
  EXPECT_TRUE(rows(vysuite::jc::kJobs, {{"JobIndex", text("two")}}).empty());
  HRESULT hr = S_OK;
  EXPECT_FALSE(TableStore(Folder(), TableNamed(vysuite::jc::kJobs)).Find({{"JobIndex", text("9")}}, &hr));
  EXPECT_EQ(hr, VYIO_E_NO_SUCH_ROW);
}

// A row answers a column by its name in any case, and empty for one it lacks.
TEST(JobCostRow, ReadsAColumnByItsNameInAnyCase) {
  vysuite::jc::Row row;
  row.SetText(QStringLiteral("Description"), QStringLiteral("Footings"));
  row.SetReal(QStringLiteral("Amount"), 12.5);
  row.SetInteger(QStringLiteral("JobIndex"), 7);
  EXPECT_EQ(row.Text(QStringLiteral("Description")), QStringLiteral("Footings"));
  EXPECT_EQ(row.Text(QStringLiteral("DESCRIPTION")), QStringLiteral("Footings"));
  EXPECT_EQ(row.Real(QStringLiteral("amount")), 12.5);
  EXPECT_EQ(row.Integer(QStringLiteral("jobindex")), 7);
  EXPECT_EQ(row.Value(QStringLiteral("Colour")), nullptr);
  EXPECT_EQ(row.Integer(QStringLiteral("Colour")), 0);
}

// A cursor places a column by the name its table declares, and by any other
// case of it, at the same place.
TEST_F(JobCostData, ACursorPlacesAColumnByItsNameInAnyCase) {
  LoadSampleJobCost(Folder());
  const vysuite::jc::Table& jobs = TableNamed(vysuite::jc::kJobs);
  vysuite::FolderDataFile file;
  ASSERT_EQ(vyioStatus::Success, file.OpenIn(Folder(), jobs.fileCode, false));
  const vyioCursor cursor(file, jobs.number, 0);
  const int place = cursor.PositionOf(QStringLiteral("JobIndex"));
  ASSERT_GE(place, 0);
  for (const char* name : {"JOBINDEX", "jobindex", "jobIndex"}) {
    EXPECT_EQ(cursor.PositionOf(QString::fromLatin1(name)), place) << name;
  }
  EXPECT_NE(cursor.PositionOf(QStringLiteral("Name")), place);
  EXPECT_EQ(cursor.PositionOf(QStringLiteral("Colour")), -1);
}

// One operation's look-ups share an open file and the rows they found; its
// own writes are seen at once (also when written through the folder named
// another way), and nothing is remembered past the scope.
TEST_F(JobCostData, ALookupScopeSeesItsOwnWritesAndForgetsAtItsEnd) {
  LoadSampleJobCost(Folder());
  const TableStore codes(Folder(), TableNamed(vysuite::jc::kCostCodes));
  const TableStore codesBySlash(Folder() + QLatin1Char('/'), TableNamed(vysuite::jc::kCostCodes));
  const vysuite::jc::Criteria concrete{{"JobID", text("J-100")}, {"ExtraID", text("")}, {"CostCodeID", text("01-100")}};
  const auto description = [&] {
    const auto row = codes.Find(concrete);
    return row ? row->Text("Description") : QStringLiteral("(none)");
  };
  const auto rename = [&](const TableStore& store, const char* name) {
    auto row = store.Find(concrete);
    ASSERT_TRUE(row);
    row->SetText("Description", QString::fromUtf8(name));
    ASSERT_EQ(S_OK, store.Write(*row));
  };
  {
    const vysuite::jc::LookupScope operation;
    const QString before = description();
    EXPECT_EQ(before, description());
    {
      const vysuite::jc::LookupScope inner;
      rename(codesBySlash, "Footings");
    }
    EXPECT_EQ("Footings", description());
    HRESULT hr = S_OK;
    EXPECT_FALSE(codes.Find({{"JobID", text("J-404")}}, &hr));
    EXPECT_EQ(hr, VYIO_E_NO_SUCH_ROW);
    EXPECT_EQ(rows(vysuite::jc::kCostCodes, {{"JobID", text("J-100")}, {"ExtraID", text("")}}).size(), 2u);
  }
  rename(codes, "Slab");
  EXPECT_EQ("Slab", description());
}

// A check's answer is kept only inside a look-up scope and only until the
// scope ends or a table the check read is written; an answer whose tables
// were written while it was asked is not kept, and an answer given from the
// scope counts as a read of its tables for the answer asking it.
TEST_F(JobCostData, AScopedAnswerLivesUntilItsScopeEndsOrItsTablesAreWritten) {
  LoadSampleJobCost(Folder());
  using vysuite::jc::ScopedAnswer;
  const TableStore codes(Folder(), TableNamed(vysuite::jc::kCostCodes));
  const TableStore jobs(Folder(), TableNamed(vysuite::jc::kJobs));
  const vysuite::jc::Criteria concrete{{"JobID", text("J-100")}, {"ExtraID", text("")}, {"CostCodeID", text("01-100")}};
  const auto rewrite = [&](const TableStore& store, const vysuite::jc::Criteria& criteria) {
    const auto row = store.Find(criteria);
    ASSERT_TRUE(row);
    ASSERT_EQ(S_OK, store.Write(*row));
  };
  const auto keep = [&](const char* key, long answer, const TableStore& read) {
    ScopedAnswer asked(QString::fromLatin1(key));
    EXPECT_FALSE(asked.Known()) << key;
    EXPECT_TRUE(read.Contains({}));
    asked.Keep(answer);
  };
  const auto known = [](const char* key) { return ScopedAnswer(QString::fromLatin1(key)).Known(); };

  keep("outside", 1, codes);
  EXPECT_FALSE(known("outside"));
  {
    const vysuite::jc::LookupScope operation;
    keep("code", 7, codes);
    keep("job", 8, jobs);
    EXPECT_EQ(known("code"), 7);
    {
      const vysuite::jc::LookupScope inner;
      EXPECT_EQ(known("job"), 8);
    }
    rewrite(codes, concrete);
    EXPECT_FALSE(known("code"));
    EXPECT_EQ(known("job"), 8);

    {  // written after it was read: not kept
      ScopedAnswer asked(QStringLiteral("overwritten"));
      EXPECT_TRUE(codes.Contains(concrete));
      rewrite(codes, concrete);
      asked.Keep(9);
    }
    EXPECT_FALSE(known("overwritten"));

    {  // the job answer given inside makes the outer answer a reader of jobs
      ScopedAnswer outer(QStringLiteral("outer"));
      EXPECT_EQ(ScopedAnswer(QStringLiteral("job")).Known(), 8);
      outer.Keep(10);
    }
    EXPECT_EQ(known("outer"), 10);
    rewrite(jobs, {{"JobID", text("J-100")}});
    EXPECT_FALSE(known("outer"));
    EXPECT_FALSE(known("job"));
    keep("again", 11, codes);
  }
  const vysuite::jc::LookupScope later;
  EXPECT_FALSE(known("again"));
}

// An insert adds a row of a new key without looking; a key on file is
// refused and its row kept.
TEST_F(JobCostData, AnInsertAddsANewKeyAndRefusesOneOnFile) {
  LoadSampleJobCost(Folder());
  const TableStore codes(Folder(), TableNamed(vysuite::jc::kCostCodes));
  vysuite::FolderDataFile file;
  ASSERT_EQ(vyioStatus::Success, file.OpenIn(Folder(), TableNamed(vysuite::jc::kCostCodes).fileCode, false));
  const auto code = [](const char* id, const char* description) {
    vysuite::jc::Row row;
    row.SetText("JobID", "J-100");
    row.SetText("ExtraID", "");
    row.SetText("CostCodeID", QString::fromUtf8(id));
    row.SetText("Description", QString::fromUtf8(description));
    return row;
  };
  EXPECT_EQ(S_OK, codes.Insert(file, code("03-300", "Masonry")));
  EXPECT_TRUE(FAILED(codes.Insert(file, code("01-100", "Replaced"))));
  const auto all = rows(vysuite::jc::kCostCodes, {{"JobID", text("J-100")}, {"ExtraID", text("")}});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_NE(all[0].Text("Description"), "Replaced");
  EXPECT_EQ(all[2].Text("Description"), "Masonry");
}

}  // namespace
