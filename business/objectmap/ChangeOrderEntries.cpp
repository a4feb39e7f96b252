// Object-map entries of the business library: the change orders, batches and saved pricing views.
// They are made here, apart from the object map in AlterwiseModule.cpp, so that no one source
// instantiates the COM templates of every class.
#include "business/batch/Batch.h"
#include "business/changeorders/ChangeOrder.h"
#include "business/changeorders/ChangeOrderContainer.h"
#include "business/pricingviews/CEPricingView.h"
#include "business/pricingviews/CEPricingViewContainer.h"

VY_OBJECT_ENTRY(CChangeOrder);
VY_OBJECT_ENTRY(CChangeOrderContainer);
VY_OBJECT_ENTRY(CBatch);
VY_OBJECT_ENTRY(CCEPricingView);
VY_OBJECT_ENTRY(CCEPricingViewIterator);
VY_OBJECT_ENTRY(CCEPricingViewContainer);
