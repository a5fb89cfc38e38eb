// libFuzzer target for URL splitting: any text (decoded from the input as the host
// decodes text files) is split, and the parts must be what the splitter promises: exact
// pieces of the text, a path that starts with "/", a domain without "/", a query that
// stops at the fragment and a fragment that is everything after the first "#".
#include "net/url.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzHost& host = fuzz::Host();
  String text;
  if (FILE* f = fuzz::MemoryFile(data, size)) {
    text = String::Load(f);
    std::fclose(f);
  }
  c_Url* url = (new c_Url)->m_new(text, String("http"), 80);
  FUZZ_CHECK(url->m_url == text);
  for (const String* part : {&url->m_scheme, &url->m_username, &url->m_password, &url->m_domain, &url->m_path,
                             &url->m_query, &url->m_fragment}) {
    FUZZ_CHECK(part == &url->m_scheme || part == &url->m_path || text.Find(*part, 0) >= 0);
  }
  FUZZ_CHECK(url->m_path.StartsWith(String("/")));
  FUZZ_CHECK(url->m_domain.Find(String("/"), 0) < 0);
  FUZZ_CHECK(url->m_query.Find(String("#"), 0) < 0);
  const int hash = text.Find(String("#"), 0);
  FUZZ_CHECK(url->m_fragment == (hash >= 0 ? text.Slice(hash + 1) : String()));
  if (text.Find(String("://"), 0) < 0) FUZZ_CHECK(url->m_scheme == String("http"));
  // The full path keeps the query and fragment as they were: splitting it again after a
  // domain gives them back, and the path too unless it holds a user-info "@" or a ":".
  c_Url* again = (new c_Url)->m_new(String("h") + url->p_FullPath(), String("http"), 80);
  FUZZ_CHECK(again->m_query == url->m_query);
  FUZZ_CHECK(again->m_fragment == url->m_fragment);
  if (url->m_path.Find(String("@"), 0) < 0 && url->m_path.Find(String(":"), 0) < 0)
    FUZZ_CHECK(again->m_path == url->m_path);
  host.gc_collect();
  return 0;
}
