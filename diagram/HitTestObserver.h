#pragma once

#include <QtGlobal>

namespace kelvane {

// Told, after each hit test of the diagram control, how many nodes (the node and handle tests)
// or links (the link test) it looked at; and each time the hit tests lay the shown network out.
class HitTestObserver {
public:
    virtual ~HitTestObserver() = default;
    virtual void looked(qsizetype count) = 0;
    virtual void laidOut() {}
};

} // namespace kelvane
