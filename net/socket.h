// Sockets in two layers: VoSocket wraps the blocking platform calls (IPv4 TCP stream,
// listening and UDP datagram sockets); c_Socket runs connect, send and receive on two
// per-socket worker queues and delivers each result on the main thread, in order.
#pragma once

#include "net/async_event.h"
#include "net/async_queue.h"
#include "net/data_buffer.h"
#include "net/socket_address.h"
#include "runtime/object.h"
#include "runtime/string.h"

// Protocol numbers of VoSocket::Open and c_Socket::m_proto.
inline constexpr int kSocketStream = 1;
inline constexpr int kSocketServer = 2;
inline constexpr int kSocketDatagram = 3;

// The native socket. Every call blocks; results are the platform's unless stated.
class VoSocket : public Object {
 public:
  int m_sock = -1;      // platform handle, -1 when there is none
  int m_proto = 0;      // kSocket*, 0 before Open
  int m_accepted = -1;  // handle from the last Accept (negative if it failed)

  VoSocket();
  explicit VoSocket(int handle);  // takes an accepted connection
  ~VoSocket() override;

  // TCP (no-delay) for stream and server, UDP for datagram. False when a handle
  // already exists, the protocol is unknown, or the platform refuses.
  bool Open(int protocol);
  void Close();
  // Ends both directions without releasing the handle: blocked calls on other
  // threads return at once and later ones fail.
  void Shutdown();
  bool Bind(const String& host, int port);     // an unresolved name binds to any address
  bool Connect(const String& host, int port);  // false, without trying, for an unresolved name
  bool Listen(int backlog);
  bool Accept();
  VoSocket* Accepted();  // the accepted handle (handed over once), or null

  // One send or receive of up to `count` bytes at `offset`, cut to the buffer: bytes
  // moved, 0 when the peer has closed (receive), or -1. Sends never raise SIGPIPE.
  int Send(VoDataBuffer* data, int offset, int count);
  int Receive(VoDataBuffer* data, int offset, int count);
  int SendTo(VoDataBuffer* data, int offset, int count, VoSocketAddress* address);
  int ReceiveFrom(VoDataBuffer* data, int offset, int count, VoSocketAddress* address);
  void GetLocalAddress(VoSocketAddress* address);
  void GetRemoteAddress(VoSocketAddress* address);
};

class c_Socket;

// Completion callbacks, called on the main thread during the registry poll.
class c_IOnConnectComplete : public gc_interface {
 public:
  virtual void p_OnConnectComplete(bool connected, c_Socket* source) = 0;
};
class c_IOnSendComplete : public gc_interface {
 public:
  virtual void p_OnSendComplete(c_DataBuffer* data, int offset, int count, c_Socket* source) = 0;
};
class c_IOnReceiveComplete : public gc_interface {
 public:
  virtual void p_OnReceiveComplete(c_DataBuffer* data, int offset, int count, c_Socket* source) = 0;
};

// Bits of c_Socket::m_state.
inline constexpr int kSocketOpen = 1;
inline constexpr int kSocketBound = 2;
inline constexpr int kSocketConnected = 4;
inline constexpr int kSocketListening = 8;

class c_Socket : public Object, public c_IAsyncEventSource {
 public:
  gc_ref<VoSocket> m_socket;
  int m_proto = 0;
  int m_state = 0;                 // kSocket* bits
  gc_ref<c_AsyncQueue> m_rqueue;   // connect and receive
  gc_ref<c_AsyncQueue> m_wqueue;   // send
  // Closed while an operation still ran: the handle is shut down and released once
  // both queues have executed everything.
  bool m_closePending = false;

  // "stream", "server" or "datagram" (else "Illegal socket protocol"); a platform
  // refusal is "Socket open failed". Registers the socket as an event source until it
  // is closed and has delivered everything.
  c_Socket* m_new(const String& protocol);
  c_Socket* m_new2(VoSocket* socket, int protocol, int state);
  void p_Start();

  bool p_IsOpen();
  bool p_IsConnected();
  bool p_IsListening();

  // Each is ignored (no callback ever comes) unless the socket is in the right state:
  // connect needs an open socket that is neither connected nor listening, send and
  // receive a connected one. While an operation is outstanding its buffer range
  // belongs to the worker.
  void p_ConnectAsync(const String& host, int port, c_IOnConnectComplete* onComplete);
  void p_ReceiveAsync(c_DataBuffer* data, int offset, int count, c_IOnReceiveComplete* onComplete);
  void p_SendAsync(c_DataBuffer* data, int offset, int count, c_IOnSendComplete* onComplete);
  // State 0. Operations already queued still run and complete; they fail.
  void p_Close();

  // Completes the read queue's operations, then the write queue's. A closed socket
  // whose operations have all been completed takes itself out of the registry here.
  void p_UpdateAsyncEvents() override;
  void mark() override;
};

class c_AsyncConnectOp : public c_AsyncOp {
 public:
  gc_ref<VoSocket> m_socket;
  String m_host;  // a private copy, read by the worker
  int m_port = 0;
  gc_ref<c_IOnConnectComplete> m_onComplete;
  bool m_connected = false;  // the outcome, written by the worker

  c_AsyncConnectOp* m_new(VoSocket* socket, const String& host, int port, c_IOnConnectComplete* onComplete);
  void p_Complete(c_Socket* source) override;
  void p_Execute__UNSAFE__(c_Socket* source) override;
  void mark() override;
};

class c_AsyncSocketIoOp : public c_AsyncOp {
 public:
  gc_ref<VoSocket> m_socket;
  gc_ref<c_DataBuffer> m_data;
  int m_offset = 0;
  int m_count = 0;  // requested; replaced by the call's result

  c_AsyncSocketIoOp* m_new(VoSocket* socket, c_DataBuffer* data, int offset, int count);
  void mark() override;
};

class c_AsyncSendOp : public c_AsyncSocketIoOp {
 public:
  gc_ref<c_IOnSendComplete> m_onComplete;

  c_AsyncSendOp* m_new(VoSocket* socket, c_DataBuffer* data, int offset, int count, c_IOnSendComplete* onComplete);
  void p_Complete(c_Socket* source) override;
  void p_Execute__UNSAFE__(c_Socket* source) override;
  void mark() override;
};

class c_AsyncReceiveOp : public c_AsyncSocketIoOp {
 public:
  gc_ref<c_IOnReceiveComplete> m_onComplete;

  c_AsyncReceiveOp* m_new(VoSocket* socket, c_DataBuffer* data, int offset, int count,
                          c_IOnReceiveComplete* onComplete);
  void p_Complete(c_Socket* source) override;
  void p_Execute__UNSAFE__(c_Socket* source) override;
  void mark() override;
};
