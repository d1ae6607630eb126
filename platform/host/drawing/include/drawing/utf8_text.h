// UTF-8 <-> wide text, for the drawing file and the programs that print
// what the host holds: names and texts of the database
// are wide (UTF-32 on Linux, UTF-16 on Windows), the file is UTF-8.
#pragma once

#include <optional>
#include <string>

namespace drawing {

// The wide form of a UTF-8 text; nothing when the text is not valid UTF-8.
std::optional<std::wstring> WideFromUtf8(const std::string& text);
// The UTF-8 form of a wide text; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& text);

} // namespace drawing
