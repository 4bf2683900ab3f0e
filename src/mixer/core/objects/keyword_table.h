// A class's keywords: for each, the handler and the kind of setting that it holds. The class declares
//     static const KeywordTable<CFoo> kwFuncFoo;
// defines it `constinit` with one row for each keyword, and names it in its constructor with UseKeywords.
// Gaps, and rows without a handler, go to KwDefault. The highest row is the class's last keyword.
#pragma once

#include "mixer/core/messaging/keyword.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace mixer {

class CMessageTarget;
class CVideoObjectMsg;

// Where a keyword's value is kept. The letters appear in logs.
enum class Setting : char
{
    None = '-',  // a command, or a value that no record holds (worked out when it is read)
    Environment = 'E',
    Application = 'A',
    Operational = 'O',
    // The same, for objects that stand for an item of a control panel.
    PanelEnvironment = 'e',
    PanelApplication = 'a',
    PanelOperational = 'o',
};

// The part of a table that does not depend on the class.
class KeywordTableBase
{
public:
    constexpr std::uint8_t LastKeyword() const { return m_lastKeyword; }
    constexpr Setting SettingOf(Keyword keyword) const { return m_settings[keyword.number]; }

    // False when the keyword has no handler.
    bool Call(CMessageTarget& target, std::uint8_t keyword, CVideoObjectMsg& msg) const
    {
        return m_call(*this, target, keyword, msg);
    }

protected:
    static constexpr std::size_t kKeywordCount = 256;
    using Caller = bool (*)(const KeywordTableBase&, CMessageTarget&, std::uint8_t, CVideoObjectMsg&);

    constexpr explicit KeywordTableBase(Caller call) : m_call(call) { m_settings.fill(Setting::None); }

    Caller m_call = nullptr;
    std::array<Setting, kKeywordCount> m_settings{};
    std::uint8_t m_lastKeyword = 0;
};

template <typename Target>
class KeywordTable : public KeywordTableBase
{
public:
    using Handler = void (Target::*)(CVideoObjectMsg&);

    struct Row
    {
        Keyword keyword;
        Setting setting = Setting::None;
        Handler handler = nullptr;
    };

    constexpr KeywordTable(std::initializer_list<Row> rows) : KeywordTableBase(&CallHandler)
    {
        for (const Row& row : rows) {
            Add(row);
        }
    }

    // For a table that is put together from several lists. A later row replaces an earlier one.
    constexpr void Add(const Row& row)
    {
        m_handlers[row.keyword.number] = row.handler;
        m_settings[row.keyword.number] = row.setting;
        if (row.keyword.number > m_lastKeyword) {
            m_lastKeyword = row.keyword.number;
        }
    }

private:
    static bool CallHandler(const KeywordTableBase& table, CMessageTarget& target, std::uint8_t keyword,
                            CVideoObjectMsg& msg)
    {
        const Handler handler = static_cast<const KeywordTable&>(table).m_handlers[keyword];
        if (handler == nullptr) {
            return false;
        }
        (static_cast<Target&>(target).*handler)(msg);
        return true;
    }

    std::array<Handler, kKeywordCount> m_handlers{};
};

}  // namespace mixer
