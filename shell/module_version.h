// The module's file version, read from its own version resource: the
// "FileVersion" value of the first language and code page in the resource's
// translation list ("2.0.0.18" for this module).
//
// Thread: touches no shared state; may run on any thread. Reports nothing:
// every failure gives the empty text.
//
// Not here: where the version is shown (the start line of BreakCommand and
// the dialog's title).
#pragma once

#include <string>

// The file version of the module ModuleInstance names, or an empty text when
// it cannot be read (no file name, no version block, no translation list, no
// "FileVersion" value).
std::wstring ReadModuleVersion();
