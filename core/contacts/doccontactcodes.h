// The codes of the document-contact table ("QZD" table 11): which kind of
// document a row belongs to, and in which role it names its contact.
#pragma once

namespace qzDocContact {

// The kind of document that keeps the contacts (stored in "DDTYPE").
enum DocumentType : long {
  RequestForInformation = 1,
  Submittal = 2,
  Transmittal = 3,
  MeetingMinutes = 4,
  MeetingMinutesItem = 5,
  MeetingMinutesAttendee = 6,
  Drawing = 7,
  OtherDocument = 8,
  ChangeEvent = 9,
  ChangeEventDetail = 10,
  ChangeOrder = 11,
  CommitmentChangeOrder = 12,
  CommitmentChangeOrderDetail = 13,
  FieldReport = 14,
  FieldReportEntryEQ = 15,
  FieldReportEntryEV = 16,
  FieldReportEntryEX = 17,
  FieldReportEntryRL = 18,
  FieldReportEntryRM = 19,
  FieldReportEntrySB = 20,
  FieldReportEntryRV = 21,
  FieldReportEntryWA = 22,
  CorrespondenceLogEntry = 23,
};

// The role of a contact on its document (stored in "DCTYPE").  Codes 17 to
// 26 are valid without a name; every other code is kept as 27.
enum ContactType : long {
  ContactTo = 1,
  ContactCc = 2,
  ContactFrom = 3,
  ContactReceivedFrom = 4,
  ContactReturned = 5,
  ContactAnswered = 6,
  ContactForward = 7,
  ContactHeld = 8,
  ContactAttendee = 9,
  ContactResponsible = 10,
  ContactPreparedBy = 11,
  ContactDesigner = 12,
  ContactInitiatedBy = 13,
  ContactProceedApprovalBy = 14,
  ContactMisc = 15,
  ContactVendor = 16,
  ContactOther = 27,
};

inline constexpr long kFirstContactType = 1;
inline constexpr long kLastNamedContactType = 26;

// A stored or asked-for code as a contact type: 1 to 26 as they are,
// anything else 27.
constexpr ContactType ToContactType(long code) {
  return code >= kFirstContactType && code <= kLastNamedContactType ? static_cast<ContactType>(code) : ContactOther;
}

constexpr bool IsDocumentType(long code) { return code >= RequestForInformation && code <= FieldReportEntryWA; }

}  // namespace qzDocContact
