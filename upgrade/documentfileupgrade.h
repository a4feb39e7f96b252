// The conversion of the document file's records ("QZD"): fields added in
// later data versions are filled from the record's older fields.
#pragma once

struct UpgradeCallInfo;

// A record pass of the document file (the new file's current record);
// 0, or the status of a field write.
[[nodiscard]] short UpgradeQZDRecord(UpgradeCallInfo& info);
