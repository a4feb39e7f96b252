/*
 * Lets a control show a readable text while its column stores a key. Reading takes the stored key,
 * finds its row in a look-up source and returns that row's display column; writing stores the key
 * of the row the look-up source stands on. DoubleLookupDex puts a second source in front, whose
 * row supplies the key for the first. Set a source before its columns, since names are resolved at
 * once.
 */
#include "core/lookups/qzlookupdex.h"

#include "core/fieldcoreconstants.h"
#include "core/utils/scopeguards.h"

// ---- qzCommonControlProxy

qzCommonControlProxy::qzCommonControlProxy(vydmDataSource* source, unsigned short column)
    : vydmDEXtoDSCol(source, column, 0) {}

// Each query also reports the state to the callback, so a listener learns of it without a call to
// SetReadOnly.
bool qzCommonControlProxy::IsReadOnly() const {
  const bool readOnly = vydmDEXtoDSCol::IsReadOnly();
  if (readOnlyCallBack_) readOnlyCallBack_(readOnly);
  return readOnly;
}

void qzCommonControlProxy::SetReadOnly(bool readOnly, unsigned long flags, bool notify) {
  vydmDEXtoDSCol::SetReadOnly(readOnly, flags, notify);
  if (readOnlyCallBack_) readOnlyCallBack_(readOnly);
}

// ---- LookupDex

LookupDex::LookupDex(vydmDataSource* source, unsigned short column) : qzCommonControlProxy(source, column) {}

// Without a source the column becomes -1, which LookupThrough answers with the not-found text.
void LookupDex::SetLookupColumn(const CString& columnId) {
  lookupColumn_ = static_cast<short>(lookupSource_ ? lookupSource_->IndexForColumn(columnId) : -1);
}

void LookupDex::SetDisplayColumn(const CString& columnId) {
  displayColumn_ = static_cast<short>(lookupSource_ ? lookupSource_->IndexForColumn(columnId) : -1);
}

CString LookupDex::LookupThrough(vydmDataSource* source, short keyColumn, Cache& cache, const CString& key,
                                 const std::function<CString(vydmDataSource*)>& shown) const {
  // An empty key means no value and shows as empty, not as not found.
  if (key.isEmpty()) return {};
  if (useMap_) {
    if (auto cached = cache.find(key); cached != cache.end()) return cached->second;
  }
  if (!source || keyColumn < 0) return notFound_;
  // When the source already stands on the key, its row is read without a search or any move.
  bool matched = source->HasFocusRow() && source->ColValue(keyColumn) == key;
  CString result;
  if (matched) {
    result = shown(source);
  } else {
    // Searching moves the source: it goes back where it stood, quietly.
    CDataSourceSuppressNotification quiet(source, true);
    const std::unique_ptr<vydmBookmark> mark = source->GetFocusRowBookmark();
    source->ClearFindValues();
    source->SetFindValue(keyColumn, key);
    // Finds compare without case; keys differing in case are other keys.
    bool more = source->FindGE();
    // For key "ab" the find may stop at "AB": the loop steps on while keys differ only in case,
    // and ends at the exact key or at the first different one.
    while (more) {
      const QString found = source->ColValue(keyColumn);
      matched = found == key;
      if (matched || found.compare(key, Qt::CaseInsensitive) != 0) break;
      more = source->FetchNext();
    }
    source->ClearFindValues();
    result = matched ? shown(source) : notFound_;
    // With no bookmark, or one that no longer leads to a row, the source is left without a focus
    // row instead of on the searched one.
    if (!mark || !source->GoToBookmark(*mark, false)) source->SetFocus(kNoRow, 0, true);
  }
  // A missing id is looked for again next time: the row may be added.
  if (useMap_ && matched) cache[key] = result;
  return result;
}

CString LookupDex::LookupDisplayValue(const CString& key) const {
  const short display = displayColumn_;
  return LookupThrough(lookupSource_, lookupColumn_, cache_, key,
                       [display](vydmDataSource* source) { return source->ColValue(display); });
}

QString LookupDex::Value() const { return LookupDisplayValue(vydmDEXtoDSCol::Value()); }

QString LookupDex::Value(int row) const { return LookupDisplayValue(vydmDEXtoDSCol::Value(row)); }

// The text is only compared and tested for empty; the key comes from the look-up source, so the
// caller must put that source on the wanted row first. Without such a row the write fails.
bool LookupDex::SetValue(const QString& text, int flags, bool notify) {
  if (text == Value()) return true;
  // Drops the cached text of the key about to be replaced, so it is read afresh when next shown.
  if (useMap_) cache_.erase(vydmDEXtoDSCol::Value());
  if (text.isEmpty()) return vydmDEXtoDSCol::SetValue(QString(), flags, notify);
  if (!lookupSource_ || !lookupSource_->HasFocusRow()) return false;
  return vydmDEXtoDSCol::SetValue(lookupSource_->ColValue(lookupColumn_), flags, notify);
}

// ---- DoubleLookupDex

DoubleLookupDex::DoubleLookupDex(vydmDataSource* source, unsigned short column) : LookupDex(source, column) {}

void DoubleLookupDex::SetOuterLookupColumn(const CString& columnId) {
  outerLookupColumn_ = static_cast<short>(outerSource_ ? outerSource_->IndexForColumn(columnId) : -1);
}

void DoubleLookupDex::SetOuterToInnerLookupColumn(const CString& columnId) {
  outerToInnerColumn_ = static_cast<short>(outerSource_ ? outerSource_->IndexForColumn(columnId) : -1);
}

// The shown text lies two look-ups away from the stored key, so writes are refused.
bool DoubleLookupDex::SetValue(const QString&, int, bool) { return false; }

CString DoubleLookupDex::LookupDisplayValue(const CString& key) const {
  const short innerKey = outerToInnerColumn_;
  // The outer row gives the inner key, which the base look-up turns into text. The base is named
  // explicitly because a virtual call would come back here. Outer keys have their own cache, as
  // the same key text can mean another row in the inner source.
  return LookupThrough(outerSource_, outerLookupColumn_, outerCache_, key, [this, innerKey](vydmDataSource* outer) {
    return LookupDex::LookupDisplayValue(outer->ColValue(innerKey));
  });
}
