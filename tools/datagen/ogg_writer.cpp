// Vorbis encoding loop: analysis blocks in, Ogg pages out, all in memory and written in
// one go. The serial number of the logical stream is a constant (libvorbis examples pick
// a random one, which would make every build differ).
#include "tools/datagen/ogg_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <vorbis/vorbisenc.h>  // encoder set-up on top of libvorbis / libogg

namespace datagen {

namespace {

// Turns two channels of float samples into Ogg Vorbis bytes and writes them to a file.
// WriteOggVorbis sets up the encoder, queues three header packets, then feeds the samples in
// chunks; all packets pass through one Ogg stream, whose pages Append collects. Encoder owns the
// library states and releases them on every return.
constexpr int kSerial = 0x534B524E;
constexpr float kQuality = 0.4f;  // about 128 kbit/s for stereo 44.1 kHz
constexpr int kChunk = 1024;

// Clean-up goes block, analysis state, info, because each refers to the next. The ready flag stays
// false if set-up fails early, so states not yet initialised are left alone.
struct Encoder {
  ogg_stream_state os{};
  vorbis_info vi{};
  vorbis_comment vc{};
  vorbis_dsp_state vd{};
  vorbis_block vb{};
  bool ready = false;
  ~Encoder() {
    if (ready) {
      ogg_stream_clear(&os);
      vorbis_block_clear(&vb);
      vorbis_dsp_clear(&vd);
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  }
};

void Append(std::vector<unsigned char>& out, const ogg_page& p) {
  out.insert(out.end(), p.header, p.header + p.header_len);
  out.insert(out.end(), p.body, p.body + p.body_len);
}

}  // namespace

bool WriteOggVorbis(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                    int rate, const std::string& title) {
  Encoder e;
  vorbis_info_init(&e.vi);
  vorbis_comment_init(&e.vc);
  if (vorbis_encode_init_vbr(&e.vi, 2, rate, kQuality) != 0) return false;
  vorbis_comment_add_tag(&e.vc, "TITLE", title.c_str());
  vorbis_comment_add_tag(&e.vc, "ARTIST", "Skarnel");
  vorbis_analysis_init(&e.vd, &e.vi);
  vorbis_block_init(&e.vd, &e.vb);
  ogg_stream_init(&e.os, kSerial);
  e.ready = true;

  std::vector<unsigned char> out;
  ogg_packet header, comments, code;
  vorbis_analysis_headerout(&e.vd, &e.vc, &header, &comments, &code);
  ogg_stream_packetin(&e.os, &header);
  ogg_stream_packetin(&e.os, &comments);
  ogg_stream_packetin(&e.os, &code);
  // Flushing closes a page even when it is not full, so audio starts on a fresh page after the
  // headers, as Vorbis in Ogg requires.
  ogg_page page;
  while (ogg_stream_flush(&e.os, &page)) Append(out, page);

  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    // The length comes from left alone, so right needs at least as many samples. 2500 samples give
    // chunks of 1024, 1024, 452 and then 0.
    const size_t n = std::min<size_t>(kChunk, left.size() - pos);
    if (n == 0) {
      // A count of zero marks the end of input; the loop then ends once the page carrying the
      // end-of-stream flag comes out.
      vorbis_analysis_wrote(&e.vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&e.vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        buf[0][i] = left[pos + i];
        buf[1][i] = right[pos + i];
      }
      vorbis_analysis_wrote(&e.vd, static_cast<int>(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&e.vd, &e.vb) == 1) {
      vorbis_analysis(&e.vb, nullptr);
      vorbis_bitrate_addblock(&e.vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&e.vd, &packet)) {
        ogg_stream_packetin(&e.os, &packet);
        while (ogg_stream_pageout(&e.os, &page)) {
          Append(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  return f && std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
}

}  // namespace datagen
