// The HTTP client's request life: open -> connect -> head sent and response head read
// -> body read -> finished (the callback runs once). Every step runs on the main
// thread in a socket completion; the buffers belong to the socket while it works.
// The request is also an event source of its own from p_Send until it finishes, so
// that a silent server cannot keep it open past its deadline.
#include "net/http_request.h"

#include "host/game.h"  // VoGame::_game, the clock of the deadline

namespace {

int HostMillisecs() { return VoGame::_game ? VoGame::_game->Millisecs() : 0; }

// Bytes at the end of [from, to) that begin a UTF-8 sequence the range cuts off:
// 0 when the range ends on a character boundary (or on bytes that are not UTF-8).
int CutSequence(const signed char* bytes, int from, int to) {
  int lead = to - 1;
  while (lead >= from && lead > to - 4 && (bytes[lead] & 0xc0) == 0x80) --lead;
  if (lead < from) return 0;
  const int b = bytes[lead] & 0xff;
  const int needed = (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
  const int have = to - lead;
  return needed > have ? have : 0;
}

}  // namespace

c_HttpRequest* c_HttpRequest::m_new() {
  m_wbuf = (new c_DataBuffer)->m_new(kHttpHeadBuffer, false);
  m_rbuf = (new c_DataBuffer)->m_new(kHttpReceiveBuffer, false);
  return this;
}

c_HttpRequest* c_HttpRequest::m_new2(const String& method, const String& url, c_IOnHttpRequestComplete* onComplete) {
  m_new();
  p_Open(method, url, onComplete);
  return this;
}

void c_HttpRequest::p_Open(const String& method, const String& url, c_IOnHttpRequestComplete* onComplete) {
  m_method = method;
  m_url = (new c_Url)->m_new(url, String("http"), 80);
  m_onComplete = onComplete;
  m_data = nullptr;
  m_dataLength = 0;
  m_status = -1;
  m_response = nullptr;
  m_responseText = String();
  m_bytesReceived = 0;
  m_sent = false;
  m_finished = false;
  m_header = (new c_StringStack)->m_new2();
  m_header->p_Push(method + String(" ") + m_url->p_FullPath() + String(" HTTP/1.0"));
  m_header->p_Push(String("Host: ") + m_url->p_Domain());
}

void c_HttpRequest::p_Send() {
  if (!m_polled) {
    vo_asyncevent_AddAsyncEventSource(this);
    m_polled = true;
  }
  m_sentAt = HostMillisecs();
  m_sent = true;
  m_socket = (new c_Socket)->m_new(String("stream"));
  m_socket->p_ConnectAsync(m_url->p_Domain(), m_url->p_Port(), this);
}

void c_HttpRequest::p_Send2(const String& data, const String& mimeType, const String& encoding) {
  m_data = (new c_DataBuffer)->m_new(data.Length() * 3, false);
  m_dataLength = m_data->p_PokeString(0, data, encoding);
  if (!mimeType.IsEmpty()) m_header->p_Push(String("Content-Type: ") + mimeType);
  m_header->p_Push(String("Content-Length: ") + String(m_dataLength));
  p_Send();
}

String c_HttpRequest::p_ResponseText() { return m_responseText; }

void c_HttpRequest::p_OnConnectComplete(bool connected, c_Socket* source) {
  // A socket of an earlier use of this request, or a request that already failed.
  if (source != m_socket || m_finished) return;
  if (!connected) {
    p_Finish();
    return;
  }
  // Two empty lines: the head ends with an empty line.
  m_header->p_Push(String());
  m_header->p_Push(String());
  const String head = m_header->p_Join(String("\r\n"));
  m_header->p_Clear();
  if (head.Length() > m_wbuf->m_length) m_wbuf = (new c_DataBuffer)->m_new(head.Length(), false);
  const int length = m_wbuf->p_PokeString(0, head, String("ascii"));
  if (!source->p_IsConnected()) {
    p_Finish();
    return;
  }
  // The head goes out on the write queue while the read queue already waits for the
  // answer.
  source->p_SendAsync(m_wbuf, 0, length, this);
  p_ReceiveAt(0);
}

void c_HttpRequest::p_OnSendComplete(c_DataBuffer* data, int offset, int count, c_Socket* source) {
  (void)data, (void)offset, (void)count;
  if (source != m_socket || m_finished) return;
  // After the head, the body in one send.
  if (m_dataLength != 0 && source->p_IsConnected()) source->p_SendAsync(m_data, 0, m_dataLength, this);
  m_dataLength = 0;
}

void c_HttpRequest::p_OnReceiveComplete(c_DataBuffer* data, int offset, int count, c_Socket* source) {
  (void)data;
  if (source != m_socket || m_finished) return;
  // The server closed the connection (0), or the receive failed (-1): either way the
  // response is over.
  if (count <= 0) {
    p_Finish();
    return;
  }
  const int end = offset + count;
  if (m_response) {
    m_bytesReceived += count;
    if (m_bytesReceived > kHttpMaxBody) {
      p_Fail();
      return;
    }
    p_TakeBody(0, end);
    return;
  }

  // Head: the buffer starts with the unfinished line of earlier receives, then the new
  // bytes; only the new ones need scanning for line feeds.
  int start = 0;
  for (int i = offset; i < end; ++i) {
    if (m_rbuf->m_data[i] != '\n') continue;
    const String line = m_rbuf->p_PeekString(start, i - start, String("ascii")).Trim();
    start = i + 1;
    if (!line.IsEmpty()) {
      if (m_header->p_Length2() == kHttpMaxHeadLines) {
        p_Fail();
        return;
      }
      m_header->p_Push(line);
      continue;
    }
    // The empty line ends the head; the first line must be a status line with a code
    // and a reason.
    if (m_header->p_Length2() == 0) {
      p_Finish();
      return;
    }
    const Array<String> parts = m_header->p_Get(0).ToUpper().Split(String(" "));
    if (parts.Length() <= 2 || !parts[0].StartsWith(String("HTTP/"))) {
      p_Finish();
      return;
    }
    m_status = parts[1].ToInt();
    m_response = (new c_StringStack)->m_new2();
    m_bytesReceived += end - start;
    p_TakeBody(start, end);
    return;
  }

  const int pending = end - start;
  if (pending >= m_rbuf->m_length) {  // a line longer than the buffer: no room to receive
    p_Finish();
    return;
  }
  m_rbuf->p_CopyBytes(start, m_rbuf, 0, pending);
  p_ReceiveAt(pending);
}

// Decodes body bytes [from, to) of the receive buffer onto the response. A character
// cut off by the end of this receive moves to the start of the buffer, and the next
// receive lands directly after it, so the character is decoded whole next time.
void c_HttpRequest::p_TakeBody(int from, int to) {
  const int cut = CutSequence(m_rbuf->m_data, from, to);
  m_response->p_Push(m_rbuf->p_PeekString(from, to - cut - from, String("utf8")));
  m_rbuf->p_CopyBytes(to - cut, m_rbuf, 0, cut);
  p_ReceiveAt(cut);
}

void c_HttpRequest::p_ReceiveAt(int offset) {
  m_socket->p_ReceiveAsync(m_rbuf, offset, m_rbuf->m_length - offset, this);
}

void c_HttpRequest::p_Finish() {
  m_finished = true;
  // Nothing is left to watch: the next p_Send registers the request again.
  if (m_polled) {
    vo_asyncevent_RemoveAsyncEventSource(this);
    m_polled = false;
  }
  m_socket->p_Close();
  if (m_response) m_responseText = m_response->p_Join(String());
  if (m_onComplete) m_onComplete->p_OnHttpRequestComplete(this);
}

void c_HttpRequest::p_Fail() {
  m_response = nullptr;
  p_Finish();
}

void c_HttpRequest::p_UpdateAsyncEvents() {
  if (!m_sent || m_finished) return;
  // A clock set back (a test host) counts as no time passed.
  const long long elapsed = static_cast<long long>(HostMillisecs()) - m_sentAt;
  if (elapsed >= kHttpTimeout) p_Fail();
}

void c_HttpRequest::mark() {
  Object::mark();
  gc_mark_fields(m_url, m_onComplete, m_data, m_response, m_header, m_socket, m_wbuf, m_rbuf);
}
