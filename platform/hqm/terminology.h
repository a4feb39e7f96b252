// Terminology: the display texts of the suite's term numbers, and the
// replacement of terminology codes in texts.
//
// A terminology code is "<", a term number, optional form letters, ">":
// "<16>", "<16I>", "<650P>", "<303IP>".  The forms:
//   none   the singular as it reads inside a sentence    "change event"
//   I      initial capitals                               "Change Event"
//   F      the first letter capitalised                   "Change event"
//   P      the plural                                     "change events"
//   IP, PI initial capitals, plural                       "Change Events"
//   FP, PF first letter capitalised, plural               "Change events"
// A code with an unknown term number or other letters is left as written.
#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class hqmTerminology {
 public:
  struct Term {
    QString singular;  // as it reads inside a sentence: "change event"
    QString plural;    // "change events"
  };

  // No terms at all.
  hqmTerminology() = default;
  // The suite's English terms.
  static hqmTerminology Default();

  // Sets (or replaces) one term.  Texts are given as they read inside a
  // sentence: lower case, except for names and abbreviations ("RFI").
  void SetTerm(int number, const QString& singular, const QString& plural);
  std::optional<Term> Find(int number) const;

  // The display text of one term in a form ("", "I", "F", "P", "IP", "PI",
  // "FP", "PF"); nothing for an unknown term or form.
  std::optional<QString> Text(int number, QStringView form) const;
  // The text with every terminology code replaced.
  QString Replace(const QString& text) const;

  // The terminology of the process: the default terms until replaced.
  static std::shared_ptr<const hqmTerminology> Current();
  static void SetCurrent(std::shared_ptr<const hqmTerminology> terminology);

 private:
  QHash<int, Term> terms_;
};

// Replaces the process terminology for the life of the object (tests, and a
// data folder with its own terms).
class hqmScopedTerminology {
 public:
  explicit hqmScopedTerminology(hqmTerminology terminology);
  ~hqmScopedTerminology();
  hqmScopedTerminology(const hqmScopedTerminology&) = delete;
  hqmScopedTerminology& operator=(const hqmScopedTerminology&) = delete;

 private:
  std::shared_ptr<const hqmTerminology> previous_;
};

// The text with its terminology codes replaced by the current terminology.
QString hqmRepTermCode(const QString& text);
