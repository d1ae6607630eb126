// The text table: the fixed texts by id, unknown ids, and adding to it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shell/text_table.h"

namespace {

TEST(TextTableTest, HoldsTheFixedTextsUnderTheirIds)
{
    // The table looks unused but is needed: constructing it makes it the current one, and GetText,
    // which takes no table, reads from that.
    CTextTable table;
    struct Case {
        std::int32_t id;
        const wchar_t* text;
    } const cases[] = {
        {TextSelectPrompt, L"Select objects to break:"},
        {TextStatusCaption, L"Status:"},
        {TextNotSelected, L"Objects are not selected..."},
        {TextReady, L"Ready to break..."},
        {TextBreaking, L"Breaking is in process..."},
        {TextNoSelection, L"No selection"},
        {TextExcludedLayersHead, L"Attention! A part of the selected objects\nplaced on the following locked layers:"},
        {TextNotProcessed, L"All these objects will not be processed."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetText(c.id), c.text) << c.id;
    // The loop above uses the same constants to look up and to expect, so it would still pass if
    // they were renumbered. These literals pin the numbers, in the order of cases.
    const std::int32_t ids[] = {0, 20, 100, 110, 120, 1000, 1300, 1310};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(cases[i].id, ids[i]);
}

TEST(TextTableTest, AnUnknownIdGivesAnEmptyText)
{
    CTextTable table;
    // Covers a gap between ids (5), a negative id, the neighbours of 0 and 1300, and the largest
    // 32-bit value.
    for (std::int32_t id : {5, -1, 1, 1301, 2147483647})
        EXPECT_EQ(GetText(id), L"") << id;
}

TEST(TextTableTest, AddingAPresentIdChangesNothing)
{
    CTextTable table;
    // The first text stored under an id wins. Id 77 is not among the fixed texts, so the second
    // Add does take effect.
    table.Add(TextStatusCaption, L"Something else:");
    EXPECT_EQ(GetText(TextStatusCaption), L"Status:");
    table.Add(77, L"new");
    EXPECT_EQ(GetText(77), L"new");
}

TEST(TextTableTest, TheNewestTableIsCurrentAndAGoneTableLeavesNoText)
{
    {
        // The inner scope ends this table's life before the checks that follow, which expect the
        // current pointer to be null again.
        CTextTable table;
        EXPECT_EQ(CurrentTextTable, &table);
        table.Add(500, L"first run");
    }
    EXPECT_EQ(CurrentTextTable, nullptr);
    EXPECT_EQ(GetText(TextSelectPrompt), L"") << "no run in progress";
    // Id 500 was added to the earlier table only, so finding it here would mean that texts outlive
    // their run.
    CTextTable next;
    EXPECT_EQ(GetText(500), L"") << "a new run starts with the fixed texts only";
    EXPECT_EQ(GetText(TextSelectPrompt), L"Select objects to break:");
}

TEST(TextTableTest, ManyThreadsMayReadAtOnce)
{
    CTextTable table;
    std::vector<std::thread> readers;
    // One counter per thread, sized before any thread starts, so the readers share no element and
    // the vector never reallocates under them.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value, since t changes while the threads are starting.
        readers.emplace_back([&wrong, t] {
            for (int i = 0; i < 1000; ++i)
                wrong[t] += GetText(TextBreaking) != L"Breaking is in process...";
        });
    }
    // The counters may be read only after every reader has been joined.
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

} // namespace
