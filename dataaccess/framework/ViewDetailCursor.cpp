/*
 * Turns the column rows of one view into a single XML text and back. Reading waits until
 * GetColumnsXML asks; LoadColumns then walks the rows until the view id changes and keeps the
 * text. PutColumnsXML only checks and keeps a text, which Update or WriteColumns later spreads
 * over rows. SetViewID resets the state behind both, so it must come before a text is put. The
 * policy functions at the end pass the same text to and from a VARIANT.
 */
#include "dataaccess/framework/ViewDetailCursor.h"

#include "core/contacts/xmldocuments.h"
#include "vyComErrorImpl.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"

namespace {

const QString kViewId = QStringLiteral("VDVID");
const QString kSequence = QStringLiteral("VDSEQ");
const QString kName = QStringLiteral("VDNAME");
const QString kVisible = QStringLiteral("VDVIS");
const QString kSort = QStringLiteral("VDSORT");
constexpr short kDetailTable = 2;

}  // namespace

CViewDetailCursor::CViewDetailCursor(const vyioDataFile& file) : vyioCursor(file, kDetailTable, 0) {}

CViewDetailCursor::~CViewDetailCursor() = default;

// Forgets the text even when the id is the same as before, so a text put but not yet written is
// lost.
void CViewDetailCursor::SetViewID(long viewId) {
  viewId_ = viewId;
  loadMarker_ = kNotLoaded;
  columnsXml_.Empty();
  columnsPut_ = false;
}

// WriteColumns numbers rows from 1, so a search from sequence 0 lands on the view's first row.
// When view 7 has no rows it may land on view 8 or answer EndOfFile, so callers must compare the
// view id before using the row.
vyioStatus::Status CViewDetailCursor::PositionOnView() {
  SetColumnData(kViewId, vyNum<long>(viewId_));
  SetColumnData(kSequence, vyNum<long>(0));
  return vyioCursor::FetchGE(false);
}

HRESULT CViewDetailCursor::LoadColumns() {
  columnsXml_.Empty();
  vyioStatus::Status status = PositionOnView();
  if (status == vyioStatus::EndOfFile) return S_OK;
  if (status != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);
  CViewDetailColumnsXML document;
  bool any = false;
  for (;;) {
    vyNum<long> view;
    GetColumnData(kViewId, view);
    if (view.Value() != viewId_) break;
    vyAlpha name;
    vyBool visible;
    vyNum<long> sort;
    GetColumnData(kName, name);
    GetColumnData(kVisible, visible);
    GetColumnData(kSort, sort);
    document.AddColumn({name.Format(), static_cast<quint32>(sort.Value()), visible.Value()});
    any = true;
    status = vyioCursor::FetchNext(false);
    if (status == vyioStatus::EndOfFile) break;
    if (status != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);
  }
  // Without rows the text stays null and the marker stays kNotLoaded, so the next GetColumnsXML
  // looks in the file again.
  if (any) {
    const std::optional<QString> text = document.GetXML();
    if (!text)
      return ErrorNoClass(E_FAIL, QStringLiteral("A view column holds a character that a columns XML text cannot carry."));
    columnsXml_ = CComBSTR(*text);
    loadMarker_ = 0;
  }
  return S_OK;
}

HRESULT CViewDetailCursor::GetColumnsXML(BSTR* xml) {
  if (!xml) return E_POINTER;
  *xml = nullptr;
  try {
    // A text that was put is answered as it is; loading here would replace it with the rows still
    // in the file.
    if (loadMarker_ == kNotLoaded && !columnsPut_) {
      const HRESULT hr = LoadColumns();
      if (FAILED(hr)) return hr;
    }
    *xml = columnsXml_.Copy();
    return S_OK;
  } catch (const x_abort_exception& abort) {
    return ErrorNoClass(VYIO_E_ABORT, vyioDescribeAbort(abort));
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CViewDetailCursor::PutColumnsXML(BSTR xml) {
  CComBSTR given;
  given.Attach(xml);  // the text is this cursor's to free
  CViewDetailColumnsXML document;
  // Parsed here only to refuse a bad text while error info can still explain it; WriteColumns can
  // answer no more than a status.
  if (!document.LoadXML(given.ToQString())) {
    return ErrorNoClass(E_INVALIDARG, QStringLiteral("The view columns are not a ViewDetailColumns XML text."));
  }
  columnsXml_ = given;
  columnsPut_ = true;
  return S_OK;
}

vyioStatus::Status CViewDetailCursor::WriteColumns(long viewId, short* insertArgument) {
  // Set directly, since SetViewID would drop the very text about to be written.
  viewId_ = viewId;
  if (!columnsPut_ || columnsXml_.Length() == 0) return vyioStatus::Success;
  CViewDetailColumnsXML document;
  if (!document.LoadXML(columnsXml_.ToQString())) return vyioStatus::Failed;
  CViewDetailColumnsXML::Column column;
  for (int i = 0; document.GetColumn(i, &column); ++i) {
    Initialize();
    SetColumnData(kViewId, vyNum<long>(viewId_));
    SetColumnData(kSequence, vyNum<long>(i + 1));
    SetColumnData(kName, vyAlpha(column.name));
    SetColumnData(kSort, vyNum<long>(static_cast<long>(column.sort)));
    SetColumnData(kVisible, vyBool(column.visible));
    if (const vyioStatus::Status status = vyioCursor::Insert(insertArgument)) return status;
  }
  return vyioStatus::Success;
}

vyioStatus::Status CViewDetailCursor::Update(short* index, UpdateMethod) {
  if (!columnsPut_) return vyioStatus::Success;
  // The old rows go first: if five columns became three, rows 4 and 5 would otherwise remain.
  // Delete leaves columnsXml_ and columnsPut_ alone, so the text is still there to write. A
  // failure in between leaves rows missing unless the caller's transaction rolls back.
  if (const vyioStatus::Status status = Delete()) return status;
  return WriteColumns(viewId_, index);
}

vyioStatus::Status CViewDetailCursor::Delete() {
  vyioStatus::Status status = PositionOnView();
  if (status == vyioStatus::EndOfFile) return vyioStatus::Success;
  if (status != vyioStatus::Success) return status;
  for (;;) {
    vyNum<long> view;
    GetColumnData(kViewId, view);
    if (view.Value() != viewId_) return vyioStatus::Success;
    if ((status = vyioCursor::Lock())) return status;
    // The base's Delete removes one row; without the qualifier this would call itself.
    if ((status = vyioCursor::Delete())) return status;
    status = vyioCursor::FetchNext(false);
    if (status == vyioStatus::EndOfFile) return vyioStatus::Success;
    if (status != vyioStatus::Success) return status;
  }
}

HRESULT ViewDetail_ColumnDataPolicies::GetValue(CColumnDataAccess* accessor, const QString&, VARIANT* out) {
  auto* cursor = accessor ? dynamic_cast<CViewDetailCursor*>(accessor->ColumnCursor()) : nullptr;
  if (!cursor) return E_FAIL;
  BSTR xml = nullptr;
  const HRESULT hr = cursor->GetColumnsXML(&xml);
  if (FAILED(hr)) return hr;
  // Cleared only after the read succeeded, so a failure leaves `out` untouched. The BSTR now
  // belongs to `out`.
  VariantClear(out);
  out->vt = VT_BSTR;
  out->bstrVal = xml;
  return S_OK;
}

HRESULT ViewDetail_ColumnDataPolicies::SetValue(CColumnDataAccess* accessor, const QString& column,
                                                const VARIANT& value) {
  if (value.vt != VT_BSTR) return vyColumnPolicy::Refused(E_INVALIDARG, column, QStringLiteral("it takes columns XML text"));
  auto* cursor = accessor ? dynamic_cast<CViewDetailCursor*>(accessor->ColumnCursor()) : nullptr;
  if (!cursor) return E_FAIL;
  // PutColumnsXML frees what it is given, so it gets a copy and the caller keeps its VARIANT.
  return cursor->PutColumnsXML(SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal)));
}
