/*
 * Builds the refusals that a replace of one bank member returns, with the packed file named by its
 * last path part. Four of the functions make a new refusal, while NotChanged rewrites one that a
 * failed step returned.
 */
#include "formats/member_bake.h"

#include "platform/folder.h"
#include "platform/text.h"

namespace tarnwick::bank_skeleton {

namespace {

// `text` must not be null, since a std::wstring can't be built from a null pointer.
std::wstring Text(const wchar_t* text) { return std::wstring(text); }

}  // namespace

StepResult DirectoryChanged(const std::wstring& packedFilePath) {
    return StepResult::Refused(Format(L"'%s' changed since it was opened, so nothing was replaced: open it again.",
                                      {ShownName(FileNamePart(packedFilePath))}));
}

// With a 16-byte header and 10 entries of 32 bytes the directory ends at 336, so a member that
// starts at 300 gets this refusal, as does one that runs past the end of the file.
StepResult NotAlone(const BankSettings& settings, const std::wstring& entry, const std::wstring& packedFilePath) {
    return StepResult::Refused(
        Format(L"The %s '%s' does not lie whole in '%s' after its directory, so it can't be replaced alone: extract "
               L"the file and rebuild it.",
               {Text(settings.entryNoun), ShownName(entry), ShownName(FileNamePart(packedFilePath))}));
}

// Ranges exclude their end: beside a member at 1000 to 1200, data that starts at 1200 shares
// nothing, while data that starts at 1199 does.
StepResult SharedBytes(const BankSettings& settings, const std::wstring& entry, const std::wstring& other,
                       const std::wstring& packedFilePath) {
    return StepResult::Refused(
        Format(L"The %s '%s' shares bytes with the %s '%s' in '%s', so it can't be replaced alone: extract the file "
               L"and rebuild it.",
               {Text(settings.entryNoun), ShownName(entry), Text(settings.entryNoun), ShownName(other),
                ShownName(FileNamePart(packedFilePath))}));
}

StepResult GrowsPast4Gb(const BankSettings& settings, const std::wstring& source) {
    return StepResult::Refused(
        Format(L"The %s would grow past 4 GB with '%s'.", {Text(settings.packedFileNoun), ShownName(source)}));
}

StepResult NotChanged(StepResult refused, const std::wstring& packedFilePath) {
    // Only the flag and the failure message are overwritten; whatever else `refused` carries stays
    // in the result.
    refused.succeeded = false;
    refused.failureMessage = Format(L"'%s' was not changed.", {FileNamePart(packedFilePath)});
    return refused;
}

}  // namespace tarnwick::bank_skeleton
