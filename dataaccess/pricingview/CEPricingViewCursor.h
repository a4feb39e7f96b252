// The cursor over the pricing views (table 1 of the view file "QZV"): each
// view's grid columns (table 2) follow the view row.  A fetch tells the
// view-detail cursor which view it stands on; an insert, update or delete
// writes or removes the view's detail rows first and then the view row, both
// in one data-file transaction, so that a failing step leaves neither
// changed.
#pragma once

#include "dataaccess/framework/ViewDetailCursor.h"
#include "vycommon/cursor.h"

#include <memory>

class CCEPricingViewCursor : public vyioCursor {
 public:
  static constexpr short kTable = 1;
  // The view file's transaction group, in which the data source opens it.
  static constexpr short kTransactionGroup = 0;

  CCEPricingViewCursor(const vyioDataFile& file, short index);
  ~CCEPricingViewCursor() override;

  vyioStatus::Status FetchFirst(bool lock = false) override;
  vyioStatus::Status FetchLast(bool lock = false) override;
  vyioStatus::Status FetchNext(bool lock = false) override;
  vyioStatus::Status FetchCurrent(bool lock = false) override;
  vyioStatus::Status FetchPrev(bool lock = false) override;
  vyioStatus::Status FetchEQ(bool lock = false) override;
  vyioStatus::Status FetchGE(bool lock = false) override;
  vyioStatus::Status FetchGT(bool lock = false) override;
  vyioStatus::Status Insert(short* index = nullptr) override;
  vyioStatus::Status Update(short* index = nullptr, UpdateMethod method = UpdateCurrent) override;
  vyioStatus::Status Delete() override;
  // A new view starts with no columns of its own: the columns put for the
  // view stood on before are not carried over.
  void Initialize() override;

  CViewDetailCursor& ViewDetail() { return *viewDetail_; }

 private:
  // Hands the fetched view's id to the view-detail cursor.
  vyioStatus::Status Fetched(vyioStatus::Status status);
  long ViewIdOfBuffer() const;
  // Runs the steps in one transaction of the view file's group: committed
  // when every step answered 0, rolled back otherwise.  A transaction that is
  // open already is the outer owner's; one that cannot start is answered.
  template <class Steps>
  vyioStatus::Status InOneTransaction(Steps&& steps);

  std::unique_ptr<CViewDetailCursor> viewDetail_;
};
