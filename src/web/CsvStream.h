#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class QThread;

namespace halvik {

// The recording's CSV made on a thread of its own, a block at a time, for a
// connection that sends it as the client takes it. The thread reads the
// plot file as it is when the request comes (the viewer's load, held once)
// and writes the viewer's CSV into a channel of at most kWindowBytes: it
// waits while the client is slow, so neither the whole CSV nor more than
// that window of it is ever in memory.
class CsvStream : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kWindowBytes = 4 * 1024 * 1024;

    CsvStream(QString recordingPath, QString unitSystem, QObject* parent = nullptr);
    // Stops the thread at its next block and lets it end by itself.
    ~CsvStream() override;

    void Start();
    // What the thread has made since the last call (empty when nothing yet).
    [[nodiscard]] QByteArray Take();
    // The thread is done and everything it made was taken.
    [[nodiscard]] bool AtEnd();
    // The recording could not be read (known once AtEnd).
    [[nodiscard]] bool Failed();

signals:
    // More can be taken, or the end was reached; queued to this thread.
    void Ready();

public:
    // What the thread and the connection share; it outlives whichever ends
    // first.
    struct Channel {
        std::mutex mutex;
        std::condition_variable taken;
        std::deque<QByteArray> blocks;
        qsizetype bytes = 0;
        bool cancelled = false;
        bool finished = false;
        bool failed = false;
        bool readyPending = false;
    };

private:
    QString m_path;
    QString m_unitSystem;
    std::shared_ptr<Channel> m_channel = std::make_shared<Channel>();
    QThread* m_thread = nullptr;
};

} // namespace halvik
