// What the saving peer puts into every change event it saves, so that the
// tests know what a whole save leaves in the files.
#pragma once

#include "com/types.h"

namespace savepeer {

inline constexpr long kJob = 1;  // J-100
inline constexpr char kDescription[] = "Saved by the peer";
inline constexpr char kContactId[] = "OWNER-1";
inline constexpr char kContact[] =
    R"(<Contacts><ContactList><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)";
inline constexpr int kDetails = 20;
// The add-on: its price and cost are the event's whole price and estimate.
inline constexpr char kCostCode[] = "01-100";
inline constexpr double kPrice = 120.0;
inline constexpr double kCost = 75.5;
inline constexpr DATE kSendDate = 46100.0;

}  // namespace savepeer
