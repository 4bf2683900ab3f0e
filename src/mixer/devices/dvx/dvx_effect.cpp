/*
 * Keeps the record of one DVx effect: frame counts, timecodes and architecture bytes per channel,
 * plus a name, a number and packed flags. Architecture changes are checked against a fixed table,
 * where the current group values select the row that decides which input values are allowed, so
 * groups have to be set before inputs. Name, flags and line values pass to and from the file
 * headers through separate getters and setters that do no file access themselves. Static helpers
 * build and recognise the file names used in the effects directory, and LoadEmpty writes blank
 * frames to the frame store under the current effect number.
 */
#include "mixer/devices/dvx/dvx_effect.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/devices/dvx/dvx_frame.h"
#include "mixer/devices/dvx/dvx_frame_store.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace mixer {
namespace {

constexpr std::uint8_t kAny = 255;  // an input row byte that any value matches
// Fits the first input pattern of every table row that has one, so it serves as the fallback when
// a group change makes the inputs invalid, and as the filler for unused channels.
constexpr std::uint8_t kInputAlone = 2;
constexpr std::uint8_t kOutputAlone = 1;
constexpr std::uint8_t kOutputGrouped = 0;

// One allowed group architecture and the input architectures that go with it.
struct _TDVxArchitecture
{
    // One byte per channel, each a bit mask of the channels grouped with it: 0 means unused, 1 <<
    // c means channel c stands alone, and 3 in the first two bytes joins channels 0 and 1.
    DVxArch group;
    std::uint8_t numInputs;
    // Only the first numInputs entries count. The rest are zero-filled and must not be compared,
    // because 0 is a real input value and not a wildcard.
    std::array<DVxArch, 4> inputs;
};
// Four group bytes, one count and four patterns of four bytes: 4 + 1 + 16 = 21, so there is no
// padding.
static_assert(sizeof(_TDVxArchitecture) == 21);

constexpr DVxArch kA2{2, kAny, kAny, kAny};
constexpr DVxArch kB2{kAny, 2, kAny, kAny};
constexpr DVxArch kC2{kAny, kAny, 2, kAny};
constexpr DVxArch kD2{kAny, kAny, kAny, 2};

// Groupings without a row are refused: {3, 3, 4, 8} is listed, but {5, 2, 5, 8}, which would join
// channels 0 and 2, is not. In each row the columns with group 0 hold kAny in the input patterns,
// and the other columns hold a definite value.
constexpr std::array<_TDVxArchitecture, 28> s_architectureTab{{
    {{0, 0, 0, 0}, 0, {}},
    {{1, 0, 0, 0}, 1, {kA2}},
    {{0, 2, 0, 0}, 1, {kB2}},
    {{0, 0, 4, 0}, 1, {kC2}},
    {{0, 0, 0, 8}, 1, {kD2}},
    {{1, 2, 0, 0}, 1, {{{2, 2, kAny, kAny}}}},
    {{1, 0, 4, 0}, 1, {{{2, kAny, 2, kAny}}}},
    {{1, 0, 0, 8}, 1, {{{2, kAny, kAny, 2}}}},
    {{0, 2, 4, 0}, 1, {{{kAny, 2, 2, kAny}}}},
    {{0, 2, 0, 8}, 1, {{{kAny, 2, kAny, 2}}}},
    {{0, 0, 4, 8}, 1, {{{kAny, kAny, 2, 2}}}},
    {{1, 2, 4, 0}, 1, {{{2, 2, 2, kAny}}}},
    {{1, 2, 0, 8}, 1, {{{2, 2, kAny, 2}}}},
    {{1, 0, 4, 8}, 1, {{{2, kAny, 2, 2}}}},
    {{0, 2, 4, 8}, 1, {{{kAny, 2, 2, 2}}}},
    {{1, 2, 4, 8}, 1, {{{2, 2, 2, 2}}}},
    {{3, 3, 0, 0}, 2, {{{2, 2, kAny, kAny}, {0, 1, kAny, kAny}}}},
    {{0, 0, 12, 12}, 2, {{{kAny, kAny, 2, 2}, {kAny, kAny, 0, 1}}}},
    {{3, 3, 12, 12}, 4, {{{2, 2, 2, 2}, {0, 1, 2, 2}, {2, 2, 0, 1}, {0, 1, 0, 1}}}},
    {{3, 3, 4, 0}, 2, {{{2, 2, 2, kAny}, {0, 1, 2, kAny}}}},
    {{3, 3, 0, 8}, 2, {{{2, 2, kAny, 2}, {0, 1, kAny, 2}}}},
    {{3, 3, 4, 8}, 2, {{{2, 2, 2, 2}, {0, 1, 2, 2}}}},
    {{1, 0, 12, 12}, 2, {{{2, kAny, 2, 2}, {2, kAny, 0, 1}}}},
    {{0, 2, 12, 12}, 2, {{{kAny, 2, 2, 2}, {kAny, 2, 0, 1}}}},
    {{1, 2, 12, 12}, 2, {{{2, 2, 2, 2}, {2, 2, 0, 1}}}},
    {{7, 7, 7, 0}, 3, {{{2, 2, 2, kAny}, {0, 1, 2, kAny}, {3, 3, 3, kAny}}}},
    {{7, 7, 7, 8}, 3, {{{2, 2, 2, 2}, {0, 1, 2, 2}, {3, 3, 3, 2}}}},
    {{15, 15, 15, 15}, 4, {{{2, 2, 2, 2}, {0, 1, 2, 2}, {2, 2, 0, 1}, {0, 1, 0, 1}}}},
}};

// Needs an exact match of all four bytes. The pointer returned refers to the static table, so it
// stays valid; null means the grouping is not allowed.
const _TDVxArchitecture* FindGroup(const DVxArch& group)
{
    const auto row = std::ranges::find(s_architectureTab, group, &_TDVxArchitecture::group);
    return row == s_architectureTab.end() ? nullptr : &*row;
}

// Wildcards count only on the allowed side: {0, 1, kAny, kAny} accepts {0, 1, 7, 9} but not {1, 0,
// 7, 9}.
bool Matches(const DVxArch& allowed, const DVxArch& values)
{
    for (std::size_t c = 0; c < values.size(); ++c) {
        if (allowed[c] != kAny && allowed[c] != values[c]) {
            return false;
        }
    }
    return true;
}

// Shared by all records, so that no two temporary files of one folder meet.
std::uint32_t s_tempFileCounter = 0;

}  // namespace

CDVxEffect::CDVxEffect()
{
    // Placeholder name until SetEffectNo accepts a number and overwrites it.
    std::snprintf(m_objectName.data(), m_objectName.size(), "DVXEFFECT_XXX");
}

CDVxEffect::CDVxEffect(const CDVxEffect& other) : CDVxEffect()
{
    Copy(other, true);
}

CDVxEffect& CDVxEffect::operator=(const CDVxEffect& other)
{
    Copy(other, true);
    return *this;
}

// The effect number, the object name and the flag bits outside kFileBits survive, so the record
// keeps its identity.
void CDVxEffect::Clear()
{
    for (auto& line : m_lines) {
        line.Clear();
    }
    m_effectName.reset();
    m_hasFile = 0;
    m_flags &= static_cast<std::uint8_t>(~_FileFlags::kFileBits);
}

// Without withNumber the target keeps its own number and object name and takes over only the
// contents. Unlike the file header setter, this copies all flag bits, not just those in kFileBits.
void CDVxEffect::Copy(const CDVxEffect& source, bool withNumber)
{
    if (&source == this) {
        return;
    }
    m_lines = source.m_lines;
    if (withNumber) {
        SetEffectNo(source.m_effectNo);
    }
    SetEffectName(source.m_effectName.get());
    m_hasFile = source.m_hasFile;
    m_flags = source.m_flags;
}

// A number above kDVxWorkBuffer is ignored without notice and the old one stays; kDVxWorkBuffer
// itself is accepted. The object name is rebuilt here to stay in step, so 7 gives DVXEFFECT_007.
void CDVxEffect::SetEffectNo(std::uint32_t effectNo)
{
    if (effectNo > kDVxWorkBuffer) {
        return;
    }
    m_effectNo = static_cast<std::uint8_t>(effectNo);
    std::snprintf(m_objectName.data(), m_objectName.size(), "DVXEFFECT_%-3.3d", m_effectNo);
}

void CDVxEffect::SetEffectName(const char* name)
{
    m_effectName = name == nullptr ? nullptr : NewStr(name);
}

const CDVxLine* CDVxEffect::Line(std::uint8_t channel) const
{
    return channel < kDVxChannels ? &m_lines[channel] : nullptr;
}

CDVxLine* CDVxEffect::Line(std::uint8_t channel)
{
    return channel < kDVxChannels ? &m_lines[channel] : nullptr;
}

// An unknown channel reports 1 frame, not 0.
std::uint32_t CDVxEffect::GetNumFrames(std::uint8_t channel) const
{
    const CDVxLine* line = Line(channel);
    return line != nullptr ? line->nFrames : 1;
}

void CDVxEffect::SetNumFrames(std::uint8_t channel, std::uint32_t frames)
{
    if (CDVxLine* line = Line(channel)) {
        line->nFrames = frames;
    }
}

// True means the stored value really changed. False covers both an equal value and an unknown
// channel, so it can't be used to test whether the channel exists.
bool CDVxEffect::SetNumFramesCheckModified(std::uint8_t channel, std::uint32_t frames)
{
    CDVxLine* line = Line(channel);
    if (line == nullptr || line->nFrames == frames) {
        return false;
    }
    line->nFrames = frames;
    return true;
}

void CDVxEffect::GetTimecodeStartEnd(std::uint8_t channel, std::uint32_t& start, std::uint32_t& end) const
{
    const CDVxLine* line = Line(channel);
    start = line != nullptr ? line->tcStart : 0;
    end = line != nullptr ? line->tcEnd : 0;
}

void CDVxEffect::SetTimecodeStartEnd(std::uint8_t channel, std::uint32_t start, std::uint32_t end)
{
    if (CDVxLine* line = Line(channel)) {
        line->tcStart = start;
        line->tcEnd = end;
    }
}

bool CDVxEffect::SetTimecodeStartEndCheckModified(std::uint8_t channel, std::uint32_t start,
                                                  std::uint32_t end)
{
    CDVxLine* line = Line(channel);
    if (line == nullptr || (line->tcStart == start && line->tcEnd == end)) {
        return false;
    }
    line->tcStart = start;
    line->tcEnd = end;
    return true;
}

std::uint8_t CDVxEffect::GetPlaybackMode() const
{
    return static_cast<std::uint8_t>((m_flags & _FileFlags::kPlaybackMode) >> _FileFlags::kPlaybackModeShift);
}

void CDVxEffect::SetPlaybackMode(std::uint8_t mode)
{
    // The mask is applied after the shift, so a mode too large for its field loses its upper bits
    // instead of spilling into neighbouring flags.
    m_flags =
        static_cast<std::uint8_t>((m_flags & ~_FileFlags::kPlaybackMode) |
                                  ((mode << _FileFlags::kPlaybackModeShift) & _FileFlags::kPlaybackMode));
}

void CDVxEffect::SetDeleteProtect(std::uint8_t flag)
{
    // The flag is masked, not tested for non-zero: it has to carry the kDeleteProtect bit itself,
    // and its other bits are dropped.
    m_flags = static_cast<std::uint8_t>((m_flags & ~_FileFlags::kDeleteProtect) |
                                        (flag & _FileFlags::kDeleteProtect));
}

std::uint8_t CDVxEffect::GetArchitectureGroup(std::uint8_t channel) const
{
    return channel < kDVxArchChannels ? m_lines[channel].archGroup : 0;
}

std::uint8_t CDVxEffect::GetArchitectureInput(std::uint8_t channel) const
{
    return channel < kDVxArchChannels ? m_lines[channel].archInput : 0;
}

std::uint8_t CDVxEffect::GetArchitectureOutput(std::uint8_t channel) const
{
    return channel < kDVxArchChannels ? m_lines[channel].archOutput : 0;
}

std::uint8_t CDVxEffect::GetArchitectureGlobal(std::uint8_t channel) const
{
    return channel < kDVxArchChannels ? m_lines[channel].archGlobal : 0;
}

int CDVxEffect::GetArchitectureGroup(DVxArch& values) const
{
    values = Groups();
    return kDVxArchChannels;
}

int CDVxEffect::GetArchitectureInput(DVxArch& values) const
{
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        values[c] = m_lines[c].archInput;
    }
    return kDVxArchChannels;
}

int CDVxEffect::GetArchitectureOutput(DVxArch& values) const
{
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        values[c] = m_lines[c].archOutput;
    }
    return kDVxArchChannels;
}

int CDVxEffect::GetArchitectureGlobal(DVxArch& values) const
{
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        values[c] = m_lines[c].archGlobal;
    }
    return kDVxArchChannels;
}

DVxArch CDVxEffect::Groups() const
{
    DVxArch groups{};
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        groups[c] = m_lines[c].archGroup;
    }
    return groups;
}

bool CDVxEffect::IsChannelUsed(std::uint8_t channel) const
{
    if (channel < kDVxArchChannels) {
        return m_lines[channel].archGroup != 0;
    }
    // The global channel has no group of its own here; it counts as used as soon as one of the
    // architecture channels has a non-zero archGlobal.
    if (channel == kDVxGlobalChannel) {
        return std::any_of(m_lines.begin(), m_lines.begin() + kDVxArchChannels,
                           [](const CDVxLine& line) { return line.archGlobal != 0; });
    }
    return false;
}

bool CDVxEffect::IsArchitectureGroupValid(const DVxArch& values)
{
    return FindGroup(values) != nullptr;
}

// Checks the given inputs against the groups stored now, not against groups about to be set. With
// all groups 0 the row has no patterns, so every input is refused.
bool CDVxEffect::IsArchitectureInputValid(const DVxArch& values) const
{
    const _TDVxArchitecture* row = FindGroup(Groups());
    if (row == nullptr) {
        return false;
    }
    return std::any_of(row->inputs.begin(), row->inputs.begin() + row->numInputs,
                       [&values](const DVxArch& allowed) { return Matches(allowed, values); });
}

bool CDVxEffect::IsArchitectureInputValid() const
{
    DVxArch inputs{};
    GetArchitectureInput(inputs);
    return IsArchitectureInputValid(inputs);
}

bool CDVxEffect::IsArchitectureOutputValid(const DVxArch& /*values*/)
{
    return true;
}

bool CDVxEffect::IsArchitectureGlobalValid(const DVxArch& /*values*/)
{
    return true;
}

// Either the whole grouping is accepted or nothing changes. Going from {3, 3, 0, 0} with inputs
// {0, 1, 2, 2} to {1, 2, 0, 0} sets the first two outputs to kOutputAlone; the inputs then fail
// {2, 2, kAny, kAny}, so all four return to 2.
bool CDVxEffect::SetArchitectureGroup(const DVxArch& values)
{
    if (!IsArchitectureGroupValid(values)) {
        return false;
    }
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        CDVxLine& line = m_lines[c];
        // A channel whose group stays the same keeps the output value it had, even if that was set
        // by hand.
        if (line.archGroup == values[c]) {
            continue;
        }
        // The channel's own bit and no other means it stands alone. A change to 0 matches neither
        // branch and leaves archOutput as it was.
        if (values[c] == (1u << c)) {
            line.archOutput = kOutputAlone;
        } else if (values[c] != 0) {
            line.archOutput = kOutputGrouped;
        }
        line.archGroup = values[c];
    }
    // Has to follow the loop, since the check reads the new groups from m_lines. Inputs that still
    // fit are kept: {2, 2, 2, 2} survives a change from {1, 2, 4, 8} to {3, 3, 4, 8}.
    if (!IsArchitectureInputValid()) {
        for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
            m_lines[c].archInput = kInputAlone;
        }
    }
    return true;
}

bool CDVxEffect::SetArchitectureInput(const DVxArch& values)
{
    if (!IsArchitectureInputValid(values)) {
        return false;
    }
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        // The table accepts any value for an unused channel, so it is stored as kInputAlone
        // instead of whatever the caller passed.
        m_lines[c].archInput = m_lines[c].archGroup != 0 ? values[c] : kInputAlone;
    }
    return true;
}

bool CDVxEffect::SetArchitectureOutput(const DVxArch& values)
{
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        m_lines[c].archOutput = values[c];
    }
    return true;
}

bool CDVxEffect::SetArchitectureGlobal(const DVxArch& values)
{
    for (std::uint8_t c = 0; c < kDVxArchChannels; ++c) {
        m_lines[c].archGlobal = values[c];
    }
    return true;
}

void CDVxEffect::GetFileEffectHeader(_TDVxFileEffectHeader& header) const
{
    header = _TDVxFileEffectHeader{};
    // The header was zeroed and the last byte is never written, so a name that is too long is cut
    // but still terminated.
    std::strncpy(header.effectName.data(), GetEffectName(), header.effectName.size() - 1);
    header.flags = m_flags & _FileFlags::kFileBits;
}

void CDVxEffect::SetFileEffectHeader(const _TDVxFileEffectHeader& header)
{
    // Works on a copy because the header is const and its name may fill every byte; the forced
    // terminator keeps SetEffectName from reading past the array.
    std::array<char, kDVxEffectNameBytes> name = header.effectName;
    name.back() = '\0';
    SetEffectName(name.data());
    // Only the bits in kFileBits come from the header; the others keep their present state.
    m_flags = static_cast<std::uint8_t>((m_flags & ~_FileFlags::kFileBits) |
                                        (header.flags & _FileFlags::kFileBits));
}

void CDVxEffect::GetFileLineHeader(std::uint8_t channel, _TDVxFileLineHeader& header) const
{
    header = _TDVxFileLineHeader{};
    header.archGroup = GetArchitectureGroup(channel);
    header.archInput = GetArchitectureInput(channel);
    header.archOutput = GetArchitectureOutput(channel);
    header.archGlobal = GetArchitectureGlobal(channel);
    header.numFrames = GetNumFrames(channel);
}

// Stores the bytes without consulting the architecture table and leaves tcStart and tcEnd alone.
// An unknown channel is ignored.
void CDVxEffect::SetFileLineHeader(std::uint8_t channel, const _TDVxFileLineHeader& header)
{
    CDVxLine* line = Line(channel);
    if (line == nullptr) {
        return;
    }
    line->archGroup = header.archGroup;
    line->archInput = header.archInput;
    line->archOutput = header.archOutput;
    line->archGlobal = header.archGlobal;
    line->nFrames = header.numFrames;
}

std::string CDVxEffect::GetFilename(const CDVxFrameStore& store, std::uint32_t effectNo)
{
    // The directory is joined without a separator, so it must already end in one. Effect 7 becomes
    // effct007.dvx.
    return os::format("%seffct%-3.3u.dvx", store.GetEffectsDirectory().c_str(), effectNo);
}

std::string CDVxEffect::GetTempFilename(const CDVxFrameStore& store)
{
    // Eight hex digits plus the extension give the 12 characters that IsTempFilename expects; the
    // first name of a run is 00000000.tmp.
    return os::format("%s%-8.8x.tmp", store.GetEffectsDirectory().c_str(), s_tempFileCounter++);
}

std::string CDVxEffect::GetSwapFilename(const CDVxFrameStore& store, std::uint32_t first,
                                        std::uint32_t second)
{
    // Both numbers must stay below 1000, or the name outgrows the 11 characters that
    // IsSwapFilename accepts.
    return os::format("%ss%-3.3u%-3.3u.tmp", store.GetEffectsDirectory().c_str(), first, second);
}

namespace {

// Empty text passes, so callers check the length first. The cast to unsigned char matters because
// the cctype functions are undefined for negative values.
bool AllDigits(std::string_view text, bool hex)
{
    return std::all_of(text.begin(), text.end(), [hex](char c) {
        const int digit = static_cast<unsigned char>(c);
        return (hex ? std::isxdigit(digit) : std::isdigit(digit)) != 0;
    });
}

}  // namespace

bool CDVxEffect::IsTempFilename(std::string_view name)
{
    return name.size() == 12 && name.substr(8) == ".tmp" && AllDigits(name.substr(0, 8), true);
}

// Takes a bare name without directory. For s012007.tmp it yields 12 and 7; two equal numbers are
// refused, though first and second have been written by then. On a wrong pattern they stay
// untouched.
bool CDVxEffect::IsSwapFilename(std::string_view name, unsigned& first, unsigned& second)
{
    if (name.size() != 11 || name[0] != 's' || name.substr(7) != ".tmp" ||
        !AllDigits(name.substr(1, 6), false)) {
        return false;
    }
    // The digits were checked above, so stoul cannot throw here, and it reads base 10 despite
    // leading zeros.
    first = static_cast<unsigned>(std::stoul(std::string(name.substr(1, 3))));
    second = static_cast<unsigned>(std::stoul(std::string(name.substr(4, 3))));
    return first != second;
}

// The effect number must be set beforehand, because it selects the start frame in the store and is
// stamped into each frame header. Every channel, the global one included, gets one frame that is
// otherwise zero.
void CDVxEffect::LoadEmpty(CDVxFrameStore& store)
{
    SetEffectName("");
    m_flags &= static_cast<std::uint8_t>(~_FileFlags::kFileBits);
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        m_lines[c].Clear();
        _TDVxFrame frame{};
        frame.header.effectNo = m_effectNo;
        store.WriteDVxFrames(c, store.GetStartFrameAbsolute(m_effectNo, c), 1, &frame);
    }
    if (GetDebugLevel() != 0) {
        DebugPrint("DVxEffect %d loaded (empty)\n", m_effectNo);
    }
}

bool CDVxEffect::OnShowState()
{
    os::printf("******* CDVxEffect *******\n");
    os::printf("this          : %p\n", static_cast<void*>(this));
    os::printf("effectName    : %s\n", GetEffectName());
    os::printf("effectNo      : %d\n", m_effectNo);
    os::printf("hasFile       : %d\n", m_hasFile);
    os::printf("deleteProtect : %d\n", IsDeleteProtected() ? 1 : 0);
    os::printf("playbackMode  : %d\n", GetPlaybackMode());
    os::printf("ch# archGrp archInp archOutp archGlob used nFrames tcStart  tcEnd\n");
    for (std::uint8_t c = 0; c < kDVxChannels; ++c) {
        const CDVxLine& line = m_lines[c];
        // The architecture columns go through the getters, which return 0 for channels from
        // kDVxArchChannels on, whatever the line itself holds.
        os::printf("%d   0x%-2.2x    0x%-2.2x    0x%-2.2x     0x%-2.2x     %s  %-6.6u  %-8.8x %-8.8x\n", c,
                   GetArchitectureGroup(c), GetArchitectureInput(c), GetArchitectureOutput(c),
                   GetArchitectureGlobal(c), IsChannelUsed(c) ? "yes" : "no ", line.nFrames, line.tcStart,
                   line.tcEnd);
    }
    os::printf("**************************\n");
    return true;
}

}  // namespace mixer
