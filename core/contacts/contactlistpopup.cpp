/*
 * Shows a field's contacts in a popup list and reports the one chosen. Open keeps the contacts
 * beside the list in the same order, so a row number of the list is also an index into contacts_.
 * Keys and clicks both end in TakeCurrent, which hides the list and then calls the callback. Field
 * and list are held by QPointer because Qt may destroy either before this object.
 */
#include "core/contacts/contactlistpopup.h"

#include "vydm/comboparts.h"
#include "vydm/dropdownkeys.h"

#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>

namespace {

// Rows the list shows at most before it scrolls.
constexpr int kMostRowsShown = 12;

}  // namespace

// Return takes the contact, the closing keys close the list, and a key the
// list does not use goes no further.
class qzContactListPopup::Keys : public QObject {
 public:
  explicit Keys(qzContactListPopup& popup) : popup_(popup) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (vydmTakesFromList(*key)) {
      popup_.TakeCurrent();
      return true;
    }
    if (vydmClosesDropDown(*key)) {
      popup_.Close();
      return true;
    }
    // Swallowed so that Tab cannot carry the focus away from the open list; the keys after this go
    // on to the list's own handling.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return true;
    return false;
  }

 private:
  qzContactListPopup& popup_;
};

qzContactListPopup::qzContactListPopup(QWidget* field, Take take) : field_(field), take_(std::move(take)) {
  list_ = new QListWidget(field);
  list_->setObjectName(QStringLiteral("contactList"));
  list_->setWindowFlags(Qt::Popup);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  keys_ = std::make_unique<Keys>(*this);
  list_->installEventFilter(keys_.get());
  QObject::connect(list_, &QListWidget::itemClicked, list_, [this] { TakeCurrent(); });
}

// The list is a child of the field, so it is already gone, and list_ null, when the field was
// destroyed first.
qzContactListPopup::~qzContactListPopup() {
  if (list_) {
    list_->removeEventFilter(keys_.get());
    delete list_;
  }
}

void qzContactListPopup::Open(std::vector<qzContactLookupSource::Row> contacts, int current) {
  if (!list_ || !field_) return;
  contacts_ = std::move(contacts);
  list_->clear();
  for (const qzContactLookupSource::Row& contact : contacts_) list_->addItem(contact.name);
  // With five contacts, -1 becomes row 0 and 9 becomes row 4. An empty list is kept out because
  // std::clamp needs an upper bound no lower than the lower one.
  if (!contacts_.empty()) list_->setCurrentRow(std::clamp(current, 0, static_cast<int>(contacts_.size()) - 1));
  const int rows = std::clamp(static_cast<int>(contacts_.size()), 1, kMostRowsShown);
  // An empty list has no row to measure, so the font height stands in and one blank row is shown.
  // With 30 contacts, rows of 18 pixels and a frame of 1, the height is 12 * 18 + 2 = 218.
  const int height = rows * std::max(list_->sizeHintForRow(0), list_->fontMetrics().height()) + 2 * list_->frameWidth();
  const int width = std::max(field_->width(), list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + 8);
  list_->setGeometry(vydmDropDownRect(field_, QSize(width, height)));
  list_->show();
  list_->setFocus(Qt::PopupFocusReason);
  if (QListWidgetItem* item = list_->currentItem()) list_->scrollToItem(item);
}

void qzContactListPopup::Close() {
  if (list_) list_->hide();
}

bool qzContactListPopup::IsOpen() const { return list_ && list_->isVisible(); }

void qzContactListPopup::TakeCurrent() {
  const int row = list_ ? list_->currentRow() : -1;
  // The row is read first and the list hidden before the callback runs, so the callback finds it
  // closed. An empty list has row -1 and reports nothing.
  Close();
  if (row >= 0 && row < static_cast<int>(contacts_.size()) && take_) take_(contacts_[static_cast<size_t>(row)]);
}
