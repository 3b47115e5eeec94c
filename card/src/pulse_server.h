// The card's connection to the sound server: libpulse's threaded main
// loop, whose one thread is the card's audio thread, and one context on
// it, made anew when the last one failed (a server that went away and came
// back is found again at the next Play).  The output and the input share
// it.  Nothing here runs while nothing plays or records: the loop's thread
// sleeps in poll, and the server holds no stream of ours.
#pragma once

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "card/audio_device.h"
#include "pulse_library.h"

namespace card {

class PulseServer {
  public:
    // A device that needs the context for a run.  Both calls come on the
    // loop's thread, under the lock.
    class Client {
      public:
        virtual ~Client() = default;
        // A context is ready (a new one: streams on an older one are gone).
        virtual void context_ready(pa_context* context) = 0;
        // The context failed or ended: the server went away, or none came.
        virtual void context_lost() = 0;
    };

    // Holds the loop: callbacks do not run meanwhile.  Any thread but the
    // loop's own.
    class Lock {
      public:
        explicit Lock(PulseServer& server);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        pa_threaded_mainloop* loop_;
    };

    // The one connection of the process, made on first use.  Main thread.
    static std::shared_ptr<PulseServer> get();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Loads the library, connects and finds the output's format on a
    // thread of its own, while the program goes on with its start.  Main
    // thread, once, before anything else here.
    void start_early();
    // The default sink's format (its rate, at most two channels), waiting
    // a bounded while for the server; nothing when there is no library, no
    // server or no sink.  The first call takes the early start's answer.
    // Main thread, without the lock.
    std::optional<OutputFormat> find_output_format();

    // False when libpulse could not be loaded: no device can work.
    bool usable();

    // Under the lock.  The context when it is ready; otherwise nullptr,
    // and a connection is on its way (clients hear context_ready or
    // context_lost).  Main thread.
    pa_context* context();
    void add_client(Client* client);
    void remove_client(Client* client);
    // Under the lock: calls `callback` on the loop's thread after `usec`;
    // nullptr without a context.  The event is freed with cancel(), also
    // from inside its own callback.
    pa_time_event* after(pa_usec_t usec, pa_time_event_cb_t callback, void* userdata);
    void cancel(pa_time_event*& event);
    // Under the lock: ends a stream of ours at the server and lets it go;
    // none of its callbacks runs again.  A stream the server is still
    // making cannot be ended yet: it is ended as soon as it is made, so no
    // Stop right on a Play leaves a stream behind at the server.
    static void release(pa_stream*& stream);

  private:
    PulseServer() = default;
    // Creates and starts the loop once; false without the library.
    bool ensure_loop();
    // Under the lock: starts connecting unless a context is ready or on
    // its way; a failed one is let go first.
    void connect();
    // Under the lock, not on the loop's thread: waits until done() or
    // `usec` passed; done()'s answer.
    template <class Done>
    bool wait(Done done, pa_usec_t usec);
    std::optional<OutputFormat> query_output_format();
    static void on_context_state(pa_context* context, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;  // under the lock
    std::vector<Client*> clients_;   // under the lock
    std::thread early_;
    bool early_pending_ = false;  // main thread: the early answer is still to be taken
    std::optional<OutputFormat> early_format_;
};

}  // namespace card
