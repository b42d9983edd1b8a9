// tarnwick-cli's commands over single members and the verify, on the project's own samples:
// the family found from the file, list --long and --json, one member out and in, and the
// round trip checked in a private folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "imaging/png_image.h"
#include "platform/binary_file.h"
#include "platform/text.h"
#include "tests/support/cli_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/external_program.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Each row drives every parameterised test of the fixture below, and empty fields choose the
// branch. An empty `memberFiles` makes the single-member extract expect a refusal, an empty
// `replaced` ends the replace test early, and an empty `differences` makes verify expect exit code
// 0 instead of 1. Because the struct is an aggregate, rows are filled by position, so a new field
// belongs at the end with a default, as `staysTga` has.
struct SampleCase {
    const char* family;
    const char* file;  // under samples/FAMILY/
    // A member to take out alone and the files that gives, the manifests included.
    const char* member;
    // Compared as the exact contents of the folder, so a file missing here fails the test just as
    // one listed too many does.
    std::set<std::string> memberFiles;
    // A member to put in from the loose file of another member (empty: none fits), and the
    // loose file its new content comes from after a whole extract.
    const char* replaced;
    // Kept apart from `replaced` because a member and its loose file can differ in name: the
    // picture 'Tiles' is written as 'Tiles.tga', while 'Credits.txt' is both.
    const char* replacedFile;
    const char* replacementFile;
    // What verify says beyond its first line; empty when the sample comes back byte for byte.
    std::vector<std::string> differences;
    // An image that extract --png leaves as TGA, because a PNG can't keep its 16-bit pixels.
    const char* staysTga = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SampleCase. Without it a failing test would print the struct as raw bytes.
void PrintTo(const SampleCase& sample, std::ostream* out) { *out << sample.file; }

// A function-local static is built on first use, so the table is ready whenever GoogleTest asks
// for the parameters, whatever the order in which other statics are initialised.
const std::vector<SampleCase>& SampleCases() {
    static const std::vector<SampleCase> cases = {
        {"fx", "Effects.azp", "SPARK.SEQ",
         {"AZPDATA.TXT", "FXDATA.TXT", "SPARK.SEQ", "SPARK.SEQ_0_7_7.tga", "SPARK.SEQ_1_7_7.tga", "SPARK.SEQ_2_7_7.tga",
          "SPARK.SEQ_3_7_7.tga", "SPARK.SEQ_4_7_7.tga", "SPARK.SEQ_5_7_7.tga", "SPARK.SEQ_6_7_7.tga",
          "SPARK.SEQ_7_7_7.tga"},
         "Credits.txt", "Credits.txt", "AZPDATA.TXT",
         {"FXData.fx: its bytes differ", "EXPLODE.SEQ: bytes 92212 -> 32372", "SPARK.SEQ: bytes 7244 -> 4524",
          "A rebuild crops every frame image to its opaque pixels."}},
        {"tanks", "Vehicles.azp", "Flag.TEX", {"AZPDATA.TXT", "TEXDATA.TXT", "Flag_000.tga"},
         "Readme.txt", "Readme.txt", "AZPDATA.TXT", {}, "Flag_000.tga"},
        {"gadget", "ScrnGadg.gdg", "SliderKnob", {"GDGDATA.TXT", "SliderKnob_000.tga", "SliderKnob_001.tga"},
         "", "", "", {}, "SliderKnob_000.tga"},
        {"pix", "KRImages.pix", "Badge", {"PIXDATA.TXT", "Badge.tga"}, "Tiles", "Tiles.tga", "Badge.tga", {}, "Tiles.tga"},
        {"sfx", "music.sfx", "sound_002.wav", {"SFXDATA.TXT", "sound_002.wav"}, "sound_000.wav", "sound_000.wav",
         "sound_003.wav", {}},
        {"sprite", "Soldier", "", {}, "", "", "", {}},
        {"sprite", "TerrainA.stm", "", {}, "", "", "", {}},
        {"sprite", "Terrain", "", {}, "", "", "",
         {"Sequence 000: width 30 -> 27, height 28 -> 23, depth 16 -> 32 (it comes back as 32-bit pixels) "
          "(it was cropped to its visible pixels)",
          "Sequence 001: width 26 -> 23, height 20 -> 16, depth 16 -> 32 (it comes back as 32-bit pixels) "
          "(it was cropped to its visible pixels)",
          "Sequence 002: width 32 -> 29, height 24 -> 20, depth 16 -> 32 (it comes back as 32-bit pixels) "
          "(it was cropped to its visible pixels)",
          "Sequence 003: depth 16 -> 32 (it comes back as 32-bit pixels)",
          "A rebuild writes legacy run-length sprites as 32-bit pixels and crops each frame to its visible pixels."}},
    };
    return cases;
}

// Subfolders are listed by name too, but not entered. The set gives a fixed order, which
// directory_iterator does not promise.
std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Comparing two of these maps checks the names and the bytes at once. It reads every entry as a
// file, so the folder must hold no subfolders.
std::map<std::string, Bytes> ContentsOf(const fs::path& folder) {
    std::map<std::string, Bytes> contents;
    for (const std::string& name : FilesIn(folder)) contents[name] = ReadFileBytes(folder / name);
    return contents;
}

// Each test gets its own `folder`, with `work` holding nothing but a copy of the sample and
// `scratch` taking the program's temporary files. That bare start is what lets the tests compare
// whole folder listings and demand an empty `scratch` afterwards.
class MemberCliTest : public testing::TestWithParam<SampleCase> {
protected:
    // Runs once before the suite's first test, as the samples are the same for all rows. The tests
    // share the result, so they may only copy from it, never write to it.
    static void SetUpTestSuite() {
        samples_ = new TempFolder;
        const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, samples_->Path());
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // Deleting the folder here runs its destructor when the suite ends; a bare static pointer
    // would never do so.
    static void TearDownTestSuite() {
        delete samples_;
        samples_ = nullptr;
    }

    // Members are initialised in the order they are declared, not the order written here:
    // `folder`, `work`, `scratch`, then `temporary`. The last one needs `scratch` to be set and
    // made on disk already, which MadeFolder sees to, so moving a declaration can break this
    // constructor.
    MemberCliTest() : work(folder.Path() / "mod"), scratch(folder.Path() / "tmp"), temporary(MadeFolder(scratch)) {
        fs::create_directory(work);
        fs::copy_file(Sample(), File());
    }

    // Lets a folder be made inside the initialiser list. It returns the very reference it was
    // given, so the argument must outlive the use of the result.
    static const fs::path& MadeFolder(const fs::path& path) {
        fs::create_directory(path);
        return path;
    }

    // GetParam is static in GoogleTest, so these helpers can be too, but it has a value only while
    // a parameterised test is being built or run. SetUpTestSuite can't call them.
    static fs::path SampleFolder() { return samples_->Path() / "samples" / GetParam().family; }
    static fs::path Sample() { return SampleFolder() / GetParam().file; }
    // The copy a test may change; Sample() is the shared original it is compared with.
    fs::path File() const { return work / GetParam().file; }

    // Runs tarnwick-cli in `work`; its temporary folder is `scratch`.
    ProcessResult Run(const std::vector<std::string>& args) { return RunCli(args, work); }

    static TempFolder* samples_;
    TempFolder folder;
    fs::path work;
    fs::path scratch;
    // Declared last so that it is destroyed first, while `scratch` and the folder around it are
    // still there.
    ChildTemporaryFolder temporary;
};

// Null until SetUpTestSuite has run, so nothing may use it during static initialisation.
TempFolder* MemberCliTest::samples_ = nullptr;

// The listing with the family given is the reference for the one without. The rows include files
// with no extension, such as 'Soldier' and 'Terrain'.
TEST_P(MemberCliTest, TheFamilyIsFoundFromTheFile) {
    const ProcessResult named = Run({GetParam().family, "list", GetParam().file});
    const ProcessResult found = Run({"list", GetParam().file});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.out, named.out);
    // Two empty listings would also be equal, so the comparison alone proves too little.
    EXPECT_FALSE(found.out.empty());
}

TEST_P(MemberCliTest, JsonHoldsOneObjectPerListedMember) {
    if (OnWindows()) GTEST_SKIP() << "jq is a Linux program, which a test under Wine can't start";
    const std::string jq = FindProgram("jq");
    if (jq.empty()) GTEST_SKIP() << "jq is not installed";
    const ProcessResult json = Run({"list", "--json", GetParam().file});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // jq is an independent parser, so malformed JSON fails here. With -r it prints each name
    // unquoted on a line of its own, which is the form of the plain listing it is compared with.
    const ProcessResult names = RunProgram(jq, {"-r", ".[] | .name"}, work, json.out);
    ASSERT_EQ(names.exitCode, 0) << names.err << json.out;
    EXPECT_EQ(names.out, Run({"list", GetParam().file}).out);
    // Every object tells more than the name, and --long shows the same facts.
    const ProcessResult bare = RunProgram(jq, {"[.[] | select(length < 2)] | length"}, work, json.out);
    // The length of an object in jq is its number of keys, so the filter counts objects that hold
    // fewer than two: {"name":"Badge"} has length 1 and would make the count 1.
    EXPECT_EQ(bare.out, "0\n") << json.out;
    const ProcessResult longList = Run({"list", "--long", GetParam().file});
    EXPECT_EQ(longList.exitCode, 0);
    // Builds the long listing from the JSON: {"name":"A","width":2,"height":3} becomes 'A', two
    // spaces, then 'width=2 height=3'. The keys are taken in the order they stand in, so the JSON
    // and the long listing must give their facts in the same order, and a change to one needs the
    // same change to the other.
    const ProcessResult rendered = RunProgram(
        jq, {"-r", ".[] | .name + \"  \" + ([to_entries[] | select(.key != \"name\") | \"\\(.key)=\\(.value)\"] | join(\" \"))"},
        work, json.out);
    EXPECT_EQ(rendered.out, longList.out);
}

TEST_P(MemberCliTest, VerifyComparesInAPrivateFolderAndLeavesNothing) {
    const ProcessResult r = Run({"verify", GetParam().file});
    std::string expected = std::string(GetParam().file) +
                           (GetParam().differences.empty() ? " comes back byte for byte from its loose files.\n"
                                                           : " does not come back byte for byte from its loose files:\n");
    for (const std::string& line : GetParam().differences) expected += line + "\n";
    EXPECT_EQ(r.out, expected);
    // A sample that comes back changed gives exit code 1, yet its report is expected on standard
    // output; standard error is only shown to explain a failure.
    EXPECT_EQ(r.exitCode, GetParam().differences.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(FilesIn(work), std::set<std::string>{GetParam().file});
    // The child's temporary files go to `scratch`, so an empty folder shows that verify removed
    // its private copy, also when it found differences.
    EXPECT_TRUE(fs::is_empty(scratch));
    EXPECT_EQ(ReadFileBytes(File()), ReadFileBytes(Sample()));
}

TEST_P(MemberCliTest, OneMemberOutWritesItsFilesAndOnlyMissingManifests) {
    const SampleCase& sample = GetParam();
    // The sprite rows: their file unpacks as one description, so naming a member must be refused
    // even when the name is one that verify uses, such as 'Sequence 000'.
    if (sample.memberFiles.empty()) {
        const ProcessResult r = Run({"extract", sample.file, "Sequence 000"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("so MEMBER does not apply"), std::string::npos) << r.err;
        EXPECT_EQ(FilesIn(work), std::set<std::string>{sample.file});
        return;
    }
    const ProcessResult r = Run({"extract", sample.file, sample.member});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> expected = sample.memberFiles;
    expected.insert(sample.file);
    // An exact match also proves that no other member's files were written.
    EXPECT_EQ(FilesIn(work), expected);
    EXPECT_TRUE(fs::is_empty(scratch));

    // The files are those of a whole extract; the manifests are whole.
    fs::create_directory(folder.Path() / "whole");
    fs::copy_file(Sample(), folder.Path() / "whole" / sample.file);
    ASSERT_EQ(RunCli({sample.family, "extract", sample.file}, folder.Path() / "whole").exitCode, 0);
    for (const std::string& name : sample.memberFiles) {
        // This covers the manifests too: taking out one member must still write a manifest that
        // describes the whole packed file, byte for byte as a full extract does.
        EXPECT_EQ(ReadFileBytes(work / name), ReadFileBytes(folder.Path() / "whole" / name)) << name;
    }

    // A manifest that exists stays as it is.
    for (const std::string& name : sample.memberFiles) {
        // The test is case-sensitive and picks out the manifests, such as AZPDATA.TXT; a member's
        // own file like 'Credits.txt' would not match.
        if (name.ends_with(".TXT")) {
            // The text is no valid manifest, so the second extract must neither replace it nor
            // fail because of it.
            WriteFileText(work / name, "kept");
        }
    }
    ASSERT_EQ(Run({"extract", sample.file, sample.member}).exitCode, 0);
    for (const std::string& name : sample.memberFiles) {
        if (name.ends_with(".TXT")) {
            EXPECT_EQ(ReadFileText(work / name), "kept") << name;
        }
    }
}

TEST_P(MemberCliTest, OneMemberInKeepsEveryOtherMember) {
    const SampleCase& sample = GetParam();
    // Gadgets and sprites have no member of one loose file; the bad-input test shows the refusal.
    if (*sample.replaced == '\0') return;
    // The new content is another member's loose file.
    fs::create_directory(folder.Path() / "before");
    fs::copy_file(Sample(), folder.Path() / "before" / sample.file);
    ASSERT_EQ(RunCli({"extract", sample.file}, folder.Path() / "before").exitCode, 0);
    // An absolute path, because the program runs in `work` and this file lies in the folder beside
    // it.
    const fs::path source = folder.Path() / "before" / sample.replacementFile;

    const ProcessResult r = Run({"replace", sample.file, sample.replaced, source.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Success is silent on both streams; joining them checks both at once.
    EXPECT_EQ(r.out + r.err, "");
    // Replacing a member must not leave loose files or manifests beside the packed file.
    EXPECT_EQ(FilesIn(work), std::set<std::string>{sample.file});
    EXPECT_TRUE(fs::is_empty(scratch));

    fs::create_directory(folder.Path() / "after");
    fs::copy_file(File(), folder.Path() / "after" / sample.file);
    ASSERT_EQ(RunCli({"extract", sample.file}, folder.Path() / "after").exitCode, 0);
    std::map<std::string, Bytes> before = ContentsOf(folder.Path() / "before");
    std::map<std::string, Bytes> after = ContentsOf(folder.Path() / "after");
    // For the pictures this compares the new 'Tiles.tga' with the old 'Badge.tga'. The lookup by
    // operator[] may add an entry, which is why the maps are not const.
    EXPECT_EQ(after[sample.replacedFile], before[sample.replacementFile]);
    // The replaced file and the packed file are meant to differ, so they are taken out of both
    // maps. What remains must be equal, manifests included, and so must the member that the new
    // content was copied from.
    for (auto* contents : {&before, &after}) {
        contents->erase(sample.replacedFile);
        contents->erase(sample.file);
    }
    EXPECT_EQ(after, before);
}

// extract --png, then rebuild, packs what a TGA extract and rebuild pack; every PNG holds the
// pixels of its TGA file, as ImageMagick reads both.
TEST_P(MemberCliTest, PngOutAndBackGivesTheSamePackedFile) {
    const SampleCase& sample = GetParam();
    const fs::path tga = folder.Path() / "tga";
    fs::create_directory(tga);
    fs::copy_file(Sample(), tga / sample.file);
    ASSERT_EQ(RunCli({"extract", sample.file}, tga).exitCode, 0);
    // The reference is a rebuilt file and not the sample itself, because some samples, such as
    // 'Effects.azp', do not come back byte for byte even from TGA files.
    ASSERT_EQ(RunCli({"rebuild", sample.file}, tga).exitCode, 0);

    const ProcessResult extract = Run({"extract", "--png", sample.file});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    if (*sample.staysTga != '\0') {
        EXPECT_NE(extract.err.find(std::string("'") + sample.staysTga +
                                   "' stays a TGA file: a PNG file can't keep all the bits of its pixels."),
                  std::string::npos)
            << extract.err;
        EXPECT_TRUE(fs::exists(work / sample.staysTga));
    }
    std::vector<std::string> pngs;
    for (const std::string& name : FilesIn(work)) {
        if (!name.ends_with(".png")) continue;
        pngs.push_back(name);
        // The PNG must take the place of the TGA and not lie beside it: for 'Badge.png' there may
        // be no 'Badge.tga'.
        EXPECT_FALSE(fs::exists(work / (name.substr(0, name.size() - 4) + ".tga"))) << name;
    }
    // Only the sounds have no images. Every other row must give at least one PNG, even where one
    // of its images stays a TGA.
    EXPECT_EQ(pngs.empty(), std::string(sample.family) == "sfx");

    // ImageMagick is a Linux program, which a test under Wine can't start: the pixels are
    // compared by the Linux build, the packed files by both.
    if (!OnWindows()) {
        const std::string convert = FindImageMagick();
        ASSERT_FALSE(convert.empty()) << "scripts/setup installs ImageMagick";
        for (const std::string& png : pngs) {
            const std::string tgaName = png.substr(0, png.size() - 4) + ".tga";
            // 'rgba:-' writes bare pixel bytes to standard output with no header, so the two file
            // formats can be compared directly.
            const ProcessResult fromPng = RunProgram(convert, {png, "rgba:-"}, work);
            const ProcessResult fromTga = RunProgram(convert, {(tga / tgaName).string(), "rgba:-"}, work);
            ASSERT_EQ(fromPng.exitCode, 0) << fromPng.err;
            EXPECT_FALSE(fromPng.out.empty());
            // Written as EXPECT_TRUE so that a failure names the file instead of printing all the
            // pixel bytes.
            EXPECT_TRUE(fromPng.out == fromTga.out) << png;
        }
    }

    // Where an image stayed a TGA, this rebuild reads a mix of both forms from one folder.
    const ProcessResult rebuild = Run({"rebuild", sample.file});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(ReadFileBytes(File()), ReadFileBytes(tga / sample.file));
    EXPECT_TRUE(fs::is_empty(scratch));
}

INSTANTIATE_TEST_SUITE_P(Samples, MemberCliTest, testing::ValuesIn(SampleCases()),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so 'TerrainA.stm' becomes 'TerrainA_stm'. A new row's file
                             // name must still be unique after that change and hold no other
                             // signs, such as hyphens.
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Bad input: a clear message, exit 1, and the packed file and its folder as they were.
TEST(MemberCli, BadInputChangesNothing) {
    // The checks on a TGA and PNG pair work in the folders 'both' and 'png', so the files that the
    // table of cases uses are still untouched when its loop runs at the end.
    TempFolder folder;
    ASSERT_EQ(RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path()).exitCode, 0);
    const fs::path work = folder.Path() / "samples";
    WriteFileText(work / "pix" / "Notes.tga", "not a picture");
    WriteFileText(work / "pix" / "Notes.png", "not a picture either");
    // Five bytes, where a TGA header takes 18.
    WriteFileBytes(work / "pix" / "Short.tga", Bytes{0, 0, 2, 0, 0});
    WriteFileText(work / "sfx" / "Notes.wav", "not a sound");
    fs::copy_file(work / "pix" / "Notes.tga", work / "sfx" / "Picture.tga");
    // The format fields agree with each other, so the codec is what gets refused: a mono block of
    // 256 bytes holds 4 header bytes and 252 bytes of two samples each, 252 * 2 + 1 = 505 samples,
    // and 8000 * 256 / 505 gives about 4055 bytes per second.
    ByteWriter adpcm;
    adpcm.Ascii("RIFF").U32(0).Ascii("WAVE").Ascii("fmt ").U32(20).U16(0x11).U16(1).U32(8000).U32(4055).U16(256);
    adpcm.U16(4).U16(2).U16(505).Ascii("data").U32(256).Zeros(256);
    WriteFileBytes(work / "sfx" / "Adpcm.wav", adpcm.Data());
    // Plain 8-bit mono PCM whose data chunk claims 0xFFFFFFFF bytes, 4294967295 in the message,
    // with 64 behind it. As the largest 32-bit size it would also wrap round if an offset were
    // added to it in 32 bits.
    ByteWriter claimsMore;
    claimsMore.Ascii("RIFF").U32(0).Ascii("WAVE").Ascii("fmt ").U32(16).U16(1).U16(1).U32(8000).U32(8000).U16(1);
    claimsMore.U16(8).Ascii("data").U32(0xFFFFFFFF).Zeros(64);
    WriteFileBytes(work / "sfx" / "Long.wav", claimsMore.Data());
    // The loop below relies on the order of the arguments: command, packed file relative to
    // `work`, then member.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"extract", "pix/KRImages.pix", "Badge", "Nothing"}, "Tarnwick: 'Nothing' is not a member of 'KRImages.pix'.\n"},
        {{"replace", "pix/KRImages.pix", "Nothing", "pix/Notes.tga"},
         "Tarnwick: 'Nothing' is not a member of 'KRImages.pix'.\n"},
        {{"replace", "pix/KRImages.pix", "Badge", "sfx/Notes.wav"},
         "Tarnwick: 'Notes.wav' is not a TGA or PNG picture, which a picture is replaced from.\n"},
        {{"replace", "pix/KRImages.pix", "Badge", (fs::path("pix") / "Short.tga").string()},
         "Tarnwick: 'Short.tga' is not a TGA image: it is shorter than a TGA header. Please save it as a 24- or "
         "32-bit TGA or as a PNG.\n"},
        {{"replace", "pix/KRImages.pix", "Badge", "pix/Notes.png"},
         "Tarnwick: The file 'Notes.png' is not a PNG image the program can read.\n"},
        {{"replace", "sfx/music.sfx", "sound_001.wav", "sfx/Picture.tga"},
         "Tarnwick: 'Picture.tga' is not a WAV sound, which a sound is replaced from.\n"},
        {{"replace", "sfx/music.sfx", "sound_001.wav", "sfx/Notes.wav"},
         "Tarnwick: 'Notes.wav' is not a WAV sound, which a sound is replaced from.\n"},
        {{"replace", "sfx/music.sfx", "sound_001.wav", "sfx/Adpcm.wav"},
         "Tarnwick: 'Adpcm.wav' is IMA ADPCM: the bank holds PCM sounds; save it as PCM.\n"},
        {{"replace", "sfx/music.sfx", "sound_001.wav", "sfx/Long.wav"},
         "Tarnwick: 'Long.wav' is cut short: its data chunk gives 4294967295 bytes of sound, and the file holds 64 of "
         "them.\n"},
        {{"replace", "gadget/ScrnGadg.gdg", "SliderKnob", "pix/Notes.tga"},
         "Tarnwick: 'SliderKnob' is kept as several loose files: to change it, extract the file, edit them and "
         "rebuild it.\n"},
        {{"replace", "sprite/Soldier", "Sequence 000", "pix/Notes.tga"},
         "Tarnwick: A Sprite file unpacks as one description of all it holds, so MEMBER does not apply: extract and "
         "rebuild the whole file.\n"},
    };
    // An image there as TGA and as PNG: the TGA file is packed, the PNG left alone. A PNG that
    // is none is refused as a TGA file that is none is.
    fs::create_directory(work / "both");
    fs::copy_file(work / "pix" / "KRImages.pix", work / "both" / "KRImages.pix");
    // Taken before any rebuild. The picture sample comes back byte for byte, so this serves both
    // as the expected result of the good rebuild and as proof that the failed ones wrote nothing.
    const Bytes pictures = ReadFileBytes(work / "both" / "KRImages.pix");
    // An extract leaves an image that is there in one form as it is, so the pair is made by hand.
    fs::create_directory(work / "png");
    fs::copy_file(work / "pix" / "KRImages.pix", work / "png" / "KRImages.pix");
    ASSERT_EQ(RunCli({"extract", "--png", "png/KRImages.pix", "Badge"}, work).exitCode, 0);
    ASSERT_EQ(RunCli({"extract", "both/KRImages.pix"}, work).exitCode, 0);
    fs::copy_file(work / "png" / "Badge.png", work / "both" / "Badge.png");
    const ProcessResult both = RunCli({"rebuild", "both/KRImages.pix"}, work);
    EXPECT_EQ(both.exitCode, 0) << both.err;
    EXPECT_EQ(both.err, "");
    EXPECT_EQ(ReadFileBytes(work / "both" / "KRImages.pix"), pictures);
    // With the TGA gone the PNG is the only form of this image, so the rebuild has to read it.
    fs::remove(work / "both" / "Badge.tga");
    WriteFileText(work / "both" / "Badge.png", "not a picture");
    const ProcessResult damaged = RunCli({"rebuild", "both/KRImages.pix"}, work);
    EXPECT_EQ(damaged.exitCode, 1);
    // Two lines are expected: the exact cause first, then the operation that failed.
    EXPECT_EQ(damaged.err,
              "Tarnwick: The file 'Badge.png' is not a PNG image the program can read.\nTarnwick: Error rebuilding PIX "
              "File\n");
    EXPECT_EQ(ReadFileBytes(work / "both" / "KRImages.pix"), pictures);
    // A PNG whose pixels were damaged after it was written: its chunk's CRC says so. (The
    // damaged file there is an edit, which only --overwrite writes over.)
    ASSERT_EQ(RunCli({"extract", "--png", "--overwrite", "both/KRImages.pix", "Badge"}, work).exitCode, 0);
    Bytes png = ReadFileBytes(work / "both" / "Badge.png");
    const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(idat, png.end()) << "no IDAT chunk";
    // The search stops at the chunk's type, so the chunk's data begins at idat[4] and this flips
    // one bit in its third byte. The length and the stored CRC stay as they were, and a CRC
    // detects any single flipped bit.
    idat[6] ^= 0x10;
    WriteFileBytes(work / "both" / "Badge.png", png);
    // Makes sure that the rebuild reads the PNG. fs::remove returns false without an error when
    // the file is not there, so this holds whether or not the TGA exists.
    fs::remove(work / "both" / "Badge.tga");
    const ProcessResult crc = RunCli({"rebuild", "both/KRImages.pix"}, work);
    EXPECT_EQ(crc.exitCode, 1);
    EXPECT_EQ(crc.err, "Tarnwick: 'Badge.png' is damaged: chunk IDAT fails its check.\nTarnwick: Error rebuilding PIX File\n");
    EXPECT_EQ(ReadFileBytes(work / "both" / "KRImages.pix"), pictures);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[2]);
        const fs::path file = work / c.args[1];
        // Taken anew for each case, just before the command, so that a file left by one case is
        // not blamed on the next.
        const std::set<std::string> files = FilesIn(file.parent_path());
        const Bytes original = ReadFileBytes(file);
        const ProcessResult r = RunCli(c.args, work);
        EXPECT_EQ(r.exitCode, 1);
        // The whole of standard error is compared, so an extra line fails as well.
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(ReadFileBytes(file), original);
        // In the first case 'Badge' is a real member and only 'Nothing' is not, yet no file of
        // 'Badge' may appear: the names are all checked before anything is written.
        EXPECT_EQ(FilesIn(file.parent_path()), files);
    }
}

TEST(MemberCli, APictureIsReplacedFromAPng) {
    TempFolder folder;
    ASSERT_EQ(RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path()).exitCode, 0);
    const fs::path pix = folder.Path() / "samples" / "pix";
    ASSERT_EQ(RunCli({"extract", "--png", "KRImages.pix", "Sunrise"}, pix).exitCode, 0);
    const Bytes sunrise = ReadFileBytes(pix / "Sunrise.png");
    // An extract keeps a manifest that is already there, and this one describes the file as it was
    // before the replace. Removing it lets the last extract write one that fits the new content.
    fs::remove(pix / "PIXDATA.TXT");
    fs::create_directory(pix / "in");
    // The new folder and name show that the picture goes to the member named on the command line,
    // whatever its file is called.
    fs::rename(pix / "Sunrise.png", pix / "in" / "New.png");
    const ProcessResult r = RunCli({"replace", "KRImages.pix", "Badge", "in/New.png"}, pix);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(RunCli({"extract", "--png", "KRImages.pix", "Badge"}, pix).exitCode, 0);
    // The PNG files can be compared byte for byte because the same program writes both: equal
    // pixels give equal files.
    EXPECT_EQ(ReadFileBytes(pix / "Badge.png"), sunrise);
}

// Members that are TGA or PNG files themselves are members' bytes, not images to convert: they
// come back as they were, and a PNG member beside a TGA member of its name is no conflict.
TEST(MemberCli, ImageFilesThatAreMembersKeepTheirBytes) {
    TempFolder folder;
    const Bytes tga = TgaBytes(2, 1, 32, 0x20, Bgra({0x80102030, 0x00FFFFFF}));
    WriteFileBytes(folder.Path() / "a.tga", tga);
    const auto createPng = [&](BinaryFile& file) { return file.Create(folder.File("a.png"), ShareMode::DenyWrite); };
    // Starts as the other value, so the check for Png below proves that the call set it.
    ImageForm form = ImageForm::Tga;
    ASSERT_TRUE(WritePngOfTga(folder.File("a.tga"), L"a.png", createPng, form));
    ASSERT_EQ(form, ImageForm::Png);
    const Bytes png = ReadFileBytes(folder.Path() / "a.png");
    fs::remove(folder.Path() / "a.png");
    // 'Logo.png' holds a real PNG of the same picture as 'Logo.tga', so a rebuild that took the
    // two for forms of one image could not be told by a broken file; only the bytes of the archive
    // would show it.
    const Bytes archive = BuildAzp({{"Logo.tga", tga}, {"Logo.png", png},
                                    {"Notes.txt", Bytes{'h', 'i'}}});
    WriteFileBytes(folder.Path() / "Art.azp", archive);
    const ProcessResult extract = RunCli({"tanks", "extract", "--png", "Art.azp"}, folder.Path());
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Logo.tga"), tga);
    const ProcessResult rebuild = RunCli({"rebuild", "Art.azp"}, folder.Path());
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    // Equality of the whole archive covers the order of the members as well as their bytes.
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Art.azp"), archive);
}

// The PNG of an image is its owner's file like the TGA it stands for: a member of that name
// keeps its bytes and the extract is refused naming both, before anything is written beside
// the archive.
TEST(MemberCli, APngOfAnImageNeverTakesTheFileOfAMember) {
    TempFolder folder;
    // The first image of 'tank.tex' would be written as 'tank_000.png', which differs from the
    // second member's name only in case. That counts as the same file, also where the file system
    // would keep them apart. The member's three bytes are no PNG, so the name alone decides.
    const Bytes archive = BuildAzp({{"tank.tex", TexBytes({0, {PatternImage(2, 2, 4, 1)}})},
                                    {"TANK_000.png", Bytes{'p', 'n', 'g'}}});
    WriteFileBytes(folder.Path() / "Art.azp", archive);
    const ProcessResult extract = RunCli({"tanks", "extract", "--png", "Art.azp"}, folder.Path());
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err, "Tarnwick: The member 'tank.tex' was not extracted: its file 'tank_000.png' would be "
                           "'TANK_000.png', the file of the member 'TANK_000.png'.\n");
    // Only the archive remains, so the refusal comes before the manifests are written too.
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"Art.azp"});
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Art.azp"), archive);
}

// Exit code 2 is for a command that can't be started as given; bad input to a valid command gives
// 1, as the tests above expect.
TEST(MemberCli, WrongUsageAndUnknownFilesExitWithTwo) {
    TempFolder folder;
    WriteFileText(folder.Path() / "notes.txt", "no packed file");
    const ProcessResult unknown = RunCli({"list", "notes.txt"}, folder.Path());
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err,
              "Tarnwick: Tarnwick can't tell from its name what kind of file 'notes.txt' is. Open it from the menu of "
              "its kind.\n");
    // In order: a replace without its source file, a verify without a file, an unknown option, and
    // a rebuild given a member. 'a.pix' does not exist in the folder, so the arguments alone must
    // lead to exit code 2.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"replace", "a.pix", "Badge"}, {"verify"}, {"list", "--wide", "a.pix"},
                                               {"pix", "rebuild", "a.pix", "Badge"}}) {
        EXPECT_EQ(RunCli(args, folder.Path()).exitCode, 2) << args[0];
    }
}

}  // namespace
}  // namespace tarnwick::test
