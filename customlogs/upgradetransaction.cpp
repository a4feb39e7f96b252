/*
 * Keeps a state beside the xio calls, so a repeated Start, or a Commit or Rollback with nothing
 * active, returns 0 and leaves the files alone.
 */
#include "customlogs/upgradetransaction.h"

#include "vycommon/xio.h"

UpgradeTransaction::~UpgradeTransaction() { (void)Rollback(); }

short UpgradeTransaction::Start() {
  if (m_State == Active) return 0;
  const short status = xio_start_transaction(m_nFile);
  // Only Active lets Commit, Rollback or the destructor reach the files.
  if (status == 0) m_State = Active;
  else m_State = status == vyioStatus::TransactionActive ? Waiting : Idle;
  return status;
}

short UpgradeTransaction::Commit() {
  if (m_State != Active) return 0;
  m_State = Idle;
  return xio_commit_transaction(m_nFile);
}

short UpgradeTransaction::Rollback() {
  if (m_State != Active) return 0;
  m_State = Idle;
  return xio_rollback_transaction(m_nFile);
}
