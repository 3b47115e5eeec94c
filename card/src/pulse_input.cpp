// The card's microphone on the sound server: a record stream that exists
// only while a recording runs, so the server shows the microphone in use
// then and never otherwise.  Its steps, like the output's, run under the
// loop's lock.

#include <algorithm>
#include <array>
#include <cstdio>

#include "pulse_devices.h"
#include "pulse_server.h"

namespace card {
namespace {

const PulseLibrary& pa() {
    return pulse();
}

// Samples arrive in fragments this long: a recording's end is never
// further behind than that.
constexpr int kFragmentMs = 10;
// One timer spans both the wait for the context and the stream's connection; it is not started
// afresh between the two.
constexpr pa_usec_t kStartUsec = 2 * PA_USEC_PER_SEC;

// A run moves from kWaiting to kConnecting to kRecording, and end_run brings it back to kNone from
// anywhere. Callbacks check the step before acting, so one that comes late or twice changes
// nothing.
class PulseInput final : public AudioInput, private PulseServer::Client {
  public:
    PulseInput() : server_(PulseServer::get()) {}
    ~PulseInput() override { close(); }

    // True means only that the run has begun: a failure after that comes through the lost
    // callback, perhaps before open returns.
    bool open(int rate_hz, InputCallbacks callbacks) override {
        close();
        if (!server_->usable()) return false;
        PulseServer::Lock lock(*server_);
        rate_hz_ = rate_hz;
        callbacks_ = std::move(callbacks);
        server_->add_client(this);
        open_ = true;
        // Set before context() is called, because context_lost ignores a client whose step is
        // kNone and a failure inside that call would go untold.
        step_ = Step::kWaiting;
        pa_context* context = server_->context();
        if (step_ != Step::kWaiting) return true;  // the server failed at once
        timer_ = server_->after(kStartUsec, &PulseInput::on_start_timeout, this);
        if (!timer_) {
            lose();
        } else if (context) {
            make_stream(context);
        }
        return true;
    }
    // After a loss open_ is still true and the client still registered, so the owner has to close
    // even then. The run ends before the callbacks are cleared, all under one lock, so no capture
    // can reach an empty callback.
    void close() override {
        if (!open_) return;
        PulseServer::Lock lock(*server_);
        end_run();
        server_->remove_client(this);
        callbacks_ = {};
        open_ = false;
    }
    bool is_open() const override { return open_; }

  private:
    enum class Step { kNone, kWaiting, kConnecting, kRecording };

    void context_ready(pa_context* context) override {
        if (step_ == Step::kWaiting) make_stream(context);
    }
    void context_lost() override {
        if (step_ != Step::kNone) lose();
    }

    void make_stream(pa_context* context) {
        pa_sample_spec spec{PA_SAMPLE_U8, static_cast<std::uint32_t>(rate_hz_), 1};
        pa_proplist* properties = pa().proplist_new();
        pa().proplist_sets(properties, PA_PROP_MEDIA_NAME, "Corvane recording");
        stream_ = pa().stream_new_with_proplist(context, "Corvane recording", &spec, nullptr, properties);
        pa().proplist_free(properties);
        if (!stream_) return lose();
        pa().stream_set_state_callback(stream_, &PulseInput::on_stream_state, this);
        pa().stream_set_read_callback(stream_, &PulseInput::on_readable, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.tlength = static_cast<std::uint32_t>(-1);
        attributes.prebuf = static_cast<std::uint32_t>(-1);
        attributes.minreq = static_cast<std::uint32_t>(-1);
        // One byte is one frame in 8-bit mono, so this is a size in bytes: 8000 Hz gives 8000 * 10
        // / 1000 = 80. Rates below 100 Hz would round down to 0, hence the floor of 1.
        attributes.fragsize = static_cast<std::uint32_t>(std::max(1, rate_hz_ * kFragmentMs / 1000));
        // Set before connecting, since on_stream_state takes a ready stream only in this step.
        step_ = Step::kConnecting;
        if (pa().stream_connect_record(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) lose();
    }

    static void on_stream_state(pa_stream* stream, void* self) {
        auto* input = static_cast<PulseInput*>(self);
        if (stream != input->stream_) return;
        switch (pa().stream_get_state(stream)) {
            case PA_STREAM_READY:
                if (input->step_ != Step::kConnecting) return;
                input->server_->cancel(input->timer_);
                input->step_ = Step::kRecording;
                return;
            case PA_STREAM_FAILED:
                // The error is read through the stream, so it is printed before lose releases it.
                std::fprintf(stderr, "Corvane: the recording's stream failed: %s\n",
                             pa().strerror(pa().context_errno(pa().stream_get_context(stream))));
                input->lose();
                return;
            default:
                return;
        }
    }
    // Takes all that is queued, not just one fragment. Peek has three answers: data, a hole (bytes
    // but no pointer), or zero bytes when the queue is empty, which ends the loop without a drop.
    static void on_readable(pa_stream* stream, std::size_t, void* self) {
        auto* input = static_cast<PulseInput*>(self);
        if (stream != input->stream_ || input->step_ != Step::kRecording) return;
        // The server's silence for a hole in the stream.
        static const std::array<std::uint8_t, 512> kSilence = [] {
            std::array<std::uint8_t, 512> silence{};
            // 128 is the midpoint of unsigned 8-bit samples; zero would be full negative swing.
            silence.fill(128);
            return silence;
        }();
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa().stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            if (data) {
                input->callbacks_.capture(std::span(static_cast<const std::uint8_t*>(data), bytes));
            } else {
                // Fills the hole at its full length so that the recording keeps its timing: 1200
                // bytes go out as 512, 512 and 176.
                for (std::size_t left = bytes; left > 0;) {
                    std::size_t count = std::min(left, kSilence.size());
                    input->callbacks_.capture(std::span(kSilence.data(), count));
                    left -= count;
                }
            }
            // Moves the stream on past what was peeked, a hole included; without it the next peek
            // would return the same fragment.
            pa().stream_drop(stream);
        }
    }
    static void on_start_timeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* input = static_cast<PulseInput*>(self);
        if (input->step_ == Step::kWaiting || input->step_ == Step::kConnecting) {
            std::fprintf(stderr, "Corvane: the sound server did not open the microphone in time\n");
            input->lose();
        }
    }

    // Ends the run without telling the owner; lose adds the callback.
    void end_run() {
        server_->cancel(timer_);
        PulseServer::release(stream_);
        step_ = Step::kNone;
    }
    // The run is ended first, so the step is already kNone when the owner hears of it. The
    // callback runs with the loop's lock held.
    void lose() {
        end_run();
        callbacks_.lost();
    }

    std::shared_ptr<PulseServer> server_;
    InputCallbacks callbacks_;
    int rate_hz_ = 8000;
    bool open_ = false;  // main thread
    // Under the loop's lock:
    Step step_ = Step::kNone;
    pa_stream* stream_ = nullptr;
    pa_time_event* timer_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioInput> make_pulse_input() {
    return std::make_unique<PulseInput>();
}

}  // namespace card
