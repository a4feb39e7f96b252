// The relations between the module's tables, built once when the general
// library loads.
#pragma once

#include "ccledger/relspec.h"

// A const object at namespace scope is private to its source unless declared extern first, so
// qzrelspecs.cpp must include this header for its definitions to link. Static initialisers in
// other sources cannot count on these being built yet.
extern const ccRelSpec JobToJCLRel;
extern const ccRelSpec JCLToJobRel;
extern const ccRelSpec JobToTransmittalRel;
extern const ccRelSpec JobToRFIRel;
extern const ccRelSpec JobToSubmittalRel;
extern const ccRelSpec JobToMeetingMinuteRel;
extern const ccRelSpec JobToDrawingRel;
extern const ccRelSpec TransmittalToJobRel;
extern const ccRelSpec TransmittalToTransmittalItemRel;
extern const ccRelSpec TransmittalItemToTransmittalRel;
extern const ccRelSpec RFIToJobRel;
extern const ccRelSpec RFIToSpecSectionRel;
extern const ccRelSpec SpecSectionToRFIRel;
extern const ccRelSpec SpecSectionToSubmittalRel;
extern const ccRelSpec SubmittalToJobRel;
extern const ccRelSpec SubmittalToSpecSectionRel;
extern const ccRelSpec SubmittalToSubmittalRevRel;
extern const ccRelSpec SubmittalRevToSubmittalRel;
extern const ccRelSpec MeetingToJobRel;
extern const ccRelSpec MeetingToMeetingItemRel;
extern const ccRelSpec MeetingToMeetingAttendeeRel;
extern const ccRelSpec MeetingToMostRecentMeetingRel;
extern const ccRelSpec MeetingItemToMeetingRel;
extern const ccRelSpec MeetingAttendeeToMeetingRel;
// Reaches every meeting of the job, whatever its type; the meeting id in MRMID takes no part in
// the match.
extern const ccRelSpec MostRecentMeetingToMeetingRel;
extern const ccRelSpec DrawingToJobRel;
