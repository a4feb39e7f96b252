// The registrar: reads a registry script whole into a tree of keys and
// values, then writes it to the registry or takes it away again.
#include "com/registrar.h"

#include "com/errorinfo.h"
#include "com/ptr.h"
#include "win/registry.h"

#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The script as a tree.

struct ScriptValue {
  // Chooses which field counts. For a number, `text` still holds the word as the script gave it.
  bool isNumber = false;
  QString text;
  DWORD number = 0;
};

struct NamedValue {
  QString name;
  ScriptValue value;
};

// None creates the key and removes it later unless a NoRemove key lies below it. NoRemove keeps
// the key on unregistering. ForceRemove deletes the old tree before writing. Delete removes the
// key on registering and does nothing on unregistering.
enum class KeyFlag { None, NoRemove, ForceRemove, Delete };

struct ScriptKey {
  KeyFlag flag = KeyFlag::None;
  QString name;
  // Absent when the script gives no '=' after the key name, which differs from an empty text.
  std::optional<ScriptValue> defaultValue;
  std::vector<NamedValue> values;
  std::vector<ScriptKey> keys;
};

struct ScriptHive {
  // As named in the script; Run swaps HKEY_CLASSES_ROOT for the per-user key where that is asked
  // for.
  HKEY root;
  std::vector<ScriptKey> keys;
};

// A syntax error, with the line it was found on.
struct ScriptError {
  QString message;
};

// ---------------------------------------------------------------------------
// Reading.

struct Token {
  enum Kind { End, Word, Quoted, Open, Close, Equals } kind = End;
  QString text;
  int line = 0;
};

// Cuts the script into tokens on demand, counting lines as it goes. It keeps references to the
// script and the replacements, so both must outlive it.
class Tokenizer {
 public:
  Tokenizer(const QString& script, const QHash<QString, QString>& replacements)
      : script_(script), replacements_(replacements) {}

  // Blanks, '=' and quotes end a word. For example, val Size = d 5 gives Word, Word, Equals, Word,
  // Word.
  Token Next() {
    SkipBlanks();
    Token token;
    token.line = line_;
    // The default kind is End, and asking again at the end keeps giving it.
    if (pos_ >= script_.size()) return token;
    const QChar c = script_[pos_];
    if (c == '\'') {
      token.kind = Token::Quoted;
      token.text = Replace(ReadQuoted(), token.line);
      return token;
    }
    if (c == '=') {
      ++pos_;
      token.kind = Token::Equals;
      return token;
    }
    const qsizetype start = pos_;
    while (pos_ < script_.size() && !script_[pos_].isSpace() && script_[pos_] != '=' && script_[pos_] != '\'') ++pos_;
    const QString word = script_.mid(start, pos_ - start);
    // A brace counts only when it stands alone, so a CLSID in braces is one Word. The kind is
    // decided before replacing, so a replacement that yields "{" opens nothing.
    token.kind = word == QLatin1String("{") ? Token::Open : word == QLatin1String("}") ? Token::Close : Token::Word;
    token.text = token.kind == Token::Word ? Replace(word, token.line) : word;
    return token;
  }

 private:
  void SkipBlanks() {
    while (pos_ < script_.size() && script_[pos_].isSpace()) {
      if (script_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  // A quoted text; '' stands for one quote.
  QString ReadQuoted() {
    // Kept because line_ moves on while the text is read; the error should name the line where the
    // quote opened.
    const int startLine = line_;
    QString text;
    ++pos_;
    while (pos_ < script_.size()) {
      const QChar c = script_[pos_++];
      if (c == '\'') {
        // Looks one character ahead: 'it''s' reads as it's, while a single quote ends the text.
        if (pos_ < script_.size() && script_[pos_] == '\'') {
          text += c;
          ++pos_;
          continue;
        }
        return text;
      }
      if (c == '\n') ++line_;
      text += c;
    }
    throw ScriptError{QStringLiteral("line %1: the quoted text is not closed").arg(startLine)};
  }

  // %NAME% replaced from the caller's list; %% is a single %.
  QString Replace(const QString& text, int line) const {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] != '%') {
        result += text[i];
        continue;
      }
      // Pairs each '%' with the next one. In %DIR%\a, i is 0 and end is 4, the name is DIR and the
      // loop goes on at the backslash. In %% the name is empty and one '%' results.
      const qsizetype end = text.indexOf('%', i + 1);
      if (end < 0) throw ScriptError{QStringLiteral("line %1: a '%' without its closing '%'").arg(line)};
      const QString name = text.mid(i + 1, end - i - 1);
      if (name.isEmpty()) {
        result += '%';
      } else {
        const auto found = replacements_.constFind(name.toUpper());
        if (found == replacements_.constEnd())
          throw ScriptError{QStringLiteral("line %1: no replacement for %%2%").arg(line).arg(name)};
        // The inserted text is not scanned again, so a '%' inside a replacement stays as it is.
        result += *found;
      }
      i = end;
    }
    return result;
  }

  const QString& script_;
  const QHash<QString, QString>& replacements_;
  qsizetype pos_ = 0;
  int line_ = 1;
};

std::optional<HKEY> HiveNamed(const QString& name) {
  const QString upper = name.toUpper();
  if (upper == QLatin1String("HKCR") || upper == QLatin1String("HKEY_CLASSES_ROOT")) return HKEY_CLASSES_ROOT;
  if (upper == QLatin1String("HKCU") || upper == QLatin1String("HKEY_CURRENT_USER")) return HKEY_CURRENT_USER;
  if (upper == QLatin1String("HKLM") || upper == QLatin1String("HKEY_LOCAL_MACHINE")) return HKEY_LOCAL_MACHINE;
  return std::nullopt;
}

// Only an unquoted word can be a keyword, so a key called 'Delete' or 'val' can be written in
// quotes.
bool IsKeyword(const Token& token, const char* keyword) {
  return token.kind == Token::Word && token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

std::optional<DWORD> ParseNumber(const QString& text) {
  bool ok = false;
  const qulonglong value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                                       : text.toULongLong(&ok, 10);
  // The value is read in 64 bits so that one too big for a DWORD is refused, not cut: 0x10 gives
  // 16 and 4294967296 gives nothing.
  if (!ok || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<DWORD>(value);
}

// Reads the script by recursive descent with one token of lookahead in current_. Errors are thrown
// as ScriptError, so a caller gets either the whole tree or none of it.
class Parser {
 public:
  Parser(const QString& script, const QHash<QString, QString>& replacements) : tokens_(script, replacements) {
    // Loads the first token; the methods below all expect current_ to be the next unread one.
    Advance();
  }

  std::vector<ScriptHive> ParseScript() {
    std::vector<ScriptHive> hives;
    while (current_.kind != Token::End) {
      if (current_.kind != Token::Word) Fail(QStringLiteral("a hive name (HKCR, HKCU or HKLM) is expected"));
      const std::optional<HKEY> root = HiveNamed(current_.text);
      if (!root) Fail(QStringLiteral("'%1' is not a hive (HKCR, HKCU or HKLM)").arg(current_.text));
      Advance();
      Expect(Token::Open, "'{' after the hive name");
      ScriptHive hive{*root, {}};
      // False, because a hive itself takes keys but no named values; only the keys of the body are
      // used.
      ScriptKey body = ParseBody(false);
      hive.keys = std::move(body.keys);
      hives.push_back(std::move(hive));
    }
    return hives;
  }

 private:
  // Items up to the closing brace (which is consumed).
  ScriptKey ParseBody(bool valuesAllowed) {
    ScriptKey body;
    while (current_.kind != Token::Close) {
      // Without this check a script that lacks a brace would loop forever on End.
      if (current_.kind == Token::End) Fail(QStringLiteral("a '}' is missing at the end of the script"));
      if (IsKeyword(current_, "val")) {
        if (!valuesAllowed) Fail(QStringLiteral("a named value must be inside a key"));
        Advance();
        NamedValue value;
        value.name = TakeName("a value name after 'val'");
        Expect(Token::Equals, "'=' after the value name");
        value.value = ParseValue();
        body.values.push_back(std::move(value));
      } else {
        body.keys.push_back(ParseKey());
      }
    }
    Advance();
    return body;
  }

  ScriptKey ParseKey() {
    // Keys below the deepest level a hive holds are refused here, before the
    // nesting can exhaust the stack.
    if (++depth_ > kRegMaxKeyDepth)
      Fail(QStringLiteral("keys are nested more than %1 levels deep").arg(kRegMaxKeyDepth));
    KeyFlag flag = KeyFlag::None;
    if (IsKeyword(current_, "NoRemove")) flag = KeyFlag::NoRemove;
    if (IsKeyword(current_, "ForceRemove")) flag = KeyFlag::ForceRemove;
    if (IsKeyword(current_, "Delete")) flag = KeyFlag::Delete;
    // A flag word is always taken as a flag, so the name must follow it.
    if (flag != KeyFlag::None) Advance();
    const QString name = TakeName("a key name");
    // The registry reads a backslash as a step to a subkey, so such a name would stand for several
    // levels while depth_ counts one.
    if (name.contains('\\')) Fail(QStringLiteral("the key name '%1' holds a '\\'; nest the keys instead").arg(name));
    std::optional<ScriptValue> defaultValue;
    if (current_.kind == Token::Equals) {
      Advance();
      defaultValue = ParseValue();
    }
    ScriptKey key;
    if (current_.kind == Token::Open) {
      Advance();
      key = ParseBody(true);
    }
    // Set after the body is parsed, because ParseBody returns a fresh key that replaces the whole
    // of `key`.
    key.flag = flag;
    key.name = name;
    key.defaultValue = std::move(defaultValue);
    // Not reached when something below fails, which does no harm: the exception ends the parse and
    // the parser with it.
    --depth_;
    return key;
  }

  ScriptValue ParseValue() {
    if (current_.kind != Token::Word) Fail(QStringLiteral("a value type (s or d) is expected"));
    const QString type = current_.text.toLower();
    if (type != QLatin1String("s") && type != QLatin1String("d"))
      Fail(QStringLiteral("'%1' is not a value type (s or d)").arg(current_.text));
    Advance();
    // The value may be quoted or a bare word, so both d 5 and d '5' are accepted.
    if (current_.kind != Token::Quoted && current_.kind != Token::Word) Fail(QStringLiteral("the value is missing"));
    ScriptValue value;
    value.text = current_.text;
    if (type == QLatin1String("d")) {
      const std::optional<DWORD> number = ParseNumber(current_.text);
      if (!number) Fail(QStringLiteral("'%1' is not a 32-bit number").arg(current_.text));
      value.isNumber = true;
      value.number = *number;
    }
    Advance();
    return value;
  }

  QString TakeName(const char* what) {
    if (current_.kind != Token::Word && current_.kind != Token::Quoted)
      Fail(QStringLiteral("%1 is expected").arg(QLatin1String(what)));
    if (current_.text.isEmpty()) Fail(QStringLiteral("%1 is empty").arg(QLatin1String(what)));
    // Copied before Advance replaces current_.
    QString name = current_.text;
    Advance();
    return name;
  }

  void Expect(Token::Kind kind, const char* what) {
    if (current_.kind != kind) Fail(QStringLiteral("%1 is expected").arg(QLatin1String(what)));
    Advance();
  }

  void Advance() { current_ = tokens_.Next(); }

  // Being noreturn, it lets callers use an optional right after the check that fails on an empty
  // one.
  [[noreturn]] void Fail(const QString& message) const {
    throw ScriptError{QStringLiteral("line %1: %2").arg(current_.line).arg(message)};
  }

  Tokenizer tokens_;
  Token current_;
  int depth_ = 0;  // keys open around the current one
};

// ---------------------------------------------------------------------------
// Writing.

class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  // For one open call on an empty OpenKey; filling the slot a second time would lose the first
  // handle unclosed.
  HKEY* Slot() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

HRESULT FromStatus(LONG status) {
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

// Removal that finds nothing to remove is no failure.
HRESULT FromRemovalStatus(LONG status) { return status == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(status); }

LONG SetValue(HKEY key, const QString& name, const ScriptValue& value) {
  // The type of the last argument picks the overload. HoldsValue expects the matching REG_DWORD or
  // REG_SZ.
  return value.isNumber ? RegSetValueEx(key, name, value.number) : RegSetValueEx(key, name, value.text);
}

bool HoldsValue(HKEY key, const QString& name, const ScriptValue& value) {
  DWORD type = 0;
  QString text;
  DWORD number = 0;
  if (RegQueryValueEx(key, name, &type, &text, &number) != ERROR_SUCCESS) return false;
  // The type must match too: a text "5" is not the number 5.
  return value.isNumber ? type == REG_DWORD && number == value.number : type == REG_SZ && text == value.text;
}

// Counts by asking for index 0, 1, 2 and so on until a call fails, so an error ends the count just
// as the end of the list does.
DWORD CountOf(HKEY key, LONG (*enumerate)(HKEY, DWORD, QString*)) {
  DWORD count = 0;
  QString name;
  while (enumerate(key, count, &name) == ERROR_SUCCESS) ++count;
  return count;
}

// True when the key holds exactly what the script writes into it: its
// values and subkeys, and nothing else.
bool HoldsExactly(HKEY parent, const ScriptKey& key) {
  OpenKey opened;
  if (RegOpenKeyEx(parent, key.name, opened.Slot()) != ERROR_SUCCESS) return false;
  const HKEY held = opened.get();
  // The default value is listed among a key's values, so it counts as one: a default and two named
  // values make 3.
  const DWORD values = static_cast<DWORD>(key.values.size()) + (key.defaultValue ? 1 : 0);
  if (CountOf(held, RegEnumValue) != values || CountOf(held, RegEnumKey) != key.keys.size()) return false;
  if (key.defaultValue && !HoldsValue(held, QString(), *key.defaultValue)) return false;
  return std::all_of(key.values.begin(), key.values.end(),
                     [&](const NamedValue& value) { return HoldsValue(held, value.name, value.value); }) &&
         std::all_of(key.keys.begin(), key.keys.end(), [&](const ScriptKey& child) {
           // A key marked Delete has work to do on registering, so its parent never counts as
           // already in place.
           return child.flag != KeyFlag::Delete && HoldsExactly(held, child);
         });
}

// Writes the key before its values and its values before its subkeys, as each step needs the
// opened handle. After the first failure the remaining steps are skipped and that result is
// returned.
HRESULT RegisterKey(HKEY parent, const ScriptKey& key) {
  if (key.flag == KeyFlag::Delete) return FromRemovalStatus(RegDeleteTree(parent, key.name));
  // A key made again as it already stands is left as it is.
  if (key.flag == KeyFlag::ForceRemove && HoldsExactly(parent, key)) return S_OK;
  // The old tree goes first, so values and subkeys that the script no longer names don't survive.
  // A key that isn't there yet is fine.
  if (key.flag == KeyFlag::ForceRemove) {
    const HRESULT hr = FromRemovalStatus(RegDeleteTree(parent, key.name));
    if (FAILED(hr)) return hr;
  }
  OpenKey opened;
  // Without ForceRemove an existing key is opened as it is, and entries the script doesn't mention
  // stay.
  HRESULT hr = FromStatus(RegCreateKeyEx(parent, key.name, opened.Slot()));
  if (SUCCEEDED(hr) && key.defaultValue) hr = FromStatus(SetValue(opened.get(), QString(), *key.defaultValue));
  for (const NamedValue& value : key.values) {
    if (SUCCEEDED(hr)) hr = FromStatus(SetValue(opened.get(), value.name, value.value));
  }
  for (const ScriptKey& child : key.keys) {
    if (SUCCEEDED(hr)) hr = RegisterKey(opened.get(), child);
  }
  return hr;
}

// Looks at all levels below the key but not at the key's own flag, which UnregisterKey tests
// itself.
bool HoldsKeptKeys(const ScriptKey& key) {
  return std::any_of(key.keys.begin(), key.keys.end(), [](const ScriptKey& child) {
    return child.flag == KeyFlag::NoRemove || HoldsKeptKeys(child);
  });
}

bool IsEmpty(HKEY key) {
  QString name;
  // Only a definite end of both lists counts as empty; any other error answers false, so the key
  // is kept.
  return RegEnumKey(key, 0, &name) == ERROR_NO_MORE_ITEMS && RegEnumValue(key, 0, &name) == ERROR_NO_MORE_ITEMS;
}

// Undoes what RegisterKey wrote. With NoRemove CLSID { ForceRemove Widget { } }, CLSID is opened
// and kept, and Widget is deleted with everything below it.
HRESULT UnregisterKey(HKEY parent, const ScriptKey& key) {
  if (key.flag == KeyFlag::Delete) return S_OK;
  // ForceRemove takes the whole tree even if a NoRemove key lies below it; only an unflagged key
  // gives way to one.
  const bool removeWhole = key.flag == KeyFlag::ForceRemove || (key.flag == KeyFlag::None && !HoldsKeptKeys(key));
  if (removeWhole) return FromRemovalStatus(RegDeleteTree(parent, key.name));

  // Keep the key (or what the script keeps below it); take away the rest.
  OpenKey opened;
  const LONG status = RegOpenKeyEx(parent, key.name, opened.Slot());
  // A key that is already gone leaves nothing to do and answers S_OK.
  if (status != ERROR_SUCCESS) return FromRemovalStatus(status);
  HRESULT hr = S_OK;
  for (const NamedValue& value : key.values) {
    if (SUCCEEDED(hr)) hr = FromRemovalStatus(RegDeleteValue(opened.get(), value.name));
  }
  for (const ScriptKey& child : key.keys) {
    if (SUCCEEDED(hr)) hr = UnregisterKey(opened.get(), child);
  }
  // Comes after the subkeys, since their removal may be what empties the key. If a kept subkey or
  // someone else's value remains, the key stays.
  if (SUCCEEDED(hr) && key.flag == KeyFlag::None && IsEmpty(opened.get()))
    hr = FromRemovalStatus(RegDeleteKey(parent, key.name));
  return hr;
}

void ReportError(const QString& description) {
  CComPtr<ICreateErrorInfo> info;
  // The error object is an extra: without it the caller still has the HRESULT and errorText_.
  if (FAILED(CreateErrorInfo(&info))) return;
  info->SetSource(u"Registrar");
  info->SetDescription(reinterpret_cast<const OLECHAR*>(description.utf16()));
  // SetErrorInfo wants IErrorInfo, while the object was created as ICreateErrorInfo, so the other
  // interface is queried.
  CComQIPtr<IErrorInfo> error(info.p);
  SetErrorInfo(0, error);
}

}  // namespace

ClassesRootKey::ClassesRootKey(bool perUser) {
  if (!perUser) {
    // A predefined root, not opened here, so owned_ stays unset and the destructor doesn't close
    // it.
    key_ = HKEY_CLASSES_ROOT;
    return;
  }
  owned_ = RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes"), &key_) == ERROR_SUCCESS;
  // A null key tells Run that the per-user classes can't be reached; Run then fails with
  // REGDB_E_WRITEREGDB.
  if (!owned_) key_ = nullptr;
}

ClassesRootKey::~ClassesRootKey() {
  if (owned_) RegCloseKey(key_);
}

// Stored in upper case because the tokenizer looks names up that way; adding a name again replaces
// its value.
void CRegObject::AddReplacement(const QString& name, const QString& value) { replacements_[name.toUpper()] = value; }

void CRegObject::ClearReplacements() { replacements_.clear(); }

HRESULT CRegObject::StringRegister(const QString& script) { return Run(script, true); }

HRESULT CRegObject::StringUnregister(const QString& script) { return Run(script, false); }

HRESULT CRegObject::Run(const QString& script, bool registering) {
  // Left empty unless this run fails, so an old message can't be taken for a new one.
  errorText_.clear();
  // The whole script reaches each hive file in one write.
  RegWriteBatch batch;
  std::vector<ScriptHive> hives;
  try {
    // The script is parsed completely before the first key is touched, so a syntax error on its
    // last line changes nothing in the registry.
    hives = Parser(script, replacements_).ParseScript();
  } catch (const ScriptError& error) {
    errorText_ = QStringLiteral("Registry script: ") + error.message;
    ReportError(errorText_);
    return REGISTRAR_E_SYNTAX;
  }
  // Lives through the loop, because the keys below are written through the handle it holds.
  const ClassesRootKey classes(perUser_);
  for (const ScriptHive& hive : hives) {
    // Only HKEY_CLASSES_ROOT depends on perUser_; the other hives are used as the script names
    // them.
    const HKEY root = hive.root == HKEY_CLASSES_ROOT ? classes.Key() : hive.root;
    for (const ScriptKey& key : hive.keys) {
      const HRESULT hr = !root ? REGDB_E_WRITEREGDB : registering ? RegisterKey(root, key) : UnregisterKey(root, key);
      if (FAILED(hr)) {
        errorText_ = QStringLiteral("Registry script: the key '%1' could not be %2 (0x%3)")
                         .arg(key.name, registering ? QStringLiteral("written") : QStringLiteral("removed"))
                         .arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
        ReportError(errorText_);
        return hr;
      }
    }
  }
  // Success of the single calls is not enough: a failure to write the batch shows only here.
  if (batch.End() != ERROR_SUCCESS) {
    errorText_ = QStringLiteral("Registry script: the registry could not be written");
    ReportError(errorText_);
    return E_ACCESSDENIED;
  }
  return S_OK;
}
