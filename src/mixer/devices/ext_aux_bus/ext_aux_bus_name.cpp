/*
 * Keeps the table of source names in step between the panels, the application record and the
 * settings file. The application record is the table that readers get, while m_settingsBuffer is
 * the working copy for edits and file traffic. A panel's name goes through the buffer into the
 * record; names read from the file collect in the buffer until DriveMySettings copies them over.
 * Writing the file goes the other way, from the record into the buffer and then line by line.
 * GetInputName can also replace the whole record with the router's names for one level.
 */
#include "mixer/devices/ext_aux_bus/ext_aux_bus_name.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "mixer/base/counted_name.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr int kNameKey = 1;
constexpr int kHeaderLine = 0;

constexpr EntryKey kEntryKeys[] = {
    {CAppSettingsDriver::kSection, "ExtAuxSourceName#", kNameKey, 1, EParameterType::String},
};

std::string_view CharactersOf(const TExtAuxBusName& name)
{
    // The view ends before the first zero byte, so a short name such as "A1" gives two characters
    // and an empty entry gives none.
    return {name.data(), static_cast<std::size_t>(std::ranges::find(name, '\0') - name.begin())};
}

// The application file holds a name between double quotes and knows no escape, so a quote inside a name, like
// a character that is not printable, is kept as '_': the name then reads back as it was stored.
constexpr char kInFilePlace = '_';

bool FitsTheFile(char c)
{
    // Bytes above '~' fail whether char is signed or not: a signed one is negative and falls below
    // the space.
    return c >= ' ' && c <= '~' && c != '"';
}

std::string ForTheFile(std::string_view text)
{
    std::string name(text);
    std::ranges::replace_if(name, std::not_fn(FitsTheFile), kInFilePlace);
    return name;
}

void StoreCharacters(TExtAuxBusName& name, std::string_view text)
{
    name.fill('\0');
    // At most four characters are copied over the zeros, so the fifth byte stays the terminator:
    // "CAM12" is stored as "CAM1", and "A" leaves nothing behind of a longer name.
    text.substr(0, kExtAuxNameLength).copy(name.data(), kExtAuxNameLength);
}

}  // namespace

constinit const KeywordTable<CExtAuxBusName> CExtAuxBusName::kwFuncAuxBusName{
    {ExtAuxBusNameKeyword::Null, Setting::None, &CExtAuxBusName::KwNull},
    {ExtAuxBusNameKeyword::Name, Setting::None, &CExtAuxBusName::KwName},
    {ExtAuxBusNameKeyword::Last},
};

CExtAuxBusName::CExtAuxBusName() : CAppSettingsDriver(kEntryKeys)
{
    UseKeywords(kwFuncAuxBusName);
}

bool CExtAuxBusName::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    m_cExtAuxBus = FindObject<CExtAuxBus>(kExtAuxBusSession);
    // Without a session Init still goes on; GetInputName then answers from the stored table alone.
    ASSERT_TEXT(m_cExtAuxBus != nullptr, "m_cExtAuxBus != NULL");
    const bool bound = BindState(m_ptAppExtAuxBus, CApplicationState::GetInstance(), cdCo, "EABusName");
    ASSERT_TEXT(bound, "m_ptAppExtAuxBus != NULL");
    return bound;
}

void CExtAuxBusName::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    ERROR_LOG("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
              msg.keyword);
}

const char* CExtAuxBusName::GetInputName(std::uint8_t level, std::uint8_t index)
{
    // The router's names are fetched only when the level changes, and they overwrite the
    // application's table. m_cachedLevel moves only after a successful fetch, so a failed one is
    // tried again on the next call. The returned pointer leads into that table, so its text
    // changes with the next fetch.
    if (m_cExtAuxBus != nullptr && m_cExtAuxBus->IsInputLevel() && level != m_cachedLevel &&
        m_cExtAuxBus->InputName(level, *m_ptAppExtAuxBus)) {
        m_cachedLevel = level;
    }
    return index < kExtAuxSources ? (*m_ptAppExtAuxBus)[index].data() : nullptr;
}

void CExtAuxBusName::KwNull(CVideoObjectMsg& msg)
{
    msg.bfd.fromSocket = false;
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

// Index 1 to 96 and a name of at most four characters; the panels hear of each changed name once.
void CExtAuxBusName::KwName(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t index = reader.U8();
        // An index outside 1 to 96 ends the whole message, including any check or feedback asked
        // for with it. Index 1 is entry 0 of the table.
        if (!reader.Ok() || index == 0 || index > kExtAuxSources) {
            return;
        }
        m_currentIndex = index;
        m_changedNames.Set(index);
        if (!m_pActuate->BNameString(m_nameBuffer, reader.Rest(), msg.argumentClass)) {
            return;
        }
        // The cleaned text goes back into m_nameBuffer, so the sender's answer below shows the
        // name as it was stored: A"1 comes back as A_1.
        SetText(m_nameBuffer, ForTheFile(TextOf(m_nameBuffer)));
        StoreCharacters(m_settingsBuffer[index - 1], TextOf(m_nameBuffer));
        *m_ptAppExtAuxBus = m_settingsBuffer;
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        for (std::size_t entry = 0; entry < kExtAuxSources; ++entry) {
            std::array<char, kExtAuxNameLength + 1> counted{};
            SetText(counted, CharactersOf((*m_ptAppExtAuxBus)[entry]));
            // The default names count from 0 although the panels' index counts from 1, so index 1
            // gets "EX0" and index 96 gets "EX95".
            const std::string def = os::format("EX%d", static_cast<int>(entry));
            msg.result = m_pActuate->BNameStringCheck(counted, msg.bfd.andInit, def.c_str());
            StoreCharacters((*m_ptAppExtAuxBus)[entry], TextOf(counted));
        }
        // The next set copies the whole buffer over the record, so the buffer has to take up the
        // checked names first.
        m_settingsBuffer = *m_ptAppExtAuxBus;
    }
    if (msg.bfd.feedbackUnicast) {
        m_pCommandSender->Send(Route::Sender, AC_ANSWER, m_tCdCo, msg.keyword, m_currentIndex,
                               TextOf(m_nameBuffer));
    }
    if (msg.bfd.feedbackMulticast) {
        for (std::uint8_t index = 1; index <= kExtAuxSources; ++index) {
            if (!m_changedNames[index]) {
                continue;
            }
            m_changedNames.Reset(index);
            // The string is built with a fixed length of four, so a shorter name keeps its zero
            // bytes: "A1" goes out as two characters and two zeros.
            const std::string name((*m_ptAppExtAuxBus)[index - 1].data(), kExtAuxNameLength);
            m_pCommandSender->Send(Route::Panels, AC_ANSWER, m_tCdCo, msg.keyword, index,
                                   std::string_view(name));
        }
    }
}

int CExtAuxBusName::GenerateLine(std::span<char> line)
{
    // Each call gives one line: 0 is the section header, 1 to 96 are the names, and 97 ends the
    // section. The buffer is filled at the header, so all the names come from the table as it
    // stood then.
    const int number = m_currentLine++;
    if (number == kHeaderLine) {
        m_settingsBuffer = *m_ptAppExtAuxBus;
        return PrintLine(line, "[%s]\r\n", GetName());
    }
    if (number > static_cast<int>(kExtAuxSources)) {
        return CLineInterface::kNoMoreLines;
    }
    // A router's names reach the table unchecked.
    const std::string name = ForTheFile(CharactersOf(m_settingsBuffer[number - 1]));
    return PrintLine(line, "%s%d = \"%s\"\r\n", "ExtAuxSourceName", number, name.c_str());
}

void CExtAuxBusName::OnEntryStringNumberedKey(int, int keyNumber, int entry, int, const char* text)
{
    if (kEntryKeys[entry].number != kNameKey) {
        SYSTEM_ERROR("CExtAuxBusName::OnEntryStringNumberedKey  unknown keyCode\n");
        return;
    }
    // Numbers outside 1 to 96 are passed over, which keeps the write inside the buffer. The
    // application does not see the name until DriveMySettings runs.
    if (keyNumber >= 1 && keyNumber <= static_cast<int>(kExtAuxSources)) {
        StoreCharacters(m_settingsBuffer[keyNumber - 1], text);
    }
}

void CExtAuxBusName::DriveMySettings(int appNr)
{
    // Names read for an application other than the current one stay in the buffer and leave the
    // record alone.
    if (appNr == GetApplication()) {
        *m_ptAppExtAuxBus = m_settingsBuffer;
    }
}

}  // namespace mixer
