#include "model/xml/XMLElementScan.h"

#include <algorithm>

namespace basXML {

namespace {

// The elements found are handed over a few at a time, so that the reader seldom waits for
// the lock.
constexpr std::size_t kElementsPerHandOver = 256;

// A shorter text is searched by the reader: a thread would cost more than the search.
constexpr qsizetype kLongText = qsizetype(1) << 20;

} // namespace

XMLElementScan::XMLElementScan(QStringView text, const QString& tag) : m_walker(text, tag)
{
    if (text.size() >= kLongText)
        m_ahead = std::make_unique<platform::PooledWork>([this] { searchAhead(); });
}

XMLElementScan::~XMLElementScan()
{
    if (!m_ahead)
        return;
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (!m_ahead->takeBack())
        m_ahead->finish();
}

bool XMLElementScan::searchSome(Lock& lock)
{
    if (m_searching || m_ended)
        return false;
    m_searching = true;
    lock.unlock();
    std::vector<QStringView> found;
    found.reserve(kElementsPerHandOver);
    std::exception_ptr failure;
    bool ended = false;
    try {
        while (!ended && found.size() < kElementsPerHandOver) {
            const QStringView element = m_walker.next();
            ended = element.isEmpty();
            if (!ended)
                found.push_back(element);
        }
    } catch (...) {
        // The reader meets the failure rather than an early end of the elements.
        failure = std::current_exception();
        ended = true;
    }
    lock.lock();
    m_found.insert(m_found.end(), found.cbegin(), found.cend());
    m_failure = failure;
    m_ended = ended;
    m_searching = false;
    m_changed.notify_all();
    return true;
}

void XMLElementScan::searchAhead()
{
    Lock lock(m_lock);
    while (!m_stopping && !m_ended) {
        if (!searchSome(lock))
            m_changed.wait(lock);
    }
}

template <class Enough>
void XMLElementScan::waitFor(Lock& lock, Enough&& enough)
{
    while (!m_ended && !enough()) {
        if (!searchSome(lock))
            m_changed.wait(lock);
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
}

std::vector<QStringView> XMLElementScan::take(std::size_t count)
{
    Lock lock(m_lock);
    waitFor(lock, [&] { return m_found.size() - m_taken >= count; });
    const std::size_t taking = std::min(count, m_found.size() - m_taken);
    const auto first = m_found.cbegin() + std::ptrdiff_t(m_taken);
    std::vector<QStringView> elements(first, first + std::ptrdiff_t(taking));
    m_taken += taking;
    return elements;
}

qsizetype XMLElementScan::position()
{
    Lock lock(m_lock);
    waitFor(lock, [] { return false; });
    return m_walker.position();
}

} // namespace basXML
