// The streaming reader of json_stream.h: a counting input for the places of
// errors, a tree builder for one value at a time, and the SAX handler that
// walks the levels of a drawing (document, block list, block, entity list).
#include "json_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

#include "json_fields.h"

namespace drawing {
namespace {

using Json = nlohmann::json;

// Where the parser stands: bytes taken from the input, and the offsets just
// after the last few line breaks, enough to place an error at the byte the
// parser names (it is at most one byte behind what it has taken).
struct Place {
    std::uint64_t taken = 0;
    std::uint64_t lines = 0; // line breaks taken
    std::array<std::uint64_t, 4> lineStarts{}; // after the last breaks, newest last
};

// An input iterator over a stream buffer that counts what it hands out.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    CountingIterator() = default;
    CountingIterator(std::streambuf* buffer, Place* place) : buffer_(buffer), place_(place) {}

    char operator*() const { return std::char_traits<char>::to_char_type(buffer_->sgetc()); }
    CountingIterator& operator++()
    {
        const int c = buffer_->sbumpc();
        ++place_->taken;
        if (c == '\n') {
            ++place_->lines;
            std::copy(place_->lineStarts.begin() + 1, place_->lineStarts.end(), place_->lineStarts.begin());
            place_->lineStarts.back() = place_->taken;
        }
        return *this;
    }
    bool operator==(const CountingIterator& other) const { return atEnd() == other.atEnd(); }
    bool operator!=(const CountingIterator& other) const { return !(*this == other); }

private:
    bool atEnd() const { return buffer_ == nullptr || buffer_->sgetc() == std::char_traits<char>::eof(); }

    std::streambuf* buffer_ = nullptr;
    Place* place_ = nullptr;
};

// "line L, column C" of the byte before offset (the one the parser last
// took), both counted from 1.
std::string LineAndColumn(const Place& place, std::uint64_t offset)
{
    const std::uint64_t at = offset > 0 ? offset - 1 : 0;
    std::uint64_t line = place.lines + 1;
    std::uint64_t lineStart = 0;
    for (std::size_t k = place.lineStarts.size(); k-- > 0;) {
        const std::uint64_t start = place.lineStarts[k];
        if (start == 0)
            break; // fewer breaks than the list holds
        if (start <= at) {
            lineStart = start;
            break;
        }
        --line; // that break lies at or after the byte
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

// One value made into a tree, level by level without recursion.
class ValueBuilder {
public:
    bool building() const { return !stack_.empty() || done_; }
    bool done() const { return done_; }
    std::size_t depth() const { return stack_.size(); }

    // Adds a scalar or opens a container; inside an object, key() names
    // the place of each value first.
    void scalar(Json value) { place(std::move(value)); }
    void open(Json container)
    {
        Json* slot = place(std::move(container));
        stack_.push_back(slot);
    }
    void close()
    {
        stack_.pop_back();
        if (stack_.empty())
            done_ = true;
    }
    // False for a key that the object has already.
    bool key(const std::string& name)
    {
        key_ = name;
        return !stack_.back()->contains(name);
    }
    Json take()
    {
        done_ = false;
        return std::move(root_);
    }

private:
    Json* place(Json value)
    {
        if (stack_.empty()) {
            root_ = std::move(value);
            if (!root_.is_object() && !root_.is_array())
                done_ = true;
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_object())
            return &(parent[key_] = std::move(value));
        parent.push_back(std::move(value));
        return &parent.back();
    }

    Json root_;
    std::vector<Json*> stack_;
    std::string key_;
    bool done_ = false;
};

// The levels the handler walks itself; values below them go to the builder.
enum class Level { Document, Blocks, Block, Entities };

struct Frame {
    explicit Frame(Level l, std::size_t i = 0) : level(l), index(i) {}

    Level level;
    std::size_t index = 0;      // the block's index (Block, Entities)
    std::size_t count = 0;      // elements so far (Blocks, Entities)
    std::string key;            // the current key (Document, Block)
    std::set<std::string> keys; // keys so far (Document, Block)
};

class Handler : public nlohmann::json_sax<Json> {
public:
    Handler(const std::string& file, const Place& place, DocumentParts& parts)
        : file_(file), place_(place), parts_(parts)
    {
    }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool v) override { return scalar(v); }
    bool number_integer(number_integer_t v) override { return scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(v); }
    bool string(string_t& v) override { return scalar(std::move(v)); }
    bool binary(binary_t& v) override { return scalar(Json::binary(std::move(v))); }

    bool start_object(std::size_t) override
    {
        deeper();
        if (!builder_.building()) {
            if (frames_.empty()) {
                frames_.emplace_back(Level::Document);
                return true;
            }
            Frame& f = frames_.back();
            if (f.level == Level::Blocks) {
                const std::size_t block = f.count++;
                frames_.emplace_back(Level::Block, block);
                return true;
            }
        }
        builder_.open(Json::object());
        return true;
    }

    bool start_array(std::size_t) override
    {
        deeper();
        if (!builder_.building() && !frames_.empty()) {
            Frame& f = frames_.back();
            if (f.level == Level::Document && f.key == "blocks") {
                frames_.emplace_back(Level::Blocks);
                parts_.blocksBegin();
                return true;
            }
            if (f.level == Level::Block && f.key == "entities") {
                const std::size_t block = f.index;
                frames_.emplace_back(Level::Entities, block);
                parts_.entitiesBegin(block);
                return true;
            }
        }
        builder_.open(Json::array());
        return true;
    }

    bool key(string_t& name) override
    {
        if (builder_.building()) {
            if (!builder_.key(name))
                twice(name);
            return true;
        }
        Frame& f = frames_.back();
        if (!f.keys.insert(name).second)
            twice(name);
        f.key = name;
        return true;
    }

    bool end_object() override { return end(); }
    bool end_array() override { return end(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        // nlohmann's text names the kind ("syntax error while parsing ...",
        // "number overflow parsing '1e400'") after its own prefix and place.
        std::string what = e.what();
        const auto syntax = what.find("syntax error");
        if (syntax != std::string::npos) {
            what = what.substr(syntax);
        } else if (const auto bracket = what.find("] "); bracket != std::string::npos) {
            what = what.substr(bracket + 2);
        }
        Fail(file_, LineAndColumn(place_, position), "not valid JSON (" + what + ")");
    }

private:
    // The end of an object or a list: of a value being built, or of a level.
    bool end()
    {
        --depth_;
        if (builder_.building()) {
            builder_.close();
            return deliver();
        }
        const Level level = frames_.back().level;
        const std::size_t index = frames_.back().index;
        frames_.pop_back();
        if (level == Level::Block)
            parts_.blockEnd(index);
        return true;
    }

    void deeper()
    {
        if (++depth_ > kDeepestNesting)
            Fail(file_, LineAndColumn(place_, place_.taken),
                 "values are nested more than " + std::to_string(kDeepestNesting) +
                     " levels deep (a drawing's values lie at most 8 deep)");
    }

    [[noreturn]] void twice(const std::string& name) const
    {
        Fail(file_, LineAndColumn(place_, place_.taken), "the key \"" + name + "\" is given twice in one object");
    }

    bool scalar(Json value)
    {
        if (!builder_.building() && frames_.empty()) {
            parts_.notAnObject(std::move(value));
            return true;
        }
        builder_.scalar(std::move(value));
        return deliver();
    }

    // Hands a finished value to the level that holds it.
    bool deliver()
    {
        if (!builder_.done())
            return true;
        Json value = builder_.take();
        if (frames_.empty()) {
            parts_.notAnObject(std::move(value));
            return true;
        }
        Frame& f = frames_.back();
        switch (f.level) {
        case Level::Document:
            parts_.topField(f.key, std::move(value));
            break;
        case Level::Blocks:
            parts_.blockNotAnObject(f.count++, std::move(value));
            break;
        case Level::Block:
            parts_.blockField(f.index, f.key, std::move(value));
            break;
        case Level::Entities:
            parts_.entity(f.index, f.count++, std::move(value));
            break;
        }
        return true;
    }

    const std::string& file_;
    const Place& place_;
    DocumentParts& parts_;
    std::vector<Frame> frames_;
    ValueBuilder builder_;
    std::size_t depth_ = 0;
};

} // namespace

void ReadDocument(std::istream& in, const std::string& file, DocumentParts& parts)
{
    Place place;
    Handler handler(file, place, parts);
    std::streambuf* buffer = in.rdbuf();
    Json::sax_parse(CountingIterator(buffer, &place), CountingIterator(), &handler);
}

} // namespace drawing
