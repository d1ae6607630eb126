// Notices: the message box through which every failure code of the program
// reaches the user, and the debug-output channel of the engine.
//
// Thread: both may be called from any thread. ShowNotice holds the calling
// thread until the user closes the box.
#pragma once

#include <string>

// The caption of every notice box.
extern const wchar_t* const NoticeCaption;

// Shows the text in a modal box owned by the host's main window, captioned
// "Corvane Message", with an OK button and the exclamation icon. The box's
// answer is not looked at.
void ShowNotice(std::wstring text);

// Passes the text to the debugger's output (OutputDebugStringW).
void DebugOutput(const std::wstring& text);
