// An aux bus's own ways of taking a source: permanent input, source list and coupling mode.
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/transition/object/transi.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/registers.h"
#include "support/tftp_peer.h"

namespace mixer {
namespace {

using test::Bytes;
using test::Target;

constexpr int kAux = 3;
constexpr Target kSetAux{kAuxBusCd, kAux, AuxKeyword::SetAux};
constexpr Target kPermanent{kAuxBusCd, kAux, AuxKeyword::PermanentInput};
constexpr Target kSourceList{kAuxBusCd, kAux, AuxKeyword::SetExtAux};
constexpr _TVideoInputNumber kNone = _TVideoInputNumber::FromPacked(0xFFFFFFFF);

class AuxBusTest : public test::FrameTest
{
protected:
    void Select(Target target, auto... values)
    {
        panel->Set(target, values...);
        // The bus waits for its field.
        RunFields(2);
    }

    // Whether the panels were told of a new value of `target` since the panel last forgot what it heard.
    bool Told(Target target)
    {
        RunFields(3);
        const bool told = panel->HasHeard(target);
        panel->Forget();
        return told;
    }
};

TEST_F(AuxBusTest, APermanentInputLocksTheBusUntilItIsCleared)
{
    Select(kSetAux, _TVideoInputNumber{5});
    Select(kPermanent, _TVideoInputNumber{12});
    EXPECT_TRUE(Told(kPermanent));
    EXPECT_EQ(panel->Read(kSetAux), 12);

    panel->Forget();
    Select(kSetAux, _TVideoInputNumber{6});
    EXPECT_FALSE(Told(kSetAux));
    EXPECT_EQ(panel->Read(kSetAux), 12);

    // The same again changes nothing, and nobody is told.
    Select(kPermanent, _TVideoInputNumber{12});
    EXPECT_FALSE(Told(kPermanent));

    // A source that the frame does not have is no permanent input.
    Select(kPermanent, _TVideoInputNumber{0x70});
    EXPECT_EQ(panel->Read<Bytes>(kPermanent), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    Select(kSetAux, _TVideoInputNumber{6});
    EXPECT_EQ(panel->Read(kSetAux), 6);

    Select(kPermanent, _TVideoInputNumber{12});
    Select(kPermanent, kNone);
    Select(kSetAux, _TVideoInputNumber{7});
    EXPECT_EQ(panel->Read(kSetAux), 7);
}

// The environment area written back whole brings the lock of the permanent input that it holds, and takes it
// away where it holds none.
TEST_F(AuxBusTest, TheEnvironmentAreaBringsThePermanentInputsLockBack)
{
    test::TftpPeer client;
    Select(kPermanent, _TVideoInputNumber{12});
    const std::string locked = client.Get("/envir_mf.bin").value();
    Select(kPermanent, kNone);
    Select(kSetAux, _TVideoInputNumber{7});
    const std::string free = client.Get("/envir_mf.bin").value();

    ASSERT_TRUE(client.Put("/envir_mf.bin", locked));
    RunFields(2);
    EXPECT_EQ(panel->Read(kPermanent), 12);
    EXPECT_EQ(panel->Read(kSetAux), 12);
    Select(kSetAux, _TVideoInputNumber{8});
    EXPECT_EQ(panel->Read(kSetAux), 12);

    ASSERT_TRUE(client.Put("/envir_mf.bin", free));
    Select(kSetAux, _TVideoInputNumber{8});
    EXPECT_EQ(panel->Read(kSetAux), 8);
}

// A start drives every bus with the source that it kept, and that is no change for the buses that follow it:
// they keep the sources that they kept themselves.
TEST_F(AuxBusTest, ARestartKeepsTheSourceThatTheOperatorGaveACoupledBus)
{
    constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
    // Aux 3 follows the program, aux 5 follows aux 4.
    constexpr Target kFollowed{kAuxBusCd, kAux + 1, AuxKeyword::SetAux};
    constexpr Target kFollower{kAuxBusCd, kAux + 2, AuxKeyword::SetAux};
    panel->Set(Target{kAuxBusCd, kAux, AuxKeyword::CoupledTo}, Bytes{Cd::ME1, BankCo::Crossbar, 1, 0});
    panel->Set(Target{kAuxBusCd, kAux + 2, AuxKeyword::CoupledTo}, Bytes{kAuxBusCd, kAux + 1, 1, 0});
    Select(kProgram, _TVideoInputNumber{5});
    Select(kFollowed, _TVideoInputNumber{9});
    Select(kSetAux, _TVideoInputNumber{7});
    Select(kFollower, _TVideoInputNumber{11});
    RunSeconds(15);
    for (const By how : {By::Reset, By::PowerCycle}) {
        Restart(how);
        RunFields(5);
        EXPECT_EQ(panel->Read(kSetAux), 7);
        EXPECT_EQ(panel->Read(kFollower), 11);
    }
    Select(kProgram, _TVideoInputNumber{6});
    Select(kFollowed, _TVideoInputNumber{8});
    EXPECT_EQ(panel->Read(kSetAux), 6);
    EXPECT_EQ(panel->Read(kFollower), 8);
}

// So does a state put in place whole: it comes back as it was kept, whatever the coupled buses announce.
TEST_F(AuxBusTest, AStatePutInPlaceWholeKeepsTheSourceOfACoupledBus)
{
    test::TftpPeer client;
    panel->Set(Target{kAuxBusCd, kAux, AuxKeyword::CoupledTo}, Bytes{0x14, 1, 1, 0});
    Select(kSetAux, _TVideoInputNumber{7});
    for (const char* file : {"/appli/default/state.bin", "/state_mf.bin", "/appli_mf.bin"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(client.Put(file, client.Get(file).value()));
        RunFields(3);
        EXPECT_EQ(panel->Read(kSetAux), 7);
    }
}

// A plain source is the same whatever its other three bytes hold; the start must not rewrite them.
TEST_F(AuxBusTest, ARestartLeavesTheBytesOfAPlainSourceThatIsAlreadyThePermanentInput)
{
    Select(kPermanent, _TVideoInputNumber{12});
    Select(kPermanent, _TVideoInputNumber{12, {0x12, 0x34}, 0x56});
    const Bytes shown = panel->Read<Bytes>(kSetAux);
    ASSERT_EQ(shown, (Bytes{12, 0, 0, 0}));

    // The environment file is written a moment after the last change.
    RunSeconds(5);
    Restart();
    EXPECT_EQ(panel->Read<Bytes>(kSetAux), shown);
    EXPECT_EQ(panel->Read<Bytes>(kPermanent), (Bytes{12, 0x12, 0x34, 0x56}));
}

TEST_F(AuxBusTest, ASourceListOfPlainSourcesIsStoredWholeOrNotAtAll)
{
    const auto list = [](std::uint8_t count, std::uint8_t first) {
        Bytes bytes{count};
        for (std::uint8_t n = 0; n < count; ++n) {
            bytes.insert(bytes.end(), {std::uint8_t(first + n), 0, 0, 0});
        }
        return bytes;
    };
    Select(kSourceList, list(3, 4));
    EXPECT_EQ(panel->Read<Bytes>(kSourceList), list(3, 4));
    EXPECT_EQ(panel->Read(kSetAux), 4);

    // A list holds seven at most, and an empty one is none.
    Select(kSourceList, list(8, 10));
    Select(kSourceList, list(0, 10));
    EXPECT_EQ(panel->Read<Bytes>(kSourceList), list(3, 4));

    Select(kSourceList, list(7, 10));
    EXPECT_EQ(panel->Read<Bytes>(kSourceList), list(7, 10));

    // A single selection shortens the list to its main source.
    Select(kSetAux, _TVideoInputNumber{9});
    EXPECT_EQ(panel->Read<Bytes>(kSourceList), list(1, 9));
}

TEST_F(AuxBusTest, OnlyTheSecondCoupleModeKeepsTheOperatorsHandsOff)
{
    constexpr Target kMode{kAuxBusCd, kAux, AuxKeyword::CoupleMode};
    constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
    panel->Set(Target{kAuxBusCd, kAux, AuxKeyword::CoupledTo}, Bytes{Cd::ME1, BankCo::Crossbar, 1, 0});
    const struct
    {
        int mode;
        bool manual;
    } modes[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& [mode, manual] : modes) {
        panel->Set(kMode, std::uint8_t(mode));
        Select(kProgram, _TVideoInputNumber{5});
        EXPECT_EQ(panel->Read(kSetAux), 5) << "mode " << mode;
        Select(kSetAux, _TVideoInputNumber{6});
        EXPECT_EQ(panel->Read(kSetAux), manual ? 6 : 5) << "mode " << mode;
        Select(kProgram, _TVideoInputNumber{8});
        EXPECT_EQ(panel->Read(kSetAux), 8) << "mode " << mode;
    }
    // Three modes only.
    panel->Set(kMode, std::uint8_t{3});
    EXPECT_EQ(panel->Read(kMode), 2);
}

// A state file gives the buses their state back; that is no memory recall, and the first recall after it
// still brings a coupled bus the source that its own bus was recalled with.
TEST_F(AuxBusTest, ACoupledBusFollowsTheFirstRecallAfterAStateFile)
{
    constexpr std::uint8_t kFollowed = kAux + 1;
    constexpr Target kFollowedSource{kAuxBusCd, kFollowed, AuxKeyword::SetAux};
    panel->Set(Target{kAuxBusCd, kAux, AuxKeyword::CoupledTo}, Bytes{kAuxBusCd, kFollowed, 1, 0});
    Select(kFollowedSource, _TVideoInputNumber{9});
    EXPECT_EQ(panel->Read(kSetAux), 9);
    std::array<std::uint8_t, sizeof(TAuxCrspOperational)> memory{};
    ASSERT_GT(FindObject<CVideoObject>({kAuxBusCd, kFollowed})->SaveExtra(memory), 0);
    Select(kFollowedSource, _TVideoInputNumber{5});
    test::TftpPeer client;
    ASSERT_TRUE(client.Put("/appli/default/state.bin", client.Get("/appli/default/state.bin").value()));
    ASSERT_EQ(panel->Read(kSetAux), 5);

    // A recall of the followed bus alone.
    Locked([&] {
        auto* followed = FindObject<CVideoObject>({kAuxBusCd, kFollowed});
        Trigger(SystemEvent::MemoryRecalled, RecallPhase::Running, _TCmdDestObj{0x1E, 1}, 0);
        ASSERT_GT(followed->RecallExtraFrom(memory, 0, {0x1E, 1}), 0);
        followed->DriveState();
        Trigger(SystemEvent::MemoryRecalled, RecallPhase::Done, _TCmdDestObj{0x1E, 1}, 0);
        Trigger(SystemEvent::MemoryRecalled, RecallPhase::Idle, _TCmdDestObj{0x1E, 1}, 0);
    });
    RunFields(3);
    EXPECT_EQ(panel->Read(kFollowedSource), 9);
    EXPECT_EQ(panel->Read(kSetAux), 9);
}

// A bus that a memory recalls keeps the source that the memory gave it, also when another coupled bus has the
// bank announce its recalled program again at the end of the recall.
TEST_F(AuxBusTest, ARecalledCoupledBusKeepsItsSourceWhenTheRecalledProgramIsAnnouncedAgain)
{
    // The other bus hears the end of the recall first.
    constexpr std::uint8_t kOther = kAux - 2;
    constexpr Target kOtherSource{kAuxBusCd, kOther, AuxKeyword::SetAux};
    constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
    for (const int aux : {kAux, int{kOther}}) {
        panel->Set(Target{kAuxBusCd, aux, AuxKeyword::CoupledTo}, Bytes{Cd::ME1, BankCo::Crossbar, 1, 0});
    }
    Select(kProgram, _TVideoInputNumber{5});
    Select(kSetAux, _TVideoInputNumber{7});
    std::array<std::uint8_t, sizeof(TAuxCrspOperational)> memory{};
    ASSERT_GT(FindObject<CVideoObject>({kAuxBusCd, kAux})->SaveExtra(memory), 0);
    Select(kSetAux, _TVideoInputNumber{8});

    // The memory holds this bus and the program as it stands.
    constexpr _TCmdDestObj kMemory{Cd::ME1, 0x0E};
    Locked([&] {
        auto* recalled = FindObject<CVideoObject>({kAuxBusCd, kAux});
        Trigger(SystemEvent::MemoryRecalled, RecallPhase::Running, kMemory, 0);
        ASSERT_GT(recalled->RecallExtraFrom(memory, 0, kMemory), 0);
        recalled->DriveState();
        FindObject<CVideoObject>({Cd::ME1, BankCo::Crossbar})->RecallExtraNotify(kMemory);
        Trigger(SystemEvent::MemoryRecalled, RecallPhase::Done, kMemory, 0);
        Trigger(SystemEvent::MemoryRecalled, RecallPhase::Idle, kMemory, 0);
    });
    RunFields(3);
    EXPECT_EQ(panel->Read(kSetAux), 7);
    EXPECT_EQ(panel->Read(kOtherSource), 5);
    // Afterwards the bus follows the program again.
    Select(kProgram, _TVideoInputNumber{6});
    EXPECT_EQ(panel->Read(kSetAux), 6);
}

// Whatever bus a coupled bus follows, a memory that recalls that bus, whether it takes the bus's record or
// leaves the record out as the same, has the bus announce its source again at the end, and the coupled bus
// takes it.
TEST_F(AuxBusTest, ACoupledBusTakesTheSourceOfAFollowedBusThatAMemoryRecalled)
{
    constexpr _TCmdDestObj kMemory{0x1E, 1};
    struct Followed
    {
        _TCmdDestObj bus;
        std::uint8_t keyword;
    };
    const Followed followedBuses[] = {
        {{Cd::ME1, BankCo::Crossbar}, 1},
        {{Cd::ME1, kMaskBusCo}, 1},
        {{Cd::PP, BankCo::Key1 + 1}, 2},
        {{kAuxBusCd, kAux + 1}, 1},
        {{0x14, 1}, 1},
        {{0x14, 2}, 1},
        {{kAuxBusCd, 0x91}, 1},
    };
    for (const auto& [bus, keyword] : followedBuses) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << bus.Word() << (changed ? " taken" : " left out"));
            panel->Set(Target{kAuxBusCd, kAux, AuxKeyword::CoupledTo}, Bytes{bus.cd, bus.co, keyword, 0});
            auto* followed = FindObject<CVideoObject>(bus);
            ASSERT_NE(followed, nullptr);
            std::array<std::uint8_t, 1024> record{};
            int size = 0;
            _TVideoInputNumber source{};
            Locked([&] {
                size = followed->SaveExtra(record);
                source = followed->GetBusMaster()->GetVideoSource(keyword);
            });
            ASSERT_GT(size, 0);
            Select(kSetAux, _TVideoInputNumber{static_cast<std::uint8_t>(source.input == 9 ? 8 : 9)});
            ASSERT_NE(panel->Read(kSetAux), source.Packed());
            Locked([&] {
                Trigger(SystemEvent::MemoryRecalled, RecallPhase::Running, kMemory, 0);
                if (changed) {
                    followed->RecallExtraFrom(std::span(record).first(size), 0, kMemory);
                } else {
                    followed->RecallExtraNotify(kMemory);
                }
                Trigger(SystemEvent::MemoryRecalled, RecallPhase::Done, kMemory, 0);
                Trigger(SystemEvent::MemoryRecalled, RecallPhase::Idle, kMemory, 0);
            });
            RunFields(3);
            EXPECT_EQ(panel->Read(kSetAux), source.Packed());
        }
    }
}

// Nor does a state file make the store, an effects processor or an external bus count as recalled: a recall
// of other objects leaves the source that the operator chose on a bus that follows one of them.
TEST_F(AuxBusTest, ARecallOfOtherObjectsAfterAStateFileKeepsTheSourceOfACoupledBus)
{
    test::TftpPeer client;
    for (const _TCmdDestObj followed : {_TCmdDestObj{0x14, 1}, {0x14, 2}, {kAuxBusCd, 0x91}}) {
        SCOPED_TRACE(followed.Word());
        panel->Set(Target{kAuxBusCd, kAux, AuxKeyword::CoupledTo}, Bytes{followed.cd, followed.co, 1, 0});
        ASSERT_TRUE(client.Put("/appli/default/state.bin", client.Get("/appli/default/state.bin").value()));
        Select(kSetAux, _TVideoInputNumber{7});
        Locked([] {
            for (const RecallPhase phase : {RecallPhase::Running, RecallPhase::Done, RecallPhase::Idle}) {
                Trigger(SystemEvent::MemoryRecalled, phase, _TCmdDestObj{0x1E, 1}, 0);
            }
        });
        RunFields(3);
        EXPECT_EQ(panel->Read(kSetAux), 7);
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// Bit 2 of an aux bus's change register blanks the output while the new source settles.
int ChangeBit(int aux)
{
    return test::OnBoard(test::Map().logVideoChange.outputAUX[aux - 1]) >> 2 & 1;
}

TEST_F(AuxBusTest, ASwitchBlanksTheAuxOutputForTwoFields)
{
    for (const int aux : {1, 10}) {
        const Target select{kAuxBusCd, aux, AuxKeyword::SetAux};
        panel->Set(select, _TVideoInputNumber{5});
        int fields = 0;
        while (test::OnBoard(test::Map().logAux[aux - 1].src) != test::CrossbarCode(5) && fields < 5) {
            RunFields(1);
            ++fields;
        }
        ASSERT_LT(fields, 5) << "aux " << aux;
        EXPECT_EQ(ChangeBit(aux), 1) << "aux " << aux;
        RunFields(2);
        EXPECT_EQ(ChangeBit(aux), 0) << "aux " << aux;
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

CAuxCrosspoint& AuxBus(int aux)
{
    return *CDataBase::GetInstance()
                ->GetVideoObject({kAuxBusCd, static_cast<std::uint8_t>(aux)})
                .TryAs<CAuxCrosspoint>();
}

CTransiCoreParam& BankTransition(std::uint8_t cd)
{
    return *CDataBase::GetInstance()
                ->GetVideoObject({cd, BankCo::Transi})
                .TryAs<CTransi>()
                ->GetTransiCoreParam();
}

// Plain sources are no bank's streams: a list of them, from an outside device or after a bank's output, puts
// its main source on the bus and leaves the banks' effect sends alone.
TEST_F(AuxBusTest, APlainSourceListShowsItsMainSourceWhateverWasOnTheBusBefore)
{
    const auto onBoard = [] { return test::OnBoard(test::Map().logAux[kAux - 1].src); };
    // The first bank sends nothing to an effects device.
    Locked([] { BankTransition(Cd::PP).SetFxDisable(true); });
    Locked([] {
        const std::array<_TVideoInputNumber, 2> fills{_TVideoInputNumber{6}, _TVideoInputNumber{7}};
        AuxBus(kAux).SetExtAuxCrsp(_TVideoInputNumber{5}, fills);
    });
    RunFields(3);
    EXPECT_EQ(onBoard(), test::CrossbarCode(5)) << "from the outside device";
    Locked([] { EXPECT_TRUE(BankTransition(Cd::PP).GetFxDisable()); });

    // A bank's output first, then a list of plain sources from the panel.
    Locked([] { AuxBus(kAux).SetAuxCrsp({kExtendedInput, {Cd::ME1, BankCo::Key1}, 1}); });
    RunFields(3);
    ASSERT_NE(onBoard(), test::CrossbarCode(3));
    Select(kSourceList, Bytes{2, 3, 0, 0, 0, 4, 0, 0, 0});
    RunFields(2);
    EXPECT_EQ(panel->Read(kSetAux), 3);
    EXPECT_EQ(onBoard(), test::CrossbarCode(3)) << "after a bank's output";
}

TEST_F(AuxBusTest, AMovedTitleEdgePushesTheOppositeOneAndStaysInThePicture)
{
    const auto edge = [](AuxKeyword keyword) { return Target{kAuxBusCd, kAux, keyword}; };
    const auto title = [&] {
        std::array<int, 4> edges{};
        int n = 0;
        for (const AuxKeyword keyword :
             {AuxKeyword::TitleLeft, AuxKeyword::TitleRight, AuxKeyword::TitleTop, AuxKeyword::TitleBottom}) {
            edges[n++] = panel->Read<std::int16_t>(edge(keyword));
        }
        return edges;
    };
    const struct
    {
        AuxKeyword keyword;
        std::int16_t value;
        std::array<int, 4> title;  // left, right, top, bottom
    } moves[] = {
        {AuxKeyword::TitleLeft, 2047, {1847, 2047, 1024, -1024}},
        {AuxKeyword::TitleRight, -2048, {-2048, -1848, 1024, -1024}},
        {AuxKeyword::TitleRight, 0, {-2048, 0, 1024, -1024}},
        {AuxKeyword::TitleLeft, -100, {-100, 100, 1024, -1024}},
        {AuxKeyword::TitleBottom, 2000, {-100, 100, 2047, 1847}},
        {AuxKeyword::TitleTop, -2048, {-100, 100, -1848, -2048}},
        {AuxKeyword::TitleTop, 500, {-100, 100, 500, -2048}},
        {AuxKeyword::TitleBottom, 400, {-100, 100, 600, 400}},
    };
    panel->Set(edge(AuxKeyword::TitleDefault));
    ASSERT_EQ(title(), (std::array{-1024, 1024, 1024, -1024}));
    for (const auto& move : moves) {
        panel->Set(edge(move.keyword), test::I16(move.value));
        EXPECT_EQ(title(), move.title) << "edge " << static_cast<int>(move.keyword) << " to " << move.value;
    }
    panel->Set(edge(AuxKeyword::TitleDefault));
    EXPECT_EQ(title(), (std::array{-1024, 1024, 1024, -1024}));
}

// Aux buses 1 to 5 have a phaser to bypass; the others refuse a bypass, which the next start would undo.
TEST_F(AuxBusTest, OnlyTheFirstFiveAuxBusesCanBeBypassedAndKeepItOverARestart)
{
    const struct
    {
        int aux;
        int kept;
    } cases[] = {{1, 1}, {5, 1}, {6, 0}, {48, 0}};
    for (const auto& [aux, kept] : cases) {
        panel->Set({kAuxBusCd, static_cast<std::uint8_t>(aux), AuxKeyword::Bypass}, 1);
        EXPECT_EQ(panel->Read({kAuxBusCd, static_cast<std::uint8_t>(aux), AuxKeyword::Bypass}), kept) << aux;
    }
    RunSeconds(2);
    Restart();
    for (const auto& [aux, kept] : cases) {
        EXPECT_EQ(panel->Read({kAuxBusCd, static_cast<std::uint8_t>(aux), AuxKeyword::Bypass}), kept) << aux;
    }
}

}  // namespace
}  // namespace mixer

namespace mixer {
namespace {

// The correction stage of an aux bus tells the panels whether it is neutral after every selection, also when
// a bank's bus is shown and there is nothing to calculate.
TEST_F(AuxBusTest, EverySelectionRefreshesTheUncalibratedLampOfTheAuxCorrection)
{
    constexpr Target kLamp{0x25, kAux, 7};
    const _TVideoInputNumber shows[] = {{5}, {0xFF, {Cd::ME1, BankCo::Crossbar}, 1}, {6}};
    for (const _TVideoInputNumber source : shows) {
        Select(kSetAux, source);
        EXPECT_EQ(panel->Read<Bytes>(kSetAux), test::Pack(source));
        panel->Forget();
        Select(kSetAux, source);
        EXPECT_TRUE(Told(kLamp)) << std::hex << source.Packed();
    }
}

}  // namespace
}  // namespace mixer
