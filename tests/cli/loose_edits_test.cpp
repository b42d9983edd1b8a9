// An extract over loose files the modder has edited: the edits are kept unless told
// otherwise, and files that hold no edit are left as they are, over every family.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#include "tests/support/cli_runner.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

struct EditCase {
    const char* family;
    const char* file;    // under samples/FAMILY/
    const char* edited;  // a loose file an extract writes, whose last byte the edit changes
};

void PrintTo(const EditCase& edit, std::ostream* out) { *out << edit.file << " " << edit.edited; }

class LooseEditsTest : public testing::TestWithParam<EditCase> {
protected:
    LooseEditsTest() : work(folder.Path() / "mod") {
        fs::create_directory(work);
        fs::copy_file(SampleFiles() / GetParam().family / GetParam().file, work / GetParam().file);
    }

    ProcessResult Run(std::vector<std::string> args) {
        args.push_back(GetParam().file);
        return RunCli(args, work);
    }

    // Every file of the folder with a digest of its bytes and its time of last change.
    std::map<std::string, std::pair<std::size_t, fs::file_time_type>> State() const {
        std::map<std::string, std::pair<std::size_t, fs::file_time_type>> state;
        for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
            const Bytes bytes = ReadFileBytes(entry.path());
            state[entry.path().filename().string()] = {
                std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())),
                entry.last_write_time()};
        }
        return state;
    }

    TempFolder folder;
    fs::path work;
};

TEST_P(LooseEditsTest, AnExtractKeepsAnEditUnlessToldToOverwriteIt) {
    ASSERT_EQ(Run({"extract"}).exitCode, 0);
    const fs::path edited = work / GetParam().edited;
    const Bytes extracted = ReadFileBytes(edited);
    Bytes edit = extracted;
    edit.back() ^= 0x5A;
    WriteFileBytes(edited, edit);
    const auto before = State();

    const ProcessResult kept = Run({"extract"});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_EQ(kept.err, std::string("Tarnwick: 1 loose file differs from the packed file: ") + GetParam().edited +
                            ". They are kept: give --overwrite to write over them.\n");
    EXPECT_EQ(State(), before) << "the edit and every file that holds no edit stay as they were";

    const ProcessResult overwritten = Run({"extract", "--overwrite"});
    EXPECT_EQ(overwritten.exitCode, 0) << overwritten.err;
    EXPECT_EQ(ReadFileBytes(edited), extracted);
}

// An editor may save an image with other header bytes or as PNG: while its pixels are the
// packed member's, it holds no edit, and an extract leaves it as it is.
using LooseImageEditsTest = LooseEditsTest;

TEST_P(LooseImageEditsTest, AnImageSavedWithOtherHeaderBytesOrAsPngHoldsNoEdit) {
    const fs::path image = work / GetParam().edited;
    ASSERT_EQ(Run({"extract"}).exitCode, 0);
    Bytes saved = ReadFileBytes(image);
    saved[17] &= 0xF0;  // no alpha bits declared: no family reads them
    WriteFileBytes(image, saved);
    auto before = State();
    ProcessResult again = Run({"extract"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(State(), before);

    const fs::path png = fs::path(image).replace_extension(".png");
    const fs::path other = folder.Path() / "other";
    fs::create_directory(other);
    fs::copy_file(work / GetParam().file, other / GetParam().file);
    ASSERT_EQ(RunCli({"extract", "--png", GetParam().file}, other).exitCode, 0);
    if (!fs::exists(other / png.filename())) return;  // a PNG can't keep this image
    fs::remove(image);
    fs::copy_file(other / png.filename(), png);
    before = State();
    again = Run({"extract"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(State(), before) << "the PNG stays, and no TGA file joins it";
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LooseEditsTest,
                         testing::Values(EditCase{"fx", "Effects.azp", "SPARK.SEQ_3_7_7.tga"},
                                         EditCase{"fx", "Effects.azp", "Credits.txt"},
                                         EditCase{"tanks", "Vehicles.azp", "Flag_000.tga"},
                                         EditCase{"gadget", "ScrnGadg.gdg", "SliderKnob_001.tga"},
                                         EditCase{"pix", "KRImages.pix", "Badge.tga"},
                                         EditCase{"pix", "KRImages.pix", "PIXDATA.TXT"},
                                         EditCase{"sfx", "music.sfx", "sound_002.wav"},
                                         EditCase{"sprite", "Soldier", "Soldier.001.7.36.tga"}));

INSTANTIATE_TEST_SUITE_P(EveryFamily, LooseImageEditsTest,
                         testing::Values(EditCase{"fx", "Effects.azp", "SPARK.SEQ_3_7_7.tga"},
                                         EditCase{"tanks", "Vehicles.azp", "Flag_000.tga"},
                                         EditCase{"gadget", "ScrnGadg.gdg", "SliderKnob_001.tga"},
                                         EditCase{"pix", "KRImages.pix", "Badge.tga"},
                                         EditCase{"sprite", "Soldier", "Soldier.001.7.36.tga"}));

}  // namespace
}  // namespace tarnwick::test
