// Column specs: one business property on one record column, with the column
// policy that converts between the property's VARIANT and the column's
// typed value; and the counted reference that the routing maps hold them by.
#pragma once

#include "com/bstr.h"
#include "com/variant.h"
#include "dataaccess/framework/ColumnAccess.h"
#include "dataaccess/framework/TypeConverters.h"
#include "vycommon/values.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

// A counted reference: one shared holder of a 16-bit count and the object;
// the last reference to go deletes the object and then the holder.
template <class T>
class CSpecRef {
 public:
  CSpecRef() noexcept = default;
  explicit CSpecRef(T* object) : holder_(object ? new Holder{1, object} : nullptr) {}
  CSpecRef(const CSpecRef& other) : holder_(other.holder_) { AddRef(); }
  CSpecRef& operator=(const CSpecRef& other) {
    if (holder_ != other.holder_) {
      CSpecRef copy(other);
      std::swap(holder_, copy.holder_);
    }
    return *this;
  }
  ~CSpecRef() { Release(); }

  void Release() noexcept {
    Holder* holder = std::exchange(holder_, nullptr);
    if (holder && --holder->count == 0) {
      delete holder->object;
      delete holder;
    }
  }
  T* get() const noexcept { return holder_ ? holder_->object : nullptr; }
  T* operator->() const noexcept { return get(); }
  explicit operator bool() const noexcept { return holder_ != nullptr; }
  std::uint16_t UseCount() const noexcept { return holder_ ? holder_->count : 0; }

 private:
  struct Holder {
    std::uint16_t count;
    T* object;
  };
  void AddRef() {
    if (!holder_) return;
    if (holder_->count == UINT16_MAX) throw std::overflow_error("too many references to one spec");
    ++holder_->count;
  }

  Holder* holder_ = nullptr;
};

// One property on one column.
class CPropertyColumnDataSpecBase {
 public:
  explicit CPropertyColumnDataSpecBase(const QString& columnName) : columnName_(columnName), columnText_(columnName) {}
  virtual ~CPropertyColumnDataSpecBase() = default;
  CPropertyColumnDataSpecBase(const CPropertyColumnDataSpecBase&) = delete;
  CPropertyColumnDataSpecBase& operator=(const CPropertyColumnDataSpecBase&) = delete;

  const CComBSTR& GetColumnName() const { return columnName_; }
  const QString& ColumnName() const { return columnText_; }

  // The column's value of the accessor's column cursor.
  virtual HRESULT GetValue(CColumnDataAccess* accessor, VARIANT* out) const = 0;
  // The same read of the column at a place of the accessor's column cursor
  // (CColumnDataAccess::ColumnPosition) through `value`, a value of the
  // policy's kind (CreateVYData) that many reads may share.
  HRESULT GetValueAt(CColumnDataAccess* accessor, int position, vyData& value, VARIANT* out) const;
  // Writes the value; a value the policy refuses writes nothing and is
  // answered with error info saying why.
  virtual HRESULT SetValue(CColumnDataAccess* accessor, const VARIANT& value) const = 0;
  virtual HRESULT FillPropertyTypeInfo(CColumnDataAccess* accessor, IDataConnection* connection,
                                       vyMiddleLayer::IPropertyTypeInfo* info) const {
    return accessor ? accessor->GetColumnTypeInfo(connection, *this, info) : E_INVALIDARG;
  }
  // A new empty value of the policy's kind; null for the policies without
  // one (notes, file links).
  virtual std::unique_ptr<vyData> CreateVYData() const = 0;
  virtual long GetTypeCode() const = 0;
  // The VARIANT type that a write takes.
  virtual VARTYPE GetWriteType() const = 0;
  bool ConvertToVariant(const vyData& value, CComVariant& out) const {
    return vyPOTypeConverters::VYDataToVariant(GetTypeCode(), value, &out);
  }
  bool ConvertFromVariant(const CComVariant& in, vyData* value) const {
    return vyPOTypeConverters::VariantToVYData(GetTypeCode(), in, value);
  }

 private:
  CComBSTR columnName_;
  QString columnText_;  // the same, kept so that each read need not convert it
};

// The shared bodies of the column policies.
namespace vyColumnPolicy {

// Reads the column into a new value of the policy's kind and converts it.
HRESULT ReadValue(CColumnDataAccess* accessor, const QString& column, VARIANT* out, long code,
                  std::unique_ptr<vyData> value);
// The value read from a column converted to the VARIANT of the policy's
// type code; error info naming the column when it cannot be.
HRESULT ToVariant(const QString& column, long code, const vyData& value, VARIANT* out);
// Checks the VARIANT type (and, with maxLength > 0, the text's length),
// converts and writes.  Empty or null text writes the empty value.
HRESULT WriteValue(CColumnDataAccess* accessor, const QString& column, const VARIANT& value, long code,
                   VARTYPE writeType, int maxLength, std::unique_ptr<vyData> empty);
HRESULT ReadNotes(CColumnDataAccess* accessor, VARIANT* out);
HRESULT WriteNotes(CColumnDataAccess* accessor, const QString& column, const VARIANT& value);
HRESULT ReadFileLinks(CColumnDataAccess* accessor, VARIANT* out);
HRESULT WriteFileLinks(CColumnDataAccess* accessor, const QString& column, const VARIANT& value);
// Error info saying that a value for a column was refused; answers `hr`.
HRESULT Refused(HRESULT hr, const QString& column, const QString& reason);

std::unique_ptr<vyData> NewDouble();
std::unique_ptr<vyData> NewBool();
std::unique_ptr<vyData> NewDate();
std::unique_ptr<vyData> NewTime();
std::unique_ptr<vyData> NewAlpha();
std::unique_ptr<vyData> NewPhone();
std::unique_ptr<vyData> NewText();
std::unique_ptr<vyData> NewChoice();
std::unique_ptr<vyData> NewSSNum();

}  // namespace vyColumnPolicy

// A policy whose column holds one typed value.
template <VARTYPE WriteType, long Code, std::unique_ptr<vyData> (*Create)(), int MaxLength = 0>
struct vyValueColumnPolicy {
  static constexpr VARTYPE kWriteType = WriteType;
  static constexpr long kTypeCode = Code;
  static std::unique_ptr<vyData> CreateVYData() { return Create(); }
  static HRESULT GetValue(CColumnDataAccess* accessor, const QString& column, VARIANT* out) {
    return vyColumnPolicy::ReadValue(accessor, column, out, Code, Create());
  }
  static HRESULT SetValue(CColumnDataAccess* accessor, const QString& column, const VARIANT& value) {
    return vyColumnPolicy::WriteValue(accessor, column, value, Code, WriteType, MaxLength, Create());
  }
};

// The column policies.
struct long_ColumnDataPolicies : vyValueColumnPolicy<VT_I4, vyPOTypeConverters::kLong, vyColumnPolicy::NewDouble> {};
struct short_ColumnDataPolicies : vyValueColumnPolicy<VT_I2, vyPOTypeConverters::kShort, vyColumnPolicy::NewDouble> {};
struct double_ColumnDataPolicies : vyValueColumnPolicy<VT_R8, vyPOTypeConverters::kDouble, vyColumnPolicy::NewDouble> {};
struct VARIANT_BOOL_ColumnDataPolicies : vyValueColumnPolicy<VT_BOOL, vyPOTypeConverters::kBool, vyColumnPolicy::NewBool> {};
struct DATEAsDate_ColumnDataPolicies : vyValueColumnPolicy<VT_DATE, vyPOTypeConverters::kDate, vyColumnPolicy::NewDate> {};
struct DATEAsTime_ColumnDataPolicies : vyValueColumnPolicy<VT_DATE, vyPOTypeConverters::kTime, vyColumnPolicy::NewTime> {};
struct BSTRAsAlpha_ColumnDataPolicies
    : vyValueColumnPolicy<VT_BSTR, vyPOTypeConverters::kAlpha, vyColumnPolicy::NewAlpha, 80> {};
struct BSTRAsPhone_ColumnDataPolicies
    : vyValueColumnPolicy<VT_BSTR, vyPOTypeConverters::kPhone, vyColumnPolicy::NewPhone, 80> {};
struct BSTRAsText_ColumnDataPolicies : vyValueColumnPolicy<VT_BSTR, vyPOTypeConverters::kText, vyColumnPolicy::NewText> {};
struct longAsRadio_ColumnDataPolicies : vyValueColumnPolicy<VT_I4, vyPOTypeConverters::kRadio, vyColumnPolicy::NewChoice> {};
struct longAsList_ColumnDataPolicies : vyValueColumnPolicy<VT_I4, vyPOTypeConverters::kList, vyColumnPolicy::NewChoice> {};
struct longAsCombo_ColumnDataPolicies : vyValueColumnPolicy<VT_I4, vyPOTypeConverters::kCombo, vyColumnPolicy::NewChoice> {};
struct longAsSSNum_ColumnDataPolicies : vyValueColumnPolicy<VT_I4, vyPOTypeConverters::kSSNum, vyColumnPolicy::NewSSNum> {};

// The record's notes (the column name is only kept).
struct BSTRAsNotes_ColumnDataPolicies {
  static constexpr VARTYPE kWriteType = VT_BSTR;
  static constexpr long kTypeCode = vyPOTypeConverters::kNotes;
  static std::unique_ptr<vyData> CreateVYData() { return nullptr; }
  static HRESULT GetValue(CColumnDataAccess* accessor, const QString&, VARIANT* out) {
    return vyColumnPolicy::ReadNotes(accessor, out);
  }
  static HRESULT SetValue(CColumnDataAccess* accessor, const QString& column, const VARIANT& value) {
    return vyColumnPolicy::WriteNotes(accessor, column, value);
  }
};

// The record's file links, as a string collection.
struct StringCollectionAsFileLinks_ColumnDataPolicies {
  static constexpr VARTYPE kWriteType = VT_DISPATCH;
  static constexpr long kTypeCode = -1;  // no converter
  static std::unique_ptr<vyData> CreateVYData() { return nullptr; }
  static HRESULT GetValue(CColumnDataAccess* accessor, const QString&, VARIANT* out) {
    return vyColumnPolicy::ReadFileLinks(accessor, out);
  }
  static HRESULT SetValue(CColumnDataAccess* accessor, const QString& column, const VARIANT& value) {
    return vyColumnPolicy::WriteFileLinks(accessor, column, value);
  }
};

template <class Accessor, class Policy>
class CPropertyColumnDataSpec final : public CPropertyColumnDataSpecBase {
 public:
  using CPropertyColumnDataSpecBase::CPropertyColumnDataSpecBase;

  HRESULT GetValue(CColumnDataAccess* accessor, VARIANT* out) const override {
    if (!accessor || GetColumnName().Length() == 0) return E_INVALIDARG;
    if (!out) return E_POINTER;
    return Policy::GetValue(accessor, ColumnName(), out);
  }
  HRESULT SetValue(CColumnDataAccess* accessor, const VARIANT& value) const override {
    if (!accessor || GetColumnName().Length() == 0) return E_INVALIDARG;
    return Policy::SetValue(accessor, ColumnName(), value);
  }
  std::unique_ptr<vyData> CreateVYData() const override { return Policy::CreateVYData(); }
  long GetTypeCode() const override { return Policy::kTypeCode; }
  VARTYPE GetWriteType() const override { return Policy::kWriteType; }
};
