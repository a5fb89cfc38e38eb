// libFuzzer target for the HTTP client's response reader. The request runs its real
// code on a real socket object whose two operation queues are worked by this target
// instead of by threads: the head send "succeeds", and each receive is filled with the
// next bytes of the input, as many as a small generator picks (1 byte to the whole
// request), then 0 once the input is spent, as when the server closes.
//
// Input: the response bytes, then 4 bytes that seed the receive sizes.
// Checks: the request finishes exactly once and never stalls without a receive
// outstanding; and a response that is valid UTF-8 gives the same status and text
// whether it arrives in those pieces or in the largest receives the request allows.
#include <cstring>
#include <string>

#include "net/http_request.h"
#include "runtime/gc.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A queue whose operations run only when the target says so.
class ScriptedQueue : public c_AsyncQueue {
 public:
  void Start() override {}
  c_AsyncOp* Pending() { return p_Idle() ? nullptr : m_ops[m_run.load()]; }
  // Marks the pending operation executed and completes it on the "main thread".
  void Finish() {
    m_run.store((m_run.load() + 1) % kAsyncQueueSlots);
    p_UpdateAsyncEvents();
  }
};

class Completions : public Object, public c_IOnHttpRequestComplete {
 public:
  int count = 0;
  void p_OnHttpRequestComplete(c_HttpRequest*) override { ++count; }
};

// The socket of the whole run, made once: a socket registers itself when made, and
// this one is never polled through the registry, so it would never leave it.
c_Socket* Socket() {
  static c_Socket* socket = (new c_Socket)->m_new2(new VoSocket(), kSocketStream, 0);
  return socket;
}

struct Outcome {
  int status;
  std::u16string text;
};

// Sizes of successive receives: 0 gives each receive all it asks for.
class Sizes {
 public:
  explicit Sizes(uint32_t seed) : state_(seed) {}
  int Next(int room) {
    if (state_ == 0) return room;
    state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
    const int pick = (state_ >> 8) % 8 == 0 ? int(state_ % 4096) + 1 : int(state_ % 16) + 1;
    return pick < room ? pick : room;
  }

 private:
  uint32_t state_;
};

Outcome Run(const uint8_t* response, size_t size, uint32_t seed) {
  c_Socket* socket = Socket();
  auto* reads = new ScriptedQueue;
  auto* writes = new ScriptedQueue;
  reads->m_new(socket);
  writes->m_new(socket);
  socket->m_rqueue = reads;
  socket->m_wqueue = writes;
  socket->m_state = kSocketOpen | kSocketConnected;

  auto* done = new Completions;
  c_HttpRequest* request = (new c_HttpRequest)->m_new2(String("GET"), String("srv/x.php?a=1"), done);
  request->m_socket = socket;  // as p_Send would, without the connect
  request->p_OnConnectComplete(true, socket);

  Sizes sizes(seed);
  size_t at = 0;
  while (done->count == 0) {
    if (writes->Pending()) {
      writes->Finish();  // the head went out whole
      continue;
    }
    auto* receive = dynamic_cast<c_AsyncReceiveOp*>(reads->Pending());
    FUZZ_CHECK(receive != nullptr);  // an unfinished request always waits for bytes
    FUZZ_CHECK(receive->m_data == request->m_rbuf.get());
    FUZZ_CHECK(receive->m_offset >= 0 && receive->m_count > 0);
    FUZZ_CHECK(receive->m_offset + receive->m_count <= receive->m_data->m_length);
    const size_t left = size - at;
    const int n = left == 0 ? 0 : sizes.Next(left < size_t(receive->m_count) ? int(left) : receive->m_count);
    std::memcpy(receive->m_data->m_data + receive->m_offset, response + at, size_t(n));
    at += size_t(n);
    receive->m_count = n;
    reads->Finish();
  }
  FUZZ_CHECK(done->count == 1);
  const String text = request->p_ResponseText();
  return {request->m_status, std::u16string(reinterpret_cast<const char16_t*>(text.Data()), size_t(text.Length()))};
}

// Whether the bytes are UTF-8 as the client decodes it: the decoded text encodes back
// to exactly the same bytes.
bool IsUtf8(const uint8_t* bytes, size_t size) {
  if (size == 0) return true;
  auto* buffer = (new c_DataBuffer)->m_new(int(size));
  std::memcpy(buffer->m_data, bytes, size);
  const String text = buffer->p_PeekString(0, int(size), String("utf8"));
  return text.ToUtf8() == std::string(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzHost& host = fuzz::Host();
  uint32_t seed = 0x9e3779b9;
  if (size >= 4) {
    size -= 4;
    std::memcpy(&seed, data + size, 4);
    if (seed == 0) seed = 1;
  }
  const Outcome pieces = Run(data, size, seed);
  if (IsUtf8(data, size)) {
    const Outcome whole = Run(data, size, 0);
    FUZZ_CHECK(pieces.status == whole.status);
    FUZZ_CHECK(pieces.text == whole.text);
  }
  host.gc_collect();
  return 0;
}
