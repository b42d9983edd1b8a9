/*
 * Checks that RunHandler turns an exception from a handler into one message box and a false
 * result, while a handler that returns normally gives true and no interface events. A
 * ScopedRecordingUi is set up before each run and collects the messages, so a case counts just its
 * own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/error_report.h"
#include "formats/field_splitter.h"
#include "platform/file_error.h"
#include "tests/support/recording_ui.h"

namespace tarnwick {
namespace {

TEST(RunHandler, ReportsWhatTheHandlerRaisedInOneBoxAndStopsIt) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        const wchar_t* text;
        MessageIcon icon;
    };
    // A file error brings its own text with the path, whereas the "boom" of the last case must not
    // reach the box: such exceptions get a fixed sentence.
    const Case cases[] = {
        {"file error",
         [] { throw FileError::FromSystemError(32, L"C:\\Games\\Effects.azp"); },
         L"A sharing violation occurred while accessing C:\\Games\\Effects.azp.", MessageIcon::Stop},
        {"field splitter past the end",
         [] {
             int position = -1;
             NextToken(L"1", L"\t", position);
         },
         L"An invalid argument was encountered.", MessageIcon::Stop},
        {"out of memory", [] { throw std::bad_alloc(); }, L"Out of memory.", MessageIcon::Exclamation},
        {"anything else", [] { throw std::runtime_error("boom"); }, L"Command failed.", MessageIcon::Stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRecordingUi ui;
        bool finished = false;
        // The flag is set after the throwing call, so it stays false only if the exception leaves
        // the handler at once.
        EXPECT_FALSE(RunHandler([&] {
            c.raise();
            finished = true;
        }));
        EXPECT_FALSE(finished);
        const auto messages = ui.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].title, L"Tarnwick");
        EXPECT_EQ(messages[0].icon, c.icon);
    }
}

TEST(RunHandler, AHandlerThatEndsNormallyShowsNothing) {
    ScopedRecordingUi ui;
    int runs = 0;
    EXPECT_TRUE(RunHandler([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ui.Events().empty());
}

}  // namespace
}  // namespace tarnwick
