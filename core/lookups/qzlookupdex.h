// The module's exchange objects between a control and the column it edits.
//
// qzCommonControlProxy is a plain column exchange that also tells a
// call-back whenever its read-only state is asked or set (the extended
// combos enable their buttons with it).  LookupDex shows, for the id stored
// in the bound column, a name looked up in a second source, and writes back
// the id of the row chosen there; an id that is no longer there shows the
// not-found text.  DoubleLookupDex goes through two lookups (bound value ->
// outer source -> inner key -> inner source -> name) and writes nothing.
#pragma once

#include "mfc/afxstr.h"
#include "vydm/exchange.h"

#include <functional>
#include <map>

class qzCommonControlProxy : public vydmDEXtoDSCol {
 public:
  using ReadOnlyCallBack = std::function<void(bool)>;

  qzCommonControlProxy(vydmDataSource* source, unsigned short column);
  void SetIsReadOnlyCallBack(const ReadOnlyCallBack& callBack) { readOnlyCallBack_ = callBack; }
  bool IsReadOnly() const override;
  void SetReadOnly(bool readOnly, unsigned long flags = 0, bool notify = true) override;

 private:
  ReadOnlyCallBack readOnlyCallBack_;
};

class LookupDex : public qzCommonControlProxy {
 public:
  LookupDex(vydmDataSource* source, unsigned short column);

  void SetLookupDatasource(vydmDataSource* source) { lookupSource_ = source; }
  // Column places in the lookup source, which must be set first.
  void SetLookupColumn(const CString& columnId);
  void SetDisplayColumn(const CString& columnId);
  void SetNotFoundValue(const CString& text) { notFound_ = text; }
  void SetUseMap(bool useMap) { useMap_ = useMap; }
  vydmDataSource* LookupDatasource() const { return lookupSource_; }

  // The name of the bound column's id (of the focus row, or of a row).
  QString Value() const override;
  QString Value(int row) const override;
  // The user chose `text` in the control: the chosen row's id is written.
  bool SetValue(const QString& text, int flags = 0, bool notify = true) override;
  // The name shown for an id: empty for an empty id, the not-found text for
  // an id the lookup source does not hold.
  virtual CString LookupDisplayValue(const CString& key) const;

 protected:
  using Cache = std::map<CString, CString>;
  // Looks `key` up in `source` by `keyColumn`; `shown` makes the display
  // from the matched row.  The source is left where it stood.
  CString LookupThrough(vydmDataSource* source, short keyColumn, Cache& cache, const CString& key,
                        const std::function<CString(vydmDataSource*)>& shown) const;

 private:
  CString notFound_ = QStringLiteral("<Deleted>");
  bool useMap_ = false;
  vydmDataSource* lookupSource_ = nullptr;
  short lookupColumn_ = -1;
  short displayColumn_ = -1;
  mutable Cache cache_;
};

class DoubleLookupDex : public LookupDex {
 public:
  DoubleLookupDex(vydmDataSource* source, unsigned short column);

  void SetOuterLookupDatasource(vydmDataSource* source) { outerSource_ = source; }
  void SetOuterLookupColumn(const CString& columnId);
  void SetOuterToInnerLookupColumn(const CString& columnId);
  void SetInnerLookupDatasource(vydmDataSource* source) { LookupDex::SetLookupDatasource(source); }
  void SetInnerLookupColumn(const CString& columnId) { LookupDex::SetLookupColumn(columnId); }

  // Read-only: nothing can be written through two lookups.
  bool SetValue(const QString& text, int flags = 0, bool notify = true) override;
  CString LookupDisplayValue(const CString& key) const override;

 private:
  using LookupDex::SetLookupColumn;
  using LookupDex::SetLookupDatasource;

  vydmDataSource* outerSource_ = nullptr;
  short outerLookupColumn_ = -1;
  short outerToInnerColumn_ = -1;
  mutable Cache outerCache_;
};
