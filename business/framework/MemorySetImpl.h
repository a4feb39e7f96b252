// ISupportMemorySet of a memory container: the business objects of one
// class that the user edits together, filled from the class's data source
// (all rows of a filter, one row by object id, or a new object), with the
// members marked for deletion, the row locks the set holds in locking mode
// 1, a validity test of the whole set, and the write-back in one data-file
// transaction.
//
// Container is the memory container class (CMemoryContainerImpl and
// IPersistentObjectSetMemoryImpl give it its data source and memory set),
// Object the class of the members (a business class on CObjectImpl, made
// in process).  The container may replace the hooks AfterObjectAdded,
// BeforeSave, BeforeDelete and DoSetIsValidTest.
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/MemberInfo.h"
#include "business/framework/MemoryContainerImpl.h"
#include "business/framework/MemorySetTransaction.h"
#include "business/framework/ObjectImpl.h"

#include <memory>
#include <set>
#include <vector>

namespace vyMemorySet {

// What a member of a set may answer when an update it took part in was
// rolled back; no class of this library answers it.
struct IMemberRollback : IUnknown {
  virtual HRESULT OnRollback() = 0;
};

// The update of a set that joined its owner's data-file transaction, undone
// when the owner rolls that transaction back after the update: the rows are
// gone again, so the members are unsaved (or not yet deleted) again too.
struct IUpdateUndo : IUnknown {
  virtual HRESULT UndoLastUpdate() = 0;
  // Takes back a DeleteOnUpdate: the member leaves the deletion list and is
  // a member of the set again.  S_FALSE when it was not marked.
  virtual HRESULT UndoDeleteOnUpdate(vyMiddleLayerBusiness::IPersistentObject* object) = 0;
};

// The lock statuses.
constexpr long kLocked = vyMiddleLayerBusiness::MSLS_LOCKED;
constexpr long kNotLocked = vyMiddleLayerBusiness::MSLS_NOT_LOCKED;

}  // namespace vyMemorySet

template <> inline constexpr IID IIDOf<vyMemorySet::IMemberRollback> = MakeGuid("1AB9EB74-A617-4116-8F83-687C7770288F");
template <> inline constexpr IID IIDOf<vyMemorySet::IUpdateUndo> = MakeGuid("E534C162-1CC0-4394-AFB0-5CC5C3F4F38A");

template <class Container, class Object>
class ISupportMemorySetImpl : public CDualInterface<vyMiddleLayerBusiness::ISupportMemorySet>, public vyMemorySet::IUpdateUndo {
 public:
  using Interface = vyMiddleLayerBusiness::ISupportMemorySet;
  using IOrderedObjectCollection = vyMiddleLayerBusiness::IOrderedObjectCollection;
  using IPersistentObject = vyMiddleLayerBusiness::IPersistentObject;
  using IDataSource = vyMiddleLayerDataAccess::IDataSource;
  using ISupportLocking = vyMiddleLayerDataAccess::ISupportLocking;

  virtual ~ISupportMemorySetImpl() {
    try {
      (void)_ResetSet();
    } catch (...) {
    }
  }

  HRESULT Initialize(long lockingMode) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::Initialize()";
    return Run(kMethod, [&] {
      initialized_ = false;
      if (lockingMode != 0 && lockingMode != 1) return Report(E_FAIL, vyMiddleLayerMessage::kBadMemorySetArgument, kMethod);
      lockingMode_ = lockingMode;
      // A set that cannot be emptied does not count as new.
      ThrowIfFailed(_ResetSet());
      if (!memorySet_) memorySet_ = Self().GetMemorySet();
      if (!deletionList_) deletionList_ = NewList();
      if (!dataSource_) dataSource_ = Self().DataSource();
      if (!_IsDataSourceOpen()) ThrowIfFailed(dataSource_->Open());
      ThrowIfFailed(Locking(kMethod)->put_LockingMode(lockingMode == 1 ? 1 : 0));
      updated_ = false;
      initialized_ = true;
      return S_OK;
    });
  }

  HRESULT LoadSet(long lockingMode, vyMiddleLayer::IFilterItemCollection* filter, vyComUtils::IStringCollection* sort,
                  long* lockStatus) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::LoadSet()";
    return Run(kMethod, [&] {
      if (!lockStatus) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      ThrowIfFailed(static_cast<Interface&>(Self()).Initialize(lockingMode));
      // The data source keeps its own sort and filter once the load is over,
      // whether it went through or not.
      KeptSortAndFilter kept(dataSource_, kMethod);
      if (sort) kept.PutSort(sort);
      if (filter) kept.PutFilter(filter);
      CComQIPtr<vyMiddleLayerDataAccess::IRowNavigation> navigation(dataSource_.p);
      if (!navigation) return Report(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, kMethod);
      *lockStatus = vyMemorySet::kLocked;
      VARIANT_BOOL onRow = VARIANT_FALSE;
      ThrowIfFailed(navigation->MoveToFirstRow(&onRow));
      while (onRow == VARIANT_TRUE) {
        CComPtr<IPersistentObject> member;
        long status = vyMemorySet::kLocked;
        ThrowIfFailed(_GetObject(&member, &status, true));
        if (status != vyMemorySet::kLocked) *lockStatus = status;
        // A member that cannot join the set fails the load, rather than
        // being missing while its row stays locked.
        ThrowIfFailed(memorySet_->Add(member));
        (void)AfterObjectAdded(member, status);
        ThrowIfFailed(navigation->MoveToNextRow(&onRow));
      }
      return kept.Restore();
    });
  }

  HRESULT ClearSet() override {
    return Run("ISupportMemorySetImpl::ClearSet()", [&] {
      return initialized_ ? static_cast<Interface&>(Self()).Initialize(static_cast<long>(lockingMode_)) : S_OK;
    });
  }

  HRESULT AddObjectToSet(IPersistentObject* object, long* lockStatus) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::AddObjectToSet";
    return Run(kMethod, [&] {
      if (!object || !lockStatus) return Report(E_INVALIDARG, vyMiddleLayerMessage::kBadMemorySetArgument, kMethod);
      if (!initialized_) return Report(E_FAIL, vyMiddleLayerMessage::kSetNotInitialized, kMethod);
      const bool readOnly = SetIsReadOnly();
      const bool dirty = vyMemorySet::IsDirty(object);
      if (readOnly && dirty) return E_FAIL;
      *lockStatus = vyMemorySet::kLocked;
      if (lockingMode_ == 1 && vyMemorySet::IsPersisted(object)) {
        VARIANT_BOOL found = VARIANT_FALSE;
        ThrowIfFailed(dataSource_->FindRowEQ(vyMemorySet::ObjectIdVariant(object), &found));
        if (found != VARIANT_TRUE) return kObjectRowNotFound;
        ThrowIfFailed(_LockCurrentRow(lockStatus));
        if (*lockStatus != vyMemorySet::kLocked && dirty) return E_FAIL;
        if (*lockStatus == vyMemorySet::kLocked) _AddLockedObject(object);
      }
      if (readOnly || *lockStatus != vyMemorySet::kLocked) {
        CComQIPtr<vyMiddleLayerBusiness::IObjectInfo> info(object);
        if (!info) return Report(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, kMethod);
        ThrowIfFailed(info->put_ReadOnly(VARIANT_TRUE));
      }
      ThrowIfFailed(memorySet_->Add(object));
      (void)deletionList_->Remove(object);
      (void)AfterObjectAdded(object, *lockStatus);
      return S_OK;
    });
  }

  HRESULT AddToSet(VARIANT objectId, long* lockStatus, IPersistentObject** object) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::AddToSet";
    return Run(kMethod, [&] {
      if (!lockStatus || !object) return Report(E_INVALIDARG, vyMiddleLayerMessage::kBadMemorySetArgument, kMethod);
      if (!initialized_) return Report(E_FAIL, vyMiddleLayerMessage::kSetNotInitialized, kMethod);
      *object = nullptr;
      const bool readOnly = SetIsReadOnly();
      CComPtr<IPersistentObject> member;
      if (objectId.vt != VT_EMPTY) {
        VARIANT_BOOL found = VARIANT_FALSE;
        ThrowIfFailed(dataSource_->FindRowEQ(objectId, &found));
        if (found != VARIANT_TRUE) return kObjectRowNotFound;
        ThrowIfFailed(_GetObject(&member, lockStatus, true));
        (void)deletionList_->Remove(member);
      } else {
        if (readOnly) return E_FAIL;
        // A new member has no row to lock.
        *lockStatus = vyMemorySet::kLocked;
        ThrowIfFailed(_GetObject(&member, lockStatus, false));
      }
      ThrowIfFailed(memorySet_->Add(member));
      (void)AfterObjectAdded(member, *lockStatus);
      *object = member.Detach();
      return S_OK;
    });
  }

  HRESULT ReorderSet() override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::ReorderSet";
    return Run(kMethod, [&] {
      if (!initialized_) return Report(E_FAIL, vyMiddleLayerMessage::kSetNotInitialized, kMethod);
      ThrowIfFailed(memorySet_->Reorder());
      return S_OK;
    });
  }

  HRESULT RemoveFromSet(IPersistentObject* object) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::RemoveFromSet";
    return Run(kMethod, [&] {
      if (!object) return Report(E_INVALIDARG, vyMiddleLayerMessage::kBadMemorySetArgument, kMethod);
      if (!initialized_) return Report(E_FAIL, vyMiddleLayerMessage::kSetNotInitialized, kMethod);
      ThrowIfFailed(memorySet_->Remove(object));
      (void)deletionList_->Remove(object);
      if (lockingMode_ == 1 && vyMemorySet::IsPersisted(object)) {
        VARIANT_BOOL found = VARIANT_FALSE;
        ThrowIfFailed(dataSource_->FindRowEQ(vyMemorySet::ObjectIdVariant(object), &found));
        if (found == VARIANT_TRUE) {
          ISupportLocking* locking = Locking(kMethod);
          if (lockSet_.count(CMemorySetKey::FromObject(object))) {
            (void)locking->UnlockRow();
            _RemoveLockedObject(object);
          }
        }
      }
      return S_OK;
    });
  }

  HRESULT DeleteOnUpdate(IPersistentObject* object) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::DeleteOnUpdate";
    return Run(kMethod, [&] {
      if (!initialized_) return Report(E_FAIL, vyMiddleLayerMessage::kSetNotInitialized, kMethod);
      if (!object) return Report(E_FAIL, vyMiddleLayerMessage::kBadMemorySetArgument, kMethod);
      if (SetIsReadOnly()) return E_FAIL;
      CComPtr<IDispatch> member;
      ThrowIfFailed(memorySet_->Find(vyMemorySet::ObjectIdVariant(object), &member));
      if (!member) return E_FAIL;
      ThrowIfFailed(memorySet_->Remove(object));
      ThrowIfFailed(deletionList_->Add(object));
      return S_OK;
    });
  }

  // Saves first, deletions last, all in one data-file transaction: a
  // failure on the way writes nothing, and puts the members and the set's
  // bookkeeping back as they were, so that the update can be tried again.
  HRESULT UpdateSet() override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::UpdateSet";
    return Run(kMethod, [&] {
      lastUpdate_.reset();
      if (!initialized_) return Report(E_FAIL, vyMiddleLayerMessage::kSetNotInitialized, kMethod);
      if (SetIsReadOnly()) return E_FAIL;
      VARIANT_BOOL valid = VARIANT_FALSE;
      CComPtr<IValidationFailure> failure;
      ThrowIfFailed(DoSetIsValidTest(&valid, &failure));
      if (valid != VARIANT_TRUE) {
        return Container::ReportError(E_FAIL, vyObjectImpl::FailureText(failure, true),
                                      "CObjectImpl::ValidateObjectBeforeSave()");
      }
      lockSetCopy_ = lockSet_;
      CMemorySetTransaction transaction(dataSource_);
      if (FAILED(transaction.Begin())) {
        return Container::ReportError(E_FAIL, QStringLiteral("The data files could not be locked for the update."),
                                      kMethod);
      }
      WrittenMembers written;
      HRESULT hr = Run(kMethod, [&] { return _SaveMembers(written); });
      if (SUCCEEDED(hr)) hr = Run(kMethod, [&] { return _DeleteMembers(written); });
      if (SUCCEEDED(hr)) hr = transaction.Commit();
      if (FAILED(hr)) {
        transaction.Rollback();
        written.Restore();
        (void)RollbackUpdateSet();
        (void)_ReleaseLocksOfRolledBackRows(written);
        return hr;
      }
      lastUpdate_ = std::make_unique<WrittenMembers>(std::move(written));
      updatedBefore_ = updated_;
      updated_ = true;
      ThrowIfFailed(deletionList_->Clear());
      return S_OK;
    });
  }

  HRESULT UndoLastUpdate() override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::UndoLastUpdate";
    return Run(kMethod, [&] {
      if (!lastUpdate_) return S_OK;
      const std::unique_ptr<WrittenMembers> undone = std::move(lastUpdate_);
      undone->Restore();
      updated_ = updatedBefore_;
      ThrowIfFailed(RollbackUpdateSet());
      return _ReleaseLocksOfRolledBackRows(*undone);
    });
  }

  HRESULT UndoDeleteOnUpdate(IPersistentObject* object) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::UndoDeleteOnUpdate";
    return Run(kMethod, [&] {
      if (!object) return Report(E_FAIL, vyMiddleLayerMessage::kBadMemorySetArgument, kMethod);
      if (!deletionList_) return S_FALSE;
      const HRESULT removed = deletionList_->Remove(object);
      ThrowIfFailed(removed);
      if (removed == S_FALSE) return S_FALSE;
      ThrowIfFailed(memorySet_->Add(object));
      return S_OK;
    });
  }

  HRESULT IsValidSet(IValidationFailure** failure, VARIANT_BOOL* valid) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::IsValidSet()";
    return Run(kMethod, [&] {
      if (!failure || !valid) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *failure = nullptr;
      *valid = VARIANT_FALSE;
      ThrowIfFailed(DoSetIsValidTest(valid, failure));
      return S_OK;
    });
  }

  HRESULT RelockSet(long* lockStatus) override {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::RelockSet()";
    return Run(kMethod, [&] {
      if (!lockStatus) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      if (lockingMode_ != 1) {
        *lockStatus = vyMemorySet::kNotLocked;
        return S_OK;
      }
      *lockStatus = vyMemorySet::kLocked;
      long members = vyMemorySet::kLocked;
      long marked = vyMemorySet::kLocked;
      ThrowIfFailed(_RelockSet(memorySet_, &members));
      ThrowIfFailed(_RelockSet(deletionList_, &marked));
      if (members != vyMemorySet::kLocked || marked != vyMemorySet::kLocked) *lockStatus = vyMemorySet::kNotLocked;
      return S_OK;
    });
  }

  // Class hooks.
  [[nodiscard]] virtual HRESULT AfterObjectAdded(IPersistentObject* /*object*/, long /*lockStatus*/) { return S_OK; }
  // S_OK writes the member, S_FALSE skips it, a failure stops the update.
  [[nodiscard]] virtual HRESULT BeforeSave(IPersistentObject* /*object*/) { return S_OK; }
  [[nodiscard]] virtual HRESULT BeforeDelete(IPersistentObject* /*object*/) { return S_OK; }
  // The test of the whole set; the default finds every set valid.
  [[nodiscard]] virtual HRESULT DoSetIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
    if (!valid || !failure) {
      return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, "ISupportMemorySetImpl::DoSetIsValidTest()");
    }
    *valid = VARIANT_TRUE;
    return S_OK;
  }

  // Puts the lock set and the deletion list back as they were before the
  // last update began, and tells the restored members.
  [[nodiscard]] virtual HRESULT RollbackUpdateSet() {
    lockSet_ = lockSetCopy_;
    if (deletionListCopy_) _CopyCollection(deletionListCopy_, deletionList_);
    _NotifyMembers();
    return S_OK;
  }
  virtual bool WasUpdated() const { return updated_; }
  virtual void SetUpdated(bool updated) { updated_ = updated; }

  // The keys of the members whose rows this set holds locked.
  const std::set<CMemorySetKey>& LockedKeys() const { return lockSet_; }
  // The members marked for deletion.
  IOrderedObjectCollection* DeletionList() const { return deletionList_; }

 private:
  // The members a failed update wrote, with their states before, so that
  // they can be put back when the transaction is rolled back.
  // Each member is held, so that an update undone later still finds it.
  class WrittenMembers {
   public:
    void Keep(IPersistentObject* held, Object* member, bool inserted) {
      insertedRows_ = insertedRows_ || inserted;
      held_.emplace_back(held);
      kept_.emplace_back(member, member->KeepPersistenceState());
    }
    void Restore() {
      for (auto& [member, state] : kept_) member->RestorePersistenceState(state);
    }
    // Whether a member was written as a new row.
    bool InsertedRows() const { return insertedRows_; }

   private:
    bool insertedRows_ = false;
    std::vector<CComPtr<IPersistentObject>> held_;
    std::vector<std::pair<Object*, typename Object::PersistenceState>> kept_;
  };

  // The data source's sort and filter before a load, given back after it.
  class KeptSortAndFilter {
   public:
    KeptSortAndFilter(IDataSource* dataSource, const char* method) : dataSource_(dataSource), method_(method) {}
    ~KeptSortAndFilter() {
      try {
        (void)Restore();
      } catch (...) {
      }
    }
    void PutSort(vyComUtils::IStringCollection* sort) {
      sorting_ = Required<vyMiddleLayer::ISupportSorting>();
      ThrowIfFailed(sorting_->get_Sort(&sort_));
      ThrowIfFailed(sorting_->put_Sort(sort));
      sortChanged_ = true;
    }
    void PutFilter(vyMiddleLayer::IFilterItemCollection* filter) {
      filtering_ = Required<vyMiddleLayer::ISupportFiltering>();
      ThrowIfFailed(filtering_->get_Filter(&filter_));
      ThrowIfFailed(filtering_->put_Filter(filter));
      filterChanged_ = true;
    }
    HRESULT Restore() {
      if (sortChanged_) {
        sortChanged_ = false;
        if (const HRESULT hr = sorting_->put_Sort(sort_); FAILED(hr)) return hr;
      }
      if (filterChanged_) {
        filterChanged_ = false;
        if (const HRESULT hr = filtering_->put_Filter(filter_); FAILED(hr)) return hr;
      }
      return S_OK;
    }

   private:
    template <class I>
    CComPtr<I> Required() {
      CComQIPtr<I> found(dataSource_);
      if (!found) {
        throw vyMiddleLayerException(
            Container::ReportMiddleLayerError(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, method_));
      }
      return CComPtr<I>(found.p);
    }

    IDataSource* dataSource_;
    const char* method_;
    CComPtr<vyMiddleLayer::ISupportSorting> sorting_;
    CComPtr<vyMiddleLayer::ISupportFiltering> filtering_;
    CComPtr<vyComUtils::IStringCollection> sort_;
    CComPtr<vyMiddleLayer::IFilterItemCollection> filter_;
    bool sortChanged_ = false;
    bool filterChanged_ = false;
  };

  Container& Self() { return static_cast<Container&>(*this); }
  template <class Body>
  static HRESULT Run(const char* method, Body&& body) {
    return RunReported<Container, Interface>(method, std::forward<Body>(body));
  }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return Container::template ReportMiddleLayerError<Interface>(hr, id, method);
  }

  CComPtr<IOrderedObjectCollection> NewList() {
    return Container::MemoryContainer::NewCollection(Self().GetFactoryManager());
  }
  bool SetIsReadOnly() {
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    ThrowIfFailed(static_cast<vyMiddleLayerBusiness::IPersistentObjectSet&>(Self()).get_ReadOnly(&readOnly));
    return readOnly == VARIANT_TRUE;
  }
  ISupportLocking* Locking(const char* method) {
    if (!locking_) locking_ = CComQIPtr<ISupportLocking>(dataSource_.p);
    if (!locking_) {
      throw vyMiddleLayerException(Report(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, method));
    }
    return locking_;
  }
  Object* Implementation(IUnknown* member) {
    Object* object = nullptr;
    ThrowIfFailed(GetObjectFromInterface(member, &object));
    return object;
  }

  bool _IsDataSourceOpen() {
    VARIANT_BOOL opened = VARIANT_FALSE;
    return dataSource_ && SUCCEEDED(dataSource_->IsOpened(&opened)) && opened == VARIANT_TRUE;
  }

  // Closing the data source ends every row lock the set held.
  HRESULT _ResetSet() {
    if (_IsDataSourceOpen()) {
      if (const HRESULT hr = dataSource_->Close(); FAILED(hr)) return hr;
    }
    for (IOrderedObjectCollection* collection : {memorySet_.p, deletionList_.p, deletionListCopy_.p}) {
      if (!collection) continue;
      if (const HRESULT hr = collection->Clear(); FAILED(hr)) return hr;
    }
    lockSet_.clear();
    lockSetCopy_.clear();
    lastUpdate_.reset();
    return S_OK;
  }

  // A new member made in process and prepared by the factory manager: from
  // the data source's current row (locked in locking mode 1), or new.
  HRESULT _GetObject(IPersistentObject** object, long* lockStatus, bool fromCurrentRow) {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::_GetObject";
    CComObject<Object>* made = nullptr;
    CComPtr<IUnknown> held;
    HRESULT hr = vyInProcess::Make<Container>(kMethod, &made, &held);
    if (SUCCEEDED(hr)) hr = vyInProcess::Initialise<Container>(Self().GetFactoryManager(), held, kMethod);
    if (FAILED(hr)) return hr;
    if (SetIsReadOnly()) made->SetReadOnly(true);
    long category = 0x8000;
    ThrowIfFailed(static_cast<vyMiddleLayerBusiness::IPersistentObjectSet&>(Self()).get_ObjectCategory(&category));
    made->SetAccessMask(category);
    if (fromCurrentRow) {
      hr = made->LoadFromCurrentDataSourceRow(dataSource_);
      if (FAILED(hr)) return Report(hr, vyMiddleLayerMessage::kRowNotLoaded, kMethod);
      if (lockingMode_ == 1) {
        ThrowIfFailed(_LockCurrentRow(lockStatus));
        if (*lockStatus != vyMemorySet::kLocked) {
          made->SetReadOnly(true);
        } else {
          _AddLockedObject(held);
        }
      }
    }
    ThrowIfFailed(vyInProcess::Hand<Container>(held, object, kMethod));
    return fromCurrentRow ? S_OK : (*object)->New();
  }

  // A row that another user holds is not an error: the status says so.
  HRESULT _LockCurrentRow(long* lockStatus) {
    *lockStatus = vyMemorySet::kNotLocked;
    if (SUCCEEDED(Locking("ISupportMemorySetImpl::_LockCurrentRow")->LockRow())) *lockStatus = vyMemorySet::kLocked;
    return S_OK;
  }

  // Calls `write` for every member of `collection`, in index order, that
  // `hook` lets through (S_FALSE skips one); the first failure ends the walk.
  template <class Write>
  HRESULT _WriteMembers(IOrderedObjectCollection* collection,
                        HRESULT (ISupportMemorySetImpl::*hook)(IPersistentObject*), Write&& write) {
    long count = 0;
    ThrowIfFailed(collection->get_Count(&count));
    for (long index = 0; index < count; ++index) {
      CComPtr<IDispatch> item;
      ThrowIfFailed(collection->get_Item(index, &item));
      CComQIPtr<IPersistentObject> member(item.p);
      if (!member) return E_NOINTERFACE;
      const HRESULT hooked = (this->*hook)(member);
      if (FAILED(hooked)) return hooked;
      if (hooked == S_FALSE) continue;
      if (const HRESULT hr = write(member.p, Implementation(member)); FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT _SaveMembers(WrittenMembers& written) {
    return _WriteMembers(memorySet_, &ISupportMemorySetImpl::BeforeSave, [&](IPersistentObject* member, Object* object) {
      const bool persisted = vyMemorySet::IsPersisted(member);
      if (persisted && !vyMemorySet::IsDirty(member)) {
        object->ResetOperationFlags();
        return S_OK;
      }
      // A row the set could not lock belongs to another user: its member
      // is not written, even when a client cleared its read-only flag.
      if (lockingMode_ == 1 && persisted && !lockSet_.count(CMemorySetKey::FromObject(member))) {
        return Container::ReportError(E_FAIL, QStringLiteral("The row of a member is locked by another user."),
                                      "ISupportMemorySetImpl::UpdateSet");
      }
      written.Keep(member, object, !persisted);
      ThrowIfFailed(object->ValidateObjectBeforeSave());
      ThrowIfFailed(object->SaveToCurrentDataSourceRow(dataSource_));
      if (lockingMode_ == 1 && !persisted) _AddLockedObject(member);
      return S_OK;
    });
  }

  HRESULT _DeleteMembers(WrittenMembers& written) {
    if (!deletionListCopy_) deletionListCopy_ = NewList();
    _CopyCollection(deletionList_, deletionListCopy_);
    return _WriteMembers(deletionList_, &ISupportMemorySetImpl::BeforeDelete, [&](IPersistentObject* member, Object* object) {
      written.Keep(member, object, false);
      ThrowIfFailed(object->DeleteFromCurrentDataSourceRow(dataSource_));
      _RemoveLockedObject(member);
      return S_OK;
    });
  }

  // A row inserted by a rolled-back update is gone, but the lock the set
  // took on it stays with the data source and would hold the place of the
  // next row another user adds.  The data source gives back its locks only
  // all at once, so the set then takes back those of its saved members.
  HRESULT _ReleaseLocksOfRolledBackRows(const WrittenMembers& written) {
    if (lockingMode_ != 1 || !written.InsertedRows()) return S_OK;
    return Run("ISupportMemorySetImpl::_ReleaseLocksOfRolledBackRows()", [&] {
      ThrowIfFailed(Locking("ISupportMemorySetImpl::_ReleaseLocksOfRolledBackRows()")->UnlockRow());
      long members = vyMemorySet::kLocked;
      long marked = vyMemorySet::kLocked;
      ThrowIfFailed(_RelockSet(memorySet_, &members));
      return _RelockSet(deletionList_, &marked);
    });
  }

  HRESULT _RelockSet(IOrderedObjectCollection* collection, long* lockStatus) {
    static constexpr char kMethod[] = "ISupportMemorySetImpl::_RelockSet()";
    return Run(kMethod, [&] {
      ISupportLocking* locking = Locking(kMethod);
      *lockStatus = vyMemorySet::kLocked;
      long count = 0;
      ThrowIfFailed(collection->get_Count(&count));
      for (long index = 0; index < count; ++index) {
        CComPtr<IDispatch> member;
        ThrowIfFailed(collection->get_Item(index, &member));
        Object* object = Implementation(member);
        if (!vyMemorySet::IsPersisted(member) || object->GetReadOnly()) continue;
        ThrowIfFailed(object->MoveDataSourceToThisObject(dataSource_));
        if (SUCCEEDED(locking->LockRow())) {
          _AddLockedObject(member);
          continue;
        }
        object->SetReadOnly(true);
        *lockStatus = vyMemorySet::kNotLocked;
        _RemoveLockedObject(member);
      }
      return S_OK;
    });
  }

  void _AddLockedObject(IUnknown* object) { lockSet_.insert(CMemorySetKey::FromObject(object)); }
  void _RemoveLockedObject(IUnknown* object) { lockSet_.erase(CMemorySetKey::FromObject(object)); }

  // `target` becomes a copy of `source`, made when it is none.
  void _CopyCollection(IOrderedObjectCollection* source, CComPtr<IOrderedObjectCollection>& target) {
    if (!target) target = NewList();
    ThrowIfFailed(target->Clear());
    long count = 0;
    ThrowIfFailed(source->get_Count(&count));
    for (long index = 0; index < count; ++index) {
      CComPtr<IDispatch> member;
      if (FAILED(source->get_Item(index, &member))) break;
      ThrowIfFailed(target->Add(member));
    }
  }

  void _NotifyMembers() {
    long count = 0;
    if (!deletionList_ || FAILED(deletionList_->get_Count(&count))) return;
    for (long index = 0; index < count; ++index) {
      CComPtr<IDispatch> member;
      if (FAILED(deletionList_->get_Item(index, &member))) break;
      if (CComQIPtr<vyMemorySet::IMemberRollback> told{member.p}) (void)told->OnRollback();
    }
  }

  CComPtr<IOrderedObjectCollection> deletionList_;
  CComPtr<IOrderedObjectCollection> deletionListCopy_;
  unsigned long lockingMode_ = 0;
  bool initialized_ = false;
  CComPtr<IDataSource> dataSource_;
  CComPtr<ISupportLocking> locking_;
  CComPtr<IOrderedObjectCollection> memorySet_;
  std::set<CMemorySetKey> lockSet_;
  std::set<CMemorySetKey> lockSetCopy_;
  bool updated_ = false;
  // What the last update wrote, while it can still be undone.
  std::unique_ptr<WrittenMembers> lastUpdate_;
  bool updatedBefore_ = false;
};
