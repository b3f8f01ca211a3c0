#pragma once

namespace kelvane {

// The macro code running in the projects of one host: how many runs are under way (nested ones
// counted), and whether the user refused a request of the run under way, which refuses the
// rest of that run without asking.
class MacroRuns {
public:
    bool running() const { return m_running > 0; }
    bool refused() const { return m_refused; }
    // The user refused a request of the run under way.
    void refuse() { m_refused = m_running > 0; }

    // Counts one run for as long as it lives; the refusal ends with the outermost run.
    class Counted {
    public:
        explicit Counted(MacroRuns& runs) : m_runs(runs) { ++m_runs.m_running; }
        ~Counted()
        {
            if (--m_runs.m_running == 0)
                m_runs.m_refused = false;
        }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;

    private:
        MacroRuns& m_runs;
    };

private:
    int m_running = 0;
    bool m_refused = false;
};

} // namespace kelvane
