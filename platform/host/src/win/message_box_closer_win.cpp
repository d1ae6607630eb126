// The Windows test host's message-box closer (host/test_host.h): a thread
// that finds this process's message boxes, records each once through
// TestHost::recordMessageBox and, after a delay, closes it with OK, so that a
// test or the host program never waits for a user who is not there.
//
// Not here: the records themselves (db/test_host.cpp), and the native
// builds' MessageBoxW, which records and answers without any window.
//
// A box is told from other dialogs by its controls alone: the text static
// (id 0xFFFF on Windows and under Wine), the icon static, and push buttons
// with the ids that MessageBoxW gives them and no others. The product's own
// main dialog is a "#32770" window too, but it has buttons of its own, so it
// is never taken for a box.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/test_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTextControlId = 0xFFFF;
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr wchar_t kNoticeCaption[] = L"Corvane Message";
// How often the process's windows are looked through.
constexpr std::chrono::milliseconds kPollPeriod{10};
// A box that is still there this long after it was told to close is told again.
constexpr std::chrono::milliseconds kRepostPeriod{500};
// Bound on every message the closer sends to a box's thread: a hung thread
// must not hang the closer.
constexpr UINT kSendTimeoutMs = 1000;

std::wstring className(HWND window)
{
    wchar_t name[64] = {};
    const int n = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return std::wstring(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The window's text, read with a bounded cross-thread send (GetWindowTextW
// would wait without limit for a thread that does not answer).
std::wstring windowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length))
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied))
        return {};
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(copied), text.size() - 1));
    return text;
}

bool hasStyle(HWND window, LONG style)
{
    return (GetWindowLongW(window, GWL_STYLE) & style) == style;
}

// What the child controls of a dialog say about it.
struct Controls {
    HWND dialog = nullptr;
    bool hasText = false;
    bool onlyBoxControls = true;
    unsigned buttons = 0; // bit (id - 1) for each visible button id IDOK..IDCONTINUE
    bool help = false;
    HWND icon = nullptr;
};

BOOL CALLBACK inspectChild(HWND child, LPARAM param)
{
    Controls& controls = *reinterpret_cast<Controls*>(param);
    if (GetAncestor(child, GA_PARENT) != controls.dialog)
        return TRUE; // a control's own children say nothing about the dialog
    const std::wstring cls = className(child);
    const int id = GetDlgCtrlID(child);
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        if (id == kTextControlId)
            controls.hasText = true;
        else if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            controls.icon = child;
        return TRUE;
    }
    if (_wcsicmp(cls.c_str(), L"Button") == 0 && id >= IDOK && id <= IDCONTINUE) {
        // Wine's box template holds every button and hides the unused ones.
        if (hasStyle(child, WS_VISIBLE)) {
            if (id == IDHELP)
                controls.help = true;
            else
                controls.buttons |= 1u << (id - 1);
        }
        return TRUE;
    }
    controls.onlyBoxControls = false;
    return TRUE;
}

Controls inspect(HWND dialog)
{
    Controls controls;
    controls.dialog = dialog;
    EnumChildWindows(dialog, inspectChild, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

bool isMessageBox(const Controls& controls)
{
    return controls.hasText && controls.onlyBoxControls && controls.buttons != 0;
}

constexpr unsigned bit(int id)
{
    return 1u << (id - 1);
}

// The MB_ type flags that the visible buttons and the icon give away.
unsigned int boxType(const Controls& controls)
{
    struct ButtonSet {
        unsigned buttons;
        unsigned int type;
    };
    static const ButtonSet sets[] = {
        {bit(IDOK), MB_OK},
        {bit(IDOK) | bit(IDCANCEL), MB_OKCANCEL},
        {bit(IDABORT) | bit(IDRETRY) | bit(IDIGNORE), MB_ABORTRETRYIGNORE},
        {bit(IDYES) | bit(IDNO) | bit(IDCANCEL), MB_YESNOCANCEL},
        {bit(IDYES) | bit(IDNO), MB_YESNO},
        {bit(IDRETRY) | bit(IDCANCEL), MB_RETRYCANCEL},
        {bit(IDCANCEL) | bit(IDTRYAGAIN) | bit(IDCONTINUE), MB_CANCELTRYCONTINUE},
    };
    unsigned int type = MB_OK;
    for (const ButtonSet& set : sets)
        if (set.buttons == controls.buttons)
            type = set.type;
    if (controls.help)
        type |= MB_HELP;

    if (controls.icon) {
        DWORD_PTR shown = 0;
        if (SendMessageTimeoutW(controls.icon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &shown)) {
            // MessageBoxW shows the shared system icons, the same handles as these.
            struct IconKind {
                LPCWSTR resource;
                unsigned int type;
            };
            static const IconKind icons[] = {
                {IDI_HAND, MB_ICONHAND},
                {IDI_QUESTION, MB_ICONQUESTION},
                {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                {IDI_ASTERISK, MB_ICONASTERISK},
            };
            for (const IconKind& icon : icons)
                if (reinterpret_cast<HICON>(shown) == LoadIconW(nullptr, icon.resource))
                    type |= icon.type;
        }
    }
    return type;
}

// One box the closer has met.
struct Tracked {
    HWND box;
    Clock::time_point closeAt;
    Clock::time_point lastPosted;
    bool posted = false;
};

class Closer {
public:
    void start(std::chrono::milliseconds delay)
    {
        std::lock_guard<std::mutex> control(controlMutex_);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            delay_ = delay;
            stopping_ = false;
        }
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }

    void stop()
    {
        std::lock_guard<std::mutex> control(controlMutex_);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run()
    {
        std::vector<Tracked> tracked;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            sweep(tracked);
            lock.lock();
            wake_.wait_for(lock, kPollPeriod, [this] { return stopping_; });
        }
    }

    struct Found {
        std::vector<HWND> windows;
    };

    static BOOL CALLBACK collect(HWND window, LPARAM param)
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId())
            reinterpret_cast<Found*>(param)->windows.push_back(window);
        return TRUE;
    }

    std::chrono::milliseconds currentDelay()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return delay_;
    }

    void sweep(std::vector<Tracked>& tracked)
    {
        // Boxes that have gone are forgotten first, so that a new window that
        // gets the same handle counts as new.
        tracked.erase(std::remove_if(tracked.begin(), tracked.end(),
                                     [](const Tracked& t) { return !IsWindow(t.box); }),
                      tracked.end());

        Found found;
        EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
        // The delay is read after the windows are listed: a box listed now
        // was shown after the start that set the delay it is to get, even
        // when that start came while this sweep was under way.
        const std::chrono::milliseconds delay = currentDelay();
        const Clock::time_point now = Clock::now();
        for (HWND window : found.windows) {
            // A box is shown only once its text is in place.
            if (!IsWindowVisible(window) || className(window) != kDialogClass)
                continue;
            const bool known = std::any_of(tracked.begin(), tracked.end(),
                                           [window](const Tracked& t) { return t.box == window; });
            if (known)
                continue;
            const Controls controls = inspect(window);
            const std::wstring caption = windowText(window);
            if (caption != kNoticeCaption && !isMessageBox(controls))
                continue;
            TestHost::MessageBoxRecord record;
            record.owner = GetWindow(window, GW_OWNER);
            if (HWND text = GetDlgItem(window, kTextControlId))
                record.text = windowText(text);
            record.caption = caption;
            record.type = boxType(controls);
            record.windowsThreadId = GetWindowThreadProcessId(window, nullptr);
            TestHost::recordMessageBox(record);
            tracked.push_back(Tracked{window, now + delay, {}, false});
        }

        for (Tracked& t : tracked) {
            if (now < t.closeAt || (t.posted && now - t.lastPosted < kRepostPeriod))
                continue;
            // As a click on OK: the box ends with IDOK.
            PostMessageW(t.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(t.box, IDOK)));
            t.posted = true;
            t.lastPosted = now;
        }
    }

    std::mutex controlMutex_; // serialises start and stop
    std::mutex mutex_;        // guards delay_ and stopping_
    std::condition_variable wake_;
    std::chrono::milliseconds delay_{0};
    bool stopping_ = false;
    std::thread thread_;
};

// Never destroyed: a destructor would run while the process ends, under the
// loader lock, where the thread can no longer be joined.
Closer& closer()
{
    static Closer* instance = new Closer;
    return *instance;
}

} // namespace

namespace TestHost {

void startClosingMessageBoxes(std::chrono::milliseconds delay)
{
    closer().start(delay);
}

void stopClosingMessageBoxes()
{
    closer().stop();
}

} // namespace TestHost
