// ReadModuleVersion (module_version.h): GetModuleFileNameW, then the version
// block of that file through GetFileVersionInfoW and two VerQueryValueW
// look-ups (the translation list, then the string table it names).
#include "shell/module_version.h"

#include <vector>

#include <boost/format.hpp>

#include "shell/module_entry.h"

std::wstring ReadModuleVersion()
{
    wchar_t fileName[260] = {};
    if (::GetModuleFileNameW(ModuleInstance, fileName, 260) == 0)
        return std::wstring();

    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(fileName, &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<unsigned char> block(size, 0);
    if (!::GetFileVersionInfoW(fileName, 0, size, block.data()))
        return std::wstring();

    // The translation list is an array of (language, code page) pairs of
    // 16-bit words; only the first pair is used.
    void* translation = nullptr;
    UINT translationBytes = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &translationBytes) ||
        translation == nullptr || translationBytes < 2 * sizeof(WORD))
        return std::wstring();
    const WORD* pair = static_cast<const WORD*>(translation);

    const std::wstring query =
        (boost::wformat(L"\\StringFileInfo\\%04X%04X\\FileVersion") % pair[0] % pair[1]).str();
    void* value = nullptr;
    UINT valueChars = 0;
    if (!::VerQueryValueW(block.data(), query.c_str(), &value, &valueChars) || value == nullptr)
        return std::wstring();
    // The value ends at its terminating null (valueChars may count it).
    return std::wstring(static_cast<const wchar_t*>(value));
}
