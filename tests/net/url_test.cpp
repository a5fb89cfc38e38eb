// URL splitting: every part of the address, defaults, and where "?" and "#" belong.
#include <gtest/gtest.h>

#include "net/url.h"

namespace {

// The separators count only in their own part of the address: "@" and ":" after the path has begun
// are plain text, and a "?" after "#" stays in the fragment. A missing path becomes "/", and a
// missing port takes the default 80, but a colon with no digits, as in "srv:/x", gives port 0.
TEST(Url, SplitsIntoParts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* user;
    const char* password;
    const char* domain;
    int port;
    const char* path;
    const char* query;
    const char* fragment;
    const char* fullPath;
  } cases[] = {
      {"srv:8080/a/b?x=1#top", "http", "", "", "srv", 8080, "/a/b", "x=1", "top", "/a/b?x=1#top"},
      {"srv", "http", "", "", "srv", 80, "/", "", "", "/"},
      {"user:pass@srv/p", "http", "user", "pass", "srv", 80, "/p", "", "", "/p"},
      {"user@srv/p", "http", "user", "", "srv", 80, "/p", "", "", "/p"},
      {"srv/p#a?b", "http", "", "", "srv", 80, "/p", "", "a?b", "/p#a?b"},
      {"https://srv:99?q", "https", "", "", "srv", 99, "/", "q", "", "/?q"},
      {"srv/a:b", "http", "", "", "srv", 80, "/a:b", "", "", "/a:b"},
      {"srv:/x", "http", "", "", "srv", 0, "/x", "", "", "/x"},
      {"srv/p?x=a@b:c", "http", "", "", "srv", 80, "/p", "x=a@b:c", "", "/p?x=a@b:c"},
      {"srv/Scores.php?Game=0001&Score=*!A!*", "http", "", "", "srv", 80, "/Scores.php", "Game=0001&Score=*!A!*", "",
       "/Scores.php?Game=0001&Score=*!A!*"},
  };
  // One object serves all cases and starts with a port, path, query and fragment of its own, so
  // anything left over from an earlier parse would show up as a mismatch, for instance port 1
  // where "srv" expects 80.
  c_Url* url = (new c_Url)->m_new(String("other:1/old?q#f"), String("http"), 80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    url->p_Set2(String(c.text));  // every parse starts from the defaults
    EXPECT_EQ(url->m_url, String(c.text));
    EXPECT_EQ(url->m_scheme, String(c.scheme));
    EXPECT_EQ(url->m_username, String(c.user));
    EXPECT_EQ(url->m_password, String(c.password));
    EXPECT_EQ(url->p_Domain(), String(c.domain));
    EXPECT_EQ(url->p_Port(), c.port);
    EXPECT_EQ(url->m_path, String(c.path));
    EXPECT_EQ(url->m_query, String(c.query));
    EXPECT_EQ(url->m_fragment, String(c.fragment));
    // The full path joins path, query and fragment, and writes "?" or "#" only when the part
    // behind it is not empty.
    EXPECT_EQ(url->p_FullPath(), String(c.fullPath));
  }
}

}  // namespace
