// Shortening a label's text so that it fits its control.
#pragma once

#include <QString>

class CWnd;
class QFontMetrics;

// The text when it fits `width` pixels; else its longest front that fits
// with a "." after it (at least its first character and the ".").
QString ccAbbreviateText(const QString& text, const QFontMetrics& metrics, int width);
// Sets the control's text to its abbreviation for the control's width and
// font.
void ccFitTextAbbreviate(CWnd* control);
