// The Clone members of the small value classes.

#include "automation/objects/ControlObject.h"
#include "automation/objects/FontPropertiesObject.h"
#include "automation/objects/ObjectModel.h"
#include "automation/objects/PropertyObject.h"

namespace kelvane::automation {

using platform::automation::DispatchObject;

DispatchObject FontPropertiesObject::Clone() const { return viewOf<FontPropertiesObject>(m_font->Clone()); }

DispatchObject PropertyObject::Clone() const { return viewOf<PropertyObject>(m_property->Clone()); }

DispatchObject ControlObject::Clone() const { return viewOf<ControlObject>(m_control->Clone()); }

} // namespace kelvane::automation
