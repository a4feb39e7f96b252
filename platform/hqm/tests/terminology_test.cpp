#include "hqm/terminology.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminologyTest, FormsOfTheDefaultTerms) {
  // Small words stay lower case under I, as in "Request for Information". In "<<16>>" only the
  // inner code is replaced, and the outer brackets remain.
  struct Case {
    const char* text;
    const char* expected;
  } const cases[] = {
      {"<16>", "job"},
      {"<16I>", "Job"},
      {"<16F>", "Job"},
      {"<16P>", "jobs"},
      {"<16IP>", "Jobs"},
      {"<650>", "change event"},
      {"<650I>", "Change Event"},
      {"<650F>", "Change event"},
      {"<650P>", "change events"},
      {"<650IP>", "Change Events"},
      {"<650PI>", "Change Events"},
      {"<650FP>", "Change events"},
      {"<650PF>", "Change events"},
      {"<12P>", "categories"},
      {"<12IP>", "Categories"},
      {"<303I> <304I>", "Contract Item"},
      {"<682I>", "Commitment Change Order"},
      {"<603I>", "Request for Information"},
      {"<603FP>", "Requests for information"},
      {"<659IP>", "Add-ons"},
      {"<602I>", "Specification Section"},
      {"Move <16IP>", "Move Jobs"},
      {"<16F> #job# is closed; no <20P> for closed <16P>.", "Job #job# is closed; no commitments for closed jobs."},
      // Left as written: unknown numbers, unknown or repeated letters, other shapes.
      {"<999>", "<999>"},
      {"<16X>", "<16X>"},
      {"<16II>", "<16II>"},
      {"<16IF>", "<16IF>"},
      {"<16PP>", "<16PP>"},
      {"<16IPF>", "<16IPF>"},
      {"<16i>", "<16i>"},
      {"< 16>", "< 16>"},
      {"<16", "<16"},
      {"<>", "<>"},
      {"a < b > c", "a < b > c"},
      {"<<16>>", "<job>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hqmRepTermCode(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
  }
}

TEST(TerminologyTest, TermsCanBeReplacedForTheProcess) {
  // Starting from a copy of the defaults keeps the terms that are not set here, so 650 still reads
  // "Change Event".
  hqmTerminology terms = hqmTerminology::Default();
  terms.SetTerm(16, "project", "projects");
  terms.SetTerm(603, "RFI", "RFIs");
  {
    hqmScopedTerminology scope(terms);
    EXPECT_EQ(hqmRepTermCode("<16IP> and <650I>"), "Projects and Change Event");
    EXPECT_EQ(hqmRepTermCode("an <603>, two <603P>"), "an RFI, two RFIs");
    EXPECT_EQ(hqmRepTermCode("<603I>"), "RFI");
  }
  EXPECT_EQ(hqmRepTermCode("<16IP>"), "Jobs");
}

TEST(TerminologyTest, AnEmptyTerminologyLeavesEveryCode) {
  const hqmTerminology none;
  EXPECT_EQ(none.Replace("<16I> <650P>"), "<16I> <650P>");
  // A number without a term and a letter without a meaning both give no value, which is distinct
  // from an empty text.
  EXPECT_FALSE(none.Text(16, u"").has_value());
  EXPECT_EQ(hqmTerminology::Default().Text(16, u"IP"), QString("Jobs"));
  EXPECT_FALSE(hqmTerminology::Default().Text(16, u"Q").has_value());
}

}  // namespace
