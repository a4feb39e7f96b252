/*
 * Escapes percent signs first, then wraps, so the outer ones stay bare.
 */
#include "corrlog/view/SearchText.h"

QString EscapeSearchText(const QString& text) {
  QString escaped = text;
  escaped.replace(QStringLiteral("%"), QStringLiteral("%#ESC#"));
  return escaped.isEmpty() ? escaped : QStringLiteral("%") + escaped + QStringLiteral("%");
}
