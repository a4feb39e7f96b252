// The change-event detail as its callers reach it: made by the factory
// manager, numbered and typed when new, every plain property read and
// written through IChangeEventDetail under the pre-put checks, and the
// properties that live outside the data source.
#include "changeeventfixture.h"
#include "childdoubles.h"
#include "detailtesthelpers.h"

#include "business/changeevents/ChangeEventDetail.h"
#include "business/commitments/ILightObjects.h"
#include "core/records/sectionrecords.h"
#include "dataaccess/Alterstore_i.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "suite/vyAuthInterfaces.h"
#include "com/atlbase.h"
#include "vycommon/datafile.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "testsupport/testenv.h"

#include <QDir>
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"

namespace changeeventtest {
namespace {

using Detail = ChangeEventFixture;

// Asking the object for its own class ID yields the C++ object itself, so the tests can reach
// members that no interface offers. The pointer carries no reference, which the reference-count
// test below checks: don't release it, and use it only while something else holds the detail. A
// failed query is recorded as a test failure and returns null.
CChangeEventDetail* Implementation(IUnknown* detail) {
  void* self = nullptr;
  EXPECT_EQ(S_OK, detail->QueryInterface(CLSID_ChangeEventDetail, &self));
  return static_cast<CChangeEventDetail*>(self);
}

// GetProperty reports the lock next to the value, so one call by name answers without trying a
// put. The value is read too and thrown away. Only an exact VARIANT_TRUE counts as locked.
bool ReadOnly(IUnknown* detail, const char* name) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail);
  VARIANT_BOOL locked = VARIANT_FALSE;
  CComVariant value;
  EXPECT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
  return locked == VARIANT_TRUE;
}

// One row ties a property name to its getter and setter as member pointers, so one loop can run
// every pair. The name doubles as the text that is written, which gives each property a different
// value.
struct TextProperty {
  const char* name;
  HRESULT (IChangeEventDetail::*get)(BSTR*);
  HRESULT (IChangeEventDetail::*put)(BSTR);
};

// Description and SpecSection are left out because their puts do more than store a text. They have
// tests of their own further down.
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

// The name is the one used for the lookup through INamedProperty and need not be spelled like the
// method: the row "MiscCheckbox" goes with put_MiscCheckBox.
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
  // Making the object does not number it. The ID and the type come from New, which can fail on its
  // own when no key can be made, so its result is asserted before anything is read.
  ASSERT_EQ(S_OK, persistent->New()) << ErrorText();
  LONG first = 0;
  EXPECT_EQ(S_OK, detail->get_ID(&first));
  EXPECT_GT(first, 0);
  // Starts at a type the test does not expect, so a getter that succeeds without writing is
  // noticed.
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
  // Only a difference is required, not first + 1, because the test makes no assumption about the
  // order in which keys are handed out.
  EXPECT_NE(first, next);
}

TEST_F(Detail, PlainPropertiesAreWrittenAndReadThroughTheInterface) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail.p);
  for (const TextProperty& p : kTextProperties) {
    // The row's member pointer is called through the raw interface pointer in detail.p. The
    // brackets around the whole expression are needed because the call binds tighter than ->*.
    ASSERT_EQ(S_OK, (detail.p->*p.put)(Text(p.name))) << p.name;
    CComBSTR read;
    EXPECT_EQ(S_OK, (detail.p->*p.get)(&read)) << p.name;
    EXPECT_EQ(QString::fromLatin1(p.name), read.ToQString());
  }
  // The day is raised before each put, so the rows get 45001, 45002 and so on up to 45006. A
  // getter that reads a neighbouring date therefore returns the wrong number instead of passing by
  // chance.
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
  // Both amounts have fractions, so storing either as a whole number would show. 2.5 and 7.75 are
  // also exact in binary, which leaves no rounding to allow for.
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
  // Locks this one property and not the object. The put of 45001 must be stopped by the check
  // before it writes, so 45000 is still there afterwards.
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
    // Planted so that an untouched value can be recognised. GetProperty answers S_OK for these
    // names but leaves the 42 in place, while the lock, which starts at VARIANT_TRUE, does come
    // back cleared. PutProperty answers S_OK as well, so a caller cannot tell from the result that
    // the name led nowhere.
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
  // Adding or removing a property moves this count. The walk over the domain properties in the
  // whole-detail lock test expects the same 108, so the two numbers change together.
  EXPECT_EQ(108, count);
  CComPtr<vyComUtils::IPairCollection> id;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(detail.p)->GetObjectID(&id));
  EXPECT_EQ(S_OK, id->get_Count(&count));
  // A detail is identified by a single name and value pair.
  EXPECT_EQ(1, count);
}

// Calls the pre-put check itself instead of the setter. With the whole object read-only the check
// still passes, and only the lock on CEStatus itself makes it fail. This is what lets a status
// reach a detail that is otherwise locked.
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
  // VARIANT_TRUE is -1, so 1 is a different value and takes the other branch. As the detail was
  // dirty just before, the clean answer shows that such a value clears the marks and is not merely
  // ignored. A later test uses the same call to start from a clean detail.
  ASSERT_EQ(S_OK, detail->SetObjectDirty(1));
  EXPECT_EQ(S_OK, persistent->IsDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
}

// The flag is held as the raw number. It starts as VARIANT_FALSE, and a put of 5 reads back as 5
// instead of being turned into VARIANT_TRUE, so code that compares it with VARIANT_TRUE would
// treat that 5 as not set.
TEST_F(Detail, KeepsTheTotallingFlagAsGiven) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  // Neither VARIANT_TRUE nor VARIANT_FALSE, so the VARIANT_FALSE read next must have been written
  // by the getter.
  VARIANT_BOOL totalling = 7;
  EXPECT_EQ(S_OK, detail->get_bDoTotalling(&totalling));
  EXPECT_EQ(VARIANT_FALSE, totalling);
  EXPECT_EQ(S_OK, detail->put_bDoTotalling(5));
  EXPECT_EQ(S_OK, detail->get_bDoTotalling(&totalling));
  EXPECT_EQ(5, totalling);
  EXPECT_EQ(E_POINTER, detail->get_bDoTotalling(nullptr));
}

// The three calls give a name in the wrong case, a commitment number that is not text, and the
// vendor under its proper name. All answer S_OK, yet VendorContact stays empty. The result does
// not tell whether anything was applied, and the value passed for the vendor is not stored.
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
  // AddRef returns the count after adding, so one less is the count before it, and the Release
  // that follows puts it back. If the class ID query took a reference, the second measurement
  // would be one higher than the first.
  const ULONG before = detail.p->AddRef() - 1;
  detail.p->Release();
  EXPECT_NE(nullptr, Implementation(detail));
  const ULONG after = detail.p->AddRef() - 1;
  detail.p->Release();
  EXPECT_EQ(before, after);
  CComQIPtr<ISupportErrorInfo> errors(detail.p);
  EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(IIDOf<IChangeEventDetail>));
  // S_FALSE here does not mean that the interface is not supported, since the other tests use both
  // of these on a detail. It only says that error information is not promised for it.
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyMiddleLayerBusiness::IPersistentObject>));
  EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IIDOf<vyMiddleLayerBusiness::INamedProperty>));
  EXPECT_EQ(E_INVALIDARG, detail->SetSharedObject(nullptr));
  EXPECT_EQ(S_OK, detail->SetSharedObject(FactoryManager()));
  EXPECT_TRUE(Implementation(detail)->CanChangeDataConnection());
}

// The key factory must be gone before New runs, because New is where the key is asked for.
// Creating the detail still works, and the failure comes with its own error text.
TEST_F(Detail, WithoutAKeyFactoryANewDetailFailsAndKeepsNoType) {
  ASSERT_EQ(S_OK, UnregisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vyKeyFactory.so"))));
  CComPtr<IChangeEventDetail> detail = NewDetail();
  const HRESULT made = CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(detail.p)->New();
  EXPECT_TRUE(FAILED(made));
  EXPECT_EQ("Failed to create key", ErrorText());
  // Starts at a real type, so the DT_UNKNOWN read afterwards must come from the detail. It shows
  // that a failed New does not leave the detail typed as an amount line.
  EnumDetailType type = DT_SUBTOTAL;
  EXPECT_EQ(S_OK, detail->get_DetailType(&type));
  EXPECT_EQ(DT_UNKNOWN, type);
}

// A member's dispatch ID holds the position of its interface in the detail's table in the upper 16
// bits and the member's own ID in the lower 16. Moving an interface within the table changes the
// IDs of all its members, which breaks callers that keep such numbers.
TEST_F(Detail, MembersAreReachedByNameInTheDetailsOwnTableOrder) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  CComQIPtr<IDispatch> dispatch(detail.p);
  const auto idOf = [&](const char16_t* name) {
    // GetIDsOfNames takes an array of non-const strings, hence the cast. One name is asked for at
    // a time, so one DISPID is enough.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    return id;
  };
  // The shift binds tighter than the bitwise or, so this is 65536 + 78 = 65614: interface 1,
  // member 0x4E.
  EXPECT_EQ(1 << 16 | 0x4E, idOf(u"MiscCheckBox"));
  EXPECT_EQ(5, idOf(u"PutProperty") >> 16);  // INamedProperty
  EXPECT_EQ(9, idOf(u"OnConnected") >> 16);  // IConnectionEvents
}

// ---------------------------------------------------------------------------
// The job, the section and the texts.

TEST_F(Detail, TheJobBringsItsJobCostJobAndARefusedJobChangesNothing) {
  struct Case {
    long job;
    const char* jcJob;  // JCJobID afterwards
  };
  // Job 0 names no job: the job-cost job it had stays.
  const Case cases[] = {{1, "J-100"}, {2, "J-200"}, {8, "J-800"}, {0, "J-000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "job " << c.job);
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    // A job-cost job is put in first so that replacing and keeping look different. Job 1 turns
    // J-000 into J-100, while job 0 leaves J-000 standing.
    Store(detail, {{"JCJobID", CComVariant(Text("J-000"))}});
    ASSERT_EQ(S_OK, detail->put_QZJobID(c.job)) << ErrorText();
    // Job 0 is one of the cases, so the variable starts at -1. With 0, a getter that wrote nothing
    // would pass that case.
    LONG job = -1;
    EXPECT_EQ(S_OK, detail->get_QZJobID(&job));
    EXPECT_EQ(c.job, job);
    EXPECT_EQ(QString::fromLatin1(c.jcJob), TextValue(detail, "JCJobID"));
  }
  CComPtr<IChangeEventDetail> detail = NewDetail();
  MakeNew(detail);
  // With the job locked, the refusal has to come before the job-cost job is brought in. JCJobID
  // would otherwise name a job that the detail does not have.
  ASSERT_EQ(S_OK, DetailObject(detail)->UpdateReadOnlyStatus(Text("QZJobID"), true));
  EXPECT_EQ(E_FAIL, detail->put_QZJobID(1));
  EXPECT_EQ(QString(), TextValue(detail, "JCJobID"));
}

TEST_F(Detail, AJobsSectionFillsAnEmptyDescription) {
  {
    // Job 1 knows one section in the master file.
    vyioDataFile master;
    // The file and the section table live only in this block, so both are gone before the first
    // detail looks a section up.
    ASSERT_EQ(vyioStatus::Success, master.OpenOrCreatePrenamed(QStringLiteral("QZM")));
    JobSpecSection sections(master, 0);
    // JSID ties the section to job 1. That is why job 2 finds no description for the same section
    // number in the last case.
    sections.Data().JSID = 1;
    sections.Data().JSVALUE = "03 30 00";
    sections.Data().JSDESC = "Cast-in-place concrete";
    ASSERT_EQ(vyioStatus::Success, sections.Insert(nullptr));
  }
  // The section is stored in every case, known or not. The description is filled only when the job
  // has that section and the text is empty: "03 30 00" on job 1 gives "Cast-in-place concrete",
  // but "Footings" is left alone, and "09 90 00" leaves the text empty without failing the put.
  struct Case {
    long job;
    const char* section;
    const char* before;
    const char* after;  // Description afterwards
  };
  const Case cases[] = {
      {1, "03 30 00", "", "Cast-in-place concrete"},
      {1, "03 30 00", "Footings", "Footings"},
      {1, "09 90 00", "", ""},
      {2, "03 30 00", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "job " << c.job << " section " << c.section << " before '" << c.before << "'");
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    Store(detail, {{"QZJobID", CComVariant(static_cast<LONG>(c.job))}, {"Description", CComVariant(Text(c.before))}});
    ASSERT_EQ(S_OK, detail->put_SpecSection(Text(c.section))) << ErrorText();
    EXPECT_EQ(QString::fromLatin1(c.section), TextValue(detail, "SpecSection"));
    EXPECT_EQ(QString::fromLatin1(c.after), TextValue(detail, "Description"));
  }
  CComPtr<IChangeEventDetail> detail = NewDetail();
  MakeNew(detail);
  Store(detail, {{"QZJobID", CComVariant(static_cast<LONG>(1))}});
  // The lock on the section must also protect the description. Job 1 has this section and the
  // description is empty, so filling it before the check would show here.
  ASSERT_EQ(S_OK, DetailObject(detail)->UpdateReadOnlyStatus(Text("SpecSection"), true));
  EXPECT_EQ(E_FAIL, detail->put_SpecSection(Text("03 30 00")));
  EXPECT_EQ(QString(), TextValue(detail, "Description"));
}

TEST_F(Detail, AReadOnlyDescriptionTakesOnlyTheTextItHolds) {
  CComPtr<IChangeEventDetail> detail = NewDetail();
  MakeNew(detail);
  ASSERT_EQ(S_OK, detail->put_Description(Text("Footings"))) << ErrorText();
  EXPECT_EQ(QStringLiteral("Footings"), TextValue(detail, "Description"));
  ASSERT_EQ(S_OK, DetailObject(detail)->UpdateReadOnlyStatus(Text("Description"), true));
  // The same text passes even though the property is locked, so the comparison with the held text
  // decides before the lock does. "Walls" differs and is refused.
  EXPECT_EQ(S_OK, detail->put_Description(Text("Footings")));
  EXPECT_EQ(E_FAIL, detail->put_Description(Text("Walls")));
  EXPECT_EQ(QStringLiteral("Footings"), TextValue(detail, "Description"));
}

// What the transaction handler was told of descriptions.
class DescriptionHandler : public CScriptedTransactionHandler {
 public:
  // Writes down only description changes of detail items reported for the whole group, in the form
  // "id:before>after", such as "5:Footings>Walls" for item 5. It records before it answers, so a
  // change that it goes on to refuse is heard as well.
  HRESULT StoreTransactionData(LONG item, EnumTransactionItemType type, EnumTransactionPropertyType property,
                               EnumTransactionGroupType group, VARIANT* before, VARIANT* after) override {
    if (type == TRAN_ITEMTYPE_DETAIL && property == TRAN_PROPTYPE_DESCRIPTION && group == TRAN_GROUPTYPE_ALL) {
      told << QStringLiteral("%1:%2>%3").arg(item).arg(CComBSTR(before->bstrVal).ToQString(),
                                                       CComBSTR(after->bstrVal).ToQString());
    }
    return refusal;
  }
  QStringList told;
  // The answer to every transaction, including those that are not written down. Set it only when
  // the next call is the one to be refused.
  HRESULT refusal = S_OK;
};

TEST_F(Detail, TheDescriptionOfAnAmountLineIsToldToTheTransactionHandler) {
  struct Case {
    EnumDetailType type;
    const char *before, *after;
    HRESULT refusal;
    const char* told;    // what the handler heard, or ""
    const char* stored;  // Description afterwards
  };
  // The handler is asked before the text is written, so its refusal keeps "Footings". An unchanged
  // text is still reported, but empty to empty is not. A subtotal line takes the new text without
  // telling the handler. E_OUTOFMEMORY differs from the E_FAIL of the pre-put checks, so the
  // result can be traced to the handler.
  const Case cases[] = {
      {DT_AMOUNT, "Footings", "Walls", S_OK, "Footings>Walls", "Walls"},
      {DT_AMOUNT, "Footings", "Footings", S_OK, "Footings>Footings", "Footings"},
      {DT_AMOUNT, "", "", S_OK, "", ""},
      {DT_AMOUNT, "Footings", "Walls", E_OUTOFMEMORY, "Footings>Walls", "Footings"},
      {DT_SUBTOTAL, "Footings", "Walls", S_OK, "", "Walls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " '" << c.before << "' to '" << c.after << "'");
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    Store(detail, {{"DetailType", CComVariant(static_cast<LONG>(c.type))}, {"Description", CComVariant(Text(c.before))}});
    CComObject<DescriptionHandler>* handler = nullptr;
    ASSERT_EQ(S_OK, CComObject<DescriptionHandler>::CreateInstance(&handler));
    // CreateInstance returns an object with no references, so this pointer takes the first one. It
    // keeps the raw handler pointer usable after SetTransactionHandler and until the end of the
    // loop body.
    CComPtr<ICETransactionHandler> held(handler);
    ASSERT_EQ(S_OK, detail->SetTransactionHandler(handler)) << ErrorText();
    // Set after the handler is attached, so attaching cannot be refused by it. Clearing the list
    // drops anything heard up to then, which leaves only what the put reports.
    handler->refusal = c.refusal;
    handler->told.clear();
    EXPECT_EQ(c.refusal, detail->put_Description(Text(c.after)));
    LONG id = 0;
    ASSERT_EQ(S_OK, detail->get_ID(&id));
    // The ID comes from the key factory and differs for each detail, so the expected entry is
    // built from the one just read.
    const QStringList told = *c.told ? QStringList{QStringLiteral("%1:%2").arg(id).arg(QString::fromLatin1(c.told))}
                                     : QStringList{};
    EXPECT_EQ(told, handler->told);
    EXPECT_EQ(QString::fromLatin1(c.stored), TextValue(detail, "Description"));
  }
}

// These two properties stay read-only to anyone who looks, yet their setters write them, directly
// or by name, and the lock is in place again after each put. A lock on the whole object is
// different: it stops the setters too.
TEST_F(Detail, WorkedOutTextsAreWrittenOnlyByTheirOwnSetters) {
  struct Case {
    const char* name;
    HRESULT (IChangeEventDetail::*put)(BSTR);
  };
  const Case cases[] = {{"ProductionUnitDescription", &IChangeEventDetail::put_ProductionUnitDescription},
                        {"PhaseCodeItem", &IChangeEventDetail::put_PhaseCodeItem}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    ASSERT_TRUE(ReadOnly(detail, c.name));
    ASSERT_EQ(S_OK, (detail.p->*c.put)(Text("Cubic yards"))) << ErrorText();
    EXPECT_EQ(QStringLiteral("Cubic yards"), TextValue(detail, c.name));
    EXPECT_TRUE(ReadOnly(detail, c.name));
    // By name it is the same setter.
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::INamedProperty>(detail.p)->PutProperty(Text(c.name),
                                                                                          CComVariant(Text("Tons"))));
    EXPECT_EQ(QStringLiteral("Tons"), TextValue(detail, c.name));
    EXPECT_TRUE(ReadOnly(detail, c.name));
    // A refused put changes nothing and leaves the property read-only.
    ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(detail.p)->put_ReadOnly(VARIANT_TRUE));
    // The property is read-only in every step here, so the lock on the object is what makes this
    // put fail.
    EXPECT_EQ(E_FAIL, (detail.p->*c.put)(Text("Feet")));
    EXPECT_EQ(QStringLiteral("Tons"), TextValue(detail, c.name));
    EXPECT_TRUE(ReadOnly(detail, c.name));
  }
}

// ---------------------------------------------------------------------------
// The number of the linked commitment change order.

// Hands the user's security to every object the factory manager makes, as
// the suite's task code does; the user holds every right.
class SecurityLender : public CComObjectRootEx<CComSingleThreadModel>, public IObjectInitializer {
 public:
  VY_COM_INTERFACES(SecurityLender, VY_COM_ENTRY(IObjectInitializer))
  HRESULT InitObject(IUnknown* object) override {
    // Objects that do not ask for security are passed over with S_OK, and so is every object while
    // no security is set. An error from here would be reported for objects that have no need of
    // security.
    CComQIPtr<vyAuthInterfaces::IRequireSecurity> secured(object);
    return secured && security ? secured->SetSecurityManager(security) : S_OK;
  }
  // Filled in after the lender is created and before it is registered with the factory manager, so
  // no object is offered an empty security.
  CComPtr<vyAuthInterfaces::ISecurity> security;
};

TEST_F(Detail, TheCommitmentChangeOrderNumberIsWorkedOutOnceForEachIndex) {
  ASSERT_TRUE(vysuite::RightsStore(Folder()).GrantEveryRight(vysuite::CurrentUserName()));
  CComObject<SecurityLender>* lender = nullptr;
  ASSERT_EQ(S_OK, CComObject<SecurityLender>::CreateInstance(&lender));
  CComPtr<IObjectInitializer> held(lender);
  ASSERT_EQ(S_OK, CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_ALL, &lender->security));
  ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(lender->security.p)->put_DataConnection(Connection()));
  // Registered before the number is first read. Objects get their security as the factory manager
  // makes them, so the commitment objects needed for the lookup must be made after this point.
  ASSERT_EQ(S_OK, FactoryManager()->AddInitializer(Text("SecurityLender"), held));
  InsertRow(CLSID_CommitmentCODataSource, {{"ID", CComVariant(static_cast<LONG>(41))},
                                           {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                           {"Number", CComVariant(Text("CCO-41"))}});
  CComPtr<IChangeEventDetail> detail = NewDetail();
  MakeNew(detail);
  EXPECT_EQ(E_POINTER, detail->get_CommitmentCONumber(nullptr));
  struct Step {
    long index;
    HRESULT result;
    const char* number;
  };
  // A missing order fails the read, which tries again next time; another
  // index is looked up again, the same index is not.
  const Step steps[] = {{0, S_OK, ""}, {41, S_OK, "CCO-41"}, {77, E_FAIL, ""}, {41, S_OK, "CCO-41"}, {0, S_OK, ""}};
  // All steps run on one detail, so each starts with what the last one left behind. Index 41 gives
  // CCO-41, 77 has no row and fails with an empty number, and going back to 41 works again, so the
  // failure leaves nothing stuck. Index 0 means no order: it succeeds with an empty text.
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "index " << step.index);
    Store(detail, {{"CommitmentCOIndex", CComVariant(static_cast<LONG>(step.index))}});
    CComBSTR number;
    EXPECT_EQ(step.result, detail->get_CommitmentCONumber(&number)) << ErrorText();
    EXPECT_EQ(QString::fromLatin1(step.number), number.ToQString());
  }
  Store(detail, {{"CommitmentCOIndex", CComVariant(static_cast<LONG>(41))}});
  CComBSTR number;
  ASSERT_EQ(S_OK, detail->get_CommitmentCONumber(&number));
  // Held, not saved: the detail has not changed for it.
  InsertRow(CLSID_CommitmentCODataSource, {{"ID", CComVariant(static_cast<LONG>(77))},
                                           {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                           {"Number", CComVariant(Text("CCO-77"))}});
  Store(detail, {{"CommitmentCOIndex", CComVariant(static_cast<LONG>(77))}});
  // Any value other than VARIANT_TRUE clears the change marks, including the one left by storing
  // the new index. Whatever is dirty after this can come only from reading the number.
  ASSERT_EQ(S_OK, detail->SetObjectDirty(1));
  // The getter overwrites its out pointer without freeing what was there, so the earlier text has
  // to be released first.
  number.Empty();
  ASSERT_EQ(S_OK, detail->get_CommitmentCONumber(&number)) << ErrorText();
  EXPECT_EQ(QStringLiteral("CCO-77"), number.ToQString());
  VARIANT_BOOL dirty = VARIANT_TRUE;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(detail.p)->IsDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
  EXPECT_EQ(S_OK, FactoryManager()->RemoveInitializer(Text("SecurityLender")));
}

// ---------------------------------------------------------------------------
// The read-only rules.

TEST_F(Detail, TheWholeDetailLockLeavesTheCarriedValuesWritable) {
  const QStringList carried = {QStringLiteral("CEStatus"), QStringLiteral("PricingMethod"),
                               QStringLiteral("HaveEstimatesBeenSent"), QStringLiteral("HasRevenueBeenSent")};
  struct Case {
    VARIANT_BOOL flag;
    bool locked;
  };
  // Only VARIANT_TRUE locks.
  const Case cases[] = {{VARIANT_TRUE, true}, {VARIANT_FALSE, false}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag);
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    CChangeEventDetail* self = DetailObject(detail);
    // The four carried values are locked beforehand and are expected to be locked in every case.
    // Clearing the lock on the whole detail therefore must not unlock them, which shows that the
    // call leaves them alone in both directions.
    for (const QString& name : carried) ASSERT_EQ(S_OK, self->UpdateReadOnlyStatus(CComBSTR(name), true));
    // Puts the detail into the opposite state first, so the call under test has something to
    // change. For the flag 1 the detail starts locked and must end unlocked.
    ASSERT_EQ(S_OK, detail->SetDetailReadOnly(VARIANT_TRUE == c.flag ? VARIANT_FALSE : VARIANT_TRUE));
    EXPECT_EQ(S_OK, detail->SetDetailReadOnly(c.flag));
    int checked = 0;
    for (auto& [name, property] : self->DomainProperties()) {
      const QString text = CComBSTR(name).ToQString();
      EXPECT_EQ(carried.contains(text) || c.locked, property->IsReadOnly()) << text.toStdString();
      ++checked;
    }
    // Guards against a loop that passes because it visited too little. It has to agree with the
    // number of property names checked earlier.
    EXPECT_EQ(108, checked);
  }
  // A locked detail still takes the status its event hands down.
  CComPtr<IChangeEventDetail> detail = NewDetail();
  MakeNew(detail);
  ASSERT_EQ(S_OK, detail->SetDetailReadOnly(VARIANT_TRUE));
  // The status goes through the check that ignores the lock on the whole object and looks only at
  // its own property, while Comments was locked with the rest.
  EXPECT_EQ(S_OK, DetailObject(detail)->put_CEStatus(CES_APPROVED_POSTED));
  EXPECT_EQ(E_FAIL, detail->put_Comments(Text("locked")));
}

// The type is set by hand because VARIANT_BOOL is only another name for short: building the
// variant from VARIANT_TRUE would give a 16-bit integer instead of a boolean.
CComVariant UserTyped() {
  CComVariant flag;
  flag.vt = VT_BOOL;
  flag.boolVal = VARIANT_TRUE;
  return flag;
}

TEST_F(Detail, TheContractItemAndThePricesFollowTheContractTheStatusAndAUnitPriceItem) {
  struct Case {
    const char* contract;
    const char* item;
    EnumCEStatusType status;
    VARIANT_BOOL unitPriceItem;
    bool itemLocked, pricesLocked, userPrice;  // afterwards
  };
  // The item is locked when there is no contract, even if an item is filled in, and when a posted
  // event already has an item. A posted event with a contract but no item stays open so that one
  // can still be given. Approved but only released does not lock. A unit-price item locks both
  // prices and drops the user's own price, and leaves the item itself open.
  const Case cases[] = {
      {"", "", CES_PENDING_1, VARIANT_FALSE, true, false, true},
      {"", "100", CES_PENDING_1, VARIANT_FALSE, true, false, true},
      {"K-1", "", CES_PENDING_1, VARIANT_FALSE, false, false, true},
      {"K-1", "100", CES_APPROVED_RELEASED, VARIANT_FALSE, false, false, true},
      {"K-1", "100", CES_APPROVED_POSTED, VARIANT_FALSE, true, false, true},
      {"K-1", "", CES_APPROVED_POSTED, VARIANT_FALSE, false, false, true},
      {"K-1", "100", CES_PENDING_1, VARIANT_TRUE, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "contract '" << c.contract << "' item '" << c.item << "' status " << c.status
                                    << " unit-price item " << c.unitPriceItem);
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    CChangeEventDetail* self = DetailObject(detail);
    Store(detail, {{"Contract", CComVariant(Text(c.contract))},
                   {"ContractItem", CComVariant(Text(c.item))},
                   {"CEStatus", CComVariant(static_cast<LONG>(c.status))},
                   {"UnitPriceContractItem", CComVariant(static_cast<short>(c.unitPriceItem))},
                   {"UserPrice", UserTyped()}});
    // Each starts in the state the rule must change.
    ASSERT_EQ(S_OK, self->UpdateReadOnlyStatus(Text("ContractItem"), !c.itemLocked));
    for (const char* name : {"UnitPrice", "Price"}) ASSERT_EQ(S_OK, self->UpdateReadOnlyStatus(Text(name), !c.pricesLocked));
    ASSERT_EQ(S_OK, detail->ResetContractItemReadOnlyStatus()) << ErrorText();
    EXPECT_EQ(c.itemLocked, ReadOnly(detail, "ContractItem"));
    EXPECT_EQ(c.pricesLocked, ReadOnly(detail, "UnitPrice"));
    EXPECT_EQ(c.pricesLocked, ReadOnly(detail, "Price"));
    EXPECT_EQ(c.userPrice, FlagSet(detail, "UserPrice"));
  }
  // The user's price cannot be dropped on a read-only detail.
  CComPtr<IChangeEventDetail> detail = NewDetail();
  MakeNew(detail);
  Store(detail, {{"Contract", CComVariant(Text("K-1"))},
                 {"UnitPriceContractItem", CComVariant(static_cast<short>(VARIANT_TRUE))}});
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(detail.p)->put_ReadOnly(VARIANT_TRUE));
  // Dropping the user's price is a write, and the lock on the object refuses it. The reset passes
  // that failure on instead of hiding it.
  EXPECT_EQ(E_FAIL, detail->ResetContractItemReadOnlyStatus());
}

// ---------------------------------------------------------------------------
// The light views of the detail's change event and change order.

class LightViews : public ChangeEventFixture {
 protected:
  void SetUp() override {
    ChangeEventFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here. Without this the rows would be inserted into a fixture that is not ready.
    if (HasFatalFailure()) return;
    // Event 11 belongs to change order 31 and event 12 to none, which covers a detail with and
    // without an order. Event 13 has no row on purpose, for the test of a view that cannot be
    // loaded.
    InsertRow(CLSID_ChangeEventDataSource, {{"ID", CComVariant(static_cast<LONG>(11))},
                                            {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                            {"Number", CComVariant(Text("CE-7"))},
                                            {"ChangeOrderID", CComVariant(static_cast<LONG>(31))}});
    InsertRow(CLSID_ChangeEventDataSource, {{"ID", CComVariant(static_cast<LONG>(12))},
                                            {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                            {"Number", CComVariant(Text("CE-8"))}});
    InsertRow(CLSID_ChangeOrderDataSource, {{"ID", CComVariant(static_cast<LONG>(31))},
                                            {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                            {"Number", CComVariant(Text("CO-3"))}});
  }
  // The event need not exist: 0 stands for no event, and 13 is used before its row is there.
  CComPtr<IChangeEventDetail> DetailOf(long changeEvent) {
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    Store(detail, {{"ChangeEventID", CComVariant(static_cast<LONG>(changeEvent))}});
    return detail;
  }
  // The number of the detail's light change event; `kept` (optional) holds the view.
  static QString EventNumber(IChangeEventDetail* detail, ILightChangeEvent** kept = nullptr) {
    CComPtr<ILightChangeEvent> event;
    EXPECT_EQ(S_OK, detail->GetLightChangeEvent(&event)) << ErrorText();
    CComBSTR number;
    // A detail without an event answers S_OK and no view, so success alone does not mean that
    // there is something to read. The number is then returned empty.
    if (event) {
      EXPECT_EQ(S_OK, event->get_Number(&number));
    }
    // Hands the reference over to the caller, who must release it. Without a place to keep it, the
    // local pointer releases the view on return.
    if (kept) *kept = event.Detach();
    return number.ToQString();
  }
  static QString OrderNumber(IChangeEventDetail* detail) {
    CComPtr<ILightChangeOrder> order;
    EXPECT_EQ(S_OK, detail->GetLightChangeOrder(&order)) << ErrorText();
    CComBSTR number;
    if (order) {
      EXPECT_EQ(S_OK, order->get_Number(&number));
    }
    return number.ToQString();
  }
};

TEST_F(LightViews, ShowTheDetailsEventAndItsChangeOrderUntilTheEventChanges) {
  struct Case {
    long changeEvent;
    const char *event, *order;
  };
  const Case cases[] = {{11, "CE-7", "CO-3"}, {12, "CE-8", ""}, {0, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "change event " << c.changeEvent);
    CComPtr<IChangeEventDetail> detail = DetailOf(c.changeEvent);
    CComPtr<ILightChangeEvent> first, second;
    EXPECT_EQ(QString::fromLatin1(c.event), EventNumber(detail, &first));
    EXPECT_EQ(QString::fromLatin1(c.event), EventNumber(detail, &second));
    // The same object twice means that the view is loaded once and kept. Both pointers still hold
    // their references here, so a new view could not have ended up at the address of a freed one.
    // For event 0 both are null.
    EXPECT_EQ(first.p, second.p);
    EXPECT_EQ(QString::fromLatin1(c.order), OrderNumber(detail));
  }
  CComPtr<IChangeEventDetail> detail = DetailOf(12);
  // Reads the order while the event is still 12, so that the detail has looked its views up before
  // the move. Only then does the next put prove that old views are dropped: the order goes from
  // none to CO-3.
  EXPECT_EQ(QStringLiteral(""), OrderNumber(detail));
  ASSERT_EQ(S_OK, detail->put_ChangeEventID(11)) << ErrorText();
  EXPECT_EQ(QStringLiteral("CE-7"), EventNumber(detail));
  EXPECT_EQ(QStringLiteral("CO-3"), OrderNumber(detail));
  // A refused move keeps the views.
  ASSERT_EQ(S_OK, DetailObject(detail)->UpdateReadOnlyStatus(Text("ChangeEventID"), true));
  // The refusal must come before the views are let go and before the event changes, so the detail
  // still shows CE-7.
  EXPECT_EQ(E_FAIL, detail->put_ChangeEventID(12));
  EXPECT_EQ(QStringLiteral("CE-7"), EventNumber(detail));
}

// The order is found through the event, so a missing event fails both views. The failure is not
// remembered: once row 13 exists, the same detail loads CE-9 without being told of it.
TEST_F(LightViews, AViewThatCannotBeLoadedIsNotKept) {
  CComPtr<IChangeEventDetail> detail = DetailOf(13);
  CComPtr<ILightChangeEvent> event;
  EXPECT_EQ(E_FAIL, detail->GetLightChangeEvent(&event));
  EXPECT_FALSE(event);
  CComPtr<ILightChangeOrder> order;
  EXPECT_EQ(E_FAIL, detail->GetLightChangeOrder(&order));
  InsertRow(CLSID_ChangeEventDataSource, {{"ID", CComVariant(static_cast<LONG>(13))},
                                          {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                          {"Number", CComVariant(Text("CE-9"))}});
  EXPECT_EQ(QStringLiteral("CE-9"), EventNumber(detail));
  EXPECT_EQ(E_POINTER, detail->GetLightChangeEvent(nullptr));
  EXPECT_EQ(E_POINTER, detail->GetLightChangeOrder(nullptr));
}

TEST_F(LightViews, TheNumberOfAnyChangeEventIsReadByItsId) {
  CComPtr<IChangeEventDetail> detail = DetailOf(0);
  struct Case {
    long id;
    bool out;
    HRESULT result;
    const char* number;
  };
  // Arguments are checked before any lookup, so ID 0 and a missing out pointer give E_INVALIDARG
  // along with the method's name as error text. ID 99 is a proper ID without a row and gives
  // E_FAIL. In both kinds of failure the number stays empty.
  const Case cases[] = {{11, true, S_OK, "CE-7"},
                        {12, true, S_OK, "CE-8"},
                        {99, true, E_FAIL, ""},
                        {0, true, E_INVALIDARG, ""},
                        {11, false, E_INVALIDARG, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << (c.out ? "" : " without an out pointer"));
    CComBSTR number;
    EXPECT_EQ(c.result, detail->GetChangeEventNumberFromID(c.id, c.out ? &number : nullptr));
    EXPECT_EQ(QString::fromLatin1(c.number), number.ToQString());
    if (c.result == E_INVALIDARG) {
      EXPECT_EQ("CChangeEventDetail::GetChangeEventNumberFromID()", ErrorText());
    }
  }
  // Not kept: the detail's own view is still that of its own event.
  EXPECT_EQ(QString(), EventNumber(detail));
}

}  // namespace
}  // namespace changeeventtest
