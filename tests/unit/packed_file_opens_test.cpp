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
};

std::vector<PackedFile> EveryFamilysFile() {
    const EffectsFixture effects{
        .fx = {{1, 2, 3, 4, {0, 1}}},
        .sequences = {{.name = "BOOM.SEQ", .frames = {OpaqueFrame(3, 2, 1, 1, 10), OpaqueFrame(2, 2, 0, -1, 20)}},
                      {.name = "RING.SEQ", .frames = {OpaqueFrame(4, 1, 2, 0, 30)}, .rate = 25}}};
    std::vector<PackedFile> files = {
        {"fx", "Effects.azp", BuildAzp(EffectsMembers(effects, {{"a.bin", {1, 2, 3}}}))},
        {"tanks", "Vehicles.azp", BuildAzp(VehicleMembers())},
        {"sprite", "gun.spr", SprBytes(GunSprite())},
    };
    for (const BankFamily& family : BankMenuFamilies()) files.push_back({family.familyKey, family.fileName, family.bank});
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
// load, the extract's plan and steps, the member facts, the members read where they lie.
TEST(PackedFileOpens, EachCommandOpensThePackedFileOnce) {
    for (const PackedFile& file : EveryFamilysFile()) {
        SCOPED_TRACE(file.family);
        const TempFolder folder;
        const std::filesystem::path path = folder.Path() / file.fileName;
        WriteFileBytes(path, file.bytes);
        for (const char* command : {"list", "extract", "rebuild"}) {
            SCOPED_TRACE(command);
            std::vector<std::string> args = {file.family, command, path.string()};
            if (std::string(command) == "list") args.insert(args.begin() + 2, "--long");
            const ReadOpenCounter opens(path.wstring());
            EXPECT_EQ(RunCommand(args), 0);
            EXPECT_EQ(opens.Count(), 1);
        }
        EXPECT_EQ(ReadFileBytes(path), file.bytes) << "the rebuild gave the file back";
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
