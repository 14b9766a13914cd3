// Drives one session of Lumigrab beside the LCD stand-in, as a user would: a
// still image by the "Capture" button, then a short animation started and
// stopped by the hotkey. Prints the files it made Lumigrab write.
//   SessionDriver <folder> <stem>    writes <folder>\<stem>-still.gif and -animation.gif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/ProgramNames.h"
#include "tools/driver/RemoteControls.h"
#include "ui/FileSystem.h"
#include "ui/Unicode.h"

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "session: %s\n", why.c_str());
    return 1;
}

// Waits for the run to end and its file to appear; a message box means it failed.
bool WaitForSave(HWND main, HWND captureButton, const std::string& file, std::string& problem) {
    const bool saved = remote::WaitUntil(
        [&] {
            return ui::FileExists(ui::Wide(file)) && ::IsWindowEnabled(captureButton) && remote::TextOf(captureButton) == "Capture";
        },
        60000);
    if (saved) return true;
    if (const auto box = remote::WaitForMessageBox(main, 100)) {
        problem = box->caption + ": " + box->text;
        remote::Answer(*box, IDOK);
    } else {
        problem = "nothing was saved";
    }
    return false;
}

}  // namespace

int main() {
    // The arguments as typed, whatever the code page.
    int argc = 0;
    const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> argv(::CommandLineToArgvW(::GetCommandLineW(), &argc),
                                                                 &::LocalFree);
    if (!argv || argc != 3) return Fail("usage: SessionDriver <folder> <stem>");
    const std::string folder = ui::Utf8(argv.get()[1]), stem = ui::Utf8(argv.get()[2]);
    try {
        HWND main = remote::WaitForTopWindow(app::kMainWindowTitle);
        if (!main) return Fail("Lumigrab's window did not appear");
        // Activating Lumigrab runs its search for the emulator.
        ::SetForegroundWindow(main);
        remote::WaitUntil([&] { return ::GetForegroundWindow() == main; }, 5000);
        ::Sleep(200);

        HWND capture = remote::Control(main, "BT_capture");
        HWND target = remote::Control(main, "ED_target");
        HWND type = remote::Control(main, "CB_type");
        std::string problem;

        // A still image with the configuration that is loaded.
        const std::string still = folder + "\\" + stem + "-still.gif";
        remote::SelectItem(type, 1);
        remote::SetText(target, still);
        remote::Click(capture);
        if (!WaitForSave(main, capture, still, problem)) return Fail("still image: " + problem);
        std::printf("%s\n", still.c_str());

        // An animation by the hotkey: one press starts it, the next stops it. Only the
        // list is changed, so no change mark holds the hotkey back.
        const std::string animation = folder + "\\" + stem + "-animation.gif";
        remote::SelectItem(type, 0);
        remote::SetText(target, animation);
        HWND activate = remote::Control(main, "BT_Activate");
        remote::Click(activate);
        if (!remote::WaitUntil([&] { return remote::TextOf(activate) == "Desactivate"; }, 5000))
            return Fail("the hotkey was not activated");
        const ATOM hotkey = ::GlobalFindAtomA(app::kHotkeyAtomName);
        ::PostMessageA(main, WM_HOTKEY, hotkey, MAKELPARAM(0, VK_SNAPSHOT));
        HWND counter = remote::WaitForTopWindow(app::kCounterWindowTitle);
        HWND counterText = counter ? remote::FindControl(counter, "LB_contador") : nullptr;
        if (!counterText || !remote::WaitUntil([&] { return remote::TextOf(counterText) == "0008"; }, 30000))
            return Fail("the animation did not reach its eighth frame");
        ::PostMessageA(main, WM_HOTKEY, hotkey, MAKELPARAM(0, VK_SNAPSHOT));
        if (!WaitForSave(main, capture, animation, problem)) return Fail("animation: " + problem);
        remote::Click(activate);
        std::printf("%s\n", animation.c_str());
        return 0;
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
