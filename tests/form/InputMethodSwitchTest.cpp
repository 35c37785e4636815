/*
 * Checks the decisions behind opening and closing the input method under fcitx5 and IBus: reading
 * the current state, choosing the IBus engine to switch to, and finding the bus address through
 * its file. States, engine lists, display names and file contents are passed in as values, so no
 * daemon has to run. An empty text stands for no answer: no engine to switch to, no address file
 * or no address.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "form/InputMethodSwitch.h"

namespace {

// The answer has three values: 1 is closed, 2 is open, and other numbers are unknown, which must
// not be taken for closed.
TEST(InputMethodSwitchTest, Fcitx5StatesReadAsOpenOrClosed) {
    EXPECT_EQ(Fcitx5StateIsOpen(0), std::nullopt);  // no input context has the focus
    EXPECT_EQ(Fcitx5StateIsOpen(1), false);
    EXPECT_EQ(Fcitx5StateIsOpen(2), true);
    EXPECT_EQ(Fcitx5StateIsOpen(3), std::nullopt);
    EXPECT_EQ(Fcitx5StateIsOpen(-1), std::nullopt);
}

// Engines whose name starts with "xkb:" are plain keyboard layouts and count as closed.
TEST(InputMethodSwitchTest, IbusIsOpenWhileAConvertingEngineIsGlobal) {
    EXPECT_TRUE(IbusEngineIsOpen("anthy"));
    EXPECT_TRUE(IbusEngineIsOpen("mozc-jp"));
    EXPECT_FALSE(IbusEngineIsOpen("xkb:jp::jpn"));
    EXPECT_FALSE(IbusEngineIsOpen("xkb:us::eng"));
    EXPECT_FALSE(IbusEngineIsOpen(""));  // none set yet: plain keys
}

TEST(InputMethodSwitchTest, IbusEngineThatOpensOrCloses) {
    // The list sets traps for a choice by rank alone: pinyin shares the top rank of 99 with anthy
    // but is not Japanese, and the second Japanese layout ranks far below the first.
    const std::vector<CIbusEngine> installed = {
        {"xkb:us::eng", "en", 50}, {"xkb:jp::jpn", "ja", 50}, {"xkb:jp:dvorak:jpn", "ja", 1},
        {"mozc-jp", "ja", 80},     {"anthy", "ja", 99},       {"pinyin", "zh", 99},
    };
    struct Case {
        const char* name;
        bool open;
        std::vector<CIbusEngine> engines;
        const char* lastOpen;
        const char* lastClosed;
        const char* engine;
    };
    // The engine last seen in the wanted state comes before any ranking: mozc-jp with 80 is chosen
    // over anthy with 99, and xkb:us::eng closes although it is not Japanese. Without one, the
    // highest rank among the Japanese engines of the wanted kind decides, and the first in the
    // list wins a tie.
    const Case cases[] = {
        {"the Japanese converting engine ranked highest opens", true, installed, "", "", "anthy"},
        {"the Japanese layout ranked highest closes", false, installed, "", "", "xkb:jp::jpn"},
        {"the engine last seen open opens again", true, installed, "mozc-jp", "", "mozc-jp"},
        {"the layout last seen closes again", false, installed, "anthy", "xkb:us::eng",
         "xkb:us::eng"},
        {"the first of equal rank",
         true,
         {{"mozc-jp", "ja", 80}, {"kkc", "ja", 80}},
         "",
         "",
         "mozc-jp"},
        {"no Japanese converting engine: nothing opens",
         true,
         {{"xkb:jp::jpn", "ja", 50}, {"pinyin", "zh", 99}},
         "",
         "",
         ""},
        {"no Japanese layout: nothing closes",
         false,
         {{"anthy", "ja", 99}, {"xkb:us::eng", "en", 50}},
         "",
         "",
         ""},
        {"no engines at all", true, {}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IbusEngineFor(c.open, c.engines, c.lastOpen, c.lastClosed), c.engine);
    }
}

// The name consists of the given id, the host and the display. An empty host becomes "unix", and
// the screen number is dropped, so ":84.0" ends in "unix-84". A Wayland display is used whole and
// takes precedence over the X11 one. Input with a slash is refused, as the result must stay a
// single file name.
TEST(InputMethodSwitchTest, IbusAddressFileOfTheDisplay) {
    struct Case {
        const char* x11;
        const char* wayland;
        const char* file;
    };
    const Case cases[] = {
        {":0", "", "0123abcd-unix-0"},
        {":84.0", "", "0123abcd-unix-84"},
        {"host.example:1", "", "0123abcd-host.example-1"},
        {":0", "wayland-0", "0123abcd-unix-wayland-0"},  // Xwayland: the Wayland socket counts
        {"", "wayland-1", "0123abcd-unix-wayland-1"},
        {"", "", ""},
        {"nocolon", "", ""},
        {":", "", ""},
        {"../../x:0", "", ""},  // never a path out of the folder
        {":0/../x", "", ""},
        {"", "../wayland-0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x11) + "|" + c.wayland);
        EXPECT_EQ(IbusAddressFileName("0123abcd", c.x11, c.wayland), c.file);
    }
    EXPECT_EQ(IbusAddressFileName("", ":0", ""), "");
}

// The comment line that mentions IBUS_ADDRESS must not be taken for the setting. The value runs
// from the first equals sign to the line end without the carriage return; later equals signs
// belong to the address.
TEST(InputMethodSwitchTest, IbusAddressInItsFile) {
    const std::string file =
        "# This file is created by ibus-daemon, please do not modify it.\n"
        "# If the IBUS_ADDRESS environment variable is set, it will\n"
        "IBUS_ADDRESS=unix:abstract=ibus-test,guid=2d91\r\n"
        "IBUS_DAEMON_PID=22650\n";
    EXPECT_EQ(IbusAddressInFile(file), "unix:abstract=ibus-test,guid=2d91");
    // A daemon that left its file behind empty has no bus.
    EXPECT_EQ(IbusAddressInFile("IBUS_ADDRESS=\nIBUS_DAEMON_PID=\n"), "");
    EXPECT_EQ(IbusAddressInFile("IBUS_DAEMON_PID=1"), "");
    EXPECT_EQ(IbusAddressInFile(""), "");
}

}  // namespace
