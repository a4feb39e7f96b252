// The cursor of the correspondence log: a document cursor whose rows keep
// their contacts as contacts XML in their own columns, so that a write puts
// the row alone and no document-contact rows.
#pragma once

#include "dataaccess/framework/DocumentCursor.h"

class CCorrLogEntryCursor : public CDocumentCursor {
 public:
  using CDocumentCursor::CDocumentCursor;

  vyioStatus::Status Insert(short* index = nullptr) override { return vyioCursor::Insert(index); }
  vyioStatus::Status Update(short* index = nullptr, UpdateMethod method = UpdateCurrent) override {
    return vyioCursor::Update(index, method);
  }
  vyioStatus::Status Delete() override { return vyioCursor::Delete(); }
};
