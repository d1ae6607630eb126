// Reading a drawing file as a stream: the JSON text is parsed event by event
// (nlohmann-json's SAX parser, which keeps no recursion of its own), and only
// one small value at a time is made into a tree: each top-level field but the
// block list, each field of a block but its entity list, and each entity. So
// neither the text nor a tree of the whole document is kept, and no
// recursion goes as deep as the file's nesting.
//
// Contract: values nested more than kDeepestNesting levels below the top are
// refused (a drawing's deepest value, a point of a spline's control points,
// lies eight levels down), as are a key given twice in one object and every
// syntax error, each as a DrawingError "file: line L, column C: ..."; the
// parts hand on their own errors, which end the read.
//
// Not here: what the values mean (drawing_load.cpp, entity_read.cpp).
#pragma once

#include <cstddef>
#include <istream>
#include <string>

#include <nlohmann/json.hpp>

namespace drawing {

constexpr std::size_t kDeepestNesting = 32;

// What the stream hands on, in file order. Indices count from 0.
class DocumentParts {
public:
    virtual ~DocumentParts() = default;
    // The whole document when it is not a JSON object.
    virtual void notAnObject(nlohmann::json value) = 0;
    // A field of the top-level object; "blocks" comes here only when it is
    // not a list.
    virtual void topField(const std::string& key, nlohmann::json value) = 0;
    // The list of blocks begins (it is a list).
    virtual void blocksBegin() = 0;
    // An element of the block list that is not an object.
    virtual void blockNotAnObject(std::size_t block, nlohmann::json value) = 0;
    // A field of a block; "entities" comes here only when it is not a list.
    virtual void blockField(std::size_t block, const std::string& key, nlohmann::json value) = 0;
    // The block's list of entities began (it is a list).
    virtual void entitiesBegin(std::size_t block) = 0;
    virtual void entity(std::size_t block, std::size_t index, nlohmann::json value) = 0;
    // The block's object ended.
    virtual void blockEnd(std::size_t block) = 0;
};

// Reads the JSON text of in into parts; file names the file in messages.
void ReadDocument(std::istream& in, const std::string& file, DocumentParts& parts);

} // namespace drawing
