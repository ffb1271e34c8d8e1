#pragma once

#include <QString>

#include <utility>

namespace halvik {

// What a step that can fail reports: done, or failed with a reason a person
// can read. Every file, settings and print operation answers with one, so a
// caller reads `if (const Outcome saved = ...; saved.Failed())` and never has
// to remember whether true meant success.
class [[nodiscard]] Outcome {
public:
    [[nodiscard]] static Outcome Done() { return Outcome(); }
    [[nodiscard]] static Outcome Failure(QString reason)
    {
        Outcome outcome;
        outcome.m_failed = true;
        outcome.m_reason = std::move(reason);
        return outcome;
    }

    [[nodiscard]] bool Failed() const { return m_failed; }
    [[nodiscard]] bool Succeeded() const { return !m_failed; }
    // Empty when the step was done.
    [[nodiscard]] const QString& Reason() const { return m_reason; }

private:
    Outcome() = default;

    bool m_failed = false;
    QString m_reason;
};

} // namespace halvik
