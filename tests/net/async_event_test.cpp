// The asynchronous event registry (order of polling, the re-entrancy guard, removal
// during a poll) and detached threads (a finished thread starts again with a null result).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/async_event.h"
#include "net/thread.h"
#include "net_test_support.h"

namespace {

// A source that appends its name to a log when polled; it may poll the registry again
// from inside its own poll, as a completion callback could.
class ProbeSource : public Object, public c_IAsyncEventSource {
 public:
  ProbeSource(std::string* log, char name, bool reenter = false) : log_(log), name_(name), reenter_(reenter) {}
  void p_UpdateAsyncEvents() override {
    log_->push_back(name_);
    if (reenter_) vo_asyncevent_UpdateAsyncEvents();
  }

 private:
  std::string* log_;
  char name_;
  bool reenter_;
};

// Sources stay registered for the rest of the run, so their logs outlive the tests.
std::string g_orderLog;
std::string g_reentryLog;

TEST(AsyncEvents, SourcesArePolledInTheOrderAdded) {
  std::string& log = g_orderLog;
  for (char name : {'a', 'b', 'c'}) vo_asyncevent_AddAsyncEventSource(new ProbeSource(&log, name));
  vo_asyncevent_UpdateAsyncEvents();
  vo_asyncevent_UpdateAsyncEvents();
  EXPECT_EQ(log, "abcabc");
  EXPECT_EQ(vo_asyncevent__current.get(), nullptr);
}

TEST(AsyncEvents, APollFromInsideAPollReturnsAtOnce) {
  std::string& log = g_reentryLog;
  vo_asyncevent_AddAsyncEventSource(new ProbeSource(&log, 'r', true));
  vo_asyncevent_AddAsyncEventSource(new ProbeSource(&log, 'n'));
  vo_asyncevent_UpdateAsyncEvents();
  EXPECT_EQ(log, "rn") << "the inner poll must neither recurse nor poll the others early";
  EXPECT_EQ(vo_asyncevent__current.get(), nullptr);
}

// A source that logs its name and then runs an action, once, on its next poll.
class ActingSource : public Object, public c_IAsyncEventSource {
 public:
  ActingSource(std::string* log, char name) : log_(log), name_(name) {}
  std::function<void()> action;
  void p_UpdateAsyncEvents() override {
    log_->push_back(name_);
    if (action) std::exchange(action, nullptr)();
  }

 private:
  std::string* log_;
  char name_;
};

// Four sources a b c d; during the first poll, the source `actor` takes out `removed`.
// The rest of that poll and the next one show who was skipped or polled twice.
struct RemovalCase {
  const char* what;
  int actor;
  int removed;
  const char* log;  // both polls
};

constexpr RemovalCase kRemovals[] = {
    {"the polled source takes itself out", 1, 1, "abcd" "acd"},
    {"the polled source takes out one polled before it", 2, 0, "abcd" "bcd"},
    {"the polled source takes out the next one", 1, 2, "abd" "abd"},
    {"the first source takes itself out", 0, 0, "abcd" "bcd"},
    {"the last source takes itself out", 3, 3, "abcd" "abc"},
    {"the last source takes out the first", 3, 0, "abcd" "bcd"},
};

TEST(AsyncEvents, ARemovalDuringAPollSkipsNoSourceAndPollsNoneTwice) {
  for (const RemovalCase& c : kRemovals) {
    SCOPED_TRACE(c.what);
    const int before = nettest::RegisteredSources();
    std::string log;
    std::vector<ActingSource*> sources;
    for (char name : {'a', 'b', 'c', 'd'}) {
      sources.push_back(new ActingSource(&log, name));
      vo_asyncevent_AddAsyncEventSource(sources.back());
    }
    // Only these four write to the log; sources of earlier tests are polled too but
    // do not show.
    ActingSource* removed = sources[c.removed];
    sources[c.actor]->action = [removed] { vo_asyncevent_RemoveAsyncEventSource(removed); };
    vo_asyncevent_UpdateAsyncEvents();
    vo_asyncevent_UpdateAsyncEvents();
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(vo_asyncevent__current.get(), nullptr);
    EXPECT_EQ(vo_asyncevent__index, -1);
    for (ActingSource* s : sources) vo_asyncevent_RemoveAsyncEventSource(s);
    EXPECT_EQ(nettest::RegisteredSources(), before);
  }
}

TEST(AsyncEvents, ARemovedSourceMayBeAddedAgainAndAnUnknownOneIsIgnored) {
  std::string log;
  ActingSource* s = new ActingSource(&log, 's');
  const int before = nettest::RegisteredSources();
  vo_asyncevent_RemoveAsyncEventSource(s);
  EXPECT_EQ(nettest::RegisteredSources(), before);
  vo_asyncevent_AddAsyncEventSource(s);
  vo_asyncevent_RemoveAsyncEventSource(s);
  vo_asyncevent_AddAsyncEventSource(s);  // not "already active"
  vo_asyncevent_UpdateAsyncEvents();
  EXPECT_EQ(log, "s");
  vo_asyncevent_RemoveAsyncEventSource(s);
  EXPECT_EQ(nettest::RegisteredSources(), before);
}

// A body that counts its runs, notes whether the result was null when it began, and
// leaves a result behind.
class CountingThread : public c_Thread {
 public:
  std::atomic<int> runs{0};
  std::atomic<int> nullAtStart{0};
  Object* leave = nullptr;  // set before Start
  void Run__UNSAFE__() override {
    if (Result() == nullptr) ++nullAtStart;
    SetResult__UNSAFE__(leave);
    ++runs;
  }
};

bool WaitFinished(VoThread* t) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (t->IsRunning()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(Thread, AFinishedThreadRunsAgainWithANullResult) {
  CountingThread* t = new CountingThread;
  t->leave = new Object;
  EXPECT_EQ(t->m_state.load(), VoThread::kNeverStarted);
  t->Start();
  ASSERT_TRUE(WaitFinished(t));
  EXPECT_EQ(t->m_state.load(), VoThread::kFinished);
  EXPECT_EQ(t->Result(), t->leave);

  t->Start();
  ASSERT_TRUE(WaitFinished(t));
  EXPECT_EQ(t->runs.load(), 2);
  EXPECT_EQ(t->nullAtStart.load(), 2) << "Start clears the previous result";
  EXPECT_EQ(t->Result(), t->leave);
}

TEST(Thread, StrdupMakesAPrivateCopy) {
  const String original("score server");
  const String copy = VoThread::Strdup(original);
  EXPECT_EQ(copy, original);
  EXPECT_NE(copy.GetRep(), original.GetRep());
  EXPECT_EQ(copy.GetRep()->refs, 1);
  EXPECT_EQ(VoThread::Strdup(String()).GetRep(), &String::nullRep);
}

}  // namespace
