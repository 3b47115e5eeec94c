// Voice files: ReadVoiceData through the file name dialog, WriteVoiceData
// as ".VOC" and ".SND", New with the save question; byte-exact round trips
// and every failure with its message, over a temporary tree.  Reads that
// come short are provoked through a kernel file and through fanotify.

#include "voice_file_test.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <thread>

#include "full_disk.h"

namespace {

using corvane_test::FullDisk;
using corvane_test::read_file;
using corvane_test::write_file;
using voice_file_test::Block;
using voice_file_test::Bytes;
using voice_file_test::OpenDescriptors;
using voice_file_test::Samples;
using voice_file_test::SaveAnswer;
using voice_file_test::VocFile;
using voice_file_test::VoiceBlock;
using voice_file_test::operator+;

class VoiceFiles : public voice_file_test::VoiceFiles {
protected:
    // The image a ".SND" file of these samples gives, saved as ".VOC" with
    // the time constant tc.
    static Bytes WrappedSnd(const Bytes& samples, BYTE tc) {
        return VocFile(VoiceBlock(tc, 0, samples)) + Bytes{0};
    }
    // The names in the temporary directory: a save must leave no
    // temporary file behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

constexpr UINT kErrorFlags = MB_OK | MB_ICONSTOP;

// ---------------------------------------------------------------------------
// Round trips.

TEST_F(VoiceFiles, SndOfNSamplesSavesAsNBytesOrAsAVocOfNPlus33) {
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{65502}}) {
        SCOPED_TRACE(std::to_string(n) + " samples");
        const Bytes samples = Samples(n);
        write_file("in.snd", samples);
        ASSERT_EQ(Open("in.snd", false), 1);
        // The user sets 11111 Hz: the image's own time constant changes.
        spDataBlockHeader->sr = 166;
        lSamplingRate = 11111;
        bDataSaved = 0;

        ASSERT_EQ(SaveAs("out.snd", false), 1);
        EXPECT_EQ(bDataSaved, 1);
        EXPECT_EQ(read_file("out.snd"), samples);
        bDataSaved = 0;
        ASSERT_EQ(SaveAs("out.voc", true), 1);
        EXPECT_EQ(bDataSaved, 1);
        const Bytes voc = read_file("out.voc");
        ASSERT_EQ(voc.size(), n + 33);
        EXPECT_EQ(voc, WrappedSnd(samples, 166));
        EXPECT_EQ(voc[22] | voc[23] << 8, 0x010A);
        EXPECT_EQ(voc[24] | voc[25] << 8, 0x1129);
        EXPECT_EQ(static_cast<std::size_t>(voc[27] | voc[28] << 8 | voc[29] << 16), n + 2);

        // Opened again, the ".SND" knows no rate: 8000 Hz, format 0.
        New();
        ASSERT_EQ(Open("out.snd", false), 1);
        EXPECT_EQ(lSamplingRate, 8000);
        EXPECT_EQ(bPackingFormat, 0);
        EXPECT_EQ(Image(32, n), samples);
        New();
        ASSERT_EQ(Open("out.voc", true), 1);
        EXPECT_EQ(lSamplingRate, 11111);
        EXPECT_EQ(Image(0, n + 33), voc);
        New();
        EXPECT_EQ(dos::block_count(), 0u);
    }
    EXPECT_EQ(host.message_boxes().size(), 0u);
}

TEST_F(VoiceFiles, VocOpenedAndSavedAgainGivesBackItsBytesWithTheSettingsLastSet) {
    Bytes offset30 = VocFile(VoiceBlock(131, 0, Samples(300)) + Bytes{0});
    offset30[20] = 30;  // four bytes of the header's own after it
    offset30.insert(offset30.begin() + 26, {0xEE, 0xEE, 0xEE, 0xEE});
    // A voice block that fills the largest file: 65,535 bytes in all.
    const Bytes largest = VocFile(VoiceBlock(166, 0, Samples(65535 - 26 - 6 - 1))) + Bytes{0};
    ASSERT_EQ(largest.size(), 65535u);
    struct {
        const char* what;
        Bytes file;
        LONG rate_after_open;  // 0: the rate stays what it was
    } cases[] = {
        {"one voice block", VocFile(VoiceBlock(131, 0, Samples(500)) + Bytes{0}), 8000},
        {"voice and continuation blocks",
         VocFile(VoiceBlock(156, 0, Samples(200)) + Block(2, Samples(300, 2)) + Block(2, Samples(50, 3)) + Bytes{0}),
         10000},
        {"no terminator", VocFile(VoiceBlock(131, 0, Samples(64))), 8000},
        {"first block after a longer header", offset30, 8000},
        {"the largest file, 65,535 bytes", largest, 11111},
        {"extended block first", VocFile(Block(8, {0x83, 0xFF, 0, 0}) + VoiceBlock(131, 0, Samples(100)) + Bytes{0}),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("in.voc", c.file);
        lSamplingRate = 12048;
        bPackingFormat = 7;
        ASSERT_EQ(Open("in.voc", true), 1);
        EXPECT_EQ(lFileLength, static_cast<LONG>(c.file.size()));
        EXPECT_EQ(Image(0, c.file.size()), c.file);
        EXPECT_EQ(lSamplingRate, c.rate_after_open ? c.rate_after_open : 12048);
        Bytes expected = c.file;
        if (spDataBlockHeader->BlkType == 1) {
            // The rate and packing as the user last set them.
            spDataBlockHeader->sr = 173;
            spDataBlockHeader->DataAttr1 = 1;
            WORD at = spDataBlockHeader.offset();
            expected[at + 4] = 173;
            expected[at + 5] = 1;
        }
        bDataSaved = 0;
        ASSERT_EQ(SaveAs("again.voc", true), 1);
        EXPECT_EQ(read_file("again.voc"), expected);
        EXPECT_EQ(bDataSaved, 1);
        New();
    }
    EXPECT_EQ(host.message_boxes().size(), 0u);
}

// A ".SND" save writes the voice: the first block's samples and those of
// the continuation blocks that follow it (ffmpeg cuts every voice it writes
// into them), each only as far as the file holds it; a ".VOC" save writes
// the file as it was read.
TEST_F(VoiceFiles, VocSavedAsSndWritesItsFirstBlockAndTheContinuationsAfterIt) {
    const Bytes a = Samples(200), b = Samples(300, 2), c = Samples(7, 3);
    // A continuation block whose length says 300 bytes, of which the file
    // holds the first 40.
    const Bytes cut = Bytes{2, 44, 1, 0} + Bytes(b.begin(), b.begin() + 40);
    struct Case {
        const char* what;
        Bytes blocks;
        Bytes saved;
    } cases[] = {
        {"continuations", VoiceBlock(156, 0, a) + Block(2, b) + Block(2, c) + Bytes{0}, a + b + c},
        {"one block alone", VoiceBlock(156, 0, a) + Bytes{0}, a},
        {"an empty continuation between", VoiceBlock(156, 0, a) + Block(2, {}) + Block(2, c) + Bytes{0},
         a + c},
        {"a marker ends the voice", VoiceBlock(156, 0, a) + Block(4, {1, 0}) + Block(2, b) + Bytes{0}, a},
        {"a silence ends the voice",
         VoiceBlock(156, 0, a) + Block(3, {9, 0, 156}) + Block(2, b) + Bytes{0}, a},
        {"another voice block ends it", VoiceBlock(156, 0, a) + VoiceBlock(156, 0, b) + Bytes{0}, a},
        {"no terminator", VoiceBlock(156, 0, a) + Block(2, c), a + c},
        {"a continuation cut off by the file's end", VoiceBlock(156, 0, a) + cut, a + Bytes(b.begin(), b.begin() + 40)},
        {"a continuation header cut off", VoiceBlock(156, 0, a) + Bytes{2, 9}, a},
        {"a voice block without samples and a continuation", VoiceBlock(156, 0, {}) + Block(2, c) + Bytes{0},
         c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Bytes file = VocFile(k.blocks);
        write_file("in.voc", file);
        ASSERT_EQ(Open("in.voc", true), 1);
        ASSERT_EQ(SaveAs("voice.snd", false), 1);
        EXPECT_EQ(read_file("voice.snd"), k.saved);
        bDataSaved = 0;
        ASSERT_EQ(SaveAs("again.voc", true), 1);
        EXPECT_EQ(read_file("again.voc"), file);
        New();
    }
    EXPECT_EQ(host.message_boxes().size(), 0u);
}

TEST_F(VoiceFiles, TheLargestVoiceInContinuationsSavesWholeAsSnd) {
    // A ".VOC" file of 65,535 bytes: a voice block and continuations of
    // 4,000 samples each up to the end (the last one cut off by it).
    Bytes blocks = VoiceBlock(131, 0, Samples(4000));
    Bytes voice = Samples(4000);
    for (unsigned k = 2; 26 + blocks.size() + 4 + 4000 <= 65535; ++k) {
        const Bytes more = Samples(4000, k);
        blocks = blocks + Block(2, more);
        voice = voice + more;
    }
    const std::size_t left = 65535 - 26 - blocks.size() - 4;
    const Bytes last = Samples(left, 99);
    blocks = blocks + Bytes{2, 0xA0, 0x0F, 0} + last;
    voice = voice + last;
    ASSERT_EQ(VocFile(blocks).size(), 65535u);
    write_file("big.voc", VocFile(blocks));
    ASSERT_EQ(Open("big.voc", true), 1);
    ASSERT_EQ(SaveAs("big.snd", false), 1);
    EXPECT_EQ(read_file("big.snd"), voice);
    EXPECT_LE(voice.size(), 65503u);
    // And it opens again as the ".SND" it is.
    ASSERT_EQ(Open("big.snd", false), 1);
    EXPECT_EQ(Image(32, static_cast<WORD>(voice.size())), voice);
}

// ---------------------------------------------------------------------------
// The limits of one segment.

TEST_F(VoiceFiles, LargestSndKeepsItsBlockHeaderAndEndsAtTheSegmentsLastByte) {
    const Bytes samples = Samples(65503);
    write_file("max.snd", samples);
    ASSERT_EQ(Open("max.snd", false), 1);
    EXPECT_EQ(dos::block_size(wDataSelector), 65536u);
    EXPECT_EQ(static_cast<BYTE>(spDataBlockHeader->sr), 131);
    EXPECT_EQ(static_cast<WORD>(spDataBlockHeader->LoBlkLength), 65505);
    EXPECT_EQ(Image(32, 65503), samples);
    EXPECT_EQ(Image(65535, 1), Bytes{0});
    ASSERT_EQ(SaveAs("max-again.snd", false), 1);
    EXPECT_EQ(read_file("max-again.snd"), samples);
    // As ".VOC" it would be 65,536 bytes: more than one transfer, and more
    // than the program could open again.
    bDataSaved = 0;
    EXPECT_EQ(SaveAs("max.voc", true), 0);
    ExpectBox(0, "File max.voc is too large!", "Corvane Error", kErrorFlags);
    EXPECT_FALSE(std::filesystem::exists("max.voc"));
    EXPECT_EQ(bDataSaved, 0);
}

TEST_F(VoiceFiles, FilesBeyondOneSegmentAreRefusedBeforeAnythingIsAllocated) {
    struct {
        const char* name;
        bool voc;
        std::size_t bytes;
    } cases[] = {
        {"big.voc", true, 65536},
        {"big.voc", true, 200000},
        {"big.snd", false, 65504},
        {"wrap.snd", false, 65534},  // its terminator would land on sr
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.bytes) + " bytes");
        // An earlier image, which the Open command's New releases first.
        write_file("small.snd", Samples(10));
        ASSERT_EQ(Open("small.snd", false), 1);
        write_file(c.name, Bytes(c.bytes, 0x80));
        const std::size_t boxes = host.message_boxes().size();
        const int descriptors = OpenDescriptors();
        New();
        ChooseInDialog(c.name, c.voc);
        EXPECT_EQ(ReadVoiceData(), 0);
        ExpectBox(boxes, std::string("File ") + c.name + " is too large!", "Corvane Error", kErrorFlags);
        EXPECT_EQ(dos::block_count(), 0u);
        EXPECT_EQ(dos::allocated_bytes(), 0u);
        EXPECT_EQ(bDataFileLoaded, 0);
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

// ---------------------------------------------------------------------------
// Loading that does not go through.

TEST_F(VoiceFiles, CancelledDialogReadsNothingAndSaysNothing) {
    write_file("take.voc", VocFile(Bytes{0}));
    host.on_dialog("OPENFILE", [](HWND dialog) { platform::click_button(GetDlgItem(dialog, IDCANCEL)); });
    std::strcpy(szFileName, "before.voc");
    EXPECT_EQ(ReadVoiceData(), 0);
    EXPECT_EQ(bOpen, 1);
    EXPECT_EQ(dos::block_count(), 0u);
    EXPECT_EQ(host.message_boxes().size(), 0u);
    EXPECT_STREQ(szFileName, "before.voc");
}

TEST_F(VoiceFiles, DialogThatCannotBeCreatedReadsNothing) {
    hInst = 0;  // no module holds "OPENFILE"
    EXPECT_EQ(ReadVoiceData(), 0);
    EXPECT_EQ(dos::block_count(), 0u);
    EXPECT_EQ(host.message_boxes().size(), 0u);
}

TEST_F(VoiceFiles, SearchSpecIsTheCurrentDirectoryWithOurSeparatorDoubledAtTheRoot) {
    // Without the dialog's module the search spec stays as the loader built it.
    const HINSTANCE program = hInst;
    hInst = 0;
    ReadVoiceData();
    EXPECT_EQ(std::string(szFileSpec), root + "*.voc");
    ASSERT_EQ(::chdir("/"), 0);
    ReadVoiceData();
    EXPECT_STREQ(szFileSpec, "//*.voc");
    // The dialog lists the root from it.
    hInst = program;
    std::string shown;
    host.on_dialog("OPENFILE", [&shown](HWND dialog) {
        char text[PATHCHARS];
        GetDlgItemText(dialog, IDC_FILEDIR, text, sizeof text);
        shown = text;
        platform::click_button(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(ReadVoiceData(), 0);
    EXPECT_EQ(shown, "/");
    EXPECT_EQ(host.message_boxes().size(), 0u);
}

TEST_F(VoiceFiles, FileGoneAfterTheDialogIsPromptedForAndThenReported) {
    write_file("gone.voc", VocFile(Bytes{0}));
    ChooseInDialog("gone.voc", true);
    WhenDialogEnds([] { std::filesystem::remove("gone.voc"); });
    host.answer_message_boxes({IDRETRY, IDCANCEL});
    const int descriptors = OpenDescriptors();
    EXPECT_EQ(ReadVoiceData(), 0);
    ASSERT_EQ(host.message_boxes().size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(host.message_boxes()[i].text, "Cannot find file " + root + "gone.voc.");
        EXPECT_EQ(host.message_boxes()[i].flags & MB_TYPEMASK, MB_RETRYCANCEL);
    }
    ExpectBox(2, "Error opening file gone.voc", "Corvane Error", kErrorFlags);
    EXPECT_EQ(dos::block_count(), 0u);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(VoiceFiles, NoDosMemoryIsReportedAndTheFileClosed) {
    for (bool voc : {true, false}) {
        SCOPED_TRACE(voc ? ".VOC" : ".SND");
        const char* name = voc ? "take.voc" : "take.snd";
        write_file(name, voc ? VocFile(VoiceBlock(131, 0, Samples(1000)) + Bytes{0}) : Samples(1000));
        dos::set_allocation_limit(1000);  // less than either image
        const std::size_t boxes = host.message_boxes().size();
        const int descriptors = OpenDescriptors();
        ChooseInDialog(name, voc);
        EXPECT_EQ(ReadVoiceData(), 0);
        ExpectBox(boxes, "No DOS memory available!", "Corvane Error", kErrorFlags);
        EXPECT_EQ(dos::block_count(), 0u);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        dos::set_allocation_limit(SIZE_MAX);
    }
}

TEST_F(VoiceFiles, ReadThatBringsLessThanTheFilesLengthIsReportedAndReleased) {
    // A kernel attribute file: its length says a page, a read brings a few
    // bytes, as from a file that shrank between the length and the read.
    const char* kShortFile = "/sys/kernel/uevent_seqnum";
    struct stat st;
    if (::stat(kShortFile, &st) != 0 || st.st_size <= static_cast<off_t>(read_file(kShortFile).size()))
        GTEST_SKIP() << kShortFile << " does not read short here";
    const int descriptors = OpenDescriptors();
    ChooseInDialog(kShortFile, false);
    EXPECT_EQ(ReadVoiceData(), 0);
    ExpectBox(0, "Error reading file uevent_seqnum", "Corvane Error", kErrorFlags);
    EXPECT_EQ(dos::block_count(), 0u);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

// Stands between one file and its readers through fanotify's permission
// events (which need root): every read waits for it.  Before the read
// numbered `at_read` (from 1) it shrinks the file to `shrink_to` bytes, or
// refuses that read when there is no size.  Its thread only answers events.
class ReadGate {
public:
    ReadGate(const char* path, int at_read, std::optional<off_t> shrink_to)
        : at_read_(at_read), shrink_to_(shrink_to) {
        file_ = ::open(path, O_WRONLY | O_CLOEXEC);
        fan_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        if (file_ < 0 || fan_ < 0 || stop_ < 0 || ::fanotify_mark(fan_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path) != 0)
            return;
        thread_ = std::thread([this] { Serve(); });
    }
    ~ReadGate() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            if (::write(stop_, &one, sizeof one) == sizeof one) thread_.join();
            else thread_.detach();
        }
        for (int fd : {file_, fan_, stop_})
            if (fd >= 0) ::close(fd);
    }
    bool watching() const { return thread_.joinable(); }
    int reads() const { return reads_.load(); }

private:
    void Serve() {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[] = {{fan_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            ssize_t n = ::read(fan_, buffer, sizeof buffer);
            if (n <= 0) continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (; FAN_EVENT_OK(event, n); event = FAN_EVENT_NEXT(event, n)) {
                if (event->fd < 0) continue;
                bool deny = false;
                if ((event->mask & FAN_ACCESS_PERM) && ++reads_ == at_read_) {
                    if (shrink_to_) deny = ::ftruncate(file_, *shrink_to_) != 0;
                    else deny = true;
                }
                const fanotify_response answer{event->fd, deny ? __u32{FAN_DENY} : __u32{FAN_ALLOW}};
                if (::write(fan_, &answer, sizeof answer) < 0) return;
                ::close(event->fd);
            }
        }
    }
    const int at_read_;
    const std::optional<off_t> shrink_to_;
    int file_ = -1;
    int fan_ = -1;
    int stop_ = -1;
    std::atomic<int> reads_{0};
    std::thread thread_;
};

// The largest file goes in two pieces, 32,768 bytes and then 32,767: each
// must be checked, the second as much as the first.
TEST_F(VoiceFiles, LargestVocThatReadsShortOrFailsInEitherPieceIsReportedAndReleased) {
    const Bytes largest = VocFile(VoiceBlock(166, 0, Samples(65535 - 26 - 6 - 1))) + Bytes{0};
    ASSERT_EQ(largest.size(), 65535u);
    struct {
        const char* what;
        int at_read;
        std::optional<off_t> shrink_to;  // else that read fails
        int reads;  // the read calls made; a short one is tried again until one brings nothing
    } cases[] = {
        {"shrinks after its length was taken", 1, 40000, 3},
        {"shrinks to its first piece", 1, 32768, 2},
        {"shrinks between the pieces", 2, 40000, 3},
        {"its second piece fails", 2, std::nullopt, 2},
        {"its first piece fails", 1, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("largest.voc", largest);
        const std::size_t boxes = host.message_boxes().size();
        const int descriptors = OpenDescriptors();
        {
            ReadGate gate("largest.voc", c.at_read, c.shrink_to);
            if (!gate.watching()) GTEST_SKIP() << "no fanotify permission events here (they need root)";
            ChooseInDialog("largest.voc", true);
            EXPECT_EQ(ReadVoiceData(), 0);
            EXPECT_EQ(gate.reads(), c.reads) << "the fault came where the case says";
        }
        ExpectBox(boxes, "Error reading file largest.voc", "Corvane Error", kErrorFlags);
        EXPECT_EQ(dos::block_count(), 0u);
        EXPECT_EQ(bDataFileLoaded, 0);
        EXPECT_EQ(OpenDescriptors(), descriptors) << "the file was closed";
    }
    // Unhindered, the same file loads whole in those two reads.
    write_file("largest.voc", largest);
    ReadGate gate("largest.voc", 0, std::nullopt);
    ASSERT_EQ(Open("largest.voc", true), 1);
    EXPECT_EQ(gate.reads(), 2);
    EXPECT_EQ(Image(0, largest.size()), largest);
}

TEST_F(VoiceFiles, VocCutInsideItsHeaderIsReadThenRejected) {
    const Bytes whole = VocFile(VoiceBlock(131, 0, Samples(10)));
    write_file("cut.voc", Bytes(whole.begin(), whole.begin() + 20));
    ChooseInDialog("cut.voc", true);
    ASSERT_EQ(ReadVoiceData(), 1);
    EXPECT_EQ(lFileLength, 20);
    EXPECT_EQ(SetPointers(), 0);
    ExpectBox(0, "Bad file header block!", "Corvane Error", MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(dos::block_count(), 0u);
}

// ---------------------------------------------------------------------------
// Saving that does not go through: the image and the old file stay.

class FailedSaves : public VoiceFiles {
protected:
    void SetUp() override {
        VoiceFiles::SetUp();
        write_file("take.snd", Samples(10000));
        ASSERT_EQ(Open("take.snd", false), 1);
        bDataSaved = 0;
        image_ = Image(0, 10033);
    }
    // The save failed with this message and changed nothing.
    void ExpectNothingChanged(const std::string& message) {
        ExpectBox(host.message_boxes().size() - 1, message, "Corvane Error", kErrorFlags);
        EXPECT_EQ(bDataSaved, 0);
        EXPECT_EQ(dos::lock_count(wDataSelector), 1);
        EXPECT_EQ(Image(0, 10033), image_);
    }
    Bytes image_;
};

TEST_F(FailedSaves, AReadOnlyFileIsNotOpened) {
    const Bytes old = {1, 2, 3};
    for (bool voc : {true, false}) {
        write_file("ro.voc", old);
        ::chmod("ro.voc", 0444);  // refused for every user, root too
        EXPECT_EQ(SaveAs("ro.voc", voc), 0);
        ExpectNothingChanged("Error opening file ro.voc");
        EXPECT_EQ(read_file("ro.voc"), old);
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ro.voc", "take.snd"}));
}

// A name that is there as something other than a file is told in one box
// that says what it is; nothing is written and the thing stays as it was.
TEST_F(FailedSaves, ANameThatIsNoFileIsToldWhatItIs) {
    ASSERT_EQ(::mkfifo("pipe.voc", 0644), 0);
    std::filesystem::create_directory("folder.voc");
    std::filesystem::create_symlink("loop.voc", "loop.voc");
    std::filesystem::create_symlink("/dev/null", "null.voc");
    struct Case {
        const char* name;
        const char* said;
    } cases[] = {
        {"pipe.voc", "pipe.voc is a pipe, not a file!"},
        {"folder.voc", "folder.voc is a directory, not a file!"},
        {"loop.voc", "loop.voc is a link that leads to no file!"},
        {"null.voc", "null.voc is a device, not a file!"},
    };
    for (const Case& c : cases) {
        for (bool voc : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (voc ? " as .VOC" : " as .SND"));
            const std::size_t boxes = host.message_boxes().size();
            EXPECT_EQ(SaveAs(c.name, voc), 0);
            EXPECT_EQ(host.message_boxes().size(), boxes + 1) << "one box";
            ExpectNothingChanged(c.said);
        }
    }
    EXPECT_EQ(std::filesystem::status("pipe.voc").type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_empty("folder.voc"));
    EXPECT_TRUE(std::filesystem::is_symlink("loop.voc"));
}

TEST_F(FailedSaves, ADirectoryThatIsNotThereIsNotMade) {
    std::strcpy(szFilePath, (root + "nowhere/").c_str());
    std::strcpy(szFileName, "new.voc");
    bVocFile = 1;
    EXPECT_EQ(WriteVoiceData(), 0);
    ExpectNothingChanged("Error opening file new.voc");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
}

TEST_F(FailedSaves, AReadOnlyDirectoryTakesNoNewFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in a read-only directory";
    std::filesystem::create_directory("locked");
    ::chmod("locked", 0555);
    std::strcpy(szFilePath, (root + "locked/").c_str());
    std::strcpy(szFileName, "new.voc");
    bVocFile = 1;
    EXPECT_EQ(WriteVoiceData(), 0);
    ExpectNothingChanged("Error opening file new.voc");
    EXPECT_TRUE(std::filesystem::is_empty("locked"));
}

TEST_F(FailedSaves, AFullDiskKeepsTheOldFileAndLeavesNothingBehind) {
    const Bytes old = Samples(100, 9);
    for (bool voc : {true, false}) {
        SCOPED_TRACE(voc ? ".VOC" : ".SND");
        write_file("keep.voc", old);
        {
            FullDisk full(4096);  // the write comes up short of 10,000 bytes
            EXPECT_EQ(SaveAs("keep.voc", voc), 0);
        }
        ExpectNothingChanged("Error writing file keep.voc");
        EXPECT_EQ(read_file("keep.voc"), old);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"keep.voc", "take.snd"}));
    }
}

TEST_F(VoiceFiles, SndFromANonVoiceFirstBlockIsRefusedBeforeTheFileIsTouched) {
    // First an image with a voice block, so bpDataBytes points somewhere.
    write_file("voice.snd", Samples(50));
    ASSERT_EQ(Open("voice.snd", false), 1);
    New();
    write_file("ext.voc", VocFile(Block(8, {0x83, 0xFF, 0, 0}) + VoiceBlock(131, 0, Samples(100)) + Bytes{0}));
    ASSERT_EQ(Open("ext.voc", true), 1);
    write_file("out.snd", {4, 5, 6});
    bDataSaved = 0;
    EXPECT_EQ(SaveAs("out.snd", false), 0);
    ExpectBox(0, "No voice data to save as .SND!", "Corvane Error", kErrorFlags);
    EXPECT_EQ(read_file("out.snd"), (Bytes{4, 5, 6}));
    EXPECT_EQ(bDataSaved, 0);
    // As ".VOC" it saves whole.
    EXPECT_EQ(SaveAs("out.voc", true), 1);
    EXPECT_EQ(read_file("out.voc"), read_file("ext.voc"));
}

// ---------------------------------------------------------------------------
// New and its question.

TEST_F(VoiceFiles, NewAsksOnlyAboutAnUnsavedImageAndDoesWhatTheAnswerSays) {
    struct {
        const char* what;
        int loaded;
        int saved;
        std::optional<int> answer;  // the question is asked when set
        SaveAnswer save;
        bool save_sent;
        int cancel;
        bool released;
        const char* save_message;  // shown by the Save that failed
    } cases[] = {
        {"saved image", 1, 1, {}, SaveAnswer::Saves, false, 0, true, nullptr},
        {"Yes, and Save saves", 1, 0, IDYES, SaveAnswer::Saves, true, 0, true, nullptr},
        {"Yes, and Save fails", 1, 0, IDYES, SaveAnswer::Fails, true, 1, false, "Error opening file take.voc"},
        {"Yes, and Save is cancelled", 1, 0, IDYES, SaveAnswer::Cancels, true, 1, false, nullptr},
        {"No", 1, 0, IDNO, SaveAnswer::Saves, false, 0, true, nullptr},
        {"Cancel", 1, 0, IDCANCEL, SaveAnswer::Saves, false, 1, false, nullptr},
        {"no image, settings changed", 0, 0, {}, SaveAnswer::Saves, false, 0, true, nullptr},
    };
    const Bytes file = VocFile(VoiceBlock(131, 0, Samples(300)) + Bytes{0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("take.voc", file);
        ::chmod("take.voc", c.save == SaveAnswer::Fails ? 0444 : 0644);
        if (c.loaded) {
            ASSERT_EQ(Open("take.voc", true), 1);
            spDataBlockHeader->sr = 166;  // the change the question is about
        }
        bDataSaved = c.saved;
        bCancel = 1;  // New starts afresh
        save_answer = c.save;
        commands.clear();
        const std::size_t boxes = host.message_boxes().size();
        if (c.answer) host.answer_message_boxes({*c.answer});

        New();

        std::size_t next = boxes;
        if (c.answer) ExpectBox(next++, "File take.voc not saved. Save now?", "Corvane", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (c.save_message) ExpectBox(next++, c.save_message, "Corvane Error", kErrorFlags);
        EXPECT_EQ(host.message_boxes().size(), next);
        EXPECT_EQ(commands, c.save_sent ? std::vector<WPARAM>{IDM_SAVE} : std::vector<WPARAM>{});
        EXPECT_EQ(bCancel, c.cancel);
        EXPECT_EQ(bDataFileLoaded, c.released ? 0 : 1);
        EXPECT_EQ(dos::block_count(), c.released ? 0u : 1u);
        EXPECT_EQ(bDataSaved, c.save_sent && c.cancel == 0 ? 1 : c.saved);
        const Bytes on_disk = read_file("take.voc");
        EXPECT_EQ(on_disk[30], c.save_sent && c.cancel == 0 ? 166 : 131);
        ::chmod("take.voc", 0644);
        if (!c.released) {
            bDataSaved = 1;
            New();
        }
        ASSERT_EQ(dos::block_count(), 0u);
    }
}

}  // namespace
