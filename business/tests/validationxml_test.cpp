// The validation-error XML: the failures of contained objects listed as one
// failure of code 105, flat however deep the parts are nested.
#include "business/framework/MiddleLayerMessages.h"
#include "business/framework/ValidationErrorXML.h"
#include "businesstest.h"
#include "com/bstr.h"

#include "testsupport/testenv.h"

#include <QDir>
#include <QRegularExpression>

namespace businesstest {
namespace {

// Builds failures through the COM failure server and reads them back. The XML document travels as
// the description text of a failure, so most tests look at it by parsing that text again.
class ValidationXml : public BusinessTest {
 protected:
  static CComPtr<IValidationFailure> Failure(long code, const char* description, const char* property,
                                             const CComVariant& value) {
    CComPtr<IValidationFailure> failure;
    EXPECT_EQ(S_OK, CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, 0x17, &failure));
    failure->put_Code(code);
    failure->put_Description(CComBSTR(QString::fromUtf8(description)));
    failure->put_PropertyName(CComBSTR(QString::fromUtf8(property)));
    // The value goes in as a VARIANT with its type; the document later holds it as text, such as
    // "12" for the long 12.
    failure->put_PropertyValue(value);
    return failure;
  }
  static long CodeOf(IValidationFailure* failure) {
    long code = 0;
    failure->get_Code(&code);
    return code;
  }
  static QString DescriptionOf(IValidationFailure* failure) {
    CComBSTR text;
    failure->get_Description(&text);
    return text.ToQString();
  }
  // Parses the document out of the failure's description, which lets a test check entries by
  // position without depending on the layout of the text.
  static CValidationErrorXML Listed(IValidationFailure* failure) {
    CValidationErrorXML listed;
    EXPECT_TRUE(listed.LoadXML(DescriptionOf(failure)));
    return listed;
  }
};

TEST_F(ValidationXml, APlainFailureBecomesACode105DocumentWithItsSevenAttributesInOrder) {
  CComPtr<IValidationFailure> failure = Failure(7, "Too big", "Amount", CComVariant(12L));
  CValidationErrorXML xml;
  // The failure goes in with code 7 and comes out as the container of the list. Its code becomes
  // 105, and the old code, property, value and description live on only as attributes of the one
  // entry.
  ASSERT_EQ(S_OK, xml.UpdateValidationFailure(QStringLiteral("CE-1"), QStringLiteral("ChangeEventDetail"),
                                              QStringLiteral("12"), &failure.p));
  EXPECT_EQ(vyValidationCode::kContainedObjectFailure, CodeOf(failure));
  const QString text = DescriptionOf(failure);
  // The pattern allows white space between the elements but fixes the attribute order, and the
  // closing "/>" right after Description rules out an eighth attribute.
  static const QRegularExpression order(QStringLiteral(
      "<ValidationError>\\s*<FailureList>\\s*<Failure CEInstance=\"CE-1\" Entity=\"ChangeEventDetail\" "
      "Instance=\"12\" Code=\"7\" PropertyName=\"Amount\" PropertyValue=\"12\" Description=\"Too big\"/>"));
  EXPECT_TRUE(order.match(text).hasMatch()) << text.toStdString();
  // A plain failure gives one entry and no further entry for the part itself, unlike a failure
  // that already has code 105.
  EXPECT_EQ(1, Listed(failure).ItemCount());
}

TEST_F(ValidationXml, ACode105PartBringsItsListedFailuresAndThenOneEntryForItself) {
  CValidationErrorXML inner;
  inner.SetFailureFields(QStringLiteral("CE-1"), QStringLiteral("Addon"), QStringLiteral("3"), 8,
                         QStringLiteral("Rate"), QStringLiteral("0"), QStringLiteral("Too small"));
  inner.SetFailureFields(QStringLiteral("CE-1"), QStringLiteral("Addon"), QStringLiteral("4"), 9,
                         QStringLiteral("Rate"), QStringLiteral("0"), QStringLiteral("Zero"));
  CComPtr<IValidationFailure> failure;
  // The pointer is null here, so the call makes a new failure that holds the two entries set
  // above.
  ASSERT_EQ(S_OK, inner.AddValidationFailure(&failure.p));

  CValidationErrorXML outer;
  ASSERT_EQ(S_OK, outer.UpdateValidationFailure(QStringLiteral("CE-1"), QStringLiteral("ChangeEvent"),
                                                QStringLiteral("1"), &failure.p));
  const CValidationErrorXML listed = Listed(failure);
  // Two entries from the inner document plus one for the outer part make three. They stand side by
  // side in one list, with the inner ones first and in their old order.
  ASSERT_EQ(3, listed.ItemCount());
  EXPECT_EQ(QStringLiteral("3"), listed.FailureAt(0).instance);
  EXPECT_EQ(QStringLiteral("Zero"), listed.FailureAt(1).description);
  const CValidationErrorXML::Failure self = listed.FailureAt(2);
  EXPECT_EQ(QStringLiteral("ChangeEvent"), self.entity);
  EXPECT_EQ(QStringLiteral("105"), self.code);
  // The description that came in was the whole inner document. The entry for the part leaves it
  // empty, so no document ends up nested inside an attribute.
  EXPECT_TRUE(self.description.isEmpty());
}

TEST_F(ValidationXml, OneDocumentKeepsTheFailuresOfEveryPartItIsGiven) {
  CValidationErrorXML xml;
  CComPtr<IValidationFailure> first = Failure(3, "Too long", "Description", CComVariant("abcdef"));
  CComPtr<IValidationFailure> second = Failure(9, "Zero", "Quantity", CComVariant(0L));
  ASSERT_EQ(S_OK, xml.UpdateValidationFailure(QStringLiteral("CE-1"), QStringLiteral("ChangeEventDetail"),
                                              QStringLiteral("1"), &first.p));
  ASSERT_EQ(S_OK, xml.UpdateValidationFailure(QStringLiteral("CE-1"), QStringLiteral("ChangeEventDetail"),
                                              QStringLiteral("2"), &second.p));
  // The document object gathers entries over both calls, and the second failure was written last,
  // so its description lists both parts.
  const CValidationErrorXML listed = Listed(second);
  ASSERT_EQ(2, listed.ItemCount());  // the first part's failure is not lost
  EXPECT_EQ(QStringLiteral("abcdef"), listed.FailureAt(0).propertyValue);
  EXPECT_EQ(QStringLiteral("Quantity"), listed.FailureAt(1).propertyName);
}

TEST_F(ValidationXml, AddingToAnExistingFailureKeepsItsPropertyAndOverwritesCodeAndDescription) {
  CComPtr<IValidationFailure> failure = Failure(7, "Too big", "Amount", CComVariant(12L));
  CValidationErrorXML xml;
  xml.SetFailureFields({}, QStringLiteral("ChangeEventDetail"), QStringLiteral("5"), 7, QStringLiteral("Amount"),
                       QStringLiteral("12"), QStringLiteral("Too big"));
  // Remembers the address to show that the call updates the failure it is given and does not put a
  // new one in its place.
  IValidationFailure* before = failure;
  ASSERT_EQ(S_OK, xml.AddValidationFailure(&failure.p));
  EXPECT_EQ(before, failure.p);
  EXPECT_EQ(105, CodeOf(failure));
  // After the call the failure's description is the full document, so "Too big" survives only
  // inside the XML.
  EXPECT_EQ(xml.GetXML(), DescriptionOf(failure));
  CComBSTR name;
  failure->get_PropertyName(&name);
  EXPECT_EQ(QStringLiteral("Amount"), name.ToQString());
  CComVariant value;
  failure->get_PropertyValue(&value);
  // The property value keeps its original type and number; only code and description were
  // replaced.
  EXPECT_EQ(12, value.lVal);
}

TEST_F(ValidationXml, WithoutTheFailureServerTheFailureIsReportedAndTheOldOneKept) {
  // With the server library unregistered, the failure object can no longer be created, which
  // forces the error path of AddValidationFailure.
  ASSERT_EQ(S_OK, UnregisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyMiddleLayer.so"))));
  CComPtr<IValidationFailure> failure;
  CValidationErrorXML xml;
  EXPECT_TRUE(FAILED(xml.AddValidationFailure(&failure.p)));
  // The caller's pointer stays as it was, null in this case, so a caller must look at the HRESULT
  // before using the failure.
  EXPECT_EQ(nullptr, failure.p);
  EXPECT_EQ(QStringLiteral("CValidationErrorXMLHelper::AddValidationFailure - failed to CoCreate the "
                           "ValidationFailure object."),
            datasourcetest::TakeError().description);
  // The XML helper reports without a business class, so the entry has the default source, here
  // with no method name after it.
  EXPECT_EQ(QStringLiteral("Unspecified source."), datasourcetest::OneLoggedReport().source);
}

}  // namespace
}  // namespace businesstest
