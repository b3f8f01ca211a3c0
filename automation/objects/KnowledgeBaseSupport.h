#pragma once

#include "automation/objects/AbstractAutomationHost.h"
#include "model/basLibrary.h"

// What the members of KnowledgeBase, spread over files by concern, share.
namespace kelvane::knowledgebasesupport {

// Failures are reported as the knowledge base's, those of its document's macro project too.
inline constexpr const char* kModule = "KnowledgeBase";

// The main window of the installed automation host; null without one.
inline KnowledgeBaseWindow* mainWindow()
{
    const AbstractAutomationHost* host = automationHost();
    return host ? host->window() : nullptr;
}

// Macro code of some project is running now: what is done is done for a document's macros,
// not for the user or the user's own programs.
inline bool macroCodeRunning()
{
    const AbstractAutomationHost* host = automationHost();
    return host && host->macroCodeRunning();
}

inline QString withoutBlanks(const QString& text)
{
    return basLibrary::ReplaceAll(text, QStringLiteral(" "), QString());
}

} // namespace kelvane::knowledgebasesupport
