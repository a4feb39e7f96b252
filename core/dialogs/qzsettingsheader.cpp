/*
 * Connects the column names of the settings header with the fields of a qzSettingsValues structure
 * and fills in the stamps of a save. The stamps are ordinary columns, so they travel with the
 * settings when the header is read or written.
 */
#include "core/dialogs/qzsettingsheader.h"

#include "suite/datafolder.h"

namespace {
constexpr short kSettingsHeaderNumber = 1;
}  // namespace

// The columns are attached to the caller's own fields, so the values structure must outlive this
// header.
qzSettingsHeader::qzSettingsHeader(const vyioDataFile& file, qzSettingsValues& values)
    : vyioHeader(file, kSettingsHeaderNumber) {
  // Pairing goes by name, not by position: "SSCAT" comes before "SECAT" here although the
  // structure has them the other way round. A new setting needs a row here as well as a field.
  const std::pair<const char*, vyData*> columns[] = {
      {"STFORM", &values.transmittalForm},
      {"SRFORM", &values.rfiForm},
      {"SSFORM", &values.submittalForm},
      {"SMFORM", &values.meetingMinutesForm},
      {"SDFORM", &values.drawingHistoryForm},
      {"SFRFORM", &values.fieldReportForm},
      {"SCEFORM", &values.changeEventForm},
      {"SCOFORM", &values.changeOrderForm},
      {"SPCFORM", &values.purchaseOrderCOForm},
      {"SSCFORM", &values.subcontractCOForm},
      {"SSHOWCN", &values.showContractAmounts},
      {"SPREJOB", &values.usePreferredJob},
      {"SINCASD", &values.includeAttachmentsSending},
      {"SINCATR", &values.includeAttachmentsOnTransmittals},
      {"SACITEM", &values.autoAssignContractItem},
      {"SLCAT", &values.laborCategory},
      {"SMCAT", &values.materialCategory},
      {"SSCAT", &values.subcontractCategory},
      {"SECAT", &values.equipmentCategory},
      {"SOVCAT", &values.overheadCategory},
      {"SOTCAT", &values.otherCategory},
      {"SFRIWSC", &values.trackWeather},
      {"SFRILBR", &values.trackLabor},
      {"SFRISUB", &values.trackSubcontractors},
      {"SFRIEQP", &values.trackEquipment},
      {"SFRIMAT", &values.trackMaterials},
      {"SFRIWAP", &values.trackWorkActivities},
      {"SFRIXWC", &values.trackExtras},
      {"SFRIEVT", &values.trackEvents},
      {"SFRIVST", &values.trackVisitors},
      {"SFRIJRN", &values.trackJournal},
      {"SFRIPR", &values.trackPayrollTime},
      {"SARCHIV", &values.archive},
      {"SOPSTMP", &values.operatorStamp},
      {"SDTSTMP", &values.dateStamp},
      {"STMSTMP", &values.timeStamp},
  };
  for (const auto& [id, value] : columns) AttachColumn(QString::fromLatin1(id), *value);
}

// Changes only the structure in memory, so it has to run before the values are written.
void qzSettingsHeader::Stamp(qzSettingsValues& values) {
  values.operatorStamp = vyAlpha(vysuite::CurrentUserName());
  values.dateStamp = vyDate::Today();
  values.timeStamp = vyTime::Now();
}
