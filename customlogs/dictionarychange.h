// A change of the custom-log designs written as a whole: every write to the
// dictionary and to the column-order rows between Start and Commit is one
// transaction of the dictionary's file group, so that a failure, or the
// process killed at any moment, leaves the designs as they were or wholly
// changed.  A change started while its group's transaction is open joins
// it, and the change that opened it commits or rolls back.
#pragma once

class DictionaryChange {
 public:
  // A group of kNoGroup makes no transaction: every write stands alone.
  static constexpr short kNoGroup = -1;

  explicit DictionaryChange(short group) : m_nGroup(group) {}
  // Rolls back the transaction it opened and did not commit.
  virtual ~DictionaryChange();
  DictionaryChange(const DictionaryChange&) = delete;
  DictionaryChange& operator=(const DictionaryChange&) = delete;

  // 0 when the writes that follow are inside a transaction (its own or the
  // one it joined), else the data-file library's status.
  [[nodiscard]] short Start();
  // Commits its own transaction: 0, or the library's status, after which
  // none of the change is written.  A change that joined another: 0.
  [[nodiscard]] short Commit();
  // Undoes its own transaction.
  void Rollback();

 private:
  short m_nGroup;
  bool m_bOwn = false;
};
