// Local servers: classes served by a program of their own, in its own
// process, and reached from other processes of the same user.
//
// A class is served by a program when HKCR\CLSID\{clsid}\LocalServer32 names
// it (its path as the default value); a per-user registration under
// HKCU\Software\Classes comes first.  CoCreateInstance (and CoGetClassObject)
// with CLSCTX_LOCAL_SERVER connects to the class's socket in the user's
// runtime folder; when nothing listens there it starts the program, once
// for all the user's processes, with the switch "-Embedding", and waits for
// it.  The client holds proxies: the class factory's, and the objects', which
// carry calls through IDispatch with the automation types (numbers, BSTR with
// null kept apart from empty, VARIANT_BOOL, dates, currency, decimals, and out
// and in-out arguments of those types).  A typed interface of a remote object
// is reached through the proxy its interface registers (CoRegisterInterfaceProxy).
//
// The program registers its class objects with CoRegisterClassObject
// (CLSCTX_LOCAL_SERVER alone), starts serving with CoResumeClassObjects and runs
// its event loop; calls arrive one at a time on that thread.  Only processes
// of the server's own user are served: the socket's folder is the user's
// alone and every peer's user id is checked, on both ends.
//
// A server that cannot be started, does not answer in time or dies answers
// the client with a COM error (CO_E_SERVER_EXEC_FAILURE, RPC_E_TIMEOUT,
// RPC_E_DISCONNECTED); a connection that failed once stays failed.  A
// client asked to end (win/processend.h) waits for no server: a start
// answers CO_E_SERVER_EXEC_FAILURE, a call RPC_E_CALL_CANCELED.  When a
// client ends or lets its connection go, the server releases every object and
// lock that the client held.
//
// Proxies belong to the thread that made them (its apartment): a call from
// another thread answers RPC_E_WRONG_THREAD.
#pragma once

#include "com/unknwn.h"

#include <QString>
#include <initializer_list>

struct IDispatch;
struct VARIANT;

constexpr DWORD REGCLS_SUSPENDED = 4;

constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);
constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
constexpr HRESULT RPC_E_TIMEOUT = static_cast<HRESULT>(0x8001011Fu);
constexpr HRESULT RPC_E_WRONG_THREAD = static_cast<HRESULT>(0x8001010Eu);
constexpr HRESULT RPC_E_INVALID_DATA = static_cast<HRESULT>(0x8001000Fu);
constexpr HRESULT RPC_E_CALL_CANCELED = static_cast<HRESULT>(0x80010002u);

// Starts serving every class object registered for CLSCTX_LOCAL_SERVER with
// REGCLS_SUSPENDED.  The first failure is returned (the socket cannot be
// made, or another server of the user already serves the class).
HRESULT CoResumeClassObjects();

// How long a client waits: for a server to start and listen, and for the
// answer to one call.
struct LocalServerTimeouts {
  int startMs = 15000;
  int callMs = 30000;
};
LocalServerTimeouts LocalServerWaits();
void SetLocalServerWaits(const LocalServerTimeouts& waits);

// The folder of the user's local-server sockets (made, the user's alone);
// empty when no such folder can be had.
QString LocalServerFolder();
// The socket of a class's server in that folder.
QString LocalServerSocketPath(REFCLSID clsid);
// Whether the process at the other end of a connected local socket runs as
// this process's user.
bool LocalPeerIsSameUser(qintptr socketDescriptor);

// Makes the typed proxy of interface `iid` over a remote object's IDispatch
// proxy (`remote`, which the typed proxy keeps): a new reference in *out.
using InterfaceProxyMaker = HRESULT (*)(IDispatch* remote, void** out);
// Makes `maker` the proxy of `iid` in this process; registering it again is
// no change.
HRESULT CoRegisterInterfaceProxy(REFIID iid, InterfaceProxyMaker maker);

// For writing typed proxies: calls member `id` through `target`, with the
// arguments in their natural order (first first); a failing member's own
// HRESULT is returned, with its description made the thread's error info.
HRESULT CallThroughDispatch(IDispatch* target, DISPID id, WORD flags, std::initializer_list<VARIANT*> arguments,
                            VARIANT* result);

namespace vycom {
// Used by the runtime: the local-server side of class-object registration.
HRESULT PublishClassObject(DWORD cookie, REFCLSID clsid, IUnknown* factory, bool suspended);
void WithdrawClassObject(DWORD cookie);
// The client side of CoGetClassObject for CLSCTX_LOCAL_SERVER.
HRESULT GetLocalClassObject(REFCLSID clsid, REFIID iid, void** out);
}  // namespace vycom
