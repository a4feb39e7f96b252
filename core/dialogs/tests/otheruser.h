// Another user's open of the document file, for the tests of the windows
// over the test table: adds, finds (and holds) and deletes documents by
// number through a file and cursor of its own.
#pragma once

#include "testdocument.h"
#include "vycommon/cursor.h"
#include "vycommon/textvalues.h"

#include <gtest/gtest.h>

#include <memory>

namespace qzdlgtest {

class OtherDocumentUser {
 public:
  OtherDocumentUser() {
    EXPECT_EQ(file_.OpenOrCreatePrenamed("QZD"), vyioStatus::Success);
    cursor_ = std::make_unique<vyioCursor>(file_, kDocumentTable, 0);
    cursor_->AttachColumn("DOCNUM", number_);
  }
  void Add(const QString& number) {
    cursor_->Initialize();
    number_ = number;
    ASSERT_EQ(cursor_->Insert(), vyioStatus::Success);
  }
  // Makes the document the cursor's record (locked with `hold`).
  vyioStatus::Status Find(const QString& number, bool hold = false) {
    number_ = number;
    return cursor_->FetchEQ(hold);
  }
  void Remove(const QString& number) {
    ASSERT_EQ(Find(number), vyioStatus::Success);
    ASSERT_EQ(cursor_->Delete(), vyioStatus::Success);
  }
  const vyioCursor& Cursor() const { return *cursor_; }

 private:
  vyioDataFile file_;
  vyAlpha number_;
  std::unique_ptr<vyioCursor> cursor_;
};

}  // namespace qzdlgtest
