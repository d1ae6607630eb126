// corvane-win-host: the stand-in CAD host program for Windows. Loads one
// module, sends it the initialisation message, runs commands by name, sends
// the unload message and frees the module, reporting each step on stdout.
//
//   corvane-win-host MODULE [--run NAME]... [--close-boxes MS]
//                           [--shot-after MS FILE] [--cancel-after MS]
//
//   --run NAME          run a command by its typed name, after initialisation
//   --close-boxes MS    close the module's message boxes MS ms after they appear
//                       (their texts are printed at the end)
//   --shot-after MS F   MS ms after a command starts, save a PNG of the window
//                       that is active then (the command's dialog)
//   --cancel-after MS   MS ms after a command starts, send the active dialog
//                       the cancel command (IDCANCEL), as Esc would
//
// The exit code is 0 when every step did what a host expects (the module
// loaded, answered 0 to both messages, ran each command and was freed), else 1.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "host/test_host.h"
#include "win_host.h"

namespace {

struct Options {
    std::wstring module;
    std::vector<std::wstring> commands;
    int closeBoxesMs = -1;
    int shotAfterMs = -1;
    std::wstring shotFile;
    int cancelAfterMs = -1;
};

bool ParseOptions(int argc, wchar_t** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        auto next = [&](std::wstring& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::wstring v;
        if (a == L"--run" && next(v))
            o.commands.push_back(v);
        else if (a == L"--close-boxes" && next(v))
            o.closeBoxesMs = std::stoi(v);
        else if (a == L"--shot-after" && next(v) && next(o.shotFile))
            o.shotAfterMs = std::stoi(v);
        else if (a == L"--cancel-after" && next(v))
            o.cancelAfterMs = std::stoi(v);
        else if (!a.empty() && a[0] != L'-' && o.module.empty())
            o.module = a;
        else
            return false;
    }
    return !o.module.empty();
}

// Acts on the active window of the host's main thread after a delay, from a
// thread of its own, while the command's modal loop runs.
class DelayedAction {
public:
    DelayedAction(DWORD hostThread, int shotMs, std::wstring shotFile, int cancelMs)
    {
        if (shotMs < 0 && cancelMs < 0)
            return;
        worker_ = std::thread([=] {
            const auto start = std::chrono::steady_clock::now();
            auto waitUntil = [&](int ms) {
                while (!stop_ && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms))
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return !stop_.load();
            };
            auto active = [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                return ::GetGUIThreadInfo(hostThread, &info) ? info.hwndActive : nullptr;
            };
            if (shotMs >= 0 && (cancelMs < 0 || shotMs <= cancelMs) && waitUntil(shotMs)) {
                Shoot(active(), shotFile);
            }
            if (cancelMs >= 0 && waitUntil(cancelMs)) {
                if (HWND w = active())
                    ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
            }
        });
    }
    ~DelayedAction()
    {
        stop_ = true;
        if (worker_.joinable())
            worker_.join();
    }

private:
    static void Shoot(HWND window, const std::wstring& file)
    {
        if (window == nullptr) {
            std::wprintf(L"screenshot: no active window\n");
            return;
        }
        RECT r{};
        ::GetWindowRect(window, &r);
        HDC screen = ::GetDC(nullptr);
        WinHost::Pixels p = WinHost::CaptureDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
        ::ReleaseDC(nullptr, screen);
        for (auto& px : p.argb)
            px |= 0xFF000000u;
        std::wprintf(L"screenshot %ls: %ls\n", file.c_str(), WinHost::SavePng(p, file) ? L"saved" : L"FAILED");
    }
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fwprintf(stderr, L"usage: corvane-win-host MODULE [--run NAME]... [--close-boxes MS] "
                              L"[--shot-after MS FILE] [--cancel-after MS]\n");
        return 2;
    }
    WinHost::GdiplusSession gdiplus; // the host's own, for screenshots
    HWND mainWindow = WinHost::CreateMainWindow();
    if (options.closeBoxesMs >= 0)
        TestHost::startClosingMessageBoxes(std::chrono::milliseconds(options.closeBoxesMs));

    bool ok = true;
    WinHost::LoadedModule module;
    if (!module.Load(options.module)) {
        std::wprintf(L"load %ls: FAILED (error %lu)\n", options.module.c_str(), ::GetLastError());
        return 1;
    }
    std::wprintf(L"load %ls: ok, entry point %ls, interface release %d\n", options.module.c_str(),
                 module.HasEntryPoint() ? L"found" : L"MISSING", module.ApiVersion());
    ok = ok && module.HasEntryPoint();

    const int init = module.Send(AcRx::kInitAppMsg);
    std::wprintf(L"initialisation message: %d\n", init);
    ok = ok && init == 0;
    for (const auto& name : options.commands) {
        DelayedAction action(::GetCurrentThreadId(), options.shotAfterMs, options.shotFile, options.cancelAfterMs);
        const bool ran = WinHost::RunCommand(name);
        std::wprintf(L"command %ls: %ls\n", name.c_str(), ran ? L"ran" : L"UNKNOWN");
        ok = ok && ran;
    }
    const int unload = module.Send(AcRx::kUnloadAppMsg);
    std::wprintf(L"unload message: %d\n", unload);
    ok = ok && unload == 0;
    const bool freed = module.Free();
    std::wprintf(L"free: %ls\n", freed ? L"ok" : L"FAILED");
    ok = ok && freed;

    if (options.closeBoxesMs >= 0)
        TestHost::stopClosingMessageBoxes();
    for (const auto& text : TestHost::messageBoxTexts())
        std::wprintf(L"message box: %ls\n", text.c_str());
    const std::wstring commandLine = TestHost::commandLine();
    if (!commandLine.empty())
        std::wprintf(L"command line:%ls\n", commandLine.c_str());
    WinHost::DestroyMainWindow(mainWindow);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
