/*
 * Draws this network on a canvas through drawing::drawNetwork, run inside trappedVoid, whose
 * result DrawNetwork returns.
 */
#include "network/clsNetwork.h"

#include "model/ErrorTrap.h"
#include "network/NetworkDrawing.h"
#include "network/NetworkSupport.h"

namespace kelvane {

bool clsNetwork::DrawNetwork(platform::Canvas& canvas, drawing::DrawnNetwork* drawn)
{
    return trappedVoid(networksupport::kModule, "DrawNetwork", [&] { drawing::drawNetwork(*this, canvas, drawn); });
}

} // namespace kelvane
