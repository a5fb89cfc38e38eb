// URL splitting. The address part ends at the first "?" (unless a "#" comes before it,
// which makes the "?" part of the fragment) or at the first "#".
#include "net/url.h"

c_Url* c_Url::m_new(const String& url, const String& defaultScheme, int defaultPort) {
  m_defaultScheme = defaultScheme;
  m_defaultPort = defaultPort;
  p_Set2(url);
  return this;
}

c_Url* c_Url::m_new2() {
  m_path = String("/");
  return this;
}

void c_Url::p_Set2(const String& u) {
  m_scheme = m_defaultScheme;
  m_username = String();
  m_password = String();
  m_domain = String();
  m_port = m_defaultPort;
  m_path = String("/");
  m_query = String();
  m_fragment = String();
  m_url = u;

  int q = u.Find(String("?"));
  const int h = u.Find(String("#"));
  if (q >= 0 && h >= 0 && q >= h) q = -1;
  const int e = q >= 0 ? q : (h >= 0 ? h : u.Length());
  // A separator found at or after the end of the address part is not part of it.
  auto within = [e](int i) { return i >= 0 && i < e ? i : -1; };

  int i0 = 0;
  const int s = within(u.Find(String("://")));
  if (s >= 0) {
    m_scheme = u.Slice(0, s);
    i0 = s + 3;
  }

  const int a = within(u.Find(String("@"), i0));
  if (a >= 0) {
    const int k = u.Find(String(":"), i0);
    if (k >= 0 && k < a) {
      m_username = u.Slice(i0, k);
      m_password = u.Slice(k + 1, a);
    } else {
      m_username = u.Slice(i0, a);
    }
    i0 = a + 1;
  }

  const int k = within(u.Find(String(":"), i0));
  const int t = within(u.Find(String("/"), i0));
  if (k < 0 && t < 0) {
    m_domain = u.Slice(i0, e);
  } else if (k >= 0 && t >= 0 && k < t) {
    m_domain = u.Slice(i0, k);
    m_port = u.Slice(k + 1, t).ToInt();
    m_path = u.Slice(t, e);
  } else if (k >= 0 && t < 0) {
    m_domain = u.Slice(i0, k);
    m_port = u.Slice(k + 1, e).ToInt();
  } else {
    m_domain = u.Slice(i0, t);  // a colon after the slash stays in the path
    m_path = u.Slice(t, e);
  }

  if (q >= 0) m_query = h >= 0 ? u.Slice(q + 1, h) : u.Slice(q + 1);
  if (h >= 0) m_fragment = u.Slice(h + 1);
}

String c_Url::p_FullPath() {
  String path = m_path;
  if (!m_query.IsEmpty()) path = path + String("?") + m_query;
  if (!m_fragment.IsEmpty()) path = path + String("#") + m_fragment;
  return path;
}

String c_Url::p_Domain() { return m_domain; }

int c_Url::p_Port() { return m_port; }
