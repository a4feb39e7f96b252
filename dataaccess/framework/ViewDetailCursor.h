// The view-detail cursor: the columns of one pricing view, kept as detail
// rows (table 2 of the view file: "VDVID", "VDSEQ", "VDNAME", "VDVIS",
// "VDSORT"), handed to the business layer as one view-detail columns XML.
//
// The owner tells the cursor the current view after each fetch of a view
// (SetViewID), which forgets the columns text of the view before.  The view's
// rows are rewritten from a columns text only when one was put for that view
// (PutColumnsXML): an update of a view whose columns were neither read nor
// put leaves its rows as they are.
#pragma once

#include "com/bstr.h"
#include "dataaccess/framework/ColumnSpecs.h"
#include "vycommon/cursor.h"

class CViewDetailCursor : public vyioCursor {
 public:
  explicit CViewDetailCursor(const vyioDataFile& file);
  ~CViewDetailCursor() override;

  void SetViewID(long viewId);
  long ViewID() const { return viewId_; }
  // The view's columns text (a null text for a view without rows), read from
  // the rows on the first call after SetViewID.  The data-file status as an
  // HRESULT when the rows cannot be read; E_FAIL when an exception passes.
  HRESULT GetColumnsXML(BSTR* xml);
  // Keeps a copy of a columns text for the current view and frees the text
  // it is given.  E_INVALIDARG, with error info and nothing kept, for a text
  // that is not a view-detail columns XML.
  HRESULT PutColumnsXML(BSTR xml);
  // Writes the rows of the kept text for a view (nothing when no text was
  // put); answers the first failing status.
  vyioStatus::Status WriteColumns(long viewId, short* insertArgument);
  // Replaces the current view's rows by those of the text put for it.
  vyioStatus::Status Update(short* index = nullptr, UpdateMethod method = UpdateCurrent) override;
  // Deletes every row of the current view.
  vyioStatus::Status Delete() override;

 private:
  static constexpr quint16 kNotLoaded = 0xFFFF;

  vyioStatus::Status PositionOnView();
  HRESULT LoadColumns();

  quint16 loadMarker_ = kNotLoaded;
  long viewId_ = 0;
  CComBSTR columnsXml_;
  bool columnsPut_ = false;  // the text was put for the current view
};

// The columns of a pricing view as a property: the view-detail columns XML of
// the accessor's view-detail cursor.
struct ViewDetail_ColumnDataPolicies {
  static constexpr VARTYPE kWriteType = VT_BSTR;
  static constexpr long kTypeCode = vyPOTypeConverters::kAlpha;
  static std::unique_ptr<vyData> CreateVYData() { return vyColumnPolicy::NewAlpha(); }
  static HRESULT GetValue(CColumnDataAccess* accessor, const QString& column, VARIANT* out);
  static HRESULT SetValue(CColumnDataAccess* accessor, const QString& column, const VARIANT& value);
};
