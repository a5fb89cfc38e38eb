// The server's log lines on standard error: each starts with an RFC 3339 UTC time
// ("2026-03-09T14:05:07.123Z"), unless standard error is the systemd journal, which
// stamps every line itself.
#pragma once

#include <cstdio>
#include <string>

namespace scores {

// True when JOURNAL_STREAM names the device and inode of file descriptor 2.
bool StderrIsJournal();
// Writes `text` and a line end as one call, so that lines of threads never interleave.
void WriteLogLine(std::FILE* log, bool timestamp, const std::string& text);

}  // namespace scores
