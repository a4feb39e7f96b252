/*
 * Keeps a view-row cursor and the cursor over that view's column rows in step. Fetches run in the
 * base class and then pass through Fetched, which hands on the view id; Initialize hands on 0.
 * Insert, Update and Delete give their two steps to InOneTransaction as a lambda. Columns must be
 * put after the fetch or Initialize, since both discard a text put earlier.
 */
#include "dataaccess/pricingview/CEPricingViewCursor.h"

#include "core/datafiles/qzfiletransaction.h"
#include "vycommon/values.h"

namespace {

const QString kViewId = QStringLiteral("VID");

}  // namespace

CCEPricingViewCursor::CCEPricingViewCursor(const vyioDataFile& file, short index)
    : vyioCursor(file, kTable, index), viewDetail_(std::make_unique<CViewDetailCursor>(file)) {}

CCEPricingViewCursor::~CCEPricingViewCursor() = default;

long CCEPricingViewCursor::ViewIdOfBuffer() const {
  vyNum<long> id;
  GetColumnData(kViewId, id);
  return id.Value();
}

// After a failed fetch the view-detail cursor keeps the view and text it had. A successful one
// resets them, even FetchCurrent on the same row.
vyioStatus::Status CCEPricingViewCursor::Fetched(vyioStatus::Status status) {
  if (status == vyioStatus::Success) viewDetail_->SetViewID(ViewIdOfBuffer());
  return status;
}

vyioStatus::Status CCEPricingViewCursor::FetchFirst(bool lock) { return Fetched(vyioCursor::FetchFirst(lock)); }
vyioStatus::Status CCEPricingViewCursor::FetchLast(bool lock) { return Fetched(vyioCursor::FetchLast(lock)); }
vyioStatus::Status CCEPricingViewCursor::FetchNext(bool lock) { return Fetched(vyioCursor::FetchNext(lock)); }
vyioStatus::Status CCEPricingViewCursor::FetchCurrent(bool lock) { return Fetched(vyioCursor::FetchCurrent(lock)); }
vyioStatus::Status CCEPricingViewCursor::FetchPrev(bool lock) { return Fetched(vyioCursor::FetchPrev(lock)); }
vyioStatus::Status CCEPricingViewCursor::FetchEQ(bool lock) { return Fetched(vyioCursor::FetchEQ(lock)); }
vyioStatus::Status CCEPricingViewCursor::FetchGE(bool lock) { return Fetched(vyioCursor::FetchGE(lock)); }
vyioStatus::Status CCEPricingViewCursor::FetchGT(bool lock) { return Fetched(vyioCursor::FetchGT(lock)); }

void CCEPricingViewCursor::Initialize() {
  vyioCursor::Initialize();
  viewDetail_->SetViewID(0);
}

template <class Steps>
vyioStatus::Status CCEPricingViewCursor::InOneTransaction(Steps&& steps) {
  qzFileTransaction transaction(kTransactionGroup);
  const vyioStatus::Status started = transaction.Start();
  // TransactionActive is let through so that the steps can also run inside a transaction opened
  // further out.
  if (started != vyioStatus::Success && started != vyioStatus::TransactionActive) return started;
  const vyioStatus::Status status = steps();
  if (status != vyioStatus::Success) return status;  // the guard rolls back what it started
  return transaction.Commit();
}

vyioStatus::Status CCEPricingViewCursor::Insert(short* index) {
  return InOneTransaction([&] {
    // The id is read from the row buffer, so VID must be set there before Insert is called.
    const vyioStatus::Status status = viewDetail_->WriteColumns(ViewIdOfBuffer(), index);
    return status != vyioStatus::Success ? status : vyioCursor::Insert(index);
  });
}

vyioStatus::Status CCEPricingViewCursor::Update(short* index, UpdateMethod method) {
  return InOneTransaction([&] {
    // Works on the view id kept since the last fetch or Initialize, not on the VID now in the
    // buffer; Delete does the same.
    const vyioStatus::Status status = viewDetail_->Update(index, method);
    return status != vyioStatus::Success ? status : vyioCursor::Update(index, method);
  });
}

vyioStatus::Status CCEPricingViewCursor::Delete() {
  return InOneTransaction([&] {
    const vyioStatus::Status status = viewDetail_->Delete();
    return status != vyioStatus::Success ? status : vyioCursor::Delete();
  });
}
