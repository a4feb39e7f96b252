/*
 * Turns the library's handle-based calls into calls on the live context. Lines and fields keep
 * only the handle, which is looked up afresh on each call that needs the context, so they may
 * outlive it. Once it has ended, calls answer kPrintNoContext or a neutral value such as 0 or
 * false.
 */
#include "print/printlib.h"

#include "print/printcontext.h"

short xpf_font_modify(xpf_font& font, short change) {
  if (change != kFontBold) return kPrintBadValue;
  font.bold = true;
  return kPrintDone;
}

// Without a live context `def` is left as the caller had it.
short xp_get_def(short context, xp_def& def) {
  const xpPrintContext* found = xpPrintContext::Find(context);
  if (!found) return kPrintNoContext;
  def = found->Definition();
  return kPrintDone;
}

short xp_set_num_columns(short context, short columns) {
  xpPrintContext* found = xpPrintContext::Find(context);
  if (!found) return kPrintNoContext;
  // Checked here because SetColumns stores the count before it tests it.
  if (columns <= 0) return kPrintBadValue;
  found->SetColumns(columns);
  return kPrintDone;
}

// Returns a copy, so fields built from it keep their size when the columns are set later; set the
// columns first.
xpf_font xpf_default_font(short context) {
  const xpPrintContext* found = xpPrintContext::Find(context);
  return found ? found->DefaultFont() : xpf_font{QString(), 0, false};
}

short xp_skip(short context, int units) {
  xpPrintContext* found = xpPrintContext::Find(context);
  if (!found) return kPrintNoContext;
  found->Skip(units);
  return kPrintDone;
}

short xp_new_page(short context) {
  xpPrintContext* found = xpPrintContext::Find(context);
  if (!found) return kPrintNoContext;
  found->NewPage();
  return kPrintDone;
}

int xp_page_count(short context) {
  const xpPrintContext* found = xpPrintContext::Find(context);
  return found ? found->PageCount() : 0;
}

short xp_note_nothing_printed(short context, const QString& why) {
  xpPrintContext* found = xpPrintContext::Find(context);
  if (!found) return kPrintNoContext;
  found->SetNothingPrintedNote(why);
  return kPrintDone;
}

// The format stays kPrintLeft until the caller changes it, and the handle is not checked here.
std::unique_ptr<xpf_field> xpf_fd_construct(short context, int x, int width, const QString& text,
                                            const xpf_font& font) {
  auto field = std::make_unique<xpf_field>();
  field->context = context;
  field->x = x;
  field->width = width;
  field->text = text;
  field->font = font;
  return field;
}

int xpf_ptr_print_width(const xpf_field& field) {
  const xpPrintContext* found = xpPrintContext::Find(field.context);
  return found ? found->TextWidth(field.text, field.font) : 0;
}

std::unique_ptr<xpf_line> xpf_ln_construct(short context) { return std::make_unique<xpf_line>(context); }

void xpf_ln_clear(xpf_line& line) { line.Clear(); }

void xpf_ln_insert(xpf_line& line, const xpf_field& field) { line.Insert(field); }

// Also false without a live context, so false alone does not prove that the line can be printed.
bool xpf_ptr_on_next_page(const xpf_line& line) {
  const xpPrintContext* found = xpPrintContext::Find(line.Context());
  return found && found->OnNextPage(line);
}

// The line's own handle decides where it is printed; those of its fields are not consulted.
short xpf_ln_print(const xpf_line& line) {
  xpPrintContext* found = xpPrintContext::Find(line.Context());
  if (!found) return kPrintNoContext;
  found->Print(line);
  return kPrintDone;
}
