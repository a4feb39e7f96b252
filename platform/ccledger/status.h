// A status with the errors that explain it.
#pragma once

#include <QString>
#include <vector>

// Pairs a status value of the caller's choosing with the errors that explain it. ccStatus converts
// to and from the bare status, so a function can return and a caller compare it like the plain
// value, while ccErrors keeps the ccError entries in the order they were added. The two halves are
// independent: adding an error leaves the status alone, and SetStatus keeps the errors.
class ccError {
 public:
  enum Level : short { Information = 1, Warning = 2, Error = 3 };

  ccError(short number, Level level, const QString& text, const QString& text2 = QString())
      : number_(number), level_(level), text_(text), text2_(text2) {}

  short Number() const { return number_; }
  Level GetLevel() const { return level_; }
  const QString& Text() const { return text_; }
  const QString& Text2() const { return text2_; }

 private:
  short number_;
  Level level_;
  QString text_;
  QString text2_;
};

class ccErrors {
 public:
  void Add(const ccError& error) { errors_.push_back(error); }
  bool IsEmpty() const { return errors_.empty(); }
  size_t Count() const { return errors_.size(); }
  // Unchecked, as in the vector itself: `i` must be below Count().
  const ccError& operator[](size_t i) const { return errors_[i]; }
  auto begin() const { return errors_.begin(); }
  auto end() const { return errors_.end(); }

 private:
  std::vector<ccError> errors_;
};

template <class S>
class ccStatus {
 public:
  ccStatus(S status = S{}) : status_(status) {}  // NOLINT: a status converts freely

  S Status() const { return status_; }
  operator S() const { return status_; }  // NOLINT
  void SetStatus(S status) { status_ = status; }
  const ccErrors& Errors() const { return errors_; }
  void Add(const ccError& error) { errors_.Add(error); }

 private:
  S status_;
  ccErrors errors_;
};
