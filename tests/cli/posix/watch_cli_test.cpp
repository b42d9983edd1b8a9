// tarnwick-cli watch as a modder runs it beside an editor: each saved change is packed, a
// change that can't be packed leaves the packed file as it was, and Ctrl-C ends it cleanly.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/cli_runner.h"
#include "tests/support/posix/cli_process.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// The lines the command has written to `output` once there are `count` of them; fewer when
// it writes no more for a long while (the test then fails on what is missing).
std::vector<std::string> LinesOnceThere(const fs::path& output, std::size_t count) {
    std::vector<std::string> lines;
    for (int wait = 0; wait < 600; ++wait) {
        lines.clear();
        const std::string text = fs::exists(output) ? ReadFileText(output) : std::string{};
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

TEST(WatchCli, PacksEachSettledChangeSurvivesAFailedRebuildAndEndsOnCtrlC) {
    TempFolder folder;
    const fs::path work = folder.Path() / "mod";
    const fs::path scratch = folder.Path() / "tmp";
    fs::create_directories(scratch);
    fs::create_directory(work);
    fs::copy_file(SampleFiles() / "pix" / "KRImages.pix", work / "KRImages.pix");
    ASSERT_EQ(RunCli({"extract", "KRImages.pix"}, work).exitCode, 0);
    const Bytes original = ReadFileBytes(work / "KRImages.pix");
    const std::vector<std::string> loose = FolderListing(work);

    const fs::path output = folder.Path() / "watch.out";
    const CliProcess watch = StartCli({"watch", "KRImages.pix"}, work, scratch, output);
    ASSERT_NE(watch.process, -1);
    ASSERT_EQ(LinesOnceThere(output, 1).size(), 1u);

    Bytes badge = ReadFileBytes(work / "Badge.tga");
    badge.back() ^= 0x5A;
    WriteFileBytes(work / "Badge.tga", badge);
    std::vector<std::string> lines = LinesOnceThere(output, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Badge.tga changed: KRImages.pix is rebuilt.");
    const Bytes edited = ReadFileBytes(work / "KRImages.pix");
    EXPECT_NE(edited, original);

    WriteFileText(work / "Tiles.tga", "no image");
    lines = LinesOnceThere(output, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Tiles.tga changed: KRImages.pix is not rebuilt and stays as it was.");
    EXPECT_EQ(ReadFileBytes(work / "KRImages.pix"), edited);

    ::kill(watch.process, SIGINT);
    int status = 0;
    const std::string errors = WaitForEnd(watch, &status);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << errors;
    EXPECT_NE(errors.find("Tarnwick: Error rebuilding PIX File\n"), std::string::npos) << errors;
    EXPECT_EQ(FolderListing(work), loose) << "nothing of the watch stays beside the loose files";
    EXPECT_TRUE(fs::is_empty(scratch)) << "nor in the temporary folder";
}

}  // namespace
}  // namespace tarnwick::test
