// A change event's lines as they are saved and loaded again: a subtotal
// line made by its type, and the amounts an object shows once they are
// stored.
#include "savingfolder.h"
#include "peer/savepeerevent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <vector>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::INamedProperty;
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
  static bool ReadOnly(IUnknown* object, const char* name) {
    CComQIPtr<INamedProperty> named(object);
    VARIANT_BOOL locked = VARIANT_FALSE;
    CComVariant value;
    EXPECT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
    return locked == VARIANT_TRUE;
  }
  CComPtr<IChangeEvent> Reloaded(long id) {
    CComPtr<IChangeEvent> loaded = NewChangeEvent();
    EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(loaded.p)->Load(ObjectId(id))) << ErrorText();
    return loaded;
  }
};

// What a subtotal line shows: its type, its text and the price of the
// amount lines above it.
void ExpectASubtotal(IChangeEventDetail* line, double price) {
  EnumDetailType type = DT_UNKNOWN;
  EXPECT_EQ(S_OK, line->get_DetailType(&type));
  EXPECT_EQ(DT_SUBTOTAL, type);
  CComBSTR description;
  EXPECT_EQ(S_OK, line->get_Description(&description));
  EXPECT_EQ(QStringLiteral("Subtotal"), description.ToQString());
  double shown = 0.0;
  EXPECT_EQ(S_OK, line->get_Price(&shown));
  EXPECT_DOUBLE_EQ(price, shown);
}

TEST_F(SavedLines, ASubtotalLineMadeByItsTypeIsLockedNamedPricedAndLoadedBack) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
  for (const double price : {100.0, 50.0}) {
    CComPtr<IChangeEventDetail> line = AddLine(event);
    ASSERT_EQ(S_OK, line->put_Description(Text("Footings"))) << ErrorText();
    ASSERT_EQ(S_OK, line->put_UserPrice(VARIANT_TRUE)) << ErrorText();
    ASSERT_EQ(S_OK, line->put_Price(price)) << ErrorText();
  }
  CComPtr<IChangeEventDetail> subtotal = AddLine(event);
  ASSERT_EQ(S_OK, subtotal->put_DetailType(DT_SUBTOTAL)) << ErrorText();
  ExpectASubtotal(subtotal, 150.0);
  for (const char* name : {"ChangeEventID", "Sequence", "Description"}) EXPECT_FALSE(ReadOnly(subtotal, name)) << name;
  for (const char* name : {"DetailType", "Price", "Quantity", "CostCode", "Comments", "TotalAmount", "QZJobID"}) {
    EXPECT_TRUE(ReadOnly(subtotal, name)) << name;
  }
  // A locked property refuses a put; its own text is still the user's.
  EXPECT_TRUE(FAILED(subtotal->put_Comments(Text("no"))));
  ASSERT_EQ(S_OK, subtotal->put_Description(Text("Subtotal of the footings"))) << ErrorText();
  ASSERT_EQ(S_OK, subtotal->put_Description(Text("Subtotal"))) << ErrorText();

  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  LONG id = 0;
  ASSERT_EQ(S_OK, event->get_ID(&id));
  CComPtr<IChangeEvent> loaded = Reloaded(id);
  const std::vector<CComPtr<IChangeEventDetail>> lines = Lines(loaded);
  ASSERT_EQ(3u, lines.size());
  ExpectASubtotal(lines[2], 150.0);
  EXPECT_TRUE(ReadOnly(lines[2], "Price"));
  EXPECT_TRUE(ReadOnly(lines[2], "DetailType"));
}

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
