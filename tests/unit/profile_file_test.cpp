/*
 * Checks how an INI-style file is loaded and how its values are read by section and key. The tests
 * that need a file pass its raw bytes to the fixture, which writes them to p.ini, loads that file
 * and returns the profile for the reads that follow. They cover matching and trimming, defaults,
 * repeated names, the length limit and the choice between UTF-8 and the code page. A load that
 * fails still leaves a profile that can be read.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

class ProfileFileTest : public testing::Test {
protected:
    // Each call overwrites p.ini, so one test can load several texts in turn. The check is EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    ProfileFile Profile(std::string_view text) {
        test::WriteFileText("p.ini", text);
        ProfileFile profile;
        EXPECT_TRUE(profile.Load(folder_.File("p.ini")));
        return profile;
    }

    test::TempFolder folder_;
};

TEST_F(ProfileFileTest, NamesMatchIgnoringCaseAndValuesAreTrimmed) {
    // Blanks and tabs around a key or value go, but the space inside "a b.tga" stays.
    const ProfileFile profile = Profile(
        "[sprites]\r\n"
        "  Sprite0 =  a b.tga \t\r\n"
        "SPRITE1=second\r\n"
        "[Caf\xE9]\r\n"
        "key=x\r\n");
    EXPECT_EQ(profile.ReadString(L"Sprites", L"sprite0"), L"a b.tga");
    EXPECT_EQ(profile.ReadString(L"SPRITES", L"Sprite1"), L"second");
    EXPECT_EQ(profile.ReadString(L"CAF\xC9", L"KEY"), L"x") << "Latin-1 letters fold like Windows names";
}

TEST_F(ProfileFileTest, ADescriptionSavedAsUtf8ReadsAsInTheCodePage) {
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        // The literal is split before "e.tga" because a hex escape takes in every hex digit that
        // follows, and e is one.
        const ProfileFile profile = Profile(mark + "[Sprites]\r\nSprite0=Gr\xC3\xB6\xC3\x9F" "e.tga\r\n");
        EXPECT_EQ(profile.ReadString(L"Sprites", L"Sprite0"), L"Gr\u00F6\u00DFe.tga") << mark.size();
    }
}

TEST_F(ProfileFileTest, MissingSectionsAndKeysGiveTheDefault) {
    const ProfileFile profile = Profile(
        "orphan=1\r\n"
        "[Set]\r\n"
        "Count=12\r\n"
        "Empty=\r\n"
        "Signed= -7x\r\n"
        "Words=abc\r\n"
        "no equals sign\r\n"
        "[Other]\r\n"
        "Count=99\r\n");
    EXPECT_EQ(profile.ReadInt(L"Set", L"Count", 5), 12);
    EXPECT_EQ(profile.ReadInt(L"Set", L"Missing", 5), 5);
    EXPECT_EQ(profile.ReadInt(L"Nowhere", L"Count", -3), -3);
    // The default is for absent keys only. "Empty=" is present and gives 0, and " -7x" below is
    // read up to the x, giving -7.
    EXPECT_EQ(profile.ReadInt(L"Set", L"Empty", 5), 0) << "a key that is there reads its digits, none as 0";
    EXPECT_EQ(profile.ReadInt(L"Set", L"Signed", 5), -7);
    EXPECT_EQ(profile.ReadInt(L"Set", L"Words", 5), 0);
    EXPECT_EQ(profile.ReadString(L"Set", L"Missing"), L"");
    EXPECT_EQ(profile.ReadString(L"Set", L"Missing", L"fallback"), L"fallback");
    EXPECT_FALSE(profile.HasKey(L"Set", L"orphan")) << "a key before any section belongs to none";
    EXPECT_FALSE(profile.HasKey(L"Set", L"no equals sign"));
    EXPECT_TRUE(profile.HasKey(L"Set", L"Empty"));
}

TEST_F(ProfileFileTest, TheFirstOfTwoSectionsOrKeysCounts) {
    const ProfileFile profile = Profile("[A]\r\nk=1\r\nk=2\r\n[B]\r\nk=3\r\n[a]\r\nk=4\r\nj=5\r\n");
    // The first k wins over the 2 beside it and over the 4 under [a], which is the same section
    // name in another case.
    EXPECT_EQ(profile.ReadInt(L"A", L"k", 0), 1);
    EXPECT_EQ(profile.ReadInt(L"B", L"k", 0), 3);
    EXPECT_FALSE(profile.HasKey(L"A", L"j")) << "the lines of a section named again are not looked at";
}

TEST_F(ProfileFileTest, StringReadsCopyAtMost259Characters) {
    const std::string long300(300, 'n');
    // The longer value is cut from 300 characters to 259, while one of exactly 259 comes back
    // whole. The last line ends in a bare line feed, which must end a value just as well.
    const ProfileFile profile = Profile("[S]\r\nlong=" + long300 + "\r\nexact=" + std::string(259, 'e') + "\n");
    EXPECT_EQ(profile.ReadString(L"S", L"long"), std::wstring(259, L'n'));
    EXPECT_EQ(profile.ReadString(L"S", L"exact"), std::wstring(259, L'e'));
}

TEST_F(ProfileFileTest, AFileThatStartsWithTheUtf8MarkIsReadAsUtf8) {
    // The bytes E9 C3 are not valid UTF-8, since E9 must be followed by a byte from 80 to BF, so
    // each is read as one character. In the last case the mark stands inside a value and stays
    // there as the character FEFF.
    const struct {
        const char* text;
        const wchar_t* value;
    } cases[] = {
        {"\xEF\xBB\xBF[Sprites]\r\nSprite0=\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.tga\r\n", L"\x0401\x043B\x043A\x0430.tga"},
        {"\xEF\xBB\xBF[Sprites]\r\nSprite0=\xF0\x9F\x8E\xAF.tga\r\n", L"\U0001F3AF.tga"},
        // Without the mark, a file that is valid UTF-8 is read as UTF-8 all the same, as an
        // editor saved it; one that is not is the code page's.
        {"[Sprites]\r\nSprite0=\xC3\xA9.tga\r\n", L"\xE9.tga"},
        {"[Sprites]\r\nSprite0=\xE9\xC3.tga\r\n", L"\xE9\xC3.tga"},
        // The mark counts only at the start of the file.
        {"[Sprites]\r\nSprite0=\xEF\xBB\xBF\xC3\xA9\r\n", L"\xFEFF\xE9"},
    };
    for (const auto& c : cases) EXPECT_EQ(Profile(c.text).ReadString(L"sprites", L"sprite0"), c.value) << c.text;
}

TEST_F(ProfileFileTest, AFileThatIsNotThereHoldsNothing) {
    ProfileFile profile;
    EXPECT_FALSE(profile.Load(folder_.File("missing.ini")));
    // After the failed load, reads behave as for a missing key: the caller's default, or an empty
    // string where none is given.
    EXPECT_EQ(profile.ReadInt(L"S", L"k", 42), 42);
    EXPECT_EQ(profile.ReadString(L"S", L"k"), L"");
}

}  // namespace
}  // namespace tarnwick
