// Damaged drawing files: whatever is changed in a valid file, loading either
// succeeds or ends with a DrawingError, never with another exception or a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "drawing/drawing_file.h"
#include "host/test_host.h"

namespace {

using nlohmann::json;

// Every place in the document, as JSON pointers.
void CollectPointers(const json& value, const json::json_pointer& at, std::vector<json::json_pointer>& out)
{
    out.push_back(at);
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            CollectPointers(*it, at / it.key(), out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            CollectPointers(value[i], at / i, out);
    }
}

TEST(DrawingRobustness, EveryDamagedSampleGivesADrawingOrADrawingError)
{
    std::ifstream in(SAMPLE_DRAWING);
    const json sample = json::parse(in);
    std::vector<json::json_pointer> places;
    CollectPointers(sample, json::json_pointer(), places);
    const json replacements[] = {nullptr, "x", "", -1, 0, 1e308, -1e308, 1.5, 300, json::array(), json::object(),
                                 true, json::array({1}), json::array({"a", "b"}), "#FFFFFF", "ByLayer"};

    std::mt19937 random(20261227); // fixed seed: the same damage every run
    int loaded = 0, refused = 0;
    for (int round = 0; round < 600; ++round) {
        json damaged = sample;
        // One to three changes per file.
        const int changes = 1 + round % 3;
        for (int c = 0; c < changes; ++c) {
            const auto& place = places[random() % places.size()];
            if (!damaged.contains(place))
                continue;
            if (random() % 5 == 0 && !place.empty()) {
                json& parent = damaged[place.parent_pointer()];
                if (parent.is_object())
                    parent.erase(place.back());
                else
                    parent.erase(static_cast<std::size_t>(std::stoul(place.back())));
            } else {
                damaged[place] = replacements[random() % std::size(replacements)];
            }
        }
        TestHost::reset();
        AcDbDatabase db;
        try {
            LoadDrawingFromText(damaged.dump(), "damaged.json", db);
            ++loaded;
        } catch (const DrawingError& e) {
            ++refused;
            EXPECT_EQ(std::string(e.what()).rfind("damaged.json: ", 0), 0u) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what() << "\n" << damaged.dump();
        }
        EXPECT_EQ(db.openObjectCount(), 0) << "round " << round;
    }
    // Both outcomes occur: the damage is neither always harmless nor always fatal.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
