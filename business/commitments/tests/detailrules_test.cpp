// A detail's rules: the failure codes, message ids' texts and the order in
// which the value tests and the object test report them.
#include "commitmentsfixture.h"

#include "com/runtime.h"
#include "suite/jobcostdata/fixture.h"
#include "testsupport/testenv.h"

#include <QDir>

namespace commitmentstest {
namespace {

using D = ICommitmentCODetail;

class DetailRules : public CommitmentsFixture {};

TEST_F(DetailRules, AChangeOrderNeedsAChangeEventLinkFirst) {
  CComPtr<D> detail = NewCommitmentDetail();
  const auto [code, text] = ValueFailure(detail, "ChangeOrderID", CComVariant(static_cast<LONG>(5)));
  EXPECT_EQ(171, code);
  EXPECT_EQ(QStringLiteral("Unable to set <652I> Index.  The <682I> Detail must be linked to a <650I> Detail first."),
            text);
  EXPECT_EQ(E_FAIL, detail->put_ChangeOrderID(5));
  EXPECT_EQ(QStringLiteral("ChangeOrderID: Unable to set <652I> Index.  The <682I> Detail must be linked to a <650I> Detail first."),
            QString::fromStdString(ErrorText()));
  EXPECT_EQ(S_OK, detail->put_ChangeOrderID(0));
}

TEST_F(DetailRules, AJobMustBeDualAndWithinTheRange) {
  CComPtr<D> detail = NewCommitmentDetail();
  EXPECT_EQ(0, ValueFailure(detail, "QZJobID", CComVariant(static_cast<LONG>(1))).first);
  const auto [code, text] = ValueFailure(detail, "QZJobID", CComVariant(static_cast<LONG>(2)));
  EXPECT_EQ(168, code);
  EXPECT_EQ(QStringLiteral("is not dual"), text);
  // Too large for the range: the range rule answers before the dual-job rule.
  const auto [rangeCode, rangeText] = ValueFailure(detail, "QZJobID", CComVariant(10000000000.0));
  EXPECT_NE(0, rangeCode);
  EXPECT_NE(168, rangeCode);
}

TEST_F(DetailRules, TheObjectTestReportsItsFirstFailingRule) {
  UseCategories(true);
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_PreTaxAmount(10.0));
  // No cost code on a job.
  auto [code, text] = ObjectFailure(detail);
  EXPECT_EQ(169, code);
  EXPECT_TRUE(text.endsWith(QStringLiteral("(QZ2006)"))) << text.toStdString();
  ASSERT_EQ(S_OK, detail->put_CostCode(Text("01-100")));
  std::tie(code, text) = ObjectFailure(detail);
  EXPECT_EQ(170, code);
  EXPECT_TRUE(text.startsWith(QStringLiteral("<12F> Required"))) << text.toStdString();
  ASSERT_EQ(S_OK, detail->put_Category(Text("M")));
  EXPECT_EQ(0, ObjectFailure(detail).first);
  // An extra the job does not have.
  ASSERT_EQ(S_OK, detail->put_Extra(Text("E9")));
  std::tie(code, text) = ObjectFailure(detail);
  EXPECT_EQ(134, code);
  EXPECT_TRUE(text.endsWith(QStringLiteral("(QZ1929)"))) << text.toStdString();
}

TEST_F(DetailRules, ACategoryIsRequiredOnlyWhileCategoriesAreUsed) {
  UseCategories(false);
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_CostCode(Text("01-100")));
  EXPECT_EQ(0, ObjectFailure(detail).first);
}

TEST_F(DetailRules, ADetailForANewCommitmentItemNeedsAJobOrAnAmount) {
  CComPtr<D> blank = NewCommitmentDetail();
  EXPECT_EQ(0, ObjectFailure(blank).first);
  CComPtr<D> described = NewCommitmentDetail();
  ASSERT_EQ(S_OK, described->put_Description(Text("Extra piles")));
  const auto [code, text] = ObjectFailure(described);
  EXPECT_EQ(173, code);
  EXPECT_EQ(QStringLiteral("Invalid CCOD for creating new CIs."), text);
  ASSERT_EQ(S_OK, described->SetAfterTaxAmount(12.0));
  EXPECT_EQ(0, ObjectFailure(described).first);
}

// The address book knows C-1 alone.  MiscContact is not checked when put:
// the object test checks it after the job-cost values and before the
// commitment-item test.
TEST_F(DetailRules, AMiscContactTheAddressBookDoesNotKnowFailsTheObjectTestWithCode111) {
  ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyAddressBook.so"))));
  const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QStringLiteral("[contacts]\nID | Name\nC-1 | Ada Builder\n"));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  constexpr char kKnown[] = R"(<Contacts><ContactList><Contact Id="C-1" Name="Ada Builder"/></ContactList></Contacts>)";
  constexpr char kUnknown[] =
      R"(<Contacts><ContactList><Contact Id="C-1" Name="Ada Builder"/><Contact Id="C-404" Name="Nobody Known"/></ContactList></Contacts>)";
  constexpr long kContactDoesNotExist = 111;
  const QString unknownText =
      QStringLiteral("Invalid Contact - the contact does not exist in the AddressBook.Nobody Known");  // 117
  UseCategories(false);
  CComPtr<D> detail = NewCommitmentDetail();
  ASSERT_EQ(S_OK, detail->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, detail->put_MiscContact(Text(kUnknown))) << ErrorText();
  // A cost code missing on a job is reported first.
  EXPECT_EQ(169, ObjectFailure(detail).first);
  ASSERT_EQ(S_OK, detail->put_CostCode(Text("01-100")));
  EXPECT_EQ((std::pair<long, QString>{kContactDoesNotExist, unknownText}), ObjectFailure(detail));
  ASSERT_EQ(S_OK, detail->put_MiscContact(Text(kKnown)));
  EXPECT_EQ(0, ObjectFailure(detail).first);
  // With no job or amount, the commitment-item test follows the contact.
  CComPtr<D> loose = NewCommitmentDetail();
  ASSERT_EQ(S_OK, loose->put_MiscContact(Text(kUnknown)));
  EXPECT_EQ(kContactDoesNotExist, ObjectFailure(loose).first);
  ASSERT_EQ(S_OK, loose->put_MiscContact(Text(kKnown)));
  EXPECT_EQ(173, ObjectFailure(loose).first);
}

}  // namespace
}  // namespace commitmentstest
