#include "commands/member_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <unordered_set>

#include "commands/family_commands.h"
#include "commands/held_for_writing.h"
#include "formats/bank_skeleton.h"
#include "formats/command_progress.h"
#include "formats/file_in_use.h"
#include "formats/loose_image.h"
#include "formats/output_gate.h"
#include "formats/packed_file_scope.h"
#include "formats/work_folder.h"
#include "imaging/png_image.h"
#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/folder.h"
#include "platform/private_folder.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "sounds/wav_file.h"

namespace tarnwick {

namespace {

long long Number(long long value) { return value; }

bool IsRegularFile(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(NativePath(path), error);
}

bool HasExtension(const std::wstring& name, std::wstring_view extension) {
    return name.size() > extension.size() &&
           EqualsIgnoringAsciiCase(std::wstring_view(name).substr(name.size() - extension.size()), extension);
}

std::wstring WithExtension(const std::wstring& name, const wchar_t* extension) {
    return name.substr(0, name.size() - 4) + extension;
}

// The member named `name` as the list shows it (control characters escaped) or as it is.
std::optional<std::wstring> FindMember(const std::vector<std::wstring>& items, const std::wstring& name) {
    for (const std::wstring& item : items) {
        if (item == name || EscapeControlCharacters(item) == name) return item;
    }
    return std::nullopt;
}

bool KnownMembers(const std::vector<std::wstring>& items, const std::vector<std::wstring>& names,
                  const std::wstring& path, std::vector<std::wstring>& members) {
    for (const std::wstring& name : names) {
        const std::optional<std::wstring> member = FindMember(items, name);
        if (!member) {
            ShowCommandMessage(Format(L"'%s' is not a member of '%s'.", {ShownName(name), FileNamePart(path)}));
            return false;
        }
        members.push_back(*member);
    }
    return true;
}

bool MembersApply(const Family& family) {
    if (family.memberLooseForm != nullptr) return true;
    ShowCommandMessage(Format(L"A %s file unpacks as one description of all it holds, so MEMBER does not apply: "
                              L"extract and rebuild the whole file.",
                              {std::wstring(family.menuTitle)}));
    return false;
}

bool OpenCopySource(const std::wstring& from, BinaryFile& source) {
    if (source.OpenForReading(from, ShareMode::DenyWrite)) return true;
    ShowModuleMessage(Format(L"Error %d opening file '%s'.", {Number(source.OpenError()), ShownName(from)}));
    return false;
}

void ShowCreateError(const std::wstring& to) {
    ShowWhenInUseByAnotherProgram(to);
    ShowModuleMessage(Format(L"Error %d creating file '%s'.", {Number(LastSystemError()), ShownName(to)}));
}

// Says why `gate` did not create `to` for `owner`: the gate's refusal, or the system's error.
void ShowCreateFailure(OutputGate& gate, const OutputOwner& owner, const std::wstring& to) {
    if (gate.IsRefused(owner)) {
        ShowResult(gate.Refusal(owner));
    } else {
        ShowCreateError(to);
    }
}

bool ShowWriteError(const std::wstring& to) {
    ShowWhenInUseByAnotherProgram(to);
    ShowModuleMessage(Format(L"Error %d writing file '%s'.", {Number(LastSystemError()), ShownName(to)}));
    return false;
}

// Copies `source` into `target`, the new file at `to`, and puts it in place; the command's
// own open of a packed file there is let go first, as Windows replaces no open file.
bool CopyAndCommit(BinaryFile& source, ReplacementFile& target, const std::wstring& to) {
    const std::uint64_t length = source.Length();
    if (CopyBytes(source, target.File(), length) != length) return ShowWriteError(to);
    ReleasePackedFile(to);
    return target.Commit() || ShowWriteError(to);
}

// Copies `source` to `to` through a replacement file, so that a link in its place is replaced
// rather than followed and a failed copy leaves what was there. The copy is created through
// the output gate of its folder, as every file the program writes is.
bool CopyTo(BinaryFile& source, const std::wstring& to) {
    OutputGate gate(FolderPart(to));
    const OutputOwner owner{L"file", FileNamePart(to)};
    ReplacementFile target;
    if (!gate.Create(owner, owner.name, target)) {
        ShowCreateFailure(gate, owner, to);
        return false;
    }
    return CopyAndCommit(source, target, to);
}

// Copies the file `from` to `to`.
bool CopyFileTo(const std::wstring& from, const std::wstring& to) {
    BinaryFile source;
    return OpenCopySource(from, source) && CopyTo(source, to);
}

// Copies the packed file `from` to `to`, reading it through the command's one open of it.
bool CopyPackedFileTo(const std::wstring& from, const std::wstring& to) {
    const std::shared_ptr<BinaryFile> source = OpenPackedFileForCommand(from);
    if (!source->IsOpen()) {
        ShowModuleMessage(Format(L"Error %d opening file '%s'.", {Number(source->OpenError()), ShownName(from)}));
        return false;
    }
    source->Seek(0);
    return CopyTo(*source, to);
}

// Writes the TGA file `tgaPath` of the PNG file `pngPath` through the output gate of its
// folder. False after saying why.
bool WriteTgaFileOfPng(const std::wstring& pngPath, const std::wstring& tgaPath) {
    OutputGate gate(FolderPart(tgaPath));
    const OutputOwner owner{L"image", FileNamePart(tgaPath)};
    const StepResult written = WriteTgaOfPng(pngPath, [&](BinaryFile& tga) {
        if (gate.Create(owner, owner.name, tga, ShareMode::DenyWrite)) return true;
        if (!gate.IsRefused(owner)) throw FileError::FromSystemError(tga.OpenError(), tgaPath);
        return false;
    });
    ShowProblems(gate.TakeRefusals());
    ShowProblems(written);
    return written.succeeded;
}

// Brings the files `names` of the folder `from` into the folder `to` together: through an
// output gate of that folder, which sees them all, letter case folded, beside the packed file
// and the manifests that stay, and refuses a file that meets another, naming both, before any
// is copied. Counts the files copied in `copied`.
bool BringFiles(const std::wstring& from, const std::vector<std::wstring>& names, const std::wstring& to,
                const std::wstring& packedFile, const std::vector<std::wstring>& keptManifests, std::size_t& copied) {
    OutputGate gate(to);
    gate.Reserve(FileNamePart(packedFile), L"the file being extracted");
    for (const std::wstring& manifest : keptManifests) gate.Reserve(manifest, L"a list that stays as it is");
    for (std::size_t i = 0; i < names.size(); ++i) gate.Plan({L"file", names[i], i}, names[i]);
    if (gate.AnyRefused()) {
        ShowProblems(gate.TakeRefusals());
        return false;
    }
    // Each file takes its place whole, but is not waited for on the disk: a whole extract
    // writes its loose files without waiting either, and they are made again from the packed
    // file.
    const UnsyncedCommitScope unsynced;
    for (std::size_t i = 0; i < names.size(); ++i) {
        BinaryFile source;
        if (!OpenCopySource(JoinPath(from, names[i]), source)) return false;
        ReplacementFile target;
        const OutputOwner owner{L"file", names[i], i};
        if (!gate.Create(owner, names[i], target)) {
            ShowCreateFailure(gate, owner, JoinPath(to, names[i]));
            return false;
        }
        if (!CopyAndCommit(source, target, JoinPath(to, names[i]))) return false;
        copied = i + 1;
        MemberDone(L"Extracting", static_cast<int>(i + 1), static_cast<int>(names.size()));
    }
    return true;
}

bool SameBytes(const std::wstring& a, const std::wstring& b) {
    BinaryFile first;
    BinaryFile second;
    if (!first.OpenForReading(a, ShareMode::DenyWrite) || !second.OpenForReading(b, ShareMode::DenyWrite)) return false;
    if (first.Length() != second.Length()) return false;
    std::array<char, 65536> one;
    std::array<char, 65536> other;
    for (std::uint64_t left = first.Length(); left > 0;) {
        const std::size_t step = left < one.size() ? static_cast<std::size_t>(left) : one.size();
        if (first.Read(one.data(), step) != step || second.Read(other.data(), step) != step) return false;
        if (std::memcmp(one.data(), other.data(), step) != 0) return false;
        left -= step;
    }
    return true;
}

// A copy of the packed file in a private folder, opened there by its family, so that what a
// command extracts and rebuilds never appears beside the user's file. When it ends, the
// folder of the packed file is current again and the family holds the packed file as it now
// is.
class Workspace {
public:
    Workspace(const Family& family, const std::wstring& path)
        : family_(family), path_(path), home_(CurrentFolder()) {}
    ~Workspace() {
        // The copy goes with the folder, so the command holds it open no longer.
        if (!copy_.empty()) ReleasePackedFile(copy_);
        SetCurrentFolder(home_);
        if (opened_ && FileExists(path_)) OpenFamilyFile(family_, path_);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    bool Open() {
        if (!Create()) return false;
        return CopyPackedFileTo(path_, copy_) && OpenFamilyFile(family_, copy_).has_value();
    }
    // The same, with the copy taken from `original`, a copy of the packed file.
    std::optional<std::vector<std::wstring>> OpenCopyOf(const std::wstring& original) {
        if (!Create() || !CopyFileTo(original, copy_)) return std::nullopt;
        return OpenFamilyFile(family_, copy_);
    }
    // For a rebuild: the copy of the packed file where it exists, else a new one there.
    bool OpenForRebuild() {
        if (FileExists(path_)) return Open();
        if (!Create() || !EnterFolderOf(copy_)) return false;
        family_.setPackedFilePath(copy_);
        return true;
    }
    const std::wstring& Folder() const { return folder_.Path(); }
    const std::wstring& Home() const { return home_; }
    const std::wstring& Copy() const { return copy_; }

private:
    bool Create() {
        if (!folder_.Created()) {
            ShowModuleMessage(Format(L"Error %d creating a private temporary folder.", {Number(LastSystemError())}));
            return false;
        }
        copy_ = JoinPath(folder_.Path(), FileNamePart(path_));
        opened_ = true;
        return true;
    }

    const Family& family_;
    const std::wstring path_;
    const std::wstring home_;
    PrivateFolder folder_;
    std::wstring copy_;
    bool opened_ = false;
};

// What differs between a member as it was and as it came back, with the reason where the
// facts show it.
std::wstring MemberDifference(const MemberFacts& before, const MemberFacts& after) {
    std::wstring changes;
    bool deeper = false;
    bool smaller = false;
    for (const MemberFact& was : before.facts) {
        const auto now = std::find_if(after.facts.begin(), after.facts.end(),
                                      [&](const MemberFact& fact) { return std::strcmp(fact.key, was.key) == 0; });
        if (now == after.facts.end() || now->value == was.value) continue;
        changes += Format(L"%s%hs %d -> %d", {std::wstring(changes.empty() ? L"" : L", "), std::string(was.key),
                                              Number(was.value), Number(now->value)});
        const std::string key = was.key;
        deeper = deeper || (key == "depth" && now->value > was.value);
        smaller = smaller || ((key == "width" || key == "height") && now->value < was.value);
    }
    if (changes.empty()) return before.digest != after.digest ? L"its bytes differ" : L"";
    if (deeper) changes += Format(L" (it comes back as %d-bit pixels)", {Number(32)});
    if (smaller) changes += L" (it was cropped to its visible pixels)";
    return changes;
}

struct ListedFacts {
    std::vector<std::wstring> items;
    std::vector<MemberFacts> facts;
};

ListedFacts FactsHeld(const Family& family, std::vector<std::wstring> items) {
    ListedFacts listed{std::move(items), {}};
    if (family.memberFacts != nullptr) listed.facts = family.memberFacts();
    listed.facts.resize(listed.items.size());
    return listed;
}

std::vector<std::wstring> DifferenceLines(const ListedFacts& before, const ListedFacts& after) {
    std::vector<std::wstring> lines;
    std::vector<bool> matched(after.items.size(), false);
    for (std::size_t i = 0; i < before.items.size(); ++i) {
        std::size_t j = 0;
        while (j < after.items.size() && (matched[j] || after.items[j] != before.items[i])) ++j;
        const std::wstring name = EscapeControlCharacters(before.items[i]);
        if (j == after.items.size()) {
            lines.push_back(Format(L"%s: not in the rebuilt file", {name}));
            continue;
        }
        matched[j] = true;
        const std::wstring difference = MemberDifference(before.facts[i], after.facts[j]);
        if (!difference.empty()) lines.push_back(Format(L"%s: %s", {name, difference}));
    }
    for (std::size_t j = 0; j < after.items.size(); ++j) {
        if (!matched[j]) lines.push_back(Format(L"%s: only in the rebuilt file", {EscapeControlCharacters(after.items[j])}));
    }
    return lines;
}

// Refuses `source` when it is no file a member can be read from, by what it is: said before
// anything opens it, since a fifo would keep the open waiting for a writer and a device would
// give bytes without end.
StepResult FileToRead(const std::wstring& source, FileKind kind) {
    const wchar_t* what = nullptr;
    switch (kind) {
        case FileKind::Missing:
        case FileKind::Regular:
            return StepResult::Success();
        case FileKind::Folder:
            what = L"a folder";
            break;
        case FileKind::Fifo:
            what = L"a fifo (a named pipe)";
            break;
        case FileKind::Device:
            what = L"a device";
            break;
        case FileKind::Other:
            return StepResult::Failure(
                Format(L"'%s' is not a regular file, which a member is replaced from.", {ShownName(source)}));
    }
    return StepResult::Failure(
        Format(L"'%s' is %s, not a file a member can be replaced from.", {ShownName(source), std::wstring(what)}));
}

// The most bytes a source of the member's kind may hold; a picture or sound is read from its
// headers, whatever else its file holds.
std::optional<std::uint64_t> LargestSource(const MemberLooseForm& form, const std::wstring& source) {
    if (form.source == MemberSource::AnyFile) return std::uint64_t{UINT32_MAX};
    if (form.source == MemberSource::Picture && IsPngFileName(source)) return kLargestPngFileBytes;
    return std::nullopt;
}

// Refuses a source that is not of the member's kind, of a size the member can't have or that
// can't be read, naming it. Only its headers are read here; the member's pack step reads the
// rest, with its own checks.
StepResult SourceFits(const MemberLooseForm& form, const std::wstring& source) {
    const FileKindAndSize file = FileKindOf(source);
    if (StepResult readable = FileToRead(source, file.kind); !readable) return readable;
    if (file.kind == FileKind::Regular && file.size == 0) {
        return StepResult::Failure(
            Format(L"'%s' is empty, and a member can't be replaced from an empty file.", {ShownName(source)}));
    }
    if (const std::optional<std::uint64_t> largest = LargestSource(form, source); largest && file.size > *largest) {
        return StepResult::Failure(
            Format(L"'%s' holds %llu bytes, more than a member of its kind can be made from (%llu).",
                   {ShownName(source), static_cast<unsigned long long>(file.size),
                    static_cast<unsigned long long>(*largest)}));
    }
    const std::wstring name = FileNamePart(source);
    if (form.source == MemberSource::Picture && !HasExtension(name, L".png") && !HasExtension(name, L".tga")) {
        return StepResult::Failure(
            Format(L"'%s' is not a TGA or PNG picture, which a picture is replaced from.", {ShownName(name)}));
    }
    BinaryFile opened;
    if (StepResult readable = OpenToRead(opened, source); !readable) return readable;
    if (form.source == MemberSource::Sound) {
        WavLayout layout;
        if (ReadWavLayout(opened, name, layout)) return StepResult::Success();
        return StepResult::Failure(
            Format(L"'%s' is not a WAV sound, which a sound is replaced from.", {ShownName(name)}));
    }
    return {form.source != MemberSource::SeveralFiles, {}};
}

using Renames = std::vector<std::pair<std::string, std::string>>;

// The loose files, folded for letter case, that are members' own bytes (a plain archive
// member that happens to be a TGA or PNG file): never turned into another image format.
std::vector<std::wstring> PlainMemberFiles(const Family& family, const std::vector<std::wstring>& items) {
    std::vector<std::wstring> files;
    if (family.memberLooseForm == nullptr) return files;
    for (const std::wstring& item : items) {
        const MemberLooseForm form = family.memberLooseForm(item);
        if (form.source == MemberSource::AnyFile) files.push_back(FoldedName(form.sourceFile));
    }
    return files;
}

bool Contains(const std::vector<std::wstring>& folded, const std::wstring& name) {
    return std::find(folded.begin(), folded.end(), FoldedName(name)) != folded.end();
}

// Opens a file of a folder for writing under its name.
using FileCreator = std::function<bool(const std::wstring& name, BinaryFile& file)>;

// Makes the descriptions among `files` (text files, ".txt") name the renamed images by their
// new names: a value that is a whole old name becomes the new one. A description is written
// again through `create`.
bool RenameInDescriptions(const std::wstring& folder, const std::vector<std::wstring>& files, const Renames& renames,
                          const FileCreator& create) {
    if (renames.empty()) return true;
    for (const std::wstring& name : files) {
        if (!HasExtension(name, L".txt")) continue;
        const std::wstring path = JoinPath(folder, name);
        BinaryFile in;
        if (!in.OpenForReading(path, ShareMode::DenyWrite)) continue;
        std::string text(static_cast<std::size_t>(in.Length()), '\0');
        if (in.Read(text.data(), text.size()) != text.size()) return false;
        in.Close();
        bool changed = false;
        for (const auto& [from, to] : renames) {
            for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
                const char before = at == 0 ? '\n' : text[at - 1];
                const std::size_t end = at + from.size();
                const char after = end == text.size() ? '\r' : text[end];
                if ((before != '=' && before != '\n') || (after != '\r' && after != '\n')) continue;
                text.replace(at, from.size(), to);
                changed = true;
            }
        }
        if (!changed) continue;
        BinaryFile out;
        if (!create(name, out)) return false;
        out.Write(text.data(), text.size());
    }
    return true;
}

// Turns the TGA files among `outputs`, which the extract's `gate` created in `folder`, into
// PNG files where a PNG keeps every bit of them; the others stay TGA, and the message says
// so. Each PNG file, and each description written again, is its TGA file's owner's.
bool TurnImagesToPng(OutputGate& gate, const std::wstring& folder, std::vector<std::wstring>& outputs,
                     const std::vector<std::wstring>& plainMembers) {
    Renames renames;
    for (std::wstring& name : outputs) {
        if (!HasExtension(name, L".tga") || Contains(plainMembers, name)) continue;
        const std::wstring png = WithExtension(name, L".png");
        const auto createPng = [&](BinaryFile& file) { return gate.CreateFor(name, png, file, ShareMode::DenyWrite); };
        ImageForm form = ImageForm::Tga;
        if (const StepResult copied = WritePngOfTga(JoinPath(folder, name), png, createPng, form); !copied) {
            // A refusal of the gate says why.
            ShowProblems(gate.TakeRefusals());
            if (!gate.AnyRefused()) ShowProblems(copied);
            return false;
        }
        if (form == ImageForm::Tga) {
            ShowModuleMessage(
                Format(L"'%s' stays a TGA file: a PNG file can't keep all the bits of its pixels.", {ShownName(name)}));
            continue;
        }
        DeleteFileByName(JoinPath(folder, name));
        renames.emplace_back(WideToAnsi(name), WideToAnsi(png));
        name = png;
    }
    return RenameInDescriptions(folder, outputs, renames, [&](const std::wstring& description, BinaryFile& file) {
        return gate.CreateFor(description, description, file, ShareMode::DenyWrite);
    });
}

// The image files of the folder that a rebuild takes as PNG: NAME.png where there is no
// NAME.tga. False, naming both, when both are there.
bool PngImagesToTake(const std::wstring& folder, const std::vector<std::wstring>& plainMembers,
                     std::vector<std::wstring>& pngs) {
    for (const std::wstring& png : FindFiles(JoinPath(folder, L"*.png"))) {
        if (Contains(plainMembers, png)) continue;
        const std::wstring tga = WithExtension(png, L".tga");
        if (FileExists(JoinPath(folder, tga))) {
            ShowModuleMessage(Format(L"Both '%s' and '%s' are there, so it is not clear which to pack: remove one of them.",
                                     {ShownName(tga), ShownName(png)}));
            return false;
        }
        pngs.push_back(png);
    }
    return true;
}

}  // namespace

bool ExtractFile(const Family& family, const std::wstring& path, const std::vector<std::wstring>& names,
                 LooseImages images, std::size_t* written) {
    // Open and Extract read the packed file through one open.
    const PackedFileScope reads;
    // Counted as the files come, so that a cancelled extract says how many it kept.
    std::size_t uncounted = 0;
    std::size_t& copied = written != nullptr ? *written : uncounted;
    copied = 0;
    const std::optional<std::vector<std::wstring>> items = OpenFamilyFile(family, path);
    if (!items) return false;
    if (names.empty() && images == LooseImages::Tga) return RunExtractSteps(family, written);
    std::vector<std::wstring> members;
    if (!names.empty() && (!MembersApply(family) || !KnownMembers(*items, names, path, members))) return false;
    Workspace work(family, path);
    // The gate of the extract in the private folder outlives its steps: what it created there
    // is the list of the files to bring beside the packed file.
    OutputGateScope extract;
    if (!work.Open() || !RunExtractSteps(family)) return false;

    std::vector<std::wstring> outputs;
    std::unordered_set<std::wstring> taken;  // folded
    std::vector<std::wstring> keptManifests;
    // Only what is still there: a step deletes the files it made only for the next one.
    auto add = [&](const std::wstring& name) {
        if (FileExists(JoinPath(work.Folder(), name)) && taken.insert(FoldedName(name)).second) outputs.push_back(name);
    };
    if (members.empty()) {
        for (const std::wstring& file : extract.Gate().CreatedFiles()) add(file);
    }
    for (const std::wstring& member : members) {
        for (const std::wstring& file : extract.Gate().CreatedFilesOf(member)) add(file);
    }
    // A manifest of a partial extract is written only where there is none, and then whole,
    // so that a rebuild from it never leaves out a member unnoticed.
    for (const wchar_t* manifest : family.manifests) {
        if (!members.empty() && FileExists(JoinPath(work.Home(), manifest))) {
            keptManifests.push_back(manifest);
        } else if (FileExists(JoinPath(work.Folder(), manifest))) {
            add(FindFiles(JoinPath(work.Folder(), manifest)).front());
        }
    }
    if (images == LooseImages::Png &&
        !TurnImagesToPng(extract.Gate(), work.Folder(), outputs, PlainMemberFiles(family, *items))) {
        return false;
    }
    return BringFiles(work.Folder(), outputs, work.Home(), path, keptManifests, copied);
}

bool RebuildFile(const Family& family, const std::wstring& path) {
    const HeldForWriting hold(path);
    if (!hold.Held()) return false;
    const std::wstring folder = WorkFolderOf(path);
    std::vector<std::wstring> pngs;
    const std::vector<std::wstring> plainMembers =
        family.listItems != nullptr ? PlainMemberFiles(family, family.listItems()) : std::vector<std::wstring>{};
    if (!PngImagesToTake(folder, plainMembers, pngs)) return false;
    if (pngs.empty()) return RunFamilySteps(family.rebuildSteps);

    // The PNG images become TGA files in a private folder, beside copies of the other loose
    // files, and the rebuilt file takes the packed file's place from there.
    Workspace work(family, path);
    if (!work.OpenForRebuild()) return false;
    Renames renames;
    std::vector<std::wstring> copied;
    for (const std::wstring& file : FindFiles(JoinPath(folder, L"*"))) {
        if (FoldedName(file) == FoldedName(FileNamePart(path)) || !IsRegularFile(JoinPath(folder, file))) continue;
        if (std::find(pngs.begin(), pngs.end(), file) != pngs.end()) {
            const std::wstring tga = WithExtension(file, L".tga");
            if (!WriteTgaFileOfPng(JoinPath(folder, file), JoinPath(work.Folder(), tga))) return false;
            renames.emplace_back(WideToAnsi(file), WideToAnsi(tga));
            continue;
        }
        if (!CopyFileTo(JoinPath(folder, file), JoinPath(work.Folder(), file))) return false;
        copied.push_back(file);
    }
    const auto createCopy = [&](const std::wstring& name, BinaryFile& file) {
        return file.Create(JoinPath(work.Folder(), name), ShareMode::DenyWrite);
    };
    if (!RenameInDescriptions(work.Folder(), copied, renames, createCopy) || !RunFamilySteps(family.rebuildSteps)) {
        return false;
    }
    return CopyFileTo(work.Copy(), path);
}

// The member's loose files that lie beside the packed file (the current folder) and that a
// rebuild would pack, of those a replace may bring up to date: plain names that are neither
// the packed file nor a list of the family, nor the source itself, which is up to date.
std::vector<std::wstring> LooseFilesBeside(const Family& family, const std::wstring& path, const MemberLooseForm& form,
                                           const std::wstring& source) {
    std::vector<std::wstring> names = {form.sourceFile};
    if (form.source == MemberSource::Picture) names.push_back(WithExtension(form.sourceFile, L".png"));
    std::vector<std::wstring> beside;
    for (const std::wstring& name : names) {
        const bool aList = std::any_of(family.manifests.begin(), family.manifests.end(),
                                       [&](const wchar_t* manifest) { return FoldedName(manifest) == FoldedName(name); });
        if (!IsPlainFileName(name) || aList || FoldedName(name) == FoldedName(FileNamePart(path)) ||
            !FileExists(name) || IsSameFile(name, path) || IsSameFile(name, source)) {
            continue;
        }
        beside.push_back(name);
    }
    return beside;
}

// Writes the loose file `name` of member `index` anew, as an extract writes it: a TGA file or
// PNG file of a picture (a PNG only where it keeps every bit of the picture, else the TGA file
// takes its place), a WAV file of a sound, a plain member's bytes. The message says what
// became of it.
void BringUpToDate(const Family& family, const std::wstring& path, const MemberLooseForm& form, std::size_t index,
                   const std::wstring& name) {
    const std::wstring packedFile = FileNamePart(path);
    const bool png = form.source == MemberSource::Picture && name != form.sourceFile;
    const bool tgaThere = png && FileExists(form.sourceFile);
    // The member's extract and the PNG made of its TGA file are created through one gate.
    OutputGateScope gateScope;
    OutputGate& gate = gateScope.Gate();
    const StepResult extracted = family.extractMember(index);
    ShowProblems(extracted);
    bool written = extracted.succeeded;
    std::wstring now = name;
    if (written && png) {
        const auto createPng = [&](BinaryFile& file) {
            return gate.CreateFor(form.sourceFile, name, file, ShareMode::DenyWrite);
        };
        ImageForm made = ImageForm::Tga;
        // Whatever failed, the command's message says the file holds the member as it was.
        written = WritePngOfTga(form.sourceFile, name, createPng, made).succeeded;
        ShowProblems(gate.TakeRefusals());
        if (written && made == ImageForm::Png && !tgaThere) DeleteFileByName(form.sourceFile);
        if (written && made == ImageForm::Tga) {
            if (!tgaThere) DeleteFileByName(name);
            now = form.sourceFile;
        }
    }
    if (!written) {
        ShowCommandMessage(Format(L"'%s' beside '%s' still holds the member as it was: a rebuild would put that back.",
                                  {ShownName(name), ShownName(packedFile)}));
    } else if (now != name) {
        ShowCommandMessage(Format(L"'%s' beside '%s' became '%s', which holds the new member, so a rebuild keeps it: a "
                                  L"PNG file can't keep all the bits of its pixels.",
                                  {ShownName(name), ShownName(packedFile), ShownName(now)}));
    } else {
        ShowCommandMessage(Format(L"'%s' beside '%s' now holds the new member too, so a rebuild keeps it.",
                                  {ShownName(name), ShownName(packedFile)}));
    }
}

bool ReplaceMember(const Family& family, const std::wstring& path, const std::wstring& name,
                   const std::wstring& source) {
    const HeldForWriting hold(path);
    if (!hold.Held()) return false;
    const std::optional<std::vector<std::wstring>> items = OpenFamilyFile(family, path);
    std::vector<std::wstring> members;
    if (!items || !MembersApply(family) || !KnownMembers(*items, {name}, path, members)) return false;
    const MemberLooseForm form = family.memberLooseForm(members.front());
    if (form.source == MemberSource::SeveralFiles || family.replaceMember == nullptr) {
        ShowCommandMessage(Format(L"'%s' is kept as several loose files: to change it, extract the file, edit them "
                                  L"and rebuild it.",
                                  {ShownName(members.front())}));
        return false;
    }
    if (!ShowResult(SourceFits(form, source))) return false;
    const auto index = static_cast<std::size_t>(std::find(items->begin(), items->end(), members.front()) - items->begin());
    const std::vector<std::wstring> beside = LooseFilesBeside(family, path, form, source);
    if (!ShowResult(family.replaceMember(index, source))) return false;
    for (const std::wstring& loose : beside) BringUpToDate(family, path, form, index, loose);
    return true;
}

std::optional<VerifyReport> VerifyFile(const Family& family, const std::wstring& path) {
    // The load and the copy read the file through one open.
    const PackedFileScope reads;
    if (!OpenFamilyFile(family, path)) return std::nullopt;
    // The verdict is about the file as it was read here, once: a copy of it is what the work
    // starts from and what the rebuilt copy is compared with, whatever takes the file's place
    // meanwhile. It lies in a folder of its own, where no loose file is looked for; holding
    // the file open instead would keep a rebuild on Windows from replacing it.
    PrivateFolder kept;
    if (!kept.Created()) {
        ShowModuleMessage(Format(L"Error %d creating a private temporary folder.", {Number(LastSystemError())}));
        return std::nullopt;
    }
    const std::wstring original = JoinPath(kept.Path(), FileNamePart(path));
    if (!CopyPackedFileTo(path, original)) return std::nullopt;
    // From here on the copy stands for the file, which a rebuild may then replace, also on
    // Windows, where no file that is open can be replaced.
    ReleasePackedFile(path);
    Workspace work(family, path);
    const std::optional<std::vector<std::wstring>> items = work.OpenCopyOf(original);
    if (!items) return std::nullopt;
    const ListedFacts before = FactsHeld(family, *items);
    if (!RunExtractSteps(family) || !RunFamilySteps(family.rebuildSteps)) return std::nullopt;

    VerifyReport report;
    const std::wstring name = FileNamePart(path);
    report.identical = SameBytes(original, work.Copy());
    if (report.identical) {
        report.lines.push_back(Format(L"%s comes back byte for byte from its loose files.", {name}));
        return report;
    }
    report.lines.push_back(Format(L"%s does not come back byte for byte from its loose files:", {name}));
    const std::optional<std::vector<std::wstring>> rebuiltItems = OpenFamilyFile(family, work.Copy());
    if (!rebuiltItems) return std::nullopt;
    const std::vector<std::wstring> members = DifferenceLines(before, FactsHeld(family, *rebuiltItems));
    report.lines.insert(report.lines.end(), members.begin(), members.end());
    if (members.empty()) report.lines.push_back(L"its header or directory differs");
    if (family.rebuildChanges != nullptr) report.lines.push_back(family.rebuildChanges);
    return report;
}

std::wstring ReplacementFilter(const Family& family, const std::wstring& member) {
    if (family.memberLooseForm == nullptr) return {};
    switch (family.memberLooseForm(member).source) {
        case MemberSource::Picture:
            return L"Pictures (*.tga;*.png)|*.tga;*.png|";
        case MemberSource::Sound:
            return L"Sounds (*.wav)|*.wav|";
        case MemberSource::AnyFile:
            return L"All Files (*.*)|*.*|";
        case MemberSource::SeveralFiles:
            break;
    }
    return {};
}

}  // namespace tarnwick
