#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "platform/binary_file.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_families.h"
#include "tests/support/effects_fixtures.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {
namespace {

struct PackedFile {
    std::string family;
    std::string fileName;
    Bytes bytes;
    // A member that `replace` takes alone, and the loose file the extract writes for it;
    // empty where no member is replaced alone.
    std::string member = {};
    std::string looseFile = {};
};

std::vector<PackedFile> EveryFamilysFile() {
    const EffectsFixture effects{
        .fx = {{1, 2, 3, 4, {0, 1}}},
        .sequences = {{.name = "BOOM.SEQ", .frames = {OpaqueFrame(3, 2, 1, 1, 10), OpaqueFrame(2, 2, 0, -1, 20)}},
                      {.name = "RING.SEQ", .frames = {OpaqueFrame(4, 1, 2, 0, 30)}, .rate = 25}}};
    std::vector<PackedFile> files = {
        {"fx", "Effects.azp", BuildAzp(EffectsMembers(effects, {{"a.bin", {1, 2, 3}}})), "a.bin", "a.bin"},
        {"tanks", "Vehicles.azp", BuildAzp(VehicleMembers()), "notes.txt", "notes.txt"},
        {"sprite", "gun.spr", SprBytes(GunSprite())},
    };
    for (const BankFamily& family : BankMenuFamilies()) {
        PackedFile file{family.familyKey, family.fileName, family.bank};
        if (file.family == "pix" || file.family == "sfx") {
            file.member = family.items.front();
            file.looseFile = family.firstLooseFile;
        }
        files.push_back(std::move(file));
    }
    return files;
}

// Runs tarnwick-cli's command in this process, where the opens can be counted.
int RunCommand(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunCli(args, out, err);
    std::fclose(out);
    std::fclose(err);
    return status;
}

// Each command reads the packed file through one open, however many members it reads: the
// load, the extract's plan and steps, the member facts, the members read where they lie, the
// copy a verify works from and the bytes a replace copies.
TEST(PackedFileOpens, EachCommandOpensThePackedFileOnce) {
    for (const PackedFile& file : EveryFamilysFile()) {
        SCOPED_TRACE(file.family);
        const TempFolder folder;
        const std::filesystem::path path = folder.Path() / file.fileName;
        WriteFileBytes(path, file.bytes);
        std::vector<std::vector<std::string>> commands = {{"list", "--long"}, {"extract"}, {"rebuild"}, {"verify"}};
        if (!file.member.empty()) commands.push_back({"replace", file.member, (folder.Path() / file.looseFile).string()});
        for (std::vector<std::string> args : commands) {
            SCOPED_TRACE(args.front());
            const bool replace = args.front() == "replace";
            args.insert(args.begin() + (replace ? 1 : static_cast<long>(args.size())), path.string());
            args.insert(args.begin(), file.family);
            const ReadOpenCounter opens(path.wstring());
            EXPECT_EQ(RunCommand(args), 0);
            // A verify reads the file once and lets it go, so that a rebuild meanwhile can take
            // its place; it opens it again at its end, to hold the file as it now is.
            EXPECT_EQ(opens.Count(), args[1] == "verify" ? 2 : 1);
            if (args[1] == "rebuild") EXPECT_EQ(ReadFileBytes(path), file.bytes) << "the rebuild gave the file back";
        }
    }
}

// The counter counts one file, whatever name reaches it, and only while it lives.
TEST(PackedFileOpens, TheCounterCountsOneFileByWhatItIs) {
    const TempFolder folder;
    WriteFileBytes(folder.Path() / "a.bin", {1});
    WriteFileBytes(folder.Path() / "b.bin", {2});
    const ReadOpenCounter missing(folder.File("none.bin"));
    BinaryFile early;
    ASSERT_TRUE(early.OpenForReading(folder.File("a.bin")));
    const ReadOpenCounter opens(folder.File("a.bin"));
    const auto open = [](const std::wstring& path) {
        BinaryFile file;
        EXPECT_TRUE(file.OpenForReading(path));
    };
    open(folder.File("a.bin"));
    open(L"a.bin");  // by its name in the current folder
    open(folder.File("b.bin"));
    BinaryFile written;
    ASSERT_TRUE(written.Create(folder.File("b.bin")));
    EXPECT_EQ(opens.Count(), 2);
    EXPECT_EQ(missing.Count(), 0);
}

}  // namespace
}  // namespace tarnwick::test
