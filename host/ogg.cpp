// Ogg Vorbis loader over stb_vorbis's file reader. The decode buffer starts with room
// for kGrowFrames frames and doubles whenever less than that is left, which is
// always enough for the largest frame a Vorbis stream can produce.
#include "host/ogg.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/vorbis_names.h"  // our private decoder copy, built in vorbis_decoder.c
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace {

constexpr int kGrowFrames = 4096;
// A decoded sound must fit one OpenAL buffer, whose size is an int.
constexpr int64_t kMaxDecodedBytes = 0x7fffffff;
constexpr int64_t kMaxReservedBytes = 64 << 20;  // taken at open on the stream's word; more only as decoded
// The longest and widest sound accepted: OpenAL buffers are mono or stereo, and the
// game's longest tune lasts a few minutes, so anything beyond is a hostile file.
constexpr int kMaxChannels = 2;
constexpr int64_t kMaxSeconds = 600;
// Every allocation of the decoder comes from one block of ours, freed after it: several
// of its setup-header error paths return without freeing what they took (megabytes for
// a hostile codebook size), and no header can make it take more than this. Real
// streams need a few hundred KiB.
constexpr int kDecoderArenaBytes = 4 << 20;

// Ogg framing: reassembles the first packets of the stream from its pages.
class PacketReader {
  public:
    explicit PacketReader(std::FILE* file) : file_(file) {}

    // The next whole packet, or false at the end of the file or on a broken page.
    bool Next(std::vector<unsigned char>& packet) {
        packet.clear();
        for (;;) {
            if (segment_ == segmentCount_ && !NextPage()) return false;
            while (segment_ < segmentCount_) {
                const int lace = lacing_[segment_++];
                const size_t at = packet.size();
                packet.resize(at + size_t(lace));
                if (lace > 0 && std::fread(packet.data() + at, 1, size_t(lace), file_) != size_t(lace)) return false;
                if (lace < 255) return true;
            }
        }
    }

  private:
    bool NextPage() {
        unsigned char header[27];
        if (std::fread(header, 1, sizeof header, file_) != sizeof header) return false;
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return false;
        segmentCount_ = header[26];
        segment_ = 0;
        return std::fread(lacing_, 1, size_t(segmentCount_), file_) == size_t(segmentCount_);
    }

    std::FILE* file_;
    unsigned char lacing_[255] = {};
    int segmentCount_ = 0;
    int segment_ = 0;
};

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The decoder trusts the lengths in the comment header: a vendor or comment length
// or a comment count that runs past the packet makes it allocate wildly and free
// entries it never set. So the comment packet is checked here first: type 3,
// "vorbis", then a vendor string and a counted list of strings, all inside it.
bool CommentHeaderFits(std::FILE* file) {
    PacketReader reader(file);
    std::vector<unsigned char> packet;
    if (!reader.Next(packet)) return false;  // identification header, checked by the decoder
    if (!reader.Next(packet)) return false;
    const size_t size = packet.size();
    if (size < 7 || packet[0] != 3 || std::memcmp(&packet[1], "vorbis", 6) != 0) return false;
    size_t at = 7;
    auto take = [&](uint64_t n) {
        if (n > size - at) return false;
        at += size_t(n);
        return true;
    };
    if (size - at < 4) return false;
    const uint32_t vendor = Le32(&packet[at]);
    if (!take(4) || !take(vendor) || size - at < 4) return false;
    const uint32_t count = Le32(&packet[at]);
    if (!take(4) || count > (size - at) / 4 || count > 0x7fffffff) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < 4) return false;
        const uint32_t len = Le32(&packet[at]);
        if (!take(4) || len > 0x7ffffffe || !take(len)) return false;
    }
    return true;
}

}  // namespace

void VoOggDecoder::VorbisCloser::operator()(stb_vorbis* v) const { stb_vorbis_close(v); }

VoOggDecoder::VoOggDecoder() = default;

VoOggDecoder::~VoOggDecoder() {
    vorbis_.reset();  // before the block it lives in
    std::free(pcm_);
}

void VoOggDecoder::FreeDeleter::operator()(void* p) const { std::free(p); }

bool VoOggDecoder::Open(std::FILE* file) {
    if (!file || vorbis_) return false;
    const long start = std::ftell(file);
    if (start < 0) return false;
    const bool fits = CommentHeaderFits(file);
    if (std::fseek(file, start, SEEK_SET) != 0 || !fits) return false;

    std::unique_ptr<char, FreeDeleter> arena(static_cast<char*>(std::malloc(kDecoderArenaBytes)));
    if (!arena) return false;
    stb_vorbis_alloc alloc{arena.get(), kDecoderArenaBytes};
    int error = 0;
    stb_vorbis* raw = stb_vorbis_open_file(file, /*close_handle_on_close=*/0, &error, &alloc);
    if (!raw) return false;
    std::unique_ptr<stb_vorbis, VorbisCloser> vorbis(raw);
    const stb_vorbis_info info = stb_vorbis_get_info(raw);
    if (info.channels <= 0 || info.channels > kMaxChannels || info.sample_rate == 0 ||
        info.sample_rate > 0x7fffffff)
        return false;
    // The length comes from the last page's granule position, found without decoding;
    // a stream whose last page understates it is caught by the same bound in Step.
    const int64_t maxFrames = kMaxSeconds * int64_t(info.sample_rate);
    const int64_t declared = int64_t(stb_vorbis_stream_length_in_samples(raw));
    if (declared > maxFrames) return false;
    // Room for the declared length at once, so a slice never copies what came before
    // (a doubling of a long tune's buffer would cost one update milliseconds); an
    // understated length still grows in Step.
    int64_t capacity = kGrowFrames;
    if (declared + kGrowFrames > capacity && (declared + kGrowFrames) * info.channels * 2 <= kMaxReservedBytes)
        capacity = declared + kGrowFrames;
    auto* pcm = static_cast<short*>(std::malloc(size_t(capacity) * size_t(info.channels) * 2));
    if (!pcm) return false;
    arena_ = std::move(arena);
    vorbis_ = std::move(vorbis);
    pcm_ = pcm;
    capacity_ = capacity;
    frames_ = 0;
    maxFrames_ = maxFrames;
    channels_ = info.channels;
    hertz_ = int(info.sample_rate);
    ended_ = false;
    refused_ = false;
    return true;
}

bool VoOggDecoder::Step(int frames) {
    if (ended_) return false;
    const int64_t frameBytes = int64_t(channels_) * 2;
    const int64_t goal = frames_ + (frames > 0 ? frames : 1);
    while (frames_ < goal) {
        if (capacity_ - frames_ < kGrowFrames) {
            const int64_t grown = capacity_ * 2;
            auto* bigger = grown * frameBytes > kMaxDecodedBytes
                               ? nullptr
                               : static_cast<short*>(std::realloc(pcm_, size_t(grown * frameBytes)));
            if (!bigger) {  // too long for one buffer: keep what fits
                ended_ = true;
                return false;
            }
            pcm_ = bigger;
            capacity_ = grown;
        }
        const int room = int((capacity_ - frames_) * channels_);
        const int got = stb_vorbis_get_frame_short_interleaved(vorbis_.get(), channels_, pcm_ + frames_ * channels_, room);
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        frames_ += got;
        if (frames_ > maxFrames_) {  // refused by Release; decoding further would be wasted
            refused_ = true;
            ended_ = true;
            return false;
        }
    }
    return true;
}

unsigned char* VoOggDecoder::Release(int& length, int& channels, int& format, int& hertz) {
    vorbis_.reset();  // before the block it lives in
    arena_.reset();
    ended_ = true;
    short* pcm = pcm_;
    pcm_ = nullptr;
    const int64_t frames = frames_;
    frames_ = capacity_ = 0;
    if (!pcm || frames == 0 || refused_) {
        std::free(pcm);
        return nullptr;
    }
    length = int(frames);
    channels = channels_;
    format = 2;
    hertz = hertz_;
    return reinterpret_cast<unsigned char*>(pcm);
}

unsigned char* LoadOGG(std::FILE* file, int& length, int& channels, int& format, int& hertz) {
    VoOggDecoder decoder;
    if (!decoder.Open(file)) return nullptr;
    while (decoder.Step(INT32_MAX)) {
    }
    return decoder.Release(length, channels, format, hertz);
}
