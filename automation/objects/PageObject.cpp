/*
 * Gives a page's layers to automation callers as a collection of layer views.
 */
#include "automation/objects/PageObject.h"

#include "automation/objects/CollectionObject.h"
#include "automation/objects/LayerObject.h"

namespace kelvane::automation {

platform::automation::DispatchObject PageObject::Layers() const
{
    return CollectionObject::of<LayerObject>(m_page->Layers());
}

} // namespace kelvane::automation
