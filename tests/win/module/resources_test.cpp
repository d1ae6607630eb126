// The module's dialog template 129 and version block, read back from the
// compiled resources (this program links the module's resources) the way
// Windows reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "win_host.h"

namespace {

// A reader over an extended dialog template (DLGTEMPLATEEX and its items).
class TemplateReader {
public:
    // The cursor p_ moves with each read while base_ stays at the template's first byte, because
    // alignment is counted from there. The reader knows no length: the caller has to ask for the
    // fields in exactly the order and sizes of the template, also for those it ignores.
    explicit TemplateReader(const BYTE* p) : base_(p), p_(p) {}
    WORD Word() { return Read<WORD>(); }
    DWORD Dword() { return Read<DWORD>(); }
    short Short() { return Read<short>(); }
    BYTE Byte() { return Read<BYTE>(); }
    // A name or ordinal field: "#n" for an ordinal.
    std::wstring NameOrOrdinal()
    {
        // The first word decides the form: 0x0000 is an empty field of one word, 0xFFFF announces
        // an ordinal in the next word, and anything else is already the first character of a
        // zero-terminated string. The words 0xFFFF 0x0080 give "#128".
        const WORD first = Word();
        if (first == 0x0000)
            return L"";
        if (first == 0xFFFF)
            return L"#" + std::to_wstring(Word());
        std::wstring s(1, static_cast<wchar_t>(first));
        for (WORD c = Word(); c != 0; c = Word())
            s += static_cast<wchar_t>(c);
        return s;
    }
    std::wstring String()
    {
        // Title and typeface have no ordinal form, so a first word of 0xFFFF gets no special
        // treatment here. The terminating zero is consumed too, which leaves the cursor on the
        // next field.
        std::wstring s;
        for (WORD c = Word(); c != 0; c = Word())
            s += static_cast<wchar_t>(c);
        return s;
    }
    void AlignToDword()
    {
        // Measures the offset from the template's start, not the address: offset 90 moves on to
        // 92, and 92 stays where it is.
        while ((p_ - base_) % 4 != 0)
            ++p_;
    }
    void Skip(std::size_t n) { p_ += n; }

private:
    template <class T>
    T Read()
    {
        T v;
        // A byte copy makes no demand on the alignment of p_, which strings move on by two bytes
        // per character.
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return v;
    }
    const BYTE* base_;
    const BYTE* p_;
};

// What is compared per control. The table of expected items fills it by position, so the order of
// the members matters.
struct Item {
    DWORD style;
    short x, y, cx, cy;
    int id;
    std::wstring cls;
    std::wstring text;
};

TEST(ResourcesTest, MainDialogTemplateIsExactlyTheLayout)
{
    HMODULE self = ::GetModuleHandleW(nullptr);
    // Names US English explicitly, so that the choice does not depend on the language of the
    // machine running the test.
    HRSRC r = ::FindResourceExW(self, RT_DIALOG, MAKEINTRESOURCEW(129), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(r, nullptr);
    // The pointer leads into the loaded program image: it stays valid while the program runs and
    // nothing has to be freed.
    TemplateReader t(static_cast<const BYTE*>(::LockResource(::LoadResource(self, r))));
    // From here on each call consumes one field, so a line left out or swapped shifts all the
    // later values.
    EXPECT_EQ(t.Word(), 1);      // version
    EXPECT_EQ(t.Word(), 0xFFFF); // extended template
    t.Dword();                   // help id
    EXPECT_EQ(t.Dword(), 0u) << "no extended style";
    const DWORD style = t.Dword();
    EXPECT_EQ(style, static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS))
        << std::hex << style << " (no WS_POPUP)";
    // The count comes before the position and size, so it is kept here for the item loop and
    // judged later by the number of items read.
    const WORD count = t.Word();
    EXPECT_EQ(t.Short(), 0);
    EXPECT_EQ(t.Short(), 0);
    EXPECT_EQ(t.Short(), 174);
    EXPECT_EQ(t.Short(), 106);
    EXPECT_EQ(t.NameOrOrdinal(), L"") << "no menu";
    EXPECT_EQ(t.NameOrOrdinal(), L"") << "the standard dialog class";
    EXPECT_EQ(t.String(), L"Corvane");
    // The font fields follow only because the style has DS_SETFONT; without that bit these reads
    // would run into the first item.
    EXPECT_EQ(t.Word(), 10);  // points
    EXPECT_EQ(t.Word(), 0);   // weight
    EXPECT_EQ(t.Byte(), 0);   // not italic
    EXPECT_EQ(t.Byte(), 1);   // DEFAULT_CHARSET
    EXPECT_EQ(t.String(), L"MS Shell Dlg");

    std::vector<Item> items;
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a DWORD boundary, but the texts and creation data before it may end
        // anywhere.
        t.AlignToDword();
        Item it{};
        t.Dword(); // help id
        EXPECT_EQ(t.Dword(), 0u) << "item " << i << " extended style";
        it.style = t.Dword();
        it.x = t.Short();
        it.y = t.Short();
        it.cx = t.Short();
        it.cy = t.Short();
        // An extended template stores the id as a DWORD; the cast turns 0xFFFFFFFF into the -1
        // expected for the etched line.
        it.id = static_cast<int>(t.Dword());
        it.cls = t.NameOrOrdinal();
        it.text = t.NameOrOrdinal();
        // The last field is the byte count of the creation data. Word() moves past the count
        // first, then Skip() jumps over that many bytes.
        t.Skip(t.Word());
        items.push_back(it);
    }
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // Compared by index, so the order is checked as well: it is the order in which the dialog
    // creates its controls and in which Tab visits them.
    const Item expected[] = {
        {child | WS_TABSTOP | BS_DEFPUSHBUTTON, 99, 35, 72, 27, 1005, L"#128", L"CLOSE"},
        {child | WS_TABSTOP | BS_PUSHBUTTON, 99, 7, 72, 27, 1000, L"#128", L"SELECT"},
        {child | WS_TABSTOP | BS_PUSHBUTTON, 10, 35, 72, 27, 1002, L"#128", L"BREAK IT ALL"},
        {child | WS_GROUP | SS_CENTER | SS_CENTERIMAGE, 10, 17, 72, 14, 1003, L"#130", L"Static"},
        {child | WS_GROUP | SS_LEFT | SS_CENTERIMAGE, 6, 88, 98, 9, 1006, L"#130", L"Static"},
        {child | WS_GROUP | SS_LEFT | SS_CENTERIMAGE, 6, 78, 98, 9, 1007, L"#130", L"Static"},
        {child | SS_ETCHEDFRAME, 90, 4, 1, 62, -1, L"#130", L""},
    };
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        const Item& e = expected[i];
        EXPECT_EQ(a.id, e.id) << "item " << i;
        EXPECT_EQ(a.style, e.style) << "item " << i << std::hex << " style " << a.style;
        EXPECT_EQ(a.x, e.x) << "item " << i;
        EXPECT_EQ(a.y, e.y) << "item " << i;
        EXPECT_EQ(a.cx, e.cx) << "item " << i;
        EXPECT_EQ(a.cy, e.cy) << "item " << i;
        // A class may be written by name; the dialog manager treats both alike.
        const bool sameClass = a.cls == e.cls || (e.cls == L"#128" && _wcsicmp(a.cls.c_str(), L"button") == 0) ||
                               (e.cls == L"#130" && _wcsicmp(a.cls.c_str(), L"static") == 0);
        EXPECT_TRUE(sameClass) << "item " << i;
        EXPECT_EQ(a.text, e.text) << "item " << i;
    }
}

TEST(ResourcesTest, VersionBlockGivesTheFileVersionThroughItsTranslation)
{
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD handle = 0;
    // Asks for the version block in the program's file on disk; a size of 0 means that there is
    // none.
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path, 0, size, info.data()));

    struct Translation {
        WORD language, codePage;
    };
    // VerQueryValueW hands out pointers into info, here and below, so the vector has to outlive
    // them and nothing is freed.
    Translation* tr = nullptr;
    UINT trSize = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr), &trSize));
    ASSERT_EQ(trSize, sizeof(Translation)) << "one pair";
    EXPECT_EQ(tr->language, 0x0409);
    // Language 0x0409 and code page 0x04B0 (1200, Unicode), written one after the other in hex,
    // name the string table 040904B0 queried next.
    EXPECT_EQ(tr->codePage, 0x04B0);

    wchar_t* version = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                                 reinterpret_cast<void**>(&version), &length));
    EXPECT_EQ(std::wstring(version), L"2.0.0.18");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000012u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000012u);
    // The block describes the module, so it says DLL although the program carrying it here is an
    // executable.
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
}

TEST(ResourcesTest, ManifestAsksForCommonControlsSix)
{
    HMODULE self = ::GetModuleHandleW(nullptr);
    // Id 2 is the manifest id Windows uses for a DLL; an executable's own process manifest has id
    // 1.
    HRSRC r = ::FindResourceW(self, MAKEINTRESOURCEW(2), RT_MANIFEST);
    ASSERT_NE(r, nullptr) << "the module's manifest (id 2)";
    const char* text = static_cast<const char*>(::LockResource(::LoadResource(self, r)));
    // The resource need not end in a zero, so its length comes from SizeofResource.
    const std::string manifest(text, ::SizeofResource(self, r));
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    // An activation context can be made from it, as a host without its own
    // manifest would need.
    ACTCTXW ctx{};
    ctx.cbSize = sizeof(ctx);
    // The flags declare which fields count: the manifest is taken from the loaded module by
    // resource id, and no file name is given.
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = self;
    ctx.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE h = ::CreateActCtxW(&ctx);
    // Failure is reported as INVALID_HANDLE_VALUE, not as null. The context is only created and
    // released, never activated.
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE)
        ::ReleaseActCtx(h);
}

} // namespace
