#include "mixer/base/logging/fake_error.h"

#include "platform/shell/command.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace mixer {
namespace {

struct FaultPoint
{
    bool used = false;
    int id = 0;
    std::int64_t counter = 0;  // calls since the state last changed
    int errorCalls = 0;
    int okCalls = 0;
    bool failing = false;
};

std::array<FaultPoint, 10> fakeErrorTab;

FaultPoint* FindFaultPoint(int id)
{
    const auto found = std::ranges::find_if(
        fakeErrorTab, [id](const FaultPoint& point) { return point.used && point.id == id; });
    return found == fakeErrorTab.end() ? nullptr : &*found;
}

}  // namespace

void InitFakeError()
{
    fakeErrorTab.fill({});
}

int AddFakeError(int id, int startWithError, int errorCalls, int okCalls)
{
    const auto point = std::ranges::find(fakeErrorTab, false, &FaultPoint::used);
    if (point == fakeErrorTab.end()) {
        return os::ERROR;
    }
    *point = {.used = true,
              .id = id,
              .errorCalls = std::max(errorCalls, 0),
              .okCalls = std::max(okCalls, 0),
              .failing = startWithError != 0};
    return os::OK;
}

void DelFakeError(int id)
{
    if (FaultPoint* point = FindFaultPoint(id)) {
        *point = {};
    }
}

int FakeError(int id)
{
    FaultPoint* point = FindFaultPoint(id);
    if (point == nullptr) {
        return os::OK;
    }
    const int duration = point->failing ? point->errorCalls : point->okCalls;
    if (duration > 0 && point->counter >= duration) {
        point->failing = !point->failing;
        point->counter = 0;
    }
    ++point->counter;
    return point->failing ? os::ERROR : os::OK;
}

SHELL_COMMAND(InitFakeError, "forget all fault points");
SHELL_COMMAND(AddFakeError, "id, startWithError, errorCalls, okCalls  declare a fault point");
SHELL_COMMAND(DelFakeError, "id  forget a fault point");
SHELL_COMMAND(FakeError, "id  pass a fault point once");

}  // namespace mixer
