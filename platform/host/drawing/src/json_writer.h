// Writing a drawing file as a stream of JSON values, one at a time, with no
// tree of the document in memory.
//
// The text is laid out as nlohmann-json's dump(2) lays out a document (two
// spaces of indent per level, one value per line, "{}" and "[]" for empty
// ones, strings escaped the same way, numbers in the same shortest form that
// reads back to the same double), except that a short list of numbers (a
// point, a vector) stands on one line: "[1.0, 2.5, 0.0]".
//
// Not here: what is written (drawing_save.cpp, entity_write.cpp). Values must
// be finite numbers and valid UTF-8 texts; the writer does not check either.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace drawing {

class JsonWriter {
public:
    // Writes to out in pieces of a megabyte; flush() or the destructor
    // writes the rest. out must outlive the writer.
    explicit JsonWriter(std::ostream& out);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Inside an object, key() comes before each value; inside an array not.
    void key(const char* name);
    void beginObject();
    void endObject();
    void beginArray();
    // A list whose values stand on one line, separated by ", ".
    void beginInlineArray();
    void endArray();
    void value(double number);
    void value(int number);
    void value(bool flag);
    void value(const std::string& text);
    void value(const char* text);

    // Shorthands for a key and its value.
    template <typename T>
    void field(const char* name, const T& v)
    {
        key(name);
        value(v);
    }

    // Writes what is buffered; false when the stream failed.
    bool flush();
    // False when the stream failed (what is buffered is not written yet).
    bool good() const;

private:
    void beforeValue();
    void open(char bracket, bool inLine);
    void close(char bracket);
    void newLine(std::size_t depth);
    void writeString(const char* text, std::size_t size);
    void put(const char* text, std::size_t size);
    void put(char c);

    std::ostream& out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    struct Level {
        std::uint64_t count = 0; // values written so far
        bool inLine = false;
    };
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

} // namespace drawing
