// The directory listing and file search on the host's file system.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "dir_listing.h"
#include "platform/controls/list_box.h"
#include "test_support.h"
#include "win16.h"
#include "window_fixture.h"

namespace {

using corvane_test::TempDir;
using corvane_test::write_file;

class DirListing : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"take1.voc", "TAKE2.VOC", "hello.snd", "Notes.txt", ".hidden.voc"})
            write_file(dir.path() / name, {1});
        std::filesystem::create_directory(dir.path() / "sub");
        std::filesystem::create_directory(dir.path() / "Alpha");
        std::filesystem::create_directory(dir.path() / "dir.voc");  // a directory is never a file entry
        write_file(dir.path() / "sub/inner.VOC", {1});
        // Entries that are no files: never listed or found as one.
        ::mkfifo((dir.path() / "pipe.voc").c_str(), 0644);
        std::filesystem::create_symlink("nowhere.voc", dir.path() / "dangling.voc");
        std::filesystem::create_symlink("take1.voc", dir.path() / "alias.voc");  // but this is one
    }
    TempDir dir;
};

// "*.*" also takes a name without a dot, while "*.voc" does need one. Letter case is ignored for
// ASCII letters and no others, so "über.voc" and "ÜBER.VOC" differ. "*ab?" on "abcabd" shows why a
// star must be able to give up its first fit: "ab" at the start leaves "abd" over, and the match
// succeeds once the star takes "abc". On "abcab" the second "ab" has no character left for the
// "?".
TEST(Pattern, DosWildcards) {
    struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"take1.voc", "*.VOC", true},  {"TAKE2.VOC", "*.voc", true},  {"take1.vocx", "*.voc", false},
        {"README", "*.*", true},       {"a.b.voc", "*.voc", true},    {"x.snd", "?.SND", true},
        {"xy.snd", "?.snd", false},    {"take1.voc", "TAKE1.VOC", true}, {"", "*", true},
        {"voc", "*.voc", false},       {"über.voc", "*.VOC", true},   {"ÜBER.VOC", "über.voc", false},
        {"take1.voc", "t*1*.v?c", true}, {"take1.voc", "**take1.voc**", true}, {"take1.voc", "*e*e*", false},
        {"abcabd", "*ab?", true},      {"abcab", "*ab?", false},      {"aXbXc", "a*b*c", true},
        {"abc", "a*b*c*d", false},     {"", "?", false},              {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::matches_pattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// Patterns whose stars could each take any run of a long name: a matcher
// that tries every split takes hours on these, which the test run's time
// limit turns into a failure.
TEST(Pattern, ManyStarsAgainstALongNameStillAnswer) {
    const std::string ells(255, 'l');
    // The one "b" stands last, so "...*ab" fits at the very end, while "...*ba" fails after the
    // stars have had 254 equal letters to choose from.
    const std::string a_then_b = std::string(254, 'a') + "b";
    struct {
        const std::string& name;
        const char* pattern;
        bool match;
    } cases[] = {
        {ells, "*l*l*l*l*x", false},
        {ells, "*L*L*L*L*L*L*L*L*L*L*L*L*x", false},
        {ells, "*L*L*L*L*L*L*L*L*L*L*L*L*", true},
        {ells, "*?*?*?*?*?*?*?*?*?*?*?*?l", true},
        {a_then_b, "*a*a*a*a*a*a*a*a*a*a*ab", true},
        {a_then_b, "*a*a*a*a*a*a*a*a*a*a*ba", false},
        {a_then_b, "*A*?*A*?*A*?*A*?*A*?*A*?*c", false},
    };
    // The message gives the length and the first three characters, since the names are 255
    // characters long.
    for (const auto& c : cases)
        EXPECT_EQ(platform::matches_pattern(c.name, c.pattern), c.match)
            << c.pattern << " against " << c.name.size() << " characters of " << c.name.substr(0, 3) << "...";
}

// Files come first, in an order that ignores case (take1.voc before TAKE2.VOC), then the bracketed
// directories. The pattern filters files and not directories, so "[Alpha]" is listed under
// "*.voc". The dot file, the FIFO and the dangling link are left out.
TEST_F(DirListing, ListsMatchingFilesThenParentAndSubdirectories) {
    auto listing = platform::plan_listing("*.voc", true);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->directory, std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(listing->pattern, "*.VOC");
    EXPECT_EQ(listing->entries,
              (std::vector<std::string>{"alias.voc", "take1.voc", "TAKE2.VOC", "[..]", "[Alpha]", "[dir.voc]",
                                        "[sub]"}));
    // With false as second argument the listing holds files alone, without "[..]" or the
    // subdirectories.
    auto files_only = platform::plan_listing("*.SND", false);
    ASSERT_TRUE(files_only);
    EXPECT_EQ(files_only->entries, (std::vector<std::string>{"hello.snd"}));
}

// The directory part is resolved before listing, so the result holds the canonical path of "sub"
// and the pattern applies inside it.
TEST_F(DirListing, DirectoryInFrontOfTheSpecIsListed) {
    auto listing = platform::plan_listing("sub/*.voc", true);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->directory, std::filesystem::canonical(dir.path() / "sub").string());
    EXPECT_EQ(listing->entries, (std::vector<std::string>{"inner.VOC", "[..]"}));
    // No file in "sub" matches "*.snd", yet the listing succeeds with just the parent entry: an
    // empty match is no failure.
    auto absolute = platform::plan_listing((dir.path() / "sub/*.snd").string(), true);
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->entries, (std::vector<std::string>{"[..]"}));
    auto parent = platform::plan_listing("sub/../*.snd", true);
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->entries.front(), "hello.snd");
}

// A spec without wildcards is taken as a directory and listed with "*.*". If it names a file or
// nothing at all, there is no listing.
TEST_F(DirListing, NameWithoutWildcardsMustNameADirectory) {
    auto listing = platform::plan_listing("sub", true);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->pattern, "*.*");
    EXPECT_EQ(listing->directory, std::filesystem::canonical(dir.path() / "sub").string());
    EXPECT_FALSE(platform::plan_listing("take1.voc", true));  // a file
    EXPECT_FALSE(platform::plan_listing("nothing", true));
    EXPECT_FALSE(platform::plan_listing("missing/*.voc", true));
    EXPECT_FALSE(platform::plan_listing("", true));  // nothing names no directory
}

// DlgDirList over a list box and a static of a window.
class DlgDirListing : public corvane_test::WindowFixture {
protected:
    // The base SetUp runs first because the child controls need its window. The ids 18 and 17 are
    // the ones the test hands to DlgDirList for the list and the label.
    void SetUp() override {
        WindowFixture::SetUp();
        for (const char* name : {"take1.voc", "hello.snd"}) write_file(dir.path() / name, {1});
        std::filesystem::create_directory(dir.path() / "sub");
        ::mkfifo((dir.path() / "pipe").c_str(), 0644);
        list = Child("LISTBOX", "", WS_VISIBLE, 18);
        label = Child("STATIC", "", WS_VISIBLE, 17);
        ASSERT_TRUE(list && label);
    }
    std::vector<std::string> Entries() const { return platform::list_box_view(list)->items; }
    std::string Label() const {
        char text[512];
        GetWindowText(label, text, sizeof text);
        return text;
    }
    TempDir dir;
    HWND list = 0, label = 0;
};

// Each round first lists "*.voc" successfully, which gives the controls a known content that the
// failing call could disturb.
TEST_F(DlgDirListing, SpecThatNamesNoDirectoryReturnsZeroAndChangesNothing) {
    const std::string root = std::filesystem::canonical(dir.path()).string();
    for (const char* typed : {"", "take1.voc", "nothing", "missing/*.voc", "pipe", "sub/nothing"}) {
        SCOPED_TRACE(std::string("spec \"") + typed + "\"");
        char spec[64] = "*.voc";
        ASSERT_EQ(DlgDirList(top, spec, 18, 17, DDL_DIRECTORY, sizeof spec), 1);
        ASSERT_EQ(Entries(), (std::vector<std::string>{"take1.voc", "[..]", "[sub]"}));
        ASSERT_EQ(Label(), root);
        // On success the caller's buffer is rewritten with the pattern in upper case.
        EXPECT_STREQ(spec, "*.VOC");

        char buffer[64];
        // The '#' filler makes a write behind the terminator visible, as all 64 bytes are compared
        // afterwards.
        std::memset(buffer, '#', sizeof buffer);
        std::strcpy(buffer, typed);
        char before[64];
        std::memcpy(before, buffer, sizeof buffer);
        EXPECT_EQ(DlgDirList(top, buffer, 18, 17, DDL_DIRECTORY, sizeof buffer), 0);
        EXPECT_EQ(std::memcmp(buffer, before, sizeof buffer), 0);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"take1.voc", "[..]", "[sub]"}));
        EXPECT_EQ(Label(), root);
        EXPECT_EQ(std::filesystem::current_path().string(), root);
    }
}

// What else the host's root holds is unknown, so the test looks for "[..]" instead of comparing
// the whole list.
TEST_F(DirListing, RootHasNoParentEntry) {
    auto listing = platform::plan_listing("/*.nothing-here", true);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->directory, "/");
    EXPECT_TRUE(std::find(listing->entries.begin(), listing->entries.end(), "[..]") == listing->entries.end());
}

// The name found is the one on disk, without its directory: "sub/INNER.voc" gives "inner.VOC".
// "p*.voc" fits just the FIFO, so it finds nothing.
TEST_F(DirListing, FindFirstFindsOrdinaryFilesWithoutRegardToCase) {
    ffblk block;
    struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"take1.voc", "take1.voc"}, {"TAKE1.VOC", "take1.voc"}, {"take2.voc", "TAKE2.VOC"},
        {"sub/INNER.voc", "inner.VOC"}, {"sub", nullptr}, {"dir.voc", nullptr}, {"missing", nullptr}, {"", nullptr},
        {"pipe.voc", nullptr}, {"dangling.voc", nullptr}, {"ALIAS.VOC", "alias.voc"}, {"p*.voc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int result = findfirst(c.name, &block, 0);
        if (c.found) {
            ASSERT_EQ(result, 0);
            EXPECT_STREQ(block.ff_name, c.found);
        } else {
            EXPECT_EQ(result, -1);
        }
    }
    // Of two names that differ only in case, the exact one wins.
    write_file(dir.path() / "Take1.voc", {2});
    // take1.voc is still there, so a search that stopped at the first match without regard to case
    // could return the wrong file.
    ASSERT_EQ(findfirst("Take1.voc", &block, 0), 0);
    EXPECT_STREQ(block.ff_name, "Take1.voc");
}

// What a name is, letter for letter, through links.
TEST_F(DirListing, FileKindTellsWhatANameIs) {
    // This link points to itself, so following it can't end at a file.
    std::filesystem::create_symlink("loop.voc", dir.path() / "loop.voc");
    std::filesystem::create_symlink("sub", dir.path() / "to-sub");
    struct {
        const char* name;
        int kind;
    } cases[] = {
        {"take1.voc", FK_FILE},    {"alias.voc", FK_FILE},       {"TAKE1.VOC", FK_MISSING},
        {"missing", FK_MISSING},   {"", FK_MISSING},             {"sub", FK_DIRECTORY},
        {"to-sub", FK_DIRECTORY},  {"dir.voc", FK_DIRECTORY},    {"pipe.voc", FK_FIFO},
        {"/dev/null", FK_DEVICE},  {"dangling.voc", FK_BADLINK}, {"loop.voc", FK_BADLINK},
        {"sub/inner.VOC", FK_FILE}, {"*.voc", FK_MISSING},
    };
    // Unlike findfirst, filekind respects case and takes "*.voc" literally, so both "TAKE1.VOC"
    // and "*.voc" are missing here.
    for (const auto& c : cases) EXPECT_EQ(filekind(c.name), c.kind) << '"' << c.name << '"';
}

TEST_F(DlgDirListing, AnEntryIsReadBackWhole) {
    const std::string long_name = std::string(200, 'l') + ".voc";
    SendMessage(list, LB_ADDSTRING, 0, MAKELPSTR("a*b.voc"));
    SendMessage(list, LB_ADDSTRING, 0, MAKELPSTR(long_name.c_str()));
    char text[256];
    std::memset(text, '#', sizeof text);
    // 200 letters and ".voc" make 204; neither message counts the terminator, so the buffer needs
    // one byte more.
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 1, 0), 204);
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 1, MAKELPSTR(text)), 204);
    EXPECT_EQ(std::string(text), long_name);
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, MAKELPSTR(text)), 7);
    EXPECT_STREQ(text, "a*b.voc");
    // Entries count from 0, so with two of them index 2 is the first one out of range.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 2, MAKELPSTR(text)), LB_ERR);
    EXPECT_STREQ(text, "a*b.voc") << "no entry 2: the buffer untouched";
}

}  // namespace
