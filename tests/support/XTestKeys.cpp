#include "support/XTestKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

bool PressXKeys(const std::string& text) {
    std::vector<KeySym> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const std::size_t end = text.find('}', i);
            if (end == std::string::npos) return false;
            const KeySym key = XStringToKeysym(text.substr(i + 1, end - i - 1).c_str());
            if (key == NoSymbol) return false;
            keys.push_back(key);
            i = end;
        } else {
            keys.push_back(static_cast<KeySym>(static_cast<unsigned char>(text[i])));
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool pressed = true;
    for (const KeySym key : keys) {
        const KeyCode code = XKeysymToKeycode(display, key);
        if (code == 0) {
            pressed = false;
            break;
        }
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return pressed;
}
