// corvane-voc: the virtual card on the command line.  It lists a voice
// file's blocks, converts the voice to a WAV file of what the card plays,
// or plays it through the sound server as the window program's Play does;
// files of any size, streamed in a few megabytes, on the card's streaming
// face (card/voice_stream.h) alone.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "card/stream_player.h"
#include "card/voice_stream.h"
#include "files.h"
#include "options.h"
#include "signals.h"
#include "voc_file.h"
#include "wav_header.h"

namespace {

using namespace voc;

// Goes to stdout for --help and to stderr after a usage error. The limits quoted in it are plain
// text, not built from the constants in options.h, so a changed limit has to be changed here too.
constexpr const char* kUsage =
    "Usage: corvane-voc info FILE... [--rate HZ] [--strict]\n"
    "       corvane-voc wav FILE OUT.wav [--rate HZ] [--format u8|s16|f32] [--loops N] [--strict]\n"
    "       corvane-voc play FILE... [--rate HZ] [--loops N] [--strict]\n"
    "       corvane-voc --help | --version\n"
    "\n"
    "  info  lists the header and every block of each voice file (offset, type,\n"
    "        length and what it holds), then how long the voice plays.\n"
    "  wav   writes the voice as the card plays it to a WAV file: by default at\n"
    "        the voice's own rate (the highest, for a voice of several) and\n"
    "        sample width (8-bit PCM for 8-bit sound, 16-bit for 16-bit),\n"
    "        losslessly; --rate HZ (1000 to 768000) converts to that rate,\n"
    "        --format u8, s16 or f32 chooses the samples.  An endless loop plays\n"
    "        once, or N times with --loops N.  Past 4 GB the file is RF64.\n"
    "  play  plays each file through the sound server; an endless loop plays\n"
    "        until stopped, or N times with --loops N.\n"
    "\n"
    "FILE may be - for standard input, OUT.wav - for standard output; a FIFO, a\n"
    "device or a terminal is written into, a symlink through to its target, and\n"
    "a regular file appears or is replaced only once it is whole.  A file named\n"
    "*.SND is raw unsigned 8-bit samples at --rate HZ (3906 to 1000000, default\n"
    "8000), as the window program opens it.\n"
    "\n"
    "A voice whose sound is followed by a bad or cut-off block is taken as the\n"
    "card plays it, up to that block, with a warning naming the block, its\n"
    "offset and what is wrong; --strict refuses it instead.  A file with nothing\n"
    "to play, or a bad header, gets a message and the exit status 1 (a WAV file\n"
    "is then not written).  Blocks the card skips are named on standard error.\n"
    "Ctrl+C, SIGTERM, SIGHUP and SIGQUIT end it at once, leaving nothing\n"
    "(exit status 128 + the signal).\n";

// Used when a .SND file comes without --rate. It is exact as a time constant: 1000000 / 8000 =
// 125, so the constant is 256 - 125 = 131 and the rate comes back as 8000.
constexpr int kDefaultSndRateHz = 8000;
// A voice with nothing to play has no rate of its own.
constexpr double kEmptyVoiceRateHz = 8000;

void complain(const std::string& what) {
    std::fprintf(stderr, "corvane-voc: %s\n", what.c_str());
}

// Returns 2 for main to exit with, apart from the 1 that stands for a file or a sound server that
// failed.
int usage_error(const std::string& what) {
    complain(what);
    std::fputs(kUsage, stderr);
    return 2;
}

// A voice opened, its header checked and its blocks walked for the plan.
struct Voice {
    // Declared before snd, which is built over it, so that it is destroyed after it.
    std::unique_ptr<Input> input;
    std::unique_ptr<SndVoice> snd;
    // Not owned: points at snd for a .SND file and at input otherwise. Both are on the heap, so it
    // holds for as long as the Voice does.
    const card::ByteSource* source = nullptr;
    // Where the block walk begins in source; plan_voice and the later render_voice must be given
    // the same one.
    std::size_t offset = 0;
    VocHeader header;
    bool is_snd = false;
    double snd_rate_hz = 0;
    card::VoiceChain plan;
    bool partial = false;  // the card plays it up to a bad block
};

// Everything said of a voice goes to standard error, named.
class Walk {
  public:
    explicit Walk(std::string name) : name_(std::move(name)) {}
    void warn(const std::string& what) const { complain(name_ + ": warning: " + what); }
    void error(const std::string& what) const { complain(name_ + ": " + what); }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

// Opens the file and walks its blocks; `listing` prints each as it comes.
// Null (with a message) when it cannot be taken.
std::unique_ptr<Voice> open_voice(const std::string& path, const Options& options, bool listing) {
    const Walk said(path == "-" ? "standard input" : path);
    auto voice = std::make_unique<Voice>();
    try {
        voice->input = std::make_unique<Input>(path);
        voice->is_snd = is_snd_name(path);
        if (voice->is_snd) {
            const long rate = options.rate_hz.value_or(kDefaultSndRateHz);
            // The parser takes any rate from 1000 up because it does not know the kind of file, so
            // the lower limit for .SND is checked here. At 3906 the division below gives 256 and
            // the time constant 0; at 1000000 it gives 1 and 255, so the result fits a byte.
            if (rate < kMinSndRateHz) {
                said.error("a .SND file's rate is from 3906 to 1000000 Hz, not " + std::to_string(rate));
                return nullptr;
            }
            voice->input->keep_all();
            // As the window program opens it: at the time constant of its rate.
            const auto tc = static_cast<std::uint8_t>(256 - 1000000L / rate);
            voice->snd = std::make_unique<SndVoice>(*voice->input, tc);
            // The rate the time constant really gives, not the one asked for: --rate 11025 divides
            // to 90, so the constant is 166 and the sound plays at 1000000 / 90, about 11111.1 Hz.
            voice->snd_rate_hz = 1000000.0 / (256 - tc);
            voice->source = voice->snd.get();
            // With source and offset set, both kinds of file take the same path from here on.
            voice->offset = kHeaderBytes;
        } else {
            // A device like /dev/zero is refused at its header, before more is read.
            voice->input->read_head(kHeaderBytes);
            // The first reading has only the head to go by. It refuses an input shorter than a
            // header, or one whose check word does not match its version; any other complaint
            // waits for the second reading, made after keep_all.
            if (std::optional<std::string> bad = read_header(*voice->input, voice->header);
                bad && voice->input->size() < kHeaderBytes) {
                said.error(*bad);
                return nullptr;
            } else if (bad && voice->header.check_word != check_word_for(voice->header.version)) {
                said.error(*bad);
                return nullptr;
            }
            voice->input->keep_all();
            // Cleared so that the second reading starts afresh and keeps nothing the first one
            // left in the fields.
            voice->header = {};
            if (std::optional<std::string> bad = read_header(*voice->input, voice->header)) {
                said.error(*bad);
                return nullptr;
            }
            voice->source = voice->input.get();
            voice->offset = voice->header.data_offset;
            if (listing) std::puts(describe_header(said.name(), voice->header, voice->input->size()).c_str());
        }
        std::optional<card::BlockReport> last;
        bool extended_pending = false;
        card::BlockObserver observe = [&](const card::BlockReport& block) {
            // Asked at each block, so a signal also ends the walk of a very long file; Interrupted
            // then leaves through plan_voice.
            check_stop();
            last = block;
            // The copy is used after the walk is over, by end_note, so it keeps the block's
            // description but lets go of its data.
            last->data = {};
            // A listing already shows each block on stdout, so the warning about a skipped one is
            // given only when blocks are not being listed.
            if (listing && !voice->is_snd) {
                std::puts(describe_block(block, extended_pending).c_str());
            } else if (const std::string skipped = skipped_note(block); !skipped.empty()) {
                said.warn(skipped);
            }
        };
        voice->plan = card::plan_voice(*voice->source, voice->offset, card::kStreamingLimits, observe);
        if (listing && !voice->is_snd) {
            if (std::string end = describe_end(voice->plan); !end.empty()) std::puts(end.c_str());
        }
        const EndNote end = end_note(voice->plan, *voice->source, last);
        if (end.kind == EndNote::Kind::kBadBlock) {
            // A bad block is fatal under --strict, and also without it when no sound came before
            // it, since there is then nothing to play up to.
            if (options.strict || !has_sound(voice->plan)) {
                // The hint about --strict is added only when that option is the sole reason for
                // refusing; with no sound before the bad block, dropping the option would not
                // help.
                said.error(end.text + (options.strict && has_sound(voice->plan)
                                           ? " (--strict: the card would play the voice up to it)"
                                           : ""));
                std::fflush(stdout);
                return nullptr;
            }
            voice->partial = true;
            said.warn(end.text + "; the voice is taken up to it, as the card plays it");
        } else if (end.kind == EndNote::Kind::kNoTerminator) {
            // A missing terminator is only a warning, even under --strict.
            said.warn(end.text);
        }
        if (listing) {
            if (voice->is_snd)
                std::printf("%s: raw unsigned 8-bit samples (.SND), %llu bytes, played at %s Hz\n",
                            said.name().c_str(), static_cast<unsigned long long>(voice->input->size()),
                            number(voice->snd_rate_hz, 3).c_str());
            std::puts(played_line(voice->plan).c_str());
        }
        // stdout may be buffered while stderr is not, so the listing is pushed out before messages
        // about the next file can overtake it.
        std::fflush(stdout);
        return voice;
    } catch (const FileError& e) {
        // The blocks listed before the fault go out ahead of its message. Interrupted is not a
        // FileError, so it passes through here and on to main.
        std::fflush(stdout);
        said.error(e.what());
        return nullptr;
    }
}

// A file that fails does not stop the ones after it; the status is 1 if at least one failed. Each
// voice is dropped as soon as it is listed.
int info(const Options& options) {
    int status = 0;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        if (i > 0) std::puts("");
        if (!open_voice(options.files[i], options, true)) status = 1;
    }
    return status;
}

// The renderer's frames as the WAV file's samples, written as they come.
class WavSink final : public card::FrameSink {
  public:
    // The frames promised in the header become a budget of samples, 1000 stereo frames making
    // 2000. Every write draws on it through take or take_count, and fill spends what is left.
    WavSink(Output& output, SampleFormat format, int channels, std::uint64_t frames)
        : output_(output), format_(format), channels_(static_cast<std::size_t>(channels)),
          samples_left_(frames * static_cast<std::uint64_t>(channels)) {}

    // Sound beyond the budget is cut off first, then the rest goes out in parts. The budget is
    // charged once, in the loop's first clause, not for each part.
    void exact(std::span<const std::int16_t> samples) override {
        for (samples = samples.first(take(samples.size())); !samples.empty();) {
            // A part is a quarter of the buffer's byte count, so even at four bytes a sample, the
            // widest format, it fits the room asked for.
            const std::size_t n = std::min(samples.size(), kPartSamples);
            put_exact(samples.first(n));
            samples = samples.subspan(n);
        }
    }
    void converted(std::span<const float> samples) override {
        for (samples = samples.first(take(samples.size())); !samples.empty();) {
            const std::size_t n = std::min(samples.size(), kPartSamples);
            put_converted(samples.first(n));
            samples = samples.subspan(n);
        }
    }

  private:
    // The most samples written at once: what the output's buffer holds.
    static constexpr std::size_t kPartSamples = Output::kBufferBytes / 4;

    // Expects at most kPartSamples samples. The bytes asked of room and those counted by advance
    // must agree, or the output would hold gaps or lose samples.
    void put_exact(std::span<const std::int16_t> samples) {
        check_stop();
        const std::size_t n = samples.size();
        std::uint8_t* to = output_.room(n * bytes_per_sample(format_));
        switch (format_) {
            case SampleFormat::kU8:
                // Keeps the high byte and moves it to unsigned: -32768 gives 0, 0 gives 128 and
                // 32767 gives 255. A sample that was 8-bit sound times 256 comes back unchanged.
                for (std::size_t i = 0; i < n; ++i)
                    to[i] = static_cast<std::uint8_t>((samples[i] >> 8) + 128);
                break;
            case SampleFormat::kS16:
                for (std::size_t i = 0; i < n; ++i) {
                    // Written byte by byte, low byte first as WAV wants, whatever the machine's
                    // own order: -2 is 0xFFFE and goes out as FE FF.
                    const auto bits = static_cast<std::uint16_t>(samples[i]);
                    to[2 * i] = static_cast<std::uint8_t>(bits);
                    to[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
                }
                break;
            case SampleFormat::kF32:
                // Dividing by a power of two loses nothing in a float: -32768 becomes -1.0 and
                // 16384 becomes 0.5.
                for (std::size_t i = 0; i < n; ++i) put_float(to + 4 * i, samples[i] * (1.0f / 32768.0f));
                break;
        }
        output_.advance(n * bytes_per_sample(format_));
    }
    // The counterpart of put_exact for sound that was resampled or mixed as floats, so here values
    // are rounded and may need limiting.
    void put_converted(std::span<const float> samples) {
        check_stop();
        const std::size_t n = samples.size();
        std::uint8_t* to = output_.room(n * bytes_per_sample(format_));
        switch (format_) {
            case SampleFormat::kU8:
                // 0.5 gives 64 + 128 = 192. Full scale, 1.0, gives 256, one more than a byte
                // holds; without the clamp it would wrap to 0 and click.
                for (std::size_t i = 0; i < n; ++i)
                    to[i] = static_cast<std::uint8_t>(std::clamp(std::lrint(samples[i] * 128.0f) + 128, 0L, 255L));
                break;
            case SampleFormat::kS16:
                // Likewise 1.0 scales to 32768, which the clamp brings to 32767 instead of letting
                // it wrap to -32768.
                for (std::size_t i = 0; i < n; ++i) {
                    const auto bits = static_cast<std::uint16_t>(
                        static_cast<std::int16_t>(std::clamp(std::lrint(samples[i] * 32768.0f), -32768L, 32767L)));
                    to[2 * i] = static_cast<std::uint8_t>(bits);
                    to[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
                }
                break;
            case SampleFormat::kF32:
                // Floats are written as they are, with no clamp, so peaks beyond 1.0 survive in
                // the file.
                for (std::size_t i = 0; i < n; ++i) put_float(to + 4 * i, samples[i]);
                break;
        }
        output_.advance(n * bytes_per_sample(format_));
    }

  public:
    void silence(std::uint64_t frames) override {
        std::uint64_t samples = take_count(frames * channels_);
        // Unsigned 8-bit sound rests at 128. In the other two formats silence is all zero bytes,
        // 0.0f included, so memset serves for all three.
        const std::uint8_t zero = format_ == SampleFormat::kU8 ? 128 : 0;
        while (samples > 0) {
            // A voice can hold a very long silence, so a signal is looked for before each part.
            check_stop();
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(samples, Output::kBufferBytes / 4 / bytes_per_sample(format_)));
            std::memset(output_.room(n * bytes_per_sample(format_)), zero, n * bytes_per_sample(format_));
            output_.advance(n * bytes_per_sample(format_));
            samples -= n;
        }
    }
    // What the header promised and the voice did not give (it shrank while
    // read): silence, so the file stays true to its header.
    void fill() { silence(samples_left_ / channels_); }

  private:
    // Copies the float's bits and writes them low byte first: 1.0f is 0x3F800000 and goes out as
    // 00 00 80 3F.
    static void put_float(std::uint8_t* to, float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        to[0] = static_cast<std::uint8_t>(bits), to[1] = static_cast<std::uint8_t>(bits >> 8);
        to[2] = static_cast<std::uint8_t>(bits >> 16), to[3] = static_cast<std::uint8_t>(bits >> 24);
    }
    std::size_t take(std::size_t samples) { return static_cast<std::size_t>(take_count(samples)); }
    // Grants what is asked or what remains, whichever is less, and charges it. With 10 samples
    // left, a request for 16 gets 10 and the next gets 0, so the data cannot outgrow the header's
    // count.
    std::uint64_t take_count(std::uint64_t samples) {
        samples = std::min(samples, samples_left_);
        samples_left_ -= samples;
        return samples;
    }

    // Held by reference: the Output must outlive the sink, as it does in wav.
    Output& output_;
    SampleFormat format_;
    std::size_t channels_;
    // Counted in samples over all channels, not in frames; fill divides by the channels to get
    // frames back.
    std::uint64_t samples_left_;
};

// The frame count is worked out before any sound is rendered, because the header goes out first
// and the output may be a pipe that cannot be rewound. The sink then holds the data to that count.
int wav(const Options& options) {
    const std::string& in_path = options.files[0];
    const std::string& out_path = options.files[1];
    // Opened without a listing, since stdout may be carrying the WAV file itself.
    std::unique_ptr<Voice> voice = open_voice(in_path, options, false);
    if (!voice) return 1;
    const Walk said(voice->input->name());
    const card::VoiceChain& plan = voice->plan;
    // The parser allows rates up to 1000000 for the sake of .SND files, and the kind of file is
    // known only once it is open. So 900000 gets past the parser and is refused here for other
    // voices.
    if (!voice->is_snd && options.rate_hz && *options.rate_hz > kMaxOutRateHz)
        return usage_error("--rate takes a whole number of Hz from 1000 to 768000");

    // The voice's own rate unless told: its highest, exactly (sound at
    // other rates is converted to it); the header says it to the hertz.
    double rate_hz = plan.max_rate_hz > 0 ? plan.max_rate_hz : kEmptyVoiceRateHz;
    // For a .SND file --rate says how fast its samples are, not what to convert to, so the output
    // takes the rate its time constant gave.
    if (voice->is_snd) rate_hz = voice->snd_rate_hz;
    else if (options.rate_hz) rate_hz = static_cast<double>(*options.rate_hz);
    // Only the header's figure is rounded. Rendering goes on at the exact rate, so sound at
    // 11111.1 Hz is not resampled just to match a header saying 11111.
    const auto header_rate = static_cast<std::uint32_t>(std::clamp(std::llround(rate_hz), 1LL, 0xFFFFFFFFLL));
    const SampleFormat format =
        options.format.value_or(plan.sixteen_bit ? SampleFormat::kS16 : SampleFormat::kU8);
    if (has_endless_loop(plan) && !options.loops)
        said.warn("the voice ends in a loop that repeats until stopped; it is written once (--loops N writes it N times)");
    card::RenderOptions render;
    render.rate_hz = rate_hz;
    render.channels = plan.channels;
    // Here no --loops means one pass, as a file must end; play passes the 0 on instead.
    render.endless_passes = static_cast<std::uint32_t>(options.loops ? options.loops : 1);
    // Must be given the same rate and passes as the render below, or the header's length and the
    // sound would differ.
    const std::uint64_t frames = card::rendered_frames(plan, rate_hz, render.endless_passes);

    const std::string out_name = out_path == "-" ? "standard output" : out_path;
    try {
        Output output(out_path, *voice->input);
        const std::vector<std::uint8_t> header = wav_header(format, header_rate, plan.channels, frames);
        output.write(header.data(), header.size());
        WavSink sink(output, format, plan.channels, frames);
        card::render_voice(*voice->source, voice->offset, card::kStreamingLimits, plan, render, sink);
        sink.fill();
        // RIFF chunks are padded to an even length, so an odd count of sample bytes, such as 1001
        // frames of 8-bit mono, is followed by one more byte.
        if (wav_layout(format, plan.channels, frames).pad) output.write("", 1);
        // Comes last, once header, sound, fill and padding are written. An exception before it
        // skips it, so a regular file is not replaced by half a voice.
        output.commit();
    } catch (const FileError& e) {
        // The output's own faults name it; the voice's (it shrank) name the voice.
        complain((std::strstr(e.what(), "shrank") ? said.name() : out_name) + ": " + e.what());
        return 1;
    } catch (const std::runtime_error& e) {
        said.error(e.what());
        return 1;
    }
    return 0;
}

// The renderer's frames into the player's ring, waiting for room.
class PlaySink final : public card::FrameSink {
  public:
    explicit PlaySink(card::StreamPlayer& player) : player_(player) {}
    void exact(std::span<const std::int16_t> samples) override {
        // The buffer is kept between calls, so its memory is reused once it has grown to the
        // largest block.
        floats_.resize(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) floats_[i] = samples[i] * (1.0f / 32768.0f);
        put(floats_);
    }
    void converted(std::span<const float> samples) override { put(samples); }
    void silence(std::uint64_t frames) override {
        const std::size_t channels = static_cast<std::size_t>(player_.format().channels);
        while (frames > 0) {
            // Silence goes in at most 8192 frames at a time, which bounds the buffer however long
            // the silence lasts.
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, 8192));
            floats_.assign(n * channels, 0.0f);
            put(floats_);
            frames -= n;
        }
    }

  private:
    // Hands over samples until the player has them all. The player is started only when its ring
    // first fills, so playback begins with a full ring behind it; a voice too short to fill it is
    // started by play.
    void put(std::span<const float> samples) {
        const std::size_t channels = static_cast<std::size_t>(player_.format().channels);
        while (!samples.empty()) {
            check_stop();
            if (player_.lost()) throw std::runtime_error("the sound server went away or took no stream");
            const std::size_t taken = player_.write(samples);
            // write counts in frames while the span counts in samples: 512 frames taken in stereo
            // move it on by 1024.
            samples = samples.subspan(taken * channels);
            if (samples.empty()) break;
            // The ring is full: the sound begins, and more goes in as it plays.
            if (!player_.started()) {
                player_.start();
                continue;
            }
            // poll ignores a negative descriptor, so this is a 5 ms pause that a caught signal
            // cuts short by throwing.
            wait_for(-1, 0, 5);
        }
    }
    card::StreamPlayer& player_;
    std::vector<float> floats_;
};

// One player serves all the files, with begin called anew for each voice. A file that cannot be
// opened or read is passed over with status 1; losing the sound server ends the whole command.
int play(const Options& options) {
    card::StreamPlayer player(card::make_system_output(), nullptr);
    int status = 0;
    bool opened = false;
    try {
        for (const std::string& path : options.files) {
            std::unique_ptr<Voice> voice = open_voice(path, options, false);
            if (!voice) {
                status = 1;
                continue;
            }
            const Walk said(voice->input->name());
            if (!opened) {
                // Opened only when the first good voice is at hand, so files that are all refused
                // get their own messages without a sound server being needed.
                if (!player.open()) {
                    complain("no sound server to play through (or it has no output)");
                    return 1;
                }
                opened = true;
            }
            const card::OutputFormat format = player.format();
            std::printf("%s: %s%s\n", said.name().c_str(), number(played_seconds(voice->plan), 3).c_str(),
                        has_endless_loop(voice->plan)
                            ? (options.loops ? " s, its endless loop " + std::to_string(options.loops) + " times"
                                             : std::string(" s, then its endless loop until stopped (Ctrl+C)"))
                                  .c_str()
                            : " s");
            std::fflush(stdout);
            card::RenderOptions render;
            // Rendered at the server's rate and channels, not the voice's own, since the ring
            // takes frames in the player's format.
            render.rate_hz = format.rate_hz;
            render.channels = format.channels;
            // 0, when --loops is not given, leaves the endless loop repeating until a signal stops
            // it.
            render.endless_passes = static_cast<std::uint32_t>(options.loops);
            player.begin();
            PlaySink sink(player);
            try {
                card::render_voice(*voice->source, voice->offset, card::kStreamingLimits, voice->plan, render, sink);
                // Finished first: a short voice's run must not hear silence
                // as more to come.
                player.finish();
                // A voice that never filled the ring has not been started by the sink, so it is
                // started here; without this the wait below might never end.
                player.start();
                while (!player.ended()) wait_for(-1, 0, 10);
            } catch (const FileError& e) {
                said.error(e.what());
                // What was queued from the broken voice is dropped, and the next file begins on
                // the same open player.
                player.stop();
                status = 1;
                continue;
            }
            // A loss while samples were going in throws from the sink, but the wait for the end
            // does not look for one, so it is asked about here.
            if (player.lost()) {
                said.error("the sound server went away or took no stream");
                player.close();
                return 1;
            }
        }
    } catch (const Interrupted&) {
        // What the server still holds is dropped unheard, its stream let go.
        player.stop();
        player.close();
        // Passed on to main, which turns the signal into the exit status.
        throw;
    } catch (const std::runtime_error& e) {
        // The sink's report of a lost server arrives here, as a runtime_error.
        complain(e.what());
        player.stop();
        player.close();
        return 1;
    }
    player.close();
    return status;
}

}  // namespace

// Exit status: 0 when all went well, 1 for a file or sound fault, 2 for a bad command line, and
// 128 plus the number for a signal.
int main(int argc, char** argv) {
    // Comes before anything is opened, so that a signal during the first open or read is caught as
    // well.
    catch_stop_signals();
    const Parsed parsed = parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) return usage_error(parsed.error);
    const Options& options = *parsed.options;
    try {
        switch (options.command) {
            case Options::Command::kHelp:
                std::fputs(kUsage, stdout);
                return 0;
            case Options::Command::kVersion:
                std::printf("corvane-voc %s\n", CORVANE_VERSION);
                return 0;
            case Options::Command::kInfo:
                return info(options);
            case Options::Command::kWav:
                return wav(options);
            case Options::Command::kPlay:
                return play(options);
        }
    } catch (const Interrupted& stop) {
        // Caught ahead of std::exception, its base, which would otherwise take it and return 1.
        // SIGINT is 2, so Ctrl+C gives 130.
        std::fflush(stdout);
        return 128 + stop.signal;
    } catch (const std::exception& e) {
        complain(e.what());
        return 1;
    }
    return 0;
}
