// The cursor of the correspondence log: a document cursor whose rows keep
// their contacts as contacts XML in their own columns, so that a write puts
// the row alone and no document-contact rows.
//
// A descending cursor walks its index from the last key to the first: its
// first record is the index's last, "next" goes towards the index's start,
// and the statuses are those of the walk (12 past the end, 10 before the
// start).  Key fetches (EQ, GE, GT) keep the index's own order.
#pragma once

#include "dataaccess/framework/DocumentCursor.h"

class CCorrLogEntryCursor : public CDocumentCursor {
 public:
  using CDocumentCursor::CDocumentCursor;

  void SetDescending(bool descending) { descending_ = descending; }
  bool Descending() const { return descending_; }

  vyioStatus::Status FetchFirst(bool lock = false) override {
    return descending_ ? Forward(CDocumentCursor::FetchLast(lock)) : CDocumentCursor::FetchFirst(lock);
  }
  vyioStatus::Status FetchLast(bool lock = false) override {
    return descending_ ? Backward(CDocumentCursor::FetchFirst(lock)) : CDocumentCursor::FetchLast(lock);
  }
  vyioStatus::Status FetchNext(bool lock = false) override {
    return descending_ ? Forward(CDocumentCursor::FetchPrev(lock)) : CDocumentCursor::FetchNext(lock);
  }
  vyioStatus::Status FetchPrev(bool lock = false) override {
    return descending_ ? Backward(CDocumentCursor::FetchNext(lock)) : CDocumentCursor::FetchPrev(lock);
  }

  vyioStatus::Status Insert(short* index = nullptr) override { return vyioCursor::Insert(index); }
  vyioStatus::Status Update(short* index = nullptr, UpdateMethod method = UpdateCurrent) override {
    return vyioCursor::Update(index, method);
  }
  vyioStatus::Status Delete() override { return vyioCursor::Delete(); }

 private:
  // A reversed fetch that found nothing answers as the walk's direction does.
  static vyioStatus::Status Forward(vyioStatus::Status status) {
    return status == vyioStatus::BeginOfFile ? vyioStatus::EndOfFile : status;
  }
  static vyioStatus::Status Backward(vyioStatus::Status status) {
    return status == vyioStatus::EndOfFile ? vyioStatus::BeginOfFile : status;
  }

  bool descending_ = false;
};
