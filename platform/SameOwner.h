#pragma once

#include <memory>

namespace platform {

// Whether the weak reference is to the object `held` holds (or both to none), seen without taking
// a reference to it: threads that ask side by side do not all write to its count of references.
template <class T, class U>
bool sameOwner(const std::weak_ptr<T>& reference, const std::shared_ptr<U>& held)
{
    return !reference.owner_before(held) && !held.owner_before(reference);
}

} // namespace platform
