// A list an editor saved as UTF-8, as the command line meets it in an effects archive's
// rebuild, which packs the members the list names and then reads the list again.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

fs::path Utf8Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(Utf8ListCli, AnArchiveRebuildsFromAUtf8ListWithOrWithoutByteOrderMark) {
    const std::string groesse = "Gr\xC3\xB6\xC3\x9F" "e.txt";  // in UTF-8
    const struct {
        const char* what;
        std::string mark;
    } forms[] = {{"without byte order mark", ""}, {"with byte order mark", "\xEF\xBB\xBF"}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        TempFolder folder;
        ASSERT_EQ(RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path()).exitCode, 0);
        const fs::path fx = folder.Path() / "samples" / "fx";
        ASSERT_EQ(RunCli({"extract", "Effects.azp"}, fx).exitCode, 0);
        const Bytes credits = ReadFileBytes(fx / "Credits.txt");
        fs::rename(fx / "Credits.txt", fx / Utf8Path(groesse));
        WriteFileText(fx / "AZPDATA.TXT", form.mark + Replaced(ReadFileText(fx / "AZPDATA.TXT"), "Credits.txt", groesse));

        const ProcessResult rebuilt = RunCli({"rebuild", "Effects.azp"}, fx);
        ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
        EXPECT_EQ(rebuilt.err, "");
        const ProcessResult listed = RunCli({"list", "Effects.azp"}, fx);
        EXPECT_EQ(listed.out, "FXData.fx\nEXPLODE.SEQ\nRIPPLE.SEQ\nSPARK.SEQ\n" + groesse + "\n");
        // The list is written again in the code page, and the member comes back as it went in.
        // (An extract leaves a list that holds no edit as it is, so it goes first.)
        fs::remove(fx / Utf8Path(groesse));
        fs::remove(fx / "AZPDATA.TXT");
        ASSERT_EQ(RunCli({"extract", "Effects.azp"}, fx).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(fx / Utf8Path(groesse)), credits);
        EXPECT_NE(ReadFileText(fx / "AZPDATA.TXT").find("\r\nGr\xF6\xDF" "e.txt\r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace tarnwick::test
