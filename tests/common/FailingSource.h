#pragma once

#include <QIODevice>
#include <QString>

#include <algorithm>

namespace halvik::testing {

// A source that gives `good` bytes and then fails, as a disk with a bad
// sector or a file cut away under the reader would.
class FailingSource : public QIODevice {
public:
    FailingSource(qint64 size, qint64 good)
        : m_size(size)
        , m_good(good)
    {
        open(QIODevice::ReadOnly);
    }
    [[nodiscard]] qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 left = m_good - pos();
        if (left <= 0) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min(left, maxSize);
        std::fill_n(data, n, 'x');
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_size;
    qint64 m_good;
};

} // namespace halvik::testing
