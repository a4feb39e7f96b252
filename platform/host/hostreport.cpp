#include "host/hostreport.h"

namespace {

QString resultText(HRESULT hr) {
  return hr == S_OK ? QStringLiteral("ok")
                    : QStringLiteral("failed (0x%1)").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

void appendComponent(QStringList& lines, const ComponentInfo& component) {
  if (!component.loaded) {
    lines << QStringLiteral("%1: cannot be loaded: %2").arg(component.name, component.loadError);
    return;
  }
  QString head = QStringLiteral("%1 %2").arg(component.name, component.fileVersion);
  if (!component.productName.isEmpty()) head += QStringLiteral(" (%1)").arg(component.productName);
  lines << head;
  if (component.registerResult != S_FALSE)
    lines << QStringLiteral("  registration: %1").arg(resultText(component.registerResult));
  for (const ComClassInfo& cls : component.classes) {
    lines << QStringLiteral("  class %1 %2 \"%3\": create %4")
                 .arg(GuidToString(cls.clsid), cls.progId.isEmpty() ? QStringLiteral("-") : cls.progId,
                      cls.description, resultText(cls.createResult));
  }
}

}  // namespace

QStringList FormatComponentReport(const QList<ComponentInfo>& components) {
  QStringList lines;
  if (components.isEmpty()) {
    lines << QStringLiteral("No components found.");
    return lines;
  }
  for (const ComponentInfo& component : components) appendComponent(lines, component);
  return lines;
}
