#include "commands/member_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "commands/family_commands.h"
#include "commands/held_for_writing.h"
#include "commands/member_digest.h"
#include "formats/bank_skeleton.h"
#include "formats/command_progress.h"
#include "formats/file_in_use.h"
#include "imaging/loose_image_reader.h"
#include "formats/output_gate.h"
#include "formats/packed_file_scope.h"
#include "formats/work_folder.h"
#include "imaging/png_image.h"
#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/private_folder.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "sounds/wav_file.h"

namespace tarnwick {

namespace {

// Error codes, lengths and fact values have different integer types; this gives them one type for
// Format's braced argument list.
long long Number(long long value) { return value; }

// The name must be longer than the extension, so a file called just ".png" (4 characters, not more
// than 4) doesn't count as a PNG image.
bool HasExtension(const std::wstring& name, std::wstring_view extension) {
    return name.size() > extension.size() &&
           EqualsIgnoringAsciiCase(std::wstring_view(name).substr(name.size() - extension.size()), extension);
}

// Cuts exactly four characters, so the name must already end in a dot and three letters:
// "wall.tga" has 8, the first 4 are kept, and ".png" makes "wall.png". The callers pass names
// matched by HasExtension or by the "*.png" search.
std::wstring WithExtension(const std::wstring& name, const wchar_t* extension) {
    return name.substr(0, name.size() - 4) + extension;
}

// The member named `name` as the list shows it (control characters escaped) or as it is.
std::optional<std::wstring> FindMember(const std::vector<std::wstring>& items, const std::wstring& name) {
    // The first match in list order wins, and the item is returned as listed rather than as typed,
    // because the family's operations expect the listed name.
    for (const std::wstring& item : items) {
        if (item == name || EscapeControlCharacters(item) == name) return item;
    }
    return std::nullopt;
}

// Translates the typed names into listed ones, appended to `members` in the order typed. It stops
// at the first unknown name, so `members` is complete only when the result is true. A name typed
// twice is kept twice.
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

// Must pass before memberLooseForm is called for a command on single members: the pointer is null
// for the families refused here.
bool MembersApply(const Family& family) {
    if (family.memberLooseForm != nullptr) return true;
    ShowCommandMessage(Format(L"A %s file unpacks as one description of all it holds, so MEMBER does not apply: "
                              L"extract and rebuild the whole file.",
                              {std::wstring(family.menuTitle)}));
    return false;
}

bool OpenCopySource(const std::wstring& from, BinaryFile& source) {
    if (source.OpenForReading(from, ShareMode::DenyWrite)) return true;
    ShowModuleMessage(SystemErrorMessage(source.OpenError(), Format(L"opening file '%s'", {ShownName(from)})));
    return false;
}

void ShowCreateError(const std::wstring& to) {
    ShowWhenInUseByAnotherProgram(to);
    ShowModuleMessage(SystemErrorMessage(LastSystemError(), Format(L"creating file '%s'", {ShownName(to)})));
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
    ShowModuleMessage(SystemErrorMessage(LastSystemError(), Format(L"writing file '%s'", {ShownName(to)})));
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
        ShowModuleMessage(SystemErrorMessage(source->OpenError(), Format(L"opening file '%s'", {ShownName(from)})));
        return false;
    }
    source->Seek(0);
    return CopyTo(*source, to);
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

// False also when either file can't be opened or read in full, so true means that all bytes were
// compared. Two empty files are equal.
bool SameBytes(const std::wstring& a, const std::wstring& b) {
    BinaryFile first;
    BinaryFile second;
    if (!first.OpenForReading(a, ShareMode::DenyWrite) || !second.OpenForReading(b, ShareMode::DenyWrite)) return false;
    if (first.Length() != second.Length()) return false;
    std::array<char, 65536> one;
    std::array<char, 65536> other;
    for (std::uint64_t left = first.Length(); left > 0;) {
        // The last block is only as long as what is left: 100000 bytes are read as 65536 and then
        // 34464. A read of any other length counts as a difference.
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
    const std::wstring& Folder() const { return folder_.Path(); }
    const std::wstring& Home() const { return home_; }
    const std::wstring& Copy() const { return copy_; }

private:
    bool Create() {
        if (!folder_.Created()) {
            ShowModuleMessage(SystemErrorMessage(LastSystemError(), L"creating a private temporary folder"));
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
    // Facts are paired by key, not by position. A key that is missing afterwards is passed over,
    // and one that is new afterwards isn't reported. For example, width 64 before and 60 after
    // gives "width 64 -> 60 (it was cropped to its visible pixels)".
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
    // The digests count only when no fact changed. Two absent digests are equal, while one present
    // and one absent count as a difference.
    if (changes.empty()) return before.digest != after.digest ? L"its bytes differ" : L"";
    if (deeper) changes += Format(L" (it comes back as %d-bit pixels)", {Number(32)});
    if (smaller) changes += L" (it was cropped to its visible pixels)";
    return changes;
}

// facts[i] belongs to items[i]; both have the same length.
struct ListedFacts {
    std::vector<std::wstring> items;
    std::vector<MemberFacts> facts;
};

// Reads the facts from the module, so it must be called while the module still holds the file that
// `items` was listed from.
ListedFacts FactsHeld(const Family& family, std::vector<std::wstring> items) {
    ListedFacts listed{std::move(items), {}};
    if (family.memberFacts != nullptr) listed.facts = family.memberFacts();
    // A family without memberFacts gets an empty entry for each item. Such members compare as
    // equal, and indexing by item stays within range.
    listed.facts.resize(listed.items.size());
    return listed;
}

std::vector<std::wstring> DifferenceLines(const ListedFacts& before, const ListedFacts& after) {
    std::vector<std::wstring> lines;
    // Marks the members already paired, so that names listed twice pair off one by one in list
    // order. With "a", "a" before and a single "a" after, the first is compared and the second is
    // reported as not in the rebuilt file.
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
    // What is still unmatched has no partner in the original file.
    for (std::size_t j = 0; j < after.items.size(); ++j) {
        if (!matched[j]) lines.push_back(Format(L"%s: only in the rebuilt file", {EscapeControlCharacters(after.items[j])}));
    }
    return lines;
}

// The facts of the members held but their digests, which would read every member's bytes.
ListedFacts SizesAndDepthsHeld(const Family& family) {
    const DigestsLeftOutScope sizesAndDepthsOnly;
    return FactsHeld(family, family.listItems());
}

// A line for each member whose picture the rebuild packed at another depth than the packed
// file held: an editor's save of a 16-bit picture is 24- or 32-bit, which a slot of 16-bit
// pixels can't hold, so it becomes a slot of 32-bit pixels.
std::vector<std::wstring> DepthChangeLines(const ListedFacts& before, const ListedFacts& after) {
    std::vector<std::wstring> lines;
    const auto depth = [](const MemberFacts& member) -> std::optional<long long> {
        for (const MemberFact& fact : member.facts) {
            if (std::strcmp(fact.key, "depth") == 0) return fact.value;
        }
        return std::nullopt;
    };
    std::unordered_map<std::wstring, std::size_t> rebuilt;  // the first member of each name
    for (std::size_t j = 0; j < after.items.size(); ++j) rebuilt.try_emplace(after.items[j], j);
    for (std::size_t i = 0; i < before.items.size(); ++i) {
        const auto now = rebuilt.find(before.items[i]);
        if (now == rebuilt.end()) continue;
        const std::optional<long long> was = depth(before.facts[i]);
        const std::optional<long long> is = depth(after.facts[now->second]);
        if (!was || !is || *was == *is) continue;
        lines.push_back(Format(L"%s: the %d-bit picture is packed as %d-bit.",
                               {EscapeControlCharacters(before.items[i]), *was, *is}));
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
        StepResult read = ReadWavLayout(opened, name, layout);
        if (read || StartsAsWav(opened)) return read;
        return StepResult::Failure(
            Format(L"'%s' is not a WAV sound, which a sound is replaced from.", {ShownName(name)}));
    }
    return {form.source != MemberSource::SeveralFiles, {}};
}

// The loose files, folded for letter case, that are members' own bytes (a plain archive
// member that happens to be a TGA or PNG file): never turned into another image format.
std::unordered_set<std::wstring> PlainMemberFiles(const Family& family, const std::vector<std::wstring>& items) {
    std::unordered_set<std::wstring> files;
    if (family.memberLooseForm == nullptr) return files;
    for (const std::wstring& item : items) {
        const MemberLooseForm form = family.memberLooseForm(item);
        if (form.source == MemberSource::AnyFile) files.insert(FoldedName(form.sourceFile));
    }
    return files;
}

bool Contains(const std::unordered_set<std::wstring>& folded, const std::wstring& name) {
    return folded.contains(FoldedName(name));
}

// Turns the TGA files among `outputs`, which the extract's `gate` created in `folder`, into
// PNG files where a PNG keeps every bit of them; the others stay TGA, and the message says
// so. Each PNG file is its TGA file's owner's. The descriptions go on naming NAME.tga: a
// rebuild reads NAME.png where there is no NAME.tga.
bool TurnImagesToPng(OutputGate& gate, const std::wstring& folder, std::vector<std::wstring>& outputs,
                     const std::unordered_set<std::wstring>& plainMembers) {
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
        name = png;
    }
    return true;
}

// A file an extract writes, and what the folder it writes into holds in its place.
struct LooseFile {
    std::wstring written;  // its name, as the extract writes it
    // The folder's file that stands for it: of its own name, or for an image the other form,
    // which a rebuild takes where the first is absent; empty when there is none.
    std::wstring there;
    bool same = false;  // `there` holds the very bytes the extract writes
};

// The files an extract writes for one owner: a member, or a file of no member, a list say
// (the owner named as the file).
struct OwnerFiles {
    std::wstring owner;
    std::vector<LooseFile> files;

    bool AnyThere() const {
        return std::any_of(files.begin(), files.end(), [](const LooseFile& file) { return !file.there.empty(); });
    }
    bool AllSame() const {
        return std::all_of(files.begin(), files.end(),
                           [](const LooseFile& file) { return file.there.empty() || file.same; });
    }
};

// The other name a loose image may have: a rebuild takes NAME.png where NAME.tga is absent.
std::wstring OtherImageForm(const std::wstring& name) {
    if (HasExtension(name, L".tga")) return WithExtension(name, L".png");
    if (HasExtension(name, L".png")) return WithExtension(name, L".tga");
    return {};
}

// A file of the user's in the folder: a regular file, not a link, which the extract replaces
// rather than follows, nor a folder, which no extract writes over.
bool IsLooseFile(const std::wstring& path) { return IsPlainFile(path); }

LooseFile LooseFileIn(const std::wstring& folder, const std::wstring& extracted, const std::wstring& name,
                      bool image) {
    LooseFile file{name, {}, false};
    if (IsLooseFile(JoinPath(folder, name))) {
        file.there = name;
        file.same = SameBytes(JoinPath(folder, name), JoinPath(extracted, name));
    } else if (const std::wstring other = image ? OtherImageForm(name) : std::wstring{};
               !other.empty() && IsLooseFile(JoinPath(folder, other))) {
        file.there = other;
    }
    return file;
}

// Whether an extract of the whole file would write over anything in the current folder: a
// file it plans, an image's other form, or a list.
bool AnyOutputThere(const Family& family, const std::unordered_set<std::wstring>& plainMembers) {
    // The folder is read once for all the names asked: most often none of them is there.
    const FolderIndexScope index;
    const auto there = [](const std::wstring& name) { return FileExists(name) && IsLooseFile(name); };
    OutputGate plan;
    family.planExtract(plan);
    if (plan.AnyOwnedFile([&](const std::wstring& name) {
            const std::wstring other = Contains(plainMembers, name) ? std::wstring{} : OtherImageForm(name);
            return there(name) || (!other.empty() && there(other));
        })) {
        return true;
    }
    return std::any_of(family.manifests.begin(), family.manifests.end(),
                       [&](const wchar_t* manifest) { return there(manifest); });
}

// A rebuild tried in a private folder from a set of loose files, and the extract of what it
// packed, in another: what those loose files pack to, as files an extract writes.
class TrialPack {
public:
    // Rebuilds the packed file `copy` from the files `from` (full paths), each under its own
    // name, and extracts the result, noting the files of `owners`. No message of either shows.
    TrialPack(const Family& family, const std::wstring& copy, const std::vector<std::wstring>& from,
              const std::vector<std::wstring>& owners) {
        const HeldMessages quiet(HeldProgress::Held);
        const std::wstring home = CurrentFolder();
        if (!rebuilt_.Created() || !again_.Created()) return;
        const std::wstring name = FileNamePart(copy);
        const std::wstring rebuilt = JoinPath(rebuilt_.Path(), name);
        bool copied = CopyFileTo(copy, rebuilt);
        for (const std::wstring& file : from) {
            if (copied) copied = CopyFileTo(file, JoinPath(rebuilt_.Path(), FileNamePart(file)));
        }
        const std::wstring back = JoinPath(again_.Path(), name);
        if (copied && OpenFamilyFile(family, rebuilt) && RebuildFile(family, rebuilt) && CopyFileTo(rebuilt, back)) {
            ReleasePackedFile(rebuilt);
            OutputGateScope extract;
            made_ = OpenFamilyFile(family, back) && RunExtractSteps(family);
            for (const std::wstring& owner : made_ ? owners : std::vector<std::wstring>{}) {
                std::vector<std::wstring>& files = files_[owner];
                for (const std::wstring& file : extract.Gate().CreatedFilesOf(owner)) {
                    if (FileExists(JoinPath(again_.Path(), file))) files.push_back(file);
                }
                if (files.empty() && FileExists(JoinPath(again_.Path(), owner))) files.push_back(owner);
            }
            ReleasePackedFile(back);
        }
        ReleasePackedFile(rebuilt);
        SetCurrentFolder(home);
    }

    bool Made() const { return made_; }
    // The files the extract wrote for `owner`, a member, or for a file of no member, that file.
    std::vector<std::wstring> FilesOf(const std::wstring& owner) const {
        const auto found = files_.find(owner);
        return found != files_.end() ? found->second : std::vector<std::wstring>{};
    }
    std::wstring PathOf(const std::wstring& file) const { return JoinPath(again_.Path(), file); }

private:
    PrivateFolder rebuilt_;
    PrivateFolder again_;
    std::map<std::wstring, std::vector<std::wstring>> files_;
    bool made_ = false;
};

// Whether `owner` comes out of both trials as the same files.
bool SameOutcome(const TrialPack& one, const TrialPack& other, const std::wstring& owner) {
    const std::vector<std::wstring> files = one.FilesOf(owner);
    if (files != other.FilesOf(owner)) return false;
    return std::all_of(files.begin(), files.end(),
                       [&](const std::wstring& file) { return SameBytes(one.PathOf(file), other.PathOf(file)); });
}

// The loose files of `folder` that the text files among `files` name, by a whole line, a
// value after "=", or a field between commas, semicolons, tabs or spaces; except `taken`
// (folded), to which they are added.
std::vector<std::wstring> FilesNamedBy(const std::vector<std::wstring>& files, const std::wstring& folder,
                                       std::unordered_set<std::wstring>& taken) {
    constexpr std::uint64_t kLargestList = std::uint64_t{16} << 20;
    std::vector<std::wstring> named;
    const auto consider = [&](std::string_view field) {
        const std::wstring name = AnsiToWide(Trim(field));
        if (name.empty() || !IsPlainFileName(name) || taken.contains(FoldedName(name))) return;
        if (!IsLooseFile(JoinPath(folder, name))) return;
        taken.insert(FoldedName(name));
        named.push_back(name);
    };
    for (const std::wstring& file : files) {
        BinaryFile in;
        if (!HasExtension(file, L".txt") || !in.OpenForReading(file, ShareMode::DenyWrite) || in.Length() > kLargestList) {
            continue;
        }
        std::string text(static_cast<std::size_t>(in.Length()), '\0');
        if (in.Read(text.data(), text.size()) != text.size()) continue;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos) end = text.size();
            const std::string_view line = std::string_view(text).substr(start, end - start);
            consider(line);
            if (const std::size_t equals = line.find('='); equals != std::string_view::npos) consider(line.substr(equals + 1));
            for (std::size_t at = 0; at <= line.size();) {
                std::size_t next = line.find_first_of(",; \t=", at);
                if (next == std::string_view::npos) next = line.size();
                consider(line.substr(at, next - at));
                at = next + 1;
            }
            start = end + 1;
        }
    }
    return named;
}

// Which of `candidates`, owners whose files in the user's folder `folder` differ from the
// extract's in `extracted` (`outputs`), hold edits: a rebuild of the packed file `copy` from
// the extract's files is tried beside one from the same files with the candidates' taken from
// the folder, and a candidate that both give back alike packs to what the member holds (a
// rebuild may change a member the same way from any loose files: crop a frame, say). All of
// them hold edits when the trial can't be made: a file the rebuild refuses holds one, too.
std::vector<bool> TrialEdits(const Family& family, const std::wstring& copy, const std::wstring& extracted,
                             const std::vector<std::wstring>& outputs, const std::vector<const OwnerFiles*>& candidates,
                             const std::wstring& folder) {
    std::vector<bool> edited(candidates.size(), true);
    std::unordered_set<std::wstring> fromFolder;  // folded
    std::vector<std::wstring> edits;
    for (const OwnerFiles* owner : candidates) {
        for (const LooseFile& file : owner->files) {
            if (file.there.empty()) continue;
            fromFolder.insert(FoldedName(file.written));
            fromFolder.insert(FoldedName(file.there));
            edits.push_back(JoinPath(folder, file.there));
        }
    }
    // A changed list or description may name loose files of the folder that no extract
    // writes now, frames saved under other names, say: they are packed from the folder too.
    for (const std::wstring& named : FilesNamedBy(edits, folder, fromFolder)) edits.push_back(JoinPath(folder, named));
    std::vector<std::wstring> pristine;
    for (const std::wstring& output : outputs) {
        pristine.push_back(JoinPath(extracted, output));
        if (!fromFolder.contains(FoldedName(output))) edits.push_back(JoinPath(extracted, output));
    }
    std::vector<std::wstring> owners;
    for (const OwnerFiles* owner : candidates) owners.push_back(owner->owner);
    const TrialPack asExtracted(family, copy, pristine, owners);
    const TrialPack asEdited(family, copy, edits, owners);
    if (!asExtracted.Made() || !asEdited.Made()) return edited;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        edited[i] = !SameOutcome(asExtracted, asEdited, candidates[i]->owner);
    }
    return edited;
}

// The loose files the extract in `work` wrote (`outputs`, by owner in `owners`) against what
// the folder `folder` holds: the owners whose files there hold edits.
std::vector<const OwnerFiles*> EditsAmong(const Family& family, const std::wstring& copy, const std::wstring& extracted,
                                         const std::vector<std::wstring>& outputs,
                                         const std::vector<OwnerFiles>& owners, const std::wstring& folder) {
    std::vector<const OwnerFiles*> candidates;
    for (const OwnerFiles& owner : owners) {
        if (owner.AnyThere() && !owner.AllSame()) candidates.push_back(&owner);
    }
    if (candidates.empty()) return candidates;
    const std::vector<bool> edited = TrialEdits(family, copy, extracted, outputs, candidates, folder);
    std::vector<const OwnerFiles*> edits;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (edited[i]) edits.push_back(candidates[i]);
    }
    return edits;
}

std::vector<LooseEdit> EditsFound(const std::vector<const OwnerFiles*>& owners) {
    std::vector<LooseEdit> edits;
    for (const OwnerFiles* owner : owners) {
        LooseEdit edit{owner->owner, {}};
        for (const LooseFile& file : owner->files) {
            if (!file.there.empty() && !file.same) edit.files.push_back(file.there);
        }
        edits.push_back(std::move(edit));
    }
    return edits;
}

// An extract into a private folder, with what it wrote there by owner and against the loose
// files of the folder it extracts for.
struct PrivateExtract {
    std::vector<std::wstring> outputs;
    std::vector<OwnerFiles> owners;
    std::vector<std::wstring> keptManifests;
};

// Extracts the packed file that `work` opened (its members `members`, or all of `items`) in
// its private folder and notes each file against what the folder `work.Home()` holds.
std::optional<PrivateExtract> ExtractPrivately(const Family& family, Workspace& work,
                                               const std::vector<std::wstring>& items,
                                               const std::vector<std::wstring>& members, LooseImages images) {
    PrivateExtract extracted;
    // The gate of the extract in the private folder outlives its steps: what it created there
    // is the list of the files to bring beside the packed file.
    OutputGateScope extract;
    if (!work.Open() || !RunExtractSteps(family)) return std::nullopt;
    std::unordered_set<std::wstring> taken;  // folded
    // Only what is still there: a step deletes the files it made only for the next one.
    auto add = [&](const std::wstring& name) {
        if (FileExists(JoinPath(work.Folder(), name)) && taken.insert(FoldedName(name)).second) {
            extracted.outputs.push_back(name);
        }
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
            extracted.keptManifests.push_back(manifest);
        } else if (FileExists(JoinPath(work.Folder(), manifest))) {
            add(FindFiles(JoinPath(work.Folder(), manifest)).front());
        }
    }
    const std::unordered_set<std::wstring> plainMembers = PlainMemberFiles(family, items);
    if (images == LooseImages::Png && !TurnImagesToPng(extract.Gate(), work.Folder(), extracted.outputs, plainMembers)) {
        return std::nullopt;
    }
    // Each owner's files as they are now named: a TGA file may have become a PNG file.
    std::unordered_set<std::wstring> outputs;  // folded
    for (const std::wstring& output : extracted.outputs) outputs.insert(FoldedName(output));
    for (const std::wstring& member : members.empty() ? items : members) {
        OwnerFiles owner{member, {}};
        std::unordered_set<std::wstring> seen;  // folded
        for (std::wstring file : extract.Gate().CreatedFilesOf(member)) {
            if (!outputs.contains(FoldedName(file)) && HasExtension(file, L".tga")) file = WithExtension(file, L".png");
            if (!outputs.contains(FoldedName(file)) || !seen.insert(FoldedName(file)).second) continue;
            owner.files.push_back(LooseFileIn(work.Home(), work.Folder(), file, !Contains(plainMembers, file)));
        }
        if (!owner.files.empty()) extracted.owners.push_back(std::move(owner));
    }
    // A list, or a file of no listed member (a description of the whole file, say), is its
    // own owner.
    std::unordered_set<std::wstring> owned;  // folded
    for (const OwnerFiles& owner : extracted.owners) {
        for (const LooseFile& file : owner.files) owned.insert(FoldedName(file.written));
    }
    for (const std::wstring& output : extracted.outputs) {
        if (owned.contains(FoldedName(output))) continue;
        extracted.owners.push_back(
            {output, {LooseFileIn(work.Home(), work.Folder(), output, !Contains(plainMembers, output))}});
    }
    return extracted;
}

// What an extract does with each loose file already there.
struct EditDecision {
    bool cancelled = false;
    // Files left as they are: they hold what the extract writes, pack to the same member, or
    // hold edits the user keeps.
    std::vector<std::wstring> leave;
    // Images there in their other form, which give way to the form the extract writes.
    std::vector<std::wstring> otherForms;
    std::vector<LooseEdit> kept;
};

EditDecision Decide(const Family& family, const Workspace& work, const PrivateExtract& extracted,
                    const EditQuestion& ask) {
    EditDecision decision;
    const std::vector<const OwnerFiles*> edits =
        EditsAmong(family, work.Copy(), work.Folder(), extracted.outputs, extracted.owners, work.Home());
    const EditAnswer answer = edits.empty() ? EditAnswer::Keep : ask ? ask(EditsFound(edits)) : EditAnswer::Keep;
    if (answer == EditAnswer::Cancel) {
        decision.cancelled = true;
        return decision;
    }
    if (answer == EditAnswer::Keep) decision.kept = EditsFound(edits);
    for (const OwnerFiles& owner : extracted.owners) {
        const bool edited = std::find(edits.begin(), edits.end(), &owner) != edits.end();
        for (const LooseFile& file : owner.files) {
            if (file.there.empty()) continue;
            if (!edited || file.same || answer == EditAnswer::Keep) {
                decision.leave.push_back(file.written);
            } else if (file.there != file.written) {
                decision.otherForms.push_back(file.there);
            }
        }
    }
    return decision;
}

// ExtractFile, and ExtractHeldFile where `held` says that the module holds `path` already.
bool Extract(const Family& family, const std::wstring& path, bool held, const std::vector<std::wstring>& names,
             LooseImages images, std::size_t* written, const EditQuestion& ask, std::vector<LooseEdit>* kept) {
    // Open and Extract read the packed file through one open.
    const PackedFileScope reads;
    // Counted as the files come, so that a cancelled extract says how many it kept.
    std::size_t uncounted = 0;
    std::size_t& copied = written != nullptr ? *written : uncounted;
    copied = 0;
    if (kept != nullptr) kept->clear();
    const std::optional<std::vector<std::wstring>> items =
        held ? std::optional<std::vector<std::wstring>>(family.listItems()) : OpenFamilyFile(family, path);
    if (!items) return false;
    const bool inPlace = names.empty() && images == LooseImages::Tga;
    // Into a folder that holds none of its files, the extract writes them in place.
    if (inPlace && (family.planExtract == nullptr || !AnyOutputThere(family, PlainMemberFiles(family, *items)))) {
        return RunExtractSteps(family, written);
    }
    std::vector<std::wstring> members;
    if (!names.empty() && (!MembersApply(family) || !KnownMembers(*items, names, path, members))) return false;
    std::optional<EditDecision> decision;
    std::vector<std::wstring> outputs;
    std::vector<std::wstring> keptManifests;
    {
        Workspace work(family, path);
        const std::optional<PrivateExtract> extracted = ExtractPrivately(family, work, *items, members, images);
        if (!extracted) return false;
        decision = Decide(family, work, *extracted, ask);
        if (decision->cancelled) return false;
        if (kept != nullptr) *kept = decision->kept;
        if (!inPlace) {
            std::unordered_set<std::wstring> left;  // folded
            for (const std::wstring& name : decision->leave) left.insert(FoldedName(name));
            for (const std::wstring& output : extracted->outputs) {
                if (!left.contains(FoldedName(output))) outputs.push_back(output);
            }
            if (!BringFiles(work.Folder(), outputs, work.Home(), path, extracted->keptManifests, copied)) return false;
        }
    }
    // A whole extract writes in place, as into an empty folder, but for the files it leaves.
    if (inPlace && !RunExtractSteps(family, &copied, decision->leave)) return false;
    // An image written in its other form would leave both there, and a rebuild would take the
    // TGA file whatever the other holds.
    for (const std::wstring& other : decision->otherForms) DeleteFileByName(other);
    return true;
}

}  // namespace

std::optional<std::vector<MemberFile>> MemberLooseFiles(const Family& family, const std::wstring& path,
                                                        const std::wstring& member) {
    const PackedFileScope reads;
    const std::optional<std::vector<std::wstring>> items = OpenFamilyFile(family, path);
    if (!items) return std::nullopt;
    std::vector<std::wstring> members;
    if (!MembersApply(family) || !KnownMembers(*items, {member}, path, members)) return std::nullopt;
    Workspace work(family, path);
    const std::optional<PrivateExtract> extracted = ExtractPrivately(family, work, *items, members, LooseImages::Tga);
    if (!extracted) return std::nullopt;
    std::vector<MemberFile> files;
    for (const OwnerFiles& owner : extracted->owners) {
        if (owner.owner != members.front()) continue;
        for (const LooseFile& file : owner.files) {
            const std::wstring name = file.there.empty() ? file.written : file.there;
            files.push_back({name, !file.there.empty(), HasExtension(name, L".tga") || HasExtension(name, L".png")});
        }
    }
    return files;
}

std::optional<std::vector<LooseEdit>> FindLooseEdits(const Family& family, const std::wstring& path) {
    const PackedFileScope reads;
    const std::optional<std::vector<std::wstring>> items = OpenFamilyFile(family, path);
    if (!items) return std::nullopt;
    // A folder that holds none of the file's loose files holds no edit of it.
    if (family.planExtract != nullptr && !AnyOutputThere(family, PlainMemberFiles(family, *items))) {
        return std::vector<LooseEdit>{};
    }
    Workspace work(family, path);
    const std::optional<PrivateExtract> extracted = ExtractPrivately(family, work, *items, {}, LooseImages::Tga);
    if (!extracted) return std::nullopt;
    return EditsFound(EditsAmong(family, work.Copy(), work.Folder(), extracted->outputs, extracted->owners, work.Home()));
}

bool ExtractFile(const Family& family, const std::wstring& path, const std::vector<std::wstring>& names,
                 LooseImages images, std::size_t* written, const EditQuestion& ask, std::vector<LooseEdit>* kept) {
    return Extract(family, path, false, names, images, written, ask, kept);
}

bool ExtractHeldFile(const Family& family, const std::wstring& path, const std::vector<std::wstring>& names,
                     std::size_t* written, const EditQuestion& ask, std::vector<LooseEdit>* kept) {
    return Extract(family, path, true, names, LooseImages::Tga, written, ask, kept);
}

std::wstring EditedFilesMessage(const std::vector<LooseEdit>& edits) {
    constexpr std::size_t kNamed = 10;
    std::vector<std::wstring> files;
    for (const LooseEdit& edit : edits) files.insert(files.end(), edit.files.begin(), edit.files.end());
    std::wstring names;
    for (std::size_t i = 0; i < files.size() && i < kNamed; ++i) names += (i == 0 ? L"" : L", ") + ShownName(files[i]);
    if (files.size() > kNamed) names += Format(L" and %d more", {Number(static_cast<long long>(files.size() - kNamed))});
    return files.size() == 1 ? Format(L"1 loose file differs from the packed file: %s.", {names})
                             : Format(L"%d loose files differ from the packed file: %s.",
                                      {Number(static_cast<long long>(files.size())), names});
}

bool RebuildFile(const Family& family, const std::wstring& path, std::vector<std::wstring>* changes) {
    const HeldForWriting hold(path);
    if (!hold.Held()) return false;
    // What the packed file held is what a member's picture is compared with.
    const bool compared = changes != nullptr && family.listItems != nullptr && family.memberFacts != nullptr;
    const ListedFacts before = compared ? SizesAndDepthsHeld(family) : ListedFacts{};
    std::vector<std::wstring> packed;
    if (!RunFamilySteps(family.rebuildSteps, &packed)) return false;
    if (changes == nullptr) return true;
    if (compared) *changes = DepthChangeLines(before, SizesAndDepthsHeld(family));
    changes->insert(changes->end(), packed.begin(), packed.end());
    return true;
}

bool OpenAndRebuild(const Family& family, const std::wstring& path, std::vector<std::wstring>* changes) {
    if (FileExists(path)) {
        if (!OpenFamilyFile(family, path)) return false;
    } else {
        if (!EnterFolderOf(path)) return false;
        family.setPackedFilePath(path);
    }
    return RebuildFile(family, path, changes);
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
        ShowModuleMessage(SystemErrorMessage(LastSystemError(), L"creating a private temporary folder"));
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

// Offers the file kinds that SourceFits accepts for the member. An empty filter means it can't be
// replaced alone, the same two cases that ReplaceMember refuses.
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
