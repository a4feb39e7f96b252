// The memory iterators of the business library's memory containers: one
// class per member kind, all of the framework's memory-iterator templates;
// they differ only in their identity and the source of their reports.  The
// add-on, change-event-detail and change-event iterators time their
// InterfaceSupportsErrorInfo; the commitment-CO-detail iterator does not,
// and its class object alone also makes aggregated instances.  Containers
// make them in process; the classes join Alterwise's object map with the
// containers that hand them out.
#pragma once

#include "CMultiDispatch.h"
#include "business/framework/MemoryIteratorImpl.h"
#include "business/framework/ServiceImpl.h"

inline constexpr CLSID CLSID_AddonMemoryIterator = MakeGuid("FA31C13D-3F11-4A77-8108-57DD23FFCB75");
inline constexpr CLSID CLSID_CEDetailMemoryIterator = MakeGuid("ECE4325E-3A4B-4AE2-8A38-A16B5D17CE6A");
inline constexpr CLSID CLSID_ChangeEventMemoryIterator = MakeGuid("0EB479C0-CDF2-4DC7-95D2-ACB7545E0715");
inline constexpr CLSID CLSID_CommitmentCODetailMemoryIterator = MakeGuid("9F8C7214-E831-438D-BE54-4433AF9A95FD");

namespace vyMemoryIterators {

// Whether `iid` is the iterator interface, the only one whose failures
// carry error info; timed under `method` when a method is named.
HRESULT SupportsErrorInfo(REFIID iid, const char* method, const char* sourceFile);

}  // namespace vyMemoryIterators

// What every memory iterator class is made of.
template <class T, const CLSID* Clsid>
class CMemoryIteratorClass : public CComObjectRootEx<CComSingleThreadModel>,
                             public CComCoClass<T, Clsid>,
                             public ISupportErrorInfo,
                             public CMemoryIteratorImpl<T>,
                             public IPersistentObjectIteratorMemoryImpl<T>,
                             public IRequireFactoryManagerImpl<T>,
                             public vyLogComErrorImpl<T> {
 public:
  static HINSTANCE ResourceInstance();
};

// The class's COM map (its own CLSID answered with the object itself, for
// the comparisons of two iterators), its dispatch and its identity.
#define VY_MEMORY_ITERATOR_CLASS(Class, Clsid, LogSource)                                         \
  static constexpr char kEventLogSource[] = LogSource;                                            \
  VY_COM_INTERFACES(Class, VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectIterator),        \
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObjectIterator),   \
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),                       \
                    VY_COM_ENTRY(ISupportErrorInfo), VY_COM_ENTRY_SELF(Clsid))                    \
  VY_MULTI_DISPATCH_ONLY(Class, vyMiddleLayerBusiness::IPersistentObjectIterator,                 \
                         vyFactoryManager::IRequireFactoryManager)

// A class that times its error-info question under "<Class>::InterfaceSupportsErrorInfo".
#define VY_TIMED_MEMORY_ITERATOR(Class, Clsid, Name, SourceFile)                                                 \
  class Class : public CMemoryIteratorClass<Class, &Clsid> {                                                     \
   public:                                                                                                       \
    VY_MEMORY_ITERATOR_CLASS(Class, Clsid, "Brackwater.ChangeManagement." Name)                                  \
    VY_DECLARE_NOT_AGGREGATABLE                                                                                  \
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {                                                    \
      return vyMemoryIterators::SupportsErrorInfo(iid, #Class "::InterfaceSupportsErrorInfo", SourceFile);       \
    }                                                                                                            \
  };

VY_TIMED_MEMORY_ITERATOR(CAddonMemoryIterator, CLSID_AddonMemoryIterator, "AddonMemoryIterator",
                         "addonmemoryiterator")
VY_TIMED_MEMORY_ITERATOR(CCEDetailMemoryIterator, CLSID_CEDetailMemoryIterator, "CEDetailMemoryIterator",
                         "cedetailmemoryiterator")
VY_TIMED_MEMORY_ITERATOR(CChangeEventMemoryIterator, CLSID_ChangeEventMemoryIterator, "ChangeEventMemoryIterator",
                         "changeeventmemoryiterator")

// Its reports are logged under the class's name with its leading C.  It is
// the one memory iterator with a class object of its own.
class CCommitmentCODetailMemoryIterator
    : public CMemoryIteratorClass<CCommitmentCODetailMemoryIterator, &CLSID_CommitmentCODetailMemoryIterator> {
 public:
  VY_MEMORY_ITERATOR_CLASS(CCommitmentCODetailMemoryIterator, CLSID_CommitmentCODetailMemoryIterator,
                           "Brackwater.ChangeManagement.CCommitmentCODetailMemoryIterator")
  static QString GetRegistryScript();
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    return vyMemoryIterators::SupportsErrorInfo(iid, nullptr, nullptr);
  }
};

#undef VY_TIMED_MEMORY_ITERATOR
#undef VY_MEMORY_ITERATOR_CLASS
