// Deleting a document's custom fields: the owner's record of the
// custom-field table goes, others stay; a record that cannot be deleted is
// told to the user.

#include "core/records/requestrecords.h"
#include "core/suite/qzcustomfields.h"
#include "hqm/messagebox.h"
#include "recordsfixture.h"
#include "vycommon/xio.h"

#include <gtest/gtest.h>

namespace {

// Stores custom-field records for owners 7 and 8 in a document folder, then deletes by owner id
// and looks at what is left. Records are written and looked up through the xio calls on the file's
// number, while messages to the user land in the recording sink. Both helpers follow the same
// order: initialise the table's record, put the owner's id in its key field, then write or read.
class CustomFields : public ::testing::Test {
 protected:
  void SetUp() override {
    for (long owner : {7L, 8L}) WriteCustomFields(owner);
  }

  short File() { return folder_.File().FileNum(); }
  short KeyField() { return xio_num(File(), 2, QZD_RFI_CUSTOM_FIELDS, QStringLiteral("RCID")); }

  void WriteCustomFields(long owner) {
    ASSERT_EQ(xio_init_record(File(), QZD_RFI_CUSTOM_FIELDS), 0);
    x_value_def key;
    key.number = owner;
    ASSERT_EQ(xio_put_field(File(), KeyField(), key), 0);
    ASSERT_EQ(xio_wr_record(File(), QZD_RFI_CUSTOM_FIELDS), 0);
  }

  bool HasCustomFields(long owner) {
    xio_init_record(File(), QZD_RFI_CUSTOM_FIELDS);
    x_value_def key;
    key.number = owner;
    xio_put_field(File(), KeyField(), key);
    // Index 0 is read by the key just put in the record; a status other than 0 counts as no
    // record.
    return xio_rd_record(File(), QZD_RFI_CUSTOM_FIELDS, 0, 0) == 0;
  }

  DocumentFolder folder_;
  RecordingSink sink_;
  // Declared after the sink it refers to, so it is destroyed first.
  hqmScopedMessageSink scope_{sink_};
};

TEST_F(CustomFields, TheOwnersRecordIsDeletedAndTheOthersStay) {
  EXPECT_TRUE(DeleteCustomFields(File(), QZD_RFI_CUSTOM_FIELDS, QStringLiteral("RCID"), 7));
  EXPECT_FALSE(HasCustomFields(7));
  EXPECT_TRUE(HasCustomFields(8));
  EXPECT_TRUE(sink_.messages.isEmpty());
}

TEST_F(CustomFields, AnOwnerWithoutCustomFieldsIsDoneWithoutAMessage) {
  EXPECT_TRUE(DeleteCustomFields(File(), QZD_RFI_CUSTOM_FIELDS, QStringLiteral("RCID"), 99));
  EXPECT_TRUE(sink_.messages.isEmpty());
}

TEST_F(CustomFields, ARecordLockedByAnotherUserIsKeptAndTheUserIsTold) {
  // A second opening of the same file stands for the other user. The locking fetch needs the
  // owner's id attached beforehand, and the lock lasts through the delete because the holder is
  // still in scope and never unlocks.
  vyioDataFile other;
  ASSERT_EQ(other.OpenPrenamed(QZD.Code()), vyioStatus::Success);
  vyioCursor holder(other, QZD_RFI_CUSTOM_FIELDS, 0);
  vyNum<long> owner(7);
  ASSERT_EQ(holder.AttachColumn(QStringLiteral("RCID"), owner), vyioStatus::Success);
  ASSERT_EQ(holder.FetchEQ(true), vyioStatus::Success);

  EXPECT_FALSE(DeleteCustomFields(File(), QZD_RFI_CUSTOM_FIELDS, QStringLiteral("RCID"), 7));
  ASSERT_EQ(sink_.messages.size(), 1);
  EXPECT_EQ(sink_.messages.front().ids, QList<UINT>{kMessageCustomFieldsNotDeleted});
  EXPECT_TRUE(sink_.messages.front().text.contains(QStringLiteral("QZ0629")));
  // The lock is still held here, yet this read finds the record.
  EXPECT_TRUE(HasCustomFields(7));
}

}  // namespace
