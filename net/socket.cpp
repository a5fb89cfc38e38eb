// Native sockets, the asynchronous socket, and its connect, send and receive
// operations. Execute bodies use only the native handle, the buffer's bytes and the
// private host copy; completions run on the main thread.
#include "net/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>  // TCP_NODELAY
#include <sys/socket.h>
#include <unistd.h>

#include "net/thread.h"
#include "runtime/error.h"

namespace {

// The part of [offset, offset + count) that lies inside the buffer, as a byte pointer
// and a length; the length is 0 when nothing does.
struct Span {
  char* bytes = nullptr;
  size_t length = 0;
};
// For a 100-byte buffer, offset 90 with count 20 gives the 10 bytes from 90 on. An offset of
// exactly 100 passes the check but leaves no room, so the length is still 0.
Span BufferSpan(VoDataBuffer* data, int offset, int count) {
  Span s;
  if (!data || !data->m_data || offset < 0 || offset > data->m_length || count <= 0) return s;
  const int room = data->m_length - offset;
  s.bytes = reinterpret_cast<char*>(data->m_data) + offset;
  // The count is compared with the room left, so offset + count is never computed and a huge count
  // cannot overflow.
  s.length = static_cast<size_t>(count < room ? count : room);
  return s;
}

// Folds each failure into -1. The cast loses nothing: a result is no larger than the span, whose
// length came from an int.
int Result(ssize_t n) { return n < 0 ? -1 : static_cast<int>(n); }

}  // namespace

// ---- VoSocket ------------------------------------------------------------------------

VoSocket::VoSocket() { VoSocketAddress::InitSockets(); }

VoSocket::VoSocket(int handle) : m_sock(handle) { VoSocketAddress::InitSockets(); }

// Also releases a connection that Accept took in but Accepted never handed over.
VoSocket::~VoSocket() {
  Close();
  if (m_accepted >= 0) ::close(m_accepted);
}

bool VoSocket::Open(int protocol) {
  // The range check relies on the three protocol numbers being consecutive. Refusing when a handle
  // exists keeps that handle from being overwritten and leaked.
  if (m_sock >= 0 || protocol < kSocketStream || protocol > kSocketDatagram) return false;
  const int type = protocol == kSocketDatagram ? SOCK_DGRAM : SOCK_STREAM;
  // Close-on-exec keeps the handle from being inherited by a program this process starts.
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (protocol != kSocketDatagram) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  m_sock = fd;
  m_proto = protocol;
  return true;
}

void VoSocket::Close() {
  if (m_sock >= 0) ::close(m_sock);
  // With -1 stored, a second Close does nothing. That matters because the platform may already
  // have given the old number to another file or socket.
  m_sock = -1;
}

void VoSocket::Shutdown() {
  // m_sock keeps its value, so a later Close still has the handle to release.
  if (m_sock >= 0) ::shutdown(m_sock, SHUT_RDWR);
}

bool VoSocket::Bind(const String& host, int port) {
  sockaddr_in a;
  VoSocketAddress::Resolve(host, port, a);
  return ::bind(m_sock, reinterpret_cast<const sockaddr*>(&a), sizeof a) >= 0;
}

bool VoSocket::Connect(const String& host, int port) {
  sockaddr_in a;
  // Connecting to 0.0.0.0 reaches this machine on this platform, so a name that did
  // not resolve must not be tried at all.
  if (!VoSocketAddress::Resolve(host, port, a)) return false;
  return ::connect(m_sock, reinterpret_cast<const sockaddr*>(&a), sizeof a) >= 0;
}

bool VoSocket::Listen(int backlog) { return ::listen(m_sock, backlog) >= 0; }

bool VoSocket::Accept() {
  if (m_accepted >= 0) ::close(m_accepted);  // an earlier connection nobody took
  // Waits until a connection arrives. The peer's address is not asked for here; GetRemoteAddress
  // on the accepted socket can supply it.
  m_accepted = ::accept4(m_sock, nullptr, nullptr, SOCK_CLOEXEC);
  return m_accepted >= 0;
}

VoSocket* VoSocket::Accepted() {
  if (m_accepted < 0) return nullptr;
  VoSocket* s = new VoSocket(m_accepted);
  s->m_proto = kSocketStream;
  // The new VoSocket owns the handle now. Forgetting it here stops the destructor or the next
  // Accept from closing it a second time.
  m_accepted = -1;
  return s;
}

int VoSocket::Send(VoDataBuffer* data, int offset, int count) {
  const Span s = BufferSpan(data, offset, count);
  ssize_t n;
  // A signal that interrupts the call before any byte has moved is not a failure, so the same
  // range is simply tried again.
  do {
    n = ::send(m_sock, s.bytes, s.length, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return Result(n);
}

int VoSocket::Receive(VoDataBuffer* data, int offset, int count) {
  const Span s = BufferSpan(data, offset, count);
  ssize_t n;
  do {
    n = ::recv(m_sock, s.bytes, s.length, 0);
  } while (n < 0 && errno == EINTR);
  return Result(n);
}

int VoSocket::SendTo(VoDataBuffer* data, int offset, int count, VoSocketAddress* address) {
  const Span s = BufferSpan(data, offset, count);
  return Result(::sendto(m_sock, s.bytes, s.length, MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&address->m_addr), sizeof address->m_addr));
}

int VoSocket::ReceiveFrom(VoDataBuffer* data, int offset, int count, VoSocketAddress* address) {
  const Span s = BufferSpan(data, offset, count);
  sockaddr_in from{};
  socklen_t len = sizeof from;
  const int n = Result(::recvfrom(m_sock, s.bytes, s.length, 0, reinterpret_cast<sockaddr*>(&from), &len));
  // Set runs even when the receive failed; the address then holds the zeros of `from`, not the
  // previous sender.
  address->Set(from);
  return n;
}

void VoSocket::GetLocalAddress(VoSocketAddress* address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  socklen_t len = sizeof a;
  if (m_sock < 0 || ::getsockname(m_sock, reinterpret_cast<sockaddr*>(&a), &len) < 0) {
    a = sockaddr_in{};
    a.sin_family = AF_INET;
  }
  address->Set(a);
}

void VoSocket::GetRemoteAddress(VoSocketAddress* address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  socklen_t len = sizeof a;
  // This also fails for a socket that has no peer, which then reads as the zero address.
  if (m_sock < 0 || ::getpeername(m_sock, reinterpret_cast<sockaddr*>(&a), &len) < 0) {
    a = sockaddr_in{};
    a.sin_family = AF_INET;
  }
  address->Set(a);
}

// ---- c_Socket ------------------------------------------------------------------------

c_Socket* c_Socket::m_new(const String& protocol) {
  if (protocol == String("stream")) {
    m_proto = kSocketStream;
  } else if (protocol == String("server")) {
    m_proto = kSocketServer;
  } else if (protocol == String("datagram")) {
    m_proto = kSocketDatagram;
  } else {
    voError("Illegal socket protocol");
  }
  m_socket = new VoSocket();
  if (!m_socket->Open(m_proto)) voError("Socket open failed");
  m_state = kSocketOpen;
  // Comes last, so the handle and the state are in place before the registry can poll this socket.
  p_Start();
  return this;
}

// Wraps a native socket that exists already. Nothing is checked, so `state` must describe what the
// handle really is: an accepted connection needs the connected bit before it can send or receive.
c_Socket* c_Socket::m_new2(VoSocket* socket, int protocol, int state) {
  m_socket = socket;
  m_proto = protocol;
  m_state = state;
  p_Start();
  return this;
}

// Two queues let a send proceed while a receive is blocked waiting for the peer.
void c_Socket::p_Start() {
  m_rqueue = (new c_AsyncQueue)->m_new(this);
  m_wqueue = (new c_AsyncQueue)->m_new(this);
  vo_asyncevent_AddAsyncEventSource(this);
}

bool c_Socket::p_IsOpen() { return (m_state & kSocketOpen) != 0; }
bool c_Socket::p_IsConnected() { return (m_state & kSocketConnected) != 0; }
bool c_Socket::p_IsListening() { return (m_state & kSocketListening) != 0; }

void c_Socket::p_ConnectAsync(const String& host, int port, c_IOnConnectComplete* onComplete) {
  if (!onComplete || !p_IsOpen() || p_IsConnected() || p_IsListening()) return;
  // The copy is made here, on the main thread, so the worker never shares a count.
  m_rqueue->p_Enqueue((new c_AsyncConnectOp)->m_new(m_socket, VoThread::Strdup(host), port, onComplete));
}

void c_Socket::p_ReceiveAsync(c_DataBuffer* data, int offset, int count, c_IOnReceiveComplete* onComplete) {
  // The connected bit is set just before the connect callback runs, so that callback can already
  // queue sends and receives, as c_HttpRequest does.
  if (!onComplete || !p_IsConnected()) return;
  m_rqueue->p_Enqueue((new c_AsyncReceiveOp)->m_new(m_socket, data, offset, count, onComplete));
}

void c_Socket::p_SendAsync(c_DataBuffer* data, int offset, int count, c_IOnSendComplete* onComplete) {
  if (!onComplete || !p_IsConnected()) return;
  m_wqueue->p_Enqueue((new c_AsyncSendOp)->m_new(m_socket, data, offset, count, onComplete));
}

void c_Socket::p_Close() {
  // Cleared first, so new operations are refused from here on, even while the handle waits for its
  // release.
  m_state = 0;
  if (m_socket->m_sock < 0) return;
  // A worker may be inside a blocking call on the handle: releasing it now would let
  // the number be reused under that call. Shut it down instead (the call returns) and
  // release it once both queues have executed everything.
  if (m_rqueue->p_Idle() && m_wqueue->p_Idle()) {
    m_socket->Close();
  } else {
    m_socket->Shutdown();
    m_closePending = true;
  }
}

void c_Socket::p_UpdateAsyncEvents() {
  // Callbacks run inside these two calls and may call p_Close, so the close checks below must come
  // after them.
  m_rqueue->p_UpdateAsyncEvents();
  m_wqueue->p_UpdateAsyncEvents();
  // Idle means executed, drained means completed as well. The handle can go at idle, but the
  // socket stays registered until drained, or its last callbacks would never come.
  if (m_closePending && m_rqueue->p_Idle() && m_wqueue->p_Idle()) {
    m_socket->Close();
    m_closePending = false;
  }
  // A closed socket never takes new work; once every operation it had has also been
  // completed it has nothing more to deliver, and leaves the registry.
  if (m_state == 0 && !m_closePending && m_rqueue->p_Drained() && m_wqueue->p_Drained()) {
    vo_asyncevent_RemoveAsyncEventSource(this);
  }
}

void c_Socket::mark() {
  Object::mark();
  gc_mark_fields(m_socket, m_rqueue, m_wqueue);
}

// ---- operations ----------------------------------------------------------------------

c_AsyncConnectOp* c_AsyncConnectOp::m_new(VoSocket* socket, const String& host, int port,
                                          c_IOnConnectComplete* onComplete) {
  m_socket = socket;
  m_host = host;
  m_port = port;
  m_onComplete = onComplete;
  return this;
}

void c_AsyncConnectOp::p_Execute__UNSAFE__(c_Socket* source) {
  (void)source;
  // The worker leaves the c_Socket alone and only records the outcome; p_Complete changes the
  // state later, on the main thread.
  m_connected = m_socket->Connect(m_host, m_port);
}

void c_AsyncConnectOp::p_Complete(c_Socket* source) {
  // A socket closed while its connect ran stays closed.
  if (m_connected && source->p_IsOpen()) source->m_state |= kSocketBound | kSocketConnected;
  // Reports the platform's outcome, so `connected` can be true for a socket closed in the
  // meantime. A receiver should test p_IsConnected before using it.
  m_onComplete->p_OnConnectComplete(m_connected, source);
}

void c_AsyncConnectOp::mark() {
  c_AsyncOp::mark();
  gc_mark_fields(m_socket, m_onComplete);
}

c_AsyncSocketIoOp* c_AsyncSocketIoOp::m_new(VoSocket* socket, c_DataBuffer* data, int offset, int count) {
  m_socket = socket;
  m_data = data;
  m_offset = offset;
  m_count = count;
  return this;
}

// Marking the buffer and the native socket keeps both alive while the operation is outstanding,
// even if the caller has dropped them.
void c_AsyncSocketIoOp::mark() {
  c_AsyncOp::mark();
  gc_mark_fields(m_socket, m_data);
}

c_AsyncSendOp* c_AsyncSendOp::m_new(VoSocket* socket, c_DataBuffer* data, int offset, int count,
                                    c_IOnSendComplete* onComplete) {
  // Named with its class because the m_new declared here hides the inherited one.
  c_AsyncSocketIoOp::m_new(socket, data, offset, count);
  m_onComplete = onComplete;
  return this;
}

void c_AsyncSendOp::p_Execute__UNSAFE__(c_Socket* source) {
  (void)source;
  // The request is overwritten by the result: asked for 500 bytes, the callback gets the number
  // actually sent, or -1.
  m_count = m_socket->Send(m_data, m_offset, m_count);
}

void c_AsyncSendOp::p_Complete(c_Socket* source) { m_onComplete->p_OnSendComplete(m_data, m_offset, m_count, source); }

void c_AsyncSendOp::mark() {
  c_AsyncSocketIoOp::mark();
  gc_mark_fields(m_onComplete);
}

c_AsyncReceiveOp* c_AsyncReceiveOp::m_new(VoSocket* socket, c_DataBuffer* data, int offset, int count,
                                          c_IOnReceiveComplete* onComplete) {
  c_AsyncSocketIoOp::m_new(socket, data, offset, count);
  m_onComplete = onComplete;
  return this;
}

void c_AsyncReceiveOp::p_Execute__UNSAFE__(c_Socket* source) {
  (void)source;
  m_count = m_socket->Receive(m_data, m_offset, m_count);
}

void c_AsyncReceiveOp::p_Complete(c_Socket* source) {
  // The offset is still the requested one, so new bytes end at offset + count: a receive at 2 that
  // brings 300 bytes fills 2 to 301.
  m_onComplete->p_OnReceiveComplete(m_data, m_offset, m_count, source);
}

void c_AsyncReceiveOp::mark() {
  c_AsyncSocketIoOp::mark();
  gc_mark_fields(m_onComplete);
}
