// The program's user-facing texts, by integer id: one table per run of the
// command, reached through CurrentTextTable.
//
// Thread: filled completely by its constructor on the host main thread and
// read-only afterwards, so GetText may run on several threads at once (the
// host main thread and the dialog's break worker).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

constexpr std::int32_t TextSelectPrompt = 0;
constexpr std::int32_t TextStatusCaption = 20;
constexpr std::int32_t TextNotSelected = 100;
constexpr std::int32_t TextReady = 110;
constexpr std::int32_t TextBreaking = 120;
constexpr std::int32_t TextNoSelection = 1000;
constexpr std::int32_t TextExcludedLayersHead = 1300;
constexpr std::int32_t TextNotProcessed = 1310;

class CTextTable {
public:
    // Fills the table and makes it the CurrentTextTable.
    CTextTable();
    // Clears CurrentTextTable when it is this table, so that a late GetText
    // gives an empty text instead of reading a freed table.
    ~CTextTable();
    CTextTable(const CTextTable&) = delete;
    CTextTable& operator=(const CTextTable&) = delete;

    // Adds the text unless the id is present: a present id keeps its text.
    void Add(std::int32_t id, std::wstring text);

private:
    friend std::wstring GetText(std::int32_t id);
    std::unique_ptr<std::map<std::int32_t, std::wstring>> Texts;
};

// The table of the command run in progress, or null outside a run.
extern CTextTable* CurrentTextTable;

// A copy of the text with the id in CurrentTextTable; an empty text for an
// id that is not there (or when there is no table).
std::wstring GetText(std::int32_t id);
