/*
 * Holds links with their extra data in order and turns the list into one text and back. The value
 * interface rests on those two conversions: comparing, printing and storing use Format, while
 * setting and loading use FromString. The two free functions at the end carry notes and links
 * between such a list and the document file.
 */
#include "core/dialogs/qzlist.h"

#include "qzfilespecs.h"
#include "vycommon/textvalues.h"
#include "vydm/bufferedfile.h"

#include <QTextStream>

namespace {

constexpr QChar kItemSeparator(0x01);
constexpr QChar kExtraSeparator(0x02);
constexpr QChar kEscapeMark(0x03);

// Puts code 3 before each character that has a meaning in the text form, so a link of a, code 1, b
// becomes a, code 3, code 1, b.
QString Escaped(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar character : text) {
    if (character == kItemSeparator || character == kExtraSeparator || character == kEscapeMark) escaped += kEscapeMark;
    escaped += character;
  }
  return escaped;
}

// The getters return references, so an index out of range needs an empty string that outlives the
// call.
const CString& Empty() {
  static const CString empty;
  return empty;
}

}  // namespace

void qzList::AppendItem(const CString& link, const CString& extra) { items_.push_back({link, extra}); }

// An index outside the list is ignored; the list does not grow.
void qzList::SetItem(short index, const CString& link, const CString& extra) {
  if (index >= 0 && index < GetCount()) items_[static_cast<size_t>(index)] = {link, extra};
}

const CString& qzList::GetItemLink(short index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].link : Empty();
}

const CString& qzList::GetItemExtraData(short index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)].extra : Empty();
}

void qzList::Copy(qzList& target) const {
  target.Clear();
  for (const auto& item : items_) target.AppendItem(item.link, item.extra);
}

QString qzList::Format() const {
  QString text;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) text += kItemSeparator;
    // Code 2 is written even when the extra data is empty, so one blank item gives a text of one
    // character and differs from an empty list.
    text += Escaped(items_[i].link) + kExtraSeparator + Escaped(items_[i].extra);
  }
  return text;
}

void qzList::FromString(const CString& text) {
  Clear();
  if (text.isEmpty()) return;
  _vyioFileLink item;
  QString* part = &item.link;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar character = text[i];
    // A mark at the very end has nothing to escape and is kept as an ordinary character.
    if (character == kEscapeMark && i + 1 < text.size()) {
      *part += text[++i];
    } else if (character == kExtraSeparator && part == &item.link) {
      // Only the first plain code 2 of an item switches to the extra data; a later one is kept as
      // text.
      part = &item.extra;
    } else if (character == kItemSeparator) {
      items_.push_back(item);
      item = _vyioFileLink();
      part = &item.link;
    } else {
      *part += character;
    }
  }
  // The last item has no separator after it and is still pending here. A text ending in code 1
  // therefore gives a final blank item.
  items_.push_back(item);
}

void qzList::ConvertToXval(vyioXval& xval) const {
  xval.Clear();
  xval.text = Format();
}

bool qzList::Eq(const vyData& other) const { return Format() == other.Format(); }

bool qzList::Lt(const vyData& other) const { return Format() < other.Format(); }

void qzList::Print(QTextStream& out) const { out << Format(); }

bool qzList::SetVal(const QString& text, const vyFormatter*) {
  FromString(text);
  return true;
}

bool qzList::SetVal(const vyioXval& xval) { return SetVal(xval.Text(), nullptr); }

bool qzList::SetVal(const vyData& other) { return SetVal(other.Format(), nullptr); }

void qzList::Store(vyioValue& stored) const {
  stored = IsNull() ? vyioValue() : vyioValue::FromText(Format());
}

void qzList::Load(const vyioValue& stored) {
  FromString(stored.kind == vyioValue::Kind::Text ? stored.text : QString());
}

vyioStatus::Status ReadAttachments(vydmBufferedFileDataSource* source, qzdTables table, vyText& notes, qzList& links) {
  links.Clear();
  // The fetches below are for the focus row, so the cursor has to be there first.
  source->MoveCursorToFocus();
  const vyioDataFileReference file(source->FileManager().File(QZD));
  vyioNotes storedNotes(file, table);
  static_cast<void>(storedNotes.Fetch(false));
  notes.SetVal(storedNotes.Text(), nullptr);
  vyioFileLinks storedLinks(file, table);
  const vyioStatus::Status status = storedLinks.Fetch(false);
  // Stored links count from 1, the list's items from 0.
  for (short i = 1; i <= storedLinks.NumLinks(); ++i)
    links.AppendItem(storedLinks.LinkName(i), storedLinks.LinkExtraData(i));
  return status;
}

vyioStatus::Status WriteAttachments(vydmBufferedFileDataSource* source, qzdTables table, vyText& notes, qzList& links) {
  vyioAttachments attachments(source->FileManager().File(QZD), table);
  attachments.Notes().SetText(notes.Format());
  for (short i = 0; i < links.GetCount(); ++i) attachments.FileLinks().Append(links.GetItemLink(i), links.GetItemExtraData(i));
  return attachments.Write();
}
