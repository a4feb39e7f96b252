// The data files abort in the middle of a change event's save: the save
// answers the failure with the data layer's own text, and the program goes
// on, saving the event once the disk works again.
#include "changeeventfixture.h"

#include "../../../platform/vycommon/tests/faultyvfs.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vycommon/datafile.h"

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;

// What a data-file abort becomes in a business call.
constexpr HRESULT kDataLayerAbort = static_cast<HRESULT>(0x80440200u);

class DataFileAbort : public ChangeEventFixture {
 protected:
  QString DocumentFile() const {
    vyioDataFile file;
    EXPECT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZD")));
    return file.Path();
  }

  vytestfiles::FaultyDisk disk_;  // before any connection is made
};

TEST_F(DataFileAbort, ASaveTheDiskRefusesFailsWithTheDataLayersTextAndTheNextSaveWrites) {
  CComPtr<IChangeEvent> event = NewWritableChangeEvent();
  ASSERT_TRUE(event);
  ASSERT_EQ(S_OK, event->put_QZJobID(1)) << ErrorText();
  ASSERT_EQ(S_OK, event->put_Description(Text("Lobby rework"))) << ErrorText();
  CComQIPtr<IPersistentObject> persistent(event.p);

  disk_.FailWritesTo(DocumentFile());
  EXPECT_EQ(kDataLayerAbort, persistent->Save());
  const std::string error = ErrorText();
  disk_.Heal();
  EXPECT_GT(disk_.Failures(), 0);
  EXPECT_NE(std::string::npos, error.find("disk I/O error")) << error;

  ASSERT_EQ(S_OK, persistent->Save()) << ErrorText();
  LONG id = 0;
  ASSERT_EQ(S_OK, event->get_ID(&id));
  CComPtr<IChangeEvent> loaded = NewChangeEvent();
  ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(loaded.p)->Load(ObjectId(id))) << ErrorText();
  CComBSTR description;
  ASSERT_EQ(S_OK, loaded->get_Description(&description));
  EXPECT_EQ(QStringLiteral("Lobby rework"), description.ToQString());
}

}  // namespace
}  // namespace changeeventtest
