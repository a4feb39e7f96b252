/*
 * Looks up message texts by id in a module's string table and turns them into the finished text of
 * a message. That text is not stored: each Get joins the texts of the ids, fills the placeholders
 * and then replaces the terminology codes. Display splits the result into title and body and
 * passes it on with the help ids. The lookups depend on the module handle the constructor obtains;
 * without one the text is empty.
 */
#include "hqm/rcstring.h"

#include "hqm/terminology.h"
#include "win/module.h"
#include "win/resources.h"

#include <QDebug>

#include <array>

namespace {

constexpr qsizetype kMaxReplacements = 8;
// With several ids, the first id's text becomes the title when it holds no empty line of its own.
const QString kTextSeparator = QStringLiteral("\n\n");

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// The end of the placeholder name that starts at `from` (just after a "#"):
// the position of the closing "#", or -1 when there is none.
qsizetype placeholderEnd(const QString& text, qsizetype from) {
  // A name needs at least one character: in "##" the second "#" sits at `from` itself and gives
  // -1.
  for (qsizetype at = from; at < text.size(); ++at) {
    if (text[at] == u'#') return at > from ? at : -1;
    if (isLineBreak(text[at])) return -1;
  }
  return -1;
}

}  // namespace

hqmMessageParts hqmSplitMessage(const QString& text) {
  static const std::array<QLatin1String, 4> emptyLines = {
      QLatin1String("\r\n\r\n"), QLatin1String("\n\r\n\r"), QLatin1String("\n\n"), QLatin1String("\n \n")};
  qsizetype splitAt = -1;
  qsizetype separatorSize = 0;
  // The separator that starts earliest wins, whatever its place in the list. "A\r\n\r\nB" splits
  // at 1 and skips 4 characters, giving "A" and "B".
  for (QLatin1String separator : emptyLines) {
    const qsizetype at = text.indexOf(separator);
    if (at >= 0 && (splitAt < 0 || at < splitAt)) {
      splitAt = at;
      separatorSize = separator.size();
    }
  }
  if (splitAt < 0) return {QString(), text};
  return {text.left(splitAt), text.mid(splitAt + separatorSize)};
}

QString hqmFillPlaceholders(const QString& text, const QStringList& values) {
  QString result;
  result.reserve(text.size());
  qsizetype next = 0;
  qsizetype at = 0;
  while (at < text.size()) {
    const qsizetype end = text[at] == u'#' ? placeholderEnd(text, at + 1) : -1;
    if (end < 0) {
      result += text[at++];
      continue;
    }
    // Only `text` is scanned, so a "#" inside a value starts no placeholder. With the single value
    // "x", "#A# of #B#" becomes "x of !#REPLACEMENT_NOT_SET#!".
    result += next < values.size() && next < kMaxReplacements ? values[next] : hqmReplacementNotSet();
    ++next;
    at = end + 1;
  }
  return result;
}

hqmRCString::hqmRCString(const QString& moduleName) : moduleName_(moduleName) {
  const QByteArray name = moduleName.toUtf8();
  module_ = GetModuleHandleA(name.constData());
  if (!module_ && !moduleName.isEmpty()) {
    module_ = LoadLibraryA(name.constData());
    // Recorded so that the destructor frees only a load made here; a handle found by
    // GetModuleHandleA is left alone.
    loadedHere_ = module_ != nullptr;
  }
  if (!module_)
    qWarning("hqmRCString: module \"%s\" not found: %s", name.constData(), qUtf8Printable(GetLastModuleError()));
}

hqmRCString::~hqmRCString() {
  if (loadedHere_) FreeLibrary(module_);
}

// Fills all eight slots, the unset ones with the not-set marker, so an AddReplacement after Set is
// refused. The help ids keep their values.
void hqmRCString::Set(UINT id, const QString& r1, const QString& r2, const QString& r3, const QString& r4,
                      const QString& r5, const QString& r6, const QString& r7, const QString& r8) {
  ids_ = {id};
  replacements_ = {r1, r2, r3, r4, r5, r6, r7, r8};
}

void hqmRCString::AddString(UINT id) { ids_ << id; }

void hqmRCString::AddReplacement(const QString& value) {
  if (replacements_.size() >= kMaxReplacements) {
    qWarning("hqmRCString: more than %d replacements; \"%s\" is ignored", int(kMaxReplacements),
             qUtf8Printable(value));
    return;
  }
  replacements_ << value;
}

QString hqmRCString::Get() const {
  if (!module_) return {};
  QStringList texts;
  for (UINT id : ids_) {
    const auto text = FindString(module_, id);
    if (!text) {
      qWarning("hqmRCString: module \"%s\" has no string %u", qUtf8Printable(moduleName_), id);
      // A skipped id adds no separator either, and the placeholders of the next text simply take
      // the next values.
      continue;
    }
    texts << QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size()));
  }
  return hqmRepTermCode(hqmFillPlaceholders(texts.join(kTextSeparator), replacements_));
}

QString hqmRCString::Get(UINT id, const QString& r1, const QString& r2, const QString& r3, const QString& r4,
                         const QString& r5, const QString& r6, const QString& r7, const QString& r8) {
  Set(id, r1, r2, r3, r4, r5, r6, r7, r8);
  return Get();
}

QString hqmRCString::Title() const { return hqmSplitMessage(Get()).title; }

QString hqmRCString::Body() const { return hqmSplitMessage(Get()).body; }

int hqmRCString::Display(UINT style) {
  hqmMessage message;
  // Fetched once, so that title, body and full text agree and a missing id is reported once.
  message.text = Get();
  if (message.text.isEmpty()) {
    qWarning("hqmRCString: nothing to show from module \"%s\"", qUtf8Printable(moduleName_));
    return hqmDefaultAnswer(style);
  }
  const hqmMessageParts parts = hqmSplitMessage(message.text);
  message.module = moduleName_;
  message.ids = ids_;
  message.title = parts.title;
  message.body = parts.body;
  message.style = style;
  message.majorHelpId = majorHelpId_;
  message.minorHelpId = minorHelpId_;
  return hqmShowMessage(message);
}

int hqmRCString::DisplayWithHelp(UINT style, int majorHelpId, int minorHelpId) {
  if (majorHelpId != 0) majorHelpId_ = majorHelpId;
  if (minorHelpId != 0) minorHelpId_ = minorHelpId;
  return Display(style);
}
