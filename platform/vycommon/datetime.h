// Date and time values.
#pragma once

#include "vycommon/values.h"

class QDate;
class QTime;

// A calendar date, or no date.  Shown as "MM/DD/YYYY"; stored as the number
// YYYYMMDD (0: no date), so stored dates sort in calendar order.
class vyDate : public vyData {
 public:
  vyDate() = default;
  // Month, day and year; (0, 0, 0) or any impossible date gives no date.
  vyDate(int month, int day, int year);
  static vyDate Today();
  static vyDate FromQDate(const QDate& date);

  int Month() const { return month_; }
  int Day() const { return day_; }
  int Year() const { return year_; }
  void SetToday() { *this = Today(); }
  void Clear() { *this = vyDate(); }
  QDate ToQDate() const;

  void ConvertToXval(vyioXval& xval) const override;
  bool IsNull() const override { return year_ == 0; }
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyDate>(*this); }
  QString Format() const override;
  using vyData::SetVal;
  // Reads "M/D/YYYY" (also with "-" or "." between the parts) and
  // "YYYY-MM-DD"; empty text gives no date.
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;
  vyioFieldType FieldType() const override { return vyioFieldType::Date; }

 private:
  short month_ = 0;
  short day_ = 0;
  short year_ = 0;
};

// A time of day to the hundredth of a second, or no time.  Its text is
// "HH:MM:SS" (ClockText is what a person reads); stored as hundredths
// since midnight plus one (0: no time).
class vyTime : public vyData {
 public:
  vyTime() = default;
  // Hours, minutes, seconds and hundredths; parts out of range give no time.
  vyTime(int hour, int minute, int second = 0, int hundredth = 0);
  static vyTime Now();
  static vyTime FromQTime(const QTime& time);

  int Hour() const { return hour_; }
  int Minute() const { return minute_; }
  int Second() const { return second_; }
  int Hundredth() const { return hundredth_; }
  void Clear() { *this = vyTime(); }
  QTime ToQTime() const;

  void ConvertToXval(vyioXval& xval) const override;
  bool IsNull() const override { return !set_; }
  std::unique_ptr<vyData> Clone() const override { return std::make_unique<vyTime>(*this); }
  QString Format() const override;
  // The time as a person reads and types it: "9:30 AM", with the seconds
  // only when there are some ("9:30:15 AM"); empty for no time.
  QString ClockText() const;
  using vyData::SetVal;
  // Reads "H:MM", "H:MM:SS" and either with "AM" or "PM"; empty text gives no time.
  bool SetVal(const QString& text, const vyFormatter* formatter = nullptr) override;
  bool SetVal(const vyioXval& xval) override;
  void Store(vyioValue& stored) const override;
  void Load(const vyioValue& stored) override;
  vyioFieldType FieldType() const override { return vyioFieldType::Time; }

 private:
  bool set_ = false;
  short hour_ = 0;
  short minute_ = 0;
  short second_ = 0;
  short hundredth_ = 0;
};
