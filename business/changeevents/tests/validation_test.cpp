// The validation of a change event: each checked property's rules in their
// order with their codes and the texts of the message catalogue, and the
// whole event checked in a fixed order that stops at the first failure.
#include "changeeventfixture.h"

#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace changeeventtest {
namespace {

struct Failure {
  bool valid = true;
  unsigned long code = 0;
  QString description;
};

class Validation : public ChangeEventFixture {
 protected:
  CComPtr<IChangeEvent> EventInJob(long id, long job) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    PutDirect(event, {{"ID", CComVariant(static_cast<LONG>(id))}, {"QZJobID", CComVariant(static_cast<LONG>(job))}});
    return event;
  }
  static Failure Read(VARIANT_BOOL valid, IValidationFailure* failure) {
    Failure read;
    read.valid = valid == VARIANT_TRUE;
    if (failure) {
      long code = 0;
      EXPECT_EQ(S_OK, failure->get_Code(&code));
      read.code = static_cast<unsigned long>(code);
      CComBSTR text;
      EXPECT_EQ(S_OK, failure->get_Description(&text));
      read.description = text.ToQString();
    }
    return read;
  }
  static Failure Check(IUnknown* event, const char* name, const CComVariant& value) {
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::INamedProperty>(event)->IsValidValueForProperty(
                        Text(name), value, &failure, &valid))
        << ErrorText();
    return Read(valid, failure);
  }
  static Failure CheckWhole(IUnknown* event) {
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(event)->IsValid(&failure, &valid))
        << ErrorText();
    return Read(valid, failure);
  }
};

const QString kDuplicate = QStringLiteral("Duplicate Entry");
const QString kContractNotValid = QStringLiteral(
    "<303I> Not Valid\n\nThe <303> you entered is not valid for this <16>.  Enter another <303>.   (QZ0651)");
const QString kItemNotValid = QStringLiteral(
    "<303I> <304I> Not Valid\n\nThe <303> <304> you entered is not valid for this <16>/<303>.  Enter another <303> "
    "<304>.   (QZ0652)");
const QString kExtraNotValid = QStringLiteral(
    "<15I> Not Valid\n\nThe <15> you entered is not valid for the <16> on this <650>.  Enter another <15>.   (QZ1929)");

TEST_F(Validation, EachPropertysRulesInTheirOrder) {
  CComPtr<IChangeEvent> saved = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, saved->put_ID(1));
  ASSERT_EQ(S_OK, saved->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, saved->put_Number(Text("12345678901")));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(saved.p)->Save()) << ErrorText();
  CComPtr<IChangeEvent> event = EventInJob(2, 1);

  struct Case {
    const char* property;
    CComVariant value;
    unsigned long code;  // 0: valid
    QString description;  // empty: not compared
  };
  const Case cases[] = {
      {"Number", CComVariant(""), 0, {}},
      {"Number", CComVariant("12345678901"), 112, kDuplicate},
      {"Number", CComVariant("1234567890123"), 3, {}},
      {"Number", CComVariant(static_cast<LONG>(4)), 2, {}},
      {"QZJobID", CComVariant(static_cast<LONG>(1)), 0, {}},
      {"QZJobID", CComVariant(static_cast<LONG>(0)), 9, {}},
      {"QZJobID", CComVariant(static_cast<LONG>(-5)), 11, {}},
      {"QZJobID", CComVariant(static_cast<LONG>(2)), 154, QStringLiteral("is not dual")},
      {"QZJobID", CComVariant("x"), 6, {}},
      {"Contract", CComVariant(""), 0, {}},
      {"Contract", CComVariant(static_cast<LONG>(5)), 2, {}},
      {"Contract", CComVariant("K-12345678901"), 3, {}},
      {"Contract", CComVariant("NOPE"), 115, kContractNotValid},
      {"Contract", CComVariant("K-2"), 116, {}},
      {"Contract", CComVariant("K-1"), 0, {}},
      {"ContractItem", CComVariant(""), 0, {}},
      {"ContractItem", CComVariant("999"), 117, kItemNotValid},
      {"Extra", CComVariant(""), 0, {}},
      {"Extra", CComVariant("E1"), 0, {}},
      {"Extra", CComVariant("NOPE"), 126, kExtraNotValid},
      {"Description", CComVariant("anything"), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.property << " case with code " << c.code);
    const Failure failure = Check(event, c.property, c.value);
    EXPECT_EQ(c.code == 0, failure.valid);
    EXPECT_EQ(c.code, failure.code);
    if (!c.description.isEmpty()) EXPECT_EQ(c.description.toStdString(), failure.description.toStdString());
  }
  // The contract's change-order method names what it is entered on.
  const Failure method = Check(event, "Contract", CComVariant("K-2"));
  EXPECT_TRUE(method.description.startsWith(QStringLiteral("Enter a Different <303I>")));
  EXPECT_FALSE(method.description.contains(QStringLiteral("%s")));
}

TEST_F(Validation, TheWholeEventStopsAtTheFirstFailure) {
  CComPtr<IChangeEvent> saved = EventInJob(1, 2);
  PutDirect(saved, {{"Number", CComVariant("5")}});
  CComPtr<IChangeEvent> event = EventInJob(2, 2);
  PutDirect(event, {{"Number", CComVariant("5")}, {"Extra", CComVariant("NOPE")}});
  Failure failure = CheckWhole(event);
  EXPECT_FALSE(failure.valid);
  EXPECT_EQ(154u, failure.code);

  CComPtr<IChangeEvent> good = EventInJob(3, 1);
  PutDirect(good, {{"Extra", CComVariant("NOPE")}, {"Contract", CComVariant("NOPE")}});
  failure = CheckWhole(good);
  EXPECT_EQ(126u, failure.code);
  PutDirect(good, {{"Extra", CComVariant("E1")}});
  failure = CheckWhole(good);
  EXPECT_EQ(115u, failure.code);
  PutDirect(good, {{"Contract", CComVariant("K-1")}});
  EXPECT_TRUE(CheckWhole(good).valid);
}

}  // namespace
}  // namespace changeeventtest
