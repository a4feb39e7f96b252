// qzContactListPopup: the list of contacts a multi-contact field opens, as
// every contact field of a form offers its job's contacts.  It opens under
// the field on the contact the person began to type, or on its first; Up,
// Down, Page Up, Page Down, Home and End move in it and a letter goes to the
// next name that begins with it.  Return or a click takes the contact on;
// Escape, F4, Alt+Up and Alt+Down close it leaving the field as it was, as
// does a click elsewhere.  While it is open every key is its own: none
// reaches the field, nor the grid the field is a cell of.
#pragma once

#include "core/contacts/contactlookupsource.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class QObject;
class QWidget;

class qzContactListPopup {
 public:
  using Take = std::function<void(const qzContactLookupSource::Row& contact)>;

  // A list under `field`, which keeps it; `take` is told of the contact taken.
  qzContactListPopup(QWidget* field, Take take);
  ~qzContactListPopup();
  qzContactListPopup(const qzContactListPopup&) = delete;
  qzContactListPopup& operator=(const qzContactListPopup&) = delete;

  // Opens on `contacts`, on the one at `current` (the first when -1).
  void Open(std::vector<qzContactLookupSource::Row> contacts, int current);
  void Close();
  bool IsOpen() const;
  QListWidget* List() const { return list_; }

 private:
  class Keys;
  void TakeCurrent();

  QPointer<QWidget> field_;
  QPointer<QListWidget> list_;
  std::unique_ptr<QObject> keys_;
  Take take_;
  std::vector<qzContactLookupSource::Row> contacts_;
};
