// The product web page (product_page.h).
#include "dialog/product_page.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

const wchar_t* const ProductPageAddress = L"https://corvane.example.com/";

namespace {

void OpenInBrowser(const wchar_t* address)
{
    // No owner window, no parameters, no directory; the result is not looked
    // at: a page that cannot be opened is not worth a message.
    ::ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

ProductPageOpener CurrentOpener = OpenInBrowser;

} // namespace

void OpenProductPage() { CurrentOpener(ProductPageAddress); }

void SetProductPageOpener(ProductPageOpener opener) { CurrentOpener = opener != nullptr ? opener : OpenInBrowser; }
