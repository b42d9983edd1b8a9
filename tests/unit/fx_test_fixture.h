#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/family.h"
#include "commands/family_commands.h"
#include "tests/support/archive_builder.h"
#include "tests/support/effects_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {

inline const Family& FxFamily() { return *FindFamily("fx"); }

// The FX File family in a temporary folder, from its empty state, with the recorder in place of
// message boxes; its commands run the family's steps as both front ends do.
class FxFamilyTest : public ::testing::Test {
protected:
    FxFamilyTest() { FxFamily().resetState(); }
    ~FxFamilyTest() override { FxFamily().resetState(); }

    // Writes the archive and opens it as the Open command does after the file dialog.
    bool OpenArchive(const std::vector<Member>& members, const std::string& name = "Effects.azp") {
        WriteFileBytes(folder.Path() / name, BuildAzp(members));
        return OpenFamilyFile(FxFamily(), folder.File(name)).has_value();
    }
    bool Extract() { return RunFamilySteps(FxFamily().extractSteps); }
    bool Rebuild() { return RunFamilySteps(FxFamily().rebuildSteps); }

    TempFolder folder;
    ScopedRecordingUi ui;
};

}  // namespace tarnwick::test
