// The dialog tests' stand-in host (dialog_harness.h).
#include "dialog_harness.h"

#include "dialog_picture.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <iomanip>
#include <mutex>
#include <sstream>

#include "drawing/model_space.h"
#include "platform/win/atl_module.h"
#include "platform/win/gdi_scoped.h"
#include "platform/win/gdiplus_include.h"
#include "shell/module_entry.h"

namespace dlgtest {

namespace {

// Set by HostEnvironment::SetUp before the first test and valid until its TearDown. The fixture
// and RunCommandWith use it on the main thread.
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
        // A null name gives the running program itself, which is where the linked-in resources are
        // found.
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
        // The flags tell CreateActCtxW which optional fields to read. Without them hModule and
        // lpResourceName would be ignored.
        ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        ctx.lpSource = path;
        ctx.hModule = ModuleInstance;
        ctx.lpResourceName = MAKEINTRESOURCEW(2);
        actCtx_ = ::CreateActCtxW(&ctx);
        // CreateActCtxW reports failure with INVALID_HANDLE_VALUE, so a check against null would
        // miss it.
        ASSERT_NE(INVALID_HANDLE_VALUE, actCtx_);
        ASSERT_TRUE(::ActivateActCtx(actCtx_, &cookie_));
        // Done after the activation, so that the common controls are initialised from the version
        // the manifest names.
        INITCOMMONCONTROLSEX icc{};
        icc.dwSize = sizeof(icc);
        icc.dwICC = ICC_BAR_CLASSES;
        ::InitCommonControlsEx(&icc);

        WNDCLASSW wc{};
        wc.lpfnWndProc = MainWindowProc;
        wc.hInstance = ModuleInstance;
        // Window classes take a system colour as its index plus one: COLOR_WINDOW is 5, so 6 is
        // stored.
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
        // The box closer is stopped before the window goes. The context is then deactivated before
        // it is released, and GDI+ ends last, after the windows that may draw with it.
        TestHost::stopClosingMessageBoxes();
        ::DestroyWindow(MainWindow);
        ::DeactivateActCtx(0, cookie_);
        ::ReleaseActCtx(actCtx_);
        Gdiplus::GdiplusShutdown(GdiplusToken);
        GdiplusToken = 0;
    }

private:
    HANDLE actCtx_ = INVALID_HANDLE_VALUE;
    // Identifies this one activation; DeactivateActCtx needs it to undo the right one.
    ULONG_PTR cookie_ = 0;
};

// The initializer runs before main, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace

HWND HostMainWindow() { return MainWindow; }

// When a dialog is reopened, the caller passes the old handle as notThis so that the closing
// window is not taken for the new one. Returns null if none appears in time.
HWND WaitForDialog(HWND notThis, const wchar_t* title)
{
    HWND dialog = nullptr;
    // The predicate stores what it finds, so after a timeout dialog holds the null of the last
    // attempt.
    PollUntil([&] { return (dialog = FindDialog(notThis, title)) != nullptr; });
    if (dialog == nullptr)
        return nullptr;
    // Laid out and painted once (the erase, then the controls); the logo
    // follows from the hover poll, which tests that look at it poll for.
    CMainDlg* object = DialogObject(dialog);
    PollUntil([&] { return object->BandBitmap != nullptr && object->HoverThread != nullptr; });
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return dialog;
}

HWND WaitForPaintedDialog()
{
    HWND dialog = WaitForDialog();
    if (dialog == nullptr) {
        ADD_FAILURE() << "no dialog";
        return nullptr;
    }
    ::SetCursorPos(0, 0);
    // An empty text means the picture matched. Otherwise the text says what was wrong and goes
    // into the failure message.
    const std::string faults = WaitForPicture(dialog, FindProbe(DialogObject(dialog)->Frames.front()->OwnedBitmap));
    if (!faults.empty()) {
        ADD_FAILURE() << "the dialog did not paint: " << faults;
        return nullptr;
    }
    return dialog;
}

CMainDlg* DialogObject(HWND dialog)
{
    // A window property is an untyped pointer, so it is first read as the base class and only then
    // downcast. Casting straight to CMainDlg would skip any adjustment between the two.
    auto* root = static_cast<ATL::CWindowImplRoot<ATL::CWindow>*>(::GetPropW(dialog, ATL::kObjectProperty));
    return static_cast<CMainDlg*>(root);
}

void RunCommandWith(const std::function<void()>& driver, std::chrono::seconds limit, const wchar_t* title)
{
    ::SetActiveWindow(MainWindow);
    // The call blocks until the run is over, so a driver may capture the test's locals by
    // reference.
    EXPECT_TRUE(RunWithDriver([] { return TestHost::runCommand(L"CORVANE"); }, driver, limit, title));
}

void DialogTest::SetUp()
{
    // The reset comes first so that the settings below are made on a clean host.
    TestHost::reset();
    TestHost::setMainThread(std::this_thread::get_id());
    TestHost::setMainWindow(MainWindow);
    TestHost::startClosingMessageBoxes(300ms);
    db_ = std::make_unique<AcDbDatabase>();
    // The host gets a plain pointer while db_ keeps ownership, which is why TearDown clears the
    // host's pointer before destroying the database.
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
    // Declared first, so it is released last, after the line and the block table record are
    // closed. If the open fails, the caller gets a default id.
    AcAxDocLock lock(db_.get());
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    if (acdbOpenObject(space, db_->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        return id;
    // Once appended, the line belongs to the database, so it is closed here and not deleted.
    auto* line = new AcDbLine(AcGePoint3d(x0, y0, z), AcGePoint3d(x1, y1, z));
    space->appendAcDbEntity(id, line);
    line->close();
    space->close();
    return id;
}

std::vector<AcDbObjectId> DialogTest::LiveIds() const { return ModelSpaceEntities(*db_); }

} // namespace dlgtest
