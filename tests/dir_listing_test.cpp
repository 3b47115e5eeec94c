// The directory listing and file search on the host's file system.

#include <gtest/gtest.h>

#include "dir_listing.h"
#include "test_support.h"
#include "win16.h"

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
    }
    TempDir dir;
};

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::matches_pattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST_F(DirListing, ListsMatchingFilesThenParentAndSubdirectories) {
    auto listing = platform::plan_listing("*.voc", true);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->directory, std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(listing->pattern, "*.VOC");
    EXPECT_EQ(listing->entries,
              (std::vector<std::string>{"take1.voc", "TAKE2.VOC", "[..]", "[Alpha]", "[dir.voc]", "[sub]"}));
    auto files_only = platform::plan_listing("*.SND", false);
    ASSERT_TRUE(files_only);
    EXPECT_EQ(files_only->entries, (std::vector<std::string>{"hello.snd"}));
}

TEST_F(DirListing, DirectoryInFrontOfTheSpecIsListed) {
    auto listing = platform::plan_listing("sub/*.voc", true);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->directory, std::filesystem::canonical(dir.path() / "sub").string());
    EXPECT_EQ(listing->entries, (std::vector<std::string>{"inner.VOC", "[..]"}));
    auto absolute = platform::plan_listing((dir.path() / "sub/*.snd").string(), true);
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->entries, (std::vector<std::string>{"[..]"}));
    auto parent = platform::plan_listing("sub/../*.snd", true);
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->entries.front(), "hello.snd");
}

TEST_F(DirListing, NameWithoutWildcardsMustNameADirectory) {
    auto listing = platform::plan_listing("sub", true);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->pattern, "*.*");
    EXPECT_EQ(listing->directory, std::filesystem::canonical(dir.path() / "sub").string());
    EXPECT_FALSE(platform::plan_listing("take1.voc", true));  // a file
    EXPECT_FALSE(platform::plan_listing("nothing", true));
    EXPECT_FALSE(platform::plan_listing("missing/*.voc", true));
}

TEST_F(DirListing, RootHasNoParentEntry) {
    auto listing = platform::plan_listing("/*.nothing-here", true);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->directory, "/");
    EXPECT_TRUE(std::find(listing->entries.begin(), listing->entries.end(), "[..]") == listing->entries.end());
}

TEST_F(DirListing, FindFirstFindsOrdinaryFilesWithoutRegardToCase) {
    ffblk block;
    struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"take1.voc", "take1.voc"}, {"TAKE1.VOC", "take1.voc"}, {"take2.voc", "TAKE2.VOC"},
        {"sub/INNER.voc", "inner.VOC"}, {"sub", nullptr}, {"dir.voc", nullptr}, {"missing", nullptr}, {"", nullptr},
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
    ASSERT_EQ(findfirst("Take1.voc", &block, 0), 0);
    EXPECT_STREQ(block.ff_name, "Take1.voc");
}

}  // namespace
