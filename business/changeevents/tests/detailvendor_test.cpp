// A lump-sum quote goes to the cost type the vendor's commitments on the
// job name: material for purchase orders, subcontract for subcontracts,
// neither when the vendor has both or none.  A person of a company stands
// for the company.
#include "detailtesthelpers.h"

#include "com/registrar.h"
#include "suite/jobcostdata/fixture.h"
#include "testsupport/testenv.h"

#include <QDir>

namespace changeeventtest {
namespace {

constexpr char kVendors[] = R"([contacts]
ID     | Name              | Type | RelatedID
C-ELEC | Volt Electrical   | 1    |
C-CONC | Grey Concrete     | 1    |
C-BOTH | Allround Supplies | 1    |
C-NONE | Idle Trading      | 1    |
P-ELEC | Ada Sparks        | 2    | C-ELEC

[vendors]
VendorID | ContactID | TaxGroup | CostCodeID | CategoryID
V-ELEC   | C-ELEC    |          |            |
V-CONC   | C-CONC    |          |            |
V-BOTH   | C-BOTH    |          |            |
V-NONE   | C-NONE    |          |            |

[commitments]
CommitmentID | Type | VendorID | Number | JobID | Description
SC-001       | 1    | V-ELEC   | 1      | J-100 | Electrical subcontract
PO-002       | 2    | V-CONC   | 2      | J-100 | Concrete supply
SC-003       | 1    | V-BOTH   | 3      | J-100 | Fit-out
PO-004       | 2    | V-BOTH   | 4      | J-100 | Fit-out material
PO-005       | 2    | V-NONE   | 5      | J-200 | Another job's order
)";

class DetailVendor : public DetailRulesFixture {
 protected:
  void SetUp() override {
    DetailRulesFixture::SetUp();
    for (const char* server : {"vyAddressBook.so", "vyAPBusiness.so"}) {
      ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(server))));
    }
    const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kVendors));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }
  static CComVariant VendorXml(const char* id) {
    if (!*id) return CComVariant("");
    return CComVariant(QStringLiteral(R"(<Contacts><ContactList><Contact Id="%1" Name=""/></ContactList></Contacts>)")
                           .arg(QString::fromLatin1(id)));
  }
};

TEST_F(DetailVendor, ALumpSumQuoteGoesWhereTheVendorsCommitmentsOnTheJobSendIt) {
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
    EXPECT_EQ(c.material + c.subcontractAmount > 0.0, priced == VARIANT_TRUE);
  }
}

}  // namespace
}  // namespace changeeventtest
