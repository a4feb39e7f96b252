// A fresh data folder with the document file and a small job-cost file, the
// suite's servers, Alterstore and Alterwise registered, a connection to the
// folder and a factory manager whose object initializer hands new objects
// that connection.
#pragma once

#include "business/IChangeEvent.h"
#include "business/IChangeEventDetail.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <initializer_list>
#include <utility>

class CChangeEvent;
struct ICEDetailMemoryContainer;
namespace addontest {
class Peer;
}

namespace changeeventtest {


class ChangeEventFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  IFactoryManager* FactoryManager() const { return manager_; }
  IDataConnection* Connection() const { return connection_; }
  const QString& Folder() const { return folder_; }

  // A new change event made by the factory manager and given it, as the
  // suite's task code gives it to the objects it makes.
  CComPtr<IChangeEvent> NewChangeEvent();
  // A new change event, made new and writable as a client edits one.
  CComPtr<IChangeEvent> NewWritableChangeEvent();
  // The same for a change-event detail.
  CComPtr<IChangeEventDetail> NewDetail();
  // Stores values directly (no rules), as the unit-test interface does.
  static void PutDirect(IUnknown* object, std::initializer_list<std::pair<const char*, CComVariant>> values);
  // The implementation object behind a change event (no added reference).
  static CChangeEvent* EventImplementation(IUnknown* event);
  // Stores values directly into a change event or a detail, marked changed,
  // as a load would store them; the object can still be saved after it.
  static void StoreValues(IUnknown* object, std::initializer_list<std::pair<const char*, CComVariant>> values);
  // A pair collection "ID" = id, as the object id of a load.
  static CComVariant ObjectId(long id);
  // What another process answers when it opens the data source named by
  // `open` (a peer's open command without the folder), stands on the row of
  // that id and locks it; the process ends with the call.
  QString LockElsewhere(const char* open, long id) const;
  // The same, by a peer the caller keeps, so that the lock holds until the
  // peer ends; "ok 0" when the peer holds it.
  QString LockElsewhere(addontest::Peer& peer, const char* open, long id) const;
  // Lets go of the lock that the detail set holds on the row of that detail.
  static void UnlockInSet(ICEDetailMemoryContainer* details, long detailId);
  // What the row of that id holds in that column, read through the data
  // source of that class as another program would read it.
  CComVariant RowValue(const CLSID& dataSource, long id, const char* column);
  // Adds a row to the data source of that class, as another program would.
  void InsertRow(const CLSID& dataSource, std::initializer_list<std::pair<const char*, CComVariant>> columns);

 private:
  QString folder_;
  CComPtr<IDataConnection> connection_;
  CComPtr<IFactoryManager> manager_;
  CComPtr<IObjectInitializer> lender_;
};

CComBSTR Text(const char* text);
// The text of that id in the message catalogue.
QString Catalogue(long id);
// The description of the thread's error info, to say why a call failed.
std::string ErrorText();

}  // namespace changeeventtest
