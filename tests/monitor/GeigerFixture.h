#pragma once

#include "widgets/HoverButton.h"
#include "../session/SessionSettings.h"
#include "widgets/chart/Chart.h"
#include "platform/fakes/FakePlatform.h"
#include "support/Controls.h"
#include "support/FileBytes.h"
#include "monitor/Geiger.h"
#include "widgets/PlotFileDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <memory>

namespace halvik::testing {

// A main window on a pretend machine whose COM ports the test chooses.
struct GeigerFixture {
    explicit GeigerFixture(std::initializer_list<int> ports = {1})
    {
        for (int port : ports)
            platform.SetPortAvailable(port);
        window = std::make_unique<Geiger>(session, platform, fileDialog);
        // Without a settings file the start-up says so once; the tests
        // start from there.
        startupMessages = platform.messages;
        platform.messages.clear();
        platform.unscriptedMessages = 0;
    }

    Geiger& w() { return *window; }
    MonitorSession& s() { return session; }

    // Changes some settings, as a saved settings dialog would.
    template <typename Change>
    void Set(Change change)
    {
        testing::ChangeSettings(s(), change);
    }
    void SetUnits(const QString& units) { testing::SetUnits(s(), units); }
    void SetAlarm(const QString& unit, double threshold) { testing::SetAlarm(s(), unit, threshold); }

    // One reading waiting on the open port, low byte first.
    void Feed(int count, int port = 1)
    {
        platform.Feed(port, Bytes({count & 0xFF, (count >> 8) & 0xFF}));
    }
    static QByteArray Bytes(std::initializer_list<int> values)
    {
        QByteArray bytes;
        for (int v : values)
            bytes.append(char(v));
        return bytes;
    }
    // A tick on which `count` arrived, a second after the one before.
    void Tick(int count)
    {
        platform.serial->Advance(1000);
        Feed(count, s().PortNumber());
        (void)s().Tick();
    }
    void Start()
    {
        if (!s().IsRunning())
            Click(*window, u"cmdStart");
    }
    QString Row(int row)
    {
        Control<Chart>(*window, u"MSChart")->SetRow(row);
        return Control<Chart>(*window, u"MSChart")->Data();
    }
    QByteArray TempFile() const
    {
        return FileBytes(window->TempFileName());
    }

    FakePlatform platform;
    PlotFileDialog fileDialog;
    // As the application has it: the session made first, the window on it.
    MonitorSession session{platform, Geiger::WorkingRecordingIn(platform.ProgramDirectory())};
    std::unique_ptr<Geiger> window;
    std::vector<FakePlatform::ShownMessage> startupMessages;
};

} // namespace halvik::testing
