// Walking a data source's rows in the order of its current sort:
// IRowNavigationImpl (first, previous, next, last, bookmarks of rows),
// IRelativeRowFindImpl (the first row after, or not before, an object id)
// and IRelativeRowPositionImpl (the position as a fraction from 0.0 on the
// first row to 1.0 on the last, for scroll bars).
//
// Each is a base of the data-source class T (with CDataSourceImpl and
// IDataSourceImpl); Bookmark is T's bookmark class (BookmarkImpl.h).  Every
// move and find clears the data source's status text; CreateBookmark sets it
// to the caller's text, so that the same caller's GoToBookmark right after
// need not move.
#pragma once

#include "CMultiDispatch.h"

#include "dataaccess/framework/DataConnectionScope.h"
#include "dataaccess/framework/OperationGuard.h"
#include "mfc/modulestate.h"
#include "vyDataAccess.h"

namespace vyRowNavigation {
inline constexpr long kMessageBadBookmark = 450;
inline constexpr long kMessageBookmarkNotMade = 453;
inline constexpr long kMessageGoToBookmarkFailed = 456;
inline constexpr long kMessageForeignBookmark = 460;
inline constexpr long kMessageMoveFailed = 461;
inline constexpr long kMessageObjectIdNotUsable = 501;

// GoToBookmark's results.
inline constexpr long kOnBookmarkedRow = 0;
// The accessor's answer 1 is not final: GoToBookmark compares primary keys and turns it into
// kOnBookmarkedRow when they are equal. The other two results are passed on as they are.
inline constexpr long kOnAnotherRow = 1;
inline constexpr long kRowGone = 2;
}  // namespace vyRowNavigation

// T must derive from this class, as Self() casts down to it for the accessor, the connection scope
// and the status text. The four moves differ only in the accessor call they hand to Move.
// CreateBookmark and GoToBookmark share the status text, which names the caller whose bookmark was
// made last, or is empty once the cursor may have moved.
template <class T, class Bookmark>
class IRowNavigationImpl : public CDualInterface<vyMiddleLayerDataAccess::IRowNavigation> {
  using IRowNavigation = vyMiddleLayerDataAccess::IRowNavigation;
  using IDataSourceBookmark = vyMiddleLayerDataAccess::IDataSourceBookmark;

 public:
  virtual ~IRowNavigationImpl() = default;

  HRESULT MoveToFirstRow(VARIANT_BOOL* found) override {
    // The lambda takes the accessor as auto& because its type is known only through T.
    return Move("MoveToFirstRow", "IRowNavigationImpl::MoveToFirstRow()", found,
                [](auto& accessor, VARIANT_BOOL* out) { return accessor.MoveFirst(out); });
  }
  HRESULT MoveToPreviousRow(VARIANT_BOOL* found) override {
    return Move("MoveToPreviousRow", "IRowNavigationImpl::MoveToPreviousRow()", found,
                [](auto& accessor, VARIANT_BOOL* out) { return accessor.MovePrevious(out); });
  }
  HRESULT MoveToNextRow(VARIANT_BOOL* found) override {
    return Move("MoveToNextRow", "IRowNavigationImpl::MoveToNextRow()", found,
                [](auto& accessor, VARIANT_BOOL* out) { return accessor.MoveNext(out); });
  }
  HRESULT MoveToLastRow(VARIANT_BOOL* found) override {
    return Move("MoveToLastRow", "IRowNavigationImpl::MoveToLastRow()", found,
                [](auto& accessor, VARIANT_BOOL* out) { return accessor.MoveLast(out); });
  }

  // Bookmarks the current row without moving the cursor to another row on purpose, then records
  // the caller in the status text.
  HRESULT CreateBookmark(BSTR caller, IDataSourceBookmark** bookmark) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    static constexpr char kMethod[] = "IRowNavigationImpl::CreateBookmark()";
    return Guarded(kMethod, [&] {
      // Any result other than S_OK ends the call here, success codes included, since the test is
      // for nonzero and not for FAILED.
      if (const HRESULT hr = vyDataSourceOperation::Preamble<IRowNavigation>(Self(), "CreateBookmark")) return hr;
      if (!bookmark) return Report(E_POINTER, vyDataSourceOperation::kMessageNullPointer, kMethod);
      *bookmark = nullptr;
      const HRESULT hr = MakeBookmark(bookmark);
      if (FAILED(hr)) return Report(hr, vyRowNavigation::kMessageBookmarkNotMade, kMethod);
      // Set only after the bookmark exists, so a failed attempt leaves the earlier text in place.
      Self().SetStatusText(CComBSTR(caller));
      return S_OK;
    });
  }

  // Answers at once if the caller's text is still current; otherwise it moves the cursor and, if
  // the accessor reports another row, lets the primary keys decide.
  HRESULT GoToBookmark(IDataSourceBookmark* bookmark, BSTR caller, long* result) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    static constexpr char kMethod[] = "IRowNavigationImpl::GoToBookmark()";
    return Guarded(kMethod, [&] {
      if (const HRESULT hr = vyDataSourceOperation::Preamble<IRowNavigation>(Self(), "GoToBookmark")) return hr;
      if (!bookmark) return Report(E_INVALIDARG, vyRowNavigation::kMessageBadBookmark, kMethod);
      if (!result) return Report(E_POINTER, vyDataSourceOperation::kMessageNullPointer, kMethod);
      const CComBSTR& status = Self().GetStatusText();
      // An empty text matches no caller, not even an empty one; otherwise an empty caller would be
      // told it is on its row after any move. Only the texts are compared here, not the bookmark,
      // so callers need texts that differ from each other's.
      if (status.Length() > 0 && status == static_cast<const OLECHAR*>(caller)) {
        *result = vyRowNavigation::kOnBookmarkedRow;
        return S_OK;
      }
      Bookmark* own = nullptr;
      // own is a plain pointer into the caller's object, so held stays in scope until the key
      // comparison below has finished with it.
      const CComPtr<IDataSourceBookmark> held = Bookmark::OwnBookmark(bookmark, &own);
      if (!own || !own->HasBookmark()) return Report(E_FAIL, vyRowNavigation::kMessageForeignBookmark, kMethod);
      // The cursor moves: no caller's bookmark can be assumed current until
      // one is made again below.
      Self().SetStatusText(CComBSTR());
      {
        // The inner block ends this scope before SameKeyAsCurrentRow runs, which opens a scope of
        // its own through CreateBookmark.
        CDataConnectionScope scope(Self().GetDataConnectionScope());
        const HRESULT hr = vyDataSourceOperation::ReportingCause<IRowNavigation, T>(
            vyRowNavigation::kMessageGoToBookmarkFailed, kMethod,
            [&] { return Self().GetAccessor().GoToBookmark(*own->GetBookmark(), result); });
        if (FAILED(hr)) return hr;
      }
      // For example, the accessor answers 1 and both rows have the key "A7": the result becomes 0.
      // With 2, the row is gone and no keys are compared. When the accessor itself answers 0, the
      // status text stays empty and the caller's next call moves the cursor again.
      if (*result == vyRowNavigation::kOnAnotherRow && SameKeyAsCurrentRow(own, caller)) {
        *result = vyRowNavigation::kOnBookmarkedRow;
      }
      return S_OK;
    });
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    // The template keyword is required because T is a template parameter, and without it the <
    // would be read as less-than.
    return T::template ReportMiddleLayerError<IRowNavigation>(hr, id, method);
  }
  template <class Body>
  static HRESULT Guarded(const char* method, Body&& body) {
    return vyDataSourceOperation::Guarded<IRowNavigation, T>(method, std::forward<Body>(body));
  }

  // The shared body of the four moves: preamble, pointer check, status text cleared, then the
  // operation within a connection scope.
  template <class Operation>
  HRESULT Move(const char* name, const char* method, VARIANT_BOOL* found, Operation&& operation) {
    // Switches MFC to this module's state for the rest of the method. It stands outside the lambda
    // so that it covers the whole guarded call.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded(method, [&] {
      if (const HRESULT hr = vyDataSourceOperation::Preamble<IRowNavigation>(Self(), name)) return hr;
      if (!found) return Report(E_POINTER, vyDataSourceOperation::kMessageNullPointer, method);
      // Cleared before the move, so that even a failed one leaves no caller believed to be on its
      // row.
      Self().SetStatusText(CComBSTR());
      CDataConnectionScope scope(Self().GetDataConnectionScope());
      const HRESULT hr = vyDataSourceOperation::ReportingCause<IRowNavigation, T>(
          vyRowNavigation::kMessageMoveFailed, method, [&] { return operation(Self().GetAccessor(), found); });
      // Other success codes become S_OK; whether there was a row is told by found alone.
      return FAILED(hr) ? hr : S_OK;
    });
  }

  // A new bookmark object of the current row, handed out with its first
  // reference.
  HRESULT MakeBookmark(IDataSourceBookmark** bookmark) {
    CComObject<Bookmark>* made = nullptr;
    HRESULT hr = CComObject<Bookmark>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    if (!made) return E_OUTOFMEMORY;
    // CreateInstance returns an object with no references. held takes the first one, so a failure
    // below frees the object, and Detach hands that same reference to the caller.
    CComPtr<IDataSourceBookmark> held(static_cast<IDataSourceBookmark*>(made));
    CDataConnectionScope scope(Self().GetDataConnectionScope());
    vyMiddleLayerDataAccess::IDataSource* source = &Self();
    hr = Self().GetAccessor().CreateBookmark(source, made);
    if (FAILED(hr)) return hr;
    *bookmark = held.Detach();
    return S_OK;
  }

  // Whether the row the cursor stands on now has the bookmarked row's
  // primary key; the row is bookmarked again for the caller on the way.
  bool SameKeyAsCurrentRow(Bookmark* given, BSTR caller) {
    // This goes through the public CreateBookmark, so the preamble runs again and the status text
    // is set. Any failure here or in reading a key counts as a different row.
    CComPtr<IDataSourceBookmark> current;
    if (FAILED(CreateBookmark(caller, &current)) || !current) return false;
    CComBSTR givenKey;
    CComBSTR currentKey;
    if (FAILED(given->get_PrimaryKey(&givenKey)) || FAILED(current->get_PrimaryKey(&currentKey))) return false;
    return givenKey == currentKey;
  }
};

// A find has two steps: the object id is turned into the data source's find values, then the
// accessor searches from them. Both finds share Find and differ only in the accessor call.
template <class T>
class IRelativeRowFindImpl : public CDualInterface<vyMiddleLayerDataAccess::IRelativeRowFind> {
  using IRelativeRowFind = vyMiddleLayerDataAccess::IRelativeRowFind;

 public:
  virtual ~IRelativeRowFindImpl() = default;

  // With rows 10, 20 and 30 in sort order, the id 20 finds 30.
  HRESULT FindRowGT(VARIANT objectId, VARIANT_BOOL* found) override {
    return Find("FindRowGT", "IRelativeRowFindImpl::FindRowGT()", objectId, found,
                [](auto& accessor, VARIANT_BOOL* out) { return accessor.FindGT(out); });
  }
  // With the same rows, 20 finds 20 itself, and 25 finds 30.
  HRESULT FindRowGE(VARIANT objectId, VARIANT_BOOL* found) override {
    return Find("FindRowGE", "IRelativeRowFindImpl::FindRowGE()", objectId, found,
                [](auto& accessor, VARIANT_BOOL* out) { return accessor.FindGE(out); });
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<IRelativeRowFind>(hr, id, method);
  }

  template <class Operation>
  HRESULT Find(const char* name, const char* method, const VARIANT& objectId, VARIANT_BOOL* found,
               Operation&& operation) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return vyDataSourceOperation::Guarded<IRelativeRowFind, T>(method, [&] {
      if (const HRESULT hr = vyDataSourceOperation::Preamble<IRelativeRowFind>(Self(), name)) return hr;
      if (!found) return Report(E_POINTER, vyDataSourceOperation::kMessageNullPointer, method);
      *found = VARIANT_FALSE;
      // Done before the status text is cleared: an unusable id leaves the cursor unmoved, so the
      // last caller's bookmark still counts as current.
      HRESULT hr = Self().SetFindValuesFromObjectID(objectId);
      if (FAILED(hr)) return Report(hr, vyRowNavigation::kMessageObjectIdNotUsable, method);
      Self().SetStatusText(CComBSTR());
      CDataConnectionScope scope(Self().GetDataConnectionScope());
      hr = vyDataSourceOperation::ReportingCause<IRelativeRowFind, T>(
          vyRowNavigation::kMessageMoveFailed, method, [&] { return operation(Self().GetAccessor(), found); });
      return FAILED(hr) ? hr : S_OK;
    });
  }
};

// The position is a double from 0.0 to 1.0: 0.0 only on the first row, 1.0
// only on the last, every other row between 0.01 and 0.99.
template <class T>
class IRelativeRowPositionImpl : public CDualInterface<vyMiddleLayerDataAccess::IRelativeRowPosition> {
  using IRelativeRowPosition = vyMiddleLayerDataAccess::IRelativeRowPosition;

 public:
  virtual ~IRelativeRowPositionImpl() = default;

  HRESULT GetRelativeRowPosition(double* position) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("IRelativeRowPositionImpl::GetRelativeRowPosition()", [&] {
      if (const HRESULT hr = Preamble("GetRelativeRowPosition")) return hr;
      // Null is answered with the bare code here, without the middle-layer message that the other
      // two classes report.
      if (!position) return E_POINTER;
      Self().SetStatusText(CComBSTR());
      CDataConnectionScope scope(Self().GetDataConnectionScope());
      *position = 0.0;
      const HRESULT hr = Self().GetAccessor().GetRelativePosition(position);
      // Other success codes become S_OK, as in the moves.
      return FAILED(hr) ? hr : S_OK;
    });
  }

  // A failed positioning is answered with its failure (the cursor may then
  // stand anywhere, so success would mislead the scroll bar's owner).
  HRESULT SetRelativeRowPosition(double position, double* newPosition) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("IRelativeRowPositionImpl::SetRelativeRowPosition()", [&] {
      if (const HRESULT hr = Preamble("SetRelativeRowPosition")) return hr;
      if (!newPosition) return E_POINTER;
      // Written as a negated range so that NaN, which fails both comparisons, is refused too. 0.0
      // and 1.0 pass, 1.01 does not. A refused position leaves the status text and the cursor as
      // they were.
      if (!(position >= 0.0 && position <= 1.0)) return E_INVALIDARG;
      Self().SetStatusText(CComBSTR());
      CDataConnectionScope scope(Self().GetDataConnectionScope());
      const HRESULT hr = Self().GetAccessor().SetRelativePosition(position, newPosition);
      return FAILED(hr) ? hr : S_OK;
    });
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
  HRESULT Preamble(const char* operation) {
    return vyDataSourceOperation::Preamble<IRelativeRowPosition>(Self(), operation);
  }
  template <class Body>
  static HRESULT Guarded(const char* method, Body&& body) {
    return vyDataSourceOperation::Guarded<IRelativeRowPosition, T>(method, std::forward<Body>(body));
  }
};
