#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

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
StepResult DirectoryChanged(const std::wstring& packedFilePath);
StepResult NotAlone(const BankSettings& settings, const std::wstring& entry, const std::wstring& packedFilePath);
StepResult SharedBytes(const BankSettings& settings, const std::wstring& entry, const std::wstring& other,
                       const std::wstring& packedFilePath);
StepResult GrowsPast4Gb(const BankSettings& settings, const std::wstring& source);
// `refused`, a failure to create the new packed file or put it in place, with the command's
// message that the packed file stays as it was.
StepResult NotChanged(StepResult refused, const std::wstring& packedFilePath);
}  // namespace bank_skeleton

// Writes the packed file held anew through a replacement file, with entry `index` packed from
// the file `source` by the format's packSource and everything else copied from where it lies
// (in the kernel, where the system can). The module then holds the new directory. Otherwise
// the packed file and the state held stay as they were, and the result says why.
template <typename State>
StepResult BakeBankMember(const BankFormat<State>& format, State& held, std::size_t index,
                          const std::wstring& source) {
    using Entry = typename BankFormat<State>::Entry;
    static_assert(std::is_trivially_copyable_v<Entry>, "the directory is written as it is held");
    const BankSettings& settings = format.settings;
    if (!format.packSource || index >= held.entries.size()) return StepResult::Failure();
    return bank_skeleton::FailOnOutOfMemory([&] {
        std::shared_ptr<BinaryFile> packedFile = bank_skeleton::OpenPackedFile(held.packedFilePath);
        if (!packedFile) return bank_skeleton::CannotOpenPackedFile(settings);
        // The directory of the bytes copied, read through the same open file as they are.
        CheckedReader packed(*packedFile);
        State read;
        if (!format.readDirectory(packed, read) || read.entries.size() != held.entries.size() ||
            std::memcmp(read.entries.data(), held.entries.data(), sizeof(Entry) * held.entries.size()) != 0) {
            return bank_skeleton::DirectoryChanged(held.packedFilePath);
        }
        std::vector<Entry>& entries = read.entries;
        const std::uint64_t start = entries[index].*format.dataOffset;
        const std::uint64_t end = start + entries[index].*format.dataSize;
        const std::uint64_t directoryEnd = settings.headerSize + sizeof(Entry) * entries.size();
        const std::wstring name = BankEntryOwner(format, read, index).name;
        if (start < directoryEnd || !packed.Contains(start, end - start)) {
            return bank_skeleton::NotAlone(settings, name, held.packedFilePath);
        }
        // Another entry's data that reaches into the member's (or across the place where an
        // empty member's data goes) would not come back.
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const std::uint64_t otherStart = entries[j].*format.dataOffset;
            const std::uint64_t otherEnd = otherStart + entries[j].*format.dataSize;
            if (j == index || otherEnd == otherStart || otherStart >= end || otherEnd <= start) continue;
            return bank_skeleton::SharedBytes(settings, name, BankEntryOwner(format, read, j).name,
                                              held.packedFilePath);
        }

        ReplacementFile output;
        if (StepResult created = bank_skeleton::CreatePackedFile(settings, held.packedFilePath, {held.manifestPath},
                                                                 output);
            !created) {
            return bank_skeleton::NotChanged(std::move(created), held.packedFilePath);
        }
        BinaryFile& written = output.File();
        written.StartWritebackWhileWriting();
        packedFile->Seek(0);
        if (CopyBytes(*packedFile, written, start) != start) return StepResult::Failure();
        BankPacker packer(settings, written, start);
        Entry replaced = entries[index];
        // What the member's step has to say, a warning about its source included.
        StepResult baked = format.packSource(packer, source, replaced);
        if (!baked) return baked;
        const std::uint64_t newEnd = std::uint64_t{replaced.*format.dataOffset} + replaced.*format.dataSize;
        const std::uint64_t tail = packed.Length() - end;
        if (newEnd > UINT32_MAX || tail > UINT32_MAX - newEnd) {
            return baked.Take(bank_skeleton::GrowsPast4Gb(settings, source));
        }
        written.Seek(static_cast<std::int64_t>(newEnd));
        if (!packed.CopyRangeTo(end, tail, written)) return baked.Take(StepResult::Failure());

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
        if (StepResult committed = bank_skeleton::CommitPackedFile(settings, output); !committed) {
            return baked.Take(bank_skeleton::NotChanged(std::move(committed), held.packedFilePath));
        }
        SetBankPaths(settings, read, held.packedFilePath);
        held = std::move(read);
        return baked;
    });
}

// Writes the loose files of entry `index` of the packed file held into the current folder, as
// an extract of the whole file writes them; the manifest is left as it is. Fails saying why,
// where there is anything to say.
template <typename State>
StepResult ExtractBankEntry(const BankFormat<State>& format, const State& held, std::size_t index) {
    if (index >= held.entries.size()) return StepResult::Failure();
    const std::shared_ptr<BinaryFile> packedFile = bank_skeleton::OpenPackedFile(held.packedFilePath);
    if (!packedFile) return bank_skeleton::CannotOpenPackedFile(format.settings);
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
