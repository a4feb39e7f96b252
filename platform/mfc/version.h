// vyBase::Version: the suite's version value ("20.3.1", "20.3.1.49").
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <cstdint>
#include <optional>

namespace vyBase {

class Version {
 public:
  // Up to four parts: major, minor, build, revision.
  using Parts = std::array<std::uint16_t, 4>;

  // An unknown version (IsValid() is false).
  Version() = default;
  Version(unsigned majorPart, unsigned minorPart, unsigned buildPart = 0, unsigned revisionPart = 0);
  explicit Version(const Parts& parts);
  // From text: one to four numbers of 0 to 65535 separated by "." or ","
  // (blanks around them are ignored), "20.3.1" or "20, 3, 1, 49".  Any other
  // text gives an unknown version.
  explicit Version(QStringView text);
  explicit Version(const QString& text) : Version(QStringView(text)) {}
  explicit Version(const char* text) : Version(QString::fromUtf8(text)) {}

  // The version a text names, or nothing when the text is not a version.
  static std::optional<Version> Parse(QStringView text);

  bool IsValid() const { return valid_; }
  unsigned Major() const { return parts_[0]; }
  unsigned Minor() const { return parts_[1]; }
  unsigned Build() const { return parts_[2]; }
  unsigned Revision() const { return parts_[3]; }
  const Parts& AllParts() const { return parts_; }

  // "20.3.1"; with twoDigits every part has at least two digits ("20.03.01",
  // the "XX.XX.XX" form); withRevision adds the fourth part.  An unknown
  // version reads "XX.XX.XX" (or "XX.XX.XX.XX").
  QString ToString(bool twoDigits = false, bool withRevision = false) const;

  // Part by part, major first; an unknown version sorts before every known one.
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }

 private:
  Parts parts_{};
  bool valid_ = false;
};

}  // namespace vyBase
