/*
 * Replaces codes such as "<16I>" in a text with display terms. Replace finds the codes, and Text
 * looks up the number and applies the form given by the letters. The terminology in use by the
 * process is a shared pointer to a constant object, guarded by a mutex and swapped as a whole, so
 * readers do not see a half-changed set. At program start the same replacement is also registered
 * for the descriptions of the condition dialog.
 */
#include "hqm/terminology.h"

#include "vydm/conditionwindow.h"

#include <QRegularExpression>
#include <QStringList>

#include <mutex>

namespace {

struct DefaultTerm {
  int number;
  const char* singular;
  const char* plural;
};

// Numbers must differ, because SetTerm overwrites an earlier entry with the same number. Different
// numbers may share a wording, as 13, 48 and 652 do.
constexpr DefaultTerm kDefaultTerms[] = {
    {6, "vendor", "vendors"},
    {12, "category", "categories"},
    {13, "change order", "change orders"},
    {15, "extra", "extras"},
    {16, "job", "jobs"},
    {18, "cost code", "cost codes"},
    {20, "commitment", "commitments"},
    {21, "commitment change order", "commitment change orders"},
    {36, "tax", "taxes"},
    {37, "tax group", "tax groups"},
    {48, "change order", "change orders"},
    {69, "equipment", "equipment"},
    {303, "contract", "contracts"},
    {304, "item", "items"},
    {535, "labor", "labor"},
    {586, "weather", "weather"},
    {600, "urgency", "urgencies"},
    {601, "discipline", "disciplines"},
    {602, "specification section", "specification sections"},
    {603, "request for information", "requests for information"},
    {605, "submittal", "submittals"},
    {607, "revision", "revisions"},
    {608, "meeting minutes", "meeting minutes"},
    {609, "meeting type", "meeting types"},
    {611, "drawing", "drawings"},
    {612, "sheet", "sheets"},
    {616, "transmittal", "transmittals"},
    {642, "detail", "details"},
    {646, "status", "statuses"},
    {647, "type", "types"},
    {648, "sent via", "sent via"},
    {650, "change event", "change events"},
    {652, "change order", "change orders"},
    {659, "add-on", "add-ons"},
    {668, "change", "changes"},
    {673, "cost plus", "cost plus"},
    {682, "commitment change order", "commitment change orders"},
};

// Words that stay in lower case inside a title.
bool isMinorWord(const QString& word) {
  static const QStringList minor = {"a", "an", "and", "as", "at", "by", "for", "in", "of", "on", "or", "the", "to", "via"};
  return minor.contains(word);
}

QString capitaliseFirst(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

QString initialCapitals(const QString& text) {
  // "request for information" becomes "Request for Information", while the first word is
  // capitalised even when it is a minor one. Only spaces separate words, so "add-on" becomes
  // "Add-on".
  QStringList words = text.split(QLatin1Char(' '));
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (i == 0 || !isMinorWord(words[i])) words[i] = capitaliseFirst(words[i]);
  }
  return words.join(QLatin1Char(' '));
}

struct Form {
  bool plural = false;
  enum { AsInSentence, FirstCapital, InitialCapitals } capitals = AsInSentence;
};

std::optional<Form> parseForm(QStringView letters) {
  if (letters.size() > 2) return std::nullopt;
  Form form;
  bool capitalsSeen = false;
  for (QChar letter : letters) {
    if (letter == u'P' && !form.plural) {
      form.plural = true;
    } else if ((letter == u'I' || letter == u'F') && !capitalsSeen) {
      capitalsSeen = true;
      form.capitals = letter == u'I' ? Form::InitialCapitals : Form::FirstCapital;
    } else {
      return std::nullopt;
    }
  }
  return form;
}

std::mutex currentMutex;
// A static inside a function is built at first use, so code that runs during static initialisation
// finds the default terms ready. Callers must hold currentMutex while they use the reference.
std::shared_ptr<const hqmTerminology>& currentSlot() {
  static std::shared_ptr<const hqmTerminology> current =
      std::make_shared<const hqmTerminology>(hqmTerminology::Default());
  return current;
}

}  // namespace

hqmTerminology hqmTerminology::Default() {
  hqmTerminology terminology;
  for (const DefaultTerm& term : kDefaultTerms)
    terminology.SetTerm(term.number, QString::fromUtf8(term.singular), QString::fromUtf8(term.plural));
  return terminology;
}

void hqmTerminology::SetTerm(int number, const QString& singular, const QString& plural) {
  terms_.insert(number, Term{singular, plural});
}

std::optional<hqmTerminology::Term> hqmTerminology::Find(int number) const {
  const auto found = terms_.constFind(number);
  if (found == terms_.constEnd()) return std::nullopt;
  return *found;
}

std::optional<QString> hqmTerminology::Text(int number, QStringView letters) const {
  const auto term = Find(number);
  const auto form = parseForm(letters);
  // An unknown number and an unknown form end the same way, and Replace then leaves the code as it
  // stands.
  if (!term || !form) return std::nullopt;
  const QString& text = form->plural ? term->plural : term->singular;
  switch (form->capitals) {
    case Form::InitialCapitals:
      return initialCapitals(text);
    case Form::FirstCapital:
      return capitaliseFirst(text);
    case Form::AsInSentence:
      break;
  }
  return text;
}

QString hqmTerminology::Replace(const QString& text) const {
  // Nine digits at most keep the number within the range of int. Lower-case letters do not match,
  // so "<16i>" is ordinary text.
  static const QRegularExpression code(QStringLiteral("<([0-9]{1,9})([A-Z]{0,2})>"));
  QString result;
  result.reserve(text.size());
  qsizetype done = 0;
  for (auto match = code.globalMatch(text); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    const auto replacement = Text(found.capturedView(1).toInt(), found.capturedView(2));
    // `done` stays put here, so the unknown code is copied with the text that follows it. With the
    // default terms, "Sent <16> to <9999>" gives "Sent ", "job" and then " to <9999>".
    if (!replacement) continue;
    result += QStringView(text).mid(done, found.capturedStart() - done);
    result += *replacement;
    done = found.capturedEnd();
  }
  result += QStringView(text).mid(done);
  return result;
}

// The caller gets its own share of the object, which therefore stays valid when SetCurrent
// installs another one meanwhile.
std::shared_ptr<const hqmTerminology> hqmTerminology::Current() {
  std::lock_guard lock(currentMutex);
  return currentSlot();
}

void hqmTerminology::SetCurrent(std::shared_ptr<const hqmTerminology> terminology) {
  // Null stands for the defaults, so Current does not return null. They are built before the lock
  // is taken, which keeps the locked part short.
  if (!terminology) terminology = std::make_shared<const hqmTerminology>(Default());
  std::lock_guard lock(currentMutex);
  currentSlot() = std::move(terminology);
}

// The previous terminology is saved before the new one is installed. Nested objects must end in
// reverse order for the right one to come back.
hqmScopedTerminology::hqmScopedTerminology(hqmTerminology terminology)
    : previous_(hqmTerminology::Current()) {
  hqmTerminology::SetCurrent(std::make_shared<const hqmTerminology>(std::move(terminology)));
}

hqmScopedTerminology::~hqmScopedTerminology() { hqmTerminology::SetCurrent(std::move(previous_)); }

QString hqmRepTermCode(const QString& text) { return hqmTerminology::Current()->Replace(text); }

namespace {

// The suite's condition dialog words the dictionary's descriptions with the
// terms in use, as every other window does.
[[maybe_unused]] const bool kConditionDescriptionsWorded = [] {
  // The function looks up the current terminology at each call, so terms installed later apply
  // here too.
  xc_set_description_text([](const QString& description) { return hqmRepTermCode(description); });
  return true;
}();

}  // namespace
