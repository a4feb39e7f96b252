/*
 * Defines the links that lead from a row of one table to the matching rows of another. Each gives
 * a file code, table number and column for the side it starts from, then the same for the side it
 * reaches, and each has its reverse here with the sides swapped. Tables and columns are plain
 * literals, so a renumbered table or renamed column must be changed here by hand; the compiler
 * does not notice a mismatch.
 */
#include "core/records/qzrelspecs.h"

// Built from literal texts: the order of static initialisers across the
// library's sources is not fixed.
#define QZ_RELATION(name, fromFile, fromTable, fromColumn, toFile, toTable, toColumn)                         \
  const ccRelSpec name(QStringLiteral(fromFile), fromTable, QStringLiteral(fromColumn), QStringLiteral(toFile), \
                       toTable, QStringLiteral(toColumn))

QZ_RELATION(JobToJCLRel, "QZM", 1, "JID", "QZM", 2, "JCLJID");
QZ_RELATION(JCLToJobRel, "QZM", 2, "JCLJID", "QZM", 1, "JID");
QZ_RELATION(JobToTransmittalRel, "QZM", 1, "JID", "QZD", 1, "TJOB");
QZ_RELATION(JobToRFIRel, "QZM", 1, "JID", "QZD", 4, "RJOB");
QZ_RELATION(JobToSubmittalRel, "QZM", 1, "JID", "QZD", 6, "SJOB");
QZ_RELATION(JobToMeetingMinuteRel, "QZM", 1, "JID", "QZD", 12, "MJOB");
QZ_RELATION(JobToDrawingRel, "QZM", 1, "JID", "QZD", 17, "DRJOB");
QZ_RELATION(TransmittalToJobRel, "QZD", 1, "TJOB", "QZM", 1, "JID");
// TIID holds the transmittal's id and is only the first part of the item key: TID 7 reaches items
// (7, 1) and (7, 2).
QZ_RELATION(TransmittalToTransmittalItemRel, "QZD", 1, "TID", "QZD", 2, "TIID");
QZ_RELATION(TransmittalItemToTransmittalRel, "QZD", 2, "TIID", "QZD", 1, "TID");
QZ_RELATION(RFIToJobRel, "QZD", 4, "RJOB", "QZM", 1, "JID");
QZ_RELATION(RFIToSpecSectionRel, "QZD", 4, "RSS", "QZM", 4, "SSVALUE");
QZ_RELATION(SpecSectionToRFIRel, "QZM", 4, "SSVALUE", "QZD", 4, "RSS");
QZ_RELATION(SpecSectionToSubmittalRel, "QZM", 4, "SSVALUE", "QZD", 6, "SSS");
QZ_RELATION(SubmittalToJobRel, "QZD", 6, "SJOB", "QZM", 1, "JID");
QZ_RELATION(SubmittalToSpecSectionRel, "QZD", 6, "SSS", "QZM", 4, "SSVALUE");
QZ_RELATION(SubmittalToSubmittalRevRel, "QZD", 6, "SID", "QZD", 7, "SRSUBID");
QZ_RELATION(SubmittalRevToSubmittalRel, "QZD", 7, "SRSUBID", "QZD", 6, "SID");
QZ_RELATION(MeetingToJobRel, "QZD", 12, "MJOB", "QZM", 1, "JID");
QZ_RELATION(MeetingToMeetingItemRel, "QZD", 12, "MID", "QZD", 13, "MIMID");
QZ_RELATION(MeetingToMeetingAttendeeRel, "QZD", 12, "MID", "QZD", 14, "MAID");
// Matches on the job alone, while table 16 is keyed by job and meeting type, so a job with two
// types yields two rows.
QZ_RELATION(MeetingToMostRecentMeetingRel, "QZD", 12, "MJOB", "QZD", 16, "MRJOB");
QZ_RELATION(MeetingItemToMeetingRel, "QZD", 13, "MIMID", "QZD", 12, "MID");
QZ_RELATION(MeetingAttendeeToMeetingRel, "QZD", 14, "MAID", "QZD", 12, "MID");
QZ_RELATION(MostRecentMeetingToMeetingRel, "QZD", 16, "MRJOB", "QZD", 12, "MJOB");
QZ_RELATION(DrawingToJobRel, "QZD", 17, "DRJOB", "QZM", 1, "JID");

#undef QZ_RELATION
