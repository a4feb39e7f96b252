// A transaction of the upgrader: started, retried while another writer
// holds the files, committed or rolled back; rolled back when it goes away
// still active.
#pragma once

class UpgradeTransaction {
 public:
  enum State { Idle = 0, Active = 1, Waiting = 2 };

  UpgradeTransaction() = default;
  virtual ~UpgradeTransaction();
  UpgradeTransaction(const UpgradeTransaction&) = delete;
  UpgradeTransaction& operator=(const UpgradeTransaction&) = delete;

  // 0 when the transaction is active (also when it was already); 19 leaves
  // it waiting for another try; any other failure leaves it idle.
  short Start();
  short Commit();
  short Rollback();
  State GetState() const { return m_State; }

 private:
  State m_State = Idle;
  short m_nFile = 0;  // the transaction is not bound to one file
};
