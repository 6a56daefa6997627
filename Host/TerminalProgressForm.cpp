/*
 * Draws each report as one text line, either over the previous one or as a new line, as decided
 * once from the stream at construction. An open bar is ended by finish(), at the latest from the
 * destructor.
 */
#include "TerminalProgressForm.h"

#include <unistd.h>

#include <algorithm>

namespace {

constexpr int c_nBarWidth = 30;

// The columns the line takes on a terminal: a Chinese character takes two.
int columnsOf(const QString &line)
{
    int columns = 0;
    for (const QChar c : line)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return columns;
}

} // namespace

TerminalProgressForm::TerminalProgressForm(FILE *stream)
    : m_stream(stream)
    , m_inPlace(isatty(fileno(stream)) == 1)
{
}

TerminalProgressForm::~TerminalProgressForm()
{
    if (m_open)
        finish();
}

QString TerminalProgressForm::barText(const QString &text, int percent)
{
    const int clamped = std::clamp(percent, 0, 100);
    // Integer division rounds down: 25 percent gives 25 * 30 / 100 = 7 filled cells and 23 dots.
    const int filled = clamped * c_nBarWidth / 100;
    return QStringLiteral("[%1%2] %3%  %4").arg(QString(filled, QLatin1Char('#')), QString(c_nBarWidth - filled, QLatin1Char('.')),
                                                QString::number(clamped).rightJustified(3), text);
}

void TerminalProgressForm::start(const QString &text)
{
    m_open = true;
    draw(barText(text, 0));
}

void TerminalProgressForm::setProgress(const QString &text, int percent)
{
    m_open = true;
    draw(barText(text, percent));
}

void TerminalProgressForm::finish()
{
    // The in-place bar leaves the cursor on its line, so later output needs this line break; a
    // second finish() adds none.
    if (m_inPlace && m_open)
        std::fputc('\n', m_stream);
    std::fflush(m_stream);
    m_open = false;
    m_lastLength = 0;
}

void TerminalProgressForm::setJointProgress(bool on)
{
    m_jointProgress = on;
}

void TerminalProgressForm::draw(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    if (m_inPlace) {
        // pad over what a longer earlier line left on the screen, counted in columns, not characters
        const int columns = columnsOf(line);
        // A line of 33 columns after one of 40 gets 7 spaces; a longer line gets none.
        const int padding = std::max(0, m_lastLength - columns);
        std::fprintf(m_stream, "\r%s%*s", bytes.constData(), padding, "");
        m_lastLength = columns;
    } else {
        std::fprintf(m_stream, "%s\n", bytes.constData());
    }
    std::fflush(m_stream);
}
