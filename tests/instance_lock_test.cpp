// The instance check: one lock per user and program, seen by other
// processes, dropped when its holder ends.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/instance.h"
#include "test_support.h"

namespace {

class InstanceLock : public ::testing::Test {
  protected:
    corvane_test::TempDir dir_;
    // Declared after dir_, whose path it needs. Members are destroyed in reverse order, so the
    // variable is restored before the directory goes.
    corvane_test::ScopedEnv runtime_dir_{"XDG_RUNTIME_DIR", dir_.path()};
};

// Whether a new process would see another copy running.
bool SeenFromAnotherProcess(const std::string& name) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // Created in the child, so the lock is taken by a process of its own. _exit then leaves
        // without running the parent's test code a second time.
        platform::InstanceLock lock(name);
        ::_exit(lock.another_copy_running() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only a normal exit with status 1 counts as seen; a child that crashed reads as not seen.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(InstanceLock, TheFirstCopyRunsAloneAndTheSecondSeesIt) {
    EXPECT_FALSE(SeenFromAnotherProcess("probe"));
    {
        platform::InstanceLock first("probe");
        EXPECT_FALSE(first.another_copy_running());
        EXPECT_EQ(first.lock_path(), (dir_.path() / "probe.lock").string());
        EXPECT_TRUE(SeenFromAnotherProcess("probe"));
        // The second lock is in the same process, so the two must conflict even there, which fcntl
        // record locks would not do.
        platform::InstanceLock second("probe");
        EXPECT_TRUE(second.another_copy_running());
        // Another program is another matter.
        EXPECT_FALSE(SeenFromAnotherProcess("other"));
    }
    EXPECT_FALSE(SeenFromAnotherProcess("probe")) << "the lock goes with its holder";
}

TEST_F(InstanceLock, ALockHeldByAProcessThatDiedIsFree) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // _exit skips this object's destructor, so only the end of the process can release the
        // lock.
        platform::InstanceLock lock("probe");
        ::_exit(lock.another_copy_running() ? 1 : 0);  // dies holding it
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    platform::InstanceLock lock("probe");
    EXPECT_FALSE(lock.another_copy_running());
}

TEST_F(InstanceLock, WithoutARuntimeDirectoryTheLockIsPerUserInTmp) {
    ::unsetenv("XDG_RUNTIME_DIR");
    // The process id keeps test runs that share /tmp from meeting on one file.
    const std::string name = "corvane-test-" + std::to_string(::getpid());
    platform::InstanceLock lock(name);
    EXPECT_EQ(lock.lock_path(), "/tmp/" + name + "-" + std::to_string(::getuid()) + ".lock");
    EXPECT_FALSE(lock.another_copy_running());
    std::filesystem::remove(lock.lock_path());
}

TEST_F(InstanceLock, APlantedLinkIsNotFollowed) {
    const auto target = dir_.path() / "target";
    // The link dangles: an open that followed it while creating the file would create the target.
    std::filesystem::create_symlink(target, dir_.path() / "probe.lock");
    platform::InstanceLock lock("probe");
    EXPECT_FALSE(lock.another_copy_running());
    EXPECT_FALSE(std::filesystem::exists(target)) << "the link's target was created";
}

}  // namespace
