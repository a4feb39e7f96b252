// qzEstimatingInterface: the library's door to the suite's Estimating
// application -- whether it is installed, whether an estimate exists, letting
// the user pick one, making one, importing one and starting Estimating on
// one.  The connection is made on first use and shared by the whole process;
// a connection that cannot be made is tried again at the next call.  Without
// one every answer is false or empty.
#pragma once

#include "com/ptr.h"
#include "mfc/afxstr.h"

class CWnd;
namespace vyEstimating {
struct IEstimatingInterface;
}
using vyEstimating::IEstimatingInterface;

class qzEstimatingInterface {
 public:
  qzEstimatingInterface() = default;

  static bool EstimatingInstalled();
  bool EstimateExists(CString name);
  // Empties the name, then lets the user pick an estimate: true with its
  // name, false when the user cancels or Estimating cannot be reached.
  bool SelectEstimate(CString* name);
  // The name of the new estimate; empty when it cannot be made.
  CString CreateEstimate(CString name, CString job, CString description);
  // Imports an estimate file under a name; true with the estimate's name in
  // `estimate`.  False also when the import object cannot be made.
  bool ImportEstimate(CString sourceFile, CString name, CString* estimate);
  // Starts Estimating on an estimate; the other arguments are not used.
  void StartEstimating(CString estimate, bool modal, CWnd* parent, CWnd* owner, CString job, CString description);

  // Lets go of the process's connection (before COM ends); the next call
  // connects again.
  static void ReleaseEstimatingInterface();

 private:
  static bool EnsureInitialized();
  static CComPtr<IEstimatingInterface> GetEstimatingInterface();

  // Both kept until the suite ends (qzsuitekept.h), and let go together.
  static CComPtr<IEstimatingInterface>& _iEstimatingInterface;
  static bool& _bEstimatingInterfaceIntialized;
};
