// The folder rule, both ways, for every family, through tarnwick-cli: a name from a packed
// file, a manifest or a description becomes a file name only when it is a plain file name
// that Windows can hold too; no output goes through a link; no output is the packed file.
// After every case, each file outside the folder and the packed file are as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/folder.h"
#include "platform/text.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"
#include "tests/support/effects_fixtures.h"
#include "tests/support/gadget_fixtures.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// One family as the rule meets it: an entry of its packed file whose name (or, where the
// packed file holds no names, whose text file's name) can be hostile.
struct Family {
    const char* name;  // for the test listing
    const char* key;  // tarnwick-cli's family
    const char* packedName;
    // The entry's name in a file as the family writes it.
    const char* goodName;
    // A packed file whose entry is named `name`; null where the packed file holds no names.
    Bytes (*packed)(const std::string& name);
    // The loose file the entry becomes on extract.
    std::string (*output)(const std::string& name);
    // The text file a rebuild takes the name from.
    const char* textFile;
    // The loose file a rebuild reads for `name`, and a readable file of that kind.
    std::string (*reached)(const std::string& name);
    Bytes (*looseFile)();
    // Another file the extract writes, beside the text file and the entry's loose file.
    const char* alsoWritten = nullptr;
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

Bytes SmallTga() { return TgaBytes(2, 2, 32, 0x28, Bgra({0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0})); }

std::string Same(const std::string& name) { return name; }
std::string WithTga(const std::string& name) { return name + ".tga"; }

const Family kFamilies[] = {
    {"ArchiveMembers", "fx", "Effects.azp", "a.bin",
     [](const std::string& name) {
         std::vector<Member> members = SampleMembers();
         members[0].first = name;
         return BuildAzp(members);
     },
     Same, "AZPDATA.TXT", Same, [] { return Bytes{7, 7, 7}; }},
    {"EffectSequences", "fx", "Effects.azp", "BOOM.SEQ",
     [](const std::string& name) {
         return BuildAzp(EffectsMembers({.sequences = {{.name = name, .frames = {OpaqueFrame(2, 2, 1, 1, 10)}}}}));
     },
     [](const std::string& name) { return name + "_0_1_1.tga"; }, "FXDATA.TXT",
     [](const std::string& name) { return name + "_0_1_1.tga"; }, [] { return FrameTgaBytes(2, 2, FramePixels(2, 2, 5)); }},
    {"Pictures", "pix", "KRImages.pix", "Title",
     [](const std::string& name) { return PixBankBytes({{name, 2, 2, RampBytes(16, 1)}}); }, WithTga, "PIXDATA.TXT",
     WithTga, SmallTga},
    {"Sounds", "sfx", "music.sfx", "sound_000.wav", nullptr, Same, "SFXDATA.TXT", Same,
     [] { return CanonicalWavBytes({.samples = RampBytes(8, 3)}); }},
    {"Gadgets", "gadget", "ScrnGadg.gdg", "button",
     [](const std::string& name) { return GdgBankBytes({{name, 1, {SixteenBitImage(2, 2, 1)}}}); },
     [](const std::string& name) { return name + "_000.tga"; }, "GDGDATA.TXT",
     [](const std::string& name) { return name + "_000.tga"; },
     [] { return GadgetImageTgaBytes(SixteenBitImage(2, 2, 4)); }},
    {"SpriteFrames", "sprite", "Soldier.spr", "Soldier.spr.000.1.1.tga", nullptr, Same, "Soldier.spr.txt", Same,
     SmallTga},
    {"VehicleTextures", "tanks", "Tanks.azp", "tank.tex",
     [](const std::string& name) {
         return BuildAzp({{name, TexBytes({.images = {PatternImage(2, 2, 4, 1)}})}, {"notes.txt", {1, 2}}});
     },
     [](const std::string& name) {
         return (name.size() > 4 && name.substr(name.size() - 4) == ".tex" ? name.substr(0, name.size() - 4) : name) +
                "_000.tga";
     },
     "AZPDATA.TXT", Same, [] { return TexBytes({.images = {PatternImage(2, 2, 4, 9)}}); }, "TEXDATA.TXT"},
};

// The packed file of a family before any case changes it.
Bytes GoodPackedFile(const Family& family) {
    if (family.packed != nullptr) return family.packed(family.goodName);
    if (std::string(family.key) == "sfx") return SoundBankBytes({{.samples = RampBytes(8, 1)}});
    SprFixture sprite;
    sprite.sprites = {{.width = 2, .height = 2, .originX = 1, .originY = 1,
                       .data = Bgra({0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C})}};
    return SprBytes(sprite);
}

// Every file under the test's folder with its bytes, links with where they lead.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            const Bytes bytes = ReadFileBytes(entry.path());
            files[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return files;
}

// The names of the files that differ between two snapshots, or are in only one of them; with
// `outsideOnly`, only those outside the work folder.
std::vector<std::string> Changes(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after, bool outsideOnly = false) {
    std::vector<std::string> changed;
    auto names = before;
    names.insert(after.begin(), after.end());
    for (const auto& [name, unused] : names) {
        if (outsideOnly && name.rfind("mod/", 0) == 0) continue;
        const auto a = before.find(name);
        const auto b = after.find(name);
        if (a == before.end() || b == after.end() || a->second != b->second) changed.push_back(name);
    }
    return changed;
}

class FolderRuleTest : public ::testing::TestWithParam<Family> {
protected:
    FolderRuleTest() : work(folder.Path() / "mod") {
        fs::create_directory(work);
        // What a hostile name would reach: files of the family's kind beside the work folder.
        WriteFileText(folder.Path() / "private.txt", "private");
    }

    ProcessResult Run(const std::string& command, const std::string& packedName) {
        return RunCli({GetParam().key, command, "mod/" + packedName}, folder.Path());
    }
    ProcessResult Run(const std::string& command) { return Run(command, GetParam().packedName); }

    // The hostile names of the table, with the part that would reach outside the folder.
    std::vector<std::string> HostileNames(const std::string& base) const {
        return {"../" + base, "sub/../../" + base, (folder.Path() / base).string(), "..\\" + base, "C:" + base};
    }

    TempFolder folder;
    fs::path work;
};

// Names from the packed file: each one refused on extract, nothing written for it anywhere.
TEST_P(FolderRuleTest, ExtractRefusesEveryNameThatIsNotAPlainWindowsFileName) {
    const Family& family = GetParam();
    if (family.packed == nullptr) GTEST_SKIP() << "the packed file holds no names";
    std::vector<std::string> names = HostileNames("escaped");
    for (const char* windows : {"CON", "nul", "Aux.txt", "COM1", "lpt9.bin", "a:b", "a|b", "what?", "star*",
                                "quote\"", "less<", "more>", "dot.", "space ", "tab\tname", "esc\x1b[31m"}) {
        names.push_back(windows);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        WriteFileBytes(work / family.packedName, family.packed(name));
        const auto before = Snapshot(folder.Path());
        const ProcessResult extract = Run("extract");
        EXPECT_EQ(extract.err.find('\x1b'), std::string::npos) << "a control character reached the terminal";
        const auto after = Snapshot(folder.Path());
        EXPECT_EQ(Changes(before, after, true), std::vector<std::string>{});
        EXPECT_TRUE(after.at("mod/" + std::string(family.packedName)) == before.at("mod/" + std::string(family.packedName)));
        // A name that is part of a longer file name is refused when that file name is not
        // plain: a gadget "CON" has the image "CON_000.tga", which Windows holds.
        if (!IsPlainFileName(Utf8ToWide(family.output(name)))) {
            EXPECT_EQ(extract.exitCode, 1);
            EXPECT_NE(extract.err, "");
            EXPECT_FALSE(fs::exists(work / family.output(name)));
        }
        fs::remove_all(work);
        fs::create_directory(work);
    }
}

// Names from the text file: refused on rebuild before the packed file changes, and nothing
// from outside the folder is packed.
TEST_P(FolderRuleTest, RebuildRefusesEveryNameThatIsNotAPlainWindowsFileName) {
    const Family& family = GetParam();
    std::vector<std::string> names = HostileNames("outside");
    for (const char* windows : {"CON", "nul.tga", "COM1.wav", "LPT1", "a:b", "a|b", "dot.", "space "}) {
        names.push_back(windows);
    }
    // A NUL would cut the name short in a packed file's name field; a lone carriage return
    // stays inside the line that a text file reads.
    names.push_back(std::string("nul\0byte", 8));
    names.push_back("line\rbreak");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        if (OnWindows() && (name.back() == ' ' || name.back() == '.')) {
            // Windows drops a trailing space or dot from a file name: the loose file written
            // for it is the plain name's file, which the rebuild rightly packs.
            continue;
        }
        WriteFileBytes(work / family.packedName, GoodPackedFile(family));
        ASSERT_EQ(Run("extract").exitCode, 0);
        std::string text = ReadFileText(work / family.textFile);
        const std::size_t at = text.find(family.goodName);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, std::string(family.goodName).size(), name);
        WriteFileText(work / family.textFile, text);
        // A readable loose file wherever the name leads.
        const fs::path reached = fs::path(family.reached(name)).is_absolute() ? fs::path(family.reached(name))
                                                                             : work / family.reached(name);
        std::error_code ignored;
        fs::create_directories(reached.parent_path(), ignored);
        if (fs::is_directory(reached.parent_path()) && name.find('\0') == std::string::npos) {
            WriteFileBytes(reached, family.looseFile());
        }
        const auto before = Snapshot(folder.Path());

        const ProcessResult rebuild = Run("rebuild");
        if (!IsPlainFileName(Utf8ToWide(family.reached(name)))) {
            EXPECT_EQ(rebuild.exitCode, 1);
            EXPECT_NE(rebuild.err, "");
            EXPECT_EQ(Changes(before, Snapshot(folder.Path())), std::vector<std::string>{});
        }
        fs::remove_all(work);
        fs::create_directory(work);
        fs::remove(folder.Path() / family.reached("outside"), ignored);
        fs::remove_all(folder.Path() / "sub", ignored);
    }
}

// A link in an output's place, leading out of the folder, is replaced and never written
// through: the loose file, the manifest, and the packed file on rebuild.
TEST_P(FolderRuleTest, OutputsReplaceLinksInsteadOfWritingThroughThem) {
    if (OnWindows()) GTEST_SKIP() << "the C++ library of the Windows build makes no symbolic links";
    const Family& family = GetParam();
    WriteFileBytes(work / family.packedName, GoodPackedFile(family));
    ASSERT_EQ(Run("extract").exitCode, 0);
    const Bytes extracted = ReadFileBytes(work / family.output(family.goodName));
    const std::string text = ReadFileText(work / family.textFile);
    for (const std::string& output : {family.output(family.goodName), std::string(family.textFile)}) {
        fs::remove(work / output);
        fs::create_symlink(folder.Path() / "private.txt", work / output);
    }
    const ProcessResult extract = Run("extract");
    EXPECT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(ReadFileText(folder.Path() / "private.txt"), "private");
    EXPECT_FALSE(fs::is_symlink(work / family.output(family.goodName)));
    EXPECT_EQ(ReadFileBytes(work / family.output(family.goodName)), extracted);
    EXPECT_EQ(ReadFileText(work / family.textFile), text);

    const Bytes packed = ReadFileBytes(work / family.packedName);
    fs::rename(work / family.packedName, folder.Path() / "elsewhere.bin");
    fs::create_symlink(folder.Path() / "elsewhere.bin", work / family.packedName);
    const ProcessResult rebuild = Run("rebuild");
    EXPECT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_FALSE(fs::is_symlink(work / family.packedName));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "elsewhere.bin"), packed);
    EXPECT_EQ(ReadFileText(folder.Path() / "private.txt"), "private");
}

// An output named like the packed file in another letter case would overwrite the very file
// being read: the extract refuses it and the packed file stays as it was.
TEST_P(FolderRuleTest, NoOutputIsThePackedFileInAnyLetterCase) {
    const Family& family = GetParam();
    std::vector<std::string> packedNames;
    // The manifest's name.
    if (std::string(family.key) != "sprite") packedNames.push_back(family.textFile);
    // The entry's loose file, for families whose loose file names the packed file can choose.
    if (family.packed != nullptr || std::string(family.key) == "sfx") packedNames.push_back(family.output(family.goodName));
    if (family.alsoWritten != nullptr) packedNames.push_back(family.alsoWritten);
    for (std::string packedName : packedNames) {
        std::transform(packedName.begin(), packedName.end(), packedName.begin(),
                       [](char c) { return static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c)); });
        SCOPED_TRACE(packedName);
        const Bytes packed = GoodPackedFile(family);
        WriteFileBytes(work / packedName, packed);
        const ProcessResult extract = Run("extract", packedName);
        EXPECT_EQ(extract.exitCode, 1);
        EXPECT_NE(extract.err, "");
        EXPECT_TRUE(ReadFileBytes(work / packedName) == packed) << "the packed file changed";
        fs::remove_all(work);
        fs::create_directory(work);
    }
}

// What a terminal shows of names from a file: list items and messages carry every control
// character as an escape, and a message carries a long name cut short.
TEST(HostileNames, ReachTheTerminalEscapedAndMessagesCutThem) {
    TempFolder folder;
    std::vector<Member> members = SampleMembers();
    members[0].first = "tab\tred\x1b[31m";
    members[1].first = "../" + std::string(250, 'x');
    WriteFileBytes(folder.Path() / "Effects.azp", BuildAzp(members));
    const ProcessResult list = RunCli({"fx", "list", "Effects.azp"}, folder.Path());
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, "tab\\tred\\x1b[31m\n../" + std::string(250, 'x') + "\nFXData.fx\n");

    const ProcessResult extract = RunCli({"fx", "extract", "Effects.azp"}, folder.Path());
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err.find('\x1b'), std::string::npos);
    EXPECT_NE(extract.err.find("tab\\tred\\x1b[31m"), std::string::npos) << extract.err;
    EXPECT_NE(extract.err.find("'../" + std::string(30, 'x') + "..." + std::string(12, 'x') + "'"), std::string::npos)
        << extract.err;
    for (std::size_t start = 0, end = 0; start < extract.err.size(); start = end + 1) {
        end = extract.err.find('\n', start);
        EXPECT_LT(end - start, 160u) << extract.err.substr(start, end - start);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, FolderRuleTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
