// The change-event detail as its callers reach it: made by the factory
// manager, numbered and typed when new, every plain property read and
// written through IChangeEventDetail under the pre-put checks, and the
// properties that live outside the data source.
#include "changeeventfixture.h"

#include "business/changeevents/ChangeEventDetail.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "testsupport/testenv.h"

#include <QDir>
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"

namespace changeeventtest {
namespace {

using Detail = ChangeEventFixture;

CChangeEventDetail* Implementation(IUnknown* detail) {
  void* self = nullptr;
  EXPECT_EQ(S_OK, detail->QueryInterface(CLSID_ChangeEventDetail, &self));
  return static_cast<CChangeEventDetail*>(self);
}

bool ReadOnly(IUnknown* detail, const char* name) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail);
  VARIANT_BOOL locked = VARIANT_FALSE;
  CComVariant value;
  EXPECT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
  return locked == VARIANT_TRUE;
}

struct TextProperty {
  const char* name;
  HRESULT (IChangeEventDetail::*get)(BSTR*);
  HRESULT (IChangeEventDetail::*put)(BSTR);
};

const TextProperty kTextProperties[] = {
    {"Contract", &IChangeEventDetail::get_Contract, &IChangeEventDetail::put_Contract},
    {"JCJobID", &IChangeEventDetail::get_JCJobID, &IChangeEventDetail::put_JCJobID},
    {"Number", &IChangeEventDetail::get_Number, &IChangeEventDetail::put_Number},
    {"UnitOfMeasure", &IChangeEventDetail::get_UnitOfMeasure, &IChangeEventDetail::put_UnitOfMeasure},
    {"LaborUnitOfMeasure", &IChangeEventDetail::get_LaborUnitOfMeasure, &IChangeEventDetail::put_LaborUnitOfMeasure},
    {"OverheadUnitOfMeasure", &IChangeEventDetail::get_OverheadUnitOfMeasure,
     &IChangeEventDetail::put_OverheadUnitOfMeasure},
    {"QuoteNumber", &IChangeEventDetail::get_QuoteNumber, &IChangeEventDetail::put_QuoteNumber},
    {"ScheduleImpact", &IChangeEventDetail::get_ScheduleImpact, &IChangeEventDetail::put_ScheduleImpact},
    {"Comments", &IChangeEventDetail::get_Comments, &IChangeEventDetail::put_Comments},
    {"MiscText", &IChangeEventDetail::get_MiscText, &IChangeEventDetail::put_MiscText},
    {"MiscList", &IChangeEventDetail::get_MiscList, &IChangeEventDetail::put_MiscList},
    {"MiscContact", &IChangeEventDetail::get_MiscContact, &IChangeEventDetail::put_MiscContact},
    {"APVendorID", &IChangeEventDetail::get_APVendorID, &IChangeEventDetail::put_APVendorID},
};

struct DateProperty {
  const char* name;
  HRESULT (IChangeEventDetail::*get)(DATE*);
  HRESULT (IChangeEventDetail::*put)(DATE);
};

const DateProperty kDateProperties[] = {
    {"Date", &IChangeEventDetail::get_Date, &IChangeEventDetail::put_Date},
    {"QuoteRequestDate", &IChangeEventDetail::get_QuoteRequestDate, &IChangeEventDetail::put_QuoteRequestDate},
    {"QuoteDueDate", &IChangeEventDetail::get_QuoteDueDate, &IChangeEventDetail::put_QuoteDueDate},
    {"QuoteDate", &IChangeEventDetail::get_QuoteDate, &IChangeEventDetail::put_QuoteDate},
    {"QuoteReceivedDate", &IChangeEventDetail::get_QuoteReceivedDate, &IChangeEventDetail::put_QuoteReceivedDate},
    {"MiscDate", &IChangeEventDetail::get_MiscDate, &IChangeEventDetail::put_MiscDate},
};

struct FlagProperty {
  const char* name;
  HRESULT (IChangeEventDetail::*get)(VARIANT_BOOL*);
  HRESULT (IChangeEventDetail::*put)(VARIANT_BOOL);
};

const FlagProperty kFlagProperties[] = {
    {"NoImpact", &IChangeEventDetail::get_NoImpact, &IChangeEventDetail::put_NoImpact},
    {"MiscCheckbox", &IChangeEventDetail::get_MiscCheckBox, &IChangeEventDetail::put_MiscCheckBox},
    {"UserPrice", &IChangeEventDetail::get_UserPrice, &IChangeEventDetail::put_UserPrice},
    {"UserCostAmount", &IChangeEventDetail::get_UserCostAmount, &IChangeEventDetail::put_UserCostAmount},
    {"UserLaborPriceAmount", &IChangeEventDetail::get_UserLaborPriceAmount, &IChangeEventDetail::put_UserLaborPriceAmount},
    {"UserOverheadCostAmount", &IChangeEventDetail::get_UserOverheadCostAmount,
     &IChangeEventDetail::put_UserOverheadCostAmount},
};

TEST_F(Detail, ANewDetailGetsAnIdAnAmountTypeAndItsComputedPropertiesLocked) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  ASSERT_TRUE(detail);
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(detail.p);
  ASSERT_EQ(S_OK, persistent->New()) << ErrorText();
  LONG first = 0;
  EXPECT_EQ(S_OK, detail->get_ID(&first));
  EXPECT_GT(first, 0);
  EnumDetailType type = DT_UNKNOWN;
  EXPECT_EQ(S_OK, detail->get_DetailType(&type));
  EXPECT_EQ(DT_AMOUNT, type);
  for (const char* name : {"ProductionUnitDescription", "TotalCost", "TotalAmount", "PhaseCodeItem", "CommitmentCONumber"}) {
    EXPECT_TRUE(Implementation(detail)->GetDomainProperty(Text(name))->IsReadOnly()) << name;
  }
  EXPECT_FALSE(ReadOnly(detail, "Comments"));
  CComPtr<IChangeEventDetail> second = NewDetail();
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(second.p)->New());
  LONG next = 0;
  EXPECT_EQ(S_OK, second->get_ID(&next));
  EXPECT_NE(first, next);
}

TEST_F(Detail, PlainPropertiesAreWrittenAndReadThroughTheInterface) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail.p);
  for (const TextProperty& p : kTextProperties) {
    ASSERT_EQ(S_OK, (detail.p->*p.put)(Text(p.name))) << p.name;
    CComBSTR read;
    EXPECT_EQ(S_OK, (detail.p->*p.get)(&read)) << p.name;
    EXPECT_EQ(QString::fromLatin1(p.name), read.ToQString());
  }
  DATE day = 45000;
  for (const DateProperty& p : kDateProperties) {
    ASSERT_EQ(S_OK, (detail.p->*p.put)(++day)) << p.name;
    DATE read = 0;
    EXPECT_EQ(S_OK, (detail.p->*p.get)(&read));
    EXPECT_DOUBLE_EQ(day, read) << p.name;
  }
  for (const FlagProperty& p : kFlagProperties) {
    ASSERT_EQ(S_OK, (detail.p->*p.put)(VARIANT_TRUE)) << p.name;
    VARIANT_BOOL read = VARIANT_FALSE;
    EXPECT_EQ(S_OK, (detail.p->*p.get)(&read));
    EXPECT_EQ(VARIANT_TRUE, read) << p.name;
    // The property of that name holds it (the interface writes MiscCheckBox).
    VARIANT_BOOL locked = VARIANT_FALSE;
    CComVariant value;
    EXPECT_EQ(S_OK, named->GetProperty(Text(p.name), &locked, &value)) << p.name;
  }
  EXPECT_EQ(S_OK, detail->put_Sequence(2.5));
  EXPECT_EQ(S_OK, detail->put_MiscAmount(7.75));
  EXPECT_EQ(S_OK, detail->put_CommitmentCOIndex(12));
  double sequence = 0, amount = 0;
  LONG index = 0;
  EXPECT_EQ(S_OK, detail->get_Sequence(&sequence));
  EXPECT_EQ(S_OK, detail->get_MiscAmount(&amount));
  EXPECT_EQ(S_OK, detail->get_CommitmentCOIndex(&index));
  EXPECT_DOUBLE_EQ(2.5, sequence);
  EXPECT_DOUBLE_EQ(7.75, amount);
  EXPECT_EQ(12, index);
  EXPECT_EQ(E_POINTER, detail->get_Comments(nullptr));
}

TEST_F(Detail, AReadOnlyPropertyRefusesThePutAndKeepsItsValue) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  ASSERT_EQ(S_OK, detail->put_Date(45000));
  ASSERT_EQ(S_OK, Implementation(detail)->UpdateReadOnlyStatus(Text("Date"), true));
  EXPECT_EQ(E_FAIL, detail->put_Date(45001));
  DATE date = 0;
  EXPECT_EQ(S_OK, detail->get_Date(&date));
  EXPECT_DOUBLE_EQ(45000, date);
}

TEST_F(Detail, PropertiesOutsideTheDataSourceAreHeldButNotReachedByName) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail.p);
  for (const char* name : {"CEStatus", "PricingMethod", "HaveEstimatesBeenSent", "HasRevenueBeenSent"}) {
    CComVariant value(static_cast<LONG>(42));
    VARIANT_BOOL locked = VARIANT_TRUE;
    EXPECT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
    EXPECT_EQ(VARIANT_FALSE, locked) << name;
    EXPECT_EQ(VT_I4, value.vt) << name;
    EXPECT_EQ(42, value.lVal) << name;
    EXPECT_EQ(S_OK, named->PutProperty(Text(name), CComVariant(static_cast<LONG>(3)))) << name;
  }
  CComPtr<vyComUtils::IStringCollection> names;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(detail.p)->GetAllPropertyNames(&names));
  long count = 0;
  EXPECT_EQ(S_OK, names->get_Count(&count));
  EXPECT_EQ(108, count);
  CComPtr<vyComUtils::IPairCollection> id;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(detail.p)->GetObjectID(&id));
  EXPECT_EQ(S_OK, id->get_Count(&count));
  EXPECT_EQ(1, count);
}

TEST_F(Detail, TheStatusCheckIgnoresAReadOnlyObjectButNotAReadOnlyProperty) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  CChangeEventDetail* self = Implementation(detail);
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(detail.p)->put_ReadOnly(VARIANT_TRUE));
  EXPECT_EQ(S_OK, self->BeforeNonDatasourcePropertyPut(Text("CEStatus"), CComVariant(static_cast<LONG>(2))));
  ASSERT_EQ(S_OK, self->UpdateReadOnlyStatus(Text("CEStatus"), true));
  EXPECT_EQ(E_FAIL, self->BeforeNonDatasourcePropertyPut(Text("CEStatus"), CComVariant(static_cast<LONG>(2))));
}

TEST_F(Detail, MarksEveryPropertyChangedOnlyForVariantTrue) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(detail.p);
  VARIANT_BOOL dirty = VARIANT_FALSE;
  ASSERT_EQ(S_OK, detail->SetObjectDirty(VARIANT_TRUE));
  EXPECT_EQ(S_OK, persistent->IsDirty(&dirty));
  EXPECT_EQ(VARIANT_TRUE, dirty);
  ASSERT_EQ(S_OK, detail->SetObjectDirty(1));
  EXPECT_EQ(S_OK, persistent->IsDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
}

TEST_F(Detail, KeepsTheTotallingFlagAsGiven) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  VARIANT_BOOL totalling = 7;
  EXPECT_EQ(S_OK, detail->get_bDoTotalling(&totalling));
  EXPECT_EQ(VARIANT_FALSE, totalling);
  EXPECT_EQ(S_OK, detail->put_bDoTotalling(5));
  EXPECT_EQ(S_OK, detail->get_bDoTotalling(&totalling));
  EXPECT_EQ(5, totalling);
  EXPECT_EQ(E_POINTER, detail->get_bDoTotalling(nullptr));
}

TEST_F(Detail, UpdatePropertyValueReappliesOnlyTheVendorAndATextCommitment) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  EXPECT_EQ(S_OK, detail->UpdatePropertyValue(Text("vendorcontact"), CComVariant(Text("x"))));
  EXPECT_EQ(S_OK, detail->UpdatePropertyValue(Text("CommittmentNumber"), CComVariant(static_cast<LONG>(4))));
  EXPECT_EQ(S_OK, detail->UpdatePropertyValue(Text("VendorContact"), CComVariant(Text("ignored"))));
  CComBSTR vendor;
  EXPECT_EQ(S_OK, detail->get_VendorContact(&vendor));
  EXPECT_EQ(QString(), vendor.ToQString());
}

TEST_F(Detail, AnswersItsOwnClassIdWithoutAReferenceAndErrorInfoOnlyForItsInterface) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  const ULONG before = detail.p->AddRef() - 1;
  detail.p->Release();
  EXPECT_NE(nullptr, Implementation(detail));
  const ULONG after = detail.p->AddRef() - 1;
  detail.p->Release();
  EXPECT_EQ(before, after);
  CComQIPtr<ISupportErrorInfo> errors(detail.p);
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<IChangeEventDetail>));
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyMiddleLayerBusiness::IPersistentObject>));
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyMiddleLayerBusiness::INamedProperty>));
  EXPECT_EQ(E_INVALIDARG, detail->SetSharedObject(nullptr));
  EXPECT_EQ(S_OK, detail->SetSharedObject(FactoryManager()));
  EXPECT_TRUE(Implementation(detail)->CanChangeDataConnection());
}

TEST_F(Detail, WithoutAKeyFactoryANewDetailFailsAndKeepsNoType) {
  ASSERT_EQ(S_OK, UnregisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyKeyFactory.so"))));
  CComPtr<IChangeEventDetail> detail = NewDetail();
  const HRESULT made = CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(detail.p)->New();
  EXPECT_TRUE(FAILED(made));
  EXPECT_EQ("Failed to create key", ErrorText());
  EnumDetailType type = DT_SUBTOTAL;
  EXPECT_EQ(S_OK, detail->get_DetailType(&type));
  EXPECT_EQ(DT_UNKNOWN, type);
}

TEST_F(Detail, MembersAreReachedByNameInTheDetailsOwnTableOrder) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  CComQIPtr<IDispatch> dispatch(detail.p);
  const auto idOf = [&](const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    return id;
  };
  EXPECT_EQ(1 << 16 | 0x4E, idOf(u"MiscCheckBox"));
  EXPECT_EQ(5, idOf(u"PutProperty") >> 16);  // INamedProperty
  EXPECT_EQ(9, idOf(u"OnConnected") >> 16);  // IConnectionEvents
}

}  // namespace
}  // namespace changeeventtest
