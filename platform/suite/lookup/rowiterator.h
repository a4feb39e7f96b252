// An iterator over a snapshot of rows that a look-up container took: it
// hands out one object per row, made by the container's object maker.
#pragma once

#include "com/atlbase.h"
#include "suite/jobcostdata/store.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <functional>
#include <memory>

namespace vysuite::lookup {

using RowSnapshot = std::shared_ptr<const std::vector<jc::Row>>;
using ObjectMaker = std::function<HRESULT(const jc::Row&, vyMiddleLayer::IPersistentObject**)>;

class CRowIterator : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDispatchImpl<vyMiddleLayer::IPersistentObjectIterator> {
 public:
  VY_COM_INTERFACES(CRowIterator, VY_COM_ENTRY(vyMiddleLayer::IPersistentObjectIterator),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::IPersistentObjectIterator))

  // A new iterator standing on row `position` of the snapshot.
  [[nodiscard]] static HRESULT Make(RowSnapshot rows, size_t position, ObjectMaker maker,
                                    vyMiddleLayer::IPersistentObjectIterator** iterator);

  HRESULT Previous(VARIANT_BOOL* moved) override;
  HRESULT Next(VARIANT_BOOL* moved) override;
  HRESULT get_Object(vyMiddleLayer::IPersistentObject** object) override;
  HRESULT EqualTo(vyMiddleLayer::IPersistentObjectIterator* other, VARIANT_BOOL* equal) override;
  HRESULT LessThan(vyMiddleLayer::IPersistentObjectIterator* other, VARIANT_BOOL* less) override;
  HRESULT Clone(vyMiddleLayer::IPersistentObjectIterator** clone) override;
  HRESULT IsValid(VARIANT_BOOL* valid) override;

 private:
  bool OnRow() const { return rows_ && position_ < rows_->size(); }
  // The other iterator over the same snapshot, or null.
  const CRowIterator* Peer(vyMiddleLayer::IPersistentObjectIterator* other) const;

  RowSnapshot rows_;
  size_t position_ = 0;
  ObjectMaker maker_;
};

}  // namespace vysuite::lookup
