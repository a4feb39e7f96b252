/*
 * Lays print lines out down the pages of a paged device and paints them there. Each context
 * registers itself under a short handle for as long as it lives, which is how a handle leads back
 * to it. Measuring and drawing build their fonts through the same function, so a line takes the
 * height it was tested with. Painting starts with the first line printed and must end while the
 * device still exists.
 */
#include "print/printcontext.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kLargestDefaultPoints = 10.0;
constexpr double kSmallestDefaultPoints = 1.0;
// The text whose width stands for an average character when sizing the
// default font to a number of columns.
const QString kAverageSample = QStringLiteral("mMw01");

// The live contexts by handle.  Only the print process's thread makes and
// ends them.
std::map<short, xpPrintContext*>& LiveContexts() {
  static std::map<short, xpPrintContext*> contexts;
  return contexts;
}

// Counts up from 1 and wraps from SHRT_MAX back to 1, passing over handles still in use; 0 is
// never given out.
short NextHandle() {
  static short last = 0;
  do {
    last = static_cast<short>(last == SHRT_MAX ? 1 : last + 1);
  } while (LiveContexts().count(last) != 0);
  return last;
}

}  // namespace

xpPrintContext::xpPrintContext(QPagedPaintDevice& device) : device_(device), handle_(NextHandle()) {
  defaultFont_.family = QStringLiteral("DejaVu Sans");
  defaultFont_.points = kLargestDefaultPoints;
  LiveContexts()[handle_] = this;
}

xpPrintContext::~xpPrintContext() {
  Finish();
  LiveContexts().erase(handle_);
}

xpPrintContext* xpPrintContext::Find(short handle) {
  const auto found = LiveContexts().find(handle);
  return found == LiveContexts().end() ? nullptr : found->second;
}

xp_def xpPrintContext::Definition() const { return {device_.width(), device_.height(), columns_}; }

// Measures the sample at 10 points and scales by the page width: with 600 dots, 80 columns and an
// average of 10 dots, 10 * 600 / (80 * 10) gives 7.5 points. For 40 columns the result, 15, is
// held to 10.
void xpPrintContext::SetColumns(short columns) {
  columns_ = columns;
  xpf_font probe = defaultFont_;
  probe.points = kLargestDefaultPoints;
  const double average = TextWidth(kAverageSample, probe) / double(kAverageSample.size());
  if (columns <= 0 || average <= 0) return;
  const double fitting = kLargestDefaultPoints * device_.width() / (columns * average);
  defaultFont_.points = std::clamp(fitting, kSmallestDefaultPoints, kLargestDefaultPoints);
}

QFont xpPrintContext::FontOf(const xpf_font& font) const {
  QFont qfont(font.family);
  qfont.setStyleHint(QFont::SansSerif);
  // Sized in the device's own dots, so that measures and drawing agree.
  qfont.setPixelSize(std::max(1, int(std::lround(font.points * device_.logicalDpiY() / 72.0))));
  qfont.setBold(font.bold);
  // Text extracted from the document reads as printed: no ligatures.
  qfont.setStyleStrategy(QFont::PreferNoShaping);
  return qfont;
}

int xpPrintContext::TextWidth(const QString& text, const xpf_font& font) const {
  return int(std::ceil(QFontMetricsF(FontOf(font), &device_).horizontalAdvance(text)));
}

// Starting from the default font gives a line without fields the height of one line of text.
int xpPrintContext::LineHeight(const xpf_line& line) const {
  double height = QFontMetricsF(FontOf(defaultFont_), &device_).lineSpacing();
  for (const xpf_field& field : line.Fields())
    height = std::max(height, QFontMetricsF(FontOf(field.font), &device_).lineSpacing());
  return int(std::ceil(height));
}

int xpPrintContext::Ascent(const xpf_line& line) const {
  double ascent = QFontMetricsF(FontOf(defaultFont_), &device_).ascent();
  for (const xpf_field& field : line.Fields())
    ascent = std::max(ascent, QFontMetricsF(FontOf(field.font), &device_).ascent());
  return int(std::ceil(ascent));
}

// A line ending exactly at the page height still fits. One taller than the page is printed on an
// empty page, not put off again.
bool xpPrintContext::OnNextPage(const xpf_line& line) const {
  return pageHasLines_ && y_ + LineHeight(line) > device_.height();
}

// Only sets a mark, so repeated calls, or one after the last line, add no blank page.
void xpPrintContext::NewPage() {
  if (pageHasLines_) pageEnded_ = true;
}

void xpPrintContext::BeginPage() {
  // Beginning the painter opens the first page itself; only later pages need newPage().
  if (pages_ == 0) {
    painter_.begin(&device_);
  } else {
    device_.newPage();
  }
  ++pages_;
  y_ = 0;
  pageHasLines_ = false;
  pageEnded_ = false;
}

void xpPrintContext::Print(const xpf_line& line) {
  if (pages_ == 0 || pageEnded_ || OnNextPage(line)) BeginPage();
  if (!painter_.isActive()) return;
  pageHasLines_ = true;
  const int height = LineHeight(line);
  const int baseline = y_ + Ascent(line);
  for (const xpf_field& field : line.Fields()) DrawField(field, baseline, height);
  y_ += height;
}

void xpPrintContext::DrawField(const xpf_field& field, int baseline, int height) {
  if (field.text.isEmpty()) return;
  painter_.setFont(FontOf(field.font));
  const int textWidth = TextWidth(field.text, field.font);
  // With x 100, width 50 and text 30 wide, right-aligned text starts at 120 and centred text at
  // 110.
  int left = field.x;
  if (field.format & (kPrintRight | kPrintNumber)) {
    left = field.x + field.width - textWidth;
  } else if (field.format & kPrintCentre) {
    left = field.x + (field.width - textWidth) / 2;
  }
  painter_.save();
  // The clip reaches a full line height above and below the baseline, so only the side edges cut;
  // restore() lifts it for the next field.
  if (field.format & kPrintClipped) painter_.setClipRect(field.x, baseline - height, field.width, 2 * height);
  painter_.drawText(QPointF(left, baseline), field.text);
  painter_.restore();
}

void xpPrintContext::Finish() {
  if (painter_.isActive()) painter_.end();
}
