// Custom document properties: named values of a fixed type.
#include "office/office.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/variant.h"

#include <vector>

namespace office {
namespace {

// The VARIANT type that holds a property of `type`; VT_EMPTY for none.
VARTYPE StorageType(long type) {
  // VT_EMPTY doubles as the sign of an unsupported type: Add tests for it and refuses the property
  // before anything is created.
  switch (type) {
    case msoPropertyTypeNumber: return VT_I4;
    case msoPropertyTypeBoolean: return VT_BOOL;
    case msoPropertyTypeDate: return VT_DATE;
    case msoPropertyTypeString: return VT_BSTR;
    case msoPropertyTypeFloat: return VT_R8;
    default: return VT_EMPTY;
  }
}

class CProperties;

// One named value that can outlive both its removal and the set it came from. A detached property
// still answers its name, type and value, but put_Value and Delete return E_FAIL because owner_ is
// null.
class CProperty : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<DocumentProperty> {
 public:
  VY_COM_INTERFACES(CProperty, VY_COM_ENTRY(DocumentProperty), VY_COM_ENTRY2(IDispatch, DocumentProperty))

  HRESULT Set(CProperties* owner, const QString& name, long type, const VARIANT& value) {
    owner_ = owner;
    name_ = name;
    type_ = type;
    return Store(value);
  }
  void Detach() { owner_ = nullptr; }
  const QString& Name() const { return name_; }

  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocStringFromQString(name_);
    return S_OK;
  }
  HRESULT get_Type(long* type) override {
    if (!type) return E_POINTER;
    *type = type_;
    return S_OK;
  }
  HRESULT get_Value(VARIANT* value) override {
    if (!value) return E_POINTER;
    // VariantCopy clears its destination first, so the caller's VARIANT, which may be
    // uninitialised, has to be made empty before it.
    VariantInit(value);
    return VariantCopy(value, &value_);
  }
  HRESULT put_Value(VARIANT value) override {
    if (!owner_) return E_FAIL;
    return Store(value);
  }
  HRESULT Delete() override;

 private:
  HRESULT Store(const VARIANT& value) {
    // Converts into a temporary, so a value that cannot take the property's type gives
    // E_INVALIDARG and leaves the stored one unchanged.
    CComVariant converted;
    if (FAILED(VariantChangeType(&converted, &value, 0, StorageType(type_)))) return E_INVALIDARG;
    value_ = converted;
    return S_OK;
  }

  // Not a counted reference: the set already holds its properties, and a reference back would keep
  // both alive for ever.
  CProperties* owner_ = nullptr;
  QString name_;
  long type_ = msoPropertyTypeString;
  CComVariant value_;
};

// Keeps the properties in the order they were added, which is also the order of the index. Add
// refuses a name that differs only in case, and a name has no setter, so Find can stop at its
// first match.
class CProperties : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<DocumentProperties> {
 public:
  VY_COM_INTERFACES(CProperties, VY_COM_ENTRY(DocumentProperties), VY_COM_ENTRY2(IDispatch, DocumentProperties))

  void FinalRelease() {
    // Callers may still hold properties when the set goes, so their plain pointers back to it are
    // cleared here.
    for (auto& property : properties_) static_cast<CProperty*>(property.p)->Detach();
  }

  HRESULT get_Count(long* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<long>(properties_.size());
    return S_OK;
  }
  HRESULT get_Item(VARIANT index, DocumentProperty** property) override {
    if (!property) return E_POINTER;
    *property = nullptr;
    CComVariant position;
    // A string is taken as a name even when it looks like a number: "2" finds the property called
    // 2, not the second one. Other types are converted to an index.
    if (index.vt == VT_BSTR) {
      CProperty* found = Find(QStringFromBSTR(index.bstrVal));
      return found ? found->QueryInterface(IIDOf<DocumentProperty>, reinterpret_cast<void**>(property))
                   : E_INVALIDARG;
    }
    if (FAILED(VariantChangeType(&position, &index, 0, VT_I4))) return E_INVALIDARG;
    // With three properties the indexes 1 to 3 pass, and 3 reads element 2 of the vector.
    if (position.lVal < 1 || position.lVal > static_cast<LONG>(properties_.size())) return E_INVALIDARG;
    return properties_[position.lVal - 1].CopyTo(property);
  }
  HRESULT Add(BSTR name, VARIANT_BOOL linkToContent, long type, VARIANT value, BSTR,
              DocumentProperty** property) override {
    if (property) *property = nullptr;
    const QString text = QStringFromBSTR(name);
    if (text.isEmpty() || Find(text) || linkToContent != VARIANT_FALSE || StorageType(type) == VT_EMPTY)
      return E_INVALIDARG;
    CComObject<CProperty>* made = nullptr;
    HRESULT hr = CComObject<CProperty>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    // CreateInstance hands out an object with a count of zero; this pointer takes the first
    // reference and so frees the object if Set fails.
    CComPtr<DocumentProperty> held(made);
    if (FAILED(hr = made->Set(this, text, type, value))) return hr;
    properties_.push_back(held);
    return property ? held.CopyTo(property) : S_OK;
  }

  void Remove(CProperty* property) {
    std::erase_if(properties_, [property](const CComPtr<DocumentProperty>& held) {
      return held.p == static_cast<DocumentProperty*>(property);
    });
  }

 private:
  CProperty* Find(const QString& name) const {
    for (const auto& held : properties_) {
      auto* property = static_cast<CProperty*>(held.p);
      if (property->Name().compare(name, Qt::CaseInsensitive) == 0) return property;
    }
    return nullptr;
  }

  std::vector<CComPtr<DocumentProperty>> properties_;
};

HRESULT CProperty::Delete() {
  if (!owner_) return E_FAIL;
  // Remove drops the set's reference, so this one keeps the object alive until the method returns.
  // owner_ is cleared beforehand, hence the copy, and a second Delete gives E_FAIL.
  CComPtr<DocumentProperty> self(this);
  CProperties* owner = owner_;
  owner_ = nullptr;
  owner->Remove(this);
  return S_OK;
}

}  // namespace

HRESULT CreateDocumentProperties(DocumentProperties** properties) {
  if (!properties) return E_POINTER;
  *properties = nullptr;
  CComObject<CProperties>* made = nullptr;
  const HRESULT hr = CComObject<CProperties>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  made->AddRef();
  *properties = made;
  return S_OK;
}

}  // namespace office

// ---------------------------------------------------------------------------
// Document files.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace office {
namespace {

constexpr char kFormat[] = "office-document";

QJsonValue JsonOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_I4: return static_cast<qint64>(value.lVal);
    case VT_BOOL: return value.boolVal != VARIANT_FALSE;
    case VT_R8:
    // A DATE is a double inside the VARIANT too, so both are written as a plain number and the
    // saved type tells them apart.
    case VT_DATE: return value.dblVal;
    case VT_BSTR: return QStringFromBSTR(value.bstrVal);
    default: return {};
  }
}

// A JSON value of the wrong kind gives a default: 0, false or an empty string. An unknown type is
// read as a string here and then refused by Add.
CComVariant VariantOf(const QJsonValue& value, long type) {
  switch (type) {
    case msoPropertyTypeNumber: return CComVariant(static_cast<long>(value.toInteger()));
    case msoPropertyTypeBoolean: return CComVariant(value.toBool());
    case msoPropertyTypeDate: return CComVariant::FromDate(value.toDouble());
    case msoPropertyTypeFloat: return CComVariant(value.toDouble());
    default: return CComVariant(value.toString());
  }
}

}  // namespace

HRESULT WriteDocumentFile(const QString& path, DocumentProperties* properties, const QString& content) {
  if (!properties) return E_POINTER;
  QJsonArray list;
  long count = 0;
  properties->get_Count(&count);
  for (long index = 1; index <= count; ++index) {
    CComPtr<DocumentProperty> property;
    if (FAILED(properties->get_Item(CComVariant(index), &property))) return E_FAIL;
    CComBSTR name;
    long type = 0;
    CComVariant value;
    property->get_Name(&name);
    property->get_Type(&type);
    property->get_Value(&value);
    list.append(QJsonObject{{"name", name.ToQString()}, {"type", static_cast<qint64>(type)}, {"value", JsonOf(value)}});
  }
  // QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves
  // the old file whole. commit also fails after a failed write, so the result of write need not be
  // checked.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return E_ACCESSDENIED;
  const QJsonObject document{{"format", kFormat}, {"content", content}, {"properties", list}};
  file.write(QJsonDocument(document).toJson());
  return file.commit() ? S_OK : E_ACCESSDENIED;
}

HRESULT ReadDocumentFile(const QString& path, DocumentProperties* properties, QString* content) {
  if (!properties) return E_POINTER;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return E_INVALIDARG;
  // Text that is not JSON gives an empty object, whose missing format mark then fails the next
  // test.
  const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
  if (document.value("format").toString() != QLatin1String(kFormat)) return E_INVALIDARG;
  // An entry that Add refuses, such as one with a duplicate name, is skipped and the rest still
  // load.
  for (const QJsonValue& entry : document.value("properties").toArray()) {
    const QJsonObject item = entry.toObject();
    const long type = static_cast<long>(item.value("type").toInteger());
    const CComVariant value = VariantOf(item.value("value"), type);
    CComBSTR name(item.value("name").toString());
    (void)properties->Add(name, VARIANT_FALSE, type, value, nullptr, nullptr);
  }
  if (content) *content = document.value("content").toString();
  return S_OK;
}

}  // namespace office
