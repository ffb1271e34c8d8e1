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
        if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
            master_ = slave_ = -1;
            return;
        }
        device_ = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        CloseMaster();
        if (slave_ >= 0)
            ::close(slave_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    [[nodiscard]] bool IsOpen() const { return master_ >= 0 && slave_ >= 0; }
    [[nodiscard]] const QString& Device() const { return device_; }
    [[nodiscard]] int Slave() const { return slave_; }

    // Bytes waiting in the terminal, not yet read by anyone; -1 on failure.
    [[nodiscard]] int Queued() const
    {
        int queued = 0;
        return ::ioctl(slave_, FIONREAD, &queued) == 0 ? queued : -1;
    }

    // Sends bytes as the counter would and waits until the terminal holds
    // them, polling our own descriptor (no event loop). Expects the port to
    // have taken whatever was sent before.
    [[nodiscard]] bool Send(const QByteArray& bytes)
    {
        if (::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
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
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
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
    int master_ = -1;
    int slave_ = -1;
    QString device_;
};

} // namespace halvik::testing
