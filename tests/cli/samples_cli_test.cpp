// tarnwick-samples' command line: OUTDIR, --help, and what is not a folder to make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Runs the sample maker as a separate process in a temporary folder and checks its exit code, both
// output streams and what it leaves on disk. Each run goes through one helper that evens out line
// ends, so the expected texts can be written with plain "\n" on any system. Help goes to standard
// output with exit code 0, wrong usage to standard error with 2.
constexpr const char* kUsage = "Usage: tarnwick-samples OUTDIR\n";

// What the sample maker wrote, with its line ends as on Linux: its standard streams are in
// text mode, so on Windows its lines end in CR LF.
ProcessResult WithLinuxLineEnds(ProcessResult run) {
    for (std::string* text : {&run.out, &run.err}) {
        std::string kept;
        for (std::size_t i = 0; i < text->size(); ++i) {
            // Only a CR directly before an LF is dropped, so "a\r\nb\r" becomes "a\nb\r". The
            // bounds check comes before the look at the next character, which keeps a CR at the
            // very end.
            if ((*text)[i] != '\r' || i + 1 >= text->size() || (*text)[i + 1] != '\n') kept += (*text)[i];
        }
        *text = kept;
    }
    return run;
}

ProcessResult RunSampleMaker(const std::vector<std::string>& args, const fs::path& folder) {
    return WithLinuxLineEnds(RunProgram(TARNWICK_SAMPLES_PATH, args, folder));
}

// The entries of a folder, by name.
std::vector<std::string> Entries(const fs::path& folder) {
    // Not recursive, and in no set order: sort the names before comparing them with a list.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(SamplesCommandLine, HelpPrintsTheUsageAndEverySampleAndMakesNothing) {
    for (const std::string option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        TempFolder folder;
        const ProcessResult run = RunSampleMaker({option}, folder.Path());
        EXPECT_EQ(run.exitCode, 0);
        // Searching backwards from position 0 can match only there, so this tests that the output
        // starts with the usage.
        EXPECT_EQ(run.out.rfind(kUsage, 0), 0u) << run.out;
        for (const char* sample : {"OUTDIR/fx/Effects.azp", "OUTDIR/tanks/Vehicles.azp", "OUTDIR/gadget/ScrnGadg.gdg",
                                   "OUTDIR/pix/KRImages.pix", "OUTDIR/sfx/music.sfx", "OUTDIR/sprite/Soldier",
                                   "OUTDIR/sprite/Terrain", "OUTDIR/sprite/TerrainA.stm"}) {
            // The line end is part of the search: without it, "OUTDIR/sprite/Terrain" would also
            // be found in the line of "OUTDIR/sprite/TerrainA.stm".
            EXPECT_NE(run.out.find(std::string("  ") + sample + "\n"), std::string::npos) << sample << " in " << run.out;
        }
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(Entries(folder.Path()).empty()) << "no folder is made for " << option;
    }
}

TEST(SamplesCommandLine, WrongUsageExitsWithTwoAndMakesNothing) {
    // "--help" counts only when it stands alone, and "--" without a folder after it is wrong usage
    // too.
    const struct {
        std::vector<std::string> args;
        std::string problem;  // the line before the usage, if any
    } cases[] = {
        {{}, ""},
        {{"--bogus"}, "tarnwick-samples: unknown option '--bogus'\n"},
        {{"-x"}, "tarnwick-samples: unknown option '-x'\n"},
        {{"--help", "out"}, ""},
        {{"out", "more"}, ""},
        {{"--"}, ""},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const ProcessResult run = RunSampleMaker(c.args, folder.Path());
        std::string words = "tarnwick-samples";
        for (const std::string& arg : c.args) words += " " + arg;
        SCOPED_TRACE(words);
        EXPECT_EQ(run.exitCode, 2);
        // With an empty problem the usage itself must come first, so an unexpected message before
        // it fails the case.
        EXPECT_EQ(run.err.rfind(c.problem + kUsage, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Entries(folder.Path()).empty()) << "nothing is made";
    }
}

TEST(SamplesCommandLine, AFolderWhoseNameStartsWithADashIsMadeAfterTwoDashes) {
    TempFolder folder;
    const ProcessResult run = RunSampleMaker({"--", "-samples"}, folder.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "-samples" / "pix" / "KRImages.pix"));
    // The folder is given as a relative name, yet the file is reported by its full path.
    EXPECT_NE(run.out.find((folder.Path() / "-samples" / "sfx" / "music.sfx").string() + "\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tarnwick::test
