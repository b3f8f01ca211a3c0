#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvane::test {

// While it lives, the calling thread is held to files' permissions as any user is, even when the
// tests run as root: it sets aside the capabilities that let root read and write whatever it
// likes, and takes them up again at the end. Only the calling thread is held; capabilities are
// each thread's own. held() is false where the thread could not set them aside.
class FilePermissionsHold {
public:
    FilePermissionsHold()
    {
        if (::syscall(SYS_capget, &m_header, m_before) != 0)
            return;
        __user_cap_data_struct held[_LINUX_CAPABILITY_U32S_3] = {m_before[0], m_before[1]};
        held[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        m_held = ::syscall(SYS_capset, &m_header, held) == 0;
    }
    ~FilePermissionsHold()
    {
        if (m_held)
            ::syscall(SYS_capset, &m_header, m_before);
    }
    FilePermissionsHold(const FilePermissionsHold&) = delete;
    FilePermissionsHold& operator=(const FilePermissionsHold&) = delete;

    bool held() const { return m_held; }

private:
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_before[_LINUX_CAPABILITY_U32S_3] {};
    bool m_held = false;
};

} // namespace kelvane::test
