// The sections of "appli.ini" that hold the application's own record. One table of section families and their
// keys drives both the writer and the reader.
#pragma once

#include "mixer/application/files/app_file_values.h"
#include "mixer/application/files/resource_table.h"
#include "mixer/application/settings/app_set.h"

#include <string>

namespace mixer {

// What those sections carry.
struct AppFileContent
{
    TAppSet m_appSet;
    CResourceTable resources;
};

std::string WriteAppFileSections(const AppFileContent& content);

// The tables for a CParser, whose row indexes the functions below take.
std::span<const SectionKey> AppFileSections();
std::span<const EntryKey> AppFileKeys();

// Where a parsed value belongs.
struct AppFilePlace
{
    int section = 0;
    int entry = 0;
    int keyNumber = 0;  // of a numbered key
    int parameter = 0;
};

// Gives the text of a parse error, or null.
const char* ReadAppFileNumber(AppFileContent& content, const AppFilePlace& place, int value);
void ReadAppFileText(AppFileContent& content, const AppFilePlace& place, const char* text);

}  // namespace mixer
