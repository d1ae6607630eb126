// The streaming JSON writer of json_writer.h.
#include "json_writer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

namespace drawing {
namespace {

constexpr std::size_t kIndent = 2;
constexpr std::size_t kBufferSize = 1 << 20;

} // namespace

// A line break and the indent of up to kDeepest levels, cut to length.
constexpr std::size_t kDeepest = 32;
const std::string kBreakAndIndent = "\n" + std::string(kDeepest * kIndent, ' ');

JsonWriter::JsonWriter(std::ostream& out) : out_(out), buffer_(kBufferSize) {}

JsonWriter::~JsonWriter() { flush(); }

bool JsonWriter::flush()
{
    if (used_ > 0) {
        out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }
    return static_cast<bool>(out_);
}

bool JsonWriter::good() const { return static_cast<bool>(out_); }

void JsonWriter::put(const char* text, std::size_t size)
{
    if (used_ + size > buffer_.size()) {
        flush();
        if (size > buffer_.size()) {
            out_.write(text, static_cast<std::streamsize>(size));
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, text, size);
    used_ += size;
}

void JsonWriter::put(char c)
{
    if (used_ == buffer_.size())
        flush();
    buffer_[used_++] = c;
}

void JsonWriter::newLine(std::size_t depth)
{
    const std::size_t spaces = std::min(depth, kDeepest) * kIndent;
    put(kBreakAndIndent.data(), 1 + spaces);
}

// Every value but the first of its object or array starts with ",", and
// each stands on a line of its own (a value after a key follows the key).
void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty())
        return;
    Level& level = levels_.back();
    if (level.inLine) {
        if (level.count++ > 0)
            put(", ", 2);
        return;
    }
    if (level.count++ > 0)
        put(',');
    newLine(levels_.size());
}

void JsonWriter::key(const char* name)
{
    if (levels_.back().count++ > 0)
        put(',');
    newLine(levels_.size());
    writeString(name, std::char_traits<char>::length(name));
    put(": ", 2);
    afterKey_ = true;
}

void JsonWriter::open(char bracket, bool inLine)
{
    beforeValue();
    put(bracket);
    levels_.push_back({0, inLine});
}

void JsonWriter::close(char bracket)
{
    const Level level = levels_.back();
    levels_.pop_back();
    if (level.count > 0 && !level.inLine)
        newLine(levels_.size());
    put(bracket);
    if (levels_.empty())
        put('\n');
}

void JsonWriter::beginObject() { open('{', false); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('[', false); }
void JsonWriter::beginInlineArray() { open('[', true); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::value(double number)
{
    beforeValue();
    // nlohmann-json's own shortest form ("1.0", "0.1", "1e+100"), so that the
    // text is the one its dump() writes; a non-finite number would be "null".
    std::array<char, 64> digits{};
    if (!std::isfinite(number)) {
        put("null", 4);
        return;
    }
    const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number);
    put(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void JsonWriter::value(int number)
{
    beforeValue();
    const std::string text = std::to_string(number);
    put(text.data(), text.size());
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    if (flag)
        put("true", 4);
    else
        put("false", 5);
}

void JsonWriter::value(const std::string& text)
{
    beforeValue();
    writeString(text.data(), text.size());
}

void JsonWriter::value(const char* text)
{
    beforeValue();
    writeString(text, std::char_traits<char>::length(text));
}

// Escapes as nlohmann-json does without ensure_ascii: the quote, the
// backslash and the control characters; everything else (UTF-8) as it is.
void JsonWriter::writeString(const char* text, std::size_t size)
{
    put('"');
    // Most texts (keys, names, handles) need no escape: copy them whole.
    std::size_t plain = 0;
    while (plain < size && static_cast<unsigned char>(text[plain]) >= 0x20 && text[plain] != '"' &&
           text[plain] != '\\')
        ++plain;
    put(text, plain);
    for (std::size_t i = plain; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            put("\\\"", 2);
            break;
        case '\\':
            put("\\\\", 2);
            break;
        case '\b':
            put("\\b", 2);
            break;
        case '\f':
            put("\\f", 2);
            break;
        case '\n':
            put("\\n", 2);
            break;
        case '\r':
            put("\\r", 2);
            break;
        case '\t':
            put("\\t", 2);
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                put(escaped, 6);
            } else {
                put(static_cast<char>(c));
            }
        }
    }
    put('"');
}

} // namespace drawing
