// The online score exchange: when a submission may go, the payload and its scrambling
// and escaping, the one GET to the score server, and the reading of its answer into the
// online tables that the score boards show. Local scores are never changed here.
//
//   CanSend 1 --p_SendScores--> 0 (request out) --answer or failure--> 1
//                               (a forced send or a resume also sets it back to 1)
#include <cstdlib>

#include "framework/globals.h"
#include "framework/identity.h"       // vo_kelp_MyName, vo_kelp_MyUserID, vo_kelp_Right
#include "exchange/online_escape.h"   // kOnlineEscapes
#include "exchange/payload_layout.h"  // the separator, end mark and answer tag the server reads
#include "framework/scores.h"         // the store's layout
#include "framework/scramble.h"       // vo_kelp_Scramble
#include "game/my_game.h"

namespace {

constexpr char kSeparator[] = {exchange::kFieldSeparator, '\0'};
constexpr const char* kNoChosenName = "Enter Name   ";  // vo_kelp_MyName before a name is chosen
constexpr const char* kAwaitingAnswer = "N/A";          // vo_kelp_KELP_WebReceived while a request runs

// The last four characters of "0000" and the number: 518 reads "0518".
String FourDigits(int n) { return vo_kelp_Right(String("0000") + String(n), 4); }

// Field i of the answer, or the empty text past its end: a short answer is read as far
// as it goes.
String Field(const Array<String>& fields, int i) { return i < fields.Length() ? fields[i] : String(); }

}  // namespace

String vo_mygame_ScoreServer() {
  const char* value = std::getenv(kScoreServerVariable);
  const String server = value ? String::FromUtf8(value).Trim() : String();
  return server.IsEmpty() ? String(kDefaultScoreServer) : server;
}

String vo_mygame_ScoreURL() {
  return String("http://") + vo_mygame_ScoreServer() + String("/Scores.php?Game=") + FourDigits(vo_kelp_KELP_GameNum) +
         String("&Score=");
}

String vo_mygame_EscapeOnline(const String& text) {
  String out = text;
  for (const OnlineEscape& e : kOnlineEscapes) out = out.Replace(String::FromChar(e.character), String(e.token));
  return out;
}

int c_MyGame::p_SendScores(int mode) {
  if (vo_kelp_KELP_AllowName == 0 || vo_kelp_KELP_CanSend != 1) return 0;
  // Without a chosen name nothing goes out, and sending stays allowed.
  if (vo_kelp_MyName() == String(kNoChosenName)) return 0;
  vo_kelp_KELP_CanSend = 0;
  p_GetURL(vo_mygame_ScoreURL(), vo_kelp_Scramble(p_ScorePayload(mode)), 1);
  return 0;
}

String c_MyGame::p_ScorePayload(int mode) {
  const String sep(kSeparator);
  String text = vo_kelp_MyUserID() + sep + vo_kelp_MyName() + sep + FourDigits(vo_kelp_KELP_GameNum) + sep +
                FourDigits(vo_kelp_KELP_GameVersion) + sep + FourDigits(mode) + sep;
  if (mode == kSubmitScores) {
    const Array<int>& store = vo_kelp_KELP_Score;
    for (int t = 1; t <= m_gameCount + kPracticeOffset; ++t) {
      const int base = kScoreRowsPerType * t;
      text += String(store[base + kScoreBest]) + sep + String(store[base + kScoreSecond]) + sep;
    }
  }
  return text + String::FromUtf8(exchange::kEndMark) + sep;
}

int c_MyGame::p_GetURL(const String& base, const String& query, int escape) {
  const String tail = escape == 1 ? vo_mygame_EscapeOnline(query) : query;
  m_request = (new c_HttpRequest)->m_new2(String("GET"), base + tail, this);
  m_request->p_Send();
  vo_kelp_KELP_WebQueue = 1;
  vo_kelp_KELP_WebReceived = String(kAwaitingAnswer);
  return 0;
}

void c_MyGame::p_OnHttpRequestComplete(c_HttpRequest* request) {
  const String text = request->p_ResponseText();
  if (request == m_request) {
    vo_kelp_KELP_WebQueue = 2;
    vo_kelp_KELP_WebReceived = text;
  }
  // A failed request (empty text) allows the next submission as well. The HTTP status
  // is not judged: the text alone says whether this is a scoreboard.
  vo_kelp_KELP_CanSend = 1;
  const String tag = String::FromUtf8(exchange::kAnswerTag);
  if (text.Slice(0, tag.Length()) == tag) p_ManageOnline(text);
}

// Answer fields: "OnlineScores", then a block of 22 fields per game type t (block t at
// field 1 + 22 (t - 1)), rank k's name at block offset 4k + 1 and its score at 4k + 2.
int c_MyGame::p_ManageOnline(const String& text) {
  vo_kelp_KELP_CanSend = 1;
  vo_kelp_KELP_OnlineBoard = 1;
  const Array<String> fields = text.Split(String(kSeparator));
  if (Field(fields, 0) != String::FromUtf8(exchange::kAnswerTag)) {
    vo_kelp_KELP_OnlineBoard = 0;
    return 0;
  }
  Array<int>& scores = vo_kelp_KELP_OnScore;
  Array<String>& names = vo_kelp_KELP_OnName;
  for (int t = 1; t <= m_gameCount + kPracticeOffset; ++t) {
    for (int k = 0; k < kScoreRanks; ++k) {
      const int i = kOnlineBlockFields * (t - 1) + kOnlineEntryFields * k + 3;  // the score field
      const int d = kScoreRowsPerType * t + k;
      const String score = Field(fields, i);
      scores[d] = score.IsEmpty() ? 0 : score.ToInt();
      names[d] = Field(fields, i - 1);  // shown as the server sent it
    }
  }
  return 0;
}
