#include "jobcostsample.h"

#include "suite/jobcostdata/fixture.h"

#include <gtest/gtest.h>

namespace suitetest {

const char kSampleJobCost[] = R"(# Two jobs: J-100 bills by contract and uses the new change-order method.
[jobs]
JobIndex | JobID | Name            | BillingMethod | BillingLevel | Dual | NewCOMethod | ContactID | TaxGroup2 | TaxGroup3 | RevisedCompletionDate | ToContactID | FromContactID
1        | J-100 | Harbour Offices | 2             | 1            | 1    | 1           | C-001     | ST        | ST        | 46000                 | P-010       | C-001
2        | J-200 | Mill Lofts      | 1             | 0            | 0    | 0           | C-002     |           |           | 0                     |             |

[jobcontacts]
JobIndex | ContactID
1        | C-001

[extras]
JobID | ExtraID | Description
J-100 | E1      | Phase one

[costcodes]
JobID | ExtraID | CostCodeID | Description   | ProductionUnits | UnitOfMeasure | CostType
J-100 |         | 01-100     | Concrete      | CY              | CY            | 2
J-100 |         | 02-200     | Framing labor | HR              | HR            | 1
J-100 | E1      | 03-300     | Electrical    | LS              | LS            | 3

[categories]
JobID | ExtraID | CostCodeID | CategoryID | Description | UnitOfMeasure | CostType
J-100 |         | 01-100     | M          | Material    | CY            | 2
J-100 |         | 01-100     | L          | Labor       | HR            | 1

[stdcostcodes]
STDCostCodeID | Description | ProductionUnits
01-100        | Concrete    | CY
09-900        | Painting    | SF

[stdcategories]
STDCategoryID | Description | UnitOfMeasure | CostType
L             | Labor       | HR            | 1
M             | Material    | EA            | 2
S             | Subcontract | LS            | 3

[commitments]
CommitmentID | Type | VendorID | Number | JobID | Description
SC-001       | 1    | V-ELEC   | 1      | J-100 | Electrical subcontract
PO-002       | 2    | V-CONC   | 2      | J-100 | Concrete supply

[commitmentitems]
CommitmentID | ItemNumber | ItemID | JobID | ExtraID | CostCodeID | CategoryID | Description  | TaxGroup | UnitCost | UnitDescription
SC-001       | 1          | 101    | J-100 | E1      | 03-300     | S          | Rough-in     | ST       | 1200.5   | LS
PO-002       | 1          | 201    | J-100 |         | 01-100     | M          | Ready mix    | ST       | 145      | CY

[contracts]
ContractID | Description     | NewCOMethod | InUse
K-100      | Harbour Offices | 1           | 0

[contractitems]
ContractID | ContractItemID | JobID | JobLink | BillingType | UnitPrice | ExtraID
K-100      | 1              | J-100 | 3       | 3           | 250       | E1
K-100      | 2              | J-200 | 1       | 1           | 0         |

[taxgroups]
TaxGroupID | Name       | Rate | NonCostedShare
ST         | State tax  | 6.5  | 0.5
EX         | Exempt     | 0    | 0

[vendors]
VendorID | ContactID | TaxGroup | CostCodeID | CategoryID
V-ELEC   | C-003     | ST       | 03-300     | S
V-CONC   | C-004     | EX       | 01-100     | M

[apsettings]
Setting         | Value
DefaultTaxGroup | ST

[contacts]
ID    | Name                 | Type | RelatedID | SortAs
C-001 | Harbour Holdings     | 1    |           | HARBOUR
C-002 | Mill Street Partners | 1    |           | MILL
C-003 | Bright Electric      | 1    |           | BRIGHT
C-004 | Grey Concrete        | 1    |           | GREY
P-010 | Ada Lindqvist        | 2    | C-001     | LINDQVIST
P-011 | Ben Okafor           | 2    |           | OKAFOR
)";

void LoadSampleJobCost(const QString& folder) {
  const auto result = vysuite::jc::FixtureLoader(folder).LoadText(QString::fromUtf8(kSampleJobCost));
  ASSERT_TRUE(result.loaded) << result.error.toStdString();
}

}  // namespace suitetest
