/*
 * Each command gets the next serial in send order, and read pairs every final reply with the
 * oldest serial still waiting. Each answer is kept in a short history that takeAnswer hands out
 * once. settle and abandon drop a serial from the queue without an answer. abandon also moves the
 * half-read reply to its own reader, which read feeds first until that reply ends. clear forgets
 * every waiting command, every kept answer and both readers.
 */
#include "ftp/PendingReplies.h"

#include <algorithm>

namespace kelvane::ftp {

namespace {
// Answers kept for a reader that has not come for them yet: a command and an abort inside it.
constexpr size_t kKeptAnswers = 8;
} // namespace

PendingReplies::Serial PendingReplies::sent(const QByteArray& verb)
{
    m_waiting.push_back({++m_lastSerial, verb});
    return m_lastSerial;
}

std::optional<PendingReplies::Answer> PendingReplies::read(const QByteArray& line)
{
    if (m_abandoned) {
        // While an abandoned reply is being read past, its inner lines and any last line of its
        // own code go to its reader. A last line of another code ends the abandonment and is read
        // below as usual.
        if (!isLastReplyLine(line) || line.startsWith(m_abandonedCode)) {
            const ReplyReader::Line kind = m_abandoned->add(line);
            // Only a final reply, positive or negative, ends the abandoned one; a 1xx keeps it
            // open for the reply that follows.
            if (kind == ReplyReader::Line::Positive || kind == ReplyReader::Line::Negative)
                m_abandoned.reset();
            return std::nullopt;
        }
        m_abandoned.reset();
    }
    const ReplyReader::Line kind = m_reader.add(line);
    if (kind == ReplyReader::Line::Continues || kind == ReplyReader::Line::Preliminary || m_waiting.empty())
        return std::nullopt;
    // 426 then 226: the abort of a transfer whose reply was read before.
    if (m_waiting.front().verb == "ABOR" && line.startsWith("426"))
        return std::nullopt;
    Answer answer {m_waiting.front().serial, line, kind == ReplyReader::Line::Positive};
    m_waiting.pop_front();
    m_answers.push_back(answer);
    // With a ninth answer kept, the oldest one is dropped unread.
    if (m_answers.size() > kKeptAnswers)
        m_answers.pop_front();
    return answer;
}

std::optional<PendingReplies::Answer> PendingReplies::takeAnswer(Serial serial)
{
    const auto it = std::find_if(m_answers.begin(), m_answers.end(), [serial](const Answer& a) { return a.serial == serial; });
    if (it == m_answers.end())
        return std::nullopt;
    const Answer answer = *it;
    m_answers.erase(it);
    return answer;
}

void PendingReplies::settle(Serial serial)
{
    std::erase_if(m_waiting, [serial](const Waiting& waiting) { return waiting.serial == serial; });
}

void PendingReplies::abandon(Serial serial, const QByteArray& code)
{
    settle(serial);
    // The main reader's half-read reply moves over whole and the main reader starts empty, so that
    // reply's remaining lines cannot end the next command's reply.
    m_abandoned = std::exchange(m_reader, ReplyReader());
    m_abandonedCode = code;
}

void PendingReplies::clear()
{
    m_waiting.clear();
    m_answers.clear();
    m_reader = ReplyReader();
    m_abandoned.reset();
}

} // namespace kelvane::ftp
