// The actuator's operations on names. Both stored forms hold one character less than their buffer.
#include "mixer/core/actuation/actuate.h"

#include "mixer/base/logging/error_box.h"

#include <algorithm>
#include <functional>
#include <string>

namespace mixer {
namespace {

// Must itself be printable and not blank, and only one character long, so that it fits wherever
// IsRejected() can be true.
constexpr std::string_view kForBlank = "?";

// Counted has the length in its first byte and no terminator; Terminated ends with a zero byte.
enum class Form
{
    Counted,
    Terminated
};

// Plain ASCII, whatever the locale. Bytes from 0x80 fail one of the two comparisons whether char
// is signed or not.
bool IsPrintable(char character)
{
    return character >= ' ' && character <= '~';
}

// Unprintable characters count as blank here, although they would be stored as '_'. An empty text
// is blank as well.
bool IsBlank(std::string_view text)
{
    return std::ranges::none_of(text,
                                [](char character) { return IsPrintable(character) && character != ' '; });
}

// The buffer must not be empty, or the subtraction wraps round. The limit of 255 comes from the
// length byte but holds for both forms.
std::string_view CutToFit(std::string_view text, std::span<char> buffer)
{
    return text.substr(0, std::min<std::size_t>(buffer.size() - 1, UINT8_MAX));
}

// True when the text went in as it was.
bool Store(std::span<char> buffer, Form form, std::string_view text)
{
    std::string name(CutToFit(text, buffer));
    std::ranges::replace_if(name, std::not_fn(IsPrintable), '_');
    // Compared with the whole text, so a cut counts as a change. Callers that accept a cut shorten
    // the text before the call.
    const bool unchanged = name == text;
    if (form == Form::Counted) {
        buffer[0] = static_cast<char>(name.size());
        std::ranges::copy(name, buffer.begin() + 1);
    } else {
        // Copies the terminator too; the cut has left room for it.
        std::copy_n(name.c_str(), name.size() + 1, buffer.begin());
    }
    return unchanged;
}

// Judged after the cut: four spaces and "Cam" in a buffer of 5 would leave only the spaces, and
// are rejected. A buffer of one byte has no room for a replacement, so nothing is rejected there.
bool IsRejected(std::string_view text, std::span<char> buffer, Blank blank)
{
    return blank == Blank::Rejected && buffer.size() > 1 && IsBlank(CutToFit(text, buffer));
}

bool ApplyName(std::span<char> dest, Form form, std::string_view text, EArgClass ac, Blank blank)
{
    // Each class that gets past this line writes the name, a step as much as a set.
    if (dest.empty() || ac == AC_READ) {
        return false;
    }
    Store(dest, form, IsRejected(text, dest, blank) ? kForBlank : text);
    return true;
}

// The stored characters; one too many where the length byte or the terminator is out of place.
std::string Load(std::span<char> buffer, Form form)
{
    const std::string_view all(buffer.data(), buffer.size());
    if (form == Form::Terminated) {
        return std::string(all.substr(0, all.find('\0')));
    }
    // Read as unsigned, or a damaged length such as 200 could turn negative.
    const auto length = static_cast<std::uint8_t>(all[0]);
    // With a buffer of 9 and a length byte of 9, the 8 characters get a space added. Store() then
    // has to cut the name, which makes the check return CHK_NOK.
    return std::string(all.substr(1, length)) + (length >= all.size() ? " " : "");
}

int CheckName(std::span<char> name, Form form, bool init, const char* def, Blank blank)
{
    if (!ASSERT_TEXT(!name.empty(), "FALSE")) {
        return CHK_NOK;
    }
    std::string fallback = def != nullptr ? def : std::string(name.size() - 1, '.');
    if (blank == Blank::Rejected && !ASSERT_TEXT(def != nullptr && *def != '\0', "FALSE")) {
        fallback = kForBlank;
    }
    if (init) {
        // Cut beforehand, so a default that is too long is still CHK_INIT_OK; an unprintable
        // character in it is not.
        return Store(name, form, CutToFit(fallback, name)) ? CHK_INIT_OK : CHK_INIT_NOK;
    }
    // A blank name is no damage: it takes the default, and the check is that of the default.
    const std::string stored = Load(name, form);
    if (IsRejected(stored, name, blank)) {
        return Store(name, form, CutToFit(fallback, name)) ? CHK_OK : CHK_NOK;
    }
    // A damaged name is mended, not replaced by the default: "Cam" followed by a control character
    // becomes "Cam_" with CHK_NOK.
    return Store(name, form, stored) ? CHK_OK : CHK_NOK;
}

}  // namespace

bool CActuate::BNamePCString(std::span<char> dest, std::string_view text, EArgClass ac, Blank blank)
{
    return ApplyName(dest, Form::Counted, text, ac, blank);
}

bool CActuate::BNameCCString(std::span<char> dest, std::string_view text, EArgClass ac, Blank blank)
{
    return ApplyName(dest, Form::Terminated, text, ac, blank);
}

bool CActuate::BNameString(std::span<char> dest, ByteSpan value, EArgClass ac, Blank blank)
{
    if (IgnoresAnswer(ac, __func__) || !ASSERT_TEXT(!dest.empty(), "FALSE")) {
        return false;
    }
    ByteReader reader(value);
    const ByteSpan characters = reader.Bytes(reader.U8());
    // Tested before the characters are used: a length byte that promises more than the message
    // holds must not change the name.
    if (!reader.Ok() || ac == AC_READ) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(characters.data()), characters.size());
    // Only notes the blank name; ApplyName() still stores the replacement.
    ASSERT_TEXT(!IsRejected(text, dest, blank), "FALSE");
    return ApplyName(dest, Form::Counted, text, ac, blank);
}

int CActuate::BNameStringCheck(std::span<char> name, bool init, const char* def, Blank blank)
{
    return CheckName(name, Form::Counted, init, def, blank);
}

int CActuate::BNameCStringCheck(std::span<char> name, bool init, const char* def, Blank blank)
{
    return CheckName(name, Form::Terminated, init, def, blank);
}

}  // namespace mixer
