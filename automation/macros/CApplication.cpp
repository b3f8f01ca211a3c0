/*
 * Answers the macro host's Application object. Name and VBE come from the host while it lives,
 * else an empty string or Nothing. KnowledgeBase and Documents each hand out a new empty
 * collection on every call.
 */
#include "automation/macros/CApplication.h"

#include "automation/macros/APCIntegration.h"
#include "automation/objects/CollectionObject.h"

namespace kelvane {

using platform::automation::DispatchObject;

DispatchObject CApplication::dispatch()
{
    return automation::dispatchOf(shared_from_this());
}

QString CApplication::Name() const
{
    return m_host ? m_host->HostName() : QString();
}

DispatchObject CApplication::VBE() const
{
    return m_host ? m_host->VBE() : DispatchObject();
}

DispatchObject CApplication::KnowledgeBase() const
{
    return automation::createObject<automation::CollectionObject>();
}

DispatchObject CApplication::Documents() const
{
    return automation::createObject<automation::CollectionObject>();
}

} // namespace kelvane
