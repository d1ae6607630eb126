// Fuzz target of the drawing file's loader (libFuzzer): every input either
// is refused with a DrawingError or loads, and a drawing that loads must save
// and load again. Anything else (another exception, a crash, a sanitizer's
// report, a saved file that does not load back) is a finding.
//
// Built by CMakeLists.txt beside this file with clang; run for a few seconds
// by the native build's tests, and for longer as the README says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing/drawing_file.h"
#include "host/db.h"
#include "host/test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TestHost::reset();
    AcDbDatabase db;
    try {
        LoadDrawingFromText(text, "fuzz.json", db);
    } catch (const DrawingError&) {
        return 0; // refused with a message: fine
    }
    std::string saved;
    try {
        saved = SaveDrawingToText(db);
    } catch (const DrawingError& e) {
        std::fprintf(stderr, "a loaded drawing cannot be saved: %s\n", e.what());
        std::abort();
    }
    AcDbDatabase again;
    try {
        LoadDrawingFromText(saved, "saved.json", again);
    } catch (const DrawingError& e) {
        std::fprintf(stderr, "a saved drawing does not load again: %s\n--- saved:\n%s\n", e.what(), saved.c_str());
        std::abort();
    }
    return 0;
}
