// The default texts of the module's custom lists, which the data manager
// asks for before a list is edited for the first time.
#include "vycommon/rlscallbacks.h"

namespace {

bool Fill(CustomListInfo* info, const char* text) {
  if (info) info->text = QString::fromLatin1(text);
  return true;
}

}  // namespace

// Contact roles of a job.
extern "C" bool qz_625_pre_edit_clist(CustomListInfo* info) {
  return Fill(info,
              "Project Manager,Superintendent,Accounting (Primary),Owner (Primary),GC (Primary),Architect (Primary)");
}

// Document types.
extern "C" bool qz_639_pre_edit_clist(CustomListInfo* info) {
  return Fill(info,
              "Commitment CO,Request,JC Change Order,Meeting Minutes,Drawing,Submittal,RFI,Change Order,Commitment,"
              "JC Commitment CO,Attachment");
}

extern "C" bool qz_646_pre_edit_clist(CustomListInfo* info) { return Fill(info, "Closed"); }

extern "C" bool qz_647_pre_edit_clist(CustomListInfo* info) { return Fill(info, "None"); }

extern "C" bool qz_648_pre_edit_clist(CustomListInfo* info) { return Fill(info, "None,E-mail"); }
