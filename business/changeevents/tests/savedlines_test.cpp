// A change event's lines as they are saved and loaded again: the amounts
// an object shows once they are stored.
#include "savingfolder.h"
#include "peer/savepeerevent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <vector>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::ISupportMemorySet;

class SavedLines : public SavingFolder {
 protected:
  static CComPtr<ICEDetailMemoryContainer> DetailSet(IChangeEvent* event) {
    CComQIPtr<IChangeEventDetailAccess> access(event);
    CComPtr<ICEDetailMemoryContainer> details;
    EXPECT_EQ(S_OK, access->GetDetailContainer(&details));
    return details;
  }
  static CComPtr<IChangeEventDetail> AddLine(IChangeEvent* event) {
    long lockStatus = 0;
    CComPtr<IPersistentObject> detail;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(DetailSet(event).p)->AddToSet(CComVariant(), &lockStatus, &detail))
        << ErrorText();
    return CComQIPtr<IChangeEventDetail>(detail.p);
  }
  // The lines of the event, in set order.
  static std::vector<CComPtr<IChangeEventDetail>> Lines(IChangeEvent* event) {
    std::vector<CComPtr<IChangeEventDetail>> lines;
    CComQIPtr<IPersistentObjectSet> set(DetailSet(event).p);
    EXPECT_EQ(S_OK, changeevents::WalkMembers(set, [&](IPersistentObject* member) {
      lines.push_back(CComQIPtr<IChangeEventDetail>(member));
      return S_OK;
    }));
    return lines;
  }
  CComPtr<IChangeEvent> Reloaded(long id) {
    CComPtr<IChangeEvent> loaded = NewChangeEvent();
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(loaded.p)->Load(ObjectId(id))) << ErrorText();
    return loaded;
  }
};

// Amounts are stored to the cent: once saved, the event and its line show
// what the row holds, as a load of it does.
TEST_F(SavedLines, ASavedAmountShowsWhatWasStored) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
  ASSERT_EQ(S_OK, event->put_MiscAmount(0.125)) << ErrorText();
  CComPtr<IChangeEventDetail> line = AddLine(event);
  ASSERT_EQ(S_OK, line->put_MiscAmount(-2.5049)) << ErrorText();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  double shown = 0.0;
  ASSERT_EQ(S_OK, event->get_MiscAmount(&shown));
  EXPECT_DOUBLE_EQ(0.13, shown);
  ASSERT_EQ(S_OK, line->get_MiscAmount(&shown));
  EXPECT_DOUBLE_EQ(-2.5, shown);

  LONG id = 0;
  ASSERT_EQ(S_OK, event->get_ID(&id));
  CComPtr<IChangeEvent> loaded = Reloaded(id);
  ASSERT_EQ(S_OK, loaded->get_MiscAmount(&shown));
  EXPECT_DOUBLE_EQ(0.13, shown);
  const std::vector<CComPtr<IChangeEventDetail>> lines = Lines(loaded);
  ASSERT_EQ(1u, lines.size());
  ASSERT_EQ(S_OK, lines[0]->get_MiscAmount(&shown));
  EXPECT_DOUBLE_EQ(-2.5, shown);
}

}  // namespace
}  // namespace changeeventtest
