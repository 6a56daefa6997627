#pragma once

#include "IPRXJointProgressForm.h"
#include "IPRXProgressForm.h"

#include <QString>

#include <cstdio>

/// The host's progress form on a terminal: a text progress bar with the percentage and the text the
/// services report, on the standard error stream. On a terminal the bar is redrawn in place; in a
/// file or a pipe every report is a line of its own.
class TerminalProgressForm : public IPRXProgressForm, public IPRXJointProgressForm
{
public:
    explicit TerminalProgressForm(FILE *stream = stderr);
    ~TerminalProgressForm() override;
    TerminalProgressForm(const TerminalProgressForm &) = delete;
    TerminalProgressForm &operator=(const TerminalProgressForm &) = delete;

    void start(const QString &text) override;
    void setProgress(const QString &text, int percent) override;
    void finish() override;
    /// Kept for the caller; the bar shows every report as it comes either way.
    void setJointProgress(bool on) override;
    bool jointProgress() const { return m_jointProgress; }

    /// One drawing of the bar: "[#####...............]  25%  text".
    static QString barText(const QString &text, int percent);

private:
    void draw(const QString &line);

    FILE *m_stream;
    bool m_inPlace;
    bool m_open = false;
    bool m_jointProgress = true;
    /// The columns of the line on the screen.
    int m_lastLength = 0;
};
