// Writing a drawing file as a stream of JSON values, one at a time, with no
// tree of the document in memory.
//
// The text is laid out as nlohmann-json's dump(2) lays out a document (two
// spaces of indent per level, one value per line, "{}" and "[]" for empty
// ones, strings escaped the same way, numbers in the same shortest form that
// reads back to the same double), so a file written here is the text that
// dumping the same document as a tree gives.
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
    // Writes to out in pieces of about a megabyte; flush() or the destructor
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

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void newLine(std::size_t depth);
    void writeString(const char* text, std::size_t size);

    std::ostream& out_;
    std::string buffer_;
    std::vector<std::uint64_t> counts_; // values written so far at each open level
    bool afterKey_ = false;
};

} // namespace drawing
