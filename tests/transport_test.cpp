// The transport on the headless host: Play, Stop, Record, Pause, Start,
// WM_TIMER and WM_CLOSE through the main window's procedure, with a voice
// driver of the test's own that logs every call and keeps the status word
// as a card would.  First the decisions as a table of the pure function,
// then every state against every event through the real handlers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "driver/ct_voice.h"
#include "driver/transport.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/dialog_input.h"
#include "platform/input.h"
#include "platform/realmode.h"
#include "platform/window_view.h"
#include "program_fixture.h"
#include "resources/dialog_templates.h"
#include "resources/resources.h"
#include "state/shared.h"
#include "voice/voice_image.h"

namespace {

// One driver call as the test's driver saw it.  `ax` is compared only for
// the speaker, whose argument is its meaning.
struct Call {
    // A logged call holds AX masked to 0 through 0xFFFF, so the default of -1 equals no logged
    // value. An expected speaker call must therefore give its argument, while for other functions
    // it may be left out.
    WORD function = 0;
    int ax = -1;
    bool operator==(const Call& other) const {
        return function == other.function && (function != ctvoice::kSpeaker || ax == other.ax);
    }
};
std::ostream& operator<<(std::ostream& os, const Call& c) {
    os << c.function;
    if (c.function == ctvoice::kSpeaker) os << (c.ax ? "(on)" : "(off)");
    return os;
}
std::string Show(const std::vector<Call>& calls) {
    std::ostringstream out;
    out << "[";
    for (std::size_t i = 0; i < calls.size(); ++i) out << (i ? " " : "") << calls[i];
    return out.str() + "]";
}
// The number in each name is the driver function as the TransportStep table below writes it, so
// {11, 8} there and {Continue11, Stop8} here mean the same sequence.
const Call Play6{ctvoice::kOutputVoice}, Record7{ctvoice::kInputVoice}, Stop8{ctvoice::kStopVoice},
    Pause10{ctvoice::kPauseVoice}, Continue11{ctvoice::kContinueVoice},
    SpeakerOn{ctvoice::kSpeaker, 1}, SpeakerOff{ctvoice::kSpeaker, 0};

// ---------------------------------------------------------------------------
// The decisions alone.

TEST(TransportStep, DecidesTheDriverCallsAndTheFlagFromTheFlagsAndStatus) {
    // The five values after the event are the inputs: record, started, status, paused, loaded. The
    // rest is the expected step. "Stop paused", for instance, has status 1 and paused 1 and gives
    // calls 11 then 8 with the flag cleared, whereas "Close paused" gives 8 alone and leaves the
    // flag at 1.
    struct Case {
        const char* name;
        TRANSPORTEVENT event;
        int record, started;
        WORD status;
        int paused, loaded;
        std::vector<WORD> calls;
        int paused_after, no_voice, recording_stop, start;
    } cases[] = {
        {"Play with an image", TE_PLAY, 0, 0, 0, 0, 1, {6}, 0, 0, 0, 0},
        {"Play without an image", TE_PLAY, 0, 0, 0, 0, 0, {}, 0, 1, 0, 0},
        {"Play while paused keeps bPaused", TE_PLAY, 0, 0, 1, 1, 1, {6}, 1, 0, 0, 0},
        {"Play while armed (no image yet)", TE_PLAY, 1, 0, 0, 0, 0, {}, 0, 1, 0, 0},
        {"Stop idle", TE_STOP, 0, 0, 0, 0, 1, {}, 0, 0, 0, 0},
        {"Stop idle, stale bPaused stays", TE_STOP, 0, 0, 0, 1, 1, {}, 1, 0, 0, 0},
        {"Stop playing", TE_STOP, 0, 0, 1, 0, 1, {8}, 0, 0, 0, 0},
        {"Stop paused", TE_STOP, 0, 0, 1, 1, 1, {11, 8}, 0, 0, 0, 0},
        {"Stop armed", TE_STOP, 1, 0, 0, 0, 0, {}, 0, 0, 1, 0},
        {"Stop recording", TE_STOP, 1, 1, 1, 0, 0, {}, 0, 0, 1, 0},
        {"Pause idle", TE_PAUSE, 0, 0, 0, 0, 1, {}, 0, 0, 0, 0},
        {"Pause idle, stale bPaused", TE_PAUSE, 0, 0, 0, 1, 1, {}, 1, 0, 0, 0},
        {"Pause playing", TE_PAUSE, 0, 0, 1, 0, 1, {10}, 1, 0, 0, 0},
        {"Pause paused", TE_PAUSE, 0, 0, 1, 1, 1, {11}, 0, 0, 0, 0},
        {"Pause recording", TE_PAUSE, 1, 1, 1, 0, 0, {}, 0, 0, 0, 0},
        {"Start armed", TE_START, 1, 0, 0, 0, 0, {}, 0, 0, 0, 1},
        {"Start recording", TE_START, 1, 1, 1, 0, 0, {}, 0, 0, 0, 0},
        {"Start idle", TE_START, 0, 0, 0, 0, 1, {}, 0, 0, 0, 0},
        {"Close idle", TE_CLOSE, 0, 0, 0, 0, 1, {}, 0, 0, 0, 0},
        {"Close playing", TE_CLOSE, 0, 0, 1, 0, 1, {8}, 0, 0, 0, 0},
        {"Close paused: no 11", TE_CLOSE, 0, 0, 1, 1, 1, {8}, 1, 0, 0, 0},
        {"Close recording", TE_CLOSE, 1, 1, 1, 0, 0, {8}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TRANSPORTSTEP step =
            TransportStep(c.event, c.record, c.started, c.status, c.paused, c.loaded);
        // Only the first nCalls entries of wFunction belong to the step. Comparing them as a
        // vector checks the number and the order of the calls together.
        std::vector<WORD> calls(step.wFunction, step.wFunction + step.nCalls);
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(step.bPaused, c.paused_after) << c.name;
        EXPECT_EQ(step.bNoVoice, c.no_voice) << c.name;
        EXPECT_EQ(step.bRecordingStop, c.recording_stop) << c.name;
        EXPECT_EQ(step.bStartRecording, c.start) << c.name;
    }
}

TEST(TransportStep, RecordedSamplesFollowTheElapsedTimeUpToTheImage) {
    // The last row is the one that guards the conversion: 4,294,967.295 s at 12,000 Hz is about
    // 51.5 thousand million samples, more than a LONG holds, so the cap has to apply before the
    // result is narrowed.
    struct Case {
        DWORD elapsed_ms;
        LONG rate;
        LONG samples;
    } cases[] = {
        {1500, 11025, 16537},  // 16,537.5 truncated
        {1000, 8000, 8000},
        {1, 8000, 8},
        {0, 12000, 0},
        {999, 3906, 3902},  // 3,902.094
        // 8187 / 1000.0 lies just below 8.187: the division comes first.
        {8187, 8000, 65495},
        {8188, 8000, RECORD_SAMPLES_MAX},  // 65,504 is past the image
        {9000, 8000, RECORD_SAMPLES_MAX},  // 72,000
        {0xFFFFFFFF, 12000, RECORD_SAMPLES_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordedSamples(c.elapsed_ms, c.rate), c.samples)
            << c.elapsed_ms << " ms at " << c.rate << " Hz";
    // An image is the file header, one block header, the samples and a terminator byte. Everything
    // but the samples comes to the 33 bytes that the tests below add to or take from a length.
    EXPECT_EQ(RECORD_SAMPLES_MAX + VOC_HEADER_BYTES + VOICE_BLOCK_HEADER_BYTES + 1,
              RECORD_IMAGE_BYTES)
        << "the longest recording ends with its terminator on the image's last byte";
}

TEST(TransportStep, TheTimeLimitIsNineSeconds) {
    EXPECT_FALSE(RecordingTimeIsUp(0));
    EXPECT_FALSE(RecordingTimeIsUp(8999));
    // The limit is inclusive: exactly 9,000 ms already counts as up.
    EXPECT_TRUE(RecordingTimeIsUp(9000));
    EXPECT_TRUE(RecordingTimeIsUp(9100));
}

// ---------------------------------------------------------------------------
// The handlers through the main window.

enum class State { Idle, Playing, Paused, Armed, Recording, Closed };
const char* Name(State s) {
    switch (s) {
        case State::Idle: return "idle";
        case State::Playing: return "playing";
        case State::Paused: return "paused";
        case State::Armed: return "armed";
        case State::Recording: return "recording";
        case State::Closed: return "closed";
    }
    return "?";
}

// Runs the real program window against a driver played by a lambda. Enter brings the program into
// a state, Command sends it an event, and the log in calls together with ExpectState tells what
// came of it. The status word is the link between both sides: the lambda writes it and the
// handlers decide by it.
class Transport : public corvane_test::ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Forget();
        // The answering function must be in place before OpenProgramWindow, because opening the
        // window already makes the initialise call that is checked below.
        AnswerDriverCalls([this](platform::RealModeRegisters& regs) {
            WORD function = static_cast<WORD>(regs.ebx);
            calls.push_back({function, static_cast<int>(regs.eax & 0xFFFF)});
            // The registers are copied before the answer changes them, so blocks shows what the
            // program passed in, not what it got back.
            blocks.push_back(regs);
            // Initialise is answered with zero in AX. The upper half of EAX is left as it came.
            if (function == ctvoice::kInitialise) regs.eax &= 0xFFFF0000u;
            // Only output, input and stop touch the status word. Pause and continue leave it at 1,
            // so a paused voice still counts as running, and bPaused alone tells the two apart.
            if (function == ctvoice::kOutputVoice || function == ctvoice::kInputVoice)
                SetStatus(1);
            if (function == ctvoice::kStopVoice) SetStatus(0);
        });
        PutDriverFile();

        ASSERT_NE(OpenProgramWindow(), 0);
        ASSERT_NE(dwDosMemoryDriver, 0u) << "the test's driver is loaded";
        ASSERT_EQ(calls, (std::vector<Call>{{ctvoice::kInitialise}}));
        // Drops the initialise call, so that a test's log starts empty.
        Forget();
    }

    // Writes into the loaded driver's own memory, so wDriverSelector must be valid: call it only
    // once the program window has loaded the driver.
    void SetStatus(WORD value) { MAKELP<WORD>(wDriverSelector, ctvoice::kStatusWordOffset)[0] = value; }
    void Forget() {
        calls.clear();
        blocks.clear();
    }
    // The message goes straight to the window procedure, so a command arrives even when its button
    // is disabled or its menu grayed. That is how the tables can try Play or Pause while a
    // recording is armed. The handler has finished when this returns; posted messages still wait
    // for Pump.
    void Command(WORD id) { SendMessage(hWnd, WM_COMMAND, id, 0); }

    // An image of n samples, as Open leaves it: loaded and saved.
    void LoadSnd(LONG n) {
        // The extra 33 bytes make room for the headers and the terminator around n samples.
        dwDosMemoryData = GlobalDosAlloc(static_cast<DWORD>(n + 33));
        ASSERT_NE(dwDosMemoryData, 0u);
        wDataSelector = LOWORD(dwDosMemoryData);
        hDosMemoryData = LockSegment(wDataSelector);
        lpVoiceData = MAKELP<char>(wDataSelector, 0);
        bVocFile = 0;
        // For this kind of image lFileLength counts the samples alone. After a recording it
        // includes the 33 bytes, as the tests below expect.
        lFileLength = n;
        // SetPointers takes no arguments and works from the globals, so the selector, the pointer
        // and the length have to be set first.
        ASSERT_EQ(SetPointers(), 1);
        bDataFileLoaded = 1;
        bDataSaved = 1;
        std::strcpy(szFileName, "Take1.SND");
    }

    // Brings the program into a state by the user's own commands.
    void Enter(State state) {
        // An image is loaded for armed and recording too, where Record then gives it up. As it is
        // marked saved, Record asks nothing on the way.
        LoadSnd(1000);
        switch (state) {
            case State::Idle:
                break;
            case State::Playing:
                Command(ID_PLAY);
                break;
            case State::Paused:
                Command(ID_PLAY);
                Command(ID_PAUSE);
                break;
            case State::Armed:
                Command(ID_RECORD);
                break;
            case State::Recording:
                Command(ID_RECORD);
                Command(ID_START);
                break;
            case State::Closed:
                FAIL() << "not a state to start from";
        }
        // Pending paints and posted messages are dealt with first and the log is emptied last, so
        // only the calls of the event under test remain in it.
        Pump();
        Forget();
    }

    // The buttons, menus and flags a state shows.
    void ExpectState(State state, const std::string& where) {
        // Nothing else can be looked at once the main window is gone, as the buttons and the menu
        // went with it.
        if (state == State::Closed) {
            EXPECT_FALSE(IsWindow(hWnd)) << where;
            return;
        }
        bool recording = state == State::Armed || state == State::Recording;
        auto start = platform::window_view(hwndbutton[4]);
        EXPECT_EQ(start->visible, recording) << where << ": Start shown";
        if (recording) {
            EXPECT_EQ(start->enabled, state == State::Armed) << where << ": Start enabled";
        }
        for (int i = 0; i < 4; i++) {
            // While armed, none of these four buttons works and Start is the only way on. While
            // recording, only button 1 does.
            bool enabled = !recording || (state == State::Recording && i == 1);
            EXPECT_EQ(platform::window_view(hwndbutton[i])->enabled, enabled)
                << where << ": button " << platform::window_view(hwndbutton[i])->text;
        }
        std::vector<platform::MenuItemView> bar = platform::menu_items(GetMenu(hWnd));
        ASSERT_EQ(bar.size(), 4u);
        for (int i = 0; i < 4; i++) {
            bool grayed = recording && i < 2;
            EXPECT_EQ((bar[i].state & MF_GRAYED) != 0, grayed) << where << ": menu " << bar[i].text;
        }
        // Checked in one direction only: outside a recording the scroll bar and the rate text may
        // be shown or not.
        if (recording) {
            EXPECT_FALSE(platform::window_view(hwndscroll)->visible) << where << ": scroll bar";
            EXPECT_FALSE(platform::window_view(hwndstatic)->visible) << where << ": rate text";
        }
        EXPECT_EQ(bRecord, recording ? 1 : 0) << where << ": bRecord";
        // Armed is the state where bRecord is set but the driver is not running yet, so the status
        // word is still 0 there. Paused counts as running.
        EXPECT_EQ(DriverStatus() != 0, state == State::Playing || state == State::Paused ||
                                           state == State::Recording)
            << where << ": status word";
        // Pause does nothing during a recording, so the flag has no meaning there and is left
        // unchecked.
        if (!recording) {
            EXPECT_EQ(bPaused, state == State::Paused ? 1 : 0) << where << ": bPaused";
        }
        EXPECT_EQ(bDataFileLoaded, recording ? 0 : 1) << where << ": bDataFileLoaded";
    }

    // Entry i of calls and entry i of blocks describe the same driver call. Forget clears both,
    // which keeps them in step.
    std::vector<Call> calls;
    std::vector<platform::RealModeRegisters> blocks;
};

// The time limit counts from dwTime, the start of the last recording (0
// before any).  Timer is a WM_TIMER 100 ms after the state was entered, on
// a clock that starts anew for each case, so short of the limit;
// TimerAtLimit one 9,000 ms after dwTime.
enum class Event { Play, Stop, Record, Pause, Start, Timer, TimerAtLimit, Close };
const char* Name(Event e) {
    switch (e) {
        case Event::Play: return "Play";
        case Event::Stop: return "Stop";
        case Event::Record: return "Record";
        case Event::Pause: return "Pause";
        case Event::Start: return "Start";
        case Event::Timer: return "WM_TIMER";
        case Event::TimerAtLimit: return "WM_TIMER at the limit";
        case Event::Close: return "WM_CLOSE";
    }
    return "?";
}

// Each row starts from a newly opened program, so no row depends on the one before. In the rows
// that go from armed or recording to armed by Record, the running recording is first stopped,
// which leaves an unsaved Untitled.VOC. That is why the save question appears, and answering No
// lets the new recording be armed.
TEST_F(Transport, EveryStateAnswersEveryEventAsItsTableSays) {
    const char* kNoVoice = "No voice data in memory!";
    const char* kSave = "File Untitled.VOC not saved. Save now?";
    struct Case {
        State from;
        Event event;
        std::vector<Call> calls;
        State to;
        const char* box = nullptr;  // the one message box shown, if any
    } cases[] = {
        {State::Idle, Event::Play, {Play6}, State::Playing},
        {State::Idle, Event::Stop, {}, State::Idle},
        {State::Idle, Event::Record, {}, State::Armed},
        {State::Idle, Event::Pause, {}, State::Idle},
        {State::Idle, Event::Start, {}, State::Idle},
        {State::Idle, Event::Timer, {}, State::Idle},
        {State::Idle, Event::TimerAtLimit, {}, State::Idle},
        {State::Idle, Event::Close, {SpeakerOff}, State::Closed},

        {State::Playing, Event::Play, {Play6}, State::Playing},
        {State::Playing, Event::Stop, {Stop8}, State::Idle},
        {State::Playing, Event::Record, {Stop8}, State::Armed},
        {State::Playing, Event::Pause, {Pause10}, State::Paused},
        {State::Playing, Event::Start, {}, State::Playing},
        {State::Playing, Event::Timer, {}, State::Playing},
        // The handler tests neither the timer's id nor bRecord: a timer
        // message this late sends Stop whatever runs.
        {State::Playing, Event::TimerAtLimit, {Stop8}, State::Idle},
        {State::Playing, Event::Close, {Stop8, SpeakerOff}, State::Closed},

        {State::Paused, Event::Play, {Play6}, State::Paused},
        {State::Paused, Event::Stop, {Continue11, Stop8}, State::Idle},
        {State::Paused, Event::Record, {Continue11, Stop8}, State::Armed},
        {State::Paused, Event::Pause, {Continue11}, State::Playing},
        {State::Paused, Event::Start, {}, State::Paused},
        {State::Paused, Event::Timer, {}, State::Paused},
        {State::Paused, Event::TimerAtLimit, {Continue11, Stop8}, State::Idle},
        {State::Paused, Event::Close, {Stop8, SpeakerOff}, State::Closed},

        {State::Armed, Event::Play, {}, State::Armed, kNoVoice},
        {State::Armed, Event::Stop, {Stop8, SpeakerOn}, State::Idle},
        {State::Armed, Event::Record, {Stop8, SpeakerOn}, State::Armed, kSave},
        {State::Armed, Event::Pause, {}, State::Armed},
        {State::Armed, Event::Start, {SpeakerOff, Record7}, State::Recording},
        {State::Armed, Event::Timer, {}, State::Armed},
        {State::Armed, Event::TimerAtLimit, {Stop8, SpeakerOn}, State::Idle},
        {State::Armed, Event::Close, {SpeakerOff}, State::Closed},

        {State::Recording, Event::Play, {}, State::Recording, kNoVoice},
        {State::Recording, Event::Stop, {Stop8, SpeakerOn}, State::Idle},
        {State::Recording, Event::Record, {Stop8, SpeakerOn}, State::Armed, kSave},
        {State::Recording, Event::Pause, {}, State::Recording},
        {State::Recording, Event::Start, {}, State::Recording},
        {State::Recording, Event::Timer, {}, State::Recording},
        {State::Recording, Event::TimerAtLimit, {Stop8, SpeakerOn}, State::Idle},
        {State::Recording, Event::Close, {Stop8, SpeakerOff}, State::Closed},
    };
    for (const Case& c : cases) {
        std::string where = std::string(Name(c.from)) + " + " + Name(c.event);
        SCOPED_TRACE(where);
        // The framework has already called SetUp once and will call TearDown once after the test.
        // Tearing down first keeps the calls in pairs. The clock is replaced in between, while no
        // program is running on it.
        TearDown();
        clock = platform::TestClock{};
        SetUp();
        Enter(c.from);
        // Only the boxes shown from here on belong to the event.
        std::size_t boxes = host->message_boxes().size();
        // The pointers can be compared because the rows use this very variable. The answer has to
        // be waiting before the command is sent, since the box is shown while the command runs.
        if (c.box == kSave) host->answer_message_boxes({IDNO});  // no saving
        clock.advance_ms(100);
        switch (c.event) {
            case Event::Play: Command(ID_PLAY); break;
            case Event::Stop: Command(ID_STOP); break;
            case Event::Record: Command(ID_RECORD); break;
            case Event::Pause: Command(ID_PAUSE); break;
            case Event::Start: Command(ID_START); break;
            case Event::Timer: SendMessage(hWnd, WM_TIMER, RECORD_TIMER_ID, 0); break;
            case Event::TimerAtLimit:
                // Sets the clock to an absolute time, so the 100 ms added above do not count. With
                // no recording made yet dwTime is 0 and the clock goes to 9,000; after Start it
                // goes to 9,000 ms past the start.
                clock.set_ms(dwTime + 9000);
                SendMessage(hWnd, WM_TIMER, RECORD_TIMER_ID, 0);
                break;
            case Event::Close: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        }
        Pump();
        EXPECT_EQ(calls, c.calls) << where << ": expected " << Show(c.calls) << ", got " << Show(calls);
        ExpectState(c.to, where);
        std::vector<std::string> shown;
        for (std::size_t i = boxes; i < host->message_boxes().size(); ++i)
            shown.push_back(host->message_boxes()[i].text);
        // Comparing whole lists also catches a second box, or one where none belongs.
        EXPECT_EQ(shown, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{})
            << where;
    }
}

TEST_F(Transport, PlayWithoutAVoiceCallsNothingAndSaysSo) {
    Command(ID_PLAY);
    EXPECT_TRUE(calls.empty()) << Show(calls);
    ASSERT_EQ(host->message_boxes().size(), 1u);
    const platform::ShownMessageBox& box = host->message_boxes()[0];
    EXPECT_EQ(box.text, "No voice data in memory!");
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_EQ(box.flags, UINT{MB_OK | MB_ICONEXCLAMATION});
    EXPECT_EQ(box.owner, hWnd);
}

TEST_F(Transport, PlayHandsTheDriverTheImagesFirstBlock) {
    LoadSnd(1000);
    Command(ID_PLAY);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(+blocks[0].ebx, DWORD{ctvoice::kOutputVoice});
    // GlobalDosAlloc returns the real-mode segment in the high word and the selector in the low
    // word. The driver runs in real mode, so it gets the segment, while the program itself reaches
    // the same memory through the selector.
    EXPECT_EQ(+blocks[0].es, HIWORD(dwDosMemoryData));
    // The offset skips the file header, so ES:DI points at the block header and not at the first
    // sample.
    EXPECT_EQ(+blocks[0].edi, DWORD{VOC_HEADER_BYTES});
    EXPECT_EQ(+blocks[0].eax, 0u);
}

TEST_F(Transport, PauseSequencesKeepTheFlagInStepWithTheDriver) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Call> calls;
        int paused;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    auto play = [this] { Command(ID_PLAY); };
    auto pause = [this] { Command(ID_PAUSE); };
    auto stop = [this] { Command(ID_STOP); };
    // Stands in for a voice that plays to its end: the status word drops to 0 without any call
    // from the program, so bPaused is not touched.
    auto voice_ends = [this] { SetStatus(0); };
    auto close = [this] { SendMessage(hWnd, WM_CLOSE, 0, 0); };
    // The third sequence is the least obvious. Play does not clear bPaused, and neither does the
    // end of the voice, so the flag is still 1 in the next playback. Its first Pause then sends 11
    // and clears the flag, and only the second one sends 10.
    const Sequence sequences[] = {
        {"Pause, Stop",
         {{"Play", play, {Play6}, 0}, {"Pause", pause, {Pause10}, 1}, {"Stop", stop, {Continue11, Stop8}, 0}}},
        {"Pause, Pause, Stop",
         {{"Play", play, {Play6}, 0},
          {"Pause", pause, {Pause10}, 1},
          {"Pause", pause, {Continue11}, 0},
          {"Stop", stop, {Stop8}, 0}}},
        {"Play while paused, the voice ends, a later playback's Pause continues",
         {{"Play", play, {Play6}, 0},
          {"Pause", pause, {Pause10}, 1},
          {"Play while paused", play, {Play6}, 1},
          {"the voice ends", voice_ends, {}, 1},
          {"Pause with nothing playing", pause, {}, 1},
          {"Play again", play, {Play6}, 1},
          {"Pause continues", pause, {Continue11}, 0},
          {"Pause pauses", pause, {Pause10}, 1}}},
        {"Stop and Pause with nothing playing",
         {{"Stop", stop, {}, 0}, {"Pause", pause, {}, 0}}},
        {"WM_CLOSE while paused",
         {{"Play", play, {Play6}, 0}, {"Pause", pause, {Pause10}, 1}, {"WM_CLOSE", close, {Stop8, SpeakerOff}, 1}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        TearDown();
        SetUp();
        LoadSnd(100);
        for (const Step& step : sequence.steps) {
            // Each step is compared with its own calls only, not with the sum of those before it.
            Forget();
            step.act();
            EXPECT_EQ(calls, step.calls)
                << step.what << ": expected " << Show(step.calls) << ", got " << Show(calls);
            EXPECT_EQ(bPaused, step.paused) << step.what;
        }
    }
}

TEST_F(Transport, RecordArmsAFreshImageAndShowsStart) {
    LoadSnd(1000);
    // Kept because Record puts the new image's selector in wDataSelector, and the old one is
    // needed to ask what became of the old block.
    WORD old_selector = wDataSelector;
    lSamplingRate = 8000;
    Command(ID_RECORD);
    EXPECT_EQ(dos::lock_count(old_selector), -1) << "the old image was released";
    EXPECT_EQ(dos::block_size(wDataSelector), std::size_t(RECORD_IMAGE_BYTES));
    EXPECT_EQ(bRecord, 1);
    EXPECT_EQ(bDataFileLoaded, 0);
    EXPECT_TRUE(platform::window_view(hWnd)->paint_pending) << "the window is invalidated";
    EXPECT_TRUE(calls.empty()) << Show(calls);
    ExpectState(State::Armed, "after Record");
}

TEST_F(Transport, RecordStopsWhereNewIsCancelled) {
    LoadSnd(1000);
    // An unsaved image is what makes Record ask before it throws the image away.
    bDataSaved = 0;
    Command(ID_PLAY);
    Forget();
    host->answer_message_boxes({IDCANCEL});
    Command(ID_RECORD);
    // Playback is stopped before the question is asked, so cancelling keeps the image but does not
    // bring the playback back.
    EXPECT_EQ(calls, (std::vector<Call>{Stop8})) << Show(calls);
    EXPECT_EQ(bRecord, 0);
    EXPECT_EQ(bDataFileLoaded, 1) << "the unsaved image stays";
    ExpectState(State::Idle, "after a cancelled Record");
}

TEST_F(Transport, RecordStopsWhereThereIsNoDosMemory) {
    LoadSnd(1000);
    // Leaves 1,000 bytes to spare. Even with the 1,033 bytes of the old image given back, that is
    // far less than a recording image takes.
    dos::set_allocation_limit(dos::allocated_bytes() + 1000);
    Command(ID_RECORD);
    ASSERT_EQ(host->message_boxes().size(), 1u);
    EXPECT_EQ(host->message_boxes()[0].text, "No DOS memory available!");
    EXPECT_EQ(bRecord, 0);
    EXPECT_TRUE(platform::window_view(hwndbutton[0])->enabled);
    EXPECT_FALSE(platform::window_view(hwndbutton[4])->visible);
}

// Settings > Data File while a recording is armed: the card records at the
// rate the block's time constant plays at, and the samples are counted at
// it, so the recording plays at the speed it was made.
TEST_F(Transport, ARateSetWhileArmedIsTheOneTheTimeConstantGives) {
    Command(ID_RECORD);
    Pump();
    // The dialog runs inside the command, so what is to be typed and clicked must be set up before
    // the command is sent.
    host->on_dialog("DATASETTINGS", [this](HWND dialog) {
        ASSERT_TRUE(platform::type_text(GetDlgItem(dialog, IDC_DATARATE), "11025"));
        host->then([dialog] { ASSERT_TRUE(platform::click_button(GetDlgItem(dialog, IDOK))); });
    });
    Command(IDM_DATAFILE);
    // The VOC time constant is 256 - 1,000,000 / rate in whole numbers. For 11,025 the division
    // gives 90, so the constant is 166, and back from it 1,000,000 / 90 is 11,111.
    EXPECT_EQ(lSamplingRate, 11111);
    Forget();
    Command(ID_START);
    // Start makes two calls, speaker off and then record, so blocks[1] is the record call.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(+blocks[1].eax, 11111u) << "the rate the card records at";
    EXPECT_EQ(spDataBlockHeader->sr, 166);
    clock.advance_ms(1500);
    Command(ID_STOP);
    // The block length is split into a low word and a high part, and it counts two bytes of block
    // data ahead of the samples. 1.5 s at 11,111 Hz is 16,666.5, cut to 16,666.
    EXPECT_EQ(MAKELONG(spDataBlockHeader->LoBlkLength, spDataBlockHeader->HiBlkLength) - 2, 16666)
        << "1.5 s of samples at 11,111 Hz";
}

TEST_F(Transport, StartDrawsRecordingTurnsTheSpeakerOffAndHandsTheDriverTheImage) {
    lSamplingRate = 22222;
    Command(ID_RECORD);
    Pump();
    // The pending paint was done by Pump and its drawing is cleared here, so the first text found
    // below is the one Start drew.
    host->drawing(hWnd).clear();
    Command(ID_START);
    EXPECT_EQ(lSamplingRate, 12000) << "the card records at no more than 12,000 Hz";
    // 1,000,000 / 12,000 is 83 in whole numbers, and 256 - 83 = 173. The constant therefore
    // follows the capped rate and not the 22,222 asked for.
    EXPECT_EQ(spDataBlockHeader->sr, 173);
    EXPECT_EQ(calls, (std::vector<Call>{SpeakerOff, Record7})) << Show(calls);
    ASSERT_EQ(blocks.size(), 2u);
    const platform::RealModeRegisters& regs = blocks[1];
    EXPECT_EQ(+regs.eax, 12000u);
    EXPECT_EQ(+regs.edx, 0u);
    EXPECT_EQ(+regs.ecx, DWORD(RECORD_SAMPLES_MAX)) << "the capacity reaches no further than the image";
    // The sample count is passed as 32 bits, high word in DX and low word in CX. It leaves out the
    // 33 bytes of headers and terminator, so a full recording cannot run past the block.
    EXPECT_EQ(DWORD(regs.edx) << 16 | regs.ecx, DWORD(RECORD_IMAGE_BYTES - 33));
    EXPECT_EQ(+regs.es, HIWORD(dwDosMemoryData));
    EXPECT_EQ(+regs.edi, DWORD{VOC_HEADER_BYTES});

    const auto& ops = host->drawing(hWnd).ops();
    auto text = std::find_if(ops.begin(), ops.end(), [](const platform::DrawOp& op) {
        return op.kind == platform::DrawOp::Kind::Text;
    });
    ASSERT_NE(text, ops.end());
    EXPECT_EQ(text->text, "Recording...");
    // The text has 12 characters, so starting 6 character widths left of the middle centres it.
    EXPECT_EQ(text->from.x, xsize / 2 - 6 * xchar);
    EXPECT_EQ(text->from.y, ysize * 3 / 4);
    EXPECT_EQ(host->drawing(hWnd).open_contexts(), 0) << "the context is released";
    EXPECT_EQ(platform::next_timer_due_ms(), clock.now_ms() + RECORD_TIMER_MS);
    ExpectState(State::Recording, "after Start");

    // The stop repaints the window, which takes the text away.
    Command(ID_STOP);
    EXPECT_TRUE(platform::window_view(hWnd)->paint_pending);
    EXPECT_EQ(lSamplingRate, 12000) << "the capped rate stays";
    EXPECT_FALSE(platform::next_timer_due_ms()) << "the timer is gone";
}

TEST_F(Transport, TheTimerStopsTheRecordingAtNineSecondsAndNotBefore) {
    lSamplingRate = 8000;
    Command(ID_RECORD);
    Command(ID_START);
    Forget();
    DWORD started = clock.now_ms();
    // Timer messages every 100 ms up to 8,999 ms change nothing.
    while (clock.now_ms() - started < 8900) {
        // Pump after every step lets the real timer message through 89 times, up to 8,900 ms.
        clock.advance_ms(100);
        Pump();
    }
    clock.set_ms(started + 8999);
    // The timer itself is not due again until 9,000 ms, so the message is sent by hand to try the
    // last millisecond before the limit.
    SendMessage(hWnd, WM_TIMER, RECORD_TIMER_ID, 0);
    EXPECT_EQ(bRecord, 1) << "8,999 ms";
    EXPECT_TRUE(calls.empty()) << Show(calls);
    clock.set_ms(started + 9000);
    Pump();  // the timer is due
    EXPECT_EQ(bRecord, 0) << "9,000 ms";
    EXPECT_EQ(calls, (std::vector<Call>{Stop8, SpeakerOn})) << Show(calls);
    ExpectState(State::Idle, "after the limit");
    EXPECT_EQ(lFileLength, RECORD_IMAGE_BYTES) << "72,000 samples reach the cap";
    // The length includes the two bytes ahead of the samples and still fits the low word, so the
    // high part stays 0.
    EXPECT_EQ(spDataBlockHeader->LoBlkLength, RECORD_SAMPLES_MAX + 2);
    EXPECT_EQ(spDataBlockHeader->HiBlkLength, 0);
    EXPECT_EQ(bpDataBytes[RECORD_SAMPLES_MAX], 0) << "the terminator on the image's last byte";
}

TEST_F(Transport, AStopWithoutAStartYieldsNoSamplesWhateverAnEarlierRecordingLeft) {
    // An earlier recording of 2 s.
    Command(ID_RECORD);
    Command(ID_START);
    clock.advance_ms(2000);
    Command(ID_STOP);
    ASSERT_EQ(lFileLength, 2 * 8000 + 33);
    // Marks the first recording as saved, so that the next Record does not stop to ask.
    bDataSaved = 1;
    // Armed, then stopped (as the Hardware command does) much later.
    Command(ID_RECORD);
    // If the start time of the earlier recording were still used, 7 s would have passed by the
    // Stop, which is 56,000 samples at 8,000 Hz. None is expected.
    clock.advance_ms(5000);
    Command(ID_STOP);
    EXPECT_EQ(lFileLength, 33);
    // A length of 2 is a block without samples, holding just the two bytes ahead of them.
    EXPECT_EQ(spDataBlockHeader->LoBlkLength, 2);
    EXPECT_EQ(bpDataBytes[0], 0) << "the terminator right after the header";
    EXPECT_EQ(bDataFileLoaded, 1);
    EXPECT_STREQ(szFileName, "Untitled.VOC");
}

TEST_F(Transport, AFailedTimerStillTimesTheRecordingFromItsStart) {
    // Every timer of the system taken.
    for (UINT id = 1; id <= 16; ++id) ASSERT_NE(SetTimer(hwndstatic, id, 1000, nullptr), 0u);
    Command(ID_RECORD);
    clock.advance_ms(4000);  // armed for a while first
    Command(ID_START);
    ASSERT_EQ(host->message_boxes().size(), 1u);
    EXPECT_EQ(host->message_boxes()[0].text, "Too many clocks or timers!");
    EXPECT_EQ(host->message_boxes()[0].caption, "Corvane Error");
    EXPECT_EQ(host->message_boxes()[0].flags, UINT{MB_OK | MB_ICONSTOP});
    ExpectState(State::Recording, "without its timer");
    clock.advance_ms(1500);
    Command(ID_STOP);
    // Counted from Record it would be 5.5 s, or 44,000 samples. From Start it is 12,000, and the
    // 33 bytes are added to that.
    EXPECT_EQ(lFileLength, 12000 + 33) << "1.5 s at 8,000 Hz, counted from Start";
}

TEST_F(Transport, TheRecordingStopMakesUntitledVoc) {
    // Set directly and not through the dialog, so the rate stays 11,025 and the samples are
    // counted at it, although the time constant is the same 166 as for 11,111.
    lSamplingRate = 11025;
    Command(ID_RECORD);
    Command(ID_START);
    EXPECT_EQ(spDataBlockHeader->sr, 166);
    clock.advance_ms(1500);
    Command(ID_STOP);
    // 1.5 s at 11,025 Hz gives 16,537 samples. Two more make the block length 16,539, and 33 more
    // than the samples make the file 16,570 bytes. The terminator sits right after the last
    // sample, at index 16,537.
    EXPECT_EQ(spDataBlockHeader->LoBlkLength, 16539);
    EXPECT_EQ(spDataBlockHeader->HiBlkLength, 0);
    EXPECT_EQ(spDataBlockHeader->BlkType, 1);
    EXPECT_EQ(lFileLength, 16570);
    // 128 is the middle, and so the silence, of unsigned 8-bit samples. The test's driver stores
    // no samples, so the value does not come from the driver.
    EXPECT_EQ(bpDataBytes[0], 128);
    EXPECT_EQ(bpDataBytes[16537], 0);
    EXPECT_STREQ(szFileName, "Untitled.VOC");
    EXPECT_EQ(bDataSaved, 0);
    EXPECT_EQ(bDataFileLoaded, 1);
    EXPECT_EQ(bRecord, 0);
    EXPECT_TRUE(platform::window_view(hwndscroll)->visible);
    EXPECT_TRUE(platform::window_view(hwndstatic)->visible);
    // Start is hidden again by now, but a later Record only has to show it if it is already
    // enabled.
    EXPECT_TRUE(platform::window_view(hwndbutton[4])->enabled) << "Start is ready for next time";
}

}  // namespace
