#pragma once

#include "automation/macros/APCIntegration.h"

#include <QObject>
#include <QPointer>

namespace kelvane {

// The macro editor as macro code and automation clients reach it (CApplication.VBE). Macro code
// may not show it while the program runs hidden (InvalidProcedureCall).
class EditorObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)

public:
    static constexpr const char* kClassName = "VBE";

    explicit EditorObject(APCIntegration& host) : m_host(&host) {}

    bool Visible() const;
    void setVisible(bool visible);

private:
    QPointer<APCIntegration> m_host;
};

} // namespace kelvane
