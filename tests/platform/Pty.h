#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <functional>

namespace halvik::testing {

// A pseudo-terminal in raw mode. The test plays the counter on the master
// side and keeps a slave descriptor of its own, through which it sees how
// the port was configured and how much has reached the terminal.
class Pty {
public:
    Pty()
    {
        termios raw {};
        cfmakeraw(&raw);
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
            m_master = m_slave = -1;
            return;
        }
        m_device = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        CloseMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_master >= 0 && m_slave >= 0; }
    [[nodiscard]] const QString& Device() const { return m_device; }
    [[nodiscard]] int Slave() const { return m_slave; }

    // Bytes waiting in the terminal, not yet read by anyone; -1 on failure.
    [[nodiscard]] int Queued() const
    {
        int queued = 0;
        return ::ioctl(m_slave, FIONREAD, &queued) == 0 ? queued : -1;
    }

    // Sends bytes as the counter would and waits until the terminal holds
    // them, polling our own descriptor (no event loop). Expects the port to
    // have taken whatever was sent before.
    [[nodiscard]] bool Send(const QByteArray& bytes)
    {
        if (::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
            return false;
        return WaitFor([&] { return Queued() >= bytes.size(); });
    }

    // Then lets the event loop run until the port has read them all, as it
    // does when they arrive while the program idles.
    [[nodiscard]] bool SendAndLetArrive(const QByteArray& bytes)
    {
        return Send(bytes) && WaitFor([&] {
                   QCoreApplication::processEvents();
                   return Queued() == 0;
               });
    }

    // The device goes away, as when the far end of the line is unplugged.
    void CloseMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    // Polls a condition for up to about two seconds.
    [[nodiscard]] static bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000; ++i) {
            if (done())
                return true;
            ::usleep(2000);
        }
        return done();
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_device;
};

} // namespace halvik::testing
