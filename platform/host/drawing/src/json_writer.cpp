// The streaming JSON writer of json_writer.h.
#include "json_writer.h"

#include <array>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace drawing {
namespace {

constexpr std::size_t kIndent = 2;
constexpr std::size_t kFlushAt = 1 << 20;

} // namespace

JsonWriter::JsonWriter(std::ostream& out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }

JsonWriter::~JsonWriter() { flush(); }

bool JsonWriter::flush()
{
    if (!buffer_.empty()) {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }
    return static_cast<bool>(out_);
}

void JsonWriter::newLine(std::size_t depth)
{
    buffer_ += '\n';
    buffer_.append(depth * kIndent, ' ');
}

// Every value but the first of its object or array starts with ",", and
// each stands on a line of its own (a value after a key follows the key).
void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!counts_.empty()) {
        if (counts_.back()++ > 0)
            buffer_ += ',';
        newLine(counts_.size());
    }
}

void JsonWriter::key(const char* name)
{
    if (counts_.back()++ > 0)
        buffer_ += ',';
    newLine(counts_.size());
    writeString(name, std::char_traits<char>::length(name));
    buffer_ += ": ";
    afterKey_ = true;
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    buffer_ += bracket;
    counts_.push_back(0);
}

void JsonWriter::close(char bracket)
{
    const bool empty = counts_.back() == 0;
    counts_.pop_back();
    if (!empty)
        newLine(counts_.size());
    buffer_ += bracket;
    if (counts_.empty())
        buffer_ += '\n';
    if (buffer_.size() >= kFlushAt)
        flush();
}

void JsonWriter::beginObject() { open('{'); }
void JsonWriter::endObject() { close('}'); }
void JsonWriter::beginArray() { open('['); }
void JsonWriter::endArray() { close(']'); }

void JsonWriter::value(double number)
{
    beforeValue();
    // nlohmann-json's own shortest form ("1.0", "0.1", "1e+100"), so that the
    // text is the one its dump() writes; a non-finite number would be "null".
    std::array<char, 64> digits{};
    if (!std::isfinite(number)) {
        buffer_ += "null";
        return;
    }
    const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), number);
    buffer_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void JsonWriter::value(int number)
{
    beforeValue();
    buffer_ += std::to_string(number);
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    buffer_ += flag ? "true" : "false";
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
    buffer_ += '"';
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            buffer_ += "\\\"";
            break;
        case '\\':
            buffer_ += "\\\\";
            break;
        case '\b':
            buffer_ += "\\b";
            break;
        case '\f':
            buffer_ += "\\f";
            break;
        case '\n':
            buffer_ += "\\n";
            break;
        case '\r':
            buffer_ += "\\r";
            break;
        case '\t':
            buffer_ += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                buffer_ += escaped;
            } else {
                buffer_ += static_cast<char>(c);
            }
        }
    }
    buffer_ += '"';
}

} // namespace drawing
