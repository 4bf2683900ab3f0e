#include "mixer/core/feedback/subscription_nodes.h"

#include "mixer/core/objects/message_target.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <utility>

namespace mixer {
namespace {

constexpr int kTraceNodes = 4;

std::string FlagText(bool busy, bool removed)
{
    if (busy) {
        return removed ? "(b,r)" : "(b)";
    }
    return removed ? "(r)" : "";
}

}  // namespace

int extFDDiag = 0;
SHELL_VARIABLE(extFDDiag, "how much the external feedback daemons print, 0 to 5");
SHELL_COMMAND_AS(
    "SetExtFDDiag", +[](int level) { extFDDiag = level; }, "level  set extFDDiag");

CKwNode::CKwNode(std::uint8_t keyword) : m_keyword(keyword)
{
    ExtFeedbackTrace(kTraceNodes, "-> CKwNode (%02x, %p)\n", m_keyword, static_cast<void*>(this));
}

CKwNode::~CKwNode()
{
    for (const Subscriber& subscriber : m_subscribers) {
        if (subscriber.client != nullptr) {
            subscriber.client->Release();
        }
    }
    ExtFeedbackTrace(kTraceNodes, "<- CKwNode (%02x, %p)\n", m_keyword, static_cast<void*>(this));
}

CKwNode::Subscriber* CKwNode::FindSlot(const CExtFeedbackIfc* client)
{
    const auto slot = std::ranges::find(m_subscribers, client, &Subscriber::client);
    return slot != m_subscribers.end() ? &*slot : nullptr;
}

bool CKwNode::StoreIfc(const Subscriber& request)
{
    if (Subscriber* known = FindSlot(request.client)) {
        // A subscription that has ended must not turn the new one into a standing one.
        const bool standing = !request.oneShot || (!known->oneShot && !known->marked);
        *known = {request.client, !standing, request.trigger};
        return true;
    }
    Subscriber* free = FindSlot(nullptr);
    if (free == nullptr) {
        return false;
    }
    *free = request;
    request.client->AddRef();
    return true;
}

void CKwNode::MarkIfcRemovable(const CExtFeedbackIfc* client)
{
    if (Subscriber* slot = client != nullptr ? FindSlot(client) : nullptr) {
        slot->marked = true;
    }
}

void CKwNode::ReleaseMarkedIfcs()
{
    for (Subscriber& slot : m_subscribers) {
        if (slot.marked) {
            std::exchange(slot, {}).client->Release();
        }
    }
}

CKwNode::Subscribers CKwNode::TakeForAnswer()
{
    const Subscribers before = m_subscribers;
    for (Subscriber& slot : m_subscribers) {
        slot.trigger = false;
        slot.marked = slot.marked || slot.oneShot;
    }
    return before;
}

bool CKwNode::IsRemoved() const
{
    return std::ranges::all_of(m_subscribers,
                               [](const Subscriber& slot) { return slot.client == nullptr || slot.marked; });
}

std::string CKwNode::Describe() const
{
    const std::string flags = FlagText(busy, IsRemoved());
    std::string text = os::format("    Kw: %02x %s%s", m_keyword, flags.c_str(), flags.empty() ? "" : " ");
    for (const Subscriber& slot : m_subscribers) {
        const auto address = reinterpret_cast<std::uintptr_t>(slot.client);
        text += address == 0 ? "[]" : os::format("[%08zx%s]", address, slot.oneShot ? " r" : "");
        text += slot.marked ? "(r)" : "";
    }
    return text + "\n";
}

CCdCoNode::CCdCoNode(CMessageTarget& object) : target(object)
{
    const _TCmdDestObj dest = target.GetCmdDestObj();
    target.CoupleExtFeedbackList(&changed);
    ExtFeedbackTrace(kTraceNodes, "-> CCdCoNode (%02x, %02x, %p)\n", dest.cd, dest.co,
                     static_cast<void*>(this));
    ExtFeedbackTrace(kTraceNodes, "Coupling BitArray to %08zx (%02x %02x)\n",
                     reinterpret_cast<std::uintptr_t>(&target), dest.cd, dest.co);
}

CCdCoNode::~CCdCoNode()
{
    const _TCmdDestObj dest = target.GetCmdDestObj();
    target.DecoupleExtFeedbackList(&changed);
    ExtFeedbackTrace(kTraceNodes, "<- CCdCoNode (%02x, %02x %p)\n", dest.cd, dest.co,
                     static_cast<void*>(this));
}

void CCdCoNode::Sweep()
{
    for (auto& [keyword, node] : keywords) {
        if (!node.busy) {
            node.ReleaseMarkedIfcs();
        }
    }
    std::erase_if(keywords, [](const auto& entry) { return !entry.second.busy && entry.second.IsRemoved(); });
}

std::string CCdCoNode::Describe() const
{
    const bool removed =
        std::ranges::all_of(keywords, [](const auto& entry) { return entry.second.IsRemoved(); });
    const _TCmdDestObj dest = target.GetCmdDestObj();
    std::string text =
        os::format("  Cd: %02x, Co: %02x %s\n", dest.cd, dest.co, FlagText(busy, removed).c_str());
    for (const auto& [keyword, node] : keywords) {
        text += node.Describe();
    }
    return text;
}

}  // namespace mixer
