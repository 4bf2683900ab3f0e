// What the files of the element steps share: where a memory's cursor stands, an element as it stays when
// others change around it, and a run of elements put in.
#pragma once

#include "show_sweep.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace mixer::show {

int CursorIndex(std::uint8_t bank);
bool IsKind(const Bytes& element, std::initializer_list<std::uint8_t> kinds);
// Whether the memories lay a keyframe's transition out behind it, not in front of it.
bool Americanized();

Bytes Steady(const Bytes& element);
Elements Steady(const Elements& elements);
std::string Kinds(const Elements& elements);
int InsertedRun(const Elements& before, const Elements& after);

// Runs its action when it goes out of scope, whichever way the step ends.
struct AtEnd
{
    std::function<void()> action;
    ~AtEnd() { action(); }
};

}  // namespace mixer::show
