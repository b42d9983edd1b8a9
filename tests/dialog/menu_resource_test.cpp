// The Windows window takes its menu from the resource script, the Qt window from the menu
// layout; both must show the same menus with the same numbers and starting states.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "commands/menu_commands.h"
#include "dialog/menu_bar.h"
#include "platform/text.h"

namespace tarnwick::test {
namespace {

// Both menu sources are turned into this form, so the default comparison covers text, command
// number and starting state at once.
struct Item {
    std::string text;
    int command;
    unsigned state;
    bool operator==(const Item&) const = default;
};
// Items are compared in order, so the same entries in another sequence count as a different menu.
struct Popup {
    std::string title;
    std::vector<Item> items;
    bool operator==(const Popup&) const = default;
};

// GoogleTest finds this by its name and prints readable menus when the comparison fails.
void PrintTo(const Popup& p, std::ostream* out) {
    *out << p.title << ":";
    for (const Item& i : p.items) *out << " [" << i.text << " " << i.command << " " << i.state << "]";
}

std::string SourceFile(const std::string& name) {
    // A file that cannot be opened reads as an empty string, which ends in a failed comparison
    // with the layout.
    std::ifstream in(std::string(TARNWICK_SOURCE_DIR) + "/" + name);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The menu of the resource script, its command names read as resource.h defines them.
std::vector<Popup> ResourceMenu() {
    std::map<std::string, int> numbers;
    const std::string header = SourceFile("resources/resource.h");
    const std::regex define(R"(#define (\w+) (\d+))");
    for (std::sregex_iterator it(header.begin(), header.end(), define), end; it != end; ++it) {
        numbers[(*it)[1]] = std::stoi((*it)[2]);
    }
    std::vector<Popup> popups;
    const std::string script = SourceFile("win32/tarnwick.rc");
    // Group 1 is set for a popup, groups 2 to 4 for an item with its optional flag. Separators
    // have no quoted text and are passed over.
    const std::regex line(R"re(POPUP "([^"]*)"|MENUITEM "([^"]*)", (\w+)(?:, (\w+))?)re");
    for (std::sregex_iterator it(script.begin(), script.end(), line), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            popups.push_back({m[1], {}});
            continue;
        }
        const unsigned state = m[4] == "GRAYED" ? kMenuGrayed : m[4] == "INACTIVE" ? kMenuDisabled : kMenuEnabled;
        // An unknown flag would fall through to kMenuEnabled, so it is reported here.
        EXPECT_TRUE(!m[4].matched || state != kMenuEnabled) << m[4];
        // Checked before the lookup below, because operator[] would quietly add a missing name as
        // 0.
        EXPECT_TRUE(numbers.contains(m[3])) << m[3];
        if (!popups.empty()) popups.back().items.push_back({m[2], numbers[m[3]], state});
    }
    return popups;
}

TEST(MenuResourceTest, TheResourceScriptHoldsTheMenuLayout) {
    std::vector<Popup> layout;
    for (const MenuPopupLayout& popup : MenuBarLayout()) {
        layout.push_back({WideToUtf8(popup.title), {}});
        for (const MenuItemLayout& item : popup.items) {
            layout.back().items.push_back({WideToUtf8(item.text), item.command, item.initialState});
        }
    }
    // Without the fixed count, two empty menus would compare equal and pass.
    ASSERT_EQ(layout.size(), 7u);
    EXPECT_EQ(ResourceMenu(), layout);
}

}  // namespace
}  // namespace tarnwick::test
