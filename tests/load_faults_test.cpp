// Voice files that fail while the program loads or saves them, beyond the
// cases of voice_file_test.cpp: the chosen name turning into a directory,
// a FIFO or a dangling link once the dialog has ended; a file this user
// may not read, and a directory this user may not write in (run as an
// unprivileged user in a child, since root reads and writes anyway), with
// a file there this user may write over; and a file rewritten to other
// lengths while the program reads it.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "full_disk.h"
#include "voice_file_test.h"

namespace {

using corvane_test::FullDisk;
using corvane_test::read_file;
using corvane_test::write_file;
using voice_file_test::Bytes;
using voice_file_test::OpenDescriptors;
using voice_file_test::Samples;
using voice_file_test::VocFile;
using voice_file_test::VoiceBlock;
using voice_file_test::operator+;

constexpr UINT kErrorFlags = MB_OK | MB_ICONSTOP;

class LoadFaults : public voice_file_test::VoiceFiles {
protected:
    // Runs `check` in a child as the unprivileged user "nobody"; the child
    // answers what went wrong, or nothing.  Skips when there is no such
    // user, or when this process cannot change to it.
    void AsNobody(const std::function<std::string()>& check) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody";
        if (::geteuid() != 0 && ::geteuid() != nobody->pw_uid) GTEST_SKIP() << "cannot become nobody";
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            std::string failure;
            if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
                failure = "could not become nobody";
            else
                try {
                    failure = check();
                } catch (const std::exception& e) {
                    // The child must never go back into the test runner.
                    failure = std::string("threw: ") + e.what();
                }
            if (::write(pipe_fds[1], failure.data(), failure.size()) < 0) _exit(2);
            _exit(failure.empty() ? 0 : 1);
        }
        ::close(pipe_fds[1]);
        std::string failure;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, n);
        ::close(pipe_fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // The last box shown, as text.
    std::string LastBox() const {
        return host.message_boxes().empty() ? "" : host.message_boxes().back().text;
    }
};

// A name that became something other than a file between the dialog and
// the read is told in one box that says what it is, not taken for a
// missing file to be asked for.
TEST_F(LoadFaults, ANameThatIsNoLongerAFileIsToldInOneBoxAndLeavesNothing) {
    struct Case {
        const char* what;
        std::function<void(const char*)> make;
        const char* said;
    } cases[] = {
        {"a directory", [](const char* name) { std::filesystem::create_directory(name); },
         "take.voc is a directory, not a file!"},
        // Opening a FIFO with no writer would wait for ever.
        {"a FIFO", [](const char* name) { ASSERT_EQ(::mkfifo(name, 0644), 0); }, "take.voc is a pipe, not a file!"},
        {"a dangling link", [](const char* name) { std::filesystem::create_symlink("nowhere.voc", name); },
         "take.voc is a link that leads to no file!"},
        {"a link that loops", [](const char* name) { std::filesystem::create_symlink(name, name); },
         "take.voc is a link that leads to no file!"},
        {"a link to a device", [](const char* name) { std::filesystem::create_symlink("/dev/null", name); },
         "take.voc is a device, not a file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("take.voc", VocFile(VoiceBlock(131, 0, Samples(100)) + Bytes{0}));
        ChooseInDialog("take.voc", true);
        WhenDialogEnds([&c] {
            std::filesystem::remove("take.voc");
            c.make("take.voc");
        });
        // Escape closes any box: a prompt for a missing file as Cancel.
        host.answer_message_boxes({platform::DialogKey::Escape});
        const int descriptors = OpenDescriptors();
        const std::size_t boxes = host.message_boxes().size();
        EXPECT_EQ(ReadVoiceData(), 0);
        ASSERT_EQ(host.message_boxes().size(), boxes + 1) << "one box";
        ExpectBox(boxes, c.said, "Corvane Error", kErrorFlags);
        EXPECT_EQ(dos::block_count(), 0u);
        EXPECT_EQ(bDataFileLoaded, 0);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        std::filesystem::remove_all("take.voc");
    }
}

TEST_F(LoadFaults, AFileThisUserMayNotReadIsReported) {
    write_file("secret.voc", VocFile(VoiceBlock(131, 0, Samples(100)) + Bytes{0}));
    ::chmod("secret.voc", 0200);
    AsNobody([this]() -> std::string {
        ChooseInDialog("secret.voc", true);
        if (ReadVoiceData() != 0) return "an unreadable file was read";
        if (LastBox() != "Error opening file secret.voc") return "said \"" + LastBox() + "\"";
        if (dos::block_count() != 0) return "a DOS block was left";
        return "";
    });
}

TEST_F(LoadFaults, ASaveIntoADirectoryThisUserMayNotWriteKeepsTheImageAndTheOldFile) {
    write_file("take.snd", Samples(500));
    ASSERT_EQ(Open("take.snd", false), 1);
    bDataSaved = 0;
    const Bytes image = Image(0, 533);
    const Bytes old = Samples(40, 3);
    std::filesystem::create_directory("locked");
    write_file("locked/old.voc", old);
    // Not this user's to write, whoever runs the suite (a file it may
    // write is saved over in place: the test after this one).
    ::chmod("locked/old.voc", 0444);
    ::chmod("locked", 0555);
    AsNobody([&]() -> std::string {
        for (const char* name : {"new.voc", "old.voc"}) {
            std::strcpy(szFilePath, (root + "locked/").c_str());
            std::strcpy(szFileName, name);
            bVocFile = 1;
            if (WriteVoiceData() != 0) return std::string("the save of ") + name + " went through";
            if (LastBox().rfind("Error", 0) != 0) return "said \"" + LastBox() + "\"";
            if (bDataSaved != 0) return "the image counts as saved";
            if (Image(0, 533) != image) return "the image changed";
        }
        return "";
    });
    EXPECT_EQ(read_file("locked/old.voc"), old) << "the file that was there keeps its bytes";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("locked")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"old.voc"}) << "nothing is left behind";
}

// Where no temporary file can be made, a file this user may write is saved
// over in place: a save that goes through leaves the new bytes, one cut
// short by a full disk puts the old bytes back.
TEST_F(LoadFaults, ASaveOverAWritableFileInADirectoryThisUserMayNotWriteReplacesItOrKeepsItsOldBytes) {
    write_file("take.snd", Samples(10000));
    ASSERT_EQ(Open("take.snd", false), 1);
    const Bytes image = Image(0, 10033);
    const Bytes samples = Samples(10000);
    const Bytes old = Samples(900, 4);
    const passwd* nobody = ::getpwnam("nobody");
    struct {
        const char* what;
        bool voc;
        rlim_t limit_bytes;  // 0 for none
        bool saves;
    } cases[] = {
        {".VOC cut short by a full disk", true, 4096, false},
        {".SND cut short by a full disk", false, 4096, false},
        {".VOC that goes through", true, 0, true},
        {".SND that goes through", false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directory("locked");
        ::chmod("locked", 0755);
        write_file("locked/old.voc", old);
        ::chmod("locked/old.voc", 0644);
        if (nobody && ::geteuid() == 0) {
            ASSERT_EQ(::chown("locked/old.voc", nobody->pw_uid, nobody->pw_gid), 0);
        }
        ::chmod("locked", 0555);
        bDataSaved = 0;
        AsNobody([&]() -> std::string {
            std::strcpy(szFilePath, (root + "locked/").c_str());
            std::strcpy(szFileName, "old.voc");
            bVocFile = c.voc ? 1 : 0;
            const std::size_t boxes = host.message_boxes().size();
            int saved = 0;
            {
                std::optional<FullDisk> full;
                if (c.limit_bytes) full.emplace(c.limit_bytes);
                saved = WriteVoiceData();
            }
            if (saved != (c.saves ? 1 : 0)) return std::string("WriteVoiceData answered ") + std::to_string(saved);
            if (c.saves && host.message_boxes().size() != boxes) return "said \"" + LastBox() + "\"";
            if (!c.saves && LastBox() != "Error writing file old.voc") return "said \"" + LastBox() + "\"";
            if (bDataSaved != (c.saves ? 1 : 0)) return "bDataSaved is " + std::to_string(bDataSaved);
            if (Image(0, 10033) != image) return "the image changed";
            return "";
        });
        const Bytes expected = !c.saves ? old : c.voc ? image : samples;
        EXPECT_EQ(read_file("locked/old.voc"), expected) << (c.saves ? "the new bytes" : "the old bytes");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("locked"))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"old.voc"}) << "nothing is left behind";
        ::chmod("locked", 0755);
        std::filesystem::remove_all("locked");
    }
}

// Rewrites the file in place, over and over, between a long and a short
// version: every load sees one of them, or a mixture cut at any byte.
class Rewriter {
public:
    Rewriter(const char* path, Bytes long_version, Bytes short_version)
        : thread_([this, path, a = std::move(long_version), b = std::move(short_version)] {
              int fd = ::open(path, O_WRONLY);
              for (bool flip = false; fd >= 0 && !stop_.load(); flip = !flip) {
                  const Bytes& version = flip ? b : a;
                  if (::ftruncate(fd, static_cast<off_t>(version.size())) != 0) break;
                  if (::pwrite(fd, version.data(), version.size(), 0) < 0) break;
                  rewrites_.fetch_add(1);
              }
              if (fd >= 0) ::close(fd);
          }) {}
    ~Rewriter() {
        stop_.store(true);
        thread_.join();
    }
    long rewrites() const { return rewrites_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> rewrites_{0};
    std::thread thread_;
};

TEST_F(LoadFaults, AFileChangingSizeWhileReadLoadsWholeOrIsReportedAndReleased) {
    const Bytes long_version = VocFile(VoiceBlock(131, 0, Samples(20000)) + Bytes{0});
    const Bytes short_version = VocFile(VoiceBlock(131, 0, Samples(300, 5)) + Bytes{0});
    write_file("moving.voc", long_version);
    int loaded = 0, refused = 0;
    {
        Rewriter rewriter("moving.voc", long_version, short_version);
        while (rewriter.rewrites() == 0) std::this_thread::yield();
        const int descriptors = OpenDescriptors();  // the rewriter's among them
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::size_t boxes = host.message_boxes().size();
            if (Open("moving.voc", true) == 1) {
                ++loaded;
                ASSERT_TRUE(lFileLength == static_cast<LONG>(long_version.size()) ||
                            lFileLength == static_cast<LONG>(short_version.size()))
                    << lFileLength;
                EXPECT_EQ(dos::block_count(), 1u);
            } else {
                ++refused;
                ASSERT_GT(host.message_boxes().size(), boxes) << "a refused file is reported";
                EXPECT_EQ(dos::block_count(), 0u) << "and released";
            }
            New();
            ASSERT_EQ(dos::block_count(), 0u);
            EXPECT_EQ(OpenDescriptors(), descriptors);
        }
    }
    RecordProperty("loaded", loaded);
    RecordProperty("refused", refused);
}

}  // namespace
