// A completion recorder for socket tests: every connect, send and receive callback is
// logged with its arguments, in the order the callbacks ran.
#pragma once

#include <string>
#include <vector>

#include "net/socket.h"

namespace nettest {

class SocketRecorder : public Object,
                       public c_IOnConnectComplete,
                       public c_IOnSendComplete,
                       public c_IOnReceiveComplete {
 public:
  struct Io {
    c_DataBuffer* data;
    int offset;
    int count;
  };
  int connects = 0;
  bool connected = false;
  std::vector<Io> sends;
  std::vector<Io> receives;
  std::string order;  // 'c', 's', 'r' per callback

  void p_OnConnectComplete(bool ok, c_Socket*) override {
    ++connects;
    connected = ok;
    order += 'c';
  }
  void p_OnSendComplete(c_DataBuffer* data, int offset, int count, c_Socket*) override {
    sends.push_back({data, offset, count});
    order += 's';
  }
  void p_OnReceiveComplete(c_DataBuffer* data, int offset, int count, c_Socket*) override {
    receives.push_back({data, offset, count});
    order += 'r';
  }
};

// The bytes a completed receive placed in its buffer.
inline std::string Received(const SocketRecorder::Io& io) {
  if (io.count <= 0) return std::string();
  return std::string(reinterpret_cast<const char*>(io.data->m_data) + io.offset, static_cast<size_t>(io.count));
}

inline c_DataBuffer* TextBuffer(const std::string& text) {
  c_DataBuffer* b = (new c_DataBuffer)->m_new(static_cast<int>(text.size()), false);
  for (size_t i = 0; i < text.size(); ++i) b->m_data[i] = static_cast<signed char>(text[i]);
  return b;
}

}  // namespace nettest
