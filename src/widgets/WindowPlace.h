#pragma once

#include <QString>

#include <memory>

class QSettings;
class QWidget;

namespace halvik {

// Where a window was on the screen and how large, kept from one run to the
// next. The place is the user's, not the program directory's: it lives in
// the user's configuration, never in Halvik.INI.
class WindowPlace {
public:
    // Keeps nothing.
    WindowPlace() = default;
    // Kept under `key` in the INI file at `path`.
    WindowPlace(QString path, QString key);

    // Kept under `key` in the settings of the running program as it named
    // itself (QCoreApplication's organisation and application names; Halvik
    // is "Halvik"/"Halvik", in the user's configuration directory). A program
    // that gave no organisation name (a test, a tool) keeps nothing, so it
    // never writes over the user's configuration.
    [[nodiscard]] static WindowPlace OfApplication(QString key);

    [[nodiscard]] bool Keeps() const { return !m_key.isEmpty(); }

    // Puts a window that is not yet shown where it was last saved, maximised
    // if it was: on a screen that is there now, and not smaller than the
    // window's minimum size. False when nothing was saved or what was saved
    // cannot be read; the window is then left as it is.
    bool Restore(QWidget* window) const;
    void Save(const QWidget* window) const;

private:
    [[nodiscard]] std::unique_ptr<QSettings> Open() const;

    QString m_path; // empty: the program's own settings
    QString m_organization;
    QString m_application;
    QString m_key; // empty: nothing is kept
};

} // namespace halvik
