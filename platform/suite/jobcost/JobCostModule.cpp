// The job-cost application's component.

#include "suite/jobcost/JobCost.h"
#include "suite/jobcost/JobSetup.h"
#include "suite/jobcost/ListWindow.h"
#include "suite/jobcost/Lookups.h"
#include "suite/jobcost/ValidJob.h"

namespace {
// The classes handed to VY_SUITE_SERVER. Many stand beside their container, such as CJCJob with
// CJCJobContainer; others, such as CJCValidJob, stand alone. A class added to the component needs
// an entry here and its header above, because ObjectEntry takes the class itself as template
// argument.
ObjectMapEntry objectMap[] = {
    ObjectEntry<CJCGlobalInitializer>(),    ObjectEntry<CJCControls>(),
    ObjectEntry<CJCCommitment>(),           ObjectEntry<CJCCommitmentContainer>(),
    ObjectEntry<CJCCommitmentItem>(),       ObjectEntry<CJCCommitmentItemContainer>(),
    ObjectEntry<CJCJob>(),                  ObjectEntry<CJCJobContainer>(),
    ObjectEntry<CJCCostCode>(),             ObjectEntry<CJCCostCodeContainer>(),
    ObjectEntry<CJCCategory>(),             ObjectEntry<CJCCategoryContainer>(),
    ObjectEntry<CJCExtra>(),                ObjectEntry<CJCExtraContainer>(),
    ObjectEntry<CJCSTDCostCode>(),          ObjectEntry<CJCSTDCostCodeContainer>(),
    ObjectEntry<CJCSTDCategory>(),          ObjectEntry<CJCSTDCategoryContainer>(),
    ObjectEntry<CJCSTDCategorySource>(),    ObjectEntry<CJCExtraSet>(),
    ObjectEntry<CJCSTDCategorySet>(),       ObjectEntry<CJCSTDCostCodeSet>(),
    ObjectEntry<CJCListWindow>(),           ObjectEntry<CJCCategoryCheck>(),        ObjectEntry<CJCTaxGroupList>(),
    ObjectEntry<CJCValidJob>(),             ObjectEntry<CJCJobSetup>(),
};
}  // namespace

// Other components name their table objectMap too; the unnamed namespace keeps each one private to
// its file.
VY_SUITE_SERVER(objectMap)
