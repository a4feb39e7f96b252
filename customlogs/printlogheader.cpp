/*
 * Prints the header that opens each page of a listing. The constructor gathers the company name
 * and the date once, so all pages of a print show the same ones; each Print then starts a page and
 * refills one print field for every piece of its two lines.
 */
#include "customlogs/printlogheader.h"

#include "print/printlib.h"
#include "print/valuetext.h"
#include "vycommon/controlfile.h"

namespace {
constexpr int kSkipBelowHeader = 100;
}

PrintLogHeader::PrintLogHeader(short context, QString logName, QString jobText)
    : context_(context),
      logName_(std::move(logName)),
      jobText_(std::move(jobText)),
      dateText_(xd_alpha_date(xd_get_date())) {
  xc_control_def control;
  // If the control record cannot be read, the company name stays empty.
  if (xc_get_control_def(control) == 0) companyName_ = control.companyName;
}

void PrintLogHeader::Print() {
  ++page_;
  xp_def page;
  (void)xp_get_def(context_, page);
  (void)xp_new_page(context_);
  auto line = xpf_ln_construct(context_);
  auto field = xpf_fd_construct(context_, 0, 0, companyName_, xpf_default_font(context_));
  xpf_ln_insert(*line, *field);
  // Slightly right of the middle: a page 4000 wide gives 100 + 2000 = 2100.
  field->x = page.pageWidth / 40 + page.pageWidth / 2;
  field->format = kPrintCentre;
  field->text = logName_;
  xpf_ln_insert(*line, *field);
  field->x = page.pageWidth;
  field->format = kPrintRight;
  field->text = QStringLiteral("%1     Page %2").arg(dateText_).arg(page_);
  xpf_ln_insert(*line, *field);
  (void)xpf_ln_print(*line);
  xpf_ln_clear(*line);
  field->x = 0;
  field->format = kPrintLeft;
  field->text = jobText_;
  xpf_ln_insert(*line, *field);
  (void)xpf_ln_print(*line);
  (void)xp_skip(context_, kSkipBelowHeader);
}
