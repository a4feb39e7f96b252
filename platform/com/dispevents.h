// Events by IDispatch: a source fires an event as an Invoke of its DISPID on
// every sink advised to the event interface; a sink is a small object that
// answers the event interface as IDispatch and hands each call to a handler.
#pragma once

#include "com/connpt.h"
#include "com/dispatch.h"

#include <functional>
#include <span>

// Handles one event: its DISPID and its arguments (rgvarg last first; see
// DispEventArgument).  By-reference arguments may be written.
using DispEventHandler = std::function<void(DISPID id, DISPPARAMS& params)>;

// A new sink for event interface `eventIid`; it answers IUnknown, IDispatch
// and `eventIid`.
HRESULT CreateDispEventSink(const IID& eventIid, DispEventHandler handler, IUnknown** sink);

// Argument `index` (0 = the first) of an event, or null when there are fewer.
VARIANT* DispEventArgument(DISPPARAMS& params, UINT index);

// Fires event `id` at every sink of `point`, `arguments` given first first.
// Each sink sees what the ones before it left in by-reference arguments.
void FireDispEvent(const ConnectionPoint& point, DISPID id, std::span<VARIANT> arguments);
