// A detail's vendor, commitment and contract item.  A lump-sum quote goes
// to the cost type the vendor's commitments on the job name: material for
// purchase orders, subcontract for subcontracts, neither when the vendor has
// both or none.  A person of a company stands for the company.  A commitment
// brings its vendor to a line without one and must be the vendor's on a line
// with one; a vendor picks its only commitment on the job and extra.  A
// unit-price contract item fixes a time-and-material line's unit price.
#include "detailtesthelpers.h"

#include "business/commitments/ICommitmentCODetail.h"
#include "com/registrar.h"
#include "core/contacts/xmldocuments.h"
#include "suite/companysettings.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "suite/options.h"
#include "suite/vyObjectFactory.h"
#include "testsupport/testenv.h"

#include <QDir>
#include <QSet>

namespace changeeventtest {
namespace {

// The tables chain together: a commitment names a payables vendor, which names an address book
// contact, and a person names a company through RelatedID. SC-001 leads to V-ELEC and on to
// C-ELEC, which P-ELEC also reaches. V-NOAB has no contact, so SC-007 leads nowhere. Rows without
// a last column have no extra.
constexpr char kVendors[] = R"([contacts]
ID     | Name              | Type | RelatedID
C-ELEC | Volt Electrical   | 1    |
C-CONC | Grey Concrete     | 1    |
C-BOTH | Allround Supplies | 1    |
C-NONE | Idle Trading      | 1    |
C-EXTR | Phase Works       | 1    |
P-ELEC | Ada Sparks        | 2    | C-ELEC

[vendors]
VendorID | ContactID | TaxGroup | CostCodeID | CategoryID
V-ELEC   | C-ELEC    |          |            |
V-CONC   | C-CONC    |          |            |
V-BOTH   | C-BOTH    |          |            |
V-NONE   | C-NONE    |          |            |
V-EXTR   | C-EXTR    |          |            |
V-NOAB   |           |          |            |

[commitments]
CommitmentID | Type | VendorID | Number | JobID | Description         | ExtraID
SC-001       | 1    | V-ELEC   | 1      | J-100 | Electrical subcontract |
PO-002       | 2    | V-CONC   | 2      | J-100 | Concrete supply     |
SC-003       | 1    | V-BOTH   | 3      | J-100 | Fit-out             |
PO-004       | 2    | V-BOTH   | 4      | J-100 | Fit-out material    |
PO-005       | 2    | V-NONE   | 5      | J-200 | Another job's order |
PO-006       | 2    | V-EXTR   | 6      | J-100 | Phase one order     | E1
SC-007       | 1    | V-NOAB   | 7      | J-200 | Unlisted vendor     |
)";

// Loads the vendor tables for every test and builds lines on job J-100. The tests store a starting
// state directly, call one method of the detail, and read the properties or the job's contact
// table afterwards.
class DetailVendor : public DetailRulesFixture {
 protected:
  void SetUp() override {
    DetailRulesFixture::SetUp();
    // Both libraries must be registered before a test follows a commitment to its vendor. The
    // first one that fails ends SetUp, and the body is not run.
    for (const char* server : {"vyAddressBook.so", "vyAPBusiness.so"}) {
      ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(server))));
    }
    const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kVendors));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }
  // The contact's name is left blank on purpose. A vendor that a test stored reads back as
  // "C-ELEC/", while one taken from a commitment reads "C-ELEC/Volt Electrical", so the two can be
  // told apart.
  static CComVariant VendorXml(const char* id) {
    // No vendor is an empty property, not a list that holds a blank contact.
    if (!*id) return CComVariant("");
    return CComVariant(QStringLiteral(R"(<Contacts><ContactList><Contact Id="%1" Name=""/></ContactList></Contacts>)")
                           .arg(QString::fromLatin1(id)));
  }
  // A new amount line on job J-100 of contract K-1.
  CComPtr<IChangeEventDetail> Line(EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_LUMPSUM) {
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    // The job index 1 and J-100 name the same job. The pricing method is stored with them because
    // the contract item rules depend on it.
    Store(detail, {{"PricingMethod", CComVariant(static_cast<LONG>(pricing))},
                   {"QZJobID", CComVariant(static_cast<LONG>(1))},
                   {"JCJobID", CComVariant("J-100")},
                   {"Contract", CComVariant("K-1")}});
    // The contract frees the contract item, as putting it would.
    EXPECT_EQ(S_OK, detail->ResetContractItemReadOnlyStatus()) << ErrorText();
    return detail;
  }
  // Contract items can prefill a price only with this option on. A time-and-material line with
  // item 100 is valid for prefill with it and not without it.
  void InstallContracts() { ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("CN"), true)); }
  // The contacts on the job's list.
  QSet<QString> JobContacts() const {
    // Reads the stored table instead of asking the detail, so it shows what was really written.
    // JobIndex 1 is the job that Line puts its details on. A set is returned because the order of
    // the rows does not matter to the tests.
    QSet<QString> ids;
    const auto rows = vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kProjectJobContacts))
                          .Select({{QStringLiteral("JobIndex"), vyioValue::FromInteger(1)}});
    for (const auto& row : rows) ids.insert(row.Text(QStringLiteral("ContactID")));
    return ids;
  }
};

// The first contact of a contacts property, as "id/name".
QString FirstContact(IUnknown* detail, const char* name) {
  // Text that does not load and a list without a first contact both give a null string, which
  // compares equal to the "" the cases expect for no vendor.
  CContactsXML contacts;
  QString id, contactName;
  if (!contacts.LoadXML(TextValue(detail, name)) || !contacts.GetContact(0, &id, &contactName)) return QString();
  return id + QLatin1Char('/') + contactName;
}

bool PropertyReadOnly(IUnknown* detail, const char* name) {
  return DetailObject(detail)->GetDomainProperty(Text(name))->IsReadOnly();
}

// Sets the mark on the property objects themselves, so a test can lock a property without going
// through the method it is about to call.
void MakeReadOnly(IUnknown* detail, std::initializer_list<const char*> names) {
  for (const char* name : names) DetailObject(detail)->GetDomainProperty(Text(name))->SetReadOnly(true);
}

// The value is converted to a 32-bit integer before lVal is read, because the variant may hold its
// number in another type and the union member would then be misread.
long LongValue(IUnknown* detail, const char* name) {
  CComVariant value;
  EXPECT_EQ(S_OK, DetailObject(detail)->GetDomainPropertyValue(QString::fromLatin1(name), &value));
  EXPECT_EQ(S_OK, value.ChangeType(VT_I4)) << name;
  return value.lVal;
}

TEST_F(DetailVendor, ALumpSumQuoteGoesWhereTheVendorsCommitmentsOnTheJobSendIt) {
  // The flags say which kinds of commitment the vendor has on J-100, and the amounts say where a
  // quote of 500 lands. C-CONC has only the purchase order PO-002, so 500 goes to material. C-BOTH
  // has SC-003 and PO-004, and C-NONE has an order on J-200 only, so neither amount is filled for
  // them.
  struct Case {
    const char* vendor;
    bool purchaseOrder;
    bool subcontract;
    double material;
    double subcontractAmount;
  } cases[] = {
      {"C-ELEC", false, true, 0.0, 500.0},
      {"P-ELEC", false, true, 0.0, 500.0},
      {"C-CONC", true, false, 500.0, 0.0},
      {"C-BOTH", true, true, 0.0, 0.0},
      {"C-NONE", false, false, 0.0, 0.0},
      {"", false, false, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    Store(detail, {{"PricingMethod", CComVariant(static_cast<LONG>(CE_PRICINGMETHODTYPE_LUMPSUM))},
                   {"QZJobID", CComVariant(static_cast<LONG>(1))},
                   {"JCJobID", CComVariant("J-100")},
                   {"VendorContact", VendorXml(c.vendor)}});
    // Five is neither VARIANT_TRUE nor VARIANT_FALSE, so the comparisons hold only if the method
    // writes both answers, also when it finds nothing.
    VARIANT_BOOL purchaseOrder = 5;
    VARIANT_BOOL subcontract = 5;
    ASSERT_EQ(S_OK, detail->DoesJobHavePOorSubcontract(&purchaseOrder, &subcontract)) << ErrorText();
    EXPECT_EQ(c.purchaseOrder ? VARIANT_TRUE : VARIANT_FALSE, purchaseOrder);
    EXPECT_EQ(c.subcontract ? VARIANT_TRUE : VARIANT_FALSE, subcontract);
    ASSERT_EQ(S_OK, detail->put_QuoteAmount(500.0)) << ErrorText();
    EXPECT_DOUBLE_EQ(c.material, Amount(detail, "MaterialPriceAmount"));
    EXPECT_DOUBLE_EQ(c.subcontractAmount, Amount(detail, "SubcontractPriceAmount"));
    VARIANT_BOOL priced = VARIANT_FALSE;
    ASSERT_EQ(S_OK, detail->DoesLSPriceDataExist(&priced));
    // Price data exists only where the quote was placed. For C-BOTH the quote of 500 was accepted,
    // yet no price data is reported because neither cost type received it.
    EXPECT_EQ(c.material + c.subcontractAmount > 0.0, priced == VARIANT_TRUE);
  }
}

TEST_F(DetailVendor, ACommitmentMatchesTheVendorWhoseAddressBookEntryItsPayablesVendorIs) {
  // The match runs from the commitment to its payables vendor and on to that vendor's contact.
  // SC-001 gives C-ELEC, and P-ELEC matches because its company is C-ELEC. Once a vendor is given,
  // a chain that breaks on the way is a mismatch and not an error.
  const struct {
    const char* what;
    const char* commitment;
    CComVariant vendor;
    VARIANT_BOOL matches;
  } cases[] = {
      {"the commitment's vendor", "SC-001", VendorXml("C-ELEC"), VARIANT_TRUE},
      {"a person of the commitment's vendor", "SC-001", VendorXml("P-ELEC"), VARIANT_TRUE},
      {"another vendor's commitment", "PO-002", VendorXml("C-ELEC"), VARIANT_FALSE},
      {"a commitment job cost does not know", "NO-SUCH", VendorXml("C-ELEC"), VARIANT_FALSE},
      {"a commitment whose vendor is in no address book", "SC-007", VendorXml("C-ELEC"), VARIANT_FALSE},
      // Nothing to disagree with: a definite answer, whatever the caller held.
      {"a vendor list that names no contact", "PO-002", CComVariant("<Contacts/>"), VARIANT_TRUE},
      {"no vendor", "PO-002", CComVariant(""), VARIANT_TRUE},
  };
  // One line serves all cases, because the commitment and the vendor are both passed as arguments
  // and the line itself stores neither.
  CComPtr<IChangeEventDetail> detail = Line();
  for (const auto& c : cases) {
    VARIANT_BOOL matches = 5;
    // The string is read straight from the variant, so every vendor in the table has to be a text
    // variant, the empty one included.
    ASSERT_EQ(S_OK, detail->DoesCommitmentMatchVendor(Text(c.commitment), c.vendor.bstrVal, &matches))
        << c.what << ": " << ErrorText();
    EXPECT_EQ(c.matches, matches) << c.what;
  }
  // A missing result pointer gives E_FAIL here, whereas ValidateContractItemForPrefill answers
  // E_POINTER.
  EXPECT_EQ(E_FAIL, detail->DoesCommitmentMatchVendor(Text("SC-001"), VendorXml("C-ELEC").bstrVal, nullptr));
}

TEST_F(DetailVendor, ACommitmentBringsItsVendorToALineWithoutOneAndMustBeTheVendorsOtherwise) {
  // The same unknown commitment is treated in two ways. NO-SUCH is stored on a line without a
  // vendor, as there is nothing to contradict, and refused on a line with C-ELEC, as it cannot be
  // shown to match.
  const struct {
    const char* what;
    const char* vendor;
    const char* commitment;
    bool stored;
    const char* vendorAfter;  // "id/name" of the first contact
    const char* payablesAfter;
  } cases[] = {
      {"no vendor takes the commitment's", "", "SC-001", true, "C-ELEC/Volt Electrical", "V-ELEC"},
      {"no vendor and a commitment job cost does not know", "", "NO-SUCH", true, "", "KEPT"},
      {"no vendor and a vendor in no address book", "", "SC-007", true, "", "KEPT"},
      {"the vendor's own commitment", "C-ELEC", "SC-001", true, "C-ELEC/", "KEPT"},
      {"the commitment of a person's company", "P-ELEC", "SC-001", true, "P-ELEC/", "KEPT"},
      {"another vendor's commitment", "C-ELEC", "PO-002", false, "C-ELEC/", "KEPT"},
      {"a commitment job cost does not know", "C-ELEC", "NO-SUCH", false, "C-ELEC/", "KEPT"},
  };
  for (const auto& c : cases) {
    CComPtr<IChangeEventDetail> detail = Line();
    // OLD and KEPT are markers that no table contains. Finding one afterwards proves that the
    // property was left alone, not rewritten with an equal value.
    Store(detail, {{"VendorContact", VendorXml(c.vendor)},
                   {"APVendorID", CComVariant("KEPT")},
                   {"CommittmentNumber", CComVariant("OLD")}});
    const HRESULT hr = detail->put_CommittmentNumber(Text(c.commitment));
    if (c.stored) {
      EXPECT_EQ(S_OK, hr) << c.what << ": " << ErrorText();
    } else {
      EXPECT_TRUE(FAILED(hr)) << c.what;
    }
    // A refused commitment must leave the former number in place, so the failure may not come
    // after the new value was stored.
    EXPECT_EQ(QString::fromLatin1(c.stored ? c.commitment : "OLD"), TextValue(detail, "CommittmentNumber")) << c.what;
    EXPECT_EQ(QString::fromUtf8(c.vendorAfter), FirstContact(detail, "VendorContact")) << c.what;
    // The payables vendor changes only when the line takes over the commitment's vendor. A line
    // that already had the right vendor keeps KEPT, although SC-001 would lead to V-ELEC.
    EXPECT_EQ(QString::fromLatin1(c.payablesAfter), TextValue(detail, "APVendorID")) << c.what;
  }
}

TEST_F(DetailVendor, TheCommitmentPrefillKeepsAMatchOrTakesTheVendorsOnlyCommitmentOnTheJobAndExtra) {
  // A commitment that matches the vendor stays, even where the vendor has several: C-BOTH keeps
  // SC-003. Otherwise the search needs exactly one hit on job and extra. C-EXTR finds PO-006 with
  // extra E1 and nothing with an empty extra, because an empty extra does not stand for any extra.
  // C-GHOST is in none of the tables, which clears both properties.
  const struct {
    const char* what;
    const char* vendor;
    const char* extra;
    const char* commitment;
    const char* commitmentAfter;
    const char* payablesAfter;
  } cases[] = {
      {"the vendor's only commitment", "C-ELEC", "", "", "SC-001", "V-ELEC"},
      {"the only commitment of a person's company", "P-ELEC", "", "", "SC-001", "V-ELEC"},
      {"another vendor's commitment gives way", "C-ELEC", "", "PO-002", "SC-001", "V-ELEC"},
      {"a matching commitment stays", "C-BOTH", "", "SC-003", "SC-003", "KEPT"},
      {"two commitments clear another vendor's", "C-BOTH", "", "PO-002", "", "V-BOTH"},
      {"a vendor with commitments on other jobs only", "C-NONE", "", "", "", "V-NONE"},
      {"the commitment of the line's extra", "C-EXTR", "E1", "", "PO-006", "V-EXTR"},
      {"none without that extra", "C-EXTR", "", "", "", "V-EXTR"},
      {"a vendor payables does not know", "C-GHOST", "", "PO-002", "", ""},
      {"no vendor changes nothing", "", "", "PO-002", "PO-002", "KEPT"},
  };
  for (const auto& c : cases) {
    CComPtr<IChangeEventDetail> detail = Line();
    // The commitment is stored directly because some pairs could not be put: put_CommittmentNumber
    // refuses PO-002 on a line whose vendor is C-ELEC, and that is the starting point of the third
    // case.
    Store(detail, {{"VendorContact", VendorXml(c.vendor)},
                   {"Extra", CComVariant(c.extra)},
                   {"APVendorID", CComVariant("KEPT")},
                   {"CommittmentNumber", CComVariant(c.commitment)}});
    ASSERT_EQ(S_OK, detail->PrefillCommitmentNumber()) << c.what << ": " << ErrorText();
    EXPECT_EQ(QString::fromLatin1(c.commitmentAfter), TextValue(detail, "CommittmentNumber")) << c.what;
    // The payables vendor follows the search and not its success. C-NONE ends without a commitment
    // but with V-NONE, while a matching commitment or a missing vendor leaves KEPT untouched.
    EXPECT_EQ(QString::fromLatin1(c.payablesAfter), TextValue(detail, "APVendorID")) << c.what;
  }
}

TEST_F(DetailVendor, AContractItemIsClassifiedByTheLinesPricingAndTheItemsBilling) {
  InstallContracts();
  // Item 100 is the unit-price item. It is an error on a lump-sum line, a prefill on a
  // time-and-material line and neutral when the pricing is unknown. Item 999 is not reported as
  // unknown here, it merely prefills nothing.
  const struct {
    EnumCEPricingMethodType pricing;
    const char* item;
    EnumQZCIValidation validation;
  } cases[] = {
      {CE_PRICINGMETHODTYPE_LUMPSUM, "100", qzciINVALID_UNITPRICE_LUMPSUM_ERROR},
      {CE_PRICINGMETHODTYPE_LUMPSUM, "200", qzciVALID_NO_PREFILL},
      {CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, "100", qzciVALID_FOR_PREFILL},
      {CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, "200", qzciVALID_NO_PREFILL},
      {CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, "999", qzciVALID_NO_PREFILL},
      {CE_PRICINGMETHODTYPE_UNKNOWN, "100", qzciVALID_NO_PREFILL},
  };
  for (const auto& c : cases) {
    CComPtr<IChangeEventDetail> detail = Line(c.pricing);
    // Starts at a value that no row expects, so an answer the method failed to write would be
    // noticed.
    EnumQZCIValidation validation = qzciINVALID;
    ASSERT_EQ(S_OK, detail->ValidateContractItemForPrefill(CComVariant(c.item), &validation)) << ErrorText();
    EXPECT_EQ(c.validation, validation) << c.pricing << " " << c.item;
  }
  CComPtr<IChangeEventDetail> detail = Line(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL);
  EXPECT_EQ(E_POINTER, detail->ValidateContractItemForPrefill(CComVariant("100"), nullptr));
  EXPECT_FALSE(ErrorText().empty());
}

TEST_F(DetailVendor, WithoutContractsNoContractItemPrefillsThePrice) {
  // The option is switched off explicitly, so the result does not depend on the fixture's default.
  // The pricing and item below are the pair that is valid for prefill when contracts are
  // installed.
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), QStringLiteral("CN"), false));
  CComPtr<IChangeEventDetail> detail = Line(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL);
  EnumQZCIValidation validation = qzciINVALID;
  ASSERT_EQ(S_OK, detail->ValidateContractItemForPrefill(CComVariant("100"), &validation)) << ErrorText();
  EXPECT_EQ(qzciVALID_NO_PREFILL, validation);
}

TEST_F(DetailVendor, ANewUnitPriceContractItemFixesTheUnitPriceAndAnyOtherFreesIt) {
  InstallContracts();
  // The first case must take the item's price of 12.5 and lock it. The others must keep the price
  // of 3 and undo the lock, also when the item is simply removed.
  const struct {
    const char* what;
    EnumCEPricingMethodType pricing;
    const char* item;
    double unitPrice;
    bool fixed;
  } cases[] = {
      {"a unit-price item on a time-and-material line", CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, "100", 12.5, true},
      {"a unit-price item on a lump-sum line", CE_PRICINGMETHODTYPE_LUMPSUM, "100", 3.0, false},
      {"no item", CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, "", 3.0, false},
  };
  for (const auto& c : cases) {
    CComPtr<IChangeEventDetail> detail = Line(c.pricing);
    // The stored item differs from each item put below, since putting an equal one prefills
    // nothing. The flags start set so that the cases that free the price have something to clear.
    Store(detail, {{"ContractItem", CComVariant("OLD")},
                   {"UnitPrice", CComVariant(3.0)},
                   {"UserPrice", CComVariant(true)},
                   {"UnitPriceContractItem", CComVariant(true)}});
    // Both prices start locked. The two freeing cases must unlock them, and the fixing case must
    // still bring in 12.5 although UnitPrice is read-only at that moment.
    MakeReadOnly(detail, {"UnitPrice", "Price"});
    ASSERT_EQ(S_OK, detail->put_ContractItem(Text(c.item))) << c.what << ": " << ErrorText();
    EXPECT_EQ(QString::fromLatin1(c.item), TextValue(detail, "ContractItem")) << c.what;
    EXPECT_DOUBLE_EQ(c.unitPrice, Amount(detail, "UnitPrice")) << c.what;
    EXPECT_EQ(c.fixed, FlagSet(detail, "UnitPriceContractItem")) << c.what;
    EXPECT_EQ(c.fixed, PropertyReadOnly(detail, "UnitPrice")) << c.what;
    EXPECT_EQ(c.fixed, PropertyReadOnly(detail, "Price")) << c.what;
    // A price that comes from the contract item is no longer one the user typed, so the user's
    // mark has to go with it.
    if (c.fixed) {
      EXPECT_FALSE(FlagSet(detail, "UserPrice")) << c.what;
    }
  }
}

TEST_F(DetailVendor, PuttingTheSameContractItemAgainPrefillsNothing) {
  InstallContracts();
  CComPtr<IChangeEventDetail> detail = Line(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL);
  // The price of 3 differs from the item's 12.5, so a prefill that ran in spite of the unchanged
  // item would show.
  Store(detail, {{"ContractItem", CComVariant("100")}, {"UnitPrice", CComVariant(3.0)}});
  ASSERT_EQ(S_OK, detail->put_ContractItem(Text("100"))) << ErrorText();
  EXPECT_DOUBLE_EQ(3.0, Amount(detail, "UnitPrice"));
  EXPECT_FALSE(FlagSet(detail, "UnitPriceContractItem"));
  EXPECT_FALSE(PropertyReadOnly(detail, "UnitPrice"));
}

TEST_F(DetailVendor, TheUnitPriceItemFlagIsCheckedOnlyWhenItChanges) {
  CComPtr<IChangeEventDetail> detail = Line();
  CChangeEventDetail* object = DetailObject(detail);
  ASSERT_EQ(S_OK, object->put_UnitPriceContractItem(VARIANT_TRUE)) << ErrorText();
  EXPECT_TRUE(FlagSet(detail, "UnitPriceContractItem"));
  // The lock separates the two puts below. Repeating the stored value succeeds because nothing
  // changes, while a different value reaches the check, fails and leaves the flag set.
  MakeReadOnly(detail, {"UnitPriceContractItem"});
  EXPECT_EQ(S_OK, object->put_UnitPriceContractItem(VARIANT_TRUE));
  EXPECT_TRUE(FAILED(object->put_UnitPriceContractItem(VARIANT_FALSE)));
  EXPECT_TRUE(FlagSet(detail, "UnitPriceContractItem"));
}

TEST_F(DetailVendor, RemovingTheCommitmentChangeOrderLinkClearsItOnBothSides) {
  // One commitment change order detail serves all the cases. It is made new before use, and each
  // round links it to that round's own line.
  CComPtr<ICommitmentCODetail> linked;
  ASSERT_EQ(S_OK, CComQIPtr<IObjectFactory>(FactoryManager())
                      ->CreateObject(CLSID_CommitmentCODetail, IIDOf<ICommitmentCODetail>,
                                     reinterpret_cast<void**>(&linked)));
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(linked.p)->New()) << ErrorText();
  ICommitmentCODetail* none = nullptr;
  ICommitmentCODetail* given = linked;
  // The argument is a pointer to a pointer, so "nothing to unlink" can arrive in two forms, a null
  // argument or the address of a null pointer. Both must still clear the line's own side.
  const struct {
    const char* what;
    ICommitmentCODetail** detail;
  } cases[] = {{"no pointer", nullptr}, {"a pointer to none", &none}, {"the linked detail", &given}};
  for (const auto& c : cases) {
    CComPtr<IChangeEventDetail> detail = Line();
    Store(detail, {{"CommitmentCOIndex", CComVariant(static_cast<LONG>(3))},
                   {"CommitmentCODetailIndex", CComVariant(static_cast<LONG>(4))},
                   {"CommitmentCONumber", CComVariant("CCO-7")}});
    LONG id = 0;
    ASSERT_EQ(S_OK, detail->get_ID(&id));
    // The link is renewed in every round. Without it, the comparison at the end would read the id
    // of an earlier line.
    ASSERT_EQ(S_OK, linked->put_ChangeRequestDetailID(id)) << ErrorText();
    ASSERT_EQ(S_OK, detail->RemoveCommitmentCOLink(c.detail)) << c.what << ": " << ErrorText();
    EXPECT_EQ(0, LongValue(detail, "CommitmentCOIndex")) << c.what;
    EXPECT_EQ(0, LongValue(detail, "CommitmentCODetailIndex")) << c.what;
    EXPECT_EQ(QString(), TextValue(detail, "CommitmentCONumber")) << c.what;
    EXPECT_TRUE(PropertyReadOnly(detail, "CommitmentCONumber")) << c.what;
    LONG stillLinked = -1;
    ASSERT_EQ(S_OK, linked->get_ChangeRequestDetailID(&stillLinked));
    // The other side is cleared to 0 only when the linked detail was handed in. In the first two
    // cases the method is given no object to change, so the line's id remains there.
    EXPECT_EQ(c.detail == &given ? 0 : id, stillLinked) << c.what;
  }
}

TEST_F(DetailVendor, ALinkThatCannotBeClearedIsReported) {
  CComPtr<IChangeEventDetail> detail = Line();
  Store(detail, {{"CommitmentCOIndex", CComVariant(static_cast<LONG>(3))},
                 {"CommitmentCONumber", CComVariant("CCO-7")}});
  // Locking the index makes the clearing fail partway. The error must reach the caller, the index
  // must still be 3, and the number must be read-only even so.
  MakeReadOnly(detail, {"CommitmentCOIndex"});
  EXPECT_TRUE(FAILED(detail->RemoveCommitmentCOLink(nullptr)));
  EXPECT_EQ(3, LongValue(detail, "CommitmentCOIndex"));
  EXPECT_TRUE(PropertyReadOnly(detail, "CommitmentCONumber"));
}

TEST_F(DetailVendor, TheVendorAndOtherContactsJoinTheJobsContactListAsTheyAreWritten) {
  CComPtr<IChangeEventDetail> detail = Line();
  // The first entry has no id and must be skipped, as its name is not a key the job's list could
  // use. The last has a Cyrillic id and name, to show that the text reaches the table without
  // loss.
  const QString others = QStringLiteral(
      R"(<Contacts><ContactList><Contact Id="" Name="Nobody"/><Contact Id="C-CONC" Name="Grey Concrete"/>)"
      R"(<Contact Id="К-7" Name="Кира"/></ContactList></Contacts>)");
  Store(detail, {{"VendorContact", VendorXml("C-ELEC")}, {"MiscContact", CComVariant(others)}});
  CComPtr<IUnknown> job;
  ASSERT_EQ(S_OK, DetailObject(detail)->GetJobObject(&job));
  ASSERT_TRUE(job);
  // The list is read beforehand because the job may already have contacts. The final comparison
  // then covers both sides: the three ids are added and nothing else appears or disappears.
  const QSet<QString> before = JobContacts();
  ASSERT_EQ(S_OK, detail->AddContactsToJobContactCollection(job)) << ErrorText();
  const QSet<QString> added{QStringLiteral("C-ELEC"), QStringLiteral("C-CONC"), QStringLiteral("К-7")};
  EXPECT_EQ(before + added, JobContacts());
}

TEST_F(DetailVendor, AJobThatTakesNoContactsIsReportedAndAMissingJobRefused) {
  CComPtr<IChangeEventDetail> detail = Line();
  // The line has no contacts yet, so a null job is refused before the contacts are looked at.
  EXPECT_EQ(E_POINTER, detail->AddContactsToJobContactCollection(nullptr));
  // A working object that is not a job. It passes the null check, so the error can come only from
  // asking it for the job's interface, which happens once the line has a contact to add.
  CComPtr<vyComUtils::IStringCollection> notAJob;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &notAJob));
  // Without contacts the job is not asked.
  EXPECT_EQ(S_OK, detail->AddContactsToJobContactCollection(notAJob));
  Store(detail, {{"VendorContact", VendorXml("C-ELEC")}});
  EXPECT_EQ(E_NOINTERFACE, detail->AddContactsToJobContactCollection(notAJob));
  EXPECT_EQ("CChangeEventDetail::AddContactsToJobContactCollection - Failed to add contacts to job contact list.",
            ErrorText());
}

}  // namespace
}  // namespace changeeventtest
