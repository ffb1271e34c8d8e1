#include "CsvStream.h"

#include "viewer/CsvExport.h"
#include "viewer/ViewerData.h"
#include "viewer/ViewerStatistics.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QPointer>
#include <QThread>

namespace halvik {

namespace {

// The thread's end of the channel as a device WriteCsv writes to.
class ChannelDevice : public QIODevice {
public:
    ChannelDevice(std::shared_ptr<CsvStream::Channel> channel, std::function<void()> notify)
        : m_channel(std::move(channel))
        , m_notify(std::move(notify))
    {
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        {
            std::unique_lock lock(m_channel->mutex);
            m_channel->taken.wait(lock, [&] {
                return m_channel->cancelled || m_channel->bytes < CsvStream::kWindowBytes;
            });
            if (m_channel->cancelled)
                return -1;
            m_channel->blocks.emplace_back(data, qsizetype(size));
            m_channel->bytes += qsizetype(size);
            if (m_channel->readyPending)
                return size;
            m_channel->readyPending = true;
        }
        m_notify();
        return size;
    }

private:
    std::shared_ptr<CsvStream::Channel> m_channel;
    std::function<void()> m_notify;
};

} // namespace

CsvStream::CsvStream(QString recordingPath, QString unitSystem, QObject* parent)
    : QObject(parent)
    , m_path(std::move(recordingPath))
    , m_unitSystem(std::move(unitSystem))
{
}

CsvStream::~CsvStream()
{
    {
        const std::lock_guard lock(m_channel->mutex);
        m_channel->cancelled = true;
    }
    m_channel->taken.notify_all();
    // The thread ends by itself (at the next block of its load or its write)
    // and deletes itself; nothing here waits for it.
}

void CsvStream::Start()
{
    std::shared_ptr<Channel> channel = m_channel;
    const QPointer<CsvStream> self(this);
    // Ready reaches this object through the application's event loop: the
    // pointer is looked at there, where the object is deleted, so a stream
    // gone meanwhile is simply not told.
    auto notify = [self] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self)
                emit self->Ready();
        }, Qt::QueuedConnection);
    };
    const QString path = m_path;
    const QString unitSystem = m_unitSystem;
    m_thread = QThread::create([channel, notify, path, unitSystem] {
        ViewerData data;
        ViewerData::LoadProgress progress;
        ViewerData::LoadHooks hooks;
        hooks.afterBlock = [&] {
            const std::lock_guard lock(channel->mutex);
            if (channel->cancelled)
                progress.cancel = true;
        };
        bool failed = true;
        if (ViewerData::PreparedLoad prepared = ViewerData::Prepare(path, hooks, &progress);
            prepared.failure == ViewerData::LoadFailure::None && data.Take(std::move(prepared)).read) {
            (void)data.SetUpScale(ViewerData::Scale::X1);
            ChannelDevice device(channel, notify);
            device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            failed = WriteCsv(data, ViewerDose::Of(data, unitSystem), device).outcome.Failed();
        }
        {
            const std::lock_guard lock(channel->mutex);
            channel->finished = true;
            channel->failed = failed;
            channel->readyPending = true;
        }
        notify();
    });
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

QByteArray CsvStream::Take()
{
    QByteArray taken;
    {
        const std::lock_guard lock(m_channel->mutex);
        m_channel->readyPending = false;
        if (m_channel->blocks.size() == 1) {
            taken = std::move(m_channel->blocks.front());
        } else {
            taken.reserve(m_channel->bytes);
            for (const QByteArray& block : m_channel->blocks)
                taken += block;
        }
        m_channel->blocks.clear();
        m_channel->bytes = 0;
    }
    m_channel->taken.notify_all();
    return taken;
}

bool CsvStream::AtEnd()
{
    const std::lock_guard lock(m_channel->mutex);
    return m_channel->finished && m_channel->blocks.empty();
}

bool CsvStream::Failed()
{
    const std::lock_guard lock(m_channel->mutex);
    return m_channel->failed;
}

} // namespace halvik
