// The editor (host/editor.h): selection sets answered by the scripted user,
// command-line output and the main window.
#include <cstdarg>
#include <cwchar>
#include <vector>

#include "db/host_state.h"
#include "host/editor.h"

namespace {

const wchar_t kDefaultPrompt[] = L"Select objects:";

// Shows a prompt as a host does: on a line of its own.
void showPromptLocked(hostdb::State& s, const std::wstring& prompt)
{
    if (!s.commandLine.empty() && s.commandLine.back() != L'\n')
        s.commandLine += L'\n';
    s.commandLine += prompt;
    s.commandLine += L'\n';
    s.prompts.push_back(prompt);
}

std::vector<AcDbObjectId>* findSet(hostdb::State& s, const ads_name ss)
{
    if (ss == nullptr)
        return nullptr;
    auto it = s.selectionSets.find(ss[0]);
    return it == s.selectionSets.end() ? nullptr : &it->second;
}

// The host's %s takes a wide string whatever the platform; the C library's
// wide printf wants %ls for that (and %lc for a wide character).
std::wstring toWideFormat(const ACHAR* format)
{
    std::wstring out;
    for (const ACHAR* p = format; *p != L'\0'; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        if (*p == L'%') {
            out += *p;
            continue;
        }
        // Flags, width, precision and length modifiers up to the conversion.
        bool hasLength = false;
        while (*p != L'\0' && std::wcschr(L"-+ #0123456789.*hlLqjzt", *p) != nullptr) {
            hasLength = hasLength || std::wcschr(L"hlLqjzt", *p) != nullptr;
            out += *p++;
        }
        if (*p == L'\0')
            break;
        if ((*p == L's' || *p == L'c') && !hasLength)
            out += L'l';
        out += *p;
    }
    return out;
}

} // namespace

int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss)
{
    if (ss == nullptr)
        return RTERROR;
    ss[0] = ss[1] = 0;
    std::wstring prompt = kDefaultPrompt;
    if (mode != nullptr && std::wcscmp(mode, L":$") == 0) {
        if (pt1 == nullptr)
            return RTERROR;
        const ACHAR* const* prompts = static_cast<const ACHAR* const*>(pt1);
        prompt = prompts[0] ? prompts[0] : L"";
    } else if (mode != nullptr) {
        return RTERROR; // the test host answers the plain prompt and ":$" only
    }

    hostdb::State& s = hostdb::state();
    std::lock_guard<std::mutex> guard(s.mutex);
    showPromptLocked(s, prompt);
    if (s.answers.empty())
        return RTCAN; // nobody left to pick: the user cancels
    std::optional<std::vector<AcDbObjectId>> answer = std::move(s.answers.front());
    s.answers.pop_front();
    if (!answer)
        return RTCAN;
    if (answer->empty())
        return RTERROR; // as a host does when nothing was picked
    const Adesk::LongPtr name = s.nextSelectionSet++;
    s.selectionSets[name] = std::move(*answer);
    ss[0] = name;
    return RTNORM;
}

int acedSSLength(const ads_name ss, Adesk::Int32* length)
{
    hostdb::State& s = hostdb::state();
    std::lock_guard<std::mutex> guard(s.mutex);
    const std::vector<AcDbObjectId>* set = findSet(s, ss);
    if (set == nullptr || length == nullptr)
        return RTERROR;
    *length = static_cast<Adesk::Int32>(set->size());
    return RTNORM;
}

int acedSSName(const ads_name ss, Adesk::Int32 index, ads_name entity)
{
    hostdb::State& s = hostdb::state();
    std::lock_guard<std::mutex> guard(s.mutex);
    const std::vector<AcDbObjectId>* set = findSet(s, ss);
    if (set == nullptr || entity == nullptr || index < 0 || index >= static_cast<Adesk::Int32>(set->size()))
        return RTERROR;
    // An entity name carries the id's stub.
    entity[0] = reinterpret_cast<Adesk::LongPtr>(static_cast<AcDbStub*>((*set)[index]));
    entity[1] = 0;
    return RTNORM;
}

int acedSSFree(const ads_name ss)
{
    hostdb::State& s = hostdb::state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (findSet(s, ss) == nullptr)
        return RTERROR;
    s.selectionSets.erase(ss[0]);
    return RTNORM;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name entity)
{
    id = AcDbObjectId();
    if (entity == nullptr || entity[0] == 0)
        return Acad::eInvalidInput;
    id = AcDbObjectId(reinterpret_cast<AcDbStub*>(entity[0]));
    return Acad::eOk;
}

int acutPrintf(const ACHAR* format, ...)
{
    if (format == nullptr)
        return 0;
    const std::wstring wideFormat = toWideFormat(format);
    std::vector<wchar_t> buffer(256);
    int written = -1;
    // A too-small buffer shows as a failure (glibc, ISO) or as a count of at
    // least the buffer's size (mingw-w64, like vsnprintf): grow and retry.
    while (buffer.size() <= (1u << 20)) {
        va_list args;
        va_start(args, format);
        written = std::vswprintf(buffer.data(), buffer.size(), wideFormat.c_str(), args);
        va_end(args);
        if (written >= 0 && static_cast<std::size_t>(written) < buffer.size())
            break;
        buffer.resize(written > 0 ? static_cast<std::size_t>(written) + 1 : buffer.size() * 4);
        written = -1;
    }
    if (written < 0)
        return 0;
    hostdb::State& s = hostdb::state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.commandLine.append(buffer.data(), static_cast<std::size_t>(written));
    return written;
}

HWND adsw_acadMainWnd()
{
    hostdb::State& s = hostdb::state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.mainWindow;
}
