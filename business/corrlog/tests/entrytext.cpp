/*
 * Renders an entry as one list item per stored name, fetching each value through INamedProperty
 * and choosing the text by the VARIANT's type. A failure at any stage becomes text in the value's
 * place rather than ending the walk, so two lists have equal length and can be compared by
 * position.
 */
#include "entrytext.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace corrlogtest {

namespace {

QString LinksText(IDispatch* dispatch) {
  CComQIPtr<vyComUtils::IStringCollection> links(dispatch);
  long count = 0;
  // An empty collection gives empty text, which keeps it distinct from a missing one.
  if (!links || FAILED(links->get_Count(&count))) return QStringLiteral("<no links>");
  QStringList items;
  for (long index = 0; index < count; ++index) {
    // Item writes over the pointer it is given, so the string has to start empty on each pass.
    CComBSTR item;
    (void)links->Item(index, &item);
    items << item.ToQString();
  }
  return items.join(u'|');
}

QString ValueText(const VARIANT& value) {
  if (value.vt == VT_DISPATCH) return LinksText(value.pdispVal);
  // Both types are stored as a double, so a date is printed as its raw day number: 2.25 gives
  // 2.250000. That keeps the text free of the locale's date and decimal formats, which a
  // conversion to BSTR could bring in.
  if (value.vt == VT_DATE || value.vt == VT_R8) return QString::number(value.dblVal, 'f', 6);
  CComVariant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return QStringLiteral("<type %1>").arg(value.vt);
  return QStringFromBSTR(text.bstrVal);
}

}  // namespace

const QStringList& StoredPropertyNames() {
  static const QStringList names{QStringLiteral("ID"),          QStringLiteral("JobID"),
                                 QStringLiteral("Date"),        QStringLiteral("Time"),
                                 QStringLiteral("FileName"),    QStringLiteral("FromXML"),
                                 QStringLiteral("ToXML"),       QStringLiteral("CcXML"),
                                 QStringLiteral("Subject"),     QStringLiteral("Status"),
                                 QStringLiteral("DueBy"),       QStringLiteral("Urgency"),
                                 QStringLiteral("CompletedOn"), QStringLiteral("Resolution"),
                                 QStringLiteral("Type"),        QStringLiteral("SentVia"),
                                 QStringLiteral("Comments"),    QStringLiteral("SpecSection"),
                                 QStringLiteral("EntryType"),   QStringLiteral("Notes"),
                                 QStringLiteral("FileLinks"),   QStringLiteral("DocumentPath"),
                                 QStringLiteral("AttachmentsExist"), QStringLiteral("FileLinksExist")};
  return names;
}

QStringList EntryText(IUnknown* entry) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(entry);
  QStringList lines;
  for (const QString& name : StoredPropertyNames()) {
    CComVariant value;
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    // Without INamedProperty every line carries E_NOINTERFACE, so the first reads ID=<failed
    // 80004002>.
    const HRESULT hr = named ? named->GetProperty(CComBSTR(name), &readOnly, &value) : E_NOINTERFACE;
    lines << name + u'=' +
                 (FAILED(hr) ? QStringLiteral("<failed %1>").arg(static_cast<unsigned>(hr), 8, 16, QChar(u'0'))
                             : ValueText(value));
  }
  return lines;
}

}  // namespace corrlogtest
