// The product web page that the dialog's logo opens, in one place.
//
// The page is opened through the shell (ShellExecuteW "open"), which hands it
// to the user's browser. Tests replace the opener so that nothing reaches
// the network.
#pragma once

// The address of the product web page.
extern const wchar_t* const ProductPageAddress;

// Opens ProductPageAddress through the current opener. Reports nothing.
void OpenProductPage();

// What OpenProductPage calls with the address; null puts back the shell's
// "open". Set it only while no dialog is open.
using ProductPageOpener = void (*)(const wchar_t* address);
void SetProductPageOpener(ProductPageOpener opener);
