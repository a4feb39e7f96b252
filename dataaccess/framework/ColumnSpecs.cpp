// The shared bodies of the column policies.
#include "dataaccess/framework/ColumnSpecs.h"

#include "com/ptr.h"
#include "vyComErrorImpl.h"
#include "vycommon/choice.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

namespace vyColumnPolicy {
namespace {

// Used only to word refusals. A type without a case is shown by its number, so a VT_I8 value
// appears as "type 20".
QString TypeName(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY: return QStringLiteral("VT_EMPTY");
    case VT_NULL: return QStringLiteral("VT_NULL");
    case VT_I2: return QStringLiteral("VT_I2");
    case VT_I4: return QStringLiteral("VT_I4");
    case VT_R4: return QStringLiteral("VT_R4");
    case VT_R8: return QStringLiteral("VT_R8");
    case VT_CY: return QStringLiteral("VT_CY");
    case VT_DATE: return QStringLiteral("VT_DATE");
    case VT_BSTR: return QStringLiteral("VT_BSTR");
    case VT_DISPATCH: return QStringLiteral("VT_DISPATCH");
    case VT_BOOL: return QStringLiteral("VT_BOOL");
    case VT_UNKNOWN: return QStringLiteral("VT_UNKNOWN");
    default: return QStringLiteral("type %1").arg(vt);
  }
}

// Both types go into the text, as in "it takes a value of type VT_I4, not VT_BSTR".
HRESULT WrongType(const QString& column, VARTYPE wanted, VARTYPE given) {
  return Refused(E_INVALIDARG, column,
                 QStringLiteral("it takes a value of type %1, not %2").arg(TypeName(wanted), TypeName(given)));
}

// VT_BOOL, VT_DATE and VT_BSTR are left out on purpose of the check in ConvertWithoutLoss:
// VariantChangeType could turn them into numbers, but a column must not take them as such.
bool IsNumberType(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL:
      return true;
    default:
      return false;
  }
}

// A number of another number type changed to the column's type when it
// comes back unchanged (a short into a long column); S_OK with `converted`
// set, or the refusal.  Other types stay refused: text is not taken for a
// number, nor a number for a date.
HRESULT ConvertWithoutLoss(const QString& column, const VARIANT& value, VARTYPE writeType, CComVariant& converted) {
  // Both ends must be numbers, so date, boolean and text columns take only their exact type.
  if (!IsNumberType(value.vt) || !IsNumberType(writeType)) return WrongType(column, writeType, value.vt);
  CComVariant back;
  // The round trip finds what a single change hides: 2.5 given to a VT_I4 column becomes 2 without
  // an error, comes back as 2.0 and is refused. A VT_I4 of 70000 for a VT_I2 column already fails
  // in the first change. Changing back to the given type lets the comparison see two values of one
  // type.
  if (FAILED(VariantChangeType(&converted, &value, 0, writeType)) ||
      FAILED(VariantChangeType(&back, &converted, 0, value.vt)) || !(back == value)) {
    return Refused(E_INVALIDARG, column,
                   QStringLiteral("the %1 value would change as a value of type %2").arg(TypeName(value.vt),
                                                                                          TypeName(writeType)));
  }
  return S_OK;
}

// The policies pair these codes with VT_BSTR, which is what lets WriteValue read bstrVal. Notes
// have a code of their own and go through WriteNotes.
bool IsTextCode(long code) {
  return code == vyPOTypeConverters::kAlpha || code == vyPOTypeConverters::kText ||
         code == vyPOTypeConverters::kPhone;
}

}  // namespace

// The reason is a clause without a full stop, because the sentence around it adds one.
HRESULT Refused(HRESULT hr, const QString& column, const QString& reason) {
  return ErrorNoClass(hr, QStringLiteral("The value for the column \"%1\" was refused: %2.").arg(column, reason));
}

// The caller's value decides the kind that the column is read into; it must not be null and is
// freed on return. The caller's VARIANT is not touched before the conversion has succeeded.
HRESULT ReadValue(CColumnDataAccess* accessor, const QString& column, VARIANT* out, long code,
                  std::unique_ptr<vyData> value) {
  if (!accessor || column.isEmpty()) return E_INVALIDARG;
  if (!out) return E_POINTER;
  const HRESULT hr = accessor->GetColumnData(column, *value);
  if (FAILED(hr)) return hr;
  return ToVariant(column, code, *value, out);
}

// Shared by ReadValue and GetValueAt. It converts into a local first, so a failed conversion
// leaves the caller's VARIANT as it was.
HRESULT ToVariant(const QString& column, long code, const vyData& value, VARIANT* out) {
  CComVariant converted;
  if (!vyPOTypeConverters::VYDataToVariant(code, value, &converted)) {
    // A converter that fails may leave its own error code in the result as VT_ERROR; that code is
    // passed on, and E_FAIL stands in when there is none.
    const HRESULT reason = converted.vt == VT_ERROR ? converted.scode : E_FAIL;
    return ErrorNoClass(reason, QStringLiteral("The value of the column \"%1\" cannot be read.").arg(column));
  }
  return converted.Detach(out);  // handed over, not copied
}

// The value in `empty` has two uses: it is written as it stands for an empty input, or filled by
// the converter and then written. It must not be null. The checks run before the write, so a value
// they refuse never reaches the accessor.
HRESULT WriteValue(CColumnDataAccess* accessor, const QString& column, const VARIANT& value, long code,
                   VARTYPE writeType, int maxLength, std::unique_ptr<vyData> empty) {
  if (!accessor || column.isEmpty()) return E_INVALIDARG;
  // An empty VARIANT writes the column's empty value (the empty date, no text).
  if (value.vt == VT_EMPTY) return accessor->SetColumnData(column, *empty);
  if (value.vt != writeType) {
    CComVariant converted;
    const HRESULT hr = ConvertWithoutLoss(column, value, writeType, converted);
    if (FAILED(hr)) return hr;
    // This goes one level deep at most: the converted value has the write type, so the second pass
    // skips this branch and runs the remaining checks.
    return WriteValue(accessor, column, converted, code, writeType, maxLength, std::move(empty));
  }
  const bool text = IsTextCode(code);
  // The length counts UTF-16 units, so a character outside the basic plane counts as two. With a
  // limit of 80, 80 units pass and 81 are refused; a limit of 0 means none.
  if (text && maxLength > 0 && static_cast<int>(SysStringLen(value.bstrVal)) > maxLength) {
    return Refused(E_INVALIDARG, column, QStringLiteral("the text is longer than %1 characters").arg(maxLength));
  }
  if (text && !QStringView(value.bstrVal, SysStringLen(value.bstrVal)).isValidUtf16()) {
    return Refused(E_INVALIDARG, column, QStringLiteral("the text is not valid Unicode (it holds a lone surrogate)"));
  }
  // SysStringLen is 0 for a null BSTR too, so both kinds of empty text skip the converter and
  // leave `empty` as it was created.
  const bool emptyText = text && SysStringLen(value.bstrVal) == 0;
  if (!emptyText && !vyPOTypeConverters::VariantToVYData(code, value, empty.get())) {
    return Refused(E_FAIL, column, QStringLiteral("the value does not fit the column"));
  }
  const HRESULT hr = accessor->SetColumnData(column, *empty);
  // The accessor gives the value its column's decimals, and the cursor
  // refuses a value that its column cannot give back.
  if (FAILED(hr) && !empty->Storable()) {
    return Refused(E_INVALIDARG, column, QStringLiteral("the number is too large to be stored exactly"));
  }
  return hr;
}

HRESULT ReadNotes(CColumnDataAccess* accessor, VARIANT* out) {
  if (!accessor) return E_INVALIDARG;
  if (!out) return E_POINTER;
  BSTR notes = nullptr;
  const HRESULT hr = accessor->GetNotes(&notes);
  if (FAILED(hr)) return hr;
  // Cleared only after the read succeeded, so a failure keeps the old content. The VARIANT must be
  // initialized, since clearing frees what it holds; it then owns the notes string.
  VariantClear(out);
  out->vt = VT_BSTR;
  out->bstrVal = notes;
  return S_OK;
}

// Unlike WriteValue, this refuses VT_EMPTY as a wrong type. The column name serves only the error
// text.
HRESULT WriteNotes(CColumnDataAccess* accessor, const QString& column, const VARIANT& value) {
  if (!accessor) return E_INVALIDARG;
  if (value.vt != VT_BSTR) return WrongType(column, VT_BSTR, value.vt);
  // A null text means "no change"; an empty one clears the notes.
  if (!value.bstrVal) return S_OK;
  return accessor->SetNotes(value.bstrVal);
}

HRESULT ReadFileLinks(CColumnDataAccess* accessor, VARIANT* out) {
  if (!accessor) return E_INVALIDARG;
  if (!out) return E_POINTER;
  CComPtr<vyComUtils::IStringCollection> links;
  const HRESULT hr = accessor->GetFileLinks(&links);
  if (FAILED(hr)) return hr;
  VariantClear(out);
  out->vt = VT_DISPATCH;
  // Detach gives the reference to the VARIANT without counting it again, so clearing the VARIANT
  // releases it.
  out->pdispVal = links.Detach();
  return S_OK;
}

HRESULT WriteFileLinks(CColumnDataAccess* accessor, const QString& column, const VARIANT& value) {
  if (!accessor) return E_INVALIDARG;
  if (value.vt != VT_DISPATCH) return WrongType(column, VT_DISPATCH, value.vt);
  // A null object pointer also ends up without a collection and is refused below; it does not
  // clear the links.
  CComQIPtr<vyComUtils::IStringCollection> links(value.pdispVal);
  if (!links) return Refused(E_INVALIDARG, column, QStringLiteral("it takes a string collection"));
  return accessor->SetFileLinks(links);
}

// The policies take these makers as template arguments. Each call must give a new object, because
// WriteValue changes the one it gets. Long, short and double columns share this one and differ by
// type code.
std::unique_ptr<vyData> NewDouble() { return std::make_unique<vyDouble>(0.0, 0); }
std::unique_ptr<vyData> NewBool() { return std::make_unique<vyBool>(false); }
std::unique_ptr<vyData> NewDate() { return std::make_unique<vyDate>(); }
std::unique_ptr<vyData> NewTime() { return std::make_unique<vyTime>(); }
std::unique_ptr<vyData> NewAlpha() { return std::make_unique<vyAlpha>(); }
std::unique_ptr<vyData> NewPhone() { return std::make_unique<vyPhone>(); }
std::unique_ptr<vyData> NewText() { return std::make_unique<vyText>(); }
std::unique_ptr<vyData> NewChoice() { return std::make_unique<vyChoice>(1); }
std::unique_ptr<vyData> NewSSNum() { return std::make_unique<vySSNum>(0); }

}  // namespace vyColumnPolicy

// The position picks the column and the name is used only for error text. It bypasses the policy's
// own GetValue, so it does not suit notes or file links, whose CreateVYData gives no value to
// pass.
HRESULT CPropertyColumnDataSpecBase::GetValueAt(CColumnDataAccess* accessor, int position, vyData& value,
                                                VARIANT* out) const {
  if (!accessor) return E_INVALIDARG;
  if (!out) return E_POINTER;
  const HRESULT hr = accessor->GetColumnDataAt(position, value);
  if (FAILED(hr)) return hr;
  return vyColumnPolicy::ToVariant(ColumnName(), GetTypeCode(), value, out);
}
