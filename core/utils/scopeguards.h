// Scope guards for the data-manager controls: one switches a data source's
// change notifications off (or on) and restores them, the other locks (or
// unlocks) a grid's updates and restores them.
//
//   {
//     CDataSourceSuppressNotification quiet(dataSource, true);
//     ... many changes, no notification ...
//   }  // notifications as they were
#pragma once

class vydmDataSource;
class vydmGridWnd;

// Over any source with IsNotificationSupressed() and SupressNotification(bool).
template <class Source>
class qzSuppressNotification {
 public:
  // Switches the source to the wanted state when it is in the other one.
  qzSuppressNotification(Source* source, bool suppress) : source_(source), wanted_(suppress) {
    found_ = source_ && source_->IsNotificationSupressed();
    if (Changed()) source_->SupressNotification(wanted_);
  }
  // Back to the state found, when it was changed.
  ~qzSuppressNotification() {
    if (Changed()) source_->SupressNotification(found_);
  }
  qzSuppressNotification(const qzSuppressNotification&) = delete;
  // Takes the other guard's source and found state.
  qzSuppressNotification& operator=(const qzSuppressNotification& other) {
    source_ = other.source_;
    found_ = other.found_;
    return *this;
  }

 private:
  bool Changed() const { return source_ && found_ != wanted_; }

  Source* source_;
  bool found_ = false;
  bool wanted_;
};

// Over any grid with IsLockUpdate() and LockUpdate(bool); a null grid is
// left alone.
template <class Grid>
class qzLockUpdate {
 public:
  qzLockUpdate(Grid* grid, bool lock) : grid_(grid) {
    if (!grid_) return;
    found_ = grid_->IsLockUpdate();
    grid_->LockUpdate(lock);
  }
  ~qzLockUpdate() {
    if (grid_) grid_->LockUpdate(found_);
  }
  qzLockUpdate(const qzLockUpdate&) = delete;
  qzLockUpdate& operator=(const qzLockUpdate& other) {
    grid_ = other.grid_;
    found_ = other.found_;
    return *this;
  }

 private:
  Grid* grid_;
  bool found_ = false;
};

using CDataSourceSuppressNotification = qzSuppressNotification<vydmDataSource>;
using CGridLockUpdate = qzLockUpdate<vydmGridWnd>;
