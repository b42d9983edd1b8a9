/*
 * Tests the rules that tie image files to gadgets: how a name and a number become a file name,
 * which names may be used in one, and which files of a folder listing belong to a gadget and in
 * what order.
 */
#include "gadgets/gadget_image_files.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using Names = std::vector<std::wstring>;

TEST(GadgetImageFilesTest, FileNamesGrowPastThreeDigits) {
    EXPECT_EQ(GadgetImageFileName("button", 0), L"button_000.tga");
    EXPECT_EQ(GadgetImageFileName("button", 42), L"button_042.tga");
    EXPECT_EQ(GadgetImageFileName("button", 1000), L"button_1000.tga");
    EXPECT_EQ(GadgetImageFileName("Caf\xE9", 1), L"Caf\u00E9_001.tga");
}

TEST(GadgetImageFilesTest, PlainNamesOnly) {
    for (const char* name : {"button", "...", "a*b?", "with space", "Caf\xE9"}) {
        EXPECT_TRUE(HasPlainImageFileNames(name)) << name;
    }
    for (const char* name : {"", "..", "../x", "a/b", "a\\b", "C:x", "tab\there", "line\nbreak"}) {
        EXPECT_FALSE(HasPlainImageFileNames(name)) << name;
    }
}

TEST(GadgetImageFilesTest, IndexGroupsAndOrdersEachGadgetsImages) {
    const GadgetImageIndex index({L"b_10000.tga", L"b_9999.tga", L"B_1000.TGA", L"b_999.tga", L"b_abc.tga", L"b_000.tga",
                                  L"b_x_0.tga", L"b_x_000.tga", L"B_X_001.tga", L"a_1.tga", L"a__00.tga", L"a_000.png",
                                  L"b_0001x.tga", L"readme.txt", L".tga", L"_000.tga"});
    // The part after the underscore counts if it is exactly three characters of whatever kind, as
    // in abc and x_0, or more than three digits. Shorter names come first, so 9999 precedes 10000,
    // which plain text order would turn round.
    EXPECT_EQ(index.ImagesOf("b"), (Names{L"b_000.tga", L"b_999.tga", L"b_abc.tga", L"b_x_0.tga", L"B_1000.TGA",
                                          L"b_9999.tga", L"b_10000.tga"}));
    EXPECT_EQ(index.ImagesOf("B_x"), (Names{L"b_x_000.tga", L"B_X_001.tga"}));
    EXPECT_EQ(index.ImagesOf("a"), (Names{L"a__00.tga"}));
    EXPECT_EQ(index.ImagesOf(""), (Names{L"_000.tga"}));
    // A name without files gives an empty list, and the question mark is compared as a character,
    // not as a wildcard.
    EXPECT_TRUE(index.ImagesOf("c").empty());
    EXPECT_TRUE(index.ImagesOf("b?").empty());
}

}  // namespace
}  // namespace tarnwick
