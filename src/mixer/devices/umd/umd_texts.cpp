// What each display shows: its text and which of its characters blink.
#include <algorithm>

#include "mixer/base/counted_name.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/devices/umd/umd.h"
#include "mixer/video/sources/video_input.h"

namespace mixer {
namespace {

constexpr std::size_t kTextLength = 8;
constexpr std::uint8_t kBankOutput = 0xFF;
constexpr std::size_t kKeyers = 4;
constexpr std::uint8_t kMoving = _TUmdTransiStatus::kMoving;

// Components in the records of a bank, from component 1.
constexpr std::size_t kBackground = 0;
constexpr std::size_t kFirstKeyer = 2;

std::array<std::uint8_t, kKeyers> KeyerStates(const std::array<std::uint8_t, 9>& states)
{
    std::array<std::uint8_t, kKeyers> keyers{};
    std::copy_n(states.begin() + kFirstKeyer, kKeyers, keyers.begin());
    return keyers;
}

}  // namespace

CUmd::Text CUmd::Fixed(const char* text)
{
    Text fixed;
    std::copy_n(text, kTextLength, fixed.characters.begin());
    return fixed;
}

CUmd::Text CUmd::SourceText(_TVideoInputNumber source) const
{
    Text text;
    if (source.input == kBankOutput) {
        if (const auto name = GetExtendedInputIdent(source.tCdCo.cd, source.tCdCo.co, source.keyword)) {
            std::ranges::copy(*name, text.characters.begin());
        }
        return text;
    }
    if (const CVideoInput* input = FindVideoInput(source.input)) {
        const std::string_view ident = input->GetCurrentIdent();
        text.characters.fill('\0');
        ident.substr(0, kTextLength).copy(text.characters.data(), kTextLength);
        text.limit = std::min(ident.size(), kTextLength);
    }
    return text;
}

// The source's short name, then '-' and the keyers on air in the order of their priorities.
CUmd::Text CUmd::KeyListText(_TVideoInputNumber source, const std::array<std::uint8_t, 4>& keyers,
                             std::uint8_t background, const std::array<std::uint8_t, 4>& priorities,
                             bool blinkAll, std::uint8_t& blink) const
{
    Text text;
    Candidate& c = text.characters;
    const CVideoInput* input = source.input != kBankOutput ? FindVideoInput(source.input) : nullptr;
    if (background == kMoving) {
        std::copy_n("BGND    ", kTextLength, c.begin());
    } else if (input == nullptr) {
        std::copy_n("....", 4, c.begin());
        c[4] = '\0';
    } else {
        const std::string_view ident = input->GetIdent();
        for (std::size_t i = 0; i < 4; ++i) {
            c[i] = i < ident.size() ? ident[i] : ' ';
        }
    }

    // A priority outside 0 to 3 names no slot; such a keyer is left out.
    std::array<int, kKeyers> slots{-1, -1, -1, -1};
    int count = 0;
    bool anyMoving = false;
    for (std::size_t n = 0; n < kKeyers; ++n) {
        if (keyers[n] == 0) {
            continue;
        }
        ++count;
        anyMoving = anyMoving || keyers[n] == kMoving;
        if (priorities[n] < kKeyers) {
            slots[priorities[n]] = static_cast<int>(n);
        }
    }
    if (count == 0) {
        return text;
    }
    c[4] = '-';
    if (count == static_cast<int>(kKeyers)) {
        std::copy_n("all", 3, c.begin() + 5);
        if (blinkAll && anyMoving) {
            blink |= 0xE0;
        }
        return text;
    }
    std::size_t position = 5;
    for (const int n : slots) {
        if (n < 0 || position >= kTextLength) {
            continue;
        }
        c[position] = static_cast<char>('1' + n);
        if (keyers[static_cast<std::size_t>(n)] == kMoving) {
            blink |= static_cast<std::uint8_t>(1U << position);
        }
        ++position;
    }
    return text;
}

CUmd::Text CUmd::ProgramText(std::uint8_t bank, std::uint8_t& blink) const
{
    const _TUmdTransiStatus& status = m_transiStatus[bank];
    const _TVideoInputNumber program = m_busCrosspoint[bank][0];
    if (status.pgmConnector == 1) {
        return Fixed("ME-Clean");
    }
    if (status.comp7On != 0) {
        return Fixed("  FTB   ");
    }
    if (status.transitionOn != 0) {
        return KeyListText(program, KeyerStates(status.componentState), status.componentState[kBackground],
                           status.keyPriority, true, blink);
    }
    return SourceText(program);
}

CUmd::Text CUmd::PreviewText(std::uint8_t bank, std::uint8_t& blink) const
{
    const _TUmdTransiStatus& status = m_transiStatus[bank];
    const std::uint8_t mode = status.previewMode;
    constexpr std::array<const char*, 4> kKeyPreviews{" KEY 1  ", " KEY 2  ", " KEY 3  ", " KEY 4  "};
    constexpr std::array<const char*, 4> kKeyOnlys{" key 1  ", " key 2  ", " key 3  ", " key 4  "};
    constexpr std::array<const char*, 4> kAkas{" AKA 1  ", " AKA 2  ", " AKA 3  ", " AKA 4  "};
    constexpr std::array<const char*, 4> kMasks{" MASK 1 ", " MASK 2 ", " MASK 3 ", " MASK 4 "};
    constexpr std::uint8_t kPerm = 19;
    switch (mode) {
    case 0:
        if (status.comp7On != 0) {
            return Fixed("  FTB   ");
        }
        if (status.transitionOn != 0) {
            return KeyListText(m_busCrosspoint[bank][0], KeyerStates(status.componentState),
                               status.componentState[kBackground], status.keyPriority, false, blink);
        }
        return SourceText(m_busCrosspoint[bank][0]);
    case 1: {
        const _TVideoInputNumber source =
            status.nextTransition[kBackground] != 0 ? m_busCrosspoint[bank][1] : m_busCrosspoint[bank][0];
        const std::array<std::uint8_t, kKeyers> keyers = KeyerStates(status.componentNext);
        const bool moving = status.componentNext[kBackground] == kMoving ||
                            std::ranges::any_of(keyers, [](std::uint8_t state) { return state != 0; });
        return moving ? KeyListText(source, keyers, status.componentNext[kBackground], status.keyPriority,
                                    false, blink)
                      : SourceText(source);
    }
    case 2:
        return Fixed(" TRANS  ");
    default:
        break;
    }
    if (mode >= 3 && mode < kPerm) {
        const std::size_t keyer = (mode - 3) / 4;
        const std::size_t kind = (mode - 3) % 4;
        const std::array<const std::array<const char*, 4>*, 4> kinds{&kKeyPreviews, &kKeyOnlys, &kAkas,
                                                                     &kMasks};
        return Fixed((*kinds[kind])[keyer]);
    }
    if (mode == kPerm) {
        Text text = Fixed("Perm    ");
        for (std::size_t n = 0; n < kKeyers; ++n) {
            if ((status.permKeyPreviewKeyers >> n & 1) == 0) {
                continue;
            }
            text.characters[4] = '-';
            if (status.keyPriority[n] <= 2) {
                text.characters[5 + status.keyPriority[n]] = static_cast<char>('1' + n);
            }
        }
        return text;
    }
    return Text{};
}

CUmd::Text CUmd::SpecialText(std::uint16_t code, std::size_t display, std::uint8_t& blink) const
{
    if (const auto bank = UmdBankOf(code)) {
        return *bank < kTransitionBanks ? PreviewText(*bank, blink) : SourceText(m_busCrosspoint[*bank][0]);
    }
    switch (code) {
    case kUmdDskStates: {
        Text text = Fixed("DSK:    ");
        for (std::size_t j = 0; j < m_dskState.size(); ++j) {
            const std::uint8_t state = m_dskState[j];
            if (state == 0) {
                continue;
            }
            text.characters[5 + j] = static_cast<char>((m_key4Present ? '5' : '4') + j);
            if (state == kMoving) {
                blink |= static_cast<std::uint8_t>(1U << (5 + j));
            }
        }
        return text;
    }
    case kUmdFxSend:
        return Fixed(" FxSend ");
    case kUmdCleanFeed:
        return Fixed("CLEAN FD");
    case kUmdConstantText: {
        Text text;
        const std::string_view characters = TextOf(ptEnvUmd->constString[display]);
        text.characters.fill('\0');
        characters.substr(0, kTextLength).copy(text.characters.data(), kTextLength);
        text.limit = std::min(characters.size(), kTextLength);
        return text;
    }
    default:
        break;
    }
    if (code >= 0xC8 && code <= 0xCB) {
        Text text;
        const std::array<std::uint8_t, 4>& timecode = m_timecode[code - 0xC8];
        for (std::size_t b = 0; b < timecode.size(); ++b) {
            text.characters[2 * b] = static_cast<char>('0' + (timecode[b] >> 4));
            text.characters[2 * b + 1] = static_cast<char>('0' + (timecode[b] & 0x0F));
        }
        return text;
    }
    // An external DVE without an aux bus, or with one the frame lacks, has nothing to show.
    constexpr std::array<std::uint16_t, 4> kDveCodes{0xF0, 0xF1, 0xF4, 0xF5};
    if (const auto dve = std::ranges::find(kDveCodes, code); dve != kDveCodes.end()) {
        const std::uint8_t bus = m_dveAuxBus[static_cast<std::size_t>(dve - kDveCodes.begin())];
        return bus >= 1 && bus <= m_auxCrosspoint.size() ? SourceText(m_auxCrosspoint[bus - 1]) : Text{};
    }
    return Text{};
}

bool CUmd::UpdateDisplay(std::size_t display)
{
    const std::array<char, 9> before = m_displayText[display];
    std::uint8_t blink = 0;
    std::array<char, 9>& stored = m_displayText[display];
    const std::uint16_t code = ptEnvUmd->assignment[display];
    if (code == kUmdNothing) {
        stored = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '\0'};
    } else if (const UmdAssignment* row = FindUmdAssignment(code)) {
        Text candidate;
        switch (row->kind) {
        case UmdClass::Input:
            candidate = SourceText(_TVideoInputNumber{.input = static_cast<std::uint8_t>(code)});
            break;
        case UmdClass::ProgramOutput: {
            const std::uint8_t bank = UmdBankOf(code).value_or(0);
            candidate =
                bank < kTransitionBanks ? ProgramText(bank, blink) : SourceText(m_busCrosspoint[bank][0]);
            break;
        }
        case UmdClass::Bus:
            if (const auto target = UmdBusOf(code)) {
                candidate = SourceText(m_busCrosspoint[target->bank][target->bus]);
            }
            break;
        case UmdClass::AuxBus:
            if (const auto bus = UmdAuxBusOf(code); bus && *bus >= 1 && *bus <= m_auxCrosspoint.size()) {
                candidate = SourceText(m_auxCrosspoint[*bus - 1]);
            }
            break;
        case UmdClass::Special:
            candidate = SpecialText(code, display, blink);
            break;
        }
        if (!std::equal(candidate.characters.begin(), candidate.characters.begin() + kTextLength,
                        stored.begin())) {
            const auto terminator = std::ranges::find(candidate.characters, '\0');
            const std::size_t length =
                std::min<std::size_t>({static_cast<std::size_t>(terminator - candidate.characters.begin()),
                                       candidate.limit, kTextLength});
            if (length >= 1) {
                stored = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '\0'};
                std::copy_n(candidate.characters.begin(), length,
                            stored.begin() + (kTextLength - length) / 2);
            }
        }
    }
    m_blinkStatus[display] = blink;
    return stored != before;
}

}  // namespace mixer
