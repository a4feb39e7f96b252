// The change-management data access's application object.
#pragma once

#include "mfc/vyapp.h"

class CAlterstoreApp : public vyComApp {
 public:
  CAlterstoreApp();

  // Starts the COM module with the object map, then the suite's application.
  BOOL InitInstance() override;
  // Ends the COM module, then the suite's application.
  int ExitInstance() override;
};
