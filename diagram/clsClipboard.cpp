/*
 * Keeps the run's one clipboard within its limit and builds each new snapshot from the newest
 * snapshot of the same network that the clipboard holds.
 */
#include "diagram/clsClipboard.h"

#include "diagram/NetworkSnapshot.h"

namespace kelvane {

void clsClipboard::CheckLimit()
{
    // Item 1 is the oldest entry, so 42 entries lose their first two and keep the newest 40.
    while (Actions.Count() > kLimit)
        Actions.Remove(1);
}

std::shared_ptr<clsClipboard> sharedClipboard()
{
    static const auto clipboard = std::make_shared<clsClipboard>();
    return clipboard;
}

std::shared_ptr<NetworkSnapshot> snapshotOf(const clsClipboard& clipboard, clsNetwork& network)
{
    const auto entries = clipboard.Actions.Snapshot();
    // Walks newest first, so the snapshot lent from is the latest one of that network; it is the
    // one still holding m_madeOf.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const auto earlier = *entry ? (*entry)->OriginalObject.object<NetworkSnapshot>() : nullptr;
        if (earlier && earlier->isOf(network))
            return NetworkSnapshot::take(network, earlier.get());
    }
    return NetworkSnapshot::take(network, nullptr);
}

} // namespace kelvane
