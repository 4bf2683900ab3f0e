/*
 * Takes a keyword with a bus number to the right one of a bank's eight records, and a drive to the
 * object that owns the bus. HandleBuses goes through set, check, answer and drive in that order,
 * while the derived class supplies the access to its records; HandleReset serves a reset of one
 * bus or of all. Drives end in DriveOwner, which picks the owner by the bus and the call by
 * m_stage. GetVideoObjectPtr must run before the first drive, as the owner pointers start null.
 */
#include "mixer/video/picture/correction/bank_correction.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/buses/crossbar.h"
#include "mixer/video/buses/spec_bus.h"
#include "mixer/video/keyer/object/key_base.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

std::optional<EColCorrBus> BusOf(const CVideoObjectMsg& msg)
{
    return msg.data.empty() ? std::nullopt : std::optional(EColCorrBus{msg.data.front()});
}

bool IsOneBus(EColCorrBus bus)
{
    return IndexOfBus(bus) < kCorrectedBuses;
}

// The message without its bus number. A ramp's steps would not carry that, so the value is applied at once.
CVideoObjectMsg ValueOf(const CVideoObjectMsg& msg)
{
    // The data must hold at least the bus number. Of three bytes, the first names the bus and the
    // other two are left as a 16-bit level.
    CVideoObjectMsg value = msg;
    value.data = msg.data.subspan(1);
    if (IsSetClass(msg.argumentClass)) {
        value.argumentClass = AC_ABSOLUTE;
    } else if (IsStepClass(msg.argumentClass)) {
        value.argumentClass = AC_INCREMENT;
    }
    return value;
}

int CheckAllBuses(bool init, FunctionRef<int(int bus)> check)
{
    int overall = init ? CHK_INIT_OK : CHK_OK;
    for (int bus = 0; bus < kCorrectedBuses; ++bus) {
        const int result = check(bus);
        // The loop goes on after a failure, so one bad record does not keep the rest from being
        // checked. If buses 2 and 5 fail, the result is that of bus 5.
        if (result == CHK_NOK || result == CHK_INIT_NOK) {
            overall = result;
        }
    }
    return overall;
}

}  // namespace

void CBankCorrection::GetVideoObjectPtr()
{
    const std::uint8_t bank = m_tCdCo.cd;
    m_pcCrossbar = FindObject<CCrossbar>({bank, BankCo::Crossbar});
    ASSERT_TEXT(m_pcCrossbar != nullptr, "m_pcCrossbar != NULL");
    for (std::size_t keyer = 0; keyer < m_pcKey.size(); ++keyer) {
        m_pcKey[keyer] = FindObject<CKeyBase>({bank, static_cast<std::uint8_t>(BankCo::Key1 + keyer)});
        ASSERT_TEXT(m_pcKey[keyer] != nullptr, os::format("m_pcKey%zu != NULL", keyer + 1).c_str());
    }
    // These two may stay null with no assertion here. DriveBus later accepts a missing owner for
    // Spec2 alone.
    m_pcSpecBus = FindObject<CSpecBus>({bank, kSpecBus1Co});
    m_pcSpecBus2 = FindObject<CSpecBus>({bank, kSpecBus2Co});
}

// False when the bus has no owner.
bool CBankCorrection::DriveOwner(EColCorrBus bus)
{
    // The crossbar owns both PGM and PST and must be told which one; for the other owners the pack
    // is empty.
    const auto drive = [this](auto* owner, auto... side) {
        if (owner == nullptr) {
            return false;
        }
        if (m_stage == Stage::Rgb) {
            owner->DriveRgbBusCorrection(side...);
        } else {
            owner->DriveColCorrection(side...);
        }
        return true;
    };
    switch (bus) {
    case EColCorrBus::PGM:
    case EColCorrBus::PST:
        return drive(m_pcCrossbar, bus);
    case EColCorrBus::Spec:
        return drive(m_pcSpecBus);
    case EColCorrBus::Spec2:
        return drive(m_pcSpecBus2);
    default:
        // Callers pass none but the eight buses, so a fill is what is left. FILL3 has index 4 and
        // FILL1 index 2, which gives m_pcKey[2].
        return drive(m_pcKey[IndexOfBus(bus) - IndexOfBus(EColCorrBus::FILL1)]);
    }
}

void CBankCorrection::DriveBus(EColCorrBus bus)
{
    if (bus == EColCorrBus::All) {
        for (std::uint8_t each = 0; each < kCorrectedBuses; ++each) {
            DriveBus(EColCorrBus{each});
        }
    } else if (IsOneBus(bus)) {
        const bool driven = DriveOwner(bus);
        ASSERT_TEXT(driven || bus == EColCorrBus::Spec2, "FALSE");
    }
}

void CBankCorrection::DriveState()
{
    ASSERT(operationPhase > OP_CHECK_DATA_CONSISTENCE);
    for (std::uint8_t bus = 0; bus < kCorrectedBuses; ++bus) {
        DriveOwner(EColCorrBus{bus});
    }
}

void CBankCorrection::HandleBuses(CVideoObjectMsg& msg, const BusSteps& steps)
{
    const std::optional<EColCorrBus> bus = BusOf(msg);
    const bool namesBus = bus && IsOneBus(*bus);
    if (msg.IsSet() && steps.set) {
        // Empty data or a value that did not arrive ends the handler with no check, answer or
        // drive. A number outside the eight sets nothing but goes on, so the feedback still goes
        // out.
        if (!bus || (namesBus && !steps.set(IndexOfBus(*bus), ValueOf(msg)))) {
            return;
        }
        SetFeedbackBits(steps.marks);
    }
    if (msg.bfd.check) {
        msg.result = CheckAllBuses(msg.bfd.andInit, steps.check);
    }
    for (std::uint8_t each = 0; msg.AnyFeedback() && each < kCorrectedBuses; ++each) {
        Answer(msg, each, steps.answer(each));
    }
    if (msg.bfd.drive && steps.drives) {
        // Without actuate no single bus was changed, so the whole bank is driven. With it, an
        // unknown bus number drives nothing.
        if (!msg.bfd.actuate) {
            DriveBus(EColCorrBus::All);
        } else if (namesBus) {
            DriveBus(*bus);
        }
    }
}

void CBankCorrection::HandleReset(CVideoObjectMsg& msg, FunctionRef<void(int bus)> reset,
                                  FunctionRef<void(EColCorrBus bus)> done)
{
    // Without actuate the data is not read and All stands in, so a drive covers the bank. With
    // actuate, empty data or an unknown number leaves `known` false; `act` and the drive, which
    // both dereference `bus`, are then not passed on.
    const std::optional<EColCorrBus> bus = msg.bfd.actuate ? BusOf(msg) : EColCorrBus::All;
    const bool known = bus && (IsOneBus(*bus) || *bus == EColCorrBus::All);
    const auto act = [&] {
        for (int each = 0; each < kCorrectedBuses; ++each) {
            if (*bus == EColCorrBus::All || IndexOfBus(*bus) == each) {
                reset(each);
            }
        }
        done(*bus);
    };
    if (known) {
        HandleCommand(msg, act, [&] { DriveBus(*bus); });
    } else {
        HandleCommand(msg, {});
    }
}

}  // namespace mixer
