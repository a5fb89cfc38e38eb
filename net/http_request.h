// The HTTP/1.0 client: one request per socket, the head and an optional body sent,
// the response head read line by line across receives, the body collected until the
// server closes, and one completion on the main thread. No TLS, redirects, chunked
// bodies or keep-alive. A request without a complete answer in time, or with an answer
// beyond the bounds below, finishes as failed (empty text).
#pragma once

#include "net/async_event.h"  // the request polls its own deadline
#include "net/data_buffer.h"
#include "net/socket.h"
#include "net/url.h"
#include "runtime/stack.h"

class c_HttpRequest;

class c_IOnHttpRequestComplete : public gc_interface {
 public:
  virtual void p_OnHttpRequestComplete(c_HttpRequest* request) = 0;
};

inline constexpr int kHttpHeadBuffer = 4096;      // initial request head buffer; grown for longer heads
inline constexpr int kHttpReceiveBuffer = 16384;  // response bytes per receive; also the longest head line
inline constexpr int kHttpTimeout = 15000;        // ms from p_Send to the end of the answer
inline constexpr int kHttpMaxHeadLines = 64;      // response head lines, the status line included
inline constexpr int kHttpMaxBody = 1048576;      // response body bytes (1 MiB)

class c_HttpRequest : public Object,
                      public c_IOnConnectComplete,
                      public c_IOnSendComplete,
                      public c_IOnReceiveComplete,
                      public c_IAsyncEventSource {
 public:
  String m_method;
  gc_ref<c_Url> m_url;
  gc_ref<c_IOnHttpRequestComplete> m_onComplete;
  gc_ref<c_DataBuffer> m_data;  // encoded body, or null
  int m_dataLength = 0;         // body bytes still to send
  int m_status = -1;            // from the status line; -1 until one was read
  gc_ref<c_StringStack> m_response;  // decoded body pieces; null until the head has ended
  String m_responseText;             // the joined body, set when the request finishes
  int m_bytesReceived = 0;           // body bytes
  gc_ref<c_StringStack> m_header;    // request head lines until sent, then the response's
  gc_ref<c_Socket> m_socket;         // made by p_Send
  gc_ref<c_DataBuffer> m_wbuf;       // the request head
  gc_ref<c_DataBuffer> m_rbuf;       // receives: an unfinished head line, or a cut character, then new bytes
  int m_sentAt = 0;                  // host clock (ms) at p_Send
  bool m_sent = false;               // p_Send ran since the last p_Open
  bool m_finished = false;           // the callback ran; later socket completions are stale
  bool m_polled = false;             // registered as an event source: sent and not finished

  c_HttpRequest* m_new();
  c_HttpRequest* m_new2(const String& method, const String& url, c_IOnHttpRequestComplete* onComplete);

  // Resets the request and writes its first two head lines; a finished request may be
  // opened again.
  void p_Open(const String& method, const String& url, c_IOnHttpRequestComplete* onComplete);
  void p_Send();
  // With a body encoded as "utf8" or "ascii"; a mime type, when given, becomes the
  // Content-Type line.
  void p_Send2(const String& data, const String& mimeType, const String& encoding);
  // The body; empty until the request has finished, and when it failed.
  String p_ResponseText();

  void p_OnConnectComplete(bool connected, c_Socket* source) override;
  void p_OnSendComplete(c_DataBuffer* data, int offset, int count, c_Socket* source) override;
  void p_OnReceiveComplete(c_DataBuffer* data, int offset, int count, c_Socket* source) override;
  void p_Finish();
  // Finishes without a body: the answer was over its bounds, or too late.
  void p_Fail();
  // Fails a request still unfinished kHttpTimeout ms after it was sent. The clock is the
  // host's (VoGame::_game); without a host object no request times out.
  void p_UpdateAsyncEvents() override;

  void mark() override;

 private:
  void p_TakeBody(int from, int to);
  void p_ReceiveAt(int offset);
};
