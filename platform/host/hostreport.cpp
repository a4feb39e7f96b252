/*
 * Turns findings about components and their COM classes into text and leaves showing it to the
 * caller. FormatComponentReport runs its list through appendComponent, which adds to one list of
 * lines. Each state text has a yes-or-no partner that must judge the same result codes alike.
 */
#include "host/hostreport.h"

namespace {

// Eight padded digits of the unsigned value: E_FAIL, negative as an HRESULT, reads 0x80004005.
QString hresultText(HRESULT hr) {
  return QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

// Only S_OK reads as ok; S_FALSE would come out as failed (0x00000001), so appendComponent leaves
// that code out.
QString resultText(HRESULT hr) {
  return hr == S_OK ? QStringLiteral("ok") : QStringLiteral("failed (%1)").arg(hresultText(hr));
}

bool registeredOnly(const ComClassInfo& cls) { return cls.createResult == CLASS_E_CLASSNOTAVAILABLE; }

void appendComponent(QStringList& lines, const ComponentInfo& component) {
  if (!component.loaded) {
    lines << QStringLiteral("%1: %2").arg(component.name, ComponentStateText(component));
    return;
  }
  QString head = QStringLiteral("%1 %2").arg(component.name, component.fileVersion);
  if (!component.productName.isEmpty()) head += QStringLiteral(" (%1)").arg(component.productName);
  lines << head;
  if (component.registerResult != S_FALSE)
    lines << QStringLiteral("  registration: %1").arg(resultText(component.registerResult));
  for (const ComClassInfo& cls : component.classes) {
    lines << QStringLiteral("  class %1 %2 \"%3\": %4")
                 .arg(GuidToString(cls.clsid), cls.progId.isEmpty() ? QStringLiteral("-") : cls.progId,
                      cls.description, ClassStateText(cls));
  }
}

}  // namespace

QString ClassStateText(const ComClassInfo& cls) {
  // Asked first, or this expected answer would be worded as a failed creation.
  if (registeredOnly(cls)) return QStringLiteral("registered without a class object");
  return cls.createResult == S_OK ? QStringLiteral("create ok")
                                  : QStringLiteral("create failed (%1)").arg(hresultText(cls.createResult));
}

bool ClassStateIsSound(const ComClassInfo& cls) { return cls.createResult == S_OK || registeredOnly(cls); }

QString ComponentStateText(const ComponentInfo& component) {
  if (!component.loaded) return QStringLiteral("cannot be loaded: %1").arg(component.loadError);
  // S_FALSE passes as loaded here; any other code but S_OK, even a success code, counts as a
  // failed registration.
  if (component.registerResult != S_OK && component.registerResult != S_FALSE)
    return QStringLiteral("registration failed (%1)").arg(hresultText(component.registerResult));
  return QStringLiteral("loaded");
}

bool ComponentStateIsSound(const ComponentInfo& component) {
  return component.loaded && (component.registerResult == S_OK || component.registerResult == S_FALSE);
}

QStringList FormatComponentReport(const QList<ComponentInfo>& components) {
  QStringList lines;
  if (components.isEmpty()) {
    lines << QStringLiteral("No components found.");
    return lines;
  }
  for (const ComponentInfo& component : components) appendComponent(lines, component);
  return lines;
}
