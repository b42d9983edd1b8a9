/*
 * Walks the packing list and hands each entry's name to a callback; an empty list succeeds at
 * once.
 */
#include "commands/member_steps.h"

#include "archive/packing_list.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

StepResult ForEachPackedMember(const wchar_t* what,
                               const std::function<StepResult(const std::wstring& name)>& memberStep) {
    const PackingList& list = ThePackingList();
    const int count = static_cast<int>(list.entries.size());
    for (int i = 0; i < count; ++i) {
        StepResult result = memberStep(AnsiToWide(EntryName(list.entries[static_cast<std::size_t>(i)])));
        if (!result.succeeded) return result;
        // Reported after the step, so progress counts finished members: a failure at the third
        // leaves it at 2.
        Ui().Progress(what, i + 1, count);
    }
    return StepResult::Success();
}

}  // namespace tarnwick
