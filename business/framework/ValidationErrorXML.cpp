/*
 * Gathers the validation failures of an object's parts in one XML list and carries that list in
 * the description of a single code-105 failure. AddFailure and UpdateValidationFailure read a
 * part's failure, and where it is itself a code-105 failure AppendListed parses its description
 * and copies the entries over one by one, so lists never nest. AddValidationFailure and
 * UpdateValidationFailure then write the whole document out through GetXML. The document is not
 * emptied by writing it, so a later call on the same object puts out the earlier entries again
 * together with the new ones.
 */
#include "business/framework/ValidationErrorXML.h"

#include "business/framework/BusinessModule.h"
#include "business/framework/MiddleLayerMessages.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"

namespace {

// SetFailureFields writes these attribute names and FailureAt reads them back, also from texts
// made earlier, so a changed spelling would leave the attribute in such a text unread.
const QString kCEInstance = QStringLiteral("CEInstance");
const QString kEntity = QStringLiteral("Entity");
const QString kInstance = QStringLiteral("Instance");
const QString kCode = QStringLiteral("Code");
const QString kPropertyName = QStringLiteral("PropertyName");
const QString kPropertyValue = QStringLiteral("PropertyValue");
const QString kDescription = QStringLiteral("Description");

HRESULT CreateFailure(IValidationFailure** failure, const char* whatFailed) {
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(QString::fromLatin1(vyMiddleLayer::kValidationFailureProgId), &clsid);
  if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, failure);
  if (FAILED(hr)) return vyBusinessReport::ReportError(hr, QString::fromLatin1(whatFailed), nullptr);
  return hr;
}

// The part's failure as it reads: code, texts and the value as text.
struct ReadFailure {
  // Stays 0 for a null failure, which UpdateValidationFailure still lists as an entry with empty
  // texts.
  long code = 0;
  CComBSTR description;
  CComBSTR propertyName;
  QString valueText;
};

ReadFailure Read(IValidationFailure* failure) {
  ReadFailure read;
  if (!failure) return read;
  failure->get_Code(&read.code);
  failure->get_Description(&read.description);
  failure->get_PropertyName(&read.propertyName);
  CComVariant value;
  failure->get_PropertyValue(&value);
  // Converted in place, so a number 12 reads as "12"; a value that has no text form leaves
  // valueText empty.
  if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)) && value.vt == VT_BSTR) {
    read.valueText = QStringFromBSTR(value.bstrVal);
  }
  return read;
}

}  // namespace

CValidationErrorXML::CValidationErrorXML()
    : CBaseDoc(QStringLiteral("ValidationError"), QStringLiteral("FailureList"), QStringLiteral("Failure")) {}

void CValidationErrorXML::SetFailureFields(const QString& ceInstance, const QString& entity, const QString& instance,
                                           quint32 code, const QString& propertyName, const QString& propertyValue,
                                           const QString& description) {
  CBaseNode& node = Append();
  node.SetAttribute(kCEInstance, ceInstance);
  node.SetAttribute(kEntity, entity);
  node.SetAttribute(kInstance, instance);
  // Unsigned decimal: a code of -1 is written as 4294967295, which toUInt in AppendListed reads
  // back to the same bits.
  node.SetAttribute(kCode, QString::number(code));
  node.SetAttribute(kPropertyName, propertyName);
  node.SetAttribute(kPropertyValue, propertyValue);
  node.SetAttribute(kDescription, description);
}

CValidationErrorXML::Failure CValidationErrorXML::FailureAt(int index) const {
  const CBaseNode* node = Item(index);
  if (!node) return {};
  return {node->Attribute(kCEInstance),   node->Attribute(kEntity),        node->Attribute(kInstance),
          node->Attribute(kCode),         node->Attribute(kPropertyName),  node->Attribute(kPropertyValue),
          node->Attribute(kDescription)};
}

void CValidationErrorXML::AppendListed(const QString& xml, const QString& ceInstance) {
  CValidationErrorXML listed;
  // Parsed in a document of its own, so that a text that does not load leaves this one as it was.
  if (!listed.LoadXML(xml)) return;
  for (int i = 0; i < listed.ItemCount(); ++i) {
    const Failure f = listed.FailureAt(i);
    SetFailureFields(ceInstance.isEmpty() ? f.ceInstance : ceInstance, f.entity, f.instance, f.code.toUInt(),
                     f.propertyName, f.propertyValue, f.description);
  }
}

void CValidationErrorXML::AddFailure(const QString& ceInstance, IValidationFailure* failure) {
  if (!failure) return;
  const ReadFailure part = Read(failure);
  // Only the listed entries are taken over; the code-105 failure gets no entry of its own here,
  // unlike in UpdateValidationFailure.
  if (part.code == vyValidationCode::kContainedObjectFailure) {
    AppendListed(part.description.ToQString(), ceInstance);
    return;
  }
  SetFailureFields(ceInstance, QString(), QString(), static_cast<quint32>(part.code), part.propertyName.ToQString(),
                   part.valueText, part.description.ToQString());
}

HRESULT CValidationErrorXML::AddValidationFailure(IValidationFailure** failure) {
  if (!failure) return E_POINTER;
  const std::optional<QString> text = GetXML();
  if (!text) return E_INVALIDARG;  // a failure text that XML cannot carry is refused, not altered
  const CComBSTR xml(*text);
  if (!*failure) {
    const HRESULT hr = CreateFailure(
        failure,
        "CValidationErrorXMLHelper::AddValidationFailure - failed to CoCreate the ValidationFailure object.");
    if (FAILED(hr)) return hr;
  }
  // The code is set last, so a description that is refused does not leave a reused failure marked
  // 105 over its old text.
  const HRESULT hr = (*failure)->put_Description(xml);
  if (FAILED(hr)) return hr;
  return (*failure)->put_Code(vyValidationCode::kContainedObjectFailure);
}

HRESULT CValidationErrorXML::UpdateValidationFailure(const QString& ceInstance, const QString& entity,
                                                     const QString& instance, CComPtr<IValidationFailure>& failure) {
  // Detach and Attach move the one reference without counting it: the call either leaves `held`
  // alone or releases it and hands back the new failure, and Attach takes over whichever it is.
  IValidationFailure* held = failure.Detach();
  const HRESULT hr = UpdateValidationFailure(ceInstance, entity, instance, &held);
  failure.Attach(held);
  return hr;
}

HRESULT CValidationErrorXML::UpdateValidationFailure(const QString& ceInstance, const QString& entity,
                                                     const QString& instance, IValidationFailure** failure) {
  if (!failure) return E_POINTER;
  CComPtr<IValidationFailure> made;
  // Made before the document is touched, so a failed creation adds no entry.
  HRESULT hr = CreateFailure(
      &made, "CValidationErrorXMLHelper::UpdateValidationFailure - failed to CoCreate the ValidationFailure object.");
  if (FAILED(hr)) return hr;
  if (FAILED(hr = made->put_Code(vyValidationCode::kContainedObjectFailure))) return hr;

  const ReadFailure part = Read(*failure);
  QString description = part.description.ToQString();
  if (part.code == vyValidationCode::kContainedObjectFailure) {
    // The listed entries keep their own CEInstance, as none is passed. The part then gets an entry
    // too, with code 105 and the description cleared because its content is already listed: a part
    // that lists two failures adds three entries.
    AppendListed(description);  // the part's own parts come first
    description.clear();
  }
  SetFailureFields(ceInstance, entity, instance, static_cast<quint32>(part.code), part.propertyName.ToQString(),
                   part.valueText, description);

  const std::optional<QString> text = GetXML();
  if (!text) return E_INVALIDARG;  // a failure text that XML cannot carry is refused, not altered
  const CComBSTR xml(*text);
  if (FAILED(hr = made->put_Description(xml))) return hr;
  // The old failure is let go only once the new one is complete; each earlier return leaves the
  // caller's pointer and its reference untouched.
  if (*failure) (*failure)->Release();
  *failure = made.Detach();
  return S_OK;
}
