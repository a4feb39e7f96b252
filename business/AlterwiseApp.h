// The business library's application object.
#pragma once

#include "mfc/vyapp.h"

class CAlterwiseApp : public vyComApp {
 public:
  CAlterwiseApp();

  // Starts the COM module with the object map, then the suite's application
  // (abort handling raises exceptions from then on).
  BOOL InitInstance() override;
  // Ends the COM module, then the suite's application.
  int ExitInstance() override;
};
