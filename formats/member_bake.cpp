#include "formats/member_bake.h"

#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick::bank_skeleton {

namespace {

std::wstring Text(const wchar_t* text) { return std::wstring(text); }

}  // namespace

void ShowDirectoryChanged(const std::wstring& packedFilePath) {
    ShowModuleMessage(Format(L"'%s' changed since it was opened, so nothing was replaced: open it again.",
                             {ShownName(FileNamePart(packedFilePath))}));
}

void ShowNotAlone(const BankSettings& settings, const std::wstring& entry, const std::wstring& packedFilePath) {
    ShowModuleMessage(Format(L"The %s '%s' does not lie whole in '%s' after its directory, so it can't be replaced "
                             L"alone: extract the file and rebuild it.",
                             {Text(settings.entryNoun), ShownName(entry), ShownName(FileNamePart(packedFilePath))}));
}

void ShowSharedBytes(const BankSettings& settings, const std::wstring& entry, const std::wstring& other,
                     const std::wstring& packedFilePath) {
    ShowModuleMessage(Format(L"The %s '%s' shares bytes with the %s '%s' in '%s', so it can't be replaced alone: "
                             L"extract the file and rebuild it.",
                             {Text(settings.entryNoun), ShownName(entry), Text(settings.entryNoun), ShownName(other),
                              ShownName(FileNamePart(packedFilePath))}));
}

void ShowGrowsPast4Gb(const BankSettings& settings, const std::wstring& source) {
    ShowModuleMessage(
        Format(L"The %s would grow past 4 GB with '%s'.", {Text(settings.packedFileNoun), ShownName(source)}));
}

}  // namespace tarnwick::bank_skeleton
