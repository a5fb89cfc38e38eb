// The game's own credit entries, in the order the credits show them: who made it, what
// with, the pictures, the lettering, the sound and music, the libraries it is built on,
// and a few thank-yous. One row per entry: the heading, then four lines ("" for none).
#include <iterator>  // std::size

#include "framework/credits.h"

namespace {

struct CreditRow {
  const char* line[kCreditLines];
};

constexpr CreditRow kDefaultCredits[] = {
    {{"Game", "", "the Skarnel project", "", "made from scratch in C++20"}},
    {{"Development", "with", "its own C++20 engine", "cmake.org - gcc.gnu.org", "Hooray for free tools!"}},
    {{"Thanks to the Tool Makers", "", "the GCC and CMake developers", "for bringing us", "C++20 and CMake"}},
    {{"Graphics", "", "every picture drawn in code by", "the Skarnel data generator", ""}},
    {{"Font", "", "Skarnel pixel lettering", "by", "the Skarnel project"}},
    {{"Audio", "Sound effects", "synthesised by", "the Skarnel data generator", "played through OpenAL Soft"}},
    {{"Sound Effects", "written as WAV files by", "the data generator's own synth", "", ""}},
    {{"Music", "composed in code, encoded with", "libvorbis from Xiph.Org", "", "decoded in game by stb_vorbis"}},
    {{"Built On", "", "GLFW - window and input", "OpenAL Soft - audio", "stb_image and stb_vorbis"}},
    {{"Support", "", "No campaign and no ads:", "", "play it and pass it on"}},
    {{"Special Thanks", "to", "you", "the player", "Thanks for playing!"}},
    {{"Greetings", "to everyone in", "the free software community", "", "Thanks for staying to the end!"}},
    {{"Thanks", "GoogleTest", "and Xvfb with xdotool", "for their help with", "testing every screen"}},
};
static_assert(std::size(kDefaultCredits) == 13, "the credits have thirteen entries");

}  // namespace

void vo_kelp_DefaultCredits() {
  for (const CreditRow& row : kDefaultCredits) {
    vo_kelp_AddCredit(String(row.line[0]), String(row.line[1]), String(row.line[2]), String(row.line[3]),
                      String(row.line[4]));
  }
}
