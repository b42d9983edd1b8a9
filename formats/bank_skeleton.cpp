/*
 * Holds the parts of bank extract and rebuild that need no knowledge of a format's entry type, so
 * the templates in the header call them instead of repeating them. On extract, an entry's step
 * checks its byte ranges and creates its loose files through BankExtractor. On rebuild, BankPacker
 * hands out data offsets in one rising sequence, starting after the space left for the directory,
 * while the free functions open, create and commit the files around it. Failures travel back as
 * StepResult values, and nothing here shows a message itself.
 */
#include "formats/bank_skeleton.h"

#include <cstdint>

#include "formats/file_in_use.h"
#include "platform/folder.h"
#include "platform/system_error.h"

namespace tarnwick {

namespace {

std::wstring Text(const wchar_t* text) { return std::wstring(text); }

// Shared by creating and committing the packed file, so the user reads the same words whichever of
// the two steps fails.
std::wstring CannotCreatePackedFile(const BankSettings& settings) {
    return Format(L"Could not create new %s file. Is the original open or read-only?", {Text(settings.kind)});
}

}  // namespace

StepResult BankExtractor::Create(const std::wstring& fileName, BinaryFile& file, ShareMode share) {
    if (gate_.Create(owner_, fileName, file, share)) return StepResult::Success();
    return gate_.Refusal(owner_);
}

StepResult BankExtractor::Holds(std::uint64_t offset, std::uint64_t size, const std::wstring& what) {
    return PackedFileHolds(packed_, packedFilePath_, offset, size, what);
}

StepResult PackedFileHolds(const CheckedReader& packed, const std::wstring& packedFilePath, std::uint64_t offset,
                           std::uint64_t size, const std::wstring& what) {
    // With a length of 100, 20 bytes at offset 90 fail, since only 10 remain; the message then
    // says the file is cut short at byte 100 and the data reaches to byte 110.
    if (packed.Contains(offset, size)) return StepResult::Success();
    return StepResult::Failure(
        Format(L"%s is cut short at byte %llu: %s reaches to byte %llu, so it was not extracted.",
               {ShownName(FileNamePart(packedFilePath)), static_cast<unsigned long long>(packed.Length()), what,
                static_cast<unsigned long long>(offset + size)}));
}

StepResult BankPacker::MayPack(const std::wstring& fileName, const std::wstring& entryName) const {
    if (IsPlainFileName(fileName)) return StepResult::Success();
    return StepResult::Refused(Format(L"The %s name '%s' in %s is not a plain file name, so it was not packed.",
                                      {Text(settings_.entryNoun), ShownName(entryName), Text(settings_.manifestName)}));
}

StepResult BankPacker::OpenLoose(BinaryFile& loose, const std::wstring& name) {
    // The name serves as both file and entry name here. Checking it before the open means that a
    // refused name never reaches the file system.
    if (StepResult allowed = MayPack(name, name); !allowed) return allowed;
    return OpenToRead(loose, name);
}

StepResult BankPacker::Place(std::uint64_t size, const std::wstring& shownName, std::uint32_t& offset) {
    // The first test keeps the subtraction from wrapping, as a large directory alone can put the
    // start of the data past the limit. At position 4294967290, 5 bytes still fit and 6 are
    // refused. A refusal leaves the position unchanged.
    if (dataPosition_ > UINT32_MAX || size > UINT32_MAX - dataPosition_) {
        return StepResult::Refused(
            Format(L"The %s would grow past 4 GB with '%s'.", {Text(settings_.packedFileNoun), ShownName(shownName)}));
    }
    // The check above makes this cast lossless. The offset is taken before the position advances,
    // so it marks the first byte of the new data.
    offset = static_cast<std::uint32_t>(dataPosition_);
    dataPosition_ += size;
    return StepResult::Success();
}

void BankPacker::WriteAt(std::uint64_t offset, const void* bytes, std::size_t size) {
    packed_.Seek(static_cast<std::int64_t>(offset));
    packed_.Write(bytes, size);
}

bool BankPacker::CopyAt(BinaryFile& from, std::uint64_t offset, std::uint64_t size) {
    packed_.Seek(static_cast<std::int64_t>(offset));
    // A source that ends early is noticed only after its bytes are written, so a caller that gets
    // false must fail the entry to keep the partial data from being committed.
    return CopyBytes(from, packed_, size) == size;
}

std::wstring OpenErrorText(std::uint32_t systemError, const std::wstring& name) {
    return SystemErrorMessage(systemError, Format(L"opening file '%s'", {ShownName(name)}));
}

StepResult OpenToRead(BinaryFile& file, const std::wstring& path) {
    if (file.OpenForReading(path, ShareMode::DenyWrite)) return StepResult::Success();
    return StepResult::Refused(OpenErrorText(file.OpenError(), path));
}

namespace bank_skeleton {

StepResult FailOnOutOfMemory(const std::function<StepResult()>& operation) {
    try {
        // Unwinding destroys the operation's locals before the handler runs, so their memory is
        // free again when the message is built. Exceptions of other types pass through.
        return operation();
    } catch (const std::bad_alloc&) {
        return StepResult::Refused(L"Out of memory.");
    }
}

std::shared_ptr<BinaryFile> OpenPackedFile(const std::wstring& path) {
    std::shared_ptr<BinaryFile> packed = OpenPackedFileForCommand(path);
    // Folds a file object that failed to open into null, so callers have a single test to make.
    return packed->IsOpen() ? packed : nullptr;
}

StepResult CannotOpenPackedFile(const BankSettings& settings) {
    return StepResult::Refused(Format(L"Could not open %s file.", {Text(settings.kind)}));
}

StepResult CreateManifest(const BankSettings& settings, OutputGate& gate, const std::wstring& manifestPath,
                          TextFile& manifest) {
    if (gate.CreateList(manifestPath, kExtractListRole, manifest)) return StepResult::Success();
    return StepResult::Refused(Format(L"Could not create %s.", {Text(settings.manifestName)}));
}

StepResult ReadManifest(const BankSettings& settings, const std::wstring& manifestPath, TextFile& manifest) {
    if (manifest.OpenForReading(manifestPath, ShareMode::DenyNone)) return StepResult::Success();
    return StepResult::Refused(Format(L"Could not open %s.", {Text(settings.manifestName)}));
}


StepResult CreatePackedFile(const BankSettings& settings, const std::wstring& path,
                            const std::vector<std::wstring>& lists, ReplacementFile& output) {
    // The new packed file is an output like any other, created through the gate of its
    // folder, where the lists it is made from are no file of its own.
    OutputGateScope gateScope(FolderPart(path));
    OutputGate& gate = gateScope.Gate();
    // The lists must be reserved before the create below, or the gate could not refuse a packed
    // file named like one of them.
    for (const std::wstring& list : lists) gate.Reserve(FileNamePart(list), L"a list the rebuild reads");
    const OutputOwner owner{settings.packedFileNoun, FileNamePart(path)};
    if (gate.Create(owner, owner.name, output)) return StepResult::Success();
    // A refusal by the gate has its own explanation; the in-use notice is only for a create that
    // failed for another reason.
    if (gate.IsRefused(owner)) return gate.Refusal(owner);
    return InUseNotice(path).Take(StepResult::Refused(CannotCreatePackedFile(settings)));
}

StepResult CommitPackedFile(const BankSettings& settings, ReplacementFile& output) {
    // RebuildBankFile releases the held packed file just before this call, and replaces its
    // directory only after it succeeds.
    if (output.Commit()) return StepResult::Success();
    return InUseNotice(output.Target()).Take(StepResult::Refused(CannotCreatePackedFile(settings)));
}

void WriteCountLine(TextFile& manifest, std::size_t count) {
    manifest.Write(FormatAnsi(L"%d\n", {static_cast<long long>(count)}));
}

// `found` is the loop index at which reading stopped, which equals the lines read: with a count of
// 3, a failed third read comes at index 2, giving "lists 3" and "names only 2".
StepResult MissingLines(const BankSettings& settings, std::int32_t count, std::int32_t found) {
    return StepResult::Refused(Format(L"%s lists %d %s but names only %d.",
                                      {Text(settings.manifestName), static_cast<long long>(count),
                                       Text(settings.entryNounPlural), static_cast<long long>(found)}));
}

StepResult ExtractEntryGuarded(const std::function<StepResult()>& extractEntry) {
    StepResult extracted;
    try {
        extracted = extractEntry();
    } catch (const std::bad_alloc&) {
        // Carries no text, because ExtractBankFiles adds the general error after the loop.
        // Catching here, for one entry, lets the remaining ones still be tried.
        return StepResult::Failure();
    }
    // What the entry's step words is the module's message, not the command's.
    StepResult entry{extracted.succeeded, {}, std::move(extracted.problems)};
    // An empty message is skipped so that an entry with nothing to say adds no blank notice.
    if (!extracted.failureMessage.empty()) entry.Notice(std::move(extracted.failureMessage));
    return entry;
}

StepResult ExtractFailed() { return StepResult::Refused(L"Error creating output files."); }

}  // namespace bank_skeleton

}  // namespace tarnwick
