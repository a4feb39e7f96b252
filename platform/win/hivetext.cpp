/*
 * Parses JSON by recursive descent, passing over what it cannot read instead of reporting an
 * error. One cursor, at_, only moves forward through the bytes. Value picks a reader by the next
 * byte, and Object and Array call it again for what they hold. When a reader yields nothing, the
 * container around it carries on from wherever the cursor stands.
 */
#include "win/hivetext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <optional>

namespace {

class TolerantJson {
 public:
  // Bytes that are not UTF-8 become replacement characters in this round trip, so at_ counts bytes
  // of the converted text.
  TolerantJson(const QByteArray& text, int deepest) : text_(QString::fromUtf8(text).toUtf8()), deepest_(deepest) {}

  QJsonValue Document() {
    SkipSpace();
    while (!AtEnd() && Peek() != '{') ++at_;
    if (AtEnd()) return QJsonObject();
    return Value(0).value_or(QJsonObject());
  }

 private:
  // The test is >= because Array and SkipNested can step the cursor beyond the size.
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return text_[at_]; }
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\n' || Peek() == '\r' || Peek() == '\t')) ++at_;
  }

  // A value at the reader's place; nothing (and the place unmoved) when no
  // value starts there.
  std::optional<QJsonValue> Value(int level) {
    SkipSpace();
    if (AtEnd()) return std::nullopt;
    const char c = Peek();
    // The limit also bounds the recursion, as SkipNested is a loop. With a limit of 1 the
    // document's object is entered at level 1, while an object inside it would be level 2 and
    // comes back empty.
    if ((c == '{' || c == '[') && level + 1 > deepest_) {
      SkipNested();
      return c == '{' ? QJsonValue(QJsonObject()) : QJsonValue(QJsonArray());
    }
    if (c == '{') return Object(level + 1);
    if (c == '[') return Array(level + 1);
    if (c == '"') {
      auto text = String();
      return text ? std::optional<QJsonValue>(*text) : std::nullopt;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    return Literal();
  }

  QJsonObject Object(int level) {
    QJsonObject object;
    ++at_;  // '{'
    for (;;) {
      SkipSpace();
      if (AtEnd()) return object;
      const char c = Peek();
      if (c == '}') {
        ++at_;
        return object;
      }
      if (c != '"') {  // a comma, or a stray character
        ++at_;
        continue;
      }
      const std::optional<QString> name = String();
      if (!name) continue;
      SkipSpace();
      if (!AtEnd() && Peek() == ':') ++at_;
      // A name without a readable value is dropped; a name that occurs twice keeps its later
      // value.
      if (auto value = Value(level)) object.insert(*name, *value);
    }
  }

  QJsonArray Array(int level) {
    QJsonArray array;
    ++at_;  // '['
    for (;;) {
      SkipSpace();
      if (AtEnd()) return array;
      if (Peek() == ']') {
        ++at_;
        return array;
      }
      // Value can fail without moving the cursor, so the step below is what keeps this loop from
      // running forever.
      if (auto value = Value(level))
        array.append(*value);
      else
        ++at_;  // a comma, or a stray character
    }
  }

  // A string; nothing when the text ends inside it, or a line does: a hive's
  // text never breaks a line inside a string, so a quote lost or added by
  // damage spoils one line, not the rest of the text.
  std::optional<QString> String() {
    ++at_;  // '"'
    QString result;
    // Plain bytes are copied a run at a time: for a\nb, "a" is flushed at the backslash, Escape
    // adds the line feed, and a new run starts at "b".
    qsizetype runStart = at_;
    auto flush = [&] { result += QString::fromUtf8(text_.constData() + runStart, at_ - runStart); };
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '"') {
        flush();
        ++at_;
        return result;
      }
      if (c == '\n' || c == '\r') return std::nullopt;
      if (c != '\\') {
        ++at_;
        continue;
      }
      flush();
      // Escape reads its first byte unchecked, so a backslash that ends the text must stop here.
      if (++at_ >= text_.size()) return std::nullopt;
      if (!Escape(result)) return std::nullopt;
      runStart = at_;
    }
    return std::nullopt;
  }

  // The character after a backslash, at the reader's place.
  bool Escape(QString& result) {
    const char c = text_[at_++];
    switch (c) {
      case 'n': result += u'\n'; return true;
      case 't': result += u'\t'; return true;
      case 'r': result += u'\r'; return true;
      case 'b': result += u'\b'; return true;
      case 'f': result += u'\f'; return true;
      // Each escape adds one UTF-16 unit; a character beyond U+FFFF comes together from two in a
      // row.
      case 'u': {
        if (at_ + 4 > text_.size()) return false;
        bool ok = false;
        const ushort unit = text_.mid(at_, 4).toUShort(&ok, 16);
        if (!ok) return false;
        at_ += 4;
        result += QChar(unit);
        return true;
      }
      default: result += QChar::fromLatin1(c); return true;  // '"', '\\', '/' and anything else as itself
    }
  }

  std::optional<QJsonValue> Number() {
    const qsizetype start = at_;
    while (!AtEnd() && (QByteArrayView("+-.eE0123456789").contains(Peek()))) ++at_;
    bool ok = false;
    const QByteArray token = text_.mid(start, at_ - start);
    const qint64 whole = token.toLongLong(&ok);
    if (ok) return QJsonValue(whole);
    const double number = token.toDouble(&ok);
    // The token stays consumed, so the container resumes after it.
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return QJsonValue(number);
  }

  std::optional<QJsonValue> Literal() {
    for (const auto& [word, value] : {std::pair{"true", QJsonValue(true)}, std::pair{"false", QJsonValue(false)},
                                      std::pair{"null", QJsonValue(QJsonValue::Null)}}) {
      const QByteArrayView text(word);
      // Near the end mid returns fewer bytes, so a word cut short simply does not match.
      if (text_.mid(at_, text.size()) == text) {
        at_ += text.size();
        return value;
      }
    }
    return std::nullopt;
  }

  // Steps over an object or array with everything inside it.
  void SkipNested() {
    // For [{}] the depth runs 1, 2, 1, 0, and the cursor stops just past the last bracket.
    int depth = 0;
    for (; !AtEnd(); ++at_) {
      const char c = Peek();
      if (c == '"') {
        for (++at_; !AtEnd() && Peek() != '"'; ++at_)
          if (Peek() == '\\') ++at_;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if ((c == ']' || c == '}') && --depth == 0) {
        ++at_;
        return;
      }
    }
  }

  const QByteArray text_;
  const int deepest_;
  qsizetype at_ = 0;
};

}  // namespace

QJsonValue ReadTolerantJson(const QByteArray& text, int deepest) { return TolerantJson(text, deepest).Document(); }
