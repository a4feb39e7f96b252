// The exchange objects that show a name for a stored id, the read-only
// call-back of the control proxy and the job-prefill change tracker.

#include "core/lookups/qzdocchangedforjobprefill.h"
#include "core/lookups/qzlookupdex.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

namespace {

// Contacts by id, and a form whose column 0 holds a contact id.
struct Sources {
  Sources() : contacts(0, {"ID", "NAME", "COMPANY"}, {"", "", ""}, "Contacts"), form(1, {"CONTACT", "NOTE"}, {"", ""}, "Form") {
    contacts.SetAutoNewRow(false);
    contacts.AppendRow({"c1", "Ada Byron", "k7"});
    contacts.AppendRow({"C1", "Upper Case", "k8"});
    contacts.AppendRow({"c2", "Grace Hopper", "k7"});
    form.MoveToTop();
  }
  vydmStringMemDataSource contacts;
  vydmStringMemDataSource form;
};

LookupDex MakeDex(Sources& sources) {
  LookupDex dex(&sources.form, 0);
  dex.SetLookupDatasource(&sources.contacts);
  dex.SetLookupColumn("ID");
  dex.SetDisplayColumn("NAME");
  return dex;
}

TEST(LookupDexTest, AnIdShowsItsNameAMissingOneTheNotFoundTextAndAnEmptyOneNothing) {
  Sources sources;
  LookupDex dex = MakeDex(sources);
  struct Case {
    const char* id;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"c2", "Grace Hopper"},
      {"c1", "Ada Byron"},
      {"C1", "Upper Case"},  // ids differing in case are different ids
      {"zz", "<Deleted>"},
      {"", ""},
  };
  for (const Case& test : cases) EXPECT_EQ(dex.LookupDisplayValue(test.id), test.shown) << test.id;
  dex.SetNotFoundValue("<Deleted Contact>");
  EXPECT_EQ(dex.LookupDisplayValue("zz"), "<Deleted Contact>");
  sources.form.SetNewValue(0, "c2");
  EXPECT_EQ(dex.Value(), "Grace Hopper");
}

TEST(LookupDexTest, ALookupLeavesTheLookupSourceWhereItStood) {
  Sources sources;
  LookupDex dex = MakeDex(sources);
  sources.contacts.SetFocus(2);
  EXPECT_EQ(dex.LookupDisplayValue("c1"), "Ada Byron");
  EXPECT_EQ(sources.contacts.FocusRow(), 2);
  sources.contacts.SetFocus(-1);
  EXPECT_EQ(dex.LookupDisplayValue("c2"), "Grace Hopper");
  EXPECT_FALSE(sources.contacts.HasFocusRow());
}

TEST(LookupDexTest, TheCacheKeepsNamesButLooksAgainForAnIdThatWasMissing) {
  Sources sources;
  LookupDex dex = MakeDex(sources);
  dex.SetUseMap(true);
  EXPECT_EQ(dex.LookupDisplayValue("c3"), "<Deleted>");
  EXPECT_EQ(dex.LookupDisplayValue("c1"), "Ada Byron");
  sources.contacts.AppendRow({"c3", "Alan Turing", "k9"});
  // A row added later is shown: a missing id is never kept as missing.
  EXPECT_EQ(dex.LookupDisplayValue("c3"), "Alan Turing");
  // A cached name is answered without a search, even when the row changed.
  sources.contacts.RemoveAllRows();
  EXPECT_EQ(dex.LookupDisplayValue("c1"), "Ada Byron");
}

TEST(LookupDexTest, ChoosingWritesTheChosenRowsIdAndNothingWithoutAChosenRow) {
  Sources sources;
  LookupDex dex = MakeDex(sources);
  sources.contacts.SetFocus(-1);
  EXPECT_FALSE(dex.SetValue("Grace Hopper"));
  EXPECT_EQ(sources.form.NewValueAsString(0), "");
  sources.contacts.SetFocus(2);
  EXPECT_TRUE(dex.SetValue("Grace Hopper"));
  EXPECT_EQ(sources.form.NewValueAsString(0), "c2");
  EXPECT_TRUE(dex.SetValue("Grace Hopper"));  // the same text: nothing to write
  EXPECT_TRUE(dex.SetValue(""));
  EXPECT_EQ(sources.form.NewValueAsString(0), "");
}

TEST(LookupDexTest, TwoLookupsShowTheInnerNameAndWriteNothing) {
  Sources sources;
  vydmStringMemDataSource companies(0, {"CID", "CNAME"}, {"", ""}, "Companies");
  companies.SetAutoNewRow(false);
  companies.AppendRow({"k7", "Analytical Engines"});
  DoubleLookupDex dex(&sources.form, 0);
  dex.SetOuterLookupDatasource(&sources.contacts);
  dex.SetOuterLookupColumn("ID");
  dex.SetOuterToInnerLookupColumn("COMPANY");
  dex.SetInnerLookupDatasource(&companies);
  dex.SetInnerLookupColumn("CID");
  dex.SetDisplayColumn("CNAME");
  EXPECT_EQ(dex.LookupDisplayValue("c2"), "Analytical Engines");
  EXPECT_EQ(dex.LookupDisplayValue("C1"), "<Deleted>");  // company k8 is missing
  EXPECT_EQ(dex.LookupDisplayValue("nobody"), "<Deleted>");
  sources.contacts.SetFocus(0);
  EXPECT_FALSE(dex.SetValue("Analytical Engines"));
}

TEST(ControlProxyTest, TheReadOnlyCallBackHearsEveryQuestionAndChange) {
  vydmStringMemDataSource form(1, {"JOB"}, {""}, "Form");
  qzCommonControlProxy proxy(&form, 0);
  std::vector<bool> heard;
  proxy.SetIsReadOnlyCallBack([&heard](bool readOnly) { heard.push_back(readOnly); });
  proxy.SetReadOnly(true);
  EXPECT_TRUE(proxy.IsReadOnly());
  proxy.SetReadOnly(false);
  EXPECT_EQ(heard, (std::vector<bool>{true, true, false}));
}

TEST(JobPrefillTrackerTest, OnlyAChangeBesideTheJobCountsAndARowEventForgetsIt) {
  vydmStringMemDataSource form(2, {"JOB", "TITLE", "NOTE"}, {"", "", ""}, "Form");
  form.MoveToTop();
  struct Case {
    short jobColumn;
    int changed;
    bool counts;
  };
  const std::vector<Case> cases = {
      {0, 0, false},  // the job alone
      {0, 1, true},
      {1, 0, true},
      {7, 0, true},   // a job column the source does not have: every column counts
  };
  for (const Case& test : cases) {
    qzDocChangedForJobPrefill tracker;
    tracker.RegisterCallbacks(&form, test.jobColumn);
    EXPECT_FALSE(tracker.HasChanged());
    form.SetNewValue(test.changed, "x");
    EXPECT_EQ(tracker.HasChanged(), test.counts) << test.jobColumn << "/" << test.changed;
    form.SetFocus(1);  // another row
    EXPECT_FALSE(tracker.HasChanged());
    form.SetNewValue(test.changed, "y");
    form.CancelChanges();
    EXPECT_FALSE(tracker.HasChanged());
    form.SetNewValue(test.changed, "z");
    (void)form.SaveRow();
    EXPECT_FALSE(tracker.HasChanged());
    form.MoveToTop();
  }
  EXPECT_EQ(form.Callbacks(), nullptr);  // the trackers took their call-backs back
}

}  // namespace
