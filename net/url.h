// URL splitting for the HTTP client: scheme, user name and password, domain, port,
// path, query and fragment, with defaults for the scheme and the port. No escaping
// or normalisation: the parts are the exact substrings of the text.
#pragma once

#include "runtime/object.h"
#include "runtime/string.h"

class c_Url : public Object {
 public:
  String m_defaultScheme;
  int m_defaultPort = 0;
  String m_url;  // the text last given to p_Set2
  String m_scheme;
  String m_username;
  String m_password;
  String m_domain;
  int m_port = 0;
  String m_path;  // always starts with "/"
  String m_query;
  String m_fragment;

  c_Url* m_new(const String& url, const String& defaultScheme, int defaultPort);
  c_Url* m_new2();

  void p_Set2(const String& url);
  // Path, then "?" and the query, then "#" and the fragment, each only when not empty.
  String p_FullPath();
  String p_Domain();
  int p_Port();
};
