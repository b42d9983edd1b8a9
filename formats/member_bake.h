#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "formats/bake_result.h"
#include "formats/bank_skeleton.h"

// One member of a bank put in from a file, and one member's loose files taken out, with the
// rest of the packed file left alone.
//
// A replace writes the new packed file from the old one: the bytes before the member's data,
// the member packed from its source by the format's own pack step, the bytes after it. So the
// header, every other entry and every other member's data come back as they were, including
// what their loose files could not carry (bytes past a picture's pixels, a header word a
// rebuild writes as it chooses, name bytes after the terminator). Only the replaced entry
// changes, and the offsets of the data that lay after its data move by the change in its
// size.
namespace tarnwick {

namespace bank_skeleton {
void ShowDirectoryChanged(const std::wstring& packedFilePath);
void ShowNotAlone(const BankSettings& settings, const std::wstring& entry, const std::wstring& packedFilePath);
void ShowSharedBytes(const BankSettings& settings, const std::wstring& entry, const std::wstring& other,
                     const std::wstring& packedFilePath);
void ShowGrowsPast4Gb(const BankSettings& settings, const std::wstring& source);
}  // namespace bank_skeleton

// Writes the packed file held anew through a replacement file, with entry `index` packed from
// the file `source` by the format's packSource and everything else copied from where it lies
// (in the kernel, where the system can). The module then holds the new directory. Otherwise,
// after saying why, the packed file and the state held stay as they were.
template <typename State>
BakeResult BakeBankMember(const BankFormat<State>& format, State& held, std::size_t index,
                          const std::wstring& source) {
    using Entry = typename BankFormat<State>::Entry;
    static_assert(std::is_trivially_copyable_v<Entry>, "the directory is written as it is held");
    const BankSettings& settings = format.settings;
    if (format.packSource == nullptr || index >= held.entries.size()) return BakeResult::Refused;
    bool notWritten = false;  // the new file could not be created or put in place
    const bool done = bank_skeleton::FailOnOutOfMemory([&] {
        std::shared_ptr<BinaryFile> packedFile = bank_skeleton::OpenPackedFile(settings, held.packedFilePath);
        if (!packedFile) return false;
        // The directory of the bytes copied, read through the same open file as they are.
        CheckedReader packed(*packedFile);
        State read;
        if (!format.readDirectory(packed, read) || read.entries.size() != held.entries.size() ||
            std::memcmp(read.entries.data(), held.entries.data(), sizeof(Entry) * held.entries.size()) != 0) {
            bank_skeleton::ShowDirectoryChanged(held.packedFilePath);
            return false;
        }
        std::vector<Entry>& entries = read.entries;
        const std::uint64_t start = entries[index].*format.dataOffset;
        const std::uint64_t end = start + entries[index].*format.dataSize;
        const std::uint64_t directoryEnd = settings.headerSize + sizeof(Entry) * entries.size();
        const std::wstring name = BankEntryOwner(format, read, index).name;
        if (start < directoryEnd || !packed.Contains(start, end - start)) {
            bank_skeleton::ShowNotAlone(settings, name, held.packedFilePath);
            return false;
        }
        // Another entry's data that reaches into the member's (or across the place where an
        // empty member's data goes) would not come back.
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const std::uint64_t otherStart = entries[j].*format.dataOffset;
            const std::uint64_t otherEnd = otherStart + entries[j].*format.dataSize;
            if (j == index || otherEnd == otherStart || otherStart >= end || otherEnd <= start) continue;
            bank_skeleton::ShowSharedBytes(settings, name, BankEntryOwner(format, read, j).name, held.packedFilePath);
            return false;
        }

        ReplacementFile output;
        if (!bank_skeleton::CreatePackedFile(settings, held.packedFilePath, {held.manifestPath}, output)) {
            notWritten = true;
            return false;
        }
        BinaryFile& written = output.File();
        written.StartWritebackWhileWriting();
        packedFile->Seek(0);
        if (CopyBytes(*packedFile, written, start) != start) return false;
        BankPacker packer(settings, written, start);
        Entry replaced = entries[index];
        if (!format.packSource(packer, source, replaced)) return false;
        const std::uint64_t newEnd = std::uint64_t{replaced.*format.dataOffset} + replaced.*format.dataSize;
        const std::uint64_t tail = packed.Length() - end;
        if (newEnd > UINT32_MAX || tail > UINT32_MAX - newEnd) {
            bank_skeleton::ShowGrowsPast4Gb(settings, source);
            return false;
        }
        written.Seek(static_cast<std::int64_t>(newEnd));
        if (!packed.CopyRangeTo(end, tail, written)) return false;

        // The data after the member's moved with its new end; what lay before it stayed.
        for (std::size_t j = 0; j < entries.size(); ++j) {
            if (j == index) continue;
            std::uint32_t& offset = entries[j].*format.dataOffset;
            if (offset >= end) offset = static_cast<std::uint32_t>(offset - end + newEnd);
        }
        entries[index] = replaced;
        packer.WriteAt(settings.headerSize, entries.data(), sizeof(Entry) * entries.size());
        // Windows replaces no file that is open, even by this program.
        ReleasePackedFile(held.packedFilePath);
        packedFile.reset();
        if (!bank_skeleton::CommitPackedFile(settings, output)) {
            notWritten = true;
            return false;
        }
        SetBankPaths(settings, read, held.packedFilePath);
        held = std::move(read);
        return true;
    });
    return done ? BakeResult::Done : notWritten ? BakeResult::NotWritten : BakeResult::Refused;
}

// Writes the loose files of entry `index` of the packed file held into the current folder, as
// an extract of the whole file writes them; the manifest is left as it is. False after saying
// why, where there is anything to say.
template <typename State>
bool ExtractBankEntry(const BankFormat<State>& format, const State& held, std::size_t index) {
    if (index >= held.entries.size()) return false;
    const std::shared_ptr<BinaryFile> packedFile = bank_skeleton::OpenPackedFile(format.settings, held.packedFilePath);
    if (!packedFile) return false;
    OutputGateScope gateScope;
    OutputGate& gate = gateScope.Gate();
    gate.Reserve(held.packedFilePath, L"the file being extracted");
    gate.Reserve(held.manifestPath, L"a list that stays as it is");
    CheckedReader reader(*packedFile);
    BankExtractor extractor(format.settings, reader, held.packedFilePath, gate);
    extractor.SetOwner(BankEntryOwner(format, held, index));
    return bank_skeleton::ExtractEntryGuarded([&] { return format.extractEntry(extractor, held, index); });
}

}  // namespace tarnwick
