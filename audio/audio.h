// The audio device: the OpenAL output device and context, 32 sound channels (0-31)
// and the music channel (32). A channel gets its OpenAL source on first use; when
// OpenAL has no more, it takes the source of a finished channel 0-31. Sound files
// are decoded by the host; the sound API over this device is audio/sound.h.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <memory>

#include "audio/sample.h"
#include "host/audio_data.h"  // VoAudioStream, the tune being prepared
#include "runtime/object.h"
#include "runtime/string.h"

// Channel states.
enum : int { kChannelStopped = 0, kChannelPlaying = 1, kChannelPaused = 2 };

struct gxtkChannel {
    ALuint m_source = 0;            // 0 while the channel has none
    gc_ref<gxtkSample> m_sample;    // last sample started here (kept alive while heard)
    int m_flags = 0;                // non-zero: looping
    int m_state = kChannelStopped;

    // The channel's source, created (or taken from a finished channel) on first use;
    // 0 when none can be had.
    ALuint AL_Source();
};

class gxtkAudio : public Object {
 public:
    static constexpr int kSoundChannels = 32;
    static constexpr int kMusicChannel = 32;
    static constexpr int kChannels = 33;

    static gxtkAudio* audio;  // the one device; set by the constructor

    ALCdevice* m_alcDevice = nullptr;
    ALCcontext* m_alcContext = nullptr;
    gxtkChannel m_channels[kChannels];

    // Opens the default output device (then "Generic Hardware", then "Generic
    // Software"). Without a device it prints the one line "no audio device: running
    // without sound" (the sound libraries' own messages are turned off), without a
    // context one "OpenAl error: ..." line; either way every later call is silent.
    gxtkAudio();
    ~gxtkAudio() override;  // frees a tune still being chunked
    void mark() override;

    virtual void Suspend();  // pauses every playing channel; states stay 1
    virtual void Resume();   // plays again exactly the channels Suspend paused
    virtual gxtkSample* LoadSample(const String& path);
    virtual bool LoadSample__UNSAFE__(gxtkSample* sample, const String& path);
    virtual int PlaySample(gxtkSample* sample, int channel, int flags);  // 0, or -1 without a source
    virtual void StopChannel(int channel);
    virtual void PauseChannel(int channel);
    virtual void ResumeChannel(int channel);
    virtual int ChannelState(int channel);  // 0 stopped, 1 playing, 2 paused
    virtual void SetVolume(int channel, float volume);  // gain, 1 is full
    virtual void SetPan(int channel, float pan);        // radians: 0 ahead, +right, -left
    virtual void SetRate(int channel, float rate);      // pitch, 1 is normal speed
    // 0, or -1 when it cannot load. A path prepared with PrepareMusic plays its sample
    // (finishing the decoding now if it is still running) instead of decoding again.
    virtual int PlayMusic(const String& path, int flags);
    virtual void StopMusic();
    virtual void PauseMusic();
    virtual void ResumeMusic();
    virtual int MusicState();
    virtual void SetMusicVolume(float volume);

    // Whether OpenAL reports the channel's source stopped (a finished one-shot sample).
    bool SourceStopped(int channel);

    // Music decoded ahead of time (audio/music_preparation.cpp), so that starting a
    // tune costs no decoding: PrepareMusic opens the file, each PrepareMusicStep decodes
    // the next kPrepareSliceFrames frames and, once decoded, hands the next
    // kMusicChunkFrames frames to a chunk buffer of the sample. The sample then stays
    // for every later PlayMusic of the same path. Preparing another path drops the
    // previous one.
    static constexpr int kPrepareSliceFrames = 8192;
    static constexpr int kMusicChunkFrames = 65536;  // 256 KiB of 16-bit stereo
    int m_musicChunkFrames = kMusicChunkFrames;      // lowered by tests to make short tunes chunked
    void PrepareMusic(const String& path);
    bool PrepareMusicStep();                 // true while decoding work remains
    bool MusicPrepared(const String& path);  // its sample is ready
    // The prepared sample of `path`, the decoding finished first if needed; null for
    // another path or a file that did not decode.
    gxtkSample* TakePreparedMusic(const String& path);

    String m_preparedPath;                       // empty: nothing prepared
    gc_ref<gxtkSample> m_prepared;               // the sample, once every chunk is in
    std::unique_ptr<VoAudioStream> m_preparing;  // the decoding under way
    gc_ref<gxtkSample> m_chunking;               // the sample whose chunks are being made
    unsigned char* m_pcm = nullptr;              // the decoded tune (malloc'd) while chunked
    int m_pcmFrames = 0, m_pcmDone = 0;          // frames in m_pcm, frames already in chunks
    int m_pcmChannels = 0, m_pcmFormat = 0, m_pcmHertz = 0;

 private:
    void DropPreparedPcm();
    static bool ValidChannel(int channel) { return channel >= 0 && channel < kChannels; }
};
