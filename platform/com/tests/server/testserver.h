// The interfaces and identities of the test server (vycom_testserver).
#pragma once

#include "com/dispatch.h"

// The greeter's own identity; no methods.
struct ISample : IUnknown {};
template <> inline constexpr IID IIDOf<ISample> = MakeGuid("4E6C5AFD-B33F-4244-AF1A-5424AD345B94");

struct IGreeter : IDispatch {
  // "Hello, <name>!"
  virtual HRESULT Greet(BSTR name, BSTR* text) = 0;
  virtual HRESULT get_Count(long* count) = 0;
  virtual HRESULT put_Count(long count) = 0;
  virtual HRESULT Add(long left, double right, double* sum) = 0;
  // Fails with E_INVALIDARG and error info "no such thing".
  virtual HRESULT Fail() = 0;
};
template <> inline constexpr IID IIDOf<IGreeter> = MakeGuid("D52BE7C8-3DE2-451C-863C-90B551FDFCD9");

struct ITicket : IDispatch {
  virtual HRESULT get_Number(long* number) = 0;
};
template <> inline constexpr IID IIDOf<ITicket> = MakeGuid("123636E9-2F7C-4FD1-B261-182831FFD23C");

inline constexpr CLSID CLSID_TestGreeter = MakeGuid("91F5B49D-8212-4395-9257-493F3CF1CAAC");
inline constexpr CLSID CLSID_TestTicket = MakeGuid("E2BFB475-7FBA-47CD-B2DB-24B9245794AB");
inline constexpr GUID LIBID_TestServer = MakeGuid("8EFA9354-0F4D-4731-8F13-1928B68E357C");

inline constexpr char kTestServerName[] = "vycom_testserver";
inline constexpr char kGreeterProgId[] = "VyComTest.Greeter.1";
inline constexpr char kGreeterIndependentProgId[] = "VyComTest.Greeter";
inline constexpr char kTicketProgId[] = "VyComTest.Ticket.1";
