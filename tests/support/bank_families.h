#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "commands/family.h"
#include "tests/support/test_support.h"

// The bank families as the shared bank tests see them: one descriptor each. A new bank
// family joins every shared suite (tests/unit/bank_family_test.cpp, the command-line and the
// dialog suites) with one more descriptor in BankFamilies().
namespace tarnwick::test {

// An operation of a bank module as the user meets it: what it has to say is shown, once, and
// it answers with its success.
class ShownOperation {
public:
    ShownOperation(bool (*operation)()) : operation_(operation) {}
    ShownOperation(StepResult (*step)()) : operation_(step) {}

    bool operator()() const {
        const StepResult result = operation_();
        ShowProblems(result);
        return result.succeeded;
    }

private:
    StepOperation operation_;
};

struct BankFamily {
    const char* name;  // names the test cases: "archive", "pictures", ...
    // The key of the family whose menu commands open this bank, in the family table and on
    // the command line; and whether they do exactly the bank's load, extract and rebuild
    // (the FX File menu also unpacks the effects).
    const char* familyKey;
    bool commandsAreTheBanks;
    std::string fileName;  // the packed file's default name
    std::string manifestName;
    const wchar_t* kind;  // as in "Could not open PIX file."

    // The module's operations and state.
    bool (*load)(const std::wstring& path);
    ShownOperation extract;
    ShownOperation rebuild;
    void (*reset)();
    std::size_t (*heldEntries)();

    // A valid bank of a few entries, laid out as a rebuild lays it out, so that extracting
    // and rebuilding it gives it back byte for byte.
    Bytes bank;
    // The bank a rebuild writes from its extracted files when no bank was loaded: the values
    // carried from a loaded bank stand at their start.
    Bytes createdBank;
    std::string manifest;  // the manifest that extract writes for it
    std::vector<std::string> items;  // its list items
    std::uint64_t directoryEnd;  // where its header and directory end
    std::string firstLooseFile;  // the loose file that extract writes for the first entry
    std::string lastLooseFile;  // ... and for the last one
    // A rebuild of the extracted bank is made to fail by removing the last loose file: "Error
    // 2 opening file 'LAST'.". A family that finds its loose files by listing the folder takes
    // a removed file for one member fewer, so its last loose file is overwritten with bytes
    // that are no such file instead, and the rebuild shows these messages of the module's.
    bool lastLooseFileSpoiled = false;
    std::vector<std::wstring> spoiledRebuildMessages = {};
    // Damaged files that the load refuses, one fault each; the first counts no entries.
    struct Refusal {
        const char* what;
        Bytes bytes;
    };
    std::vector<Refusal> refusals;
};

const std::vector<BankFamily>& BankFamilies();
// The bank families whose menu commands are exactly their bank's load, extract and rebuild.
std::vector<BankFamily> BankMenuFamilies();

inline void PrintTo(const BankFamily& family, std::ostream* out) { *out << family.name; }

}  // namespace tarnwick::test
