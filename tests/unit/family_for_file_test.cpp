/*
 * Checks how a file's name, and for an archive its members, select the family that handles it.
 * Four small archives are written first, then a table of names is run through FamilyForFile; the
 * names without a file behind them show that a missing file is no error.
 */
#include "commands/family_for_file.h"

#include <gtest/gtest.h>

#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

TEST(FamilyForFile, TellsTheFamilyByTheFilesName) {
    TempFolder folder;
    // Written under bare names but looked up through folder.File below, so the temporary folder
    // has to be the current one.
    WriteFileBytes("Effects.azp", BuildAzp(SampleMembers()));
    // Nothing in this archive's own name points to effects; its member does, in a letter case
    // other than the usual "FXData.fx".
    WriteFileBytes("Lower.azp", BuildAzp({{"fxdata.FX", {1}}}));
    WriteFileBytes("Tanks.AZP", BuildAzp({{"tank.tex", {1}}, {"tank.spr", {2}}}));
    // Too short to be a readable archive; it is expected to fall back to "tanks", as a missing one
    // does.
    WriteFileBytes("Broken.azp", ByteWriter().I32(-1).Data());
    struct Case {
        const char* name;
        const char* family;  // null: no family takes it
    };
    const std::vector<Case> cases = {
        {"Effects.azp", "fx"},       {"Lower.azp", "fx"},         {"Tanks.AZP", "tanks"},
        {"Broken.azp", "tanks"},     {"Missing.azp", "tanks"},    {"ScrnGadg.gdg", "gadget"},
        {"tank.spr", "sprite"},      {"Trees.STM", "sprite"},     {"Terrain", "sprite"},
        {"soldier", "sprite"},       {"TerrainA.stm", "sprite"},  {"KRImages.PIX", "pix"},
        {"music.sfx", "sfx"},        {"notes.txt", nullptr},      {"Terrain.txt", nullptr},
        {"pix", nullptr},            {"Effects.azp.bak", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Family* family = FamilyForFile(folder.File(c.name));
        if (c.family == nullptr) {
            EXPECT_EQ(family, nullptr);
        } else {
            ASSERT_NE(family, nullptr);
            EXPECT_STREQ(family->key, c.family);
        }
    }
}

}  // namespace
}  // namespace tarnwick::test
