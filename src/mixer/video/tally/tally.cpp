// A tally object's keyword table and life cycle, and what it exchanges with panels and the application.
#include "mixer/video/tally/tally.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/storage/ini/setting_text.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/buses/single_bus.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr ByTallyColour<const char*> kColourNames{"Red", "Green", "Yellow"};
constexpr int kBitsPerWord = 32;
constexpr int kIndexWordsPerColour = 2;

// In the application's index the seeds count from the top bit of each word.
Le<std::uint32_t>& IndexWord(TAppTallyIndex& index, int colour, int seed)
{
    // Two words hold the 64 seeds of a colour: colour 1, seed 40 is word 2 * 1 + 40 / 32 = 3.
    return index[kIndexWordsPerColour * colour + seed / kBitsPerWord];
}

constexpr std::uint32_t IndexMask(int seed)
{
    // The remainder is taken before the shift: seed 40 is bit 8 from the top, 0x00800000.
    return 0x80000000U >> seed % kBitsPerWord;
}

void AddSide(TSettingList& list, const char* side, const std::uint8_t& port, const _TTallyEnv::Boxes& boxes)
{
    constexpr std::size_t kBoxesPerColour = 3;
    list.AddSetting(os::format("%sPort", side), port, Decimal{.maximum = _TTallyEnv::kHighestPort});
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        // Three boxes belong to each colour, and their numbers start at 1: box 4 of the controller
        // becomes "ControllerGreenBox2".
        const std::string key =
            os::format("%s%sBox%zu", side, kColourNames[box / kBoxesPerColour], box % kBoxesPerColour + 1);
        list.AddSetting(key, boxes[box], Hex{.maximum = 0xFFFFFFFF});
    }
}

const TSettingList& EnvSettingList()
{
    // The list is built at the first call and then serves reading and writing alike, so the keys
    // of both stay the same.
    static const auto envSettingList =
        TSettingList::Of<_TTallyEnv>([](TSettingList& list, const _TTallyEnv& env) {
            AddSide(list, "Controller", env.controllerPort, env.controllerBox);
            AddSide(list, "Tributary", env.tributaryPort, env.tributaryBox);
        });
    return envSettingList;
}

void PrintBytes(const char* label, ByteSpan bytes, const char* format)
{
    os::printf("  %-8s", label);
    for (const std::uint8_t byte : bytes) {
        os::printf(format, byte);
    }
    os::printf("\n");
}

void PrintSide(const char* label, std::uint8_t port, const _TTallyEnv::Boxes& boxes)
{
    os::printf("%s_PORT %02x\n%s_BOXES", label, port, label);
    for (const std::uint32_t mask : boxes) {
        os::printf(" %08x", mask);
    }
    os::printf("\n");
}

template <typename Table>
void PrintAssignment(const char* direction, bool active, const Table& table)
{
    os::printf("\nTQ5162 %s assignment table %s", direction, active ? "(active)" : "(off)");
    for (int colour = 0; colour < kNumTallyColors; ++colour) {
        os::printf("\n  %-8s", kColourNames[colour]);
        for (const int entry : table[colour]) {
            os::printf("%d ", entry);
        }
    }
    os::printf("\n");
}

}  // namespace

constinit const KeywordTable<CTally> CTally::kwFuncTally{
    {TallyKeyword::TallyIn, Setting::None, &CTally::KwTallyIn},
    {TallyKeyword::TallyOut, Setting::None, &CTally::KwTallyOut},
    {TallyKeyword::ControllerPort, Setting::Environment, &CTally::KwControllerPort},
    {TallyKeyword::TallyBoxes, Setting::Environment, &CTally::KwTallyBoxes},
    {TallyKeyword::TallyInBitmap, Setting::None, &CTally::KwTallyInBitmap},
    {TallyKeyword::TallyInIndex, Setting::Application, &CTally::KwTallyInIndex},
    {TallyKeyword::TributaryPort, Setting::Environment, &CTally::KwTributaryPort},
    {TallyKeyword::SimulatedTallyBoxes, Setting::None, &CTally::KwSimulatedTallyBoxes},
};

CTally::Shared CTally::s_shared{};

CTally::CTally() : CRseSession(kSideCount)
{
    UseKeywords(kwFuncTally);
}

// The five only ever go together.
CTally::~CTally()
{
    s_shared = {};
}

bool CTally::Init(_TCmdDestObj cdCo, CVideoState* /*state*/)
{
    CVideoObject::Init(cdCo);
    m_tally.pTallyIn = CTallyMf::GetInstance()->GetTallyInPtr(cdCo.co);
    // Without its input block the object cannot work, so it stops here, before any listener is
    // registered or a session started.
    if (!ASSERT_TEXT(m_tally.pTallyIn != nullptr, "ptTally->pTallyIn != NULL")) {
        return false;
    }
    // A false result does not stop the start-up; it is kept and returned once the listeners, the
    // enables and the sessions are in place.
    const bool stored = BindState(ptTallyEnv, CEnvironmentState::GetInstance(), cdCo, "Tally");
    if (IsOverAll()) {
        Listen<&CTally::EnvUpdateSetting>(SystemEvent::EnvSettingsAnnounced, this);
    }
    Listen<&CTally::AppSettingsChanged>(SystemEvent::AllocationChanged, this);
    ManageTally();
    InitSessions();
    return stored;
}

void CTally::InitEnvironmentSettings()
{
    ReadEnvironmentSection(GetName(), EnvSettingList(), *ptTallyEnv);
}

int CTally::SaveEnvironmentSettings(FILE* file)
{
    // The caller gets -1 for a negative result and 1 for any other, 0 included.
    return WriteEnvironmentSection(file, GetName(), EnvSettingList(), *ptTallyEnv) < 0 ? -1 : 1;
}

void CTally::InitApplicationSettings()
{
    if (TAppSet* settings = FindAppSet(GetApplication());
        ASSERT_TEXT(settings != nullptr, "ptAppSet != NULL")) {
        // The pointer leads into the application's own settings, not to a copy, and must be set
        // before UpdateIndexTable() reads through it.
        ptAppSet = &settings->tally[m_tCdCo.co];
        UpdateIndexTable();
    }
}

void CTally::AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant)
{
    if (!ConcernsObject(*this, application, meant)) {
        return;
    }
    // The pointer moves to the new settings first, since the index table is rebuilt through it at
    // the end.
    ptAppSet = &settings->tally[m_tCdCo.co];
    CheckStateData(Setting::Application);
    SetFeedbackBit(TallyKeyword::TallyInIndex);
    // Seeds set by bitmap messages are not part of the settings, so the rebuild below would not
    // replace them; they are cleared by hand.
    TallyIn().tallyIntern = {};
    UpdateIndexTable();
}

void CTally::DriveState()
{
    UpdateIndexTable();
    public_TriggerTally = true;
}

// Unpacks the settings' words into one flag per seed, the form in which the tally input holds
// them, and then recalculates the enables, which depend on indexActive.
void CTally::UpdateIndexTable()
{
    for (int colour = 0; colour < kNumTallyColors; ++colour) {
        for (int seed = 0; seed < kTallySeedCount; ++seed) {
            const std::uint32_t word = IndexWord(*ptAppSet, colour, seed);
            TallyIn().tallyIndex[colour][seed] = (word & IndexMask(seed)) != 0;
            // The whole word is tested, so one seed anywhere in it makes the colour active. The
            // flag is only ever added to here: a colour whose index has been emptied still counts
            // as active.
            m_colours[colour].indexActive |= word != 0;
        }
    }
    ManageTally();
}

// Decides for each colour whether its inputs count and drops external seeds that no longer have a
// source. It is run after each change to the seeds or the index, and an ordinary object passes the
// call on to the over-all one.
void CTally::ManageTally()
{
    // The count is shared by all tally objects, so one of them selecting the protocol switches the
    // rule for the others too.
    const bool withBoxes = s_shared.protocolSelectCount != 0;
    for (int colour = 0; colour < kNumTallyColors; ++colour) {
        // With boxes in use yellow is left out, so it keeps the enable flag and the external seeds
        // it has.
        if (withBoxes && colour == TALLY_TYPE_YELLOW) {
            continue;
        }
        const Colour& state = m_colours[colour];
        const bool enable = state.internActive || state.indexActive || (withBoxes && state.boxConnected != 0);
        TallyIn().enable[colour] = enable;
        // With boxes, the external seeds go when the colour is enabled but its box status is not
        // ready. Without them, just the red ones of the over-all object are cleared.
        const bool stale = withBoxes ? enable && !state.extReady : IsOverAll() && colour == TALLY_TYPE_RED;
        if (stale) {
            TallyIn().tallyExtern[colour] = {};
        }
    }
    // The over-all object gets null here, so the call goes one level deep and cannot come back.
    // Null also covers a start-up in which the over-all object cannot be found yet.
    if (auto* overAll = IsOverAll() ? nullptr : FindObject<CTally>(kTallyOverAll)) {
        overAll->ManageTally();
    }
    public_TriggerTally = true;
}

void CTally::RefreshTally(const tTallyBitArray* red, const tTallyBitArray* green,
                          const tTallyBitArray* yellow)
{
    const ByTallyColour<const tTallyBitArray*> arrays{red, green, yellow};
    for (int colour = 0; colour < kNumTallyColors; ++colour) {
        // A null array means that the colour was not calculated this time, and its earlier bits
        // stay.
        if (arrays[colour] != nullptr) {
            m_tally.tallyBits[colour] = *arrays[colour];
        }
    }
    // The listeners get a pointer to m_tally, so the new bits must be in place before the event
    // goes out.
    Trigger(SystemEvent::TallyRefreshed, m_tCdCo, &m_tally, kAllObjects);
    SetFeedbackBit(TallyKeyword::TallyOut);
}

void CTally::CopyTally(int colour, std::span<std::uint8_t> buffer) const
{
    const ByteSpan bytes = m_tally.tallyBits[colour].Bytes();
    // The shorter of the two lengths wins: a small buffer gets the first bytes, and the rest of a
    // larger one is not touched.
    std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
}

void CTally::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    CRseSession::OnUnsupportedKeyword(msg);
}

// The feedback of this keyword is what takes every calculation to the panels and the boxes.
void CTally::KwTallyOut(CVideoObjectMsg& msg)
{
    // A read is turned into a request for an answer to the sender, which the loop below then
    // serves.
    if (msg.bfd.actuate && msg.argumentClass == AC_READ) {
        msg.bfd.feedbackUnicast = true;
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    CVideoObjectMsg answer(msg);
    // Only the over-all object multicasts to panels. The limit is set on a copy because the
    // message's own flag still has to start the transfer to the boxes below, for the other objects
    // as well.
    answer.bfd.feedbackMulticast &= IsOverAll();
    for (std::uint8_t colour = 0; colour < kNumTallyColors; ++colour) {
        // One answer goes out per colour, with the colour's number ahead of the bits.
        Answer(answer, colour, m_tally.tallyBits[colour].Bytes());
    }
    if (msg.bfd.feedbackMulticast) {
        TallyStatusToRSE();
    }
}

void CTally::KwTallyIn(CVideoObjectMsg& msg)
{
    HandleSeeds(msg, [this](ByteReader& value) { return TakeTallyIn(value); });
}

void CTally::KwTallyInBitmap(CVideoObjectMsg& msg)
{
    HandleSeeds(msg, [this](ByteReader& value) { return TakeBitmap(value); });
}

void CTally::HandleSeeds(CVideoObjectMsg& msg, FunctionRef<bool(ByteReader&)> take)
{
    const auto set = [&] {
        ByteReader value = msg.Reader();
        // Both seed keywords accept absolute values alone. Another class, or a value that is
        // refused, changes nothing and marks no feedback.
        if (msg.argumentClass == AC_ABSOLUTE && take(value)) {
            MarkFeedback(msg);
        }
    };
    HandleCommand(msg, set, [this] { ManageTally(); });
}

// Reads a colour, an enable byte and, except for yellow, one flag per seed.
bool CTally::TakeTallyIn(ByteReader& value)
{
    const std::uint8_t colour = value.U8();
    const bool enable = value.U8() != 0;
    if (colour >= kNumTallyColors) {
        SYSTEM_ERROR("Illegal color!");
        return false;
    }
    TTallyIn::Seeds& stored = TallyIn().tallyExtern[colour];
    // A yellow message carries no seeds, so the stored ones are written back unchanged and just
    // the enable flag is taken.
    const TTallyIn::Seeds seeds = colour == TALLY_TYPE_YELLOW ? stored : value.Read<TTallyIn::Seeds>();
    // Nothing is stored until all reads have succeeded, so a message that breaks off leaves both
    // the flag and the seeds as they were.
    if (value.Ok()) {
        TallyIn().enable[colour] = enable;
        stored = seeds;
    }
    return value.Ok();
}

// Unlike the index, a bitmap counts the seeds from its lowest bit.
bool CTally::TakeBitmap(ByteReader& value)
{
    // The mask says which seeds the message speaks for. With mask 0x5 and bits 0x4, seed 0 goes
    // off, seed 2 goes on and the others keep their state.
    const std::uint8_t colour = value.U8();
    const auto mask = value.Read<std::uint64_t>();
    const auto bits = value.Read<std::uint64_t>();
    if (!value.Ok() || colour >= kNumTallyColors) {
        return false;
    }
    for (int seed = 0; seed < kTallySeedCount; ++seed) {
        if ((mask >> seed & 1) != 0) {
            TallyIn().tallyIntern[colour][seed] = bits >> seed & 1;
        }
    }
    // The colour counts as active from the first valid bitmap on, even if that bitmap sets no
    // seed.
    m_colours[colour].internActive = true;
    return true;
}

// The steps depend on their order: a set leaves its place in m_answer, a reset rewrites the table,
// and the answer then reads the flag from that table. ManageTally() comes last and works from the
// finished state.
void CTally::KwTallyInIndex(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        SetIndex(msg);
    }
    if (msg.bfd.check && msg.bfd.andInit) {
        ResetIndex();
    } else if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    AnswerIndex(msg);
    if (msg.bfd.drive) {
        ManageTally();
    }
}

void CTally::SetIndex(const CVideoObjectMsg& msg)
{
    ByteReader value = msg.Reader();
    const auto place = value.Read<IndexPlace>();
    const bool on = (value.U8() & 1) != 0;
    // Both reads are tested together before the place is used, as an incomplete message may hold
    // no usable place.
    if (!value.Ok()) {
        return;
    }
    if (!place.IsValid()) {
        SYSTEM_ERROR("Illegal color!");
        return;
    }
    Le<std::uint32_t>& word = IndexWord(*ptAppSet, place.colour, place.seed);
    // The seed is kept twice, as a bit in the application's settings and as a flag in the tally
    // input. Both are changed here, which spares a rebuild of the whole table, and they must stay
    // in step.
    word = on ? word | IndexMask(place.seed) : word & ~IndexMask(place.seed);
    TallyIn().tallyIndex[place.colour][place.seed] = on;
    m_colours[place.colour].indexActive = true;
    // Feedback can be sent by a later call whose message names no seed, so the place is remembered
    // for AnswerIndex().
    m_answer = place;
    MarkFeedback(msg);
}

// A frame that nobody has set up takes its program output to be on air.
void CTally::ResetIndex()
{
    *ptAppSet = {};
    if (IsOverAll()) {
        const int program = FindTallyPlace({Cd::PP, BankCo::Transi}, BankOutput::Program);
        // All words have just been zeroed, so a plain assignment is enough: it leaves the program
        // output as the single red seed.
        IndexWord(*ptAppSet, TALLY_TYPE_RED, program) = IndexMask(program);
    }
    UpdateIndexTable();
}

// What one panel asks for, all are told.
void CTally::AnswerIndex(CVideoObjectMsg& msg)
{
    if (msg.bfd.feedbackUnicast && msg.bfd.actuate) {
        // When one sender asks for an answer, the place to report is taken from the message
        // itself; an incomplete or invalid one ends the call without an answer.
        ByteReader selector = msg.Reader();
        const auto place = selector.Read<IndexPlace>();
        if (!selector.Ok() || !place.IsValid()) {
            return;
        }
        m_answer = place;
        msg.bfd.feedbackMulticast = true;
    }
    if (!msg.bfd.feedbackMulticast) {
        return;
    }
    // The place is taken out of m_answer as it is used, so that an old request is not carried over
    // into the next feedback.
    if (const IndexPlace place = std::exchange(m_answer, {}); place.IsValid()) {
        Answer(msg, place, TallyIn().tallyIndex[place.colour][place.seed]);
    }
}

void CTally::ShowColour(int colour) const
{
    const Colour& state = m_colours[colour];
    os::printf("%s: enable %d  box connected %02x  box status ready %d  bitmap %d  index %d (%08x %08x)\n",
               kColourNames[colour], TallyIn().enable[colour], state.boxConnected, state.extReady,
               state.internActive, state.indexActive, IndexWord(*ptAppSet, colour, 0).Get(),
               IndexWord(*ptAppSet, colour, kBitsPerWord).Get());
    PrintBytes("out", m_tally.tallyBits[colour].Bytes(), "%02x");
    PrintBytes("extern", TallyIn().tallyExtern[colour], "%x");
    PrintBytes("intern", TallyIn().tallyIntern[colour], "%x");
    PrintBytes("index", TallyIn().tallyIndex[colour], "%x");
}

bool CTally::OnShowState()
{
    os::printf("\n------- %s STATE -------\n", GetName());
    os::printf("protocol selected %d, by %d objects\n", m_protocolSelected, s_shared.protocolSelectCount);
    for (int colour = 0; colour < kNumTallyColors; ++colour) {
        ShowColour(colour);
    }
    PrintSide("CONT", ptTallyEnv->controllerPort, ptTallyEnv->controllerBox);
    PrintSide("TRIB", ptTallyEnv->tributaryPort, ptTallyEnv->tributaryBox);
    PrintAssignment("input", s_shared.serialTallyInAssignmentActive, s_shared.serialTallyInAssignTab);
    PrintAssignment("output", s_shared.serialTallyAssignmentActive, s_shared.serialTallyAssignTab);
    return true;
}

}  // namespace mixer
