// The dialog tests' stand-in host (dialog_harness.h).
#include "dialog_harness.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iomanip>
#include <mutex>
#include <sstream>

#include "platform/win/atl_module.h"
#include "platform/win/gdi_scoped.h"
#include "platform/win/gdiplus_include.h"
#include "shell/module_entry.h"

namespace dlgtest {

namespace {

HWND MainWindow = nullptr;

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// What the host process gives the module before any command runs.
class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ModuleInstance = ::GetModuleHandleW(nullptr);
        ATL::AtlModule().Init(ModuleInstance);

        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&GdiplusToken, &input, nullptr));

        // Push buttons send custom draw only with comctl32 v6: activate the
        // module's own manifest (resource 2) for the whole run, as a host
        // whose process carries it would.
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(ModuleInstance, path, MAX_PATH);
        ACTCTXW ctx{};
        ctx.cbSize = sizeof(ctx);
        ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        ctx.lpSource = path;
        ctx.hModule = ModuleInstance;
        ctx.lpResourceName = MAKEINTRESOURCEW(2);
        actCtx_ = ::CreateActCtxW(&ctx);
        ASSERT_NE(INVALID_HANDLE_VALUE, actCtx_);
        ASSERT_TRUE(::ActivateActCtx(actCtx_, &cookie_));
        INITCOMMONCONTROLSEX icc{};
        icc.dwSize = sizeof(icc);
        icc.dwICC = ICC_BAR_CLASSES;
        ::InitCommonControlsEx(&icc);

        WNDCLASSW wc{};
        wc.lpfnWndProc = MainWindowProc;
        wc.hInstance = ModuleInstance;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"CorvaneTestHostMain";
        ::RegisterClassW(&wc);
        MainWindow = ::CreateWindowExW(0, wc.lpszClassName, L"Test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                       900, 700, nullptr, nullptr, ModuleInstance, nullptr);
        ASSERT_NE(nullptr, MainWindow);
        ::SetForegroundWindow(MainWindow);
        ::SetActiveWindow(MainWindow);
    }
    void TearDown() override
    {
        TestHost::stopClosingMessageBoxes();
        ::DestroyWindow(MainWindow);
        ::DeactivateActCtx(0, cookie_);
        ::ReleaseActCtx(actCtx_);
        Gdiplus::GdiplusShutdown(GdiplusToken);
        GdiplusToken = 0;
    }

private:
    HANDLE actCtx_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

// Serves what is waiting in this thread's queue (the main thread between
// command runs: the host's own message loop).
void PumpBriefly()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace

HWND HostMainWindow() { return MainWindow; }

bool PollUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

std::wstring TextOf(HWND window)
{
    wchar_t buffer[600] = {};
    ::InternalGetWindowText(window, buffer, 600);
    return buffer;
}

std::wstring ItemText(HWND dialog, int id) { return TextOf(::GetDlgItem(dialog, id)); }
bool ItemEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

HWND FindDialog(HWND notThis)
{
    HWND found = nullptr;
    HWND w = nullptr;
    while ((w = ::FindWindowExW(nullptr, w, L"#32770", kTitle)) != nullptr) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == ::GetCurrentProcessId() && w != notThis && ::IsWindowVisible(w)) {
            found = w;
            break;
        }
    }
    return found;
}

HWND WaitForDialog(HWND notThis)
{
    HWND dialog = nullptr;
    PollUntil([&] { return (dialog = FindDialog(notThis)) != nullptr; });
    if (dialog == nullptr)
        return nullptr;
    // Laid out and painted once (the erase, then the controls); the logo
    // follows from the hover poll, which tests that look at it poll for.
    CMainDlg* object = DialogObject(dialog);
    PollUntil([&] { return object->BandBitmap != nullptr && object->HoverThread != nullptr; });
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return dialog;
}

CMainDlg* DialogObject(HWND dialog)
{
    auto* root = static_cast<ATL::CWindowImplRoot<ATL::CWindow>*>(::GetPropW(dialog, ATL::kObjectProperty));
    return static_cast<CMainDlg*>(root);
}

void Click(HWND dialog, int id) { ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

Capture CaptureClient(HWND dialog)
{
    Capture cap;
    RECT rc{};
    ::GetClientRect(dialog, &rc);
    POINT origin{0, 0};
    ::ClientToScreen(dialog, &origin);
    cap.width = rc.right;
    cap.height = rc.bottom;
    win::ScopedWindowDC screen(nullptr);
    win::ScopedMemoryDC mem(screen.get());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = cap.width;
    info.bmiHeader.biHeight = -cap.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    win::ScopedBitmap dib(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
        win::ScopedSelect select(mem.get(), dib.get());
        ::BitBlt(mem.get(), 0, 0, cap.width, cap.height, screen.get(), origin.x, origin.y, SRCCOPY);
    }
    ::GdiFlush();
    const auto* p = static_cast<const unsigned char*>(bits);
    cap.pixels.resize(static_cast<size_t>(cap.width) * cap.height);
    for (size_t i = 0; i < cap.pixels.size(); ++i)
        cap.pixels[i] = RGB(p[4 * i + 2], p[4 * i + 1], p[4 * i + 0]);
    return cap;
}

bool SaveWindowPng(HWND dialog, const std::wstring& path)
{
    RECT rc{};
    ::GetWindowRect(dialog, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    win::ScopedWindowDC screen(nullptr);
    win::ScopedMemoryDC mem(screen.get());
    win::ScopedBitmap bitmap(::CreateCompatibleBitmap(screen.get(), w, h));
    {
        win::ScopedSelect select(mem.get(), bitmap.get());
        ::BitBlt(mem.get(), 0, 0, w, h, screen.get(), rc.left, rc.top, SRCCOPY);
    }
    Gdiplus::Bitmap image(bitmap.get(), nullptr);
    // The PNG encoder's class id.
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    return image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string Hex(COLORREF c)
{
    std::ostringstream out;
    out << "RGB(" << int(GetRValue(c)) << ", " << int(GetGValue(c)) << ", " << int(GetBValue(c)) << ")";
    return out.str();
}

void RunCommandWith(const std::function<void()>& driver, std::chrono::seconds limit)
{
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, limit, [&] { return finished; })) {
            std::fprintf(stderr, "The command did not end within %lld s: hung.\n",
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            ::ExitProcess(3);
        }
    });
    ::SetActiveWindow(MainWindow);
    std::thread user([&] {
        driver();
        // A driver that stopped early (a failed assertion) leaves the dialog
        // open: close it, so that the command ends and the next test runs.
        for (HWND d; (d = FindDialog()) != nullptr;) {
            Click(d, IDC_CLOSE);
            PollUntil([&] { return !::IsWindow(d); }, 30s);
        }
    });
    const bool ran = TestHost::runCommand(L"CORVANE");
    user.join();
    PumpBriefly();
    {
        std::lock_guard<std::mutex> lock(m);
        finished = true;
    }
    cv.notify_all();
    watchdog.join();
    EXPECT_TRUE(ran);
}

void DialogTest::SetUp()
{
    TestHost::reset();
    TestHost::setMainThread(std::this_thread::get_id());
    TestHost::setMainWindow(MainWindow);
    TestHost::startClosingMessageBoxes(300ms);
    db_ = std::make_unique<AcDbDatabase>();
    TestHost::setWorkingDatabase(db_.get());
    RegisterCommands();
}

void DialogTest::TearDown()
{
    TestHost::setWorkingDatabase(nullptr);
    db_.reset();
    TestHost::reset();
}

AcDbObjectId DialogTest::AddLine(double x0, double y0, double x1, double y1, double z)
{
    AcAxDocLock lock(db_.get());
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    if (acdbOpenObject(space, db_->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        return id;
    auto* line = new AcDbLine(AcGePoint3d(x0, y0, z), AcGePoint3d(x1, y1, z));
    space->appendAcDbEntity(id, line);
    line->close();
    space->close();
    return id;
}

std::vector<AcDbObjectId> DialogTest::LiveIds() const
{
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db_->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return ids;
    const std::vector<AcDbObjectId> all = ms->entityIds();
    ms->close();
    for (const AcDbObjectId& id : all)
        if (!id.isErased())
            ids.push_back(id);
    return ids;
}

} // namespace dlgtest
