// SelectNewContactType: dialog 13012, "Create a contact?", which asks what to
// do with a contact name that matches no contact: set up a new company, a
// new person, or select an existing contact.  The choices the user's rights
// do not allow are disabled; "select" is offered only when some contact
// matches.
#pragma once

#include "mfc/afxframe.h"

#include <optional>

constexpr UINT qzSelectNewContactTypeDialogId = 13012;
constexpr UINT qzNewCompanyRadioId = 1004;
constexpr UINT qzNewPersonRadioId = 1005;
constexpr UINT qzSelectExistingRadioId = 1006;

class SelectNewContactType : public vyDialog {
 public:
  enum Choice : int { kNewCompany = 0, kNewPerson = 1, kSelectExisting = 2 };

  SelectNewContactType(CWnd* parent, BOOL matchesExist);

  BOOL OnInitDialog() override;
  void OnOK() override;
  int Choice() const { return m_nChoice; }

 private:
  void CheckChoice();

  bool m_bMatchesExist;
  int m_nChoice;
};

// Whether the user holds the right "QZ:<number>" of the task "XS_TASK";
// nothing when the suite's security cannot be asked.
std::optional<bool> qzHoldsContactRight(long right);
