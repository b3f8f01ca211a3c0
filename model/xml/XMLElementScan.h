#pragma once

#include "model/xml/XMLElementWalker.h"

#include "platform/PooledWork.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace basXML {

// Finds the elements `tag` of a text, as an XMLElementWalker does. In a long text the search
// runs on one of the program's threads, ahead of the reader taking the elements a few at a time,
// so that the reader's thread seldom searches the text. Whenever the reader finds no elements
// ahead and no one else is searching (a short text, or a search no thread has begun yet), it
// searches the next few itself. The text must stay as it is for as long as the scan lives.
class XMLElementScan {
public:
    XMLElementScan(QStringView text, const QString& tag);
    // Stops the search where it stands.
    ~XMLElementScan();
    XMLElementScan(const XMLElementScan&) = delete;
    XMLElementScan& operator=(const XMLElementScan&) = delete;

    // The next elements, up to `count` of them in text order; fewer only when the text holds
    // no more. An error that stopped the search is raised here.
    std::vector<QStringView> take(std::size_t count);

    // Where the text after the last element found begins; waits for the search to end.
    qsizetype position();

private:
    using Lock = std::unique_lock<std::mutex>;

    // Finds the next few elements, unless someone else is finding them or the text holds no
    // more: false then. Called with the lock held, which it lets go while it searches.
    bool searchSome(Lock& lock);
    // Searches until the text holds no more or the scan ends; waits while the reader searches.
    void searchAhead();
    // Waits until the elements found satisfy `enough`, searching when no one else is.
    template <class Enough>
    void waitFor(Lock& lock, Enough&& enough);

    XMLElementWalker m_walker; // used by whoever is searching
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<QStringView> m_found;
    std::size_t m_taken = 0; // of m_found
    bool m_searching = false;
    bool m_ended = false;
    bool m_stopping = false;
    std::exception_ptr m_failure; // what stopped the search, raised again to the reader
    std::unique_ptr<platform::PooledWork> m_ahead; // made once everything above is; none for a short text
};

} // namespace basXML
