/*
 * Builds the list of default texts for the renamable terms and fills them into the control file
 * where a description is still empty. The list joins a fixed text table with generated custom
 * field terms. The control file is opened once, each term is checked in turn, and the file is
 * written only if at least one term was changed.
 */
#include "core/suite/qzcustomdescriptions.h"

#include "vycommon/controlfile.h"

#include <QStringList>

namespace {

constexpr short kOpenToWrite = 1;

// The built-in list: "code=text", one a line, each text padded with blanks.
const char* const kDefaults =
    "607=revision                 \n612=revision                 \n630=type                     \n"
    "646=status                   \n647=type                     \n684=misc. text               \n"
    "594=back charge              \n595=misc. text               \n596=misc. contact            \n"
    "597=misc. date               \n598=misc. list               \n599=misc. amount             \n"
    "585=type                     \n586=weather                  \n587=humidity                 \n"
    "588=wind                     \n589=sky                      \n590=ground condn             \n"
    "591=classification           \n592=event type               \n";

// 460 to 499 and 581 to 584, in fours: text, date, checkbox, number.
void AddCustomFieldTerms(std::vector<std::pair<short, QString>>& terms, short first, short last) {
  static const QStringList kinds{QStringLiteral("custom text"), QStringLiteral("custom date"),
                                 QStringLiteral("custom checkbox"), QStringLiteral("custom number")};
  // The offset from the first code picks the kind: 462 is 2 past 460 and gives "custom checkbox",
  // and 464 starts again with "custom text". Each range must therefore start at a text field.
  for (short code = first; code <= last; ++code) terms.emplace_back(code, kinds[(code - first) % 4]);
}

void SetDefault(short code, const QString& text, bool& changed) {
  xc_section_def def;
  // A term that cannot be read or already has a description is left alone, so a company's own
  // wording is kept.
  if (xc_get_section_def(code, 0, def) != 0 || !def.description.isEmpty()) return;
  def.description = text.left(kCustomDescriptionLength);
  def.width = xk_width(code);
  def.type = xk_type(code);
  def.punctuation = xk_punctuation(code);
  def.capitals = xk_capitals(code);
  def.rightJustify = xk_right_justify(code);
  // The put stands before the "||" so that it runs for every term; with "changed" first, all puts
  // after the first success would be skipped.
  changed = xc_put_section_def(code, 0, def) == 0 || changed;
}

}  // namespace

std::vector<std::pair<short, QString>> qzCustomDescriptionDefaults() {
  std::vector<std::pair<short, QString>> terms;
  for (const QString& line : QString::fromLatin1(kDefaults).split(u'\n', Qt::SkipEmptyParts)) {
    // "607=revision" with its padding is split into the code 607 and, once trimmed, the text
    // "revision".
    const qsizetype equals = line.indexOf(u'=');
    terms.emplace_back(static_cast<short>(line.left(equals).toShort()), line.mid(equals + 1).trimmed());
  }
  AddCustomFieldTerms(terms, 460, 499);
  AddCustomFieldTerms(terms, 581, 584);
  return terms;
}

void SetCustomDescriptionDefaults() {
  if (xc_open_control_file(kOpenToWrite) == kControlFileNotOpened) return;
  bool changed = false;
  for (const auto& [code, text] : qzCustomDescriptionDefaults()) SetDefault(code, text, changed);
  // The puts are followed by one write for all terms, and the file is closed whether or not
  // anything was written.
  if (changed) static_cast<void>(xc_write_control_file());
  static_cast<void>(xc_close_control_file());
}
