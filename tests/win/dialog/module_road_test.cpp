// The deliverable itself, as the stand-in host loads it: the module DLL is
// loaded, initialised and asked to run CORVANE, and a user on another thread
// selects, breaks and closes; the dialog's texts, its picture and the
// drawing are checked from outside, as a user would see them.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "dialog/gdiplus_bitmap.h"
#include "dialog_picture.h"
#include "host/host.h"
#include "host/test_host.h"
#include "ui_driver.h"
#include "win_host.h"

#include <tlhelp32.h>

namespace dlgtest {
namespace {

class ModuleRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHost::reset();
        TestHost::setWorkingDatabase(db_.get());
        ASSERT_TRUE(module_.Load(CORVANE_MODULE));
        ASSERT_EQ(0, module_.Send(AcRx::kInitAppMsg));
        window_ = WinHost::CreateMainWindow();
        ASSERT_NE(nullptr, window_);
        TestHost::startClosingMessageBoxes(300ms);
        // The logo's first frame, from the module's own resources: what the
        // dialog shows before its first break.
        ASSERT_TRUE(gdiplus_.Running());
        ASSERT_TRUE(firstFrame_.Load(130, module_.Handle()));
        probe_ = FindProbe(firstFrame_.OwnedBitmap);
        ASSERT_GE(probe_.x, 0);
    }
    void TearDown() override
    {
        TestHost::stopClosingMessageBoxes();
        EXPECT_EQ(0, module_.Send(AcRx::kUnloadAppMsg));
        EXPECT_TRUE(module_.Free());
        WinHost::DestroyMainWindow(window_);
        TestHost::setWorkingDatabase(nullptr);
        TestHost::reset();
    }

    AcDbObjectId AddLine(double x0, double y0, double x1, double y1)
    {
        AcAxDocLock lock(db_.get());
        AcDbBlockTableRecord* space = nullptr;
        AcDbObjectId id;
        if (acdbOpenObject(space, db_->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
            return id;
        auto* line = new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0));
        space->appendAcDbEntity(id, line);
        line->close();
        space->close();
        return id;
    }

    std::unique_ptr<AcDbDatabase> db_ = std::make_unique<AcDbDatabase>();
    WinHost::GdiplusSession gdiplus_;
    WinHost::LoadedModule module_;
    HWND window_ = nullptr;
    GResource firstFrame_;
    LogoProbe probe_;
};

// The logo's place, (R - 113, B - 65) to (R - 10, B - 9), in a capture.
std::vector<COLORREF> LogoPixels(const Capture& cap)
{
    std::vector<COLORREF> out;
    for (int y = cap.height - 65; y < cap.height - 9; ++y)
        for (int x = cap.width - 113; x < cap.width - 10; ++x)
            out.push_back(cap.at(x, y));
    return out;
}

TEST_F(ModuleRoad, TheWholeRoadOfABreak)
{
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0);
    const wchar_t* shots = _wgetenv(L"CORVANE_SCREENSHOT_DIR");
    bool animated = false;
    const bool ran = RunWithDriver([] { return WinHost::RunCommand(L"CORVANE"); }, [&] {
        HWND d = nullptr;
        ASSERT_TRUE(PollUntil([&] { return (d = FindDialog()) != nullptr; }));
        EXPECT_EQ(L"\nCorvane v. 2.0.0.18 started...", TestHost::commandLine());
        EXPECT_EQ(kTitle, TextOf(d));
        EXPECT_EQ(L"No selection", ItemText(d, kCount));

        TestHost::pickObjects({a, b});
        Click(d, kSelect);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
        ASSERT_TRUE(PollUntil([&] { return (d = FindDialog()) != nullptr; }));
        EXPECT_EQ(L"2", ItemText(d, kCount));
        EXPECT_EQ(L"Ready to break...", ItemText(d, kStatus));
        EXPECT_TRUE(ItemEnabled(d, kBreakItAll));
        // Painted: the band, the labels, the buttons' captions and the plain
        // first frame of the logo (the cursor away from it), and only then
        // the picture of the dialog ready to break.
        ::SetCursorPos(0, 0);
        const std::string faults = WaitForPicture(d, probe_);
        EXPECT_EQ("", faults) << "the dialog did not paint";
        if (shots != nullptr && faults.empty()) {
            EXPECT_TRUE(SaveWindowPng(d, std::wstring(shots) + L"\\dialog-ready.png"));
        }

        const std::vector<COLORREF> logoBefore = LogoPixels(CaptureClient(d));
        Click(d, kBreakItAll);
        // The status first, then both buttons disabled, in the same handler.
        EXPECT_TRUE(PollUntil([&] {
            return ItemText(d, kStatus) == L"Breaking is in process..." && !ItemEnabled(d, kSelect) &&
                   !ItemEnabled(d, kBreakItAll);
        }));
        animated = PollUntil([&] { return LogoPixels(CaptureClient(d)) != logoBefore; }, 2s);
        // During the break: the same band and labels around the moving logo.
        const Capture breaking = CaptureClient(d);
        EXPECT_EQ("", BandFaults(breaking) + LabelFaults(d, breaking));
        if (shots != nullptr && animated) {
            EXPECT_TRUE(SaveWindowPng(d, std::wstring(shots) + L"\\dialog-breaking.png"));
        }

        ASSERT_TRUE(PollUntil([&] {
            return ItemText(d, kCount) == L"No selection" && ItemText(d, kStatus) == L"Objects are not selected..." &&
                   ItemEnabled(d, kSelect);
        }));
        EXPECT_FALSE(ItemEnabled(d, kBreakItAll));
        Click(d, kClose);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(animated) << "the logo did not change during the break";
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(ms, db_->modelSpaceId(), AcDb::kForRead));
    int live = 0;
    for (const AcDbObjectId& id : ms->entityIds())
        live += id.isErased() ? 0 : 1;
    ms->close();
    EXPECT_EQ(4, live) << "two crossing lines give four halves";
    EXPECT_TRUE(TestHost::messageBoxes().empty());
    EXPECT_TRUE(TestHost::violations().empty());
}

// The live GDI objects of this process. Windows counts them for
// GetGuiResources; Wine answers 0 there, but its GDI takes a handle by its
// table index alone, so there each index of the table is asked its type.
int GdiObjects()
{
    if (const DWORD n = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS))
        return static_cast<int>(n);
    int n = 0;
    for (UINT_PTR index = 1; index < 0x4000; ++index)
        n += ::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0 ? 1 : 0;
    return n;
}

int ThreadsOfThisProcess()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int n = 0;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
        n += entry.th32OwnerProcessID == ::GetCurrentProcessId() ? 1 : 0;
    ::CloseHandle(snapshot);
    return n;
}

TEST_F(ModuleRoad, TenOpeningsAndBreaksLeaveNoGdiObjectAndNoThreadBehind)
{
    // One run of the command: the dialog opens, the user selects two crossing
    // lines, the dialog opens again, breaks them and is closed.
    auto run = [&](int i) {
        const double y = 20.0 * i;
        const AcDbObjectId a = AddLine(0, y, 10, y + 10), b = AddLine(0, y + 10, 10, y);
        bool done = false;
        EXPECT_TRUE(RunWithDriver([] { return WinHost::RunCommand(L"CORVANE"); }, [&] {
            HWND d = nullptr;
            ASSERT_TRUE(PollUntil([&] { return (d = FindDialog()) != nullptr; }));
            TestHost::pickObjects({a, b});
            Click(d, kSelect);
            ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
            ASSERT_TRUE(PollUntil([&] { return (d = FindDialog()) != nullptr && ItemEnabled(d, kBreakItAll); }));
            Click(d, kBreakItAll);
            ASSERT_TRUE(PollUntil([&] { return ItemText(d, kCount) == L"No selection" && ItemEnabled(d, kSelect); }));
            Click(d, kClose);
            ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
            done = true;
        }));
        EXPECT_TRUE(done) << "run " << i;
        EXPECT_TRUE(a.isErased() && b.isErased()) << "run " << i;
    };
    // The first runs make what lives as long as the process (caches of
    // fonts, classes and device contexts that the system and GDI+ keep; under
    // Wine a few more objects at the second run).
    run(0);
    run(1);
    const int gdi = GdiObjects(), threads = ThreadsOfThisProcess();
    ASSERT_GT(gdi, 0);
    ASSERT_GT(threads, 0);
    for (int i = 2; i < 12; ++i)
        run(i);
    // A thread that has been joined may take a moment to leave the list.
    // Both counts are taken before anything is reported: reporting may start
    // threads of its own.
    PollUntil([&] { return ThreadsOfThisProcess() <= threads; }, 5s);
    const int gdiAfter = GdiObjects(), threadsAfter = ThreadsOfThisProcess();
    // The system keeps a cache of window device contexts that grows by one
    // (two objects under Wine) when more threads than ever before hold one
    // at once, as the hover poll and the animation may at the end of a
    // break; a leak of one object per run or per opening shows as ten or more.
    EXPECT_LE(gdiAfter - gdi, 4) << "GDI objects left behind by ten runs: " << gdi << " before, " << gdiAfter
                                 << " after";
    EXPECT_EQ(threads, threadsAfter) << "threads left behind by ten runs";
    EXPECT_TRUE(TestHost::messageBoxes().empty());
}

} // namespace
} // namespace dlgtest
