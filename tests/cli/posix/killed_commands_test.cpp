// Commands that work in a private folder, killed in ways no handler sees, leave no folder in
// the temporary area; a later run removes what a run that could not be cleaned up after left,
// and nothing of a live run or behind a link. Two writers of one file never lose a change
// silently.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

using Command = CliProcess;

Command Start(const std::vector<std::string>& args, const fs::path& folder, const fs::path& scratch) {
    return StartCli(args, folder, scratch);
}

// How far a command has gone in its private folder: the most entries any folder in the
// temporary area holds, or -1 while there is none.
int Progress(const fs::path& scratch) {
    int most = -1;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(scratch, error)) {
        if (!entry.is_directory(error)) continue;
        int count = 0;
        for (auto inner = fs::directory_iterator(entry.path(), error); !error && inner != fs::directory_iterator();
             inner.increment(error)) {
            ++count;
        }
        most = std::max(most, count);
    }
    return most;
}

class KilledCommand : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(work);
        fs::create_directories(scratch);
        WriteSoundBankFiles(work, 12, 256 << 10, 1);
        ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
        WriteFileBytes(work / "new.wav", ReadFileBytes(work / "sound_003.wav"));
        for (const auto& entry : fs::directory_iterator(work)) {
            const std::string name = entry.path().filename().string();
            if (name != "music.sfx" && name != "new.wav") fs::remove(entry.path());
        }
        member = RunCli({"sfx", "list", "music.sfx"}, work).out;
        member = member.substr(0, member.find('\n'));
        ASSERT_FALSE(member.empty());
        // A picture bank whose images lie beside it as PNG files, which a rebuild turns into
        // TGA files in a private folder.
        fs::create_directories(pictures);
        std::vector<PictureFixture> banked;
        for (int i = 0; i < 6; ++i) {
            banked.push_back({"Picture" + std::to_string(i), 384, 384, RampBytes(384 * 384 * 4, static_cast<std::uint8_t>(i))});
        }
        WriteFileBytes(pictures / "KRImages.pix", PixBankBytes(banked));
        ASSERT_EQ(RunCli({"pix", "extract", "--png", "KRImages.pix"}, pictures).exitCode, 0);
    }

    TempFolder root;
    fs::path work = root.Path() / "work";
    fs::path pictures = root.Path() / "pictures";
    fs::path scratch = root.Path() / "tmp";
    std::string member;
};

// Killed as soon as its private folder is there, once it holds the copy, and once the
// copy's loose files are beside it, for each command that works in such a folder.
TEST_F(KilledCommand, LeavesNoPrivateFolder) {
    const std::vector<std::vector<std::string>> commands = {
        {"sfx", "verify", "music.sfx"},
        {"sfx", "extract", "music.sfx", member},
        {"sfx", "extract", "--png", "music.sfx"},
        {"sfx", "replace", "music.sfx", member, "new.wav"},
        {"pix", "rebuild", "KRImages.pix"},
    };
    const int moments[] = {0, 1, 3};
    int killed = 0;
    for (const auto& command : commands) {
        const bool rebuild = command[1] == "rebuild";
        const fs::path folder = rebuild ? pictures : work;
        const std::vector<std::string> loose = FolderListing(pictures);
        for (const int moment : moments) {
            SCOPED_TRACE(command[1] + " " + command.back() + ", killed at " + std::to_string(moment) + " entries");
            const Bytes packed = ReadFileBytes(folder / command[2 + (command[2] == "--png")]);
            const Command running = Start(command, folder, scratch);
            ASSERT_GT(running.process, 0);
            int status = 0;
            bool sent = false;
            while (::waitpid(running.process, &status, WNOHANG) == 0) {
                if (!sent && Progress(scratch) >= moment) {
                    ::kill(running.process, SIGKILL);
                    sent = true;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            killed += sent && WIFSIGNALED(status);
            char buffer[256];
            while (::read(running.errors, buffer, sizeof buffer) > 0) {
            }
            ::close(running.errors);
            EXPECT_TRUE(fs::is_empty(scratch)) << "left: " << fs::directory_iterator(scratch)->path();
            fs::remove_all(scratch);
            fs::create_directories(scratch);
            if (rebuild) {
                EXPECT_EQ(FolderListing(pictures), loose);
                continue;
            }
            // What an interrupted extract wrote beside the packed file goes; the packed file stays.
            for (const auto& entry : fs::directory_iterator(work)) {
                const std::string name = entry.path().filename().string();
                if (name != "music.sfx" && name != "new.wav") fs::remove(entry.path());
            }
            if (command[1] != "replace") EXPECT_EQ(ReadFileBytes(work / "music.sfx"), packed);
        }
    }
    EXPECT_GT(killed, 0) << "no command was killed while it worked";
}

// A run killed with its watcher (as a power cut or a killed process group ends them) leaves
// its folder; the next command that needs a private folder removes it. A live run's folder, a
// link named like a gone run's folder and a folder of another name stay, with what they hold.
TEST_F(KilledCommand, ALaterRunRemovesTheFoldersOfGoneRunsOnly) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string goneRun = "tarnwick-" + std::to_string(gone) + ".12345-abcdef";
    fs::create_directories(scratch / goneRun / "inner");
    WriteFileBytes(scratch / goneRun / "inner" / "music.sfx", {1, 2, 3});
    // This test's own process is a live run, whatever the start time its name gives.
    std::string stat = ReadFileText("/proc/self/stat");
    stat = stat.substr(stat.rfind(')') + 2);
    std::size_t at = 0;
    for (int field = 0; field < 19; ++field) at = stat.find(' ', at) + 1;
    const std::string liveRun =
        "tarnwick-" + std::to_string(::getpid()) + "." + stat.substr(at, stat.find(' ', at) - at) + "-ghijkl";
    fs::create_directories(scratch / liveRun);
    WriteFileBytes(scratch / liveRun / "music.sfx", {4});
    fs::create_directories(root.Path() / "elsewhere");
    WriteFileBytes(root.Path() / "elsewhere" / "keep.txt", {5});
    fs::create_directory_symlink(root.Path() / "elsewhere", scratch / ("tarnwick-" + std::to_string(gone) + ".1-mnopqr"));
    fs::create_directories(scratch / "tarnwick-notes");

    const Command verify = Start({"sfx", "verify", "music.sfx"}, work, scratch);
    int status = 0;
    WaitForEnd(verify, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> kept = {liveRun, "tarnwick-" + std::to_string(gone) + ".1-mnopqr", "tarnwick-notes"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
    EXPECT_TRUE(fs::exists(scratch / liveRun / "music.sfx"));
    EXPECT_TRUE(fs::exists(root.Path() / "elsewhere" / "keep.txt"));
}

// Another program holds a lock on the packed file, as programs that honour such locks do
// while they write: a rebuild is refused, naming the file, and leaves it as it was.
TEST_F(KilledCommand, ARebuildOfAFileAnotherProgramHasLockedIsRefused) {
    WriteSoundBankFiles(work, 2, 4096, 2);
    const Bytes packed = ReadFileBytes(work / "music.sfx");
    const int locked = ::open((work / "music.sfx").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);
    const ProcessResult refused = RunCli({"sfx", "rebuild", "music.sfx"}, work);
    ::close(locked);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "Tarnwick: 'music.sfx' is being changed by another program or command: try again when it is done.\n");
    EXPECT_EQ(ReadFileBytes(work / "music.sfx"), packed);
    EXPECT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0) << "once the lock is gone";
    EXPECT_NE(ReadFileBytes(work / "music.sfx"), packed);
}

// Rebuilds of one file at the same time: each either writes the file whole or is refused
// with the message; none goes ahead unseen over another.
TEST_F(KilledCommand, RebuildsAtTheSameTimeEachWriteTheWholeFileOrAreRefused) {
    WriteSoundBankFiles(work, 16, 1 << 16, 2);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    const Bytes expected = ReadFileBytes(work / "music.sfx");
    const std::vector<std::string> listing = FolderListing(work);
    int refusals = 0;
    for (int round = 0; round < 10; ++round) {
        std::vector<Command> running;
        for (int i = 0; i < 3; ++i) running.push_back(Start({"sfx", "rebuild", "music.sfx"}, work, scratch));
        for (const Command& command : running) {
            int status = 0;
            const std::string errors = WaitForEnd(command, &status);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 0) continue;
            ++refusals;
            EXPECT_NE(errors.find("'music.sfx' is being changed by another program or command: try again when it is done."),
                      std::string::npos)
                << errors;
        }
        EXPECT_EQ(ReadFileBytes(work / "music.sfx"), expected);
        EXPECT_EQ(FolderListing(work), listing);
    }
    RecordProperty("refused", refusals);
}

// Replaces of two members of one file at the same time: each keeps its change in the file or
// is refused with the message; neither change is lost unseen, whichever writes last.
TEST_F(KilledCommand, ReplacesAtTheSameTimeKeepBothChangesOrRefuseOne) {
    WriteSoundBankFiles(work, 16, 1 << 16, 2);
    ASSERT_EQ(RunCli({"sfx", "rebuild", "music.sfx"}, work).exitCode, 0);
    const Bytes original = ReadFileBytes(work / "music.sfx");
    WriteFileBytes(work / "first.wav", ReadFileBytes(work / "sound_005.wav"));
    WriteFileBytes(work / "second.wav", ReadFileBytes(work / "sound_009.wav"));
    for (const auto& entry : fs::directory_iterator(work)) {
        const std::string name = entry.path().filename().string();
        if (name != "music.sfx" && name != "first.wav" && name != "second.wav") fs::remove(entry.path());
    }
    // What each member holds as it was and after its replace, as the extract writes it.
    const fs::path check = root.Path() / "check";
    auto soundsOf = [&](const Bytes& packed) {
        fs::remove_all(check);
        fs::create_directories(check);
        WriteFileBytes(check / "music.sfx", packed);
        EXPECT_EQ(RunCli({"sfx", "extract", "music.sfx"}, check).exitCode, 0);
        return std::pair{ReadFileBytes(check / "sound_000.wav"), ReadFileBytes(check / "sound_001.wav")};
    };
    const auto [firstWas, secondWas] = soundsOf(original);
    const Bytes firstNew = ReadFileBytes(work / "first.wav");
    const Bytes secondNew = ReadFileBytes(work / "second.wav");
    int refusals = 0;
    for (int round = 0; round < 10; ++round) {
        WriteFileBytes(work / "music.sfx", original);
        const Command first = Start({"sfx", "replace", "music.sfx", "sound_000.wav", "first.wav"}, work, scratch);
        const Command second = Start({"sfx", "replace", "music.sfx", "sound_001.wav", "second.wav"}, work, scratch);
        bool changed[2] = {false, false};
        const Command* commands[2] = {&first, &second};
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            const std::string errors = WaitForEnd(*commands[i], &status);
            ASSERT_TRUE(WIFEXITED(status));
            changed[i] = WEXITSTATUS(status) == 0;
            if (changed[i]) continue;
            ++refusals;
            EXPECT_NE(errors.find("'music.sfx' is being changed by another program or command: try again when it is done."),
                      std::string::npos)
                << errors;
        }
        const auto [firstNow, secondNow] = soundsOf(ReadFileBytes(work / "music.sfx"));
        EXPECT_EQ(firstNow, changed[0] ? firstNew : firstWas) << "round " << round;
        EXPECT_EQ(secondNow, changed[1] ? secondNew : secondWas) << "round " << round;
    }
    RecordProperty("refused", refusals);
}

}  // namespace
}  // namespace tarnwick::test
