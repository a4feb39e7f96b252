/*
 * Lets nested changes share one file-group transaction. m_bOwn is set only when Start itself
 * opened the transaction; without it Commit and Rollback do nothing.
 */
#include "customlogs/dictionarychange.h"

#include "vycommon/xio.h"

DictionaryChange::~DictionaryChange() { Rollback(); }

short DictionaryChange::Start() {
  if (m_nGroup == kNoGroup || m_bOwn || xio_in_transaction(m_nGroup)) return 0;
  try {
    const short status = xio_start_transaction(m_nGroup);
    m_bOwn = status == 0;
    return status;
  } catch (const x_abort_exception&) {
    return vyioStatus::Failed;
  }
}

short DictionaryChange::Commit() {
  if (!m_bOwn) return 0;
  // Given up before the attempt, so the destructor does not roll back after a commit that
  // succeeded, failed or threw.
  m_bOwn = false;
  try {
    return xio_commit_transaction(m_nGroup);
  } catch (const x_abort_exception&) {
    return vyioStatus::Failed;  // rolled back
  }
}

void DictionaryChange::Rollback() {
  if (!m_bOwn) return;
  m_bOwn = false;
  try {
    (void)xio_rollback_transaction(m_nGroup);
  } catch (const x_abort_exception&) {
    // The transaction ends with its connection either way.
  }
}
