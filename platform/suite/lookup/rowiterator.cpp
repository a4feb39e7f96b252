/*
 * Walks a shared, read-only snapshot of rows by index and makes an object only when a caller asks
 * for the current one. OnRow guards every move and read: a null snapshot or an index at the end
 * counts as off the rows. Clones share the snapshot and the maker but keep their own position, so
 * they move independently and can still be compared.
 */
#include "suite/lookup/rowiterator.h"

namespace vysuite::lookup {

HRESULT CRowIterator::Make(RowSnapshot rows, size_t position, ObjectMaker maker,
                           vyMiddleLayer::IPersistentObjectIterator** iterator) {
  if (!iterator) return E_POINTER;
  *iterator = nullptr;
  CComObject<CRowIterator>* made = nullptr;
  const HRESULT hr = CComObject<CRowIterator>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  // The fields are set before QueryInterface, which takes the first reference for the caller.
  made->rows_ = std::move(rows);
  made->position_ = position;
  made->maker_ = std::move(maker);
  return made->QueryInterface(IIDOf<vyMiddleLayer::IPersistentObjectIterator>, reinterpret_cast<void**>(iterator));
}

HRESULT CRowIterator::Previous(VARIANT_BOOL* moved) {
  if (!moved) return E_POINTER;
  // Moving back needs a current row, so an iterator that has run off the end stays there.
  const bool can = OnRow() && position_ > 0;
  if (can) --position_;
  *moved = can ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CRowIterator::Next(VARIANT_BOOL* moved) {
  if (!moved) return E_POINTER;
  // The index may reach the row count but never passes it. With 3 rows, Next from index 2 goes to
  // 3 and answers false, and a further Next leaves it at 3.
  if (OnRow()) ++position_;
  *moved = OnRow() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CRowIterator::get_Object(vyMiddleLayer::IPersistentObject** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!OnRow()) return E_FAIL;
  return maker_((*rows_)[position_], object);
}

const CRowIterator* CRowIterator::Peer(vyMiddleLayer::IPersistentObjectIterator* other) const {
  const auto* peer = dynamic_cast<const CRowIterator*>(other);
  // Compares the snapshot pointers, not the rows, so two separate reads with equal rows are not
  // peers. A null `other` also ends here as null, which the comparisons answer with E_INVALIDARG.
  return peer && peer->rows_ == rows_ ? peer : nullptr;
}

HRESULT CRowIterator::EqualTo(vyMiddleLayer::IPersistentObjectIterator* other, VARIANT_BOOL* equal) {
  if (!equal) return E_POINTER;
  const CRowIterator* peer = Peer(other);
  if (!peer) return E_INVALIDARG;
  *equal = peer->position_ == position_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CRowIterator::LessThan(vyMiddleLayer::IPersistentObjectIterator* other, VARIANT_BOOL* less) {
  if (!less) return E_POINTER;
  const CRowIterator* peer = Peer(other);
  if (!peer) return E_INVALIDARG;
  *less = position_ < peer->position_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CRowIterator::Clone(vyMiddleLayer::IPersistentObjectIterator** clone) {
  return Make(rows_, position_, maker_, clone);
}

HRESULT CRowIterator::IsValid(VARIANT_BOOL* valid) {
  if (!valid) return E_POINTER;
  *valid = OnRow() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace vysuite::lookup
