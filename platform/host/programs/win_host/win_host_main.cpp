// corvane-win-host: the stand-in CAD host program for Windows. Loads one
// module as a real host does, sends it the initialisation message, runs
// commands by name, plays the user (at the selection prompt and in the
// command's dialog), sends the unload message and frees the module,
// reporting each step on stdout.
//
//   corvane-win-host MODULE [--drawing FILE] [--pick all] [--save FILE]
//                           [--close-boxes MS] [--dialog ACTIONS] [--run NAME]...
//                           [--expect-pieces] [--expect-counts A:E,...]
//                           [--expect-command-line TEXT] [--expect-drawing FILE]
//
//   --drawing FILE    the working drawing (a drawing file, docs/drawing-format.md)
//   --pick all        at each selection prompt the user picks every entity
//                     of model space (as many prompts as the dialog script
//                     selects; without it the user cancels)
//   --save FILE       writes the drawing after the commands
//   --close-boxes MS  closes the module's message boxes MS ms after they
//                     appear; their texts are printed at the end
//   --dialog ACTIONS  what the user does in the command's dialog, in order,
//                     comma-separated: select | break | close (each a click
//                     of the left mouse button on that button) |
//                     wait-enabled:ID (until control ID is enabled, 60 s at
//                     most) | sleep:MS | shot:FILE (a PNG of the dialog)
//   --run NAME        runs a command by its typed name (repeatable)
//   --expect-pieces   fails unless the drawing has more entities afterwards
//                     (a break appended pieces)
//   --expect-counts A:E,...  fails unless each command (one pair per --run,
//                     in order) appended A entities and erased E
//   --expect-command-line TEXT  fails unless the command line reads TEXT at
//                     the end (\n in TEXT stands for a line break)
//   --expect-drawing FILE  fails unless the drawing afterwards is the drawing
//                     file FILE, numbers compared to 1e-9 of their size
//
// Each command prints the entities it appended and erased.
//
// The exit code is 0 when every step did what a host expects (the module
// loaded, answered 0 to both messages, ran each command, the dialog script
// ran to its end, and the module was freed), 1 otherwise, 2 for a bad
// command line.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "drawing/drawing_file.h"
#include "drawing/model_space.h"
#include "host/db_symbols.h"
#include "host/test_host.h"
#include "win_host.h"

namespace {

struct Options {
    std::wstring module;
    std::wstring drawing;
    std::wstring save;
    bool pickAll = false;
    bool expectPieces = false;
    std::vector<std::pair<int, int>> expectCounts; // appended, erased per command
    bool expectCommandLine = false;
    std::wstring expectedCommandLine;
    std::wstring expectDrawing;
    int closeBoxesMs = -1;
    std::vector<std::wstring> dialogActions;
    std::vector<std::wstring> commands;
};

std::vector<std::wstring> SplitActions(const std::wstring& text)
{
    std::vector<std::wstring> out;
    std::wstringstream in(text);
    std::wstring item;
    while (std::getline(in, item, L','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

// "\n" in a command-line argument stands for a line break.
std::wstring Unescape(const std::wstring& text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            out += L'\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "A:E,A:E,...": entities appended and erased by each command.
std::vector<std::pair<int, int>> ParseCounts(const std::wstring& text)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& item : SplitActions(text)) {
        const auto colon = item.find(L':');
        if (colon == std::wstring::npos)
            throw std::invalid_argument("counts");
        out.emplace_back(std::stoi(item.substr(0, colon)), std::stoi(item.substr(colon + 1)));
    }
    return out;
}

bool ParseOptions(int argc, wchar_t** argv, Options& o)
{
    try {
        for (int i = 1; i < argc; ++i) {
            const std::wstring a = argv[i];
            auto value = [&]() -> std::wstring {
                if (i + 1 >= argc)
                    throw std::invalid_argument("missing value");
                return argv[++i];
            };
            if (a == L"--run")
                o.commands.push_back(value());
            else if (a == L"--drawing")
                o.drawing = value();
            else if (a == L"--save")
                o.save = value();
            else if (a == L"--pick") {
                if (value() != L"all")
                    return false;
                o.pickAll = true;
            } else if (a == L"--expect-pieces")
                o.expectPieces = true;
            else if (a == L"--expect-counts")
                o.expectCounts = ParseCounts(value());
            else if (a == L"--expect-command-line") {
                o.expectCommandLine = true;
                o.expectedCommandLine = Unescape(value());
            } else if (a == L"--expect-drawing")
                o.expectDrawing = value();
            else if (a == L"--close-boxes")
                o.closeBoxesMs = std::stoi(value());
            else if (a == L"--dialog")
                o.dialogActions = SplitActions(value());
            else if (!a.empty() && a[0] != L'-' && o.module.empty())
                o.module = a;
            else
                return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return !o.module.empty() && (o.expectCounts.empty() || o.expectCounts.size() == o.commands.size());
}

// Whether two drawing files' texts are the same drawing: the same text
// around their numbers, and numbers within 1e-9 of their size of each other
// (a 32-bit build rounds through other registers). Reports the first place
// where they differ.
bool SameDrawingText(const std::string& got, const std::string& want, std::string& where)
{
    auto isNumberStart = [](const std::string& t, std::size_t i) {
        return std::isdigit(static_cast<unsigned char>(t[i])) ||
               (t[i] == '-' && i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1])));
    };
    std::size_t i = 0, j = 0;
    while (i < got.size() && j < want.size()) {
        if (isNumberStart(got, i) && isNumberStart(want, j)) {
            char* endGot = nullptr;
            char* endWant = nullptr;
            const double a = std::strtod(got.c_str() + i, &endGot);
            const double b = std::strtod(want.c_str() + j, &endWant);
            if (std::fabs(a - b) > 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)})) {
                where = "at character " + std::to_string(i) + ": " + got.substr(i, 24) + " where the file has " +
                        want.substr(j, 24);
                return false;
            }
            i = static_cast<std::size_t>(endGot - got.c_str());
            j = static_cast<std::size_t>(endWant - want.c_str());
            continue;
        }
        if (got[i] != want[j]) {
            where = "at character " + std::to_string(i) + ": " + got.substr(i, 24) + " where the file has " +
                    want.substr(j, 24);
            return false;
        }
        ++i;
        ++j;
    }
    if (i != got.size() || j != want.size()) {
        where = "one ends before the other";
        return false;
    }
    return true;
}

// Clicks a button of the dialog as the user does: the pointer moved to its
// middle, the left mouse button pressed and released there.
bool ClickButton(HWND dialog, int id)
{
    RECT r{};
    if (!::GetWindowRect(::GetDlgItem(dialog, id), &r))
        return false;
    // Absolute positions (0..65535 across the screen) in every event, so
    // that the press lands where the pointer was moved whatever the pointer
    // did before.
    const int w = std::max(2, ::GetSystemMetrics(SM_CXSCREEN)), h = std::max(2, ::GetSystemMetrics(SM_CYSCREEN));
    const LONG x = ((r.left + r.right) / 2) * 65535 / (w - 1), y = ((r.top + r.bottom) / 2) * 65535 / (h - 1);
    INPUT events[3] = {};
    const DWORD flags[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        events[i].type = INPUT_MOUSE;
        events[i].mi.dx = x;
        events[i].mi.dy = y;
        events[i].mi.dwFlags = flags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    return ::SendInput(3, events, sizeof(INPUT)) == 3;
}

// The command's dialog: the host thread's active dialog that has a "SELECT"
// item (a message box has none).
HWND FindCommandDialog(DWORD hostThread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(hostThread, &info) || info.hwndActive == nullptr)
        return nullptr;
    wchar_t cls[16] = {};
    ::GetClassNameW(info.hwndActive, cls, 16);
    if (std::wstring(cls) != L"#32770" || ::GetDlgItem(info.hwndActive, 1000) == nullptr ||
        !::IsWindowVisible(info.hwndActive))
        return nullptr;
    return info.hwndActive;
}

// Plays the user in the dialog from a thread of its own while the command's
// modal loop runs on the host thread. Every wait is bounded.
class DialogScript {
public:
    DialogScript(DWORD hostThread, std::vector<std::wstring> actions)
    {
        if (actions.empty())
            return;
        worker_ = std::thread([this, hostThread, actions] { completed_ = Run(hostThread, actions); });
    }
    ~DialogScript() { Join(); }
    void Join()
    {
        if (worker_.joinable())
            worker_.join();
    }
    bool Completed() const { return completed_; }
    bool Used() const { return used_; }

private:
    template <class F>
    static bool WaitFor(F done, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    bool Run(DWORD hostThread, const std::vector<std::wstring>& actions)
    {
        used_ = true;
        for (const auto& action : actions) {
            HWND dialog = nullptr;
            if (!WaitFor([&] { return (dialog = FindCommandDialog(hostThread)) != nullptr; }, 20000)) {
                std::wprintf(L"dialog: no dialog for \"%ls\"\n", action.c_str());
                return false;
            }
            std::wprintf(L"dialog: %ls\n", action.c_str());
            if (action == L"select" || action == L"close") {
                // "SELECT" (1000) or "CLOSE" (1005): the dialog closes (and
                // after "select" opens again as a new window).
                if (!ClickButton(dialog, action == L"select" ? 1000 : 1005) ||
                    !WaitFor([&] { return !::IsWindow(dialog); }, 60000))
                    return false;
            } else if (action == L"break") {
                // The button must be enabled to take the click.
                if (!WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, 1002)) != FALSE; }, 10000) ||
                    !ClickButton(dialog, 1002))
                    return false;
                // Started once "BREAK IT ALL" is disabled (it stays so until
                // the dialog opens again), so later actions see the break.
                if (!WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, 1002)) == FALSE; }, 10000))
                    return false;
            } else if (action.rfind(L"wait-enabled:", 0) == 0) {
                const int id = std::stoi(action.substr(13));
                if (!WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }, 60000))
                    return false;
            } else if (action.rfind(L"sleep:", 0) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(action.substr(6))));
            } else if (action.rfind(L"shot:", 0) == 0) {
                const std::wstring file = action.substr(5);
                RECT r{};
                ::GetWindowRect(dialog, &r);
                HDC screen = ::GetDC(nullptr);
                WinHost::Pixels p = WinHost::CaptureDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
                ::ReleaseDC(nullptr, screen);
                for (auto& px : p.argb)
                    px |= 0xFF000000u;
                const bool saved = WinHost::SavePng(p, file);
                std::wprintf(L"screenshot %ls: %ls\n", file.c_str(), saved ? L"saved" : L"FAILED");
                if (!saved)
                    return false;
            } else {
                std::wprintf(L"dialog: unknown action \"%ls\"\n", action.c_str());
                return false;
            }
        }
        return true;
    }

    std::atomic<bool> completed_{false};
    std::atomic<bool> used_{false};
    std::thread worker_;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fwprintf(stderr, L"usage: corvane-win-host MODULE [--drawing FILE] [--pick all] [--save FILE] "
                              L"[--close-boxes MS] [--dialog ACTIONS] [--run NAME]... [--expect-pieces] "
                              L"[--expect-counts A:E,...] [--expect-command-line TEXT] [--expect-drawing FILE]\n");
        return 2;
    }
    WinHost::GdiplusSession gdiplus; // the host's own, for screenshots
    HWND mainWindow = WinHost::CreateMainWindow();
    if (options.closeBoxesMs >= 0)
        TestHost::startClosingMessageBoxes(std::chrono::milliseconds(options.closeBoxesMs));

    std::unique_ptr<AcDbDatabase> db;
    std::size_t entitiesBefore = 0;
    if (!options.drawing.empty()) {
        db = std::make_unique<AcDbDatabase>();
        try {
            LoadDrawing(std::filesystem::path(options.drawing), *db);
        } catch (const DrawingError& e) {
            std::printf("drawing: %s\n", e.what());
            return 1;
        }
        TestHost::setWorkingDatabase(db.get());
        entitiesBefore = ModelSpaceEntities(*db).size();
        std::wprintf(L"drawing %ls: %d entities\n", options.drawing.c_str(), static_cast<int>(entitiesBefore));
    }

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
    for (std::size_t run = 0; run < options.commands.size(); ++run) {
        const std::wstring& name = options.commands[run];
        std::vector<AcDbObjectId> liveBefore;
        if (db)
            liveBefore = ModelSpaceEntities(*db);
        if (options.pickAll && db) {
            // One answer per "select" of the script: each prompt picks everything.
            for (const auto& action : options.dialogActions)
                if (action == L"select")
                    TestHost::pickObjects(ModelSpaceEntities(*db));
        }
        DialogScript script(::GetCurrentThreadId(), options.dialogActions);
        const bool ran = WinHost::RunCommand(name);
        script.Join();
        std::wprintf(L"command %ls: %ls\n", name.c_str(), ran ? L"ran" : L"UNKNOWN");
        ok = ok && ran;
        if (db) {
            // Appended: live now and not before; erased: live before and not now.
            const std::vector<AcDbObjectId> liveAfter = ModelSpaceEntities(*db);
            const std::set<AcDbObjectId> before(liveBefore.begin(), liveBefore.end());
            const std::set<AcDbObjectId> after(liveAfter.begin(), liveAfter.end());
            int appended = 0, erased = 0;
            for (const AcDbObjectId& id : liveAfter)
                appended += before.count(id) == 0 ? 1 : 0;
            for (const AcDbObjectId& id : liveBefore)
                erased += after.count(id) == 0 ? 1 : 0;
            std::wprintf(L"command %ls: %d appended, %d erased\n", name.c_str(), appended, erased);
            if (run < options.expectCounts.size() &&
                options.expectCounts[run] != std::make_pair(appended, erased)) {
                std::wprintf(L"expected counts: FAILED (expected %d appended, %d erased)\n",
                             options.expectCounts[run].first, options.expectCounts[run].second);
                ok = false;
            }
        }
        if (script.Used()) {
            std::wprintf(L"dialog script: %ls\n", script.Completed() ? L"done" : L"FAILED");
            ok = ok && script.Completed();
        }
    }
    const int unload = module.Send(AcRx::kUnloadAppMsg);
    std::wprintf(L"unload message: %d\n", unload);
    ok = ok && unload == 0;
    const bool freed = module.Free();
    std::wprintf(L"free: %ls\n", freed ? L"ok" : L"FAILED");
    ok = ok && freed;

    if (options.closeBoxesMs >= 0)
        TestHost::stopClosingMessageBoxes();
    for (const auto& box : TestHost::messageBoxes())
        std::wprintf(L"message box (%ls): %ls\n",
                     box.owner == mainWindow ? L"owned by the main window" : L"NOT OWNED by the main window",
                     box.text.c_str());
    const std::wstring commandLine = TestHost::commandLine();
    if (!commandLine.empty())
        std::wprintf(L"command line:%ls\n", commandLine.c_str());
    if (options.expectCommandLine && commandLine != options.expectedCommandLine) {
        std::wprintf(L"expected command line: FAILED\n");
        ok = false;
    }
    if (db) {
        const std::size_t entitiesAfter = ModelSpaceEntities(*db).size();
        std::wprintf(L"drawing after: %d entities\n", static_cast<int>(entitiesAfter));
        if (options.expectPieces && entitiesAfter <= entitiesBefore) {
            std::wprintf(L"expected pieces: FAILED\n");
            ok = false;
        }
        if (!options.expectDrawing.empty()) {
            std::ifstream in(std::filesystem::path(options.expectDrawing), std::ios::binary);
            std::string where = "the file cannot be read";
            bool same = false;
            if (in.is_open()) {
                std::stringstream want;
                want << in.rdbuf();
                same = SameDrawingText(SaveDrawingToText(*db), want.str(), where);
            }
            std::wprintf(L"expected drawing: %ls\n", same ? L"the same" : L"FAILED");
            if (!same)
                std::printf("  %s\n", where.c_str());
            ok = ok && same;
        }
        if (!options.save.empty()) {
            try {
                SaveDrawing(*db, std::filesystem::path(options.save));
                std::wprintf(L"saved %ls\n", options.save.c_str());
            } catch (const DrawingError& e) {
                std::printf("save: %s\n", e.what());
                ok = false;
            }
        }
        TestHost::setWorkingDatabase(nullptr);
    }
    WinHost::DestroyMainWindow(mainWindow);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
