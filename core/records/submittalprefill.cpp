// What a transmittal takes from a submittal, and what it changes of one.

#include "core/contacts/doccontacttable.h"
#include "core/contacts/qzdoccontactdatasource.h"
#include "core/records/submittalrecords.h"
#include "core/records/transmittalrecords.h"
#include "core/utils/qzutils.h"
#include "hqm/terminology.h"
#include "vydm/filemanager.h"

#include <algorithm>

namespace {

// A transmittal item's description holds at most this many characters.
constexpr int kItemDescriptionLength = 119;

// Looks for the text anywhere in the type and minds the case: "Shop drawings" contains "Shop
// drawing", but "shop drawing" does not.
bool TypeContains(const SubmittalData& submittal, const char* kind) {
  return submittal.STYPE.Format().contains(QString::fromLatin1(kind), Qt::CaseSensitive);
}

// The submittal's last revision in index order; empty when it has none or
// the revisions cannot be read.
SubmittalRevisionData LastRevision(vydmFileManager* files, const vyNum<long>& submittalId) {
  SubmittalRevisionData last;
  if (!files) return last;
  // Index 0 must keep a submittal's revisions together, because the loop below stops at the first
  // row of another submittal.
  SubmittalRevision revisions(files->File(QZD), 0);
  revisions.Data().SRSUBID = submittalId;
  // Lands on the first row at or after the id, which may already belong to a later submittal; the
  // loop then never runs and the empty record is returned.
  vyioStatus::Status status = revisions.FetchGE(false);
  while (status == vyioStatus::Success && revisions.Data().SRSUBID.Eq(submittalId)) {
    // Copied out at once, since the next fetch reuses the cursor's buffer. With rows for
    // submittals 7, 7 and 8, a search for 7 copies two rows, stops at 8 and returns the second.
    last = revisions.Data();
    status = revisions.FetchNext(false);
  }
  return last;
}

}  // namespace

bool SubmittalData::GetTransmittalPrefillDrawings() const { return TypeContains(*this, "Shop drawing"); }
bool SubmittalData::GetTransmittalPrefillPlan() const { return TypeContains(*this, "Plan"); }
bool SubmittalData::GetTransmittalPrefillPrints() const { return TypeContains(*this, "Print"); }
bool SubmittalData::GetTransmittalPrefillSample() const { return TypeContains(*this, "Sample"); }
bool SubmittalData::GetTransmittalPrefillSpec() const { return TypeContains(*this, "Spec"); }
// Plans, prints and specs count as other as well, so a type "Plan" answers true both here and in
// its own test.
bool SubmittalData::GetTransmittalPrefillOther() const {
  return !GetTransmittalPrefillDrawings() && !GetTransmittalPrefillSample();
}
CString SubmittalData::GetTransmittalPrefillOtherDescription() const {
  return GetTransmittalPrefillOther() ? QStringLiteral("Submittal") : CString();
}

void SubmittalData::GetTransmittalPrefillItem(vydmFileManager* files, TransmittalItemData* item) const {
  // Without a revision this is an empty record, and both the item id and the state below are then
  // worked out from its blank fields.
  const SubmittalRevisionData revision = LastRevision(files, SID);
  item->TDOCTPE = TransmittalItemData::SubmittalDoc;
  item->TIDOCID = SID;
  item->TIPRINT = false;
  item->TIDATE = vyDate(0, 0, 0);
  item->TITUDOC = hqmRepTermCode(QStringLiteral("<605F>"));
  item->TICOPY = short(1);

  QString itemId;
  // The dash is added only with a section: section "0330", number "12" and revision "2" give
  // "0330-12 Rev 2", without the section "12 Rev 2".
  if (!SSS.Format().isEmpty()) itemId += SSS.Format() + u'-';
  itemId += SNUM.Format() + QStringLiteral(" Rev ") + revision.SRREV.Format();
  item->TITMID = itemId;

  const auto state = qzSubmittalState::CalcState(revision.SRFWDDA.Format(), revision.SRRETDA.Format(),
                                                 revision.SRSENT.Format(), revision.SRRECDA.Format());
  // The copy count follows the state; in any state but these two the single copy set above stands.
  if (state == qzSubmittalState::AwaitingReturn) item->TICOPY = SCPSEND;
  if (state == qzSubmittalState::Forwarded) item->TICOPY = SCPFWD;
  // A submittal may have no count stored, and an item should not ask for zero copies: 0 becomes 1,
  // while 3 stays 3.
  if (item->TICOPY.Value() == 0) item->TICOPY = short(1);

  QString description = SDESC.Format();
  if (state == qzSubmittalState::Forwarded) description += QStringLiteral("  Status:  ") + revision.SRSTAT.Format();
  // Cut after the status is added, so a long description costs the status its end. With 100
  // characters, the 11 of the label leave 8 for the status, and "Approved as noted" is shortened
  // to "Approved".
  item->TIDESC = description.left(kItemDescriptionLength);
}

// ---- the transmittal's effect on the submittal

bool Submittal::_FindStringInVector(std::vector<CString> list, const CString& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Tells whether the submittal's first contact of the given type is among the transmittal's To or
// Cc contacts. Missing arguments, a failed fetch and no such contact all give false.
bool Submittal::_MatchContactListsForSubmittal(const vyNum<long>& id,
                                               const DocumentContactKeyData::ContactUsageEnum& type,
                                               qzDocContactDataSource* transmittalContacts, vydmFileManager* files) {
  if (!transmittalContacts || !files) return false;
  // By document type as well: ids are handed out per table, so an RFI or a
  // change event may share this submittal's id.
  DocumentContact contacts(files->File(QZD), qzDocContact::kDocumentIndex);
  DocumentContactData& row = contacts.Data();
  row.DID = id;
  row.DDTYPE = qzDocContact::Submittal;
  row.DCTYPE = type;
  row.DSEQ = 0L;
  if (contacts.FetchGE(false) != vyioStatus::Success) return false;
  // FetchGE may stop at a later row when the wanted one does not exist, so all three parts have to
  // be compared again before the contact is used.
  if (!row.DID.Eq(id) || row.DDTYPE.Enum() != qzDocContact::Submittal || row.DCTYPE.Enum() != type) return false;
  std::vector<CString> to;
  std::vector<CString> cc;
  transmittalContacts->Contacts(qzDocContact::ContactTo, to);
  transmittalContacts->Contacts(qzDocContact::ContactCc, cc);
  const CString contact = row.DCID.Format();
  return _FindStringInVector(to, contact) || _FindStringInVector(cc, contact);
}

// Clears the flags that this transmittal settles in the cursor's current record, which the caller
// must have fetched. True also means there was nothing to change; false means the lock or the
// write failed.
bool Submittal::ModifyMainRecordBasedOnTransmittal(vydmBufferedFileDataSource*,
                                                   qzDocContactDataSource* transmittalContacts,
                                                   vydmFileManager* files) {
  SubmittalData& submittal = Data();
  // The flag is tested first, so the contact table is read only when there is something to clear.
  const bool forwarded =
      submittal.STRFORW.Value() &&
      _MatchContactListsForSubmittal(submittal.SID, qzDocContact::ContactForward, transmittalContacts, files);
  const bool sent = submittal.STRSENT.Value() &&
                    _MatchContactListsForSubmittal(submittal.SID, qzDocContact::ContactTo, transmittalContacts, files);
  if (!forwarded && !sent) return true;
  // Locked before the record is touched, so a refused lock leaves the buffer as it was.
  if (Lock() != vyioStatus::Success) return false;
  const SubmittalData before = submittal;
  if (sent) submittal.STRSENT = false;
  if (forwarded) submittal.STRFORW = false;
  const bool written = Update(nullptr) == vyioStatus::Success;
  // The record is not kept locked for the transmittal's sake, and a buffer
  // that could not be written goes back to what the file holds.
  if (!written) submittal = before;
  // The outcome reported is that of the write; a failed unlock does not change it.
  static_cast<void>(Unlock());
  return written;
}
