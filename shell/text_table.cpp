// The text table (see text_table.h): the eight fixed texts.
#include "shell/text_table.h"

#include <utility>

// Keeps one table reachable through a global pointer: the constructor sets it and adds the texts,
// GetText reads through it, and the destructor clears it. The pointer has no lock, so look-ups on
// other threads must end before the table is destroyed.
CTextTable* CurrentTextTable = nullptr;

CTextTable::CTextTable() : Texts(new std::map<std::int32_t, std::wstring>())
{
    CurrentTextTable = this;
    Add(TextSelectPrompt, L"Select objects to break:");
    Add(TextStatusCaption, L"Status:");
    Add(TextNotSelected, L"Objects are not selected...");
    Add(TextReady, L"Ready to break...");
    Add(TextBreaking, L"Breaking is in process...");
    Add(TextNoSelection, L"No selection");
    Add(TextExcludedLayersHead, L"Attention! A part of the selected objects\nplaced on the following locked layers:");
    Add(TextNotProcessed, L"All these objects will not be processed.");
}

CTextTable::~CTextTable()
{
    // If a newer table has taken the pointer, destroying this one leaves it alone.
    if (CurrentTextTable == this)
        CurrentTextTable = nullptr;
}

void CTextTable::Add(std::int32_t id, std::wstring text) { Texts->emplace(id, std::move(text)); }

std::wstring GetText(std::int32_t id)
{
    if (CurrentTextTable == nullptr)
        return std::wstring();
    const auto& texts = *CurrentTextTable->Texts;
    // find never inserts, so concurrent look-ups leave the map unchanged.
    auto it = texts.find(id);
    return it == texts.end() ? std::wstring() : it->second;
}
