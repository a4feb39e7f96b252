// The job-cost lookups over the sample job-cost data of a real data folder:
// the filters they put on the job-cost sets, the list they show, and what
// typed text they accept.

#include "core/lookups/qzcategorycombo.h"
#include "core/lookups/qzcommitmentcombo.h"
#include "core/lookups/qzcontractcombo.h"
#include "core/lookups/qzcostcodecombo.h"
#include "core/lookups/qzextracombo.h"
#include "core/lookups/qztaxgroupcombo.h"
#include "core/lookups/qzjobcostprotocol.h"
#include "core/suite/qzsuitemanager.h"
#include "lookupsfixture.h"
#include "platform/suite/tests/jobcostsample.h"
#include "suite/Costledge.h"
#include "suite/CostrailLookups.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/jobcostdata/store.h"
#include "suite/options.h"
#include "hqm/terminology.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"
#include "vydm/podatasource.h"
#include "testsupport/testenv.h"
#include "vydm/stringmem.h"
#include "vydm/vywin.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <QTableView>
#include <QWidget>

namespace {

using namespace lookupstest;

// A filter item as the set holds it.
struct FilterItem {
  QString property;
  // The expected lists in the tests use 0 for the first condition and 1 for each later one.
  long joinType;
  QString value;
  // The defaulted comparison covers all three fields, so two vectors of items match only with the
  // same conditions in the same order.
  bool operator==(const FilterItem&) const = default;
};

// Reads a set's filter back through its COM interfaces. The present flag keeps two cases apart
// that both give an empty vector: no filter on the set at all, and a filter that holds no items.
// The set is only borrowed; a temporary from JobSet() lives until the end of the calling
// expression, which is long enough.
std::vector<FilterItem> FilterOf(vyMiddleLayerBusiness::IPersistentObjectSet* set, bool* present) {
  std::vector<FilterItem> items;
  CComPtr<vyMiddleLayer::ISupportFiltering> filtering;
  (void)set->QueryInterface(IIDOf<vyMiddleLayer::ISupportFiltering>, reinterpret_cast<void**>(&filtering));
  // Stays null when the set has no filter; that null is what present reports.
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  (void)filtering->get_Filter(&filter);
  *present = filter != nullptr;
  // With no filter the count stays 0, so the loop is skipped and the result is empty.
  long count = 0;
  if (filter) (void)filter->get_Count(&count);
  for (long index = 0; index < count; ++index) {
    CComPtr<vyMiddleLayer::IFilterItem> item;
    (void)filter->Item(index, &item);
    CComBSTR name;
    // Starts at -1, which is neither of the join types the tests expect, so a join type that was
    // not filled in shows up as a mismatch.
    long join = -1;
    CComVariant value;
    (void)item->get_PropertyName(&name);
    (void)item->get_JoinType(&join);
    (void)item->get_Value(&value);
    // The value is turned into text whatever type its variant has, so the tests can compare plain
    // strings.
    CComVariant text;
    (void)VariantChangeType(&text, &value, 0, VT_BSTR);
    items.push_back({name.ToQString(), join, QStringFromBSTR(text.bstrVal)});
  }
  return items;
}

// Returns one column of every row, in the order the list holds them, so comparing the result with
// a literal list also checks the sorting and catches missing or extra rows.
QStringList Column(vydmDataSource* list, const QString& column) {
  QStringList values;
  (void)list->MoveToTop();
  // The name is resolved once, before the loop, since the column's index is the same for each row.
  const int index = list->IndexForColumn(column);
  for (int row = 0; row < list->NumRows(); ++row) values << list->RowValue(row, index);
  return values;
}

// Fixture for the combos on the sample job-cost data. SetUp makes the window, the one-field form
// and the factory; a test then builds the combo it needs through Category() or CostCode(), or
// makes one locally. Messages the lookups raise are read from the sink.
class JobCostComboTest : public LookupsTest {
 protected:
  // The base class goes first because the sample data is loaded into its Folder(); the data is in
  // place before a test can build a combo that lists it.
  void SetUp() override {
    LookupsTest::SetUp();
    suitetest::LoadSampleJobCost(Folder());
    factory = qzVYOrmoSuiteManager::GetFactory();
    parentWidget = std::make_unique<QWidget>();
    parentWidget->resize(360, 200);
    // The combos take a CWnd as their parent, so the Qt widget is attached to one; TearDown undoes
    // this before the widget is deleted.
    parent.Attach(parentWidget.get());
    // One row with a single empty CODE field, which the combos write to. Tests read the stored
    // value back with NewValueAsString(0).
    form = std::make_unique<vydmStringMemDataSource>(1, QStringList{"CODE"}, QStringList{""}, "Form");
    form->MoveToTop();
    // The proxy gets a bare pointer to the form, so the form must outlive it. The order of the
    // members below sees to that.
    exchange = std::make_unique<vydmDEXProxy>(form.get(), 0);
  }
  // Takes things down in the reverse order of their use: the combos first, since they were given
  // the parent window and the factory, then the window's attachment, then the widget itself. The
  // base class comes last.
  void TearDown() override {
    category.reset();
    costCode.reset();
    parent.Detach();
    parentWidget.reset();
    factory.Release();
    LookupsTest::TearDown();
  }
  // Builds a fresh category combo and keeps it in the fixture. The reference is good until the
  // next call, which replaces the combo, or until TearDown. JobSet() needs this call to have been
  // made first.
  qzDBCategoryCombo& Category() {
    category = std::make_unique<qzDBCategoryCombo>(&parent, 1301, vydmControlAttribs(10, 10, 200, 24),
                                                   exchange.get(), 0, 1302, factory);
    category->BuildControl();
    return *category;
  }
  // The same for the cost code combo. It shares the parent and the one-field form with the
  // category combo, so a test that edits both would write to the same field.
  qzDBCostCodeCombo& CostCode() {
    costCode = std::make_unique<qzDBCostCodeCombo>(&parent, 1303, vydmControlAttribs(10, 50, 200, 24),
                                                   exchange.get(), 0, 1304, factory);
    costCode->BuildControl();
    return *costCode;
  }
  // Answers the next list window: picks the row of a code (none: cancels).
  static void AnswerListWindow(const QString& code, QStringList* shown, bool* opened) {
    // The zero timer fires once an event loop runs, which is the loop of the modal window the next
    // click opens. It must therefore be set before the click, and shown and opened must outlive
    // it. A failed ASSERT only leaves this lambda, with opened still false, so the calling test
    // has to check opened itself.
    QTimer::singleShot(0, [code, shown, opened] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ASSERT_EQ(dialog->objectName(), "JobCostListWindow");
      *opened = true;
      auto* table = dialog->findChild<QTableWidget*>();
      for (int row = 0; row < table->rowCount(); ++row) *shown << table->item(row, 0)->text();
      // The rows are gathered before this point, so a cancelled window reports its list too.
      if (code.isEmpty()) return dialog->reject();
      (void)SaveScreenshot(dialog, "jobcostlistwindow.png");
      // The code's position in shown serves as its row number, which holds only if shown was empty
      // when the window opened. A code that is not listed gives -1, which is no row.
      table->setCurrentCell(int(shown->indexOf(code)), 0);
      dialog->accept();
    });
  }
  // Fetches the set behind the job's own category list, whichever list is on show at the moment.
  // It reads the category member, so Category() must have run.
  qzDBCategoryCombo::ObjectSet JobSet() const {
    qzDBCategoryCombo::ObjectSet set;
    category->GetJobCategoryPersistentObject(set);
    return set;
  }

  // Members are destroyed from the bottom up: the exchange goes before the form it points to. What
  // depends on the window has already been released in TearDown.
  CComPtr<vyObjectFactory::IObjectFactory> factory;
  std::unique_ptr<QWidget> parentWidget;
  CWnd parent;
  std::unique_ptr<vydmStringMemDataSource> form;
  std::unique_ptr<vydmDEXProxy> exchange;
  std::unique_ptr<qzDBCategoryCombo> category;
  std::unique_ptr<qzDBCostCodeCombo> costCode;
};

TEST_F(JobCostComboTest, AFilterHoldsItsConditionsInOrderJoinedFromTheSecondOn) {
  qzDBCategoryCombo& combo = Category();
  // An empty extra is still a condition: ExtraID appears below with an empty value, between the
  // job and the cost code.
  combo.SetExtra(QString());
  ASSERT_EQ(combo.SetCostCodeFilter("J-100", "01-100", true), S_OK);
  bool present = false;
  // The first condition has join type 0 and the two after it 1, in the order job, extra, cost
  // code.
  const std::vector<FilterItem> expected{
      {"JobID", 0, "J-100"}, {"ExtraID", 1, ""}, {"CostCodeID", 1, "01-100"}};
  EXPECT_EQ(FilterOf(JobSet(), &present), expected);
  // A shorter filter afterwards starts afresh: nothing of the longer one's
  // items is left on the reused item.
  ASSERT_EQ(combo.SetJobFilter("J-200", true), S_OK);
  EXPECT_EQ(FilterOf(JobSet(), &present), (std::vector<FilterItem>{{"JobID", 0, "J-200"}}));
  // An empty job after a job takes the filter away; an empty cost code
  // (forced) lists every category.
  ASSERT_EQ(combo.SetJobFilter("", false), S_OK);
  (void)FilterOf(JobSet(), &present);
  // Here the filter is gone altogether, unlike the last case of this test, where it is present but
  // has no items. Both give an empty vector, so only the flag tells them apart.
  EXPECT_FALSE(present);
  // The forced empty cost code drops the job condition as well, although a job is passed.
  ASSERT_EQ(combo.SetCostCodeFilter("J-100", "", true), S_OK);
  EXPECT_TRUE(FilterOf(JobSet(), &present).empty());
  EXPECT_TRUE(present);
}

// The set is a default one that holds no object. Setting and removing a filter must both report
// E_FAIL rather than pass it over in silence.
TEST_F(JobCostComboTest, AFilterOnASetThatCannotBeFilteredFails) {
  qzDBCategoryCombo::ObjectSet none;
  EXPECT_EQ(qzJobCostProtocol::SetFilter(none, {{QStringLiteral("JobID"), CComVariant(QStringLiteral("J-100"))}}),
            E_FAIL);
  EXPECT_EQ(qzJobCostProtocol::RemoveFilter(none), E_FAIL);
}

TEST_F(JobCostComboTest, TheCategoryListFollowsTheJobAndTheCostCode) {
  qzDBCategoryCombo& combo = Category();
  // The combo starts on the standard list, and it takes both a job and a cost code to bring up the
  // job's own list.
  ASSERT_FALSE(combo.JobListShown());
  EXPECT_EQ(Column(combo.CurrentList(), "STDCategoryID"), QStringList({"L", "M", "S"}));
  EXPECT_EQ(Column(combo.CurrentList(), "STDCategoryDescription"), QStringList({"Labor", "Material", "Subcontract"}));

  combo.SetCostCode("01-100");  // no job yet: still the standard list
  EXPECT_FALSE(combo.JobListShown());
  // The order of the two calls does not matter to the result: the cost code was set first and
  // takes effect once the job arrives.
  combo.SetJob("J-100");        // a job and a cost code: the job's own list
  ASSERT_TRUE(combo.JobListShown());
  // S drops out here: it is a standard category, but this cost code of J-100 has only L and M.
  EXPECT_EQ(Column(combo.CurrentList(), "CategoryID"), QStringList({"L", "M"}));
  EXPECT_EQ(combo.DropDown()->ColumnLabel(0), "Category");

  combo.SetCostCode("");        // back to the standard list, filtered on the job
  EXPECT_FALSE(combo.JobListShown());
  EXPECT_EQ(Column(combo.CurrentList(), "STDCategoryID"), QStringList({"L", "M", "S"}));
  bool present = false;
  // The job condition sits on the job's category set, not on the standard set being shown, which
  // is why all three standard categories are still listed.
  EXPECT_EQ(FilterOf(JobSet(), &present), (std::vector<FilterItem>{{"JobID", 0, "J-100"}}));
}

// The job-cost file's dictionary describes the category codes: ten
// characters, in capitals (they key their tables).  The descriptions are no
// field of the file under their property names and stay undescribed.
TEST_F(JobCostComboTest, TheCategoryCodeIsShownAsTheJobCostFileDescribesIt) {
  qzDBCategoryCombo& combo = Category();
  // Both lists hold the same kind of code under different column names, so each is checked with
  // its own pair of names.
  struct Case {
    const char* list;
    bool jobList;
    QString code, description;
  };
  for (const Case& c : {Case{"standard", false, "STDCategoryID", "STDCategoryDescription"},
                        Case{"job's", true, "CategoryID", "CategoryDescription"}}) {
    SCOPED_TRACE(c.list);
    // The argument is the opposite of jobList: true asks for the standard list.
    combo.UseStandardCategoryList(!c.jobList);
    ASSERT_EQ(combo.JobListShown(), c.jobList);
    const vydmQueryNode& cursor = combo.CurrentList()->Cursor();
    ASSERT_NE(cursor.Column(c.code), nullptr);
    EXPECT_EQ(cursor.Column(c.code)->Length(), 10);
    EXPECT_TRUE(cursor.Column(c.code)->Capitalize());
    // A null formatter is how an undescribed column shows itself; the code column beside it must
    // have one.
    EXPECT_EQ(combo.CurrentList()->ColumnFormatter(c.description), nullptr);
    const auto formatter = combo.CurrentList()->ColumnFormatter(c.code);
    ASSERT_NE(formatter, nullptr);
    // Ten characters are the longest code accepted; the eleventh makes it invalid.
    EXPECT_TRUE(formatter->IsValid("ABCDEFGHIJ"));
    EXPECT_FALSE(formatter->IsValid("ABCDEFGHIJK"));
    // A value set by the program is capitalized as well, not only one the user types.
    combo.SetNewValue("m");
    EXPECT_EQ(combo.CtrlValue(), "M");
    combo.Edit()->setText("l");
    // Qt sends textEdited only for edits by the user, not for setText, so the test sends it itself
    // to make the combo treat the text as typed.
    emit combo.Edit()->textEdited("l");
    EXPECT_EQ(form->NewValueAsString(0), "L");  // stored as the code
  }
}

// Text typed under one list must survive the change to the other, in both directions, and must
// still find its row afterwards.
TEST_F(JobCostComboTest, SwitchingListsKeepsTheTypedText) {
  qzDBCategoryCombo& combo = Category();
  combo.SetText("M");
  combo.UseStandardCategoryList(false);
  EXPECT_TRUE(combo.JobListShown());
  EXPECT_EQ(combo.CtrlValue(), "M");
  combo.UseStandardCategoryList(true);
  EXPECT_EQ(combo.CtrlValue(), "M");
  // Lines the list's focus row up with the text. The row found must be M's, not merely the first
  // one.
  combo.ResyncDropdown();
  ASSERT_TRUE(combo.CurrentList()->HasFocusRow());
  EXPECT_EQ(combo.CurrentList()->ColValue(0), "M");
}

TEST_F(JobCostComboTest, WithoutACostCodeOnlyAStandardCategoryStands) {
  qzDBCategoryCombo& combo = Category();
  // Only the job is set, so the typed text is measured against the standard categories. S passes
  // for that reason, though the job's list for cost code 01-100 does not have it.
  combo.SetJob("J-100");
  struct Case {
    QString text;
    long result;
    QList<UINT> messages;
  };
  // X is no standard category and gives message 1937. Text of blanks only counts as no entry and
  // passes without a message.
  for (const Case& c : {Case{"S", S_OK, {}}, Case{"X", E_FAIL, {1937}}, Case{"  ", S_OK, {}}}) {
    // The sink keeps collecting, so it is emptied for each case; otherwise the message for X would
    // be counted again for the blank entry.
    sink.messages.clear();
    combo.SetText(c.text);
    CString job = "J-100";
    EXPECT_EQ(combo.Validate(job), c.result) << c.text.toStdString();
    EXPECT_EQ(sink.Ids(), c.messages) << c.text.toStdString();
  }
  // The same X that was refused for J-100 a moment ago.
  combo.SetText("X");
  CString noJob;
  EXPECT_EQ(combo.Validate(noJob), S_OK);  // no job: anything stands
}

// With a cost code set, the category must belong to that job and cost code. S, which passes when
// only a job is set, is refused here.
TEST_F(JobCostComboTest, WithACostCodeTheCodeCheckDecides) {
  qzDBCategoryCombo& combo = Category();
  combo.SetJob("J-100");
  combo.SetCostCode("01-100");
  struct Case {
    QString text;
    long result;
  };
  // S is a standard category, but not one of this cost code's.
  for (const Case& c : {Case{"L", S_OK}, Case{"S", E_FAIL}, Case{"X", E_FAIL}}) {
    combo.SetText(c.text);
    CString job = "J-100";
    EXPECT_EQ(combo.Validate(job), c.result) << c.text.toStdString();
  }
  // These refusals are silent: the caller gets E_FAIL and no box is shown, unlike the 1937 message
  // given when no cost code is set.
  EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(JobCostComboTest, TheCostCodeListsLeaveGroupCodesOut) {
  // Adds a standard code marked as a group code to the sample data. It must stay out of the
  // standard list at the end of this test.
  const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(
      "[stdcostcodes]\nSTDCostCodeID | Description | GroupCostCode\n99-000 | Site work | 1\n");
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  qzDBCostCodeCombo& combo = CostCode();
  // Unlike the category combo, this one starts on the job's list.
  ASSERT_TRUE(combo.JobListShown());
  combo.SetJob("J-100");
  EXPECT_EQ(Column(combo.CurrentList(), "CostCodeID"), QStringList({"01-100", "02-200", "03-300"}));
  EXPECT_EQ(Column(combo.CurrentList(), "CostCodeDescription"),
            QStringList({"Concrete", "Framing labor", "Electrical"}));
  combo.SetJob("J-200");
  // J-200 has no cost codes of its own. The list is then empty and does not fall back to the
  // standard codes.
  EXPECT_TRUE(Column(combo.CurrentList(), "CostCodeID").isEmpty());
  combo.UseStandardCostCodeList(true);
  // The added 99-000 is missing because of its group mark, while the two ordinary standard codes
  // are listed.
  EXPECT_EQ(Column(combo.CurrentList(), "STDCostCodeID"), QStringList({"01-100", "09-900"}));
}

TEST_F(JobCostComboTest, AnOpenCostCodeComboShowsTheJobsCodes) {
  qzDBCostCodeCombo& combo = CostCode();
  combo.SetJob("J-100");
  parentWidget->show();
  combo.DropDownGrid(true);
  ASSERT_TRUE(combo.IsDroppedDown());
  EXPECT_EQ(combo.DropDown()->ColumnLabel(0), "Cost Code");
  // Rows and columns count from zero, so row 1 is the second of the job's codes, with the code in
  // column 0 and the description in column 1.
  EXPECT_EQ(combo.DropDown()->CellText(1, 0), "02-200");
  EXPECT_EQ(combo.DropDown()->CellText(1, 1), "Framing labor");
  EXPECT_TRUE(SaveScreenshot(combo.DropDown()->ImplWindow()->window(), "costcodecombo.png"));
  combo.DropDownGrid(false);
}

// Covers the three places a code can be found: on the job, on the standard list only, or nowhere.
// A standard code passes and is written to the job as a side effect, so validating can change the
// stored data.
TEST_F(JobCostComboTest, ACostCodeTheCodeCheckRefusesIsRefused) {
  qzDBCostCodeCombo& combo = CostCode();
  combo.SetJob("J-100");
  struct Case {
    QString text;
    long result;
    QString said;  // the box shown; none when empty
  };
  // 02-200 is the job's own; 77-777 is nowhere (the check refuses it, and
  // the user is told); 09-900 is standard and is taken on to the job.
  const QString notValid =
      "The cost code you entered is not valid for the job/extra.  Enter another cost code.   (QZ1930)";
  for (const Case& c : {Case{"02-200", S_OK, {}}, Case{"01-100", S_OK, {}}, Case{"77-777", E_FAIL, notValid},
                        Case{"09-900", S_OK, {}}, Case{"", S_OK, {}}}) {
    sink.messages.clear();
    combo.SetText(c.text);
    CString job = "J-100";
    // Only success or refusal is compared, so the exact failure code is left open here.
    EXPECT_EQ(combo.Validate(job) == S_OK, c.result == S_OK) << c.text.toStdString();
    // ASSERT and not EXPECT, because the lines below read the first message and need it to exist.
    ASSERT_EQ(sink.messages.size(), c.said.isEmpty() ? 0 : 1) << c.text.toStdString();
    if (!c.said.isEmpty()) {
      EXPECT_EQ(sink.messages.first().title, "Cost Code Not Valid");
      EXPECT_EQ(sink.messages.first().body, c.said);
    }
  }
  // With validation errors suppressed the refusal is silent.
  sink.messages.clear();
  // The same 77-777 is refused as before; only its box is held back.
  combo.SetSuppressValidationErrors(true);
  combo.SetText("77-777");
  CString suppressedJob = "J-100";
  EXPECT_NE(combo.Validate(suppressedJob), S_OK);
  EXPECT_TRUE(sink.messages.isEmpty());
  // Switched back on because the refusals below are recognized by their message.
  combo.SetSuppressValidationErrors(false);
  // Looks in the stored table itself: accepting 09-900 in the loop above must have added it to
  // J-100.
  EXPECT_TRUE(vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kCostCodes))
                  .Contains({{"JobID", vyioValue::FromText("J-100")}, {"CostCodeID", vyioValue::FromText("09-900")}}));
  // An extra the job lacks cannot take a standard code on.
  combo.SetText("09-900");
  // 09-900 is on J-100 by now, but without an extra. Asking for it under E9 needs a new entry,
  // which fails with a different message from that of an unknown code.
  CString job = "J-100";
  CString extra = "E9";
  EXPECT_NE(combo.Validate(job, extra), S_OK);
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_EQ(sink.messages.first().body, "Failed To validate Cost Code.");
  // Refused for J-100, but with no job there is nothing to check the code against, so it passes.
  combo.SetText("77-777");
  CString noJob;
  EXPECT_EQ(combo.Validate(noJob), S_OK);
}

// Follows one extra combo through its filters. E9 is added for J-200, so that each of the two jobs
// has exactly one extra and a wrong filter shows at once.
TEST_F(JobCostComboTest, TheExtraListAndTheExtraCheckFollowTheJob) {
  const auto loaded =
      vysuite::jc::FixtureLoader(Folder()).LoadText("[extras]\nJobID | ExtraID | Description\nJ-200 | E9 | Annex\n");
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  // A local combo: it is destroyed when the test body ends, before TearDown detaches the parent
  // window it uses.
  qzDBExtraCombo combo(&parent, 1305, vydmControlAttribs(10, 90, 200, 24), exchange.get(), 0, 1306, factory);
  combo.BuildControl();
  // Before a job is set, the extras of all jobs are listed together.
  EXPECT_EQ(Column(combo.CurrentList(), "ExtraID"), QStringList({"E1", "E9"}));
  ASSERT_EQ(combo.SetJobFilter("J-200"), S_OK);
  EXPECT_EQ(Column(combo.CurrentList(), "ExtraDescription"), QStringList({"Annex"}));
  ASSERT_EQ(combo.SetJobFilter("j-200"), S_OK);  // the same job in other capitals keeps the filter
  EXPECT_EQ(Column(combo.CurrentList(), "ExtraID"), QStringList({"E9"}));
  ASSERT_EQ(combo.SetJobFilter("J-100"), S_OK);
  EXPECT_EQ(Column(combo.CurrentList(), "ExtraID"), QStringList({"E1"}));
  ASSERT_EQ(combo.SetJobFilter(""), S_OK);       // no job: every extra
  EXPECT_EQ(Column(combo.CurrentList(), "ExtraID"), QStringList({"E1", "E9"}));
  EXPECT_EQ(combo.GetJobFilter(), "");
  struct Case {
    QString text;
    bool valid;
  };
  // E9 exists but belongs to J-200, and E7 exists nowhere. Both are refused for J-100 with the
  // same message, while an empty extra passes.
  for (const Case& c : {Case{"E1", true}, Case{"E9", false}, Case{"", true}, Case{"E7", false}}) {
    sink.messages.clear();
    combo.SetText(c.text);
    CString job = "J-100";
    EXPECT_EQ(combo.Validate(job) == S_OK, c.valid) << c.text.toStdString();
    // A refused extra is said to be no extra of the job.
    ASSERT_EQ(sink.messages.size(), c.valid ? 0 : 1) << c.text.toStdString();
    if (!c.valid) EXPECT_EQ(sink.messages.first().text, "Extra Not Valid\n\nThe extra you entered is not valid for the job.  Enter another extra.");
  }
}

// Adds five commitments and the combo that lists them. With J-100 as the job, three of the five
// are each kept out by a single condition: SC-003 is closed, PO-004 is another job's, and PO-005
// is not committed to job cost. That leaves SC-001 and PO-002.
class CommitmentComboTest : public JobCostComboTest {
 protected:
  void SetUp() override {
    JobCostComboTest::SetUp();
    const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(
        "[commitments]\n"
        "CommitmentID | Type | VendorID | Number | JobID | Description            | Closed | CommittedToJC\n"
        "SC-001       | 1    | V-ELEC   | 1      | J-100 | Electrical subcontract | 0      | 1\n"
        "PO-002       | 2    | V-CONC   | 2      | J-100 | Concrete supply        | 0      | 1\n"
        "SC-003       | 1    | V-ELEC   | 3      | J-100 | Lighting               | 1      | 1\n"
        "PO-004       | 2    | V-CONC   | 4      | J-200 | Mill steel             | 0      | 1\n"
        "PO-005       | 2    | V-CONC   | 5      | J-100 | Not costed             | 0      | 0\n");
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
    commitment = std::make_unique<qzDBCommitmentCombo>(&parent, 1307, vydmControlAttribs(10, 130, 200, 24),
                                                       exchange.get(), 0, 1308, factory);
    commitment->BuildControl();
  }
  // The commitment combo goes before the base class detaches and deletes its parent window.
  void TearDown() override {
    commitment.reset();
    JobCostComboTest::TearDown();
  }
  QStringList Listed() { return Column(commitment->CurrentList(), "CommitmentID"); }
  // Gives only the names of the filter's conditions, in order. That is enough to tell the job's
  // filter from the vendor's; the values are checked through the listed rows.
  QStringList FilterProperties() {
    qzDBCommitmentCombo::ObjectSet set;
    commitment->GetCommitmentPersistentObject(set);
    bool present = false;
    QStringList properties;
    for (const FilterItem& item : FilterOf(set, &present)) properties << item.property;
    return properties;
  }
  // Types a commitment and validates it as the form would. An empty vendor means that no vendor is
  // asked for.
  long Validate(const QString& text, const QString& vendor = {}) {
    commitment->SetText(text);
    CString typedVendor = vendor;
    return commitment->Validate(typedVendor);
  }

  std::unique_ptr<qzDBCommitmentCombo> commitment;
};

TEST_F(CommitmentComboTest, TheJobFilterActsFirstTimeAndAVendorFilterReplacesIt) {
  // The starting text differs from an empty job, so a first call with an empty job is a change and
  // not a repeat.
  EXPECT_EQ(commitment->JobFilter(), "Uninitialized");
  // Errors are suppressed from the start in this combo, which is why several refusals in the tests
  // of this fixture come without a message.
  EXPECT_TRUE(commitment->SuppressValidationErrors());
  // Sorted by job, closed, committed and number.
  ASSERT_EQ(commitment->SetJobFilter("", false), S_OK);
  // J-100 comes before J-200. Within J-100 the open ones lead, with the uncommitted PO-005 first,
  // and the closed SC-003 comes last. PO-002 stands before SC-001 although its Number is 2 against
  // 1, so rows that tie are not in rising order of the Number column.
  EXPECT_EQ(Listed(), QStringList({"PO-005", "PO-002", "SC-001", "SC-003", "PO-004"}));
  ASSERT_EQ(commitment->SetJobFilter("J-100", false), S_OK);
  EXPECT_EQ(FilterProperties(), QStringList({"Job", "Closed", "CommittedToJC"}));
  EXPECT_EQ(Listed(), QStringList({"PO-002", "SC-001"}));

  ASSERT_EQ(commitment->SetVendorFilter("V-ELEC"), S_OK);
  // The vendor's condition takes the place of the closed and committed ones but keeps the job's.
  // The closed SC-003 is therefore listed now, and PO-005 is left out by its vendor.
  EXPECT_EQ(FilterProperties(), QStringList({"Job", "Vendor"}));
  EXPECT_EQ(Listed(), QStringList({"SC-001", "SC-003"}));
  // The remembered job reads as empty although the set still has its job condition, so JobFilter()
  // does not tell what the set is filtered on while a vendor is set.
  EXPECT_EQ(commitment->JobFilter(), "");
  ASSERT_EQ(commitment->SetVendorFilter(""), S_OK);  // the job's conditions come back
  EXPECT_EQ(FilterProperties(), QStringList({"Job", "Closed", "CommittedToJC"}));
  EXPECT_EQ(Listed(), QStringList({"PO-002", "SC-001"}));

  ASSERT_EQ(commitment->ClearJobFilter(), S_OK);
  EXPECT_EQ(Listed().size(), 5);
  ASSERT_EQ(commitment->SetJobFilter("J-200", false), S_OK);
  EXPECT_EQ(Listed(), QStringList({"PO-004"}));
  // Forcing keeps the three conditions with an empty job. Each commitment here has a job, so none
  // match.
  ASSERT_EQ(commitment->SetJobFilter("", true), S_OK);  // forced: the open, committed ones of no job
  EXPECT_TRUE(Listed().isEmpty());
  ASSERT_EQ(commitment->SetJobFilter("J-200", false), S_OK);
  ASSERT_EQ(commitment->SetJobFilter("", false), S_OK);  // not forced: no filter at all
  EXPECT_EQ(Listed().size(), 5);
}

// Runs each way a typed commitment can be accepted or refused, with the combo's errors suppressed
// as they are by default.
TEST_F(CommitmentComboTest, TypedCommitmentsAreCheckedInTheirOrder) {
  struct Case {
    QString text;
    QString vendor;
    QList<int> answers;
    bool valid;
    QList<UINT> messages;
  };
  // The closed commitment asks its question, 2010, even though errors are suppressed: suppression
  // silences a plain refusal, not a question that needs an answer. Answer 2 refuses the commitment
  // and 1 accepts it.
  const Case cases[] = {
      {"SC-001", "", {}, true, {}},
      {"SC-001", "V-ELEC", {}, true, {}},
      {"SC-001", "V-CONC", {}, false, {}},  // another vendor's: refused even with errors suppressed
      {"SC-404", "", {}, false, {}},        // not found
      {"SC-003", "", {2}, false, {2010}},   // closed, and the user says no
      {"SC-003", "", {1}, true, {2010}},
      {"", "", {}, true, {}},
  };
  for (const Case& c : cases) {
    sink.messages.clear();
    // The answers are laid out before validating, since the question is asked and answered inside
    // Validate.
    sink.answers = c.answers;
    EXPECT_EQ(Validate(c.text, c.vendor) == S_OK, c.valid) << c.text.toStdString() << " " << c.vendor.toStdString();
    EXPECT_EQ(sink.Ids(), c.messages) << c.text.toStdString();
    for (const hqmMessage& said : sink.messages) EXPECT_EQ(said.majorHelpId, 605) << c.text.toStdString();
  }
  // The same SC-404 that was refused as not found passes once unknown commitments are allowed.
  commitment->SetAllowNotFoundCommitment(true);
  EXPECT_EQ(Validate("SC-404"), S_OK);
}

// The lock has to be held by a second process, so a client program takes it and the test waits for
// it to say so.
TEST_F(CommitmentComboTest, ACommitmentAnotherProcessHoldsIsInUse) {
  QProcess client;
  client.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vysuite_jcclient")),
               {"lock", Folder(), "SC-001"});
  ASSERT_TRUE(client.waitForStarted());
  // Waiting for the client's line keeps the two processes in step; validating earlier could run
  // before the lock is taken. The limit is 120000 ms, two minutes.
  ASSERT_TRUE(client.waitForReadyRead(120000));
  ASSERT_EQ(QString::fromUtf8(client.readLine()).trimmed(), "locked");

  CComPtr<Costledge::IJCTransactionManager> manager;
  ASSERT_EQ(qzJobCostProtocol::CreateObject(factory, Costledge::CLSID_JCTransactionManager, manager), S_OK);
  // The manager is what lets the combo notice the lock. Without it, as in the other tests of this
  // fixture, only the code check is made.
  commitment->SetCostledgeManager(manager);
  EXPECT_EQ(Validate("SC-001"), E_FAIL);  // the code check alone accepts it
  ASSERT_EQ(sink.Ids(), QList<UINT>({8048}));
  EXPECT_TRUE(sink.messages.first().body.contains("SC-001"));

  // Closing the client's input lets it end, and its lock goes with it. The test waits for the
  // process to finish before validating again, so the lock is sure to be gone.
  client.closeWriteChannel();
  ASSERT_TRUE(client.waitForFinished(120000));
  sink.messages.clear();
  // Nothing else has changed on the combo, so the refusal came from the lock alone.
  EXPECT_EQ(Validate("SC-001"), S_OK);
  EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(JobCostComboTest, OnlyATaxGroupsExactIdStands) {
  // This combo takes the exchange by reference and has no control number for a find button.
  qzDBTaxGroupCombo combo(&parent, 1309, vydmControlAttribs(10, 170, 200, 24), *exchange, 0, factory);
  ASSERT_NE(combo.BuildControl(), nullptr);
  EXPECT_EQ(Column(combo.Rows(), "GroupID"), QStringList({"EX", "ST"}));
  EXPECT_EQ(Column(combo.Rows(), "GroupName"), QStringList({"Exempt", "State tax"}));
  struct Case {
    QString text;
    bool valid;
  };
  // "S" and "E" find the next group in order, which is not what was typed.
  for (const Case& c : {Case{"ST", true}, Case{"S", false}, Case{"st", false}, Case{"E", false},
                        Case{"ZZ", false}, Case{"", true}}) {
    combo.GetComboBox()->SetText(c.text);
    EXPECT_EQ(combo.Validate(), c.valid) << c.text.toStdString();
  }
  EXPECT_TRUE(sink.messages.isEmpty());

  // Without a factory the control must still build; it simply has no rows to show.
  CComPtr<vyObjectFactory::IObjectFactory> none;
  qzDBTaxGroupCombo withoutFactory(&parent, 1310, vydmControlAttribs(10, 200, 200, 24), *exchange, 0, none);
  ASSERT_NE(withoutFactory.BuildControl(), nullptr);
  EXPECT_EQ(withoutFactory.Rows()->NumRows(), 0);
}

TEST_F(JobCostComboTest, TheFindButtonPicksFromTheJobCostList) {
  qzDBCostCodeCombo& combo = CostCode();
  combo.SetJob("J-100");
  QStringList shown;
  bool opened = false;
  // The answer is set up before the click, because the click does not return until the list window
  // has closed.
  AnswerListWindow("02-200", &shown, &opened);
  QTest::mouseClick(combo.FindButton()->GetSafeHwnd(), Qt::LeftButton);
  ASSERT_TRUE(opened);
  // 03-300 is in the combo's own list for J-100 but not in this window.
  EXPECT_EQ(shown, QStringList({"01-100", "02-200"}));  // the job's codes of no extra
  // The picked code must reach both the control and the form's field, as if it had been typed.
  EXPECT_EQ(combo.CtrlValue(), "02-200");
  EXPECT_EQ(form->NewValueAsString(0), "02-200");

  // Both are reset so that the checks below speak of the second window and not of the first.
  shown.clear();
  opened = false;
  AnswerListWindow(QString(), &shown, &opened);  // cancelled: the value stays
  QTest::mouseClick(combo.FindButton()->GetSafeHwnd(), Qt::LeftButton);
  ASSERT_TRUE(opened);
  EXPECT_EQ(form->NewValueAsString(0), "02-200");
  EXPECT_TRUE(sink.messages.isEmpty());
}

// A code check that finds every commitment hidden by record security.
class CRestrictedCheck : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CRestrictedCheck, &Costrail::CLSID_JCCategoryCheck>,
                         public IDispatchImpl<Costrail::IJCCategoryCheck> {
 public:
  VY_COM_INTERFACES(CRestrictedCheck, VY_COM_ENTRY(Costrail::IJCCategoryCheck),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCCategoryCheck))
  HRESULT CheckExtra(BSTR, BSTR, long* flags) override { return Answer(flags, 0); }
  HRESULT CheckCostCode(BSTR, BSTR, BSTR, long* flags) override { return Answer(flags, 0); }
  // Sets both the restricted and the refused flag, whatever commitment is asked about.
  HRESULT CheckCommitment(BSTR, BSTR, long, long* flags) override {
    return Answer(flags, Costrail::CodeRestricted | Costrail::CodeRefused);
  }
  HRESULT Check(BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL, long* flags) override { return Answer(flags, 0); }

 private:
  static HRESULT Answer(long* flags, long value) {
    *flags = value;
    return S_OK;
  }
};

// SC-001 is a commitment the ordinary check accepts, so the refusal can only come from the
// replaced check.
TEST_F(CommitmentComboTest, ACommitmentHiddenByRecordSecurityIsRefusedWithItsMessage) {
  CComObject<CComClassFactory>* classFactory = nullptr;
  ASSERT_EQ(CComObject<CComClassFactory>::CreateInstance(&classFactory), S_OK);
  // An object made by CreateInstance starts with no references. This pointer takes the first one
  // and keeps the class object alive until the test ends.
  CComPtr<IUnknown> hold(static_cast<IClassFactory*>(classFactory));
  classFactory->SetCreator(&CreateComObject<CRestrictedCheck>, &theModule);
  DWORD cookie = 0;
  // While this registration stands, creating the category check in this process gives the
  // restricted one above.
  ASSERT_EQ(CoRegisterClassObject(Costrail::CLSID_JCCategoryCheck, hold, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                  &cookie),
            S_OK);
  // The result is kept and the class withdrawn before anything is compared, so that later tests
  // get the ordinary check again.
  const long result = Validate("SC-001");
  CoRevokeClassObject(cookie);
  EXPECT_EQ(result, E_FAIL);
  // The message appears although this combo suppresses errors by default. A commitment of the
  // wrong vendor, by contrast, is refused in silence.
  EXPECT_EQ(sink.Ids(), QList<UINT>({2012}));
}

}  // namespace

namespace {

// J-100 has two contracts (K-900 is not for change management), J-200 and
// J-300 one each; K-200 has no item of J-100.  K-500's items are of jobs
// stored as the lookups' job format stores them (JOB100 is shown JO-B100).
const char kContracts[] = R"([jobs]
JobIndex | JobID  | Name
3        | JOB100 | Civic hall

[contracts]
ContractID | Description      | ChangeManagement
K-100      | Harbour Offices  | 1
K-200      | Quarry road      | 1
K-500      | Civic hall       | 1
K-900      | Old works        | 0

[contractitems]
ContractID | ContractItemID | JobID | BillingType | Description    | ApprovalStatus
K-100      | 1              | J-100 | 3           | Foundations    | 3
K-100      | 2              | J-200 | 1           | Lofts          | 3
K-100      | 3              | J-100 | 1           | Roofing        | 1
K-200      | 1              | J-300 | 1           | Road base      | 3
K-900      | 1              | J-100 | 1           | Demolition     | 3
K-500      | 1              | JOB100 | 3          | Foundations    | 3
K-500      | 2              | JOB200 | 1          | Lofts          | 3
K-500      | 3              | JOB100 | 1          | Roofing        | 1
)";

// Loads the contracts above on top of the sample data and builds the contract or the contract item
// combo on request.
class ContractComboTest : public JobCostComboTest {
 protected:
  void SetUp() override {
    JobCostComboTest::SetUp();
    const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(kContracts);
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }
  // Both combos go before the base class takes their parent window away.
  void TearDown() override {
    contract.reset();
    item.reset();
    JobCostComboTest::TearDown();
  }
  qzDBContractCombo& Contract() {
    contract = std::make_unique<qzDBContractCombo>(&parent, 1311, vydmControlAttribs(10, 10, 200, 24),
                                                   exchange.get(), 0, 1312, factory);
    contract->BuildControl();
    return *contract;
  }
  // The document type decides which option allows adding an item and how an added item is
  // described. As with the other builders, a second call destroys the combo that an earlier
  // reference points to.
  qzDBContractItemCombo& Item(qzContractDocType docType = qzContractDocType::ChangeOrder) {
    item = std::make_unique<qzDBContractItemCombo>(&parent, 1313, vydmControlAttribs(10, 50, 200, 24),
                                                   exchange.get(), 0, 1314, factory, docType);
    item->BuildControl();
    return *item;
  }
  // Returns what the caller's text holds after a prefill, so "untouched" means that no contract
  // was filled in. Contract() must have been called first.
  QString Prefill() {
    CComBSTR id("untouched");
    // Only the address is kept, to see whether the call put another string in its place.
    BSTR before = id.m_str;
    EXPECT_EQ(contract->PrefillIfSingleContract(&id.m_str), S_OK);
    // After a prefill the old string belongs to no one and is freed here, while id frees the new
    // one. With no prefill the two are the same string, which must be freed only once.
    if (id.m_str != before) SysFreeString(before);  // a prefill writes over the caller's text
    return id.ToQString();
  }

  std::unique_ptr<qzDBContractCombo> contract;
  std::unique_ptr<qzDBContractItemCombo> item;
};

TEST_F(ContractComboTest, TheContractListFollowsTheJobThroughItsItems) {
  qzDBContractCombo& combo = Contract();
  // New contracts cannot be entered from this combo, while the item combo allows entry if the
  // user's option does.
  EXPECT_FALSE(combo.ImplControl()->AllowEntry());
  EXPECT_EQ(Column(combo.CurrentList(), "CONTRACT_ID"), QStringList({"K-100", "K-200", "K-500", "K-900"}));
  struct Case {
    QString job;
    QStringList contracts;
    QString prefilled;
  };
  // A contract has no job of its own here; it is listed when one of its items is the job's. K-100
  // has two items of J-100 and still appears once. The prefill needs exactly one contract: J-200
  // and J-300 have one each, J-100 has two and J-999 none.
  for (const Case& c : {Case{"J-100", {"K-100", "K-900"}, "untouched"}, Case{"J-200", {"K-100"}, "K-100"},
                        Case{"J-300", {"K-200"}, "K-200"}, Case{"J-999", {}, "untouched"},
                        Case{"", {"K-100", "K-200", "K-500", "K-900"}, "untouched"}}) {
    ASSERT_EQ(combo.SetJobFilter(c.job), S_OK);
    EXPECT_EQ(Column(combo.CurrentList(), "CONTRACT_ID"), c.contracts) << c.job.toStdString();
    EXPECT_EQ(Prefill(), c.prefilled) << c.job.toStdString();
  }
  ASSERT_EQ(combo.SetJobFilter("J-100"), S_OK);
  EXPECT_EQ(Column(combo.CurrentList(), "cnDescription"), QStringList({"Harbour Offices", "Old works"}));
  // K-900 is listed for the job although it is not for change management. Only this column tells,
  // and validation is what refuses it.
  EXPECT_EQ(Column(combo.CurrentList(), "cnQzCoChk"), QStringList({"true", "false"}));
}

TEST_F(ContractComboTest, AContractMustBeTheJobsAndForChangeManagement) {
  qzDBContractCombo& combo = Contract();
  ASSERT_EQ(combo.SetJobFilter("J-100"), S_OK);
  struct Case {
    QString text;
    qzContractDocType docType;
    bool valid;
    QList<UINT> messages;
    QString term;  // the document named in the message
  };
  // Each reason has its own message: 644 for a contract that is not on file, 645 for one that is
  // not the job's, and 646 for one not meant for change management.
  const Case cases[] = {
      {"K-100", qzContractDocType::ChangeOrder, true, {}, ""},
      {"K-900", qzContractDocType::ChangeOrder, false, {646}, ""},
      {"K-200", qzContractDocType::ChangeOrder, false, {645}, "<652>"},  // on file, not the job's
      {"K-200", qzContractDocType::ChangeEvent, false, {645}, "<650>"},
      {"K-404", qzContractDocType::ChangeOrder, false, {644}, ""},
      {"", qzContractDocType::ChangeOrder, true, {}, ""},
  };
  for (const Case& c : cases) {
    sink.messages.clear();
    combo.SetText(c.text);
    EXPECT_EQ(combo.Validate(c.docType), c.valid) << c.text.toStdString();
    ASSERT_EQ(sink.Ids(), c.messages) << c.text.toStdString();
    if (c.messages.isEmpty()) continue;
    EXPECT_EQ(sink.messages.first().majorHelpId, 605);
    if (c.messages.first() != 646) EXPECT_TRUE(sink.messages.first().body.contains(c.text));
    // The term is run through the same replacement as the message, so the check follows the
    // wording in use instead of fixing it here.
    if (!c.term.isEmpty()) EXPECT_TRUE(sink.messages.first().body.contains(hqmRepTermCode(c.term)));
  }
}

TEST_F(ContractComboTest, TheItemListFollowsTheContractAndLoadsItsItem) {
  qzDBContractItemCombo& combo = Item();
  EXPECT_TRUE(combo.ImplControl()->AllowEntry());
  ASSERT_EQ(combo.SetContractFilter("K-100"), S_OK);
  EXPECT_EQ(Column(combo.CurrentList(), "contractItemId"), QStringList({"1", "2", "3"}));
  EXPECT_EQ(Column(combo.CurrentList(), "cniDescription"), QStringList({"Foundations", "Lofts", "Roofing"}));
  long billing = 0;
  // A missing result pointer is reported by its own code, apart from the E_FAIL for an item that
  // is not found.
  EXPECT_EQ(combo.GetContractItemBillingType(nullptr), E_INVALIDARG);
  combo.SetText("1");
  ASSERT_EQ(combo.GetContractItemBillingType(&billing), S_OK);
  // Item 1 of K-100 has billing type 3 in the data above; items 2 and 3 have 1, so a wrong row
  // would show.
  EXPECT_EQ(billing, 3);
  combo.SetText("77");
  EXPECT_EQ(combo.GetContractItemBillingType(&billing), E_FAIL);

  parentWidget->show();
  combo.DropDownGrid(true);
  ASSERT_TRUE(combo.IsDroppedDown());
  EXPECT_TRUE(SaveScreenshot(combo.DropDown()->ImplWindow()->window(), "contractitemcombo.png"));
  combo.DropDownGrid(false);

  ASSERT_EQ(combo.SetContractFilter(""), S_OK);
  // With no contract all items are listed: three of K-100, one of K-200, one of K-900 and three of
  // K-500, eight in all.
  EXPECT_EQ(Column(combo.CurrentList(), "contractItemId").size(), 8);
  // A set that cannot take the contract filter says so.
  qzDBExtraCombo extras(&parent, 1315, vydmControlAttribs(10, 90, 200, 24), exchange.get(), 0, 1316, factory);
  extras.BuildControl();
  // The extras' set is handed to the item combo in place of its own, to give the contract filter a
  // set it cannot work on.
  qzDBExtraCombo::ObjectSet extraSet;
  extras.GetExtraPersistentObject(extraSet);
  combo.SetContractItemPersistentObject(extraSet);
  EXPECT_TRUE(FAILED(combo.SetContractFilter("K-200")));
}

TEST_F(ContractComboTest, AnItemMustBeTheJobsAndApprovedOrBeAddedOnTheSpot) {
  struct Case {
    QString text;
    QList<int> answers;
    bool valid;
    QList<UINT> messages;
  };
  // The order matters. Item 9 does not exist at first: No leaves it out, Yes adds it, and the
  // third time it is found without a question.
  const Case cases[] = {
      {"1", {}, true, {}},
      {"2", {}, false, {643}},  // J-200's item
      {"3", {}, false, {642}},  // not approved
      {"9", {hqmAnswerNo}, false, {647}},
      {"9", {hqmAnswerYes}, true, {647}},
      {"9", {}, true, {}},  // added before
      {"", {}, true, {}},
  };
  qzDBContractItemCombo& combo = Item();
  // K-500 is used because its items carry jobs in stored form. Validate below gets the shown form,
  // JO-B100, and must match it to JOB100.
  ASSERT_EQ(combo.SetContractFilter("K-500"), S_OK);
  for (const Case& c : cases) {
    sink.messages.clear();
    sink.answers = c.answers;
    combo.SetText(c.text);
    EXPECT_EQ(combo.Validate("JO-B100", "CO-7"), c.valid) << c.text.toStdString();
    EXPECT_EQ(sink.Ids(), c.messages) << c.text.toStdString();
    // A refused entry is also cleared from the control, while an accepted one stays as typed.
    EXPECT_EQ(combo.CtrlValue(), c.valid ? c.text : QString()) << c.text.toStdString();
  }
  EXPECT_TRUE(sink.messages.isEmpty());
  // Reads the stored table to show that the Yes above wrote a real item and did not just let the
  // text pass.
  const auto added = vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kContractItems))
                         .Find({{"ContractID", vyioValue::FromText("K-500")}, {"ContractItemID", vyioValue::FromText("9")}});
  ASSERT_TRUE(added.has_value());
  // The job was given as JO-B100 and is stored without the dash, like the loaded items.
  EXPECT_EQ(added->Text("JobID"), "JOB100");
  // The description is made of the change order's term and the document number passed to Validate.
  EXPECT_EQ(added->Text("Description"), hqmRepTermCode("<652I>") + " CO-7");

  // A change event's item is added without a description.
  qzDBContractItemCombo& eventItem = Item(qzContractDocType::ChangeEvent);
  // Building the event combo replaced the change order one, so the combo reference from above must
  // not be used from here on.
  ASSERT_EQ(eventItem.SetContractFilter("K-500"), S_OK);
  sink.answers = {hqmAnswerYes};
  eventItem.SetText("10");
  EXPECT_TRUE(eventItem.Validate("JO-B100", "CE-3"));
  const auto eventAdded = vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kContractItems))
                              .Find({{"ContractID", vyioValue::FromText("K-500")}, {"ContractItemID", vyioValue::FromText("10")}});
  ASSERT_TRUE(eventAdded.has_value());
  EXPECT_EQ(eventAdded->Text("Description"), "");
}

TEST_F(ContractComboTest, WithoutTheOptionAMissingItemIsNotAdded) {
  // The option is switched off before the combo is built, as the checks right after the build
  // already depend on it.
  ASSERT_TRUE(vysuite::SetOptionAllowed(Folder(), 15108, "QZ", false));
  qzDBContractItemCombo& combo = Item();
  EXPECT_FALSE(combo.HasSecurityToQuickAdd());
  EXPECT_FALSE(combo.ImplControl()->AllowEntry());
  ASSERT_EQ(combo.SetContractFilter("K-500"), S_OK);
  // A Yes is ready, so it is the missing option and not the answer that stops the item from being
  // added.
  sink.answers = {hqmAnswerYes};
  combo.SetText("9");
  EXPECT_FALSE(combo.Validate("JO-B100", "CO-7"));
  // The question 647 is still asked; only after the Yes does 648 follow with the refusal.
  EXPECT_EQ(sink.Ids(), QList<UINT>({647, 648}));
  // The search goes by item number alone, so it would find a 9 added under any contract.
  EXPECT_FALSE(vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kContractItems))
                   .Contains({{"ContractItemID", vyioValue::FromText("9")}}));
  // The change events' option is another.
  EXPECT_TRUE(Item(qzContractDocType::ChangeEvent).HasSecurityToQuickAdd());
}

}  // namespace
