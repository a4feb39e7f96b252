// qzContactDBCombo: the single-contact field whose stored value is the
// contact's id, shown by name ("<Deleted Contact>" for an id the address
// book no longer knows).  It works as the XML contact combo does and differs
// only in what it stores.  Its exchange is a qzContactProxy over the
// contact-id column (a grid cell, a form's single contact): the proxy shows
// names and writes the ids of the names typed, through its combo; the combo
// itself reads and writes names only, so that a name is turned into its
// contact once.
#pragma once

#include "core/contacts/qzcontactdbxmlcombo.h"

#include <functional>

class qzContactDBCombo : public qzContactDBXMLCombo {
 public:
  using qzContactDBXMLCombo::qzContactDBXMLCombo;

  static CString NotFoundString() { return QStringLiteral("<Deleted Contact>"); }

  // "" for an empty id; the contact's name, or "<Deleted Contact>".
  CString LookupDisplayValue(const CString& id) const;
  // Shows and stores a contact the program chose.
  void SetContactID(const CString& id);
  // Whether the field holds a usable contact (a name, not "<Deleted
  // Contact>", that is a listed row or the stored contact's name), told to
  // the button-enable call-back; run whenever the shown text changes.
  void SetOpenButtonState();
  void SetButtonEnableCB(std::function<void(bool)> callback);

  // A stored id shows as its contact's name.
  CString StoredName(const CString& value) const override { return LookupDisplayValue(value); }

 protected:
  // The proxy given as the exchange: it speaks names already.
  vydmDEXBase* NameExchange() override { return &Exchange(); }

 private:
  std::function<void(bool)> buttonEnable_;
};

class qzContactProxy : public vydmDEXBase {
 public:
  // Over the stored ids of `stored` (not owned).
  explicit qzContactProxy(vydmDEXBase* stored) : stored_(stored) {}

  void SetContactCombo(qzContactDBCombo* combo) { combo_ = combo; }
  CString LookupDisplayValue(const CString& id) const;
  // The display name of the stored id.
  QString Value() const override;
  // The text shown already changes nothing; an empty text stores ""; other
  // texts store the id they resolve to, or answer false.
  bool SetValue(const QString& text, int flags, bool notify) override;
  vydmDataSource* Source() const override { return stored_ ? stored_->Source() : nullptr; }
  int SourceColumn() const override { return stored_ ? stored_->SourceColumn() : -1; }

 private:
  vydmDEXBase* stored_;
  qzContactDBCombo* combo_ = nullptr;
};
