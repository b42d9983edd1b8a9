#include "effects/fx_data.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "archive/packing_list.h"
#include "effects/fx_module.h"
#include "effects/sequence_frames.h"
#include "formats/checked_reader.h"
#include "formats/command_progress.h"
#include "formats/field_splitter.h"
#include "formats/manifest_fields.h"
#include "formats/output_gate.h"
#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kDataFileName = L"FXData.fx";
constexpr const wchar_t* kTextFileName = L"FXDATA.TXT";
constexpr const wchar_t* kArchiveManifestName = L"AZPDATA.TXT";
constexpr const wchar_t* kDefaultArchiveName = L"Effects.azp";
// The format's limits are reported in boxes of this title.
constexpr const wchar_t* kLimitTitle = L"Error";
constexpr const wchar_t* kFieldDelimiter = L"\t";

long long Number(std::int64_t value) { return static_cast<long long>(value); }

// Reads the block from `bytes`, at most as many bytes as it holds, the rest of the block zero.
// Returns the bytes read; 0 leaves the block as it was.
std::uint64_t ReadBlock(CheckedReader& bytes, FxDataBlock& block) {
    const std::uint64_t size = std::min(std::uint64_t{sizeof block}, bytes.Length());
    if (size == 0) return 0;
    std::memset(&block, 0, sizeof block);
    if (!bytes.ReadAt(0, size, &block)) return 0;
    return size;
}

// A member the extract reads as its loose file would be: one the archive holds whole.
std::optional<PackedBytes> WholeMember(const AzpMemberNames& members, const std::wstring& name) {
    std::optional<PackedBytes> member = members.Open(name);
    if (member && !member->Whole()) return std::nullopt;
    return member;
}

// A block whose counts reach past its own arrays can't be used: refused, saying what is wrong
// with it.
StepResult CheckBlockCounts(const FxDataBlock& block) {
    if (block.fxCount < 0 || block.fxCount > kMaxFx) {
        return StepResult::Refused(
            Format(L"FXData.fx counts %d FX; a count from 0 to 96 was expected.", {Number(block.fxCount)}));
    }
    if (block.sequenceCount < 0 || block.sequenceCount > kMaxSequences) {
        return StepResult::Refused(Format(L"FXData.fx counts %d sequences; a count from 0 to 256 was expected.",
                                          {Number(block.sequenceCount)}));
    }
    for (int i = 0; i < block.fxCount; ++i) {
        const std::int32_t refs = block.fx[i].sequenceRefCount;
        if (refs < 0 || refs > kMaxSequenceRefs) {
            return StepResult::Refused(Format(
                L"FX %d in FXData.fx counts %d sequences; a count from 0 to 8 was expected.", {Number(i), Number(refs)}));
        }
    }
    for (int i = 0; i < block.sequenceCount; ++i) {
        const FxSequence& sequence = block.sequences[i];
        if (sequence.frameCount < 0 || sequence.frameCount > kMaxFrames) {
            return StepResult::Refused(
                Format(L"Sequence '%s' in FXData.fx counts %d frames; a count from 0 to 64 was expected.",
                       {ShownName(SequenceName(sequence)), Number(sequence.frameCount)}));
        }
    }
    return StepResult::Success();
}

// The reference count goes right before the references, although the record stores it second, so
// that ParseFxLine knows how many fields follow. Parameters 1, 2, 3, 4 with references 7 and 9
// give the fields 1, 2, 3, 4, 2, 7, 9; without references the line ends in the tab after the count
// 0.
std::string FxLine(const FxEntry& fx) {
    std::string line = FormatAnsi(L"%d\t%d\t%d\t%d\t%d\t", {Number(fx.fxParam1), Number(fx.fxParam2),
                                                             Number(fx.fxParam3), Number(fx.fxParam4),
                                                             Number(fx.sequenceRefCount)});
    for (int r = 0; r < fx.sequenceRefCount; ++r) {
        if (r > 0) line += "\t";
        line += FormatAnsi(L"%d", {Number(fx.sequenceRefs[r])});
    }
    return line + "\n";
}

// The name is padded on the left to 12 columns, and ParseSequenceLine trims that off again. The
// order of the fields must stay the order in which that function reads them. Anchors and frame
// sizes have no field in the text.
std::string SequenceLine(const FxSequence& s) {
    return FormatAnsi(L"%12hs\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n",
                      {SequenceName(s), Number(s.loops), Number(s.tailing), Number(s.seqParam1), Number(s.seqParam2),
                       Number(s.seqParam3), Number(s.seqParam4), Number(s.seqParam5), Number(s.seqParam6),
                       Number(s.rate), Number(s.frameCount)});
}

// The owner of a sequence's frame images in the output gate.
OutputOwner SequenceOwner(const FxSequence& sequence, int index) {
    // The index tells two sequences of the same name apart. PlanFxExtract and ExtractFx both build
    // the owner here, so that they name a sequence to the gate in the same way.
    return {L"sequence", AnsiToWide(SequenceName(sequence)), static_cast<std::size_t>(index)};
}

// The owners of the files of a rebuild in its output gate: the effect data block's, and each
// sequence's frame file, by its name alone, since a name listed twice writes its one file twice.
OutputOwner DataFileOwner() { return {L"member", kDataFileName}; }
OutputOwner FrameFileOwner(const FxSequence& sequence) { return {L"sequence", AnsiToWide(SequenceName(sequence))}; }

// Writes the frame images of one sequence from its frame file; fails when any is missing.
StepResult ExtractSequenceFrames(const AzpMemberNames& members, const FxSequence& sequence, FxSequenceFrames& frames) {
    const std::string name = SequenceName(sequence);
    if (StepResult named = CheckSequenceFileName(name); !named) return named;
    std::optional<PackedBytes> member = WholeMember(members, AnsiToWide(name));
    if (!member) {
        return StepResult::Refused(
            SystemErrorMessage(kErrorFileNotFound, Format(L"opening file '%s'", {ShownName(name)})));
    }
    if (StepResult loaded = LoadSequenceFrames(&sequence, member->Reader(), frames); !loaded) return loaded;
    return ExportFrameImages(frames);
}

StepResult NegativeCount(std::wstring text) { return StepResult::Refused(std::move(text), kLimitTitle); }

// The next field of a manifest line as a number.
std::int32_t NextNumber(const std::wstring& line, int& position) {
    // Each call moves `position` on, so the order of the calls is the order of the fields. Keep
    // them separate statements: as arguments of one call their order would not be fixed.
    return ParseDecimal(NextToken(line, kFieldDelimiter, position));
}

StepResult ParseFxLine(const std::wstring& line, int index, FxEntry& fx) {
    int position = 0;
    fx.fxParam1 = NextNumber(line, position);
    fx.fxParam2 = NextNumber(line, position);
    fx.fxParam3 = NextNumber(line, position);
    fx.fxParam4 = NextNumber(line, position);
    fx.sequenceRefCount = NextNumber(line, position);
    if (fx.sequenceRefCount > kMaxSequenceRefs) {
        return StepResult::Refused(L"Too many sequences for an FX. Max = 8.", kLimitTitle);
    }
    if (fx.sequenceRefCount < 0) {
        return NegativeCount(Format(L"FXDATA.TXT gives FX %d a count of %d sequences; a count can't be negative.",
                                    {Number(index), Number(fx.sequenceRefCount)}));
    }
    for (int r = 0; r < fx.sequenceRefCount; ++r) fx.sequenceRefs[r] = NextNumber(line, position);
    return StepResult::Success();
}

StepResult ParseSequenceLine(const std::wstring& line, FxSequence& sequence) {
    int position = 0;
    const std::string name = WideToAnsi(Trim(NextToken(line, kFieldDelimiter, position)));
    if (name.size() > kMaxSequenceNameLength) {
        return StepResult::Refused(
            Format(L"The sequence name '%s' in FXDATA.TXT is longer than 12 characters.", {ShownName(name)}));
    }
    SetNameField(sequence.name, name);
    SetNameField(sequence.nameCopy, name);
    sequence.loops = NextNumber(line, position) != 0 ? 1 : 0;
    sequence.tailing = NextNumber(line, position) != 0 ? 1 : 0;
    sequence.seqParam1 = NextNumber(line, position);
    sequence.seqParam2 = NextNumber(line, position);
    sequence.seqParam3 = NextNumber(line, position);
    sequence.seqParam4 = NextNumber(line, position);
    sequence.seqParam5 = NextNumber(line, position);
    sequence.seqParam6 = NextNumber(line, position);
    sequence.rate = NextNumber(line, position);
    sequence.frameCount = NextNumber(line, position);
    return StepResult::Success();
}

// Reads the text of every FX and sequence into the block, which was cleared before. A line
// the counts promise that is missing fails it without a word.
StepResult ParseFxText(TextFile& text, const std::string& firstLine, FxDataBlock& block) {
    block.fxCount = ParseDecimal(firstLine);
    if (block.fxCount > kMaxFx) return StepResult::Refused(L"Too many FX in file, max = 96.", kLimitTitle);
    if (block.fxCount < 0) {
        return NegativeCount(
            Format(L"FXDATA.TXT gives a count of %d FX; a count can't be negative.", {Number(block.fxCount)}));
    }
    std::string line;
    for (int i = 0; i < block.fxCount; ++i) {
        if (!text.ReadLine(line)) return StepResult::Failure();
        if (StepResult parsed = ParseFxLine(AnsiToWide(line), i, block.fx[i]); !parsed) return parsed;
    }
    if (!text.ReadLine(line)) return StepResult::Failure();
    block.sequenceCount = ParseDecimal(line);
    if (block.sequenceCount > kMaxSequences) {
        return StepResult::Refused(L"Too many sequences in file. Max = 256.", kLimitTitle);
    }
    if (block.sequenceCount < 0) {
        return NegativeCount(Format(L"FXDATA.TXT gives a count of %d sequences; a count can't be negative.",
                                    {Number(block.sequenceCount)}));
    }
    for (int i = 0; i < block.sequenceCount; ++i) {
        if (!text.ReadLine(line)) return StepResult::Failure();
        if (StepResult parsed = ParseSequenceLine(AnsiToWide(line), block.sequences[i]); !parsed) return parsed;
    }
    return StepResult::Success();
}

// A member of the archive named like a frame image of a sequence would be found by the rebuild
// as that frame's image, its picture packed as the frame. Refused, naming both, when the
// manifest lists one.
StepResult CheckNoMemberIsAFrameImage(const FxDataBlock& block) {
    const std::optional<std::vector<std::wstring>> members = ReadAzpManifestNames();
    if (!members) return StepResult::Success();  // the archive's rebuild says why it can't read them
    std::unordered_map<std::wstring, std::pair<int, int>> frames;  // frame key: sequence and frame
    for (int i = 0; i < InUseSequenceCount(block); ++i) {
        const FxSequence& sequence = block.sequences[i];
        const std::string name = SequenceName(sequence);
        for (int f = 0; f < std::clamp(sequence.frameCount, 0, kMaxFrames); ++f) frames.try_emplace(FrameKey(name, f), i, f);
    }
    for (const std::wstring& member : *members) {
        for (const std::wstring& key : FrameKeysOf(member)) {
            const auto found = frames.find(key);
            if (found == frames.end()) continue;
            const auto [sequence, frame] = found->second;
            return StepResult::Refused(
                Format(L"The member '%s' in AZPDATA.TXT is named like an image of frame %d of the sequence '%s', so "
                       L"nothing was rebuilt: it would be packed as that frame.",
                       {ShownName(member), Number(frame), ShownName(SequenceName(block.sequences[sequence]))}));
        }
    }
    return StepResult::Success();
}

// The archive the FX commands read and write: the one loaded or last rebuilt.
std::wstring ArchivePath() {
    const std::wstring& path = ThePackingList().packedFilePath;
    return path.empty() ? std::wstring(kDefaultArchiveName) : path;
}

}  // namespace

// The block may not have passed BlockCountProblem, as when ReadFxDataMember has just filled it, so
// the count is clamped before it bounds a loop: -3 gives 0 and 300 gives 256.
int InUseSequenceCount(const FxDataBlock& block) { return std::clamp(block.sequenceCount, 0, kMaxSequences); }

std::string SequenceName(const FxSequence& sequence) { return NameFieldText(sequence.name); }

std::uint16_t FrameWidth(const FxSequence& sequence, int frame) {
    // The cast drops the upper half of the stored 32 bits: 65546, which is 65536 + 10, reads as a
    // width of 10.
    return static_cast<std::uint16_t>(sequence.frameSizes[frame].width);
}

std::uint16_t FrameHeight(const FxSequence& sequence, int frame) {
    return static_cast<std::uint16_t>(sequence.frameSizes[frame].height);
}

StepResult CheckSequenceFileName(const std::string& name) {
    const std::wstring fileName = AnsiToWide(name);
    if (!IsPlainFileName(fileName)) {
        return StepResult::Refused(Format(
            L"The sequence name '%s' is not a plain file name, so no file is named after it.", {ShownName(name)}));
    }
    // The current folder is the archive's, so these names would reach the very files the FX
    // commands read, write and delete.
    for (const std::wstring& taken : {FileNamePart(ArchivePath()), std::wstring(kArchiveManifestName),
                                      std::wstring(kDataFileName), std::wstring(kTextFileName)}) {
        if (EqualsIgnoringCase(fileName, taken)) {
            return StepResult::Refused(
                Format(L"The sequence name '%s' is the name of the archive or of one of its lists, so no file is "
                       L"named after it.",
                       {ShownName(name)}));
        }
    }
    return StepResult::Success();
}

void ReadFxDataMember() {
    std::optional<PackedBytes> member = OpenAzpMember(kDataFileName);
    if (!member) return;
    ForgetFxSequenceIndex();
    ReadBlock(member->Reader(), TheFxModule().block);
}

StepResult ExtractFx() {
    FxDataBlock& block = TheFxModule().block;
    ForgetFxSequenceIndex();
    const AzpMemberNames members;
    {
        std::optional<PackedBytes> data = WholeMember(members, kDataFileName);
        if (!data || ReadBlock(data->Reader(), block) == 0) return StepResult::Failure();
    }
    if (StepResult counted = CheckBlockCounts(block); !counted) return counted;
    OutputGateScope gateScope;
    gateScope.Gate().Reserve(ArchivePath(), L"the file being extracted");
    TextFile text;
    if (!gateScope.Gate().CreateList(kTextFileName, kExtractListRole, text)) {
        return StepResult::Refused(Format(L"Could not create %s.", {std::wstring(kTextFileName)}));
    }
    text.Write(FormatAnsi(L"%d\n", {Number(block.fxCount)}));
    for (int i = 0; i < block.fxCount; ++i) text.Write(FxLine(block.fx[i]));
    text.Write(FormatAnsi(L"%d\n", {Number(block.sequenceCount)}));
    // A sequence whose frames can't be extracted fails the step once the others are.
    StepResult extracted;
    FxSequenceFrames frames;
    for (int i = 0; i < block.sequenceCount; ++i) {
        const FxSequence& sequence = block.sequences[i];
        text.Write(SequenceLine(sequence));
        const OutputOwnerScope owner(SequenceOwner(sequence, i));
        if (!IsOutputOwnerRefused()) extracted.Take(ExtractSequenceFrames(members, sequence, frames));
        MemberDone(L"Extracting frames", i + 1, block.sequenceCount);
    }
    text.Close();
    if (gateScope.IsOutermost() && gateScope.Gate().AnyRefused()) extracted.succeeded = false;
    return extracted;
}

void PlanFxExtract(OutputGate& gate) {
    gate.ReserveList(kTextFileName, kExtractListRole);
    PlanAzpExtract(gate);
    // The block that Open read from this archive; an archive without one has no frames.
    const AzpMemberNames members;
    if (!members.Open(kDataFileName)) return;
    const FxDataBlock& block = TheFxModule().block;
    for (int i = 0; i < InUseSequenceCount(block); ++i) {
        const FxSequence& sequence = block.sequences[i];
        const std::string name = SequenceName(sequence);
        if (!CheckSequenceFileName(name)) continue;  // the extract says why
        std::optional<PackedBytes> member = members.Open(AnsiToWide(name));
        const int frames = member ? FrameFileFrameCount(member->Reader()) : 0;
        for (int f = 0; f < frames; ++f) {
            if (!gate.Plan(SequenceOwner(sequence, i), FrameImageFileName(sequence, f))) break;
        }
    }
}

StepResult RebuildFx() {
    TextFile text;
    if (!text.OpenForReading(kTextFileName, ShareMode::DenyWrite)) {
        return StepResult::Refused(Format(L"Could not open %s.", {std::wstring(kTextFileName)}));
    }
    std::string firstLine;
    if (!text.ReadLine(firstLine)) return StepResult::Failure();
    FxDataBlock& block = TheFxModule().block;
    ForgetFxSequenceIndex();
    std::memset(&block, 0, sizeof block);
    if (StepResult parsed = ParseFxText(text, firstLine, block); !parsed) return parsed;
    // Each sequence's frame file is written under its name: two names of one file would pack
    // one sequence's frames as both.
    RebuildNames names({}, kTextFileName);
    for (int i = 0; i < block.sequenceCount; ++i) {
        const std::wstring name = AnsiToWide(SequenceName(block.sequences[i]));
        if (StepResult claimed = names.Claim(name, name); !claimed) return claimed;
    }
    if (StepResult framesApart = CheckNoMemberIsAFrameImage(block); !framesApart) return framesApart;
    FrameImages images;
    images.Build();
    FxSequenceFrames frames;
    // The frame files and the block are created through the rebuild's gate, which keeps them
    // off the archive and the lists it packs from.
    OutputGateScope gateScope;
    gateScope.Gate().Reserve(ArchivePath(), kRebuiltFileRole);
    for (const wchar_t* list : {kArchiveManifestName, kTextFileName}) gateScope.Gate().Reserve(list, kRebuildListRole);
    // The frame files are made only to be packed; the archive packed from them next is the
    // file that is synced.
    const UnsyncedCommitScope unsynced;
    // What the frame images' loads note is said in order, before whatever ends the rebuild.
    StepResult rebuilt;
    for (int i = 0; i < block.sequenceCount; ++i) {
        const OutputOwnerScope owner(FrameFileOwner(block.sequences[i]));
        if (!rebuilt.Take(ImportFrameImages(frames, block.sequences[i], images))) return rebuilt;
        MemberDone(L"Packing frames", i + 1, block.sequenceCount);
    }
    return rebuilt.Take(WriteFxDataFile());
}

StepResult RebuildFxArchive() { return RebuildAzpArchive({kTextFileName}); }

StepResult WriteFxDataFile() {
    FxDataBlock& block = TheFxModule().block;
    block.version = kFxVersion;
    // The block is only on its way into the archive, which the rebuild replaces whole; it is
    // written in place.
    const OutputOwnerScope owner(DataFileOwner());
    BinaryFile file;
    if (!CreateOutput(kDataFileName, file, ShareMode::DenyWrite)) {
        if (IsOutputOwnerRefused()) return OutputOwnerRefusal();
        return StepResult::Refused(SystemErrorMessage(file.OpenError(),
                                                      Format(L"creating file '%s'", {std::wstring(kDataFileName)})));
    }
    file.Write(&block, sizeof block);
    file.Close();
    return StepResult::Success();
}

StepResult DeleteFxMemberFiles() {
    const FxDataBlock& block = TheFxModule().block;
    StepResult deleted;
    for (int i = 0; i < InUseSequenceCount(block); ++i) {
        const std::string name = SequenceName(block.sequences[i]);
        if (StepResult named = CheckSequenceFileName(name); !named) {
            for (Problem& problem : named.problems) deleted.Notice(std::move(problem.text));
            continue;
        }
        DeleteOutput(AnsiToWide(name));
    }
    DeleteOutput(kDataFileName);
    return deleted;
}

FxSequence* FindFxSequence(const std::wstring& name) {
    // Without this test an empty name would match the first record whose own name is empty.
    if (name.empty()) return nullptr;
    FxDataBlock& block = TheFxModule().block;
    for (int i = 0; i < InUseSequenceCount(block); ++i) {
        // The pointer leads into the shared block, so a later read or rebuild changes what the
        // caller sees through it.
        if (EqualsIgnoringCase(AnsiToWide(SequenceName(block.sequences[i])), name)) return &block.sequences[i];
    }
    return nullptr;
}

FxSequenceIndex::FxSequenceIndex(FxDataBlock& block) : block_(block) {
    for (int i = 0; i < InUseSequenceCount(block); ++i) names_.Add(AnsiToWide(SequenceName(block.sequences[i])));
}

FxSequence* FxSequenceIndex::Find(const std::wstring& name) const {
    if (name.empty()) return nullptr;
    FoldedNames::Id first = ~FoldedNames::Id{0};
    names_.ForEachMatch(name, [&first](FoldedNames::Id id) { first = std::min(first, id); });
    return first == ~FoldedNames::Id{0} ? nullptr : &block_.sequences[first];
}

}  // namespace tarnwick
