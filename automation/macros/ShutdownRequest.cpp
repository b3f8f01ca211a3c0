/*
 * Runs the program's shutdown for callers that ask for it, holding their callbacks until closing
 * the main window is allowed. A request runs at once only when it is AsSoonAsSafe and safe()
 * holds. Otherwise a single-shot timer checks safe() again every 20 ms, and one run then answers
 * every callback queued so far.
 */
#include "automation/macros/ShutdownRequest.h"

#include "automation/macros/AutomationHost.h"
#include "automation/macros/HiddenProgramUi.h"
#include "automation/objects/KnowledgeBaseWindow.h"

#include <QApplication>
#include <QThread>

namespace kelvane {

namespace {
// How often a waiting shutdown looks again.
constexpr int kRetryMilliseconds = 20;
} // namespace

ShutdownRequest::ShutdownRequest(AutomationHost& host) : m_host(host)
{
    // Being single-shot, the timer fires once per start, and attempt restarts it only while the
    // queue waits.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ShutdownRequest::attempt);
}

void ShutdownRequest::request(Done done, When when)
{
    m_waiting.push_back(std::move(done));
    // Later never runs here, so the caller has returned before any callback; a start with 0 delay
    // fires on a later pass of the loop.
    if (when == When::AsSoonAsSafe && safe()) {
        run();
        return;
    }
    if (!m_retry.isActive())
        m_retry.start(0);
}

bool ShutdownRequest::safe() const
{
    const KnowledgeBaseWindow* window = m_host.window();
    // The program's own loop is the outermost one; a test drives none.
    return !m_host.eventUnderWay() && !(m_host.hiddenUi() && m_host.hiddenUi()->yielding())
        && QThread::currentThread()->loopLevel() <= 1 && !QApplication::activeModalWidget()
        && !(window && window->loading());
}

void ShutdownRequest::attempt()
{
    if (m_waiting.empty())
        return;
    if (safe())
        run();
    else
        m_retry.start(kRetryMilliseconds);
}

void ShutdownRequest::run()
{
    // Emptying the queue first means a callback that asks again starts a new queue instead of
    // joining this run.
    const std::vector<Done> waiting = std::exchange(m_waiting, {});
    m_retry.stop();
    const HiddenProgramUi* ui = m_host.hiddenUi();
    // The count taken before Unload lets unshownSince report only the messages that the closing
    // left unshown.
    const qsizetype unshownBefore = ui ? ui->unshownCount() : 0;
    bool ended = false;
    if (KnowledgeBaseWindow* window = m_host.window()) {
        window->Unload();
        ended = window->unloaded();
    }
    const QStringList unshown = ui ? ui->unshownSince(unshownBefore) : QStringList();
    for (const Done& done : waiting) {
        if (done)
            done(ended, unshown);
    }
}

} // namespace kelvane
