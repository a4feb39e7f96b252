// A change event's lines as they are saved and loaded again: the amounts
// an object shows once they are stored.
#include "savingfolder.h"
#include "peer/savepeerevent.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/changeevents/SetWalk.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <string_view>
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

// Half cents that a double holds just below or above the half are stored
// as the decimal they stand for, away from zero for both signs: what the
// lines show once saved and what a load reads back agree.
TEST_F(SavedLines, HalfCentsAreStoredAsTheDecimalTheyStandFor) {
  const struct {
    double given;
    double stored;
  } halves[] = {{0.005, 0.01},   {1.005, 1.01},   {2.675, 2.68},   {1.015, 1.02},   {10.075, 10.08},
                {1e9 + 0.005, 1000000000.01},     {-0.005, -0.01}, {-1.005, -1.01}, {-2.675, -2.68},
                {-1.015, -1.02}, {-10.075, -10.08}, {-(1e9 + 0.005), -1000000000.01}};
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
  ASSERT_EQ(S_OK, event->put_MiscAmount(1.005)) << ErrorText();
  std::vector<CComPtr<IChangeEventDetail>> made;
  for (const auto& half : halves) {
    made.push_back(AddLine(event));
    ASSERT_EQ(S_OK, made.back()->put_MiscAmount(half.given)) << half.given << ErrorText();
  }
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  LONG id = 0;
  ASSERT_EQ(S_OK, event->get_ID(&id));
  CComPtr<IChangeEvent> loaded = Reloaded(id);
  double shown = 0.0;
  ASSERT_EQ(S_OK, event->get_MiscAmount(&shown));
  EXPECT_EQ(1.01, shown);
  ASSERT_EQ(S_OK, loaded->get_MiscAmount(&shown));
  EXPECT_EQ(1.01, shown);
  const std::vector<CComPtr<IChangeEventDetail>> lines = Lines(loaded);
  ASSERT_EQ(std::size(halves), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(S_OK, made[i]->get_MiscAmount(&shown));
    EXPECT_EQ(halves[i].stored, shown) << halves[i].given << " as saved";
    ASSERT_EQ(S_OK, lines[i]->get_MiscAmount(&shown));
    EXPECT_EQ(halves[i].stored, shown) << halves[i].given << " as loaded";
  }
}

// A line made a subtotal through its put is named "Subtotal", is locked but
// for its event, sequence and description, shows the sum of the amount
// lines above it, and comes back the same from the file.
TEST_F(SavedLines, ASubtotalLineMadeThroughThePutIsLockedAndPricedAndComesBack) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_EQ(S_OK, event->put_QZJobID(savepeer::kJob)) << ErrorText();
  ASSERT_EQ(S_OK, event->put_PricingMethod(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL)) << ErrorText();
  for (const double price : {100.0, 50.0}) {
    CComPtr<IChangeEventDetail> line = AddLine(event);
    ASSERT_EQ(S_OK, line->put_UserPrice(VARIANT_TRUE)) << ErrorText();
    ASSERT_EQ(S_OK, line->put_Price(price)) << ErrorText();
  }
  CComPtr<IChangeEventDetail> subtotal = AddLine(event);
  ASSERT_EQ(S_OK, subtotal->put_DetailType(DT_SUBTOTAL)) << ErrorText();

  const auto expectSubtotal = [](IChangeEventDetail* line) {
    CComBSTR description;
    ASSERT_EQ(S_OK, line->get_Description(&description));
    EXPECT_EQ(QStringLiteral("Subtotal"), description.ToQString());
    CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(line);
    for (const char* name : {"ChangeEventID", "Sequence", "Description", "Price", "CostCode", "Quantity"}) {
      VARIANT_BOOL locked = VARIANT_FALSE;
      CComVariant value;
      ASSERT_EQ(S_OK, named->GetProperty(Text(name), &locked, &value)) << name;
      const bool open = std::string_view(name) == "ChangeEventID" || std::string_view(name) == "Sequence" ||
                        std::string_view(name) == "Description";
      EXPECT_EQ(open ? VARIANT_FALSE : VARIANT_TRUE, locked) << name;
    }
  };
  expectSubtotal(subtotal);
  double price = 0.0;
  ASSERT_EQ(S_OK, subtotal->get_Price(&price));
  EXPECT_DOUBLE_EQ(150.0, price);
  // A locked property refuses a put; the line's own text is still the user's.
  EXPECT_TRUE(FAILED(subtotal->put_Price(7.0)));
  EXPECT_TRUE(FAILED(subtotal->put_Comments(Text("no"))));
  ASSERT_EQ(S_OK, subtotal->put_Description(Text("Subtotal of the footings"))) << ErrorText();
  ASSERT_EQ(S_OK, subtotal->put_Description(Text("Subtotal"))) << ErrorText();

  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  LONG id = 0;
  ASSERT_EQ(S_OK, event->get_ID(&id));
  const std::vector<CComPtr<IChangeEventDetail>> lines = Lines(Reloaded(id));
  ASSERT_EQ(3u, lines.size());
  EnumDetailType type = DT_UNKNOWN;
  ASSERT_EQ(S_OK, lines[2]->get_DetailType(&type));
  EXPECT_EQ(DT_SUBTOTAL, type);
  ASSERT_EQ(S_OK, lines[2]->get_Price(&price));
  EXPECT_DOUBLE_EQ(150.0, price);
  EXPECT_TRUE(FAILED(lines[2]->put_Price(7.0)));  // locked again once loaded
  ASSERT_EQ(S_OK, lines[2]->get_Price(&price));
  EXPECT_DOUBLE_EQ(150.0, price);
}

}  // namespace
}  // namespace changeeventtest
