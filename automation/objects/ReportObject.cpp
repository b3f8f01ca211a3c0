#include "automation/objects/ReportObject.h"

#include "automation/objects/CollectionObject.h"
#include "automation/objects/KnowledgeBase.h"
#include "automation/objects/ReportItemObject.h"

namespace kelvane::automation {

using platform::automation::DispatchObject;

DispatchObject ReportObject::KnowledgeBase() const
{
    return kelvane::KnowledgeBase::dispatchOf(m_report->KnowledgeBase.lock());
}

DispatchObject ReportObject::ReportItems() const { return CollectionObject::of<ReportItemObject>(m_report->ReportItems()); }

DispatchObject ReportItemObject::ReportItems() const { return CollectionObject::of<ReportItemObject>(m_item->ReportItems()); }

} // namespace kelvane::automation
