/*
 * Keeps one connection to the sound server, with the libpulse loop thread that drives it, and
 * shares it among the devices that register as clients. Work on the context runs under the loop's
 * lock: callbacks on the loop's thread hold it already, other threads take a Lock. connect starts
 * a context without waiting; on_context_state then tells the clients the outcome and wakes any
 * thread blocked in wait. query_output_format builds on these to block until the format is known,
 * either on the early thread or in the caller of find_output_format, which joins the early thread
 * first so that the two never overlap.
 */
#include "pulse_server.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace card {
namespace {

// How long the card waits for the server at Init: a server that does not
// answer in this time is taken for none.
constexpr pa_usec_t kConnectUsec = 2 * PA_USEC_PER_SEC;
// Bounds each of the two queries by itself, so finding the format can block for up to 2 + 1 + 1 =
// 4 s.
constexpr pa_usec_t kQueryUsec = PA_USEC_PER_SEC;

// The library, loaded when first called for (not before main).
const PulseLibrary& pa() {
    return pulse();
}

// An unconnected context counts as failed too, along with a failed or terminated one; the states
// on the way to ready do not.
bool failed(pa_context_state_t state) {
    return !PA_CONTEXT_IS_GOOD(state);
}

}  // namespace

// Needs a running loop, so ensure_loop must have succeeded first. Not for use in callbacks: the
// loop's thread may not take its own lock.
PulseServer::Lock::Lock(PulseServer& server) : loop_(server.loop_) {
    pa().threaded_mainloop_lock(loop_);
}

PulseServer::Lock::~Lock() {
    pa().threaded_mainloop_unlock(loop_);
}

std::shared_ptr<PulseServer> PulseServer::get() {
    // A weak hold: the connection goes with its last owner, and the next call makes a new one.
    static std::weak_ptr<PulseServer> shared;
    std::shared_ptr<PulseServer> server = shared.lock();
    if (!server) {
        server.reset(new PulseServer);
        shared = server;
    }
    return server;
}

PulseServer::~PulseServer() {
    // The early thread works on this object, so it must end before anything is taken down.
    if (early_.joinable()) early_.join();
    if (!loop_) return;
    {
        // The inner scope gives the lock back before the stop below, which waits for the loop's
        // thread; that thread needs the lock to finish.
        Lock lock(*this);
        if (context_) {
            // Cleared first, or the disconnect would report its own termination to the clients.
            pa().context_set_state_callback(context_, nullptr, nullptr);
            pa().context_disconnect(context_);
            pa().context_unref(context_);
            context_ = nullptr;
        }
    }
    pa().threaded_mainloop_stop(loop_);
    pa().threaded_mainloop_free(loop_);
}

void PulseServer::start_early() {
    // Does nothing while an early answer is still running or not yet collected.
    if (early_.joinable() || early_pending_) return;
    early_pending_ = true;
    early_ = std::thread([this] { early_format_ = query_output_format(); });
}

std::optional<OutputFormat> PulseServer::find_output_format() {
    if (early_.joinable()) early_.join();
    // The early answer, even a failed one, is handed out once; later calls ask the server again
    // and so see a changed default sink.
    if (early_pending_) {
        early_pending_ = false;
        return early_format_;
    }
    return query_output_format();
}

bool PulseServer::usable() {
    // Without the join both threads could find no loop and each make one. True means that the loop
    // runs, not that a server answers.
    if (early_.joinable()) early_.join();
    return ensure_loop();
}

bool PulseServer::ensure_loop() {
    if (loop_) return true;
    if (!pa().loaded()) {
        std::fprintf(stderr, "Corvane: no sound: %s\n", pa().missing.c_str());
        return false;
    }
    loop_ = pa().threaded_mainloop_new();
    // The loop's thread takes the caller's signal mask: with every signal
    // blocked there, a program's Ctrl+C always reaches its own thread.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    if (loop_ && pa().threaded_mainloop_start(loop_) < 0) {
        pa().threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return loop_ != nullptr;
}

pa_context* PulseServer::context() {
    connect();
    // Null while the connection is still on its way; clients then hear through context_ready or
    // context_lost.
    return context_ && pa().context_get_state(context_) == PA_CONTEXT_READY ? context_ : nullptr;
}

void PulseServer::connect() {
    if (context_) {
        // A context connects only once, so a dead one is replaced, while one still good is left
        // alone. This makes repeated calls harmless.
        if (!failed(pa().context_get_state(context_))) return;  // ready, or on its way
        pa().context_set_state_callback(context_, nullptr, nullptr);
        pa().context_unref(context_);
        context_ = nullptr;
    }
    pa_proplist* properties = pa().proplist_new();
    pa().proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Corvane");
    pa().proplist_sets(properties, PA_PROP_APPLICATION_ID, "corvane");
    pa().proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "corvane");
    context_ = pa().context_new_with_proplist(pa().threaded_mainloop_get_api(loop_), "Corvane", properties);
    pa().proplist_free(properties);
    if (!context_) return;
    pa().context_set_state_callback(context_, &PulseServer::on_context_state, this);
    // No server of our own: a desktop without one has no sound.
    if (pa().context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        std::fprintf(stderr, "Corvane: no sound server: %s\n",
                     pa().strerror(pa().context_errno(context_)));
}

void PulseServer::on_context_state(pa_context* context, void* self) {
    auto* server = static_cast<PulseServer*>(self);
    // Other contexts are ignored, so that a replaced one cannot speak for the current one.
    if (context != server->context_) return;
    const pa_context_state_t state = pa().context_get_state(context);
    // A client's call may remove none but itself; the copy stays whole.
    std::vector<Client*> clients = server->clients_;
    if (state == PA_CONTEXT_READY) {
        for (Client* client : clients) client->context_ready(context);
    } else if (failed(state)) {
        for (Client* client : clients) client->context_lost();
    }
    // Sent at every state change; waiters test their own condition again.
    pa().threaded_mainloop_signal(server->loop_, 0);
}

void PulseServer::add_client(Client* client) {
    clients_.push_back(client);
}

void PulseServer::remove_client(Client* client) {
    std::erase(clients_, client);
}

// One shot, and 0 means the loop's next turn. The event stays allocated after it fires, so its
// owner must still pass it to cancel.
pa_time_event* PulseServer::after(pa_usec_t usec, pa_time_event_cb_t callback, void* userdata) {
    if (!context_) return nullptr;
    return pa().context_rttime_new(context_, pa().rtclock_now() + usec, callback, userdata);
}

void PulseServer::cancel(pa_time_event*& event) {
    if (!event) return;
    pa_mainloop_api* api = pa().threaded_mainloop_get_api(loop_);
    api->time_free(event);
    event = nullptr;
}

namespace {

// A released stream that was still being made: ended once it is.
void end_when_made(pa_stream* stream, void*) {
    // Runs twice for a stream that comes up: at ready it disconnects, and at terminated it drops
    // the last hold. One that fails goes straight to the second branch.
    const pa_stream_state_t state = pa().stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        pa().stream_disconnect(stream);  // TERMINATED follows
    } else if (!PA_STREAM_IS_GOOD(state)) {
        pa().stream_set_state_callback(stream, nullptr, nullptr);
        pa().stream_unref(stream);
    }
}

}  // namespace

void PulseServer::release(pa_stream*& stream) {
    if (!stream) return;
    pa().stream_set_write_callback(stream, nullptr, nullptr);
    pa().stream_set_read_callback(stream, nullptr, nullptr);
    // A stream still being made cannot be disconnected yet. The callback gets no userdata, since
    // the former owner may be gone by then.
    if (pa().stream_get_state(stream) == PA_STREAM_CREATING) {
        // Our hold passes to the callback, which lets it go at the end.
        pa().stream_set_state_callback(stream, &end_when_made, nullptr);
    } else {
        pa().stream_set_state_callback(stream, nullptr, nullptr);
        if (pa().stream_get_state(stream) == PA_STREAM_READY) pa().stream_disconnect(stream);
        pa().stream_unref(stream);
    }
    stream = nullptr;
}

// Call with the lock held, off the loop's thread: threaded_mainloop_wait gives the lock up while
// it sleeps, which lets callbacks run. It has no time limit of its own, hence the timer that
// signals. If no timer can be made, it returns at once with what done says.
template <class Done>
bool PulseServer::wait(Done done, pa_usec_t usec) {
    struct Timeout {
        pa_threaded_mainloop* loop;
        bool passed = false;
    } timeout{loop_};
    pa_time_event* event = after(
        usec,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
            auto* t = static_cast<Timeout*>(userdata);
            t->passed = true;
            pa().threaded_mainloop_signal(t->loop, 0);
        },
        &timeout);
    while (event && !done() && !timeout.passed) pa().threaded_mainloop_wait(loop_);
    // Must come before the return, as the event points at timeout on this stack.
    cancel(event);
    return done();
}

std::optional<OutputFormat> PulseServer::query_output_format() {
    if (!ensure_loop()) return std::nullopt;
    Lock lock(*this);
    connect();
    if (!context_) return std::nullopt;
    auto state = [this] { return pa().context_get_state(context_); };
    wait([&] { return state() == PA_CONTEXT_READY || failed(state()); }, kConnectUsec);
    if (state() != PA_CONTEXT_READY) {
        std::fprintf(stderr, "Corvane: no sound server: %s\n",
                     failed(state()) ? pa().strerror(pa().context_errno(context_)) : "it does not answer");
        return std::nullopt;
    }
    // The server's default sink, then its format.
    struct Query {
        pa_threaded_mainloop* loop;
        bool done = false;
        std::string sink;
        std::optional<OutputFormat> format;
    } query{loop_, false, {}, {}};
    auto run = [&](pa_operation* operation) {
        if (!operation) return;
        // A lost context also ends the wait, since no reply would come.
        wait([&] { return query.done || state() != PA_CONTEXT_READY; }, kQueryUsec);
        // A reply that comes later must find nothing to write to.
        if (!query.done) pa().operation_cancel(operation);
        pa().operation_unref(operation);
    };
    run(pa().context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            // On an error info is null: sink stays empty, but done is still set so the wait ends.
            if (info && info->default_sink_name) q->sink = info->default_sink_name;
            q->done = true;
            pa().threaded_mainloop_signal(q->loop, 0);
        },
        &query));
    if (query.sink.empty()) {
        std::fprintf(stderr, "Corvane: the sound server has no output\n");
        return std::nullopt;
    }
    // Left true, it would end the second wait before its reply came.
    query.done = false;
    run(pa().context_get_sink_info_by_name(
        context_, query.sink.c_str(),
        [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
            auto* q = static_cast<Query*>(userdata);
            // Called once with the sink and again with eol set, or with a negative eol on error;
            // that last call sets done.
            if (eol == 0 && info) {
                // A 6-channel sink at 384000 Hz gives 2 channels at 192000 Hz, while stereo at
                // 44100 Hz passes unchanged.
                const int channels = std::clamp<int>(info->sample_spec.channels, 1, 2);
                const int rate_hz = std::clamp<int>(static_cast<int>(info->sample_spec.rate), 8000, 192000);
                q->format = OutputFormat{rate_hz, channels};
                return;  // the end of the list follows
            }
            q->done = true;
            pa().threaded_mainloop_signal(q->loop, 0);
        },
        &query));
    if (!query.format) std::fprintf(stderr, "Corvane: the sound server's output \"%s\" is not there\n", query.sink.c_str());
    return query.format;
}

}  // namespace card
