// UTF-8 <-> wide text conversions, written out because std::wstring_convert
// is deprecated and its behaviour on bad input differs between libraries.
#include "drawing/utf8_text.h"

namespace drawing {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// These values are reserved for the halves of UTF-16 pairs and are not characters by themselves.
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendWide(std::wstring& out, char32_t c)
{
    // With a 16-bit wchar_t, as on Windows, larger code points need a surrogate pair: 0x1F600 less
    // 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(c));
}

// The lead byte tells the length and holds the top bits, and each later byte holds six more:
// 0x20AC becomes E2 82 AC. Callers have already ruled out surrogates and values above
// kMaxCodePoint.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

// One bad sequence refuses the whole text, so the caller gets no partial result. An empty text is
// valid and gives an empty string, not nullopt.
std::optional<std::wstring> WideFromUtf8(const std::string& text)
{
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // i + extra is the index of the sequence's last byte, so the loop below can read without a
        // check of its own.
        if (i + extra >= text.size() && extra > 0)
            return std::nullopt; // cut off inside a sequence
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // For example C0 80 decodes to 0, which is below the 0x80 that a two-byte form must reach.
        if (c < kSmallest[extra] || IsSurrogate(c) || c > kMaxCodePoint)
            return std::nullopt;
        AppendWide(out, c);
        i += extra + 1;
    }
    return out;
}

// Has no error result, unlike WideFromUtf8: a lone surrogate or a value past the last code point
// becomes kReplacement.
std::string Utf8FromWide(const std::wstring& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                const char32_t low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Undoes the split in AppendWide: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    // Skips the low half, which would otherwise be met again as a lone surrogate
                    // and add a replacement character.
                    ++i;
                }
            }
        }
        if (IsSurrogate(c) || c > kMaxCodePoint)
            c = kReplacement;
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace drawing
