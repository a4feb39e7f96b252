// The suite's print library: print fields (a text at a position, in a font
// and a format) gathered into print lines that are printed one under the
// other on the pages of a print context.  Positions and widths are in print
// units, the dots of the device printed on; a print context is the 16-bit
// handle the print process gives its print call-back.
#pragma once

#include <QString>

#include <memory>
#include <vector>

// Field formats.  The low bits place the text in the field: left-aligned at
// its position, right-aligned against its right edge, or centred on its
// middle (a field of width 0 has all three at its position).  A number is
// right-aligned.  32 added keeps the text inside the field: whatever would
// cross its edges is cut off.
inline constexpr short kPrintLeft = 1;
inline constexpr short kPrintRight = 2;
inline constexpr short kPrintCentre = 4;
inline constexpr short kPrintNumber = 8;
inline constexpr short kPrintClipped = 32;

// Answers of the library's calls.
inline constexpr short kPrintDone = 0;
inline constexpr short kPrintNoContext = 1;  // the handle names no live context
inline constexpr short kPrintBadValue = 2;

struct xpf_font {
  QString family;
  double points = 10.0;
  bool bold = false;
};
// Font changes of xpf_font_modify.
inline constexpr short kFontBold = 2;
// Changes a font in place: kFontBold makes it bold.  kPrintBadValue for
// any other change (the font is left alone).
short xpf_font_modify(xpf_font& font, short change);

// What a print context is: its printable page in print units and the
// number of character columns its default font is sized for.
struct xp_def {
  int pageWidth = 0;
  int pageHeight = 0;
  short columns = 0;
};
short xp_get_def(short context, xp_def& def);
// Sizes the default font so that `columns` characters span the page width
// (never above 10 points, so that a narrow listing is not printed large).
short xp_set_num_columns(short context, short columns);
// The context's default font (an empty family when there is no context).
xpf_font xpf_default_font(short context);
// Leaves `units` of empty space below what was printed last.
short xp_skip(short context, int units);
// Ends the current page, when anything is on it: the next line printed
// starts a new page.
short xp_new_page(short context);
// The pages begun so far (0 until something is printed).
int xp_page_count(short context);
// Why the print printed nothing, for the print process to tell the user
// when the print ends without a page (the last note given counts).
short xp_note_nothing_printed(short context, const QString& why);

// A print field.  Its values can change between insertions into lines.
struct xpf_field {
  short context = 0;
  int x = 0;
  int width = 0;
  QString text;
  short format = kPrintLeft;
  xpf_font font;
};
std::unique_ptr<xpf_field> xpf_fd_construct(short context, int x, int width, const QString& text,
                                            const xpf_font& font);
// The width of the field's text in its font, in print units (0 without a
// live context).
int xpf_ptr_print_width(const xpf_field& field);

// A print line: the fields inserted into it, each as it was when inserted.
class xpf_line {
 public:
  explicit xpf_line(short context) : context_(context) {}
  short Context() const { return context_; }
  const std::vector<xpf_field>& Fields() const { return fields_; }
  void Clear() { fields_.clear(); }
  void Insert(const xpf_field& field) { fields_.push_back(field); }

 private:
  short context_;
  std::vector<xpf_field> fields_;
};
std::unique_ptr<xpf_line> xpf_ln_construct(short context);
void xpf_ln_clear(xpf_line& line);
void xpf_ln_insert(xpf_line& line, const xpf_field& field);
// Whether the line no longer fits below what is printed on the current page
// (it would go on a new one).  False on a page with nothing on it yet.
bool xpf_ptr_on_next_page(const xpf_line& line);
// Prints the line below what was printed last, on a new page when it does
// not fit on the current one.
short xpf_ln_print(const xpf_line& line);
