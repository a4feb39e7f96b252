/*
 * Cuts a text from its end until it fits a pixel width, for labels and buttons.
 */
#include "hqm/fittext.h"

#include "mfc/afxwin.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>

QString ccAbbreviateText(const QString& text, const QFontMetrics& metrics, int width) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || metrics.horizontalAdvance(trimmed) <= width) return text;
  // Goes from long to short, so the first hit is the longest that fits. "Job Number" cut to 4
  // characters loses its trailing space and gives "Job.".
  for (qsizetype length = trimmed.size() - 1; length > 1; --length) {
    const QString shortened = trimmed.left(length).trimmed() + QLatin1Char('.');
    if (metrics.horizontalAdvance(shortened) <= width) return shortened;
  }
  // Returned unmeasured, so it can be wider than `width`.
  return trimmed.left(1) + QLatin1Char('.');
}

void ccFitTextAbbreviate(CWnd* control) {
  QWidget* window = control ? control->GetSafeHwnd() : nullptr;
  if (!window) return;
  const QFontMetrics metrics(window->font());
  if (auto* label = qobject_cast<QLabel*>(window)) {
    // The cut text replaces the full one, so a later call on a wider control can't bring the rest
    // back.
    label->setText(ccAbbreviateText(label->text(), metrics, label->contentsRect().width()));
  } else if (auto* button = qobject_cast<QAbstractButton*>(window)) {
    button->setText(ccAbbreviateText(button->text(), metrics, button->width()));
  }
}
