// Files: OpenFile's styles and bare-name search and its order, 16-bit
// transfers into DOS memory, and saves that cannot destroy the old file.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "full_disk.h"
#include "paths.h"
#include "platform/headless.h"
#include "test_support.h"
#include "win16.h"

namespace {

using corvane_test::read_file;
using corvane_test::TempDir;
using corvane_test::write_file;

// Fixture shared by the file tests, giving each one its own host, directory and OFSTRUCT. The
// tests create files by bare name and then list dir.path(), so they depend on TempDir making its
// directory the current one.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // Faults must arrive as exceptions here, because the test of a read past its block catches
        // dos::FaultError.
        dos::reset();
        dos::throw_on_fault();
    }
    platform::HeadlessHost host;
    TempDir dir;
    // Filled in again by each OpenFile, so szPathName and nErrCode have to be checked before the
    // next call.
    OFSTRUCT of;
};

TEST_F(Files, ReadsWholeFileIntoDosMemoryWithA16BitCount) {
    std::vector<unsigned char> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    write_file("take1.voc", bytes);
    HFILE h = OpenFile("take1.voc", &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(filelength(h), 1000);
    WORD sel = LOWORD(GlobalDosAlloc(1033));
    EXPECT_EQ(_lread(h, FarPtr<char>(sel, 32), 1001), 1000);  // asks for more than there is
    EXPECT_EQ(_lclose(h), 0);
    FarPtr<BYTE> image(sel, 0);
    EXPECT_EQ(static_cast<BYTE>(image[32]), bytes[0]);
    EXPECT_EQ(static_cast<BYTE>(image[32 + 999]), bytes[999]);
    // Fully qualified, so it names the file after a change of directory too.
    EXPECT_EQ(std::string(of.szPathName), (std::filesystem::current_path() / "take1.voc").string());
}

TEST_F(Files, ReadThatWouldPassTheBlockFaultsBeforeWritingAByte) {
    // The file really holds the 100 bytes asked for, so the fault comes from the 64-byte block and
    // not from a short file. The fill is nonzero so that even one stored byte would show.
    write_file("big.snd", std::vector<unsigned char>(100, 0xAB));
    HFILE h = OpenFile("big.snd", &of, OF_READ);
    WORD sel = LOWORD(GlobalDosAlloc(64));
    EXPECT_THROW(_lread(h, FarPtr<char>(sel, 0), 100), dos::FaultError);
    // Still the zero the block started with: the whole range is checked before anything is copied,
    // so 64 bytes that would have fitted are not stored either.
    EXPECT_EQ(static_cast<BYTE>(FarPtr<BYTE>(sel, 0)[0]), 0);
    _lclose(h);
}

TEST_F(Files, BareNamesAreFoundWithoutRegardToCaseExactCaseFirst) {
    write_file("CT-VOICE.DRV", {1});
    HFILE h = OpenFile("ct-voice.drv", &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), (std::filesystem::current_path() / "CT-VOICE.DRV").string());
    _lclose(h);
    write_file("ct-voice.drv", {2});
    h = OpenFile("ct-voice.drv", &of, OF_READ);
    char b = 0;
    _lread(h, &b, 1);
    EXPECT_EQ(b, 2);
    _lclose(h);
}

TEST_F(Files, BareNamesAreSearchedInTheDataDirectories) {
    std::filesystem::create_directories(dir.path() / "data/corvane");
    write_file(dir.path() / "data/corvane/ct-voice.drv", {3});
    // The current directory is searched too, so the test moves to an empty one where only the data
    // directory can supply the driver.
    std::filesystem::create_directory(dir.path() / "elsewhere");
    std::filesystem::current_path(dir.path() / "elsewhere");
    setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    HFILE h = OpenFile("ct-voice.drv", &of, OF_READ);
    // Cleared before the assertion, since a failing ASSERT returns from the test at once and would
    // leave the variable set for later tests.
    unsetenv("XDG_DATA_HOME");
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), (dir.path() / "data/corvane/ct-voice.drv").string());
    _lclose(h);
}

// The whole order, for each way the environment may name the places.
// share/corvane under the program's directory's parent is where an install
// with any prefix put the driver, whatever XDG_DATA_DIRS says.
TEST_F(Files, BareNamesAreSearchedInThisOrder) {
    // Two of the expected places depend on where the test binary itself lies, so they are worked
    // out from the running program's own link.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const std::string program_dir = program.parent_path().string();
    const std::string installed = (program.parent_path().parent_path() / "share/corvane").string();
    // Entries of the XDG variables get "/corvane" appended, while PATH entries are used as they
    // are: "/a:/b" gives /a/corvane and /b/corvane, but "/p1:/p2" gives /p1 and /p2. Empty entries
    // are dropped and do not stand for the current directory, so "::/p1:" gives /p1 alone.
    struct {
        const char* what;
        const char* data_home;
        const char* data_dirs;
        const char* path;
        std::vector<std::string> order;
    } cases[] = {
        {"everything named", "/x/data", "/a:/b", "/p1:/p2",
         {".", "/x/data/corvane", "/a/corvane", "/b/corvane", installed, program_dir, "/p1", "/p2"}},
        {"the XDG defaults, no PATH", "", "", "",
         {".", "/h/.local/share/corvane", "/usr/local/share/corvane", "/usr/share/corvane", installed, program_dir}},
        {"empty entries in the lists", "", ":/a::", "::/p1:",
         {".", "/h/.local/share/corvane", "/a/corvane", installed, program_dir, "/p1"}},
    };
    // Fixes the default data directory at /h/.local/share, whoever runs the tests.
    corvane_test::ScopedEnv home("HOME", "/h");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set but empty counts as unset.
        corvane_test::ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
        corvane_test::ScopedEnv data_dirs("XDG_DATA_DIRS", c.data_dirs);
        corvane_test::ScopedEnv path("PATH", c.path);
        // Comparing whole vectors catches an extra or repeated directory as well as a wrong order.
        EXPECT_EQ(platform::search_directories(), c.order);
    }
}

TEST_F(Files, PromptAsksToRetryAndCancelGivesUp) {
    // Retry finds the file the "user" put there meanwhile.
    host.answer_message_boxes({IDRETRY, IDCANCEL});
    // Nothing creates later.voc between the two answers, so the search after Retry fails again and
    // brings up a second box. Cancel then ends this one call with HFILE_ERROR.
    HFILE h = OpenFile("later.voc", &of, OF_READ | OF_PROMPT | OF_CANCEL);
    EXPECT_EQ(h, HFILE_ERROR);
    ASSERT_EQ(host.message_boxes().size(), 2u);
    EXPECT_EQ(host.message_boxes()[0].text, "Cannot find file later.voc.");
    // The mask leaves just the button set, so an icon flag would not matter.
    EXPECT_EQ(host.message_boxes()[0].flags & MB_TYPEMASK, MB_RETRYCANCEL);

    // Without OF_PROMPT nothing is asked.
    EXPECT_EQ(OpenFile("later.voc", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(host.message_boxes().size(), 2u);
}

TEST_F(Files, CreateReplacesTheFileOnlyWhenClosedAfterGoodWrites) {
    write_file("out.voc", {9, 9, 9, 9});
    HFILE h = OpenFile("out.voc", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(read_file("out.voc"), (std::vector<unsigned char>{9, 9, 9, 9}));  // untouched while open
    WORD sel = LOWORD(GlobalDosAlloc(3));
    FarPtr<BYTE> p(sel, 0);
    p[0] = 1, p[1] = 2, p[2] = 3;
    EXPECT_EQ(_lwrite(h, p, 3), 3);
    // Closing is the step that puts the new bytes under the old name, so its result says whether
    // the save succeeded.
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(read_file("out.voc"), (std::vector<unsigned char>{1, 2, 3}));
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Files, FailedWriteKeepsTheOldFile) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    write_file("keep.voc", {5, 6});
    HFILE h = OpenFile("keep.voc", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    // Make the next write fail as on a full disk.
    int full = ::open("/dev/full", O_WRONLY);
    // An HFILE is used here as a plain descriptor. Putting /dev/full in its place makes writes
    // fail with ENOSPC, while OpenFile's own record of the save stays as it was.
    ASSERT_GE(full, 0);
    ::dup2(full, h);
    ::close(full);
    EXPECT_LT(_lwrite(h, "abc", 3), 3);
    // The close has to report the failure too, and must leave keep.voc in place instead of
    // replacing it with an incomplete file.
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
    EXPECT_EQ(read_file("keep.voc"), (std::vector<unsigned char>{5, 6}));
}

// A temporary file beside the target cannot be made when its path would be
// too long, though the target's is not: a route to writing in place that
// root takes too.  A save that goes through leaves the new bytes; one cut
// short by a full disk puts the old ones back, or removes the file it made.
TEST_F(Files, CreateWithoutATemporaryFileWritesInPlaceAndUndoesAFailedSave) {
    // A directory whose path leaves room for "t.voc" but not for the
    // temporary file's longer name.
    std::filesystem::path deep = std::filesystem::canonical(dir.path());
    // Adds directories of at most 200 characters, within the limit for one name, until the path
    // has 4080 or 4081 of PATH_MAX's 4096. The 1 taken off room is for the slash: at 4070, nine
    // letters and a slash make 4080. At 4079 room is 1, and the max still yields one letter,
    // giving 4081.
    while (deep.string().size() < PATH_MAX - 16) {
        const std::size_t room = PATH_MAX - 16 - deep.string().size();
        deep /= std::string(std::min<std::size_t>(200, std::max<std::size_t>(room, 2) - 1), 'd');
    }
    std::filesystem::create_directories(deep);
    const std::string target = (deep / "t.voc").string();
    // Strictly less, because PATH_MAX counts the closing null. From 4080, "/t.voc" reaches 4086
    // and fits, while the temporary name with its slash adds 21 and reaches 4101.
    ASSERT_LT(target.size(), std::size_t{PATH_MAX});
    ASSERT_GE((deep / ".corvane-save-XXXXXX").string().size(), std::size_t{PATH_MAX});

    const std::vector<unsigned char> old = {5, 6, 7};
    // Longer than the 4096-byte limit, so a limited save stops after some bytes have already gone
    // into the target.
    const std::vector<char> data(10000, 'n');
    struct {
        const char* what;
        bool existed;
        rlim_t limit_bytes;  // 0 for none
        std::optional<std::vector<unsigned char>> after;  // nullopt: no file
    } cases[] = {
        {"an old file, written whole", true, 0, std::vector<unsigned char>(data.begin(), data.end())},
        {"an old file, cut short", true, 4096, old},
        {"a new file, written whole", false, 0, std::vector<unsigned char>(data.begin(), data.end())},
        {"a new file, cut short", false, 4096, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, so that existed alone decides whether there is an old
        // file.
        std::filesystem::remove(target);
        if (c.existed) write_file(target, old);
        HFILE h = OpenFile(target.c_str(), &of, OF_CREATE | OF_WRITE);
        ASSERT_NE(h, HFILE_ERROR);
        UINT written = 0;
        HFILE closed = 0;
        {
            // The limit covers the close as well as the write, so the old contents must be put
            // back while the disk is still full. The block ends before the checks, which then run
            // without it.
            std::optional<corvane_test::FullDisk> full;
            if (c.limit_bytes) full.emplace(c.limit_bytes);
            written = _lwrite(h, data.data(), static_cast<UINT>(data.size()));
            closed = _lclose(h);
        }
        // A write cut short returns the bytes that did fit, 4096 of 10000. The failure is reported
        // by the close.
        EXPECT_EQ(written, c.limit_bytes ? c.limit_bytes : data.size());
        EXPECT_EQ(closed, c.limit_bytes ? HFILE_ERROR : 0);
        if (c.after) {
            EXPECT_EQ(read_file(target), *c.after);
        } else {
            EXPECT_FALSE(std::filesystem::exists(target));
        }
        // Nothing but the target, if that, is left.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep), {}), c.after ? 1 : 0);
    }
}

TEST_F(Files, CreateRefusesAReadOnlyFile) {
    write_file("ro.voc", {1});
    chmod("ro.voc", 0444);
    // Renaming a new file over this one would need write permission on the directory only, so the
    // refusal has to come from the file's own mode, at the open.
    EXPECT_EQ(OpenFile("ro.voc", &of, OF_CREATE | OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(read_file("ro.voc"), (std::vector<unsigned char>{1}));
}

TEST_F(Files, CreateKeepsModeAndWritesThroughSymlinks) {
    write_file("real.voc", {1});
    // A mode that a newly made temporary file would not have by itself, so it must be carried over
    // to the replacement.
    chmod("real.voc", 0640);
    std::filesystem::create_symlink("real.voc", "link.voc");
    HFILE h = OpenFile("link.voc", &of, OF_CREATE | OF_WRITE);
    _lwrite(h, "xy", 2);
    ASSERT_EQ(_lclose(h), 0);
    // Renaming onto link.voc itself would have turned the link into an ordinary file and left
    // real.voc with its old byte.
    EXPECT_TRUE(std::filesystem::is_symlink("link.voc"));
    EXPECT_EQ(read_file("real.voc"), (std::vector<unsigned char>{'x', 'y'}));
    struct stat st;
    stat("real.voc", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Every kind of entry a name can stand for on Linux; only ordinary files,
// directly or through a symbolic link, are files to the program.
class FileKinds : public Files {
protected:
    void SetUp() override {
        // The override hides the base version, so the DOS state is reset only because of this
        // call.
        Files::SetUp();
        write_file("plain.voc", {7});
        std::filesystem::create_symlink("plain.voc", "link.voc");
        std::filesystem::create_directory("folder.voc");
        ASSERT_EQ(::mkfifo("pipe.voc", 0644), 0);
        std::filesystem::create_symlink("nowhere.voc", "dangling.voc");
        // Two links that point at each other, so following either never reaches a file.
        std::filesystem::create_symlink("loop2.voc", "loop1.voc");
        std::filesystem::create_symlink("loop1.voc", "loop2.voc");
        std::filesystem::create_symlink("folder.voc", "dirlink.voc");
    }
    // is_file describes what the name leads to once links are followed: true for link.voc, false
    // for dirlink.voc.
    struct Kind {
        const char* name;
        bool is_file;
    };
    static constexpr Kind kKinds[] = {
        {"plain.voc", true},    {"link.voc", true},   {"folder.voc", false}, {"pipe.voc", false},
        {"dangling.voc", false}, {"loop1.voc", false}, {"dirlink.voc", false},
    };
};

TEST_F(FileKinds, OnlyOrdinaryFilesOpenAndTheRestAreMissing) {
    for (const Kind& k : kKinds) {
        for (UINT style : {UINT{OF_READ}, UINT{OF_READWRITE}, UINT{OF_WRITE}, UINT{OF_EXIST}}) {
            SCOPED_TRACE(std::string(k.name) + " style " + std::to_string(style));
            // The FIFO has no writer: opening it as a file would wait here.
            HFILE h = OpenFile(k.name, &of, style);
            if (!k.is_file) {
                EXPECT_EQ(h, HFILE_ERROR);
                // A directory, a FIFO and a looping link all give the same DOS error as a name
                // that is absent, so callers need to handle just one case.
                EXPECT_EQ(of.nErrCode, 2u);  // not found
                continue;
            }
            ASSERT_NE(h, HFILE_ERROR);
            EXPECT_EQ(of.nErrCode, 0u);
            // OF_EXIST only tests for the file and closes it again, so there is no open handle to
            // read from or close.
            if (style == OF_EXIST) continue;
            char b = 0;
            if (style != OF_WRITE) {
                EXPECT_EQ(_lread(h, &b, 1), 1u);
                EXPECT_EQ(b, 7);
            }
            // Blocking again once open: a write through it completes.
            EXPECT_EQ(::fcntl(h, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_EQ(_lclose(h), 0);
        }
    }
}

TEST_F(FileKinds, PromptForWhatIsNoFileAsForAMissingOne) {
    // The answers are used up in order across both calls: Retry and Cancel go to folder.voc, the
    // last Cancel to pipe.voc, which makes three boxes.
    host.answer_message_boxes({IDRETRY, IDCANCEL, IDCANCEL});
    EXPECT_EQ(OpenFile("folder.voc", &of, OF_READ | OF_PROMPT | OF_CANCEL), HFILE_ERROR);
    EXPECT_EQ(OpenFile("pipe.voc", &of, OF_READ | OF_PROMPT | OF_CANCEL), HFILE_ERROR);
    ASSERT_EQ(host.message_boxes().size(), 3u);
    EXPECT_EQ(host.message_boxes()[0].text, "Cannot find file folder.voc.");
    EXPECT_EQ(host.message_boxes()[1].text, "Cannot find file folder.voc.");  // after Retry
    EXPECT_EQ(host.message_boxes()[2].text, "Cannot find file pipe.voc.");
}

TEST_F(FileKinds, CreateWritesOnlyOrdinaryFilesAndLeavesTheRestAsTheyWere) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        // symlink_status looks at the link itself, so a link replaced by an ordinary file would
        // show as a changed type.
        const auto before = std::filesystem::symlink_status(k.name).type();
        const bool was_link = std::filesystem::is_symlink(k.name);
        // read_symlink throws for anything that is not a link, hence the guard.
        const std::string link_target = was_link ? std::filesystem::read_symlink(k.name).string() : "";
        HFILE h = OpenFile(k.name, &of, OF_CREATE | OF_WRITE);
        if (k.is_file) {
            ASSERT_NE(h, HFILE_ERROR);
            EXPECT_EQ(_lwrite(h, "\x08", 1), 1u);
            EXPECT_EQ(_lclose(h), 0);
            // plain.voc is checked for both file kinds, because link.voc leads to it.
            EXPECT_EQ(read_file("plain.voc"), (std::vector<unsigned char>{8}));
        } else {
            EXPECT_EQ(h, HFILE_ERROR);
        }
        EXPECT_EQ(std::filesystem::symlink_status(k.name).type(), before);
        if (was_link) {
            EXPECT_EQ(std::filesystem::read_symlink(k.name).string(), link_target);
        }
    }
    // The dangling link's target was not made, and no temporary file stays.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("nowhere.voc")));
    // The fixture's own entries are still here, so leftovers are looked for by name and not by
    // counting.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".corvane-save"), std::string::npos) << entry.path();
}

// A directory or FIFO of the name in the current directory does not hide
// the driver file further along the search.
TEST_F(Files, BareNameSearchPassesOverWhatIsNoFile) {
    struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a directory", [](const auto& p) { std::filesystem::create_directory(p); }},
        {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a dangling link", [](const auto& p) { std::filesystem::create_symlink("nowhere", p); }},
    };
    std::filesystem::create_directories(dir.path() / "data/corvane");
    write_file(dir.path() / "data/corvane/ct-voice.drv", {3});
    corvane_test::ScopedEnv data_home("XDG_DATA_HOME", (dir.path() / "data").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the entry of the case before. For a link this takes the link itself away.
        std::filesystem::remove_all(dir.path() / "ct-voice.drv");
        c.make(dir.path() / "ct-voice.drv");
        HFILE h = OpenFile("ct-voice.drv", &of, OF_READ);
        ASSERT_NE(h, HFILE_ERROR);
        // The path shows that the search went on to the data directory, and the 3 read below that
        // it opened the driver there.
        EXPECT_EQ(std::string(of.szPathName), (dir.path() / "data/corvane/ct-voice.drv").string());
        char b = 0;
        EXPECT_EQ(_lread(h, &b, 1), 1u);
        EXPECT_EQ(b, 3);
        _lclose(h);
    }
}

TEST(RunTime, Conversions) {
    char buffer[40];
    EXPECT_STREQ(ltoa(-8000, buffer, 10), "-8000");
    EXPECT_STREQ(ltoa(0x220, buffer, 16), "220");
    // Only base 10 writes a minus sign. Other bases show the value as 32 unsigned bits, eight hex
    // digits for -1, even where long has 64.
    EXPECT_STREQ(ltoa(-1, buffer, 16), "ffffffff");
    EXPECT_STREQ(ltoa(0, buffer, 2), "0");
    // An array, since strupr changes its argument in place. The letter outside ASCII must come
    // through with its bytes unchanged.
    char text[] = "take1.voc/Ä";
    EXPECT_STREQ(strupr(text), "TAKE1.VOC/Ä");
    EXPECT_EQ(strnicmp("Untitled.VOC", "UNTITLED.voc", 12), 0);
    EXPECT_NE(strnicmp("Untitled.VOC", "Untitled.SND", 12), 0);
    // The strings differ at the fourth character, which a count of 3 never reaches.
    EXPECT_EQ(strnicmp("abcX", "ABCY", 3), 0);
    EXPECT_EQ(atol("  -42xyz"), -42);
}

}  // namespace
