/*
 * Keeps numbered sets of scaler fields, each with a comment, and answers the keywords that check,
 * default or describe them. Scalers save and recall through it by copying both records whole.
 * Keywords, copies and prints work on the state behind m_ptSettings, which Init must bind first.
 * The lines of the application file are written from and parsed into m_tSetBuffer instead. Sets
 * count from 0 in messages and from 1 in the names of the file keys.
 */
#include "mixer/video/picture/scaler/scaler_settings.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

#include <algorithm>
#include <vector>

namespace mixer {
namespace {

using Kw = ScalerSetsKeyword;

// Each set has two keys, and so two lines: its values, then its comment.
constexpr int kKeysPerSet = 2;
constexpr int kKeyCount = kKeysPerSet * SCALER_SETTING_COUNT;

// Even entries are values and odd ones comments. Entry 5 is the comment of set index 2, since 5 /
// 2 is 2 with a remainder of 1.
bool IsCommentKey(int entry)
{
    return entry % kKeysPerSet != 0;
}

std::span<const EntryKey> EntryKeys()
{
    // Static, because the keys hold pointers into these arrays and are used long after this
    // function returns.
    static std::array<std::array<char, 24>, kKeyCount> names;
    static const auto keys = [] {
        std::array<EntryKey, kKeyCount> list;
        for (int entry = 0; entry < kKeyCount; ++entry) {
            const bool comment = IsCommentKey(entry);
            // Entry 4 becomes "Set03" and entry 5 "Comment03".
            std::snprintf(names[entry].data(), names[entry].size(), "%s%02d", comment ? "Comment" : "Set",
                          entry / kKeysPerSet + 1);
            list[entry] = {CAppSettingsDriver::kSection, names[entry].data(), entry + 1, 1,
                           comment ? EParameterType::String : EParameterType::Signed16Bit};
        }
        return list;
    }();
    return keys;
}

// A comment stands between quotes on one line of the application file, and must not be able to end either.
std::string SafeComment(std::string_view text)
{
    std::string safe(text);
    // Replaces and does not remove, so the length stays the same: say "hi" becomes say _hi_. Bytes
    // above 127 are caught whether char is signed or not, as they are then either below the space
    // or above the tilde.
    std::ranges::replace_if(
        safe, [](char c) { return c < ' ' || c > '~' || c == '"'; }, '_');
    return safe;
}

// Writes one byte of length and then the text, so "Cam" takes four bytes, the first of them 3. One
// byte can count up to 255 characters.
void AppendCounted(std::vector<std::uint8_t>& bytes, std::string_view text)
{
    bytes.push_back(static_cast<std::uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

}  // namespace

constinit const KeywordTable<CScalerSettings> CScalerSettings::kwFuncScaler{
    {Kw::Null, Setting::None},
    {Kw::CheckAndInit, Setting::Application, &CScalerSettings::KwCheckAndInit},
    {Kw::SettingDefault, Setting::Application, &CScalerSettings::KwSettingDefault},
    {Kw::SettingComment, Setting::Application, &CScalerSettings::KwSettingComment},
    {Kw::AllSettingComments, Setting::None, &CScalerSettings::KwAllSettingComments},
    {Kw::Last, Setting::None},
};

CScalerSettings::CScalerSettings() : CScalerSection("CScalerSettings", EntryKeys())
{
    UseKeywords(kwFuncScaler);
    // Until a message names a set, the answers refer to set 0.
    defaultSetNumber = 0;
    commentSetNumber = 0;
}

bool CScalerSettings::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    const bool stored = BindState(m_ptSettings, CApplicationState::GetInstance(), cdCo, "ScalerSettings");
    ASSERT_TEXT(stored, "m_ptSettings != NULL");
    return true;
}

Setting CScalerSettings::KeywordType(int keyword) const
{
    // Numbers beyond this class's own last keyword, up to the general limit, are reported as
    // having no setting.
    const bool unused = keyword > m_lastKeyword && keyword <= GetLastKeyword();
    return unused ? Setting::None : CVideoObject::KeywordType(keyword);
}

void CScalerSettings::ParseMessage(CVideoObjectMsg& msg)
{
    if (CVideoObject::Traces(1)) {
        os::printf("CScalerSettings::ParseMessage() : co=0x%-2.2x kw=0x%-2.2x (max: %x)\n", m_tCdCo.co,
                   msg.keyword, m_lastKeyword);
    }
    CVideoObject::ParseMessage(msg);
}

bool CScalerSettings::SaveSettings(std::uint8_t number, ScalerRecords from)
{
    if (number >= SCALER_SETTING_COUNT) {
        return false;
    }
    // Copies both records as they stand, with no check of the values.
    m_ptSettings->m_sets[number] = {from.application, from.operational};
    return true;
}

bool CScalerSettings::RecallSettings(std::uint8_t number, ScalerRecords to) const
{
    // Refused before anything is written, so the caller's records are untouched when this returns
    // false.
    if (number >= SCALER_SETTING_COUNT) {
        return false;
    }
    to.application = m_ptSettings->m_sets[number].application;
    to.operational = m_ptSettings->m_sets[number].operational;
    return true;
}

bool CScalerSettings::SetComment(std::uint8_t number, std::string_view text)
{
    if (number >= SCALER_SETTING_COUNT) {
        return false;
    }
    // Cleaned before it is stored, so the answers to panels show the same text as the file.
    SetText(m_ptSettings->m_comments[number], SafeComment(text));
    return true;
}

bool CScalerSettings::CheckOrInitSettings(std::uint8_t number, bool andInit)
{
    if (number >= SCALER_SETTING_COUNT) {
        return false;
    }
    auto& comment = m_ptSettings->m_comments[number];
    if (andInit) {
        // Cleared whole, so nothing of the old text is left behind a shorter one.
        comment = {};
    }
    // The set converts to a pair of references, so the check corrects it in place. With init and
    // all groups, both records are cleared before the defaults go in.
    CheckScalerFields(m_ptSettings->m_sets[number], ScalerGroup::All, andInit);
    m_pActuate->BNameStringCheck(comment, andInit, "");
    return true;
}

// Reports no result, so that one bad value never costs all the sets.
void CScalerSettings::KwCheckAndInit(CVideoObjectMsg& msg)
{
    Trace("KwCheckAndInit\n");
    // Without the check bit the loop does not run at all. With it, each set is checked, or given
    // its defaults if init is asked for too.
    for (std::uint8_t number = 0; msg.bfd.check && number < SCALER_SETTING_COUNT; ++number) {
        CheckOrInitSettings(number, msg.bfd.andInit);
    }
}

void CScalerSettings::KwSettingDefault(CVideoObjectMsg& msg)
{
    Trace("KwDelete\n");
    if (msg.IsSet()) {
        // The highest number is one below the count. A refused number ends the handler without an
        // answer.
        if (!Index{defaultSetNumber, SCALER_SETTING_COUNT - 1}.Apply(msg, m_tCdCo)) {
            return;
        }
        // Resets the named set's values and also empties its comment.
        CheckOrInitSettings(defaultSetNumber, true);
        MarkFeedback(msg);
    }
    Answer(msg, defaultSetNumber);
}

// A read names its set too.
void CScalerSettings::KwSettingComment(CVideoObjectMsg& msg)
{
    if (msg.bfd.actuate) {
        ByteReader reader = msg.Reader();
        const std::uint8_t number = reader.U8();
        // A set carries the number, a length byte and that many characters, while a read carries
        // the number only.
        const ByteSpan text = msg.IsSet() ? reader.Bytes(reader.U8()) : ByteSpan();
        // Tested before commentSetNumber changes, so a short message or a bad number leaves the
        // last choice in place and gets no answer.
        if (!reader.Ok() || number >= SCALER_SETTING_COUNT) {
            return;
        }
        commentSetNumber = number;
        if (msg.IsSet()) {
            SetComment(number, std::string(text.begin(), text.end()));
            MarkFeedback(msg);
        }
    }
    // Messages that do not actuate skip the block above and get the comment of the set last named.
    std::vector<std::uint8_t> comment;
    AppendCounted(comment, TextOf(m_ptSettings->m_comments[commentSetNumber]));
    Answer(msg, commentSetNumber, comment);
}

void CScalerSettings::KwAllSettingComments(CVideoObjectMsg& msg)
{
    std::vector<std::uint8_t> comments;
    // The comments follow each other in set order, without their numbers. The length in front of
    // each lets the receiver tell them apart, even when one is empty.
    for (const auto& comment : m_ptSettings->m_comments) {
        AppendCounted(comments, TextOf(comment));
    }
    Answer(msg, comments);
}

std::string CScalerSettings::SettingsLine(int number)
{
    // An empty line tells GenerateLine that the section is complete.
    if (number >= kKeyCount) {
        return {};
    }
    const int set = number / kKeysPerSet;
    const std::string value = IsCommentKey(number)
                                  ? '"' + SafeComment(TextOf(m_tSetBuffer.m_comments[set])) + '"'
                                  : ScalerLineOf(m_tSetBuffer.m_sets[set], ScalerSetLineFields());
    return os::format("%s = %s", m_entryKeyTab[number].name, value.c_str());
}

void CScalerSettings::OnEntryInt(int, int entry, int parameter, int value)
{
    TraceEntry(entry, value);
    Trace("  keyCode = %i\n", m_entryKeyTab[entry].number);
    // A number under a comment key is reported and dropped.
    if (IsCommentKey(entry)) {
        SYSTEM_ERROR("CScalerSettings::OnEntryInt unknown keyCode\n");
    } else if (parameter >= std::ssize(ScalerSetLineFields())) {
        SYSTEM_ERROR("CScalerSettings::OnEntryInt unknown parameterIndex\n");
    } else {
        // The position in the line picks the field: entry 4 with parameter 15 is Zoom in set index
        // 2. Put stores the number unchecked, and only in the buffer.
        ScalerSetLineFields()[parameter].Put(m_tSetBuffer.m_sets[entry / kKeysPerSet], value);
    }
}

void CScalerSettings::OnEntryString(int section, int entry, int parameter, const char* text)
{
    CScalerSection::OnEntryString(section, entry, parameter, text);
    // The converse of OnEntryInt: text belongs to comment keys only, and under a set's key it is
    // reported and dropped.
    if (IsCommentKey(entry)) {
        SetText(m_tSetBuffer.m_comments[entry / kKeysPerSet], SafeComment(text));
    } else {
        SYSTEM_ERROR("CScalerSettings::OnEntryString unknown keyCode\n");
    }
}

void CScalerSettings::OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value)
{
    CScalerSection::OnEntryIntNumberedKey(section, keyNumber, entry, parameter, value);
    // The section has plain keys only, so any numbered key is traced and then reported.
    SYSTEM_ERROR("CScalerSettings::OnEntryInt unknown keyCode\n");
}

bool CScalerSettings::OnShowState()
{
    os::printf("******* CScalerSettings *******\n");
    for (int number = 0; number < SCALER_SETTING_COUNT; ++number) {
        // Prints the state and not the buffer, and counts from 0, so "Set 0" here is Set01 in the
        // file.
        os::printf("Set %d : \"%s\"\n", number,
                   SafeComment(TextOf(m_ptSettings->m_comments[number])).c_str());
        PrintScalerFields(m_ptSettings->m_sets[number]);
    }
    os::printf("*******************************\n");
    return true;
}

}  // namespace mixer
