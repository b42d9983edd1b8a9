#pragma once
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "formats/command_progress.h"
#include "formats/checked_reader.h"
#include "formats/manifest_fields.h"
#include "formats/output_gate.h"
#include "formats/packed_file_scope.h"
#include "formats/step_result.h"
#include "formats/work_folder.h"
#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"

// Load, extract and rebuild, written once for every bank format.
//
// A bank is a packed file that holds a header, a directory of fixed-size entries and the
// entries' data. Extract unpacks it into loose files with a manifest beside the packed file:
// a head (by default the count line), then one line per entry. Rebuild packs the loose files
// that the manifest names into the packed file again.
//
// How a format plugs in:
//   1. Its module state is a struct with at least these members, plus the values it carries
//      from a loaded file into a rebuilt one:
//          std::vector<Entry> entries;   // the directory held; empty when none is
//          std::wstring packedFilePath;  // the packed file loaded or last rebuilt
//          std::wstring manifestPath;    // the manifest beside it
//      It must be default-constructible and movable.
//   2. It describes itself once in a `BankFormat<State>`: the settings (`BankSettings`: the
//      words its messages use, the manifest name, the default packed-file name, the header
//      size, the count limit, whether extract stops at the first failing entry) and its steps
//      (read the directory, one manifest line, extract one entry, pack one entry, finish the
//      rebuild; optionally its own manifest head).
//   3. Its operations are one line each: LoadBank, ExtractBank, RebuildBank and
//      SetBankPaths with its format and its state.
//
// The skeleton does the rest the same way for every format: it opens the packed file through
// a CheckedReader, plans every loose file of an extract in the command's output gate
// (output_gate.h) before the first is written and creates each, and the manifest beside the
// packed file, through it, so that no entry's file meets another's, the packed file or the
// manifest (letter case ignored) or leaves the folder, refuses on
// rebuild a manifest whose names lead to one file or to the packed file, creates the new packed file
// through the gate too, as a ReplacementFile, keeps the packed file within 4 GB, turns running out of memory into
// "Out of memory." on rebuild (a failed entry on extract, a failed load), and replaces the
// module's directory only with a whole one: a load or rebuild that fails leaves no directory
// held, and the old packed file stays as it was.
namespace tarnwick {

struct BankSettings {
    const wchar_t* kind;              // "PIX": "Could not open PIX file."
    const wchar_t* packedFileNoun;    // "PIX file": "The PIX file would grow past 4 GB with ..."
    const wchar_t* entryNoun;         // "picture": "The picture name '...' is not a plain file name, ..."
    const wchar_t* entryNounPlural;   // "pictures": "PIXDATA.TXT lists 3 pictures but names only 2."
    const wchar_t* manifestName;      // "PIXDATA.TXT", beside the packed file
    const wchar_t* defaultFileName;   // the packed file a rebuild writes when none was loaded
    std::uint64_t headerSize;         // bytes before the directory
    std::int32_t countLimit;          // a manifest's count must be at least 1 and below this
    bool extractStopsAtFirstFailure;  // else every entry is tried and the failure reported once
    // The manifest's entry lines reach the pack step as they stand, not trimmed: their last
    // field is a name whose blanks are part of it.
    bool linesKeepTheirBlanks = false;
};

// What an entry's extract step gets: the packed file, and the gate its loose files are
// created through.
class BankExtractor {
public:
    BankExtractor(const BankSettings& settings, CheckedReader& packed, const std::wstring& packedFilePath,
                  OutputGate& gate)
        : packed_(packed), packedFilePath_(packedFilePath), gate_(gate), owner_{settings.entryNoun, {}} {}

    CheckedReader& Packed() { return packed_; }

    // The entry whose files are written next, as the gate knows it.
    void SetOwner(OutputOwner owner) { owner_ = std::move(owner); }

    // Creates `fileName`, a loose file of the entry, through the gate (OutputGate::Create):
    // fails carrying why the gate refuses it, or carrying nothing when the system refuses it.
    StepResult Create(const std::wstring& fileName, BinaryFile& file, ShareMode share);
    // Whether the packed file holds `size` bytes at `offset`, which `what` ("the member
    // 'a.bin'") needs. When not, fails saying where the file is cut short: the entry is then
    // not extracted, and no file is written for it.
    StepResult Holds(std::uint64_t offset, std::uint64_t size, const std::wstring& what);

private:
    CheckedReader& packed_;
    const std::wstring& packedFilePath_;
    OutputGate& gate_;
    OutputOwner owner_;
};

// What an entry's pack step gets: the new packed file and the place of the next data.
class BankPacker {
public:
    BankPacker(const BankSettings& settings, BinaryFile& packed, std::uint64_t dataStart)
        : settings_(settings), packed_(packed), dataPosition_(dataStart) {}

    BinaryFile& Packed() { return packed_; }

    // Whether `fileName`, the loose file a manifest line names for the entry `entryName`, may
    // be packed: it must be a plain file name, as on extract, so that nothing from outside
    // the folder gets into the packed file. When not, fails saying so.
    StepResult MayPack(const std::wstring& fileName, const std::wstring& entryName) const;
    // Opens the loose file `name` for reading, letting others only read it, once MayPack
    // allows it. Fails with "Error %d opening file '...' (what it means)." and the code of
    // the failed open.
    StepResult OpenLoose(BinaryFile& loose, const std::wstring& name);
    // Takes `size` bytes at the end of the data packed so far and gives their offset. Fails
    // with "The PIX file would grow past 4 GB with '...'." when they would end past 4 GB.
    StepResult Place(std::uint64_t size, const std::wstring& shownName, std::uint32_t& offset);
    // Writes `size` bytes at `offset` of the new packed file.
    void WriteAt(std::uint64_t offset, const void* bytes, std::size_t size);
    // Copies `size` bytes from the current position of `from` to `offset`; false when `from`
    // ends first.
    bool CopyAt(BinaryFile& from, std::uint64_t offset, std::uint64_t size);

private:
    const BankSettings& settings_;
    BinaryFile& packed_;
    std::uint64_t dataPosition_;
};

// The name of an entry as messages give it, and the loose files its extract writes: every one
// of them, or for an entry of many files one that stands for them all (a gadget's first image),
// the others being claimed as they are created.
struct EntryOutputs {
    std::wstring name;
    std::vector<std::wstring> files;
};

template <typename State>
struct BankFormat {
    using Entry = typename decltype(State::entries)::value_type;

    BankSettings settings;
    // Reads the header and directory into `loaded`, a fresh state. False when the file is
    // not one of the format's; shows nothing.
    bool (*readDirectory)(CheckedReader& packed, State& loaded);
    // The manifest line of entry `index`, without its line end.
    std::string (*manifestLine)(const State& bank, std::size_t index);
    // Writes the loose files of entry `index`. Fails when it could not, with the problem
    // where there is more to say than "Error creating output files."; the skeleton says it.
    StepResult (*extractEntry)(BankExtractor& extractor, const State& bank, std::size_t index);
    // Packs the loose files that a manifest line (trimmed, unless the settings keep its
    // blanks) names into `entry`, placing their data with the packer. Fails saying why, if
    // there is anything to say. The skeleton writes the entry into the directory.
    StepResult (*packEntry)(BankPacker& packer, const std::string& line, Entry& entry);
    // Carries values from the held state into the rebuilt one and writes the header at
    // offset 0 of the new packed file, once every entry is packed.
    void (*finishRebuild)(const State& held, State& rebuilt, BinaryFile& packed);
    // The entry's name and loose files on extract, which the output gate sees before anything
    // is written.
    EntryOutputs (*entryOutputs)(const State& bank, std::size_t index);
    // The loose file a manifest line (as packEntry gets it) leads to on rebuild; for an entry
    // of many files the one that stands for them all, as entryOutputs gives it.
    std::wstring (*lineFileName)(const std::string& line);
    // A manifest head other than the count line: written on extract, and read on rebuild
    // into the rebuilt state, returning the count (0 when it is not usable). Null: the
    // count line.
    void (*writeManifestHead)(TextFile& manifest, const State& bank) = nullptr;
    std::int32_t (*readManifestHead)(TextFile& manifest, State& rebuilt) = nullptr;
    // Where an entry's data lies in the packed file, for the one-member replace
    // (member_bake.h), which copies every other entry's bytes from there.
    std::uint32_t Entry::*dataOffset = nullptr;
    std::uint32_t Entry::*dataSize = nullptr;
    // Packs the file `source` (any path) into `entry`, the entry of the member it replaces,
    // with the checks and conversion packEntry gives a loose file; the fields it doesn't set
    // keep the entry's bytes. Fails saying why. None: no entry is replaced alone.
    StepResult (*packSource)(BankPacker& packer, const std::wstring& source, Entry& entry) = nullptr;
};

// The parts of the skeleton that don't depend on the format's types. Each returns what it
// has to tell the user; the operation that ran the skeleton shows it.
namespace bank_skeleton {
// Runs `operation`; running out of memory fails it with "Out of memory.".
StepResult FailOnOutOfMemory(const std::function<StepResult()>& operation);
// The packed file open for the command's reads; null when it can't be opened.
std::shared_ptr<BinaryFile> OpenPackedFile(const std::wstring& path);
StepResult CannotOpenPackedFile(const BankSettings& settings);
StepResult CreateManifest(const BankSettings& settings, OutputGate& gate, const std::wstring& manifestPath,
                          TextFile& manifest);
StepResult ReadManifest(const BankSettings& settings, const std::wstring& manifestPath, TextFile& manifest);
// Creates the new packed file at `path` through the output gate of its folder, in which
// `lists`, the files it is made from, are reserved.
StepResult CreatePackedFile(const BankSettings& settings, const std::wstring& path,
                            const std::vector<std::wstring>& lists, ReplacementFile& output);
StepResult CommitPackedFile(const BankSettings& settings, ReplacementFile& output);
void WriteCountLine(TextFile& manifest, std::size_t count);
StepResult MissingLines(const BankSettings& settings, std::int32_t count, std::int32_t found);
// Runs an entry's extract; running out of memory fails it. What the entry words is a module's
// message.
StepResult ExtractEntryGuarded(const std::function<StepResult()>& extractEntry);
StepResult ExtractFailed();
}  // namespace bank_skeleton

// Whether `packed`, the packed file at `packedFilePath`, holds `size` bytes at `offset`, which
// `what` ("the member 'a.bin'") needs; when not, fails saying where the file is cut short.
StepResult PackedFileHolds(const CheckedReader& packed, const std::wstring& packedFilePath, std::uint64_t offset,
                           std::uint64_t size, const std::wstring& what);

// "Error %d opening file '...' (what it means).": a loose file named in the manifest can't be
// opened.
std::wstring OpenErrorText(std::uint32_t systemError, const std::wstring& name);
// Opens the file at `path` for reading, letting others only read it. Fails with "Error %d
// opening file '...' (what it means)." and the code of the failed open.
StepResult OpenToRead(BinaryFile& file, const std::wstring& path);

// Points the state at the packed file `path` and the manifest in its work folder, as a load
// of it does; a rebuild then writes `path`.
template <typename State>
void SetBankPaths(const BankSettings& settings, State& bank, const std::wstring& path) {
    bank.packedFilePath = path;
    bank.manifestPath = WorkFolderOf(path) + settings.manifestName;
}

// Reads the header and directory of the packed file at `path`; no messages.
template <typename State>
bool LoadBank(const BankFormat<State>& format, State& held, const std::wstring& path) {
    held.entries.clear();
    if (path.empty()) return false;
    try {
        const std::shared_ptr<BinaryFile> file = OpenPackedFileForCommand(path);
        if (!file->IsOpen()) return false;
        CheckedReader reader(*file);
        State loaded;
        if (!format.readDirectory(reader, loaded) || loaded.entries.empty()) return false;
        SetBankPaths(format.settings, loaded, path);
        held = std::move(loaded);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The owner of entry `index`'s loose files in the output gate.
template <typename State>
OutputOwner BankEntryOwner(const BankFormat<State>& format, const State& held, std::size_t index,
                           std::vector<std::wstring>* files = nullptr) {
    EntryOutputs outputs = format.entryOutputs(held, index);
    if (files != nullptr) *files = std::move(outputs.files);
    return {format.settings.entryNoun, std::move(outputs.name), index};
}

// Puts the packed file, its manifest and every entry's loose files before the output gate, in
// entry order: of two entries whose files meet, the later one is refused.
template <typename State>
void PlanBankExtract(const BankFormat<State>& format, const State& held, OutputGate& gate) {
    gate.Reserve(held.packedFilePath, L"the file being extracted");
    gate.ReserveList(held.manifestPath, kExtractListRole);
    for (std::size_t i = 0; i < held.entries.size(); ++i) {
        std::vector<std::wstring> files;
        const OutputOwner owner = BankEntryOwner(format, held, i, &files);
        for (const std::wstring& file : files) {
            if (!gate.Plan(owner, file)) break;
        }
    }
}

// Writes the manifest and every entry's loose files in the current folder. An entry the output
// gate refuses is left out, and the rest extracted; run on its own, the extract then fails.
// An entry refused for its name fails as an entry the packed file can't give does. Each
// failed entry's problem is kept in order, and "Error creating output files." after them.
template <typename State>
StepResult ExtractBankFiles(const BankFormat<State>& format, const State& held) {
    const BankSettings& settings = format.settings;
    if (held.entries.empty()) return StepResult::Failure();
    const std::shared_ptr<BinaryFile> packedFile = bank_skeleton::OpenPackedFile(held.packedFilePath);
    if (!packedFile) return bank_skeleton::CannotOpenPackedFile(settings);
    // Run as part of a command, the command planned every output before this first write.
    OutputGateScope gateScope;
    OutputGate& gate = gateScope.Gate();
    gate.Reserve(held.packedFilePath, L"the file being extracted");
    TextFile manifest;
    if (StepResult created = bank_skeleton::CreateManifest(settings, gate, held.manifestPath, manifest); !created) {
        return created;
    }
    PlanBankExtract(format, held, gate);
    // Run on its own, the extract planned its outputs itself and says what it refused first.
    StepResult extracted = gate.TakeRefusals();
    if (format.writeManifestHead != nullptr) {
        format.writeManifestHead(manifest, held);
    } else {
        bank_skeleton::WriteCountLine(manifest, held.entries.size());
    }
    CheckedReader reader(*packedFile);
    BankExtractor extractor(settings, reader, held.packedFilePath, gate);
    const int count = static_cast<int>(held.entries.size());
    // The progress counts the entries' bytes too, where the directory gives them.
    std::uint64_t bytesTotal = 0;
    std::uint64_t bytesDone = 0;
    if (format.dataSize != nullptr) {
        for (const auto& entry : held.entries) bytesTotal += entry.*format.dataSize;
    }
    for (std::size_t i = 0; i < held.entries.size(); ++i) {
        manifest.Write(format.manifestLine(held, i) + "\n");
        OutputOwner owner = BankEntryOwner(format, held, i);
        if (gate.IsRefused(owner)) {
            // An entry that can't be named in the folder is one that failed; one whose file
            // is another's was refused for that alone.
            if (!gate.IsRefusedForItsName(owner)) continue;
            extracted.succeeded = false;
            if (settings.extractStopsAtFirstFailure) break;
            continue;
        }
        extractor.SetOwner(std::move(owner));
        const StepResult entry =
            bank_skeleton::ExtractEntryGuarded([&] { return format.extractEntry(extractor, held, i); });
        const bool entryFailed = !entry.succeeded;
        extracted.Take(entry);
        if (entryFailed && settings.extractStopsAtFirstFailure) break;
        if (format.dataSize != nullptr) bytesDone += held.entries[i].*format.dataSize;
        MemberDone(L"Extracting", static_cast<int>(i + 1), count, bytesDone, bytesTotal);
    }
    if (!extracted) extracted.Take(bank_skeleton::ExtractFailed());
    manifest.Close();
    if (gateScope.IsOutermost() && gate.AnyRefused()) extracted.succeeded = false;
    return extracted;
}

// Packs the loose files that the manifest names into the packed file again. No entry may be
// packed from the packed file, the manifest or one of `otherLists`, the family's other lists
// beside it.
template <typename State>
StepResult RebuildBankFile(const BankFormat<State>& format, State& held,
                           const std::vector<std::wstring>& otherLists = {}) {
    using Entry = typename BankFormat<State>::Entry;
    static_assert(std::is_trivially_copyable_v<Entry>, "the directory is written as it is held");
    const BankSettings& settings = format.settings;
    if (held.manifestPath.empty()) held.manifestPath = settings.manifestName;
    if (held.packedFilePath.empty()) held.packedFilePath = settings.defaultFileName;
    held.entries.clear();
    return bank_skeleton::FailOnOutOfMemory([&] {
        TextFile manifest;
        if (StepResult opened = bank_skeleton::ReadManifest(settings, held.manifestPath, manifest); !opened) {
            return opened;
        }
        std::vector<std::wstring> reserved = otherLists;
        reserved.push_back(held.manifestPath);
        ReplacementFile output;
        if (StepResult created = bank_skeleton::CreatePackedFile(settings, held.packedFilePath, reserved, output);
            !created) {
            return created;
        }
        reserved.push_back(held.packedFilePath);
        State rebuilt;
        rebuilt.packedFilePath = held.packedFilePath;
        rebuilt.manifestPath = held.manifestPath;
        const std::int32_t count = format.readManifestHead != nullptr
                                       ? format.readManifestHead(manifest, rebuilt)
                                       : ReadManifestCount(manifest, settings.countLimit);
        if (count <= 0) return StepResult::Failure();
        const std::uint64_t directoryStart = settings.headerSize;
        BankPacker packer(settings, output.File(),
                          directoryStart + sizeof(Entry) * static_cast<std::uint64_t>(count));
        // The directory grows with the lines actually read, so a count that the manifest
        // doesn't back takes no memory. It is written whole once every entry is packed, so
        // the data goes to the new file in one forward pass.
        RebuildNames names(reserved, settings.manifestName);
        // What the entries' steps have to say, a warning about one that packs included, in order.
        StepResult packing;
        std::string line;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!manifest.ReadLine(line)) return packing.Take(bank_skeleton::MissingLines(settings, count, i));
            const std::string packedLine = settings.linesKeepTheirBlanks ? line : Trim(line);
            const std::wstring looseFile = format.lineFileName(packedLine);
            if (!looseFile.empty() && !packing.Take(names.Claim(looseFile, looseFile))) return packing;
            Entry entry{};
            if (!packing.Take(format.packEntry(packer, packedLine, entry))) return packing;
            rebuilt.entries.push_back(entry);
            MemberDone(L"Packing", i + 1, count);
        }
        packer.WriteAt(directoryStart, rebuilt.entries.data(), sizeof(Entry) * rebuilt.entries.size());
        format.finishRebuild(held, rebuilt, output.File());
        ReleasePackedFile(held.packedFilePath);
        if (!packing.Take(bank_skeleton::CommitPackedFile(settings, output))) return packing;
        held = std::move(rebuilt);
        return packing;
    });
}

// Stores a name from a manifest in an entry's fixed name field. Fails with "The picture name
// '...' in PIXDATA.TXT is longer than 31 characters." when it doesn't fit.
template <std::size_t N>
StepResult StoreEntryName(const BankSettings& settings, char (&field)[N], const std::string& name) {
    if (SetNameField(field, name)) return StepResult::Success();
    return StepResult::Refused(Format(L"The %s name '%s' in %s is longer than %d characters.",
                                      {std::wstring(settings.entryNoun), ShownName(name),
                                       std::wstring(settings.manifestName), static_cast<long long>(N - 1)}));
}

}  // namespace tarnwick
