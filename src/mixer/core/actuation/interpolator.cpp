/*
 * Splits the change of a 16-bit value into pieces that add up to exactly that change. IntpolInc
 * sets m_inc, the amount still to send, and derives the regular piece and the remainder from it.
 * Each PeriodicIntpolDec then has TakeStep cut one piece and sends it, until m_inc is zero. A busy
 * interpolator replans but keeps the address that Start stored, so a caller has to match it with
 * Serves first.
 */
#include "mixer/core/actuation/interpolator.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstdlib>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugSteps = 0x8000;

}  // namespace

// Zero steps become one, because IntpolInc divides by m_steps.
CInterpolator::CInterpolator(std::uint8_t steps) : m_steps(std::max<int>(steps, 1))
{
    SetDebug(kDefaultDebugMask);
}

bool CInterpolator::Serves(const AnalogAddress& address) const
{
    // The sender is not compared, so a change from another sender can join the running one.
    return m_busy && m_cmdDestObj == address.cdCo && m_keyword == address.keyword && m_index == address.index;
}

void CInterpolator::Start(const AnalogAddress& address)
{
    m_cmdDestObj = address.cdCo;
    m_keyword = address.keyword;
    m_index = address.index;
    // Copied, because the pieces go out in later fields and the address holds only a pointer.
    m_sender = address.sender != nullptr ? *address.sender : sockaddr_in{};
    m_inc = 0;
    m_busy = true;
}

void CInterpolator::IntpolInc(const AnalogAddress& address, EArgClass ac, std::int16_t value,
                              std::int16_t current)
{
    if (ac != AC_ABSOLUTE_INTP && ac != AC_INCREMENT_INTP) {
        SYSTEM_ERROR("INTPOL, illegal argument class");
        os::printf("   SYSTEM_ERROR");
        return;
    }
    if (!m_busy) {
        Start(address);
    }
    // The way to a target is taken in 16 bits: the short way round on a value that uses them all.
    m_inc = ac == AC_ABSOLUTE_INTP ? static_cast<std::int16_t>(value - current)
                                   : std::clamp<int>(m_inc + value, -INT16_MAX, INT16_MAX);
    m_sign = (m_inc > 0) - (m_inc < 0);
    // With 4 steps, a change of 10 gives delta 2 and rest 2, sent as 3, 3, 2, 2. A change of 3
    // goes out as three pieces of 1.
    const bool large = std::abs(m_inc) > m_steps;
    m_delta = large ? m_inc / m_steps : m_sign;
    m_rest = large ? m_inc % m_steps : 0;
    if (DebugsDetail(kDebugSteps)) {
        os::printf("+++ Dest=%x  mInc=%x  mSign=%x  mDelta=%x  mRest=%x\n\r", current, m_inc, m_sign, m_delta,
                   m_rest);
    }
}

int CInterpolator::TakeStep()
{
    int step = std::abs(m_delta) < std::abs(m_inc) ? m_delta : m_inc;
    // The rest has the sign of the change, so -10 in 4 steps goes as -3, -3, -2, -2.
    if (m_rest != 0) {
        step += m_sign;
        m_rest -= m_sign;
    }
    m_inc -= step;
    if (DebugsDetail(kDebugSteps)) {
        os::printf("--- xx  mInc=%x  mSign=%x mDelta=%x mRest=%x \n\r", m_inc, m_sign, m_delta, m_rest);
    }
    return step;
}

void CInterpolator::PeriodicIntpolDec()
{
    const auto step = static_cast<std::int16_t>(TakeStep());
    m_message.bfd = kActuateAndDrive;
    s_actuateFromInpolActive = true;
    if (m_index < 0) {
        m_message.SendAnalogToObject(m_cmdDestObj, m_keyword, AC_INCREMENT, step, &m_sender);
    } else {
        m_message.SendByteAnalogToObject(m_cmdDestObj, m_keyword, AC_INCREMENT,
                                         static_cast<std::uint8_t>(m_index), step, &m_sender);
    }
    s_actuateFromInpolActive = false;
    // Set after the send, so the interpolator still counts as busy while its last piece is
    // delivered.
    m_busy = m_inc != 0;
}

}  // namespace mixer
