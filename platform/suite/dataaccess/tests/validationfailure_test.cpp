// The middle layer's validation failure as the business objects use it:
// made by ProgID, its four values kept exactly as given and read by name.
#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/dataaccess/vyValidationFailure.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Each test gets a fresh failure object: SetUp starts COM, registers the server library, resolves
// the ProgID and creates the instance, and TearDown releases it before COM ends. Two tests write
// and read through IValidationFailure itself; the last writes through IDispatch and reads through
// IValidationFailure, so both routes must reach the same stored code.
class ValidationFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyMiddleLayer.so"))));
    CLSID clsid{};
    // The lookup depends on the registration just made, so it cannot come earlier.
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(vyMiddleLayer::kValidationFailureProgId), &clsid));
    ASSERT_EQ(vyMiddleLayer::CLSID_ValidationFailure, clsid);
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, 0x17, &failure_));
  }
  void TearDown() override {
    // The pointer is a fixture member and would otherwise be released only in the fixture's
    // destructor, after CoUninitialize.
    failure_.Release();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  CComPtr<IValidationFailure> failure_;
};

TEST_F(ValidationFailure, KeepsItsFourValuesAsGiven) {
  EXPECT_EQ(S_OK, failure_->put_Code(105));
  const CComBSTR description(QStringLiteral("Too long"));
  EXPECT_EQ(S_OK, failure_->put_Description(description));
  const CComBSTR name(QStringLiteral("Description"));
  EXPECT_EQ(S_OK, failure_->put_PropertyName(name));
  // The cast makes the variant VT_I2; a plain 12 is an int and would not test that a short stays a
  // short.
  CComVariant value(static_cast<short>(12));
  EXPECT_EQ(S_OK, failure_->put_PropertyValue(value));

  long code = 0;
  EXPECT_EQ(S_OK, failure_->get_Code(&code));
  EXPECT_EQ(105, code);
  CComBSTR text;
  EXPECT_EQ(S_OK, failure_->get_Description(&text));
  EXPECT_EQ(QStringLiteral("Too long"), text.ToQString());
  CComBSTR property;
  EXPECT_EQ(S_OK, failure_->get_PropertyName(&property));
  EXPECT_EQ(QStringLiteral("Description"), property.ToQString());
  CComVariant read;
  EXPECT_EQ(S_OK, failure_->get_PropertyValue(&read));
  EXPECT_EQ(VT_I2, read.vt);  // the type is kept, not widened
  EXPECT_EQ(12, read.iVal);
}

TEST_F(ValidationFailure, ANewFailureHasNoTextsAndAnEmptyTextStaysEmpty) {
  CComBSTR text;
  EXPECT_EQ(S_OK, failure_->get_Description(&text));
  EXPECT_EQ(nullptr, text.m_str);
  const CComBSTR empty(QStringLiteral(""));
  EXPECT_EQ(S_OK, failure_->put_Description(empty));
  EXPECT_EQ(S_OK, failure_->get_Description(&text));
  // SysStringLen gives 0 for a null BSTR too, so only this check tells an empty text from none.
  ASSERT_NE(nullptr, text.m_str);
  EXPECT_EQ(0u, SysStringLen(text));
  EXPECT_EQ(E_POINTER, failure_->get_Code(nullptr));
}

TEST_F(ValidationFailure, AnswersByNameThroughIDispatch) {
  CComQIPtr<IDispatch> dispatch(failure_.p);
  ASSERT_TRUE(dispatch);
  OLECHAR name[] = u"Code";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id));
  CComVariant code(7L);
  // A property put passes its new value as an argument named DISPID_PROPERTYPUT, hence one
  // argument and one named argument below.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS put{&code, &named, 1, 1};
  EXPECT_EQ(S_OK, dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr));
  long read = 0;
  EXPECT_EQ(S_OK, failure_->get_Code(&read));
  EXPECT_EQ(7, read);
}

}  // namespace
