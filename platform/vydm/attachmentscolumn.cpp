/*
 * Holds a new row's notes and file links in memory until its record exists, then copies them onto
 * that record and starts afresh.
 */
#include "vydm/attachmentscolumn.h"

namespace {

constexpr short kInMemory = 0;

}  // namespace

vydmDSColumnAttachments::vydmDSColumnAttachments()
    : held_(std::make_unique<vyioAttachments>(kInMemory, kInMemory)) {}

vydmDSColumnAttachments::~vydmDSColumnAttachments() = default;

void vydmDSColumnAttachments::ClearAttachments() {
  held_ = std::make_unique<vyioAttachments>(kInMemory, kInMemory);
  needsSaving_ = false;
}

vyioStatus::Status vydmDSColumnAttachments::SaveTo(const vyioCursor& cursor) {
  if (!needsSaving_) return vyioStatus::Success;
  vyioAttachments stored(cursor);
  stored.Notes().SetText(held_->Notes().Text());
  for (const _vyioFileLink& link : held_->FileLinks().Links()) {
    // A link that is refused ends the save before Write, so the held attachments and their mark
    // stay for another attempt.
    if (const auto status = stored.FileLinks().Append(link.link, link.extra); status != vyioStatus::Success) return status;
  }
  const auto status = stored.Write();
  if (status == vyioStatus::Success) ClearAttachments();
  return status;
}
