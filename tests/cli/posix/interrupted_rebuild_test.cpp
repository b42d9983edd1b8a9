// A rebuild cut short at any point, by a kill, Ctrl-C or termination, or by a full disk,
// leaves the packed file either as it was or whole and new, and no temporary file anywhere.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"
#include "tests/support/posix/cli_process.h"


namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Starts `tarnwick-cli sfx rebuild music.sfx` in `folder`.
CliProcess StartRebuild(const fs::path& folder) { return StartCli({"sfx", "rebuild", "music.sfx"}, folder); }

// Whether two files hold the same bytes, read in large blocks: the packed files here are large.
bool SameBytes(const fs::path& a, const fs::path& b) {
    if (fs::file_size(a) != fs::file_size(b)) return false;
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    std::vector<char> blockA(1 << 20);
    std::vector<char> blockB(1 << 20);
    while (inA && inB) {
        inA.read(blockA.data(), static_cast<std::streamsize>(blockA.size()));
        inB.read(blockB.data(), static_cast<std::streamsize>(blockB.size()));
        if (inA.gcount() != inB.gcount() || !std::equal(blockA.begin(), blockA.begin() + inA.gcount(), blockB.begin())) {
            return false;
        }
    }
    return true;
}

TEST(InterruptedRebuild, LeavesTheOldFileOrTheNewOneAndNoTemporaryFile) {
    constexpr int kSounds = 24;
    constexpr std::size_t kSoundSize = 1 << 20;
    TempFolder root;
    const fs::path expected = root.Path() / "expected";
    const fs::path work = root.Path() / "work";
    const fs::path old = root.Path() / "old.sfx";
    fs::create_directories(expected);
    fs::create_directories(work);

    // The new file, as a rebuild that runs to its end writes it.
    WriteSoundBankFiles(expected, kSounds, kSoundSize, 2);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, expected).exitCode, 0);
    // The old file, then the loose files of the new one beside it.
    WriteSoundBankFiles(work, kSounds, kSoundSize, 1);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    fs::copy_file(work / "music.sfx", old);
    ASSERT_FALSE(SameBytes(old, expected / "music.sfx"));
    for (const auto& entry : fs::directory_iterator(expected)) {
        if (entry.path().filename() != "music.sfx") {
            fs::copy_file(entry.path(), work / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    const std::vector<std::string> names = FolderListing(work);

    // How long a whole rebuild takes here, to spread the interruptions over it.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    const auto whole = std::chrono::steady_clock::now() - started;
    fs::copy_file(old, work / "music.sfx", fs::copy_options::overwrite_existing);

    constexpr int kPoints = 30;
    const int signals[] = {SIGKILL, SIGINT, SIGTERM};
    int kept = 0;
    int replaced = 0;
    for (int point = 0; point < kPoints; ++point) {
        const int signalNumber = signals[point % 3];
        SCOPED_TRACE("interrupted at " + std::to_string(point) + "/" + std::to_string(kPoints) + " by signal " +
                     std::to_string(signalNumber));
        const CliProcess rebuild = StartRebuild(work);
        ASSERT_GT(rebuild.process, 0);
        // From the start to a little past the end of a whole rebuild.
        std::this_thread::sleep_for(whole * point / (kPoints - 5));
        ::kill(rebuild.process, signalNumber);
        WaitForEnd(rebuild);

        EXPECT_EQ(FolderListing(work), names);
        if (SameBytes(work / "music.sfx", old)) {
            ++kept;
        } else {
            EXPECT_TRUE(SameBytes(work / "music.sfx", expected / "music.sfx"))
                << "the packed file is neither the old one nor the new one";
            ++replaced;
            fs::copy_file(old, work / "music.sfx", fs::copy_options::overwrite_existing);
        }
    }
    // The first point comes before the new file can be there; how many of the others found it
    // in place depends on the machine's speed.
    EXPECT_GT(kept, 0);
    RecordProperty("kept", kept);
    RecordProperty("replaced", replaced);
}

// Ctrl-C while a verify works in its private folder removes that folder; nothing was written
// beside the packed file.
TEST(InterruptedVerify, LeavesNoPrivateFolder) {
    TempFolder root;
    const fs::path work = root.Path() / "work";
    const fs::path scratch = root.Path() / "tmp";
    fs::create_directories(work);
    fs::create_directories(scratch);
    WriteSoundBankFiles(work, 16, 1 << 20, 1);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.path().filename() != "music.sfx") fs::remove(entry.path());
    }

    const CliProcess verify = StartCli({"verify", "music.sfx"}, work, scratch);
    ASSERT_GT(verify.process, 0);
    const pid_t child = verify.process;

    // Interrupted once its folder holds files, or let run to its end if it is quicker.
    bool interrupted = false;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        for (const auto& entry : fs::directory_iterator(scratch)) {
            if (!interrupted && fs::is_directory(entry.path()) && !fs::is_empty(entry.path())) {
                ::kill(child, SIGINT);
                interrupted = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(verify.errors);
    if (interrupted) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    }
    EXPECT_TRUE(fs::is_empty(scratch));
    EXPECT_EQ(FolderListing(work), std::vector<std::string>{"music.sfx"});
}

// A disk that fills up while the new file is written: the message names the packed file, and
// the old file and nothing else is there. The disk is a small file system of memory mounted
// in a namespace of the test's own, where the system allows one.
TEST(InterruptedRebuild, AFullDiskNamesThePackedFileAndKeepsTheOldOne) {
    const std::string unshare = "/usr/bin/unshare";
    if (!fs::exists(unshare) || std::system((unshare + " -rm true >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "no user namespace to mount a small disk in";
    }
    TempFolder root;
    fs::create_directories(root.Path() / "disk");
    fs::create_directories(root.Path() / "old");
    fs::create_directories(root.Path() / "loose");
    WriteSoundBankFiles(root.Path() / "old", 2, 1 << 20, 1);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, root.Path() / "old").exitCode, 0);
    // A disk of 6 MB holding the old bank of 2 MB and the loose files of 2.5 MB: the new
    // bank of 2.5 MB does not fit beside them.
    WriteSoundBankFiles(root.Path() / "loose", 4, 640 << 10, 2);
    const std::string cli = TARNWICK_CLI_PATH;
    const std::string script =
        "set -e; mount -t tmpfs -o size=6m none disk; cd disk; cp ../old/music.sfx ../loose/* .; set +e; '" + cli +
        "' sfx rebuild music.sfx 2>../message; echo $? >../status; ls -A >../listing; "
        "cmp -s music.sfx ../old/music.sfx && echo same >../kept";
    const ProcessResult run = RunProgram(unshare, {"-rm", "sh", "-c", script}, root.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileText(root.Path() / "status"), "1\n");
    const std::string message = ReadFileText(root.Path() / "message");
    EXPECT_NE(message.find("Disk full while accessing "), std::string::npos) << message;
    EXPECT_NE(message.find("/disk/music.sfx."), std::string::npos) << message;
    EXPECT_EQ(ReadFileText(root.Path() / "kept"), "same\n");
    EXPECT_EQ(ReadFileText(root.Path() / "listing"),
              "SFXDATA.TXT\nmusic.sfx\nsound_000.wav\nsound_001.wav\nsound_002.wav\nsound_003.wav\n");
}

}  // namespace
}  // namespace tarnwick::test
