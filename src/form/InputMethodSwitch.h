#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the form's input method switch reads from and asks of the desktop's input method
// frameworks, without the bus: how their answers read as open or closed, which engine opens or
// closes ibus, and where ibus keeps the address of its bus.

// fcitx5 answers Controller1.State with 0 when no input context has the focus (nothing to switch),
// 1 when the input method is inactive (plain keys) and 2 when it is active.
std::optional<bool> Fcitx5StateIsOpen(int state);

// ibus has no open and closed state of its own: the input method is open while the global engine
// is one of the converting engines (anthy, mozc-jp, ...), closed while it is a keyboard layout
// ("xkb:jp::jpn") or while none is set yet (the keys reach the program as they are).
bool IbusEngineIsOpen(std::string_view engine);

// An engine as ibus-daemon lists it: its name, language ("ja") and rank (higher is preferred).
struct CIbusEngine {
    std::string name;
    std::string language;
    unsigned rank = 0;
};

// The engine that opens (open) or closes the input method: the one of that kind last seen as the
// global engine, else the Japanese engine of that kind that ibus ranks highest (anthy or
// mozc-jp to open, "xkb:jp::jpn" to close); empty when there is none, and the switch leaves ibus
// alone.
std::string IbusEngineFor(bool open, const std::vector<CIbusEngine>& engines,
                          std::string_view lastOpen, std::string_view lastClosed);

// The file under "ibus/bus/" of the configuration folder in which ibus-daemon writes the address
// of its bus for this display: "<machine id>-<host>-<display number>", the host "unix" for a
// local display; under Wayland "<machine id>-unix-<socket name>". Empty without any display, and
// for a display that would make it more than a file name.
std::string IbusAddressFileName(std::string_view machineId, std::string_view x11Display,
                                std::string_view waylandDisplay);

// The address in such a file: the value of its "IBUS_ADDRESS=" line; empty when it has none.
std::string IbusAddressInFile(std::string_view text);
