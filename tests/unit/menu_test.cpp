/*
 * Checks the menu as plain data, without opening a native one. Most tests build the default menu
 * from the same small context, then pass it on to what consumes it: title and mnemonic conversion,
 * AppKit key masks and selectors, and the Linux sections and accelerators. Items are often reached
 * by position, so the layout test near the top fixes the order on which the later index lookups
 * depend. The last test covers the about panel, whose metadata is first gathered from package and
 * configuration and then reduced to an ordered list of options.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/menu/about.h"
#include "shell/menu/default_menu.h"
#include "shell/menu/menu_linux.h"
#include "shell/menu/menu_title.h"

namespace vantoro {
namespace {

// The two empty strings leave the pre-release and build parts unset, so the about panel shows
// plain 27.2.0.
Context vantoro_context() {
    Context c;
    c.package.name = "Vantoro";
    c.package.version = SemVer{27, 2, 0, "", ""};
    return c;
}

using K = ItemKind;
// The model uses Super for the command key; the AppKit mask treats Meta alike, while the Linux
// accelerators turn Super into Control.
constexpr Modifier Cmd = Modifier::Super;

struct ExpectedItem {
    ItemKind kind;
    std::string title;  // as displayed, mnemonics removed
    // Empty means the item must have no shortcut at all, not that the shortcut goes unchecked.
    std::optional<KeyEquivalent> key;
};
struct ExpectedSubmenu {
    std::string title;
    std::vector<ExpectedItem> items;
};

TEST(DefaultMenu, has_exactly_the_listed_submenus_and_items) {
    const std::vector<ExpectedSubmenu> expected = {
        {"Vantoro",
         {{K::About, "About Vantoro", {}},
          {K::Separator, "", {}},
          {K::Services, "Services", {}},
          {K::Separator, "", {}},
          {K::Hide, "Hide Vantoro", KeyEquivalent{'h', Cmd}},
          {K::HideOthers, "Hide Others", KeyEquivalent{'h', Cmd | Modifier::Alt}},
          {K::Separator, "", {}},
          {K::Quit, "Quit Vantoro", KeyEquivalent{'q', Cmd}}}},
        {"File", {{K::CloseWindow, "Close Window", KeyEquivalent{'w', Cmd}}}},
        {"Edit",
         {{K::Undo, "Undo", KeyEquivalent{'z', Cmd}},
          {K::Redo, "Redo", KeyEquivalent{'z', Cmd | Modifier::Shift}},
          {K::Separator, "", {}},
          {K::Cut, "Cut", KeyEquivalent{'x', Cmd}},
          {K::Copy, "Copy", KeyEquivalent{'c', Cmd}},
          {K::Paste, "Paste", KeyEquivalent{'v', Cmd}},
          {K::SelectAll, "Select All", KeyEquivalent{'a', Cmd}}}},
        {"View", {{K::FullScreen, "Toggle Full Screen", KeyEquivalent{'f', Cmd | Modifier::Control}}}},
        {"Window",
         {{K::Minimize, "Minimize", KeyEquivalent{'m', Cmd}},
          {K::Zoom, "Zoom", {}},
          {K::Separator, "", {}},
          {K::CloseWindow, "Close Window", KeyEquivalent{'w', Cmd}}}},
        {"Help", {}},
    };

    const Menu menu = build_default_menu(vantoro_context(), "Vantoro");
    ASSERT_EQ(menu.submenus.size(), expected.size());
    // Shared by submenus and their items, so an id may occur only once in the whole menu, not just
    // once per level.
    std::set<std::string> ids;
    for (std::size_t s = 0; s < expected.size(); ++s) {
        const MenuItem& sub = menu.submenus[s];
        SCOPED_TRACE(expected[s].title);
        EXPECT_EQ(sub.kind, K::Submenu);
        // Compared without removing mnemonics, so a marker in a submenu title would fail here;
        // item titles below may carry them.
        EXPECT_EQ(sub.title, expected[s].title);
        EXPECT_TRUE(sub.enabled);
        EXPECT_TRUE(ids.insert(sub.id).second) << sub.id;
        // A fatal check, because the loop below indexes both lists by the same position and would
        // run past the shorter one.
        ASSERT_EQ(sub.items.size(), expected[s].items.size());
        for (std::size_t i = 0; i < sub.items.size(); ++i) {
            const MenuItem& item = sub.items[i];
            const ExpectedItem& want = expected[s].items[i];
            SCOPED_TRACE(want.title);
            EXPECT_EQ(item.kind, want.kind);
            EXPECT_EQ(remove_mnemonics(item.title), want.title);
            EXPECT_EQ(item.key, want.key);
            EXPECT_TRUE(item.enabled);
            EXPECT_TRUE(item.items.empty());
            // Metadata must be present on the About item and absent from all others.
            EXPECT_EQ(item.about.has_value(), item.kind == K::About);
            EXPECT_TRUE(ids.insert(item.id).second) << item.id;
        }
    }
    EXPECT_EQ(menu.submenus[4].id, kWindowMenuId);
    EXPECT_EQ(menu.submenus[5].id, kHelpMenuId);
    // Comparing addresses shows that the lookup returns the submenu inside this menu and not a
    // copy.
    EXPECT_EQ(find_submenu(menu, kWindowMenuId), &menu.submenus[4]);
    EXPECT_EQ(find_submenu(menu, kHelpMenuId), &menu.submenus[5]);
}

TEST(DefaultMenu, identifiers_stay_unique_across_builds_and_never_equal_the_fixed_ones) {
    std::set<std::string> seen;
    for (int round = 0; round < 3; ++round) {
        const Menu menu = build_default_menu(vantoro_context(), "Vantoro");
        for (const MenuItem& sub : menu.submenus) {
            // The Window and Help ids are the same in each build, so adding them would fail in the
            // second round. They stay out of the set, and the two checks after the loops then show
            // that no generated id equals them.
            if (sub.id != kWindowMenuId && sub.id != kHelpMenuId) {
                EXPECT_TRUE(seen.insert(sub.id).second);
            }
            for (const MenuItem& item : sub.items) EXPECT_TRUE(seen.insert(item.id).second);
        }
    }
    EXPECT_FALSE(seen.count(kWindowMenuId));
    EXPECT_FALSE(seen.count(kHelpMenuId));
}

TEST(MenuTitle, mnemonics_and_application_name_rules) {
    struct Case {
        std::optional<std::string> reported;
        std::string about, hide, quit;
    };
    // The reported name is trimmed, and a blank, empty or absent one leaves only the verb.
    // Ampersands in a name must come through mnemonic removal intact, so the stored title has to
    // hold them doubled: "&" is kept as "&&" and shown as "&", while "A&&B" needs four.
    const std::vector<Case> cases = {
        {"Vantoro", "About Vantoro", "Hide Vantoro", "Quit Vantoro"},
        {"  Vantoro \t", "About Vantoro", "Hide Vantoro", "Quit Vantoro"},
        {"Salt & Pepper", "About Salt & Pepper", "Hide Salt & Pepper", "Quit Salt & Pepper"},
        {"A&&B", "About A&&B", "Hide A&&B", "Quit A&&B"},
        {"&", "About &", "Hide &", "Quit &"},
        {"", "About", "Hide", "Quit"},
        {"   ", "About", "Hide", "Quit"},
        {std::nullopt, "About", "Hide", "Quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported.value_or("<none>"));
        // Converted by hand so that an absent name stays absent instead of becoming an empty
        // string. The view borrows from the case, which outlives the menu built from it.
        const std::optional<std::string_view> reported =
            c.reported ? std::optional<std::string_view>(*c.reported) : std::nullopt;
        const Menu menu = build_default_menu(vantoro_context(), reported);
        const auto& app = menu.submenus[0].items;
        // Positions 0, 4 and 7 are About, Hide and Quit, separators included; a new item above
        // them shifts these indices.
        EXPECT_EQ(remove_mnemonics(app[0].title), c.about);
        EXPECT_EQ(remove_mnemonics(app[4].title), c.hide);
        EXPECT_EQ(remove_mnemonics(app[7].title), c.quit);
        // The application submenu is titled with the package name, not the reported one.
        EXPECT_EQ(menu.submenus[0].title, "Vantoro");
    }

    // A doubled marker becomes one literal ampersand and a single one disappears. In "&&&x" the
    // first two give "&" and the third merely marks the x, leaving "&x"; a marker at the end has
    // nothing to mark and is dropped.
    const std::vector<std::pair<std::string, std::string>> removal = {
        {"&Copy", "Copy"}, {"C&lose Window", "Close Window"}, {"A&&B", "A&B"},
        {"&&&x", "&x"},    {"trailing&", "trailing"},         {"", ""},
    };
    for (const auto& [in, out] : removal) EXPECT_EQ(remove_mnemonics(in), out) << in;
}

TEST(MenuTitle, gtk_labels_turn_markers_into_underscore_mnemonics) {
    // GTK reads an underscore as the mnemonic sign, so a literal one has to be doubled:
    // "snake_case" becomes "snake__case", or the c would be underlined. A doubled ampersand is
    // literal text and gives no underscore.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"&Copy", "_Copy"},           {"Cu&t", "Cu_t"},   {"A&&B", "A&B"},
        {"snake_case", "snake__case"}, {"end&", "end"},   {"Zoom", "Zoom"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(gtk_mnemonic_label(in), out) << in;
}

TEST(KeyEquivalent, appkit_characters_and_masks) {
    struct Case {
        std::optional<KeyEquivalent> key;
        std::string character;
        std::uint64_t mask;
    };
    // An upper-case letter is lowered without adding Shift, since AppKit takes an upper-case key
    // equivalent as implying it. The third member of the key adds the numeric pad flag, and an
    // absent key gives an empty string with an empty mask.
    const std::vector<Case> cases = {
        {KeyEquivalent{'C', Cmd}, "c", kAppKitCommand},
        {KeyEquivalent{'c', Modifier::Meta}, "c", kAppKitCommand},
        {KeyEquivalent{'z', Cmd | Modifier::Shift}, "z", kAppKitCommand | kAppKitShift},
        {KeyEquivalent{'h', Cmd | Modifier::Alt}, "h", kAppKitCommand | kAppKitOption},
        {KeyEquivalent{'f', Cmd | Modifier::Control}, "f", kAppKitCommand | kAppKitControl},
        {KeyEquivalent{'1', Modifier::Control, true}, "1", kAppKitControl | kAppKitNumericPad},
        {std::nullopt, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appkit_key_character(c.key), c.character);
        EXPECT_EQ(appkit_modifier_mask(c.key), c.mask) << c.character;
    }
    // The masks go to AppKit as raw bits, so these positions must match its own modifier flags.
    EXPECT_EQ(kAppKitShift, 1u << 17);
    EXPECT_EQ(kAppKitCommand, 1u << 20);
}

TEST(LinuxMenu, renders_without_services_and_hide_others_and_maps_command_to_control) {
    const Menu menu = build_default_menu(vantoro_context(), "Vantoro");
    struct Row {
        std::string title;
        std::vector<std::string> accels;
    };
    // Per submenu: sections of (title, accelerators).
    const std::vector<std::vector<std::vector<Row>>> expected = {
        {{{"About Vantoro", {}}}, {{"Hide Vantoro", {"<Control>h"}}}, {{"Quit Vantoro", {"<Control>q"}}}},
        {{{"Close Window", {"<Control>w"}}}},
        {{{"Undo", {"<Control>z"}}, {"Redo", {"<Control><Shift>z"}}},
         {{"Cut", {"<Control>x"}}, {"Copy", {"<Control>c"}}, {"Paste", {"<Control>v"}}, {"Select All", {"<Control>a"}}}},
        {{{"Toggle Full Screen", {"F11"}}}},
        {{{"Minimize", {"<Control>m"}}, {"Zoom", {}}}, {{"Close Window", {"<Control>w"}}}},
        {},
    };
    // Separators split a submenu into sections and are not rows themselves. Services stands alone
    // between two separators, so leaving it out must remove its section too: the first submenu has
    // three sections, not four with one empty. Help has no items and so no sections.
    ASSERT_EQ(menu.submenus.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        SCOPED_TRACE(menu.submenus[s].title);
        const auto sections = linux_sections(menu.submenus[s]);
        ASSERT_EQ(sections.size(), expected[s].size());
        for (std::size_t g = 0; g < sections.size(); ++g) {
            ASSERT_EQ(sections[g].size(), expected[s][g].size());
            for (std::size_t i = 0; i < sections[g].size(); ++i) {
                EXPECT_EQ(remove_mnemonics(sections[g][i]->title), expected[s][g][i].title);
                // Control and Command with F cannot simply be translated, as both modifiers would
                // become Control; full screen is expected on F11 instead.
                EXPECT_EQ(linux_accelerators(*sections[g][i]), expected[s][g][i].accels);
            }
        }
    }
    // Left out of the rendering, not out of the model.
    EXPECT_EQ(menu.submenus[0].items[2].kind, K::Services);
    EXPECT_EQ(menu.submenus[0].items[5].kind, K::HideOthers);
}

TEST(LinuxMenu, accelerator_strings) {
    // Letters are lowered, keypad digits take the KP_ prefix, and punctuation goes by its key
    // name, so a comma is spelled out.
    const std::vector<std::pair<KeyEquivalent, std::string>> cases = {
        {{'Q', Cmd}, "<Control>q"},
        {{'h', Cmd | Modifier::Alt}, "<Control><Alt>h"},
        {{'5', Cmd, true}, "<Control>KP_5"},
        {{',', Cmd}, "<Control>comma"},
    };
    for (const auto& [key, accel] : cases) EXPECT_EQ(linux_accelerator(key), accel);
}

TEST(MenuActions, only_about_is_the_shells_own_and_none_reaches_pages) {
    const Menu menu = build_default_menu(vantoro_context(), "Vantoro");
    for (const MenuItem& sub : menu.submenus)
        for (const MenuItem& item : sub.items) {
            // Separators pass through here as well, so action_of and target_of have to accept
            // every kind that the default menu contains.
            const ActionTarget t = target_of(action_of(item.kind));
            EXPECT_EQ(t == ActionTarget::Shell, item.kind == K::About) << item.title;
        }
    EXPECT_EQ(target_of(MenuAction::Copy), ActionTarget::FocusedWebView);
    EXPECT_EQ(target_of(MenuAction::CloseWindow), ActionTarget::KeyWindow);
    EXPECT_EQ(target_of(MenuAction::Quit), ActionTarget::Application);
    EXPECT_STREQ(appkit_selector(MenuAction::CloseWindow), "performClose:");
    EXPECT_STREQ(appkit_selector(MenuAction::Quit), "terminate:");
    // About has no selector because the shell handles it itself; callers must allow for null.
    EXPECT_EQ(appkit_selector(MenuAction::About), nullptr);
}

TEST(About, options_hold_only_set_fields_in_panel_order) {
    const Context c = vantoro_context();
    const AboutMetadata plain = about_metadata(c.package, c.config);
    EXPECT_EQ(plain.name, "Vantoro");
    EXPECT_EQ(plain.version, "27.2.0");
    EXPECT_FALSE(plain.authors);
    EXPECT_FALSE(plain.copyright);
    // Strips the values, so that presence and order of the options can be compared on their own.
    auto keys = [](const std::vector<AboutOption>& options) {
        std::vector<AboutOptionKey> k;
        for (const auto& o : options) k.push_back(o.key);
        return k;
    };
    const auto options = about_options(plain);
    // Fatal, because the next two lines index the list; std::get would also throw if a value were
    // not a string.
    ASSERT_EQ(keys(options), (std::vector<AboutOptionKey>{AboutOptionKey::ApplicationName,
                                                          AboutOptionKey::ApplicationVersion}));
    EXPECT_EQ(std::get<std::string>(options[0].value), "Vantoro");
    EXPECT_EQ(std::get<std::string>(options[1].value), "27.2.0");

    // Pre-release and build parts are not part of the shown version.
    Context pre = vantoro_context();
    // As a full version this reads 1.0.3-beta.1+42, of which only 1.0.3 may be shown.
    pre.package.version = SemVer{1, 0, 3, "beta.1", "42"};
    pre.config.bundle.publisher = "Kestrine";
    pre.config.bundle.copyright = "(c) Kestrine";
    AboutMetadata full = about_metadata(pre.package, pre.config);
    EXPECT_EQ(full.version, "1.0.3");
    // The publisher becomes the single author; without one, as in the plain case above, the field
    // stays unset.
    EXPECT_EQ(full.authors, (std::vector<std::string>{"Kestrine"}));

    // Four bytes make up the one pixel of the 1 by 1 icon below. Static storage keeps them valid
    // for as long as an icon may refer to them.
    static const std::uint8_t pixel[4] = {1, 2, 3, 4};
    full.short_version = "b7";
    full.credits = "Thanks";
    full.icon = Icon{pixel, 1, 1};
    full.comments = "unused";
    full.website = "https://example.invalid";
    // Authors, comments and website are set too but yield no option, so nine or more filled fields
    // come down to six keys in this fixed order.
    EXPECT_EQ(keys(about_options(full)),
              (std::vector<AboutOptionKey>{AboutOptionKey::ApplicationName, AboutOptionKey::ApplicationVersion,
                                           AboutOptionKey::Version, AboutOptionKey::Copyright,
                                           AboutOptionKey::ApplicationIcon, AboutOptionKey::Credits}));
    EXPECT_STREQ(appkit_about_key(AboutOptionKey::Copyright), "Copyright");
    EXPECT_STREQ(appkit_about_key(AboutOptionKey::ApplicationVersion), "NSAboutPanelOptionApplicationVersion");
}

}  // namespace
}  // namespace vantoro
