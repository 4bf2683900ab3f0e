/*
 * Tells from which bank a source number re-enters, by matching it against four series of bank
 * outputs. The object registers itself as the actuator's source origin when it is built and
 * withdraws when it is destroyed, so the actuator is not left with a pointer to a dead object.
 */
#include "mixer/video/sources/input_definition.h"

#include "mixer/core/actuation/actuate.h"
#include "mixer/core/objects/source_numbers.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

struct BankOutputs
{
    std::uint8_t first;
    int stride;
};

// Key outputs, effect sends and the further utility outputs cannot re-enter.
constexpr BankOutputs inpToMeRelation[] = {
    {IN_PROGRAM_PP, 1}, {IN_PREVIEW_PP, 1}, {IN_CLEAN_FEED_PP, 1}, {IN_UTILITY_PP, kUtilityOutputsPerBank}};

}  // namespace

CInputDefinition::CInputDefinition()
{
    CActuate::SetSourceOrigin(this);
}

CInputDefinition::~CInputDefinition()
{
    CActuate::SetSourceOrigin(nullptr);
}

int CInputDefinition::GetMeOfInput(std::uint8_t input) const
{
    for (const auto [first, stride] : inpToMeRelation) {
        const int distance = input - first;
        // With a stride of 4, distance 4 is bank 1, while distance 5 is one of the further utility
        // outputs and matches nothing here.
        if (distance >= 0 && distance < stride * kBankCount && distance % stride == 0) {
            return distance / stride;
        }
    }
    return -1;
}

void CInputDefinition::Print() const
{
    os::printf("\n\nInput to M/E relation table");
    for (const auto [first, stride] : inpToMeRelation) {
        for (int bank = 0; bank < kBankCount; ++bank) {
            os::printf("\n %02x|%02x", first + bank * stride, bank);
        }
    }
}

}  // namespace mixer
