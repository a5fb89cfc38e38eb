// IPv4 socket addresses and host-name resolution for the native socket layer.
// Resolution blocks (it runs on socket workers); it never throws and never allocates
// collected objects, so it is safe off the main thread.
#pragma once

#include <netinet/in.h>

#include <string>

#include "runtime/object.h"
#include "runtime/string.h"

class VoSocketAddress : public Object {
 public:
  sockaddr_in m_addr;   // family, port in network order, address, 8 zero bytes
  bool m_valid = false;  // whether m_host and m_port below are up to date
  String m_host;         // dotted quad
  int m_port = 0;        // host order

  VoSocketAddress();

  void Set(const String& host, int port);  // resolves host (see Resolve)
  void Set(VoSocketAddress* address);
  void Set(const sockaddr_in& address);
  // Brings m_host and m_port up to date with m_addr.
  void Validate();

  // The first call starts the socket library (nothing to start on this platform) and
  // sets the process-wide started flag; later calls do nothing.
  static void InitSockets();

  // Resolves host (each unit's low byte) and port into an IPv4 address; false when no
  // address was found, leaving the address 0.0.0.0 (any) with the port. An empty name
  // or one longer than 1023 characters is not looked up. Names under the reserved
  // "invalid" domain fail at once without asking the resolver. Host aliases (below) are
  // consulted before the platform lookup.
  static bool Resolve(const String& host, int port, sockaddr_in& out);
  static bool Resolve(const std::string& host, int port, sockaddr_in& out);

  // Host aliases: `name` (any case) resolves to the dotted quad `address` without a
  // lookup; an empty or malformed address removes the alias. A setting for pointing a
  // server name at a known address, such as a test server on the loopback. Thread-safe.
  static void SetHostAlias(const String& name, const String& address);
};
